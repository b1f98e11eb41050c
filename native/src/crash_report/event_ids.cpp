/*
 * Produces the identifiers and text forms used in events and socket names: random UUIDs, UTC
 * timestamps and hexadecimal addresses.
 */
#include "crash_report/event_ids.h"

#include <cstdio>
#include <ctime>
#include <random>

namespace crash_report {

std::string new_uuid() {
    // Each thread has its own engine, seeded on first use, so no lock is needed.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    unsigned char b[16];
    for (int i = 0; i < 16; i += 8) {
        auto word = engine();
        for (int k = 0; k < 8; ++k) {
            b[i + k] = static_cast<unsigned char>(word >> (8 * k));
        }
    }
    // The high four bits carry version 4 and the top two bits of byte 8 the variant: 0xAB becomes
    // 0x4B here, and 0xFF becomes 0xBF below.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // Holds 32 digits, 4 dashes and the terminating null.
    char out[37];
    std::snprintf(out, sizeof out,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return out;
}

std::string new_event_id() {
    std::string id = new_uuid();
    std::erase(id, '-');
    return id;
}

std::string rfc3339(std::chrono::system_clock::time_point when) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch());
    // 1500 ms splits into second 1 and remainder 500, printed as 00:00:01.500Z.
    std::time_t seconds = static_cast<std::time_t>(ms.count() / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char out[64];
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(ms.count() % 1000));
    return out;
}

std::string hex_address(std::uint64_t address) {
    // The longest result is 18 characters plus the null.
    char out[24];
    std::snprintf(out, sizeof out, "0x%llx", static_cast<unsigned long long>(address));
    return out;
}

} // namespace crash_report

#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace crash_report {

// new_uuid
//
// A random version-4 UUID in its dashed form.
std::string new_uuid();

// new_event_id
//
// A random event id: a UUID as 32 hexadecimal digits without dashes.
std::string new_event_id();

// rfc3339
//
// A moment in UTC with milliseconds, "2025-03-01T14:05:09.123Z".
std::string rfc3339(std::chrono::system_clock::time_point when);

// hex_address
//
// An address as the service writes it, "0x" and lower-case hexadecimal digits.
std::string hex_address(std::uint64_t address);

} // namespace crash_report

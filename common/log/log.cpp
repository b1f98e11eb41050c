/*
 * Formats records and writes them to standard output and an optional file, both held in one
 * process-wide state behind a mutex. `init` swaps the file in and `shutdown` takes it out; `write`
 * works before, between and after them, using whichever outputs are set at that moment. Text is
 * built before the lock is taken, so the lock covers just the output.
 */
#include "common/log/log.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace support::log {
namespace {

// `mutex` guards both fields and also keeps lines from different threads whole.
struct Sinks {
    std::mutex mutex;
    std::FILE* file = nullptr;
    bool to_stdout = true;
};

Sinks& sinks() {
    // Built on first use, so logging works even from another file's static initializer.
    static Sinks instance;
    return instance;
}

// Flushes after each line, so a later crash does not lose it in the stdio buffer.
void put(std::FILE* stream, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

} // namespace

std::string_view level_name(Level level) {
    switch (level) {
    case Level::Error:
        return "ERROR";
    case Level::Warn:
        return "WARN";
    case Level::Info:
        return "INFO";
    case Level::Debug:
        return "DEBUG";
    case Level::Trace:
        return "TRACE";
    }
    // Reached only by a value outside the enum.
    return "INFO";
}

std::string format_line(Level level, std::string_view target, std::string_view message,
                        std::chrono::system_clock::time_point when) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &seconds);
#else
    gmtime_r(&seconds, &utc);
#endif
    char stamp[32];
    // `tm_year` counts from 1900 and `tm_mon` from 0: 124 and 2 print as 2024 and 03.
    std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d][%02d:%02d:%02d]", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    std::string line = stamp;
    line += '[';
    line += target;
    line += "][";
    line += level_name(level);
    line += "] ";
    line += message;
    return line;
}

Result<void> init(const Settings& settings) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(settings.folder, ec);
    if (ec) {
        return fail("failed to create log folder " + settings.folder.string() + ": " +
                    ec.message());
    }
    fs::path file = settings.folder / settings.file_name;
    auto size = fs::file_size(file, ec);
    // A missing file sets `ec` and skips the removal. With the default limit, 50,000 bytes are
    // kept and 50,001 deleted.
    if (!ec && size > settings.max_start_size) {
        fs::remove(file, ec);
        if (ec) {
            return fail("failed to remove oversized log file " + file.string() + ": " +
                        ec.message());
        }
    }
#ifdef _WIN32
    std::FILE* opened = _wfopen(file.c_str(), L"ab");
#else
    std::FILE* opened = std::fopen(file.c_str(), "ab");
#endif
    if (opened == nullptr) {
        return fail("failed to open log file " + file.string());
    }
    auto& s = sinks();
    std::lock_guard lock(s.mutex);
    // A repeated `init` replaces the earlier file. The new one is already open here, so a failure
    // to open returns with the old sink still set.
    if (s.file != nullptr) {
        std::fclose(s.file);
    }
    s.file = opened;
    s.to_stdout = settings.to_stdout;
    return {};
}

void shutdown() {
    auto& s = sinks();
    std::lock_guard lock(s.mutex);
    if (s.file != nullptr) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    s.to_stdout = true;
}

void write(Level level, std::string_view target, std::string_view message) {
    // The enum runs from most to least severe, so greater than Info means Debug or Trace.
    if (level > Level::Info) {
        return;
    }
    std::string line = format_line(level, target, message, std::chrono::system_clock::now()) + '\n';
    auto& s = sinks();
    std::lock_guard lock(s.mutex);
    if (s.to_stdout) {
        put(stdout, line);
    }
    if (s.file != nullptr) {
        put(s.file, line);
    }
}

void print(std::string_view line) {
    std::string text(line);
    text += '\n';
    auto& s = sinks();
    std::lock_guard lock(s.mutex);
    // Ignores `to_stdout` and does not touch the file.
    put(stdout, text);
}

} // namespace support::log

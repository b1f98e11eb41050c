#pragma once

#include <cstdint>
#include <sys/user.h>

namespace crash_report {

// What a crashing process tells its dump server: which thread crashed, why,
// and that thread's registers as the signal found them (ptrace would only see
// the handler's).
struct CrashContext {
    std::int32_t tid = 0;
    std::int32_t signal = 0;
    std::int32_t code = 0;
    std::uint64_t address = 0;
    user_regs_struct regs{};
    user_fpregs_struct fpregs{};
    std::uint8_t has_fpregs = 0;
};

// One-byte message kinds on the link between a process and its dump server.
inline constexpr char link_heartbeat = 'H';
inline constexpr char link_crash = 'C';
inline constexpr char link_dump_written = 'D';
inline constexpr char link_dump_failed = 'F';

} // namespace crash_report

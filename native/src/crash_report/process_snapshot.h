#pragma once

#include "common/result/result.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <sys/user.h>
#include <vector>

namespace crash_report {

using support::fail;
using support::Result;

// A mapping of the process's address space, one line of its maps file.
struct Mapping {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t offset = 0;
    std::string permissions;
    std::string path;
};

struct ThreadState {
    pid_t tid = 0;
    user_regs_struct regs{};
    user_fpregs_struct fpregs{};
};

// ProcessSnapshot
//
// Another process held still for reading: every thread is stopped with
// ptrace while the snapshot lives and let go when it ends.
class ProcessSnapshot {
  public:
    // take
    //
    // Stops the threads of `pid` and reads their registers and its maps.
    static Result<ProcessSnapshot> take(pid_t pid);

    ProcessSnapshot(ProcessSnapshot&& other) noexcept;
    ProcessSnapshot& operator=(ProcessSnapshot&&) = delete;
    ~ProcessSnapshot();

    const std::vector<ThreadState>& threads() const { return threads_; }
    const std::vector<Mapping>& mappings() const { return mappings_; }
    const std::string& maps_text() const { return maps_text_; }

    // read
    //
    // Up to `size` bytes of the process's memory at `address` (fewer where the
    // memory ends or cannot be read).
    std::string read(std::uint64_t address, std::size_t size) const;

  private:
    explicit ProcessSnapshot(pid_t pid) : pid_(pid) {}

    pid_t pid_;
    int memory_fd_ = -1;
    std::vector<pid_t> attached_;
    std::vector<ThreadState> threads_;
    std::vector<Mapping> mappings_;
    std::string maps_text_;
};

} // namespace crash_report

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Reading what tasklist prints. Kept apart from the Windows calls so it is
// tested on every system.
namespace platform {

// find_task_in_tasklist_output
//
// The process id of the first task row in the captured standard output of
// `tasklist /FI "IMAGENAME eq ..."`, or none. The output is decoded as UTF-8
// with replacement and trimmed; with two lines or fewer it holds no task (the
// "no tasks" message is one line). After the header, the first row whose second
// field reads as an id gives the answer; the "====" separator never does.
std::optional<std::uint32_t> find_task_in_tasklist_output(std::string_view output);

// read_process_id
//
// An unsigned decimal that fits in 32 bits, with an optional leading "+" and
// nothing else.
std::optional<std::uint32_t> read_process_id(std::u32string_view field);

} // namespace platform

#pragma once

#include <string>
#include <string_view>
#include <vector>

// Building the one command-line text that Windows hands a new process. Kept
// apart from the Windows calls so it is tested on every system.
namespace platform {

// windows_command_line
//
// The program and its arguments joined so that the C runtime's argument
// splitting gives them back unchanged: the program always in double quotes,
// an argument in double quotes when it is empty or holds a blank or a tab,
// quotes escaped with a backslash and backslashes before a quote doubled.
std::string windows_command_line(std::string_view program,
                                 const std::vector<std::string_view>& arguments);

} // namespace platform

#include "platform/windows_command_line.h"

namespace platform {
namespace {

void append_argument(std::string& line, std::string_view argument, bool always_quote) {
    const bool quote =
        always_quote || argument.empty() || argument.find_first_of(" \t") != std::string_view::npos;
    if (quote) {
        line += '"';
    }
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
        } else {
            if (c == '"') {
                line.append(backslashes + 1, '\\');
            }
            backslashes = 0;
        }
        line += c;
    }
    if (quote) {
        // Backslashes right before the closing quote would escape it.
        line.append(backslashes, '\\');
        line += '"';
    }
}

} // namespace

std::string windows_command_line(std::string_view program,
                                 const std::vector<std::string_view>& arguments) {
    std::string line;
    append_argument(line, program, true);
    for (auto argument : arguments) {
        line += ' ';
        append_argument(line, argument, false);
    }
    return line;
}

} // namespace platform

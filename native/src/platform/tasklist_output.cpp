#include "platform/tasklist_output.h"

#include "common/text/utf8.h"

#include <string>
#include <vector>

namespace platform {
namespace {

using support::text::is_white_space;

std::u32string_view trim(std::u32string_view s) {
    while (!s.empty() && is_white_space(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && is_white_space(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Lines end at a line feed; a carriage return just before it is part of the ending.
std::vector<std::u32string_view> split_lines(std::u32string_view s) {
    std::vector<std::u32string_view> lines;
    while (!s.empty()) {
        const auto end = s.find(U'\n');
        std::u32string_view line = s.substr(0, end);
        if (end != std::u32string_view::npos && !line.empty() && line.back() == U'\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::u32string_view::npos) {
            break;
        }
        s.remove_prefix(end + 1);
    }
    return lines;
}

// The second field of a line split at runs of white space, if it has one.
std::optional<std::u32string_view> second_field(std::u32string_view line) {
    std::size_t i = 0;
    for (int field = 0; field < 2; ++field) {
        while (i < line.size() && is_white_space(line[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && !is_white_space(line[i])) {
            ++i;
        }
        if (start == i) {
            return std::nullopt;
        }
        if (field == 1) {
            return line.substr(start, i - start);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::uint32_t> read_process_id(std::u32string_view field) {
    if (!field.empty() && field.front() == U'+') {
        field.remove_prefix(1);
    }
    if (field.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char32_t c : field) {
        if (c < U'0' || c > U'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - U'0');
        if (value > UINT32_MAX) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<std::uint32_t> find_task_in_tasklist_output(std::string_view output) {
    const std::u32string text = support::text::decode_utf8_lossy(output);
    const auto lines = split_lines(trim(text));
    if (lines.size() <= 2) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto field = second_field(trim(lines[i]));
        if (!field) {
            continue;
        }
        if (auto id = read_process_id(*field)) {
            return id;
        }
    }
    return std::nullopt;
}

} // namespace platform

#include "app/report.h"

#include "support/crash/capture.h"
#include "support/log/log.h"
#include "support/text/utf8.h"

#include <cstdio>

namespace app {
namespace {

constexpr std::string_view missing_path_suffix = "does not exist: ";

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

void report(std::string_view target, std::string_view description, std::string_view error) {
    std::string text(description);
    text += error;
    if (!ends_with(description, missing_path_suffix)) {
        support::crash::capture_message(support::crash::MessageLevel::Error, text);
    }
    support::log::error(target, text);
}

std::string quoted(std::string_view s) {
    std::string out = "\"";
    char buf[16];
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        const auto step = support::text::utf8_step(s, i);
        if (!step.valid) {
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
            ++i;
            continue;
        }
        if (step.length > 1) {
            out.append(s.substr(i, step.length));
            i += step.length;
            continue;
        }
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
    return out;
}

std::string quoted(const std::filesystem::path& path) {
    auto text = path.u8string();
    return quoted(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

} // namespace app

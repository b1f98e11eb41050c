#include "shell/link_rule.h"

#include <cctype>
#include <string>

namespace shell {
namespace {

std::string lower_scheme(std::string_view url) {
    auto colon = url.find(':');
    std::string scheme(url.substr(0, colon == std::string_view::npos ? 0 : colon));
    for (char& c : scheme) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

bool same_origin(std::string_view url, std::string_view origin) {
    if (!url.starts_with(origin)) {
        return false;
    }
    return url.size() == origin.size() || url[origin.size()] == '/' || url[origin.size()] == '?' ||
           url[origin.size()] == '#';
}

} // namespace

bool opens_in_system(const LinkClick& click, std::string_view page_origin) {
    if (!click.primary_button || click.meta || click.alt) {
        return false;
    }
    if (!click.target_blank && !click.ctrl && !click.shift) {
        return false;
    }
    if (same_origin(click.url, page_origin)) {
        return false;
    }
    std::string scheme = lower_scheme(click.url);
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

} // namespace shell

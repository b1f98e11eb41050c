#pragma once

#include <string_view>

namespace shell {

// LinkClick
//
// A click on a link of the page, as the web view reports it.
struct LinkClick {
    std::string_view url;
    bool primary_button = true;
    bool meta = false;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool target_blank = false;
};

// opens_in_system
//
// Whether the opener takes the click from the page and hands the address to
// the system's default program: a primary-button click without Meta or Alt,
// on a link whose target is "_blank" or that is clicked with Ctrl or Shift,
// whose origin is not `page_origin` and whose scheme is http, https, mailto or tel.
bool opens_in_system(const LinkClick& click, std::string_view page_origin);

} // namespace shell

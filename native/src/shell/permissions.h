#pragma once

#include "common/result/result.h"

#include <string_view>

namespace shell {

// check_permission
//
// Whether a page in window `window_label`, loaded from `origin`, may call the
// plugin command `command` ("plugin:<plugin>|<command>"). The refusal text
// names the command and the reason.
support::Result<void> check_permission(std::string_view command, std::string_view window_label,
                                       std::string_view origin);

} // namespace shell

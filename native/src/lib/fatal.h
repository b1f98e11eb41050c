#pragma once

#include <string_view>

namespace lib {

// fatal
//
// Ends the process on a failed expectation: the message goes to standard
// error and the process aborts, so crash reporting sees it as a crash.
[[noreturn]] void fatal(std::string_view message);

} // namespace lib

#pragma once

#include <string_view>

namespace desktop {

// fatal
//
// Ends the process on a failed expectation: the message goes to standard
// error and, as a fatal event with its stack, to crash reporting; then the
// process aborts.
[[noreturn]] void fatal(std::string_view message);

} // namespace desktop

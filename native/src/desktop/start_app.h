#pragma once

#include <string>
#include <vector>

namespace desktop {

// start_app
//
// Sets up the application and runs it; does not come back: the event loop
// it starts ends the process. `args` are the process's arguments, the
// program's path first.
[[noreturn]] void start_app(std::vector<std::string> args);

} // namespace desktop

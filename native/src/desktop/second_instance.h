#pragma once

#include "shell/application.h"

#include <string>
#include <vector>

namespace desktop {

// handle_second_instance
//
// A later start of the program gives the window `main` the focus without
// showing or unminimising it, so a window hidden in the tray stays hidden. The
// later start's arguments and working folder are not used. Without the window
// `main` it is fatal ("no main window").
void handle_second_instance(shell::Application& app, const std::vector<std::string>& args,
                            const std::string& cwd);

} // namespace desktop

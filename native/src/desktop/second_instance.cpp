#include "desktop/second_instance.h"

#include "desktop/fatal.h"

namespace desktop {

void handle_second_instance(shell::Application& app, const std::vector<std::string>&,
                            const std::string&) {
    shell::Window* window = app.window("main");
    if (window == nullptr) {
        fatal("no main window");
    }
    // A failed focus request changes nothing for the user; it is not reported.
    (void)window->set_focus();
}

} // namespace desktop

/*
 * Supplies create_application with the GTK backend, passing on GtkApp's error or handing over
 * ownership as the base type.
 */
#include "shell/backend.h"

#include "shell/gtk/gtk_app.h"

namespace shell {

support::Result<std::unique_ptr<Application>> create_application(ApplicationOptions options) {
    auto created = gtk::GtkApp::create(options);
    if (!created) {
        return support::fail(created.error());
    }
    return std::unique_ptr<Application>(std::move(*created));
}

} // namespace shell

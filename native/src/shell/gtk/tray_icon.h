#pragma once

#include "shell/gtk/gtk_app.h"

#include <gtk/gtk.h>

namespace shell::gtk {

// GtkApp::TrayIcon
//
// The status icon, its menu and the handlers they call.
// GtkStatusIcon is deprecated, but it is the one GTK 3 tray that reports
// button releases.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
struct GtkApp::TrayIcon {
    TraySpec spec;
    GtkStatusIcon* icon = nullptr;
    GtkWidget* menu = nullptr;

    ~TrayIcon() {
        if (icon != nullptr) {
            g_signal_handlers_disconnect_by_data(icon, this);
            g_object_unref(icon);
        }
        if (menu != nullptr) {
            gtk_widget_destroy(menu);
            g_object_unref(menu);
        }
    }
};
G_GNUC_END_IGNORE_DEPRECATIONS

} // namespace shell::gtk

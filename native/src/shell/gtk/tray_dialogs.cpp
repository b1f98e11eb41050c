// The tray icon (GtkStatusIcon, which reports button releases) and the
// native dialogs.
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/tray_icon.h"
#include "shell/gtk/web_window.h"

#include <gtk/gtk.h>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace shell::gtk {

namespace {

// GDK numbers the buttons 1 for left, 2 for middle and 3 for right. Any other number, such as 8
// for a side button, is reported as Left.
MouseButton button_of(guint button) {
    switch (button) {
    case 2:
        return MouseButton::Middle;
    case 3:
        return MouseButton::Right;
    default:
        return MouseButton::Left;
    }
}

// Serves both the press and the release signal. GDK sends a double click as press, release, press,
// double press, release, so the callback sees Down, Up, Down, then DoubleClick with Down, then Up.
gboolean on_tray_button(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto* tray = static_cast<GtkApp::TrayIcon*>(data);
    TrayIconEvent reported;
    reported.button = button_of(event->button);
    if (event->type == GDK_2BUTTON_PRESS) {
        reported.kind = TrayIconEventKind::DoubleClick;
    } else if (event->type == GDK_3BUTTON_PRESS) {
        // The third press has already been reported as an ordinary one, so this extra event is
        // dropped.
        return FALSE;
    }
    reported.state = event->type == GDK_BUTTON_RELEASE ? ButtonState::Up : ButtonState::Down;
    if (tray->spec.on_icon_event) {
        tray->spec.on_icon_event(reported);
    }
    // FALSE lets GtkStatusIcon go on with its own handling, which is what emits "popup-menu" on a
    // right click.
    return FALSE;
}

void on_tray_popup(GtkStatusIcon* icon, guint button, guint time, gpointer data) {
    auto* tray = static_cast<GtkApp::TrayIcon*>(data);
    // The icon is passed as the data of gtk_status_icon_position_menu, which places the menu
    // beside it.
    gtk_menu_popup(GTK_MENU(tray->menu), nullptr, nullptr, gtk_status_icon_position_menu, icon,
                   button, time);
}

// There is no default label, so the compiler can warn when a new DialogKind is not handled; a
// value outside the enum ends up as INFO.
GtkMessageType message_type(DialogKind kind) {
    switch (kind) {
    case DialogKind::Warning:
        return GTK_MESSAGE_WARNING;
    case DialogKind::Error:
        return GTK_MESSAGE_ERROR;
    case DialogKind::Info:
        break;
    }
    return GTK_MESSAGE_INFO;
}

GtkButtonsType buttons_type(DialogButtons buttons) {
    switch (buttons) {
    case DialogButtons::OkCancel:
        return GTK_BUTTONS_OK_CANCEL;
    case DialogButtons::YesNo:
        return GTK_BUTTONS_YES_NO;
    case DialogButtons::Ok:
        break;
    }
    return GTK_BUTTONS_OK;
}

// Holds a dialog's callback on the heap, because a C signal handler carries no more than one
// pointer. The closure's destroy function deletes it.
template <typename Done> struct DialogAnswer { Done done; };

} // namespace

support::Result<void> GtkApp::create_tray_impl(TraySpec spec) {
    // Four bytes a pixel: a 32 by 32 icon needs 4096. pixbuf_from_icon copies by width and height
    // without looking at the buffer's size, so a shorter one would be read past its end.
    if (spec.icon.width <= 0 || spec.icon.height <= 0 ||
        spec.icon.rgba.size() != static_cast<std::size_t>(spec.icon.width * spec.icon.height * 4)) {
        return support::fail("the tray icon needs RGBA pixels of its size");
    }
    auto tray = std::make_unique<TrayIcon>();
    tray->spec = std::move(spec);
    tray->menu = gtk_menu_new();
    // Takes a reference of our own, which ~TrayIcon drops after destroying the menu.
    g_object_ref_sink(tray->menu);
    for (const auto& item : tray->spec.menu) {
        GtkWidget* widget = gtk_menu_item_new_with_label(item.text.c_str());
        gtk_widget_set_sensitive(widget, item.enabled);
        // Each item carries its own copy of its id, freed along with it, so one handler can serve
        // the whole menu.
        g_object_set_data_full(G_OBJECT(widget), "croplink-item-id", g_strdup(item.id.c_str()),
                               g_free);
        g_signal_connect(widget, "activate", G_CALLBACK(+[](GtkMenuItem* widget, gpointer data) {
                             auto* tray = static_cast<TrayIcon*>(data);
                             auto* id = static_cast<const char*>(
                                 g_object_get_data(G_OBJECT(widget), "croplink-item-id"));
                             if (tray->spec.on_menu_item) {
                                 tray->spec.on_menu_item(id);
                             }
                         }),
                         tray.get());
        gtk_menu_shell_append(GTK_MENU_SHELL(tray->menu), widget);
    }
    // Makes the items visible; the menu itself comes up only through gtk_menu_popup.
    gtk_widget_show_all(tray->menu);

    GdkPixbuf* pixbuf = pixbuf_from_icon(tray->spec.icon);
    tray->icon = gtk_status_icon_new_from_pixbuf(pixbuf);
    // The status icon keeps its own reference to the pixbuf.
    g_object_unref(pixbuf);
    gtk_status_icon_set_tooltip_text(tray->icon, tray->spec.tooltip.c_str());
    g_signal_connect(tray->icon, "button-press-event", G_CALLBACK(on_tray_button), tray.get());
    g_signal_connect(tray->icon, "button-release-event", G_CALLBACK(on_tray_button), tray.get());
    g_signal_connect(tray->icon, "popup-menu", G_CALLBACK(on_tray_popup), tray.get());
    gtk_status_icon_set_visible(tray->icon, TRUE);
    // Moving the unique_ptr leaves the TrayIcon at the same address, so the pointers given to the
    // handlers stay good. An earlier tray is destroyed here, which disconnects its icon's
    // handlers.
    tray_ = std::move(tray);
    return {};
}

// Returns at once and delivers the answer later through `done`: true for OK or Yes, false for any
// other response, such as closing the dialog.
void GtkApp::show_message_impl(MessageDialog dialog, std::function<void(bool)> done) {
    // The message is an argument of "%s" and not the format itself, so a text like "50% done" is
    // shown as it stands.
    GtkWidget* widget = gtk_message_dialog_new(
        static_cast<GtkWindow*>(parent_window()), GTK_DIALOG_DESTROY_WITH_PARENT,
        message_type(dialog.kind), buttons_type(dialog.buttons), "%s", dialog.message.c_str());
    if (!dialog.title.empty()) {
        gtk_window_set_title(GTK_WINDOW(widget), dialog.title.c_str());
    }
    auto* answer = new DialogAnswer<std::function<void(bool)>>{std::move(done)};
    g_signal_connect_data(
        widget, "response", G_CALLBACK(+[](GtkDialog* widget, gint response, gpointer data) {
            auto* answer = static_cast<DialogAnswer<std::function<void(bool)>>*>(data);
            // The callback is moved out because `answer` goes away with the dialog's handlers, and
            // emptied so that a second response finds nothing to call. It runs last, when the
            // dialog is gone, and may open another one.
            auto done = std::move(answer->done);
            answer->done = nullptr;
            gtk_widget_destroy(GTK_WIDGET(widget));
            if (done) {
                done(response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
            }
        }),
        answer,
        [](gpointer data, GClosure*) {
            delete static_cast<DialogAnswer<std::function<void(bool)>>*>(data);
        },
        G_CONNECT_DEFAULT);
    gtk_widget_show(widget);
}

// Like show_message_impl, this returns before the user has answered.
void GtkApp::pick_file_impl(FileDialog dialog,
                            std::function<void(std::optional<std::string>)> done) {
    GtkFileChooserAction action =
        dialog.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* widget =
        gtk_file_chooser_dialog_new(dialog.title.empty() ? nullptr : dialog.title.c_str(),
                                    static_cast<GtkWindow*>(parent_window()), action, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    if (!dialog.default_path.empty()) {
        // The default path is taken as the folder to open in, not as a file to preselect.
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(widget), dialog.default_path.c_str());
    }
    using Done = std::function<void(std::optional<std::string>)>;
    auto* answer = new DialogAnswer<Done>{std::move(done)};
    g_signal_connect_data(
        widget, "response", G_CALLBACK(+[](GtkDialog* widget, gint response, gpointer data) {
            auto* answer = static_cast<DialogAnswer<Done>*>(data);
            std::optional<std::string> picked;
            if (response == GTK_RESPONSE_ACCEPT) {
                // The name has to be read while the widget still exists, and the returned string
                // is ours to free. `picked` stays empty after a cancel, and also when the choice
                // has no local file name, for which GTK returns null.
                if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(widget))) {
                    picked = name;
                    g_free(name);
                }
            }
            auto done = std::move(answer->done);
            answer->done = nullptr;
            gtk_widget_destroy(GTK_WIDGET(widget));
            if (done) {
                done(picked);
            }
        }),
        answer, [](gpointer data, GClosure*) { delete static_cast<DialogAnswer<Done>*>(data); },
        G_CONNECT_DEFAULT);
    gtk_widget_show(widget);
}

} // namespace shell::gtk

/*
 * Puts a web view into a GTK window and turns GTK's signals into window events. The constructor
 * applies the window entry and connects the handlers before it shows the window, so the first
 * realize and configure are not missed. The handlers pass their events to GtkApp, which owns the
 * window; on_destroy tells it to let go. Clicked links that belong outside the page are caught by
 * the view's policy handler and opened by the system.
 */
#include "shell/gtk/web_window.h"

#include "common/log/log.h"
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/origin.h"
#include "shell/link_rule.h"

#include <cstring>

namespace shell::gtk {
namespace {

// Where Windows moves a minimised window; the window rule keys on it.
constexpr PhysicalPosition minimised_position{-32000, -32000};

// Links to other sites that the user asks to open apart from the page go to
// the system's default program instead of a web view of ours.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer app) {
    // Only these two types carry a navigation action, so the cast below would be wrong for a
    // response decision. FALSE leaves a decision to WebKit's default, TRUE says that it has been
    // made.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    // Script navigation, reloads and form submissions are left to WebKit; only clicked links go
    // on.
    if (webkit_navigation_action_get_navigation_type(action) !=
        WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
        return FALSE;
    }
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const guint modifiers = webkit_navigation_action_get_modifiers(action);
    // The values have to follow the order of LinkClick's fields. GDK's button 1 is the left one,
    // Meta and Super share a single flag, and MOD1 is usually Alt.
    LinkClick click{uri != nullptr ? uri : "",
                    webkit_navigation_action_get_mouse_button(action) == 1,
                    (modifiers & (GDK_META_MASK | GDK_SUPER_MASK)) != 0,
                    (modifiers & GDK_MOD1_MASK) != 0,
                    (modifiers & GDK_CONTROL_MASK) != 0,
                    (modifiers & GDK_SHIFT_MASK) != 0,
                    type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION};
    if (click.url.empty() || !opens_in_system(click, app_origin)) {
        return FALSE;
    }
    // From here the view does not follow the link, even when the system fails to open it; that
    // failure is only logged.
    webkit_policy_decision_ignore(decision);
    if (auto opened = static_cast<GtkApp*>(app)->open_url(click.url); !opened) {
        support::log::warn("opener", opened.error());
    }
    return TRUE;
}

} // namespace

// Makes a pixbuf the caller has to unref. Rows are copied one at a time because a pixbuf may pad
// its rows: with a width of 16, each row takes 64 bytes from the icon, but the next one starts
// `stride` bytes further on. The icon's rgba must hold width * height * 4 bytes.
GdkPixbuf* pixbuf_from_icon(const Icon& icon) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    for (int row = 0; row < icon.height; ++row) {
        std::memcpy(pixels + row * stride, icon.rgba.data() + row * icon.width * 4,
                    static_cast<std::size_t>(icon.width) * 4);
    }
    return pixbuf;
}

WebWindow::WebWindow(GtkApp& app, const appconfig::WindowEntry& entry, WebKitWebContext* context,
                     bool automation, const std::optional<Icon>& icon)
    : Window(std::string(entry.label)), app_(app), maximizable_(entry.maximizable) {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, std::string(entry.title).c_str());
    gtk_window_set_default_size(window_, entry.width, entry.height);
    gtk_window_set_resizable(window_, entry.resizable);
    gtk_window_set_decorated(window_, entry.decorations);
    gtk_window_set_deletable(window_, entry.closable);
    gtk_window_set_keep_above(window_, entry.always_on_top);
    gtk_window_set_skip_taskbar_hint(window_, entry.skip_taskbar);
    gtk_window_set_accept_focus(window_, entry.focus);
    if (entry.center) {
        gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    }
    // The mask tells GTK which limits to read. When only one axis is limited, the other gets a
    // value that does not bind: a max_width of 800 alone gives 800 by G_MAXINT, and a min_width
    // alone leaves the minimum height at 0.
    GdkGeometry hints{};
    int mask = 0;
    if (entry.min_width || entry.min_height) {
        hints.min_width = entry.min_width.value_or(0);
        hints.min_height = entry.min_height.value_or(0);
        mask |= GDK_HINT_MIN_SIZE;
    }
    if (entry.max_width || entry.max_height) {
        hints.max_width = entry.max_width.value_or(G_MAXINT);
        hints.max_height = entry.max_height.value_or(G_MAXINT);
        mask |= GDK_HINT_MAX_SIZE;
    }
    if (mask != 0) {
        gtk_window_set_geometry_hints(window_, nullptr, &hints, static_cast<GdkWindowHints>(mask));
    }
    if (icon) {
        GdkPixbuf* pixbuf = pixbuf_from_icon(*icon);
        gtk_window_set_icon(window_, pixbuf);
        // The window holds its own reference to the icon.
        g_object_unref(pixbuf);
    }

    // A web view that WebDriver may drive must be marked so when it is made.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                         "is-controlled-by-automation", automation, nullptr));
    // Without it WebKitGTK refuses page copies to the clipboard that no click started right then.
    webkit_settings_set_javascript_can_access_clipboard(webkit_web_view_get_settings(view_), TRUE);
    // The view stores the bare pointer, not a copy, so the label's text has to last as long as the
    // view can send requests. ipc_request reads it under the same key to tell which window a call
    // came from.
    g_object_set_data(G_OBJECT(view_), window_label_key, const_cast<char*>(label().c_str()));
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    // The data here is the app and not the window, since the handler needs nothing but open_url.
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), &app_);

    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(window_, "realize", G_CALLBACK(on_realize), this);

    gtk_widget_show(GTK_WIDGET(view_));
    // Asked for before the window is first shown, so that it opens in this state instead of
    // changing to it in view.
    if (entry.maximized) {
        gtk_window_maximize(window_);
    }
    if (entry.fullscreen) {
        gtk_window_fullscreen(window_);
    }
    if (entry.visible) {
        gtk_widget_show(GTK_WIDGET(window_));
    }
}

WebWindow::~WebWindow() {
    // When GTK has destroyed the widget already, window_ must not be touched. Otherwise the
    // handlers are disconnected first, or on_destroy would report an object that is being deleted.
    if (!destroyed_) {
        g_signal_handlers_disconnect_by_data(window_, this);
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
}

void WebWindow::load(std::string_view path) {
    std::string uri = std::string(app_origin) + "/" + std::string(path);
    webkit_web_view_load_uri(view_, uri.c_str());
}

// The function hints belong to the GdkWindow, which does not exist before realize, so the
// constructor cannot set them.
void WebWindow::on_realize(GtkWidget*, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    if (!window->maximizable_) {
        // GDK_FUNC_ALL inverts the rest: everything but maximising.
        gdk_window_set_functions(gtk_widget_get_window(GTK_WIDGET(window->window_)),
                                 static_cast<GdkWMFunction>(GDK_FUNC_ALL | GDK_FUNC_MAXIMIZE));
    }
}

gboolean WebWindow::on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    // GDK counts in logical pixels, while the events carry physical ones: at a scale of 2, an x of
    // 100 is reported as 200.
    const int scale = gtk_widget_get_scale_factor(widget);
    PhysicalPosition position{event->x * scale, event->y * scale};
    PhysicalSize size{event->width * scale, event->height * scale};
    // GTK sends the same signal for a move and a resize, and repeats it with unchanged values.
    // Comparing with the last values reports only what changed; one signal can yield Moved and
    // then Resized.
    if (position.x != window->last_position_.x || position.y != window->last_position_.y) {
        window->last_position_ = position;
        window->app_.window_event(*window, {WindowEventKind::Moved, position, {}, false});
    }
    if (size.width != window->last_size_.width || size.height != window->last_size_.height) {
        window->last_size_ = size;
        window->app_.window_event(*window, {WindowEventKind::Resized, {}, size, false});
    }
    // FALSE lets GTK's own handling of the new size go on.
    return FALSE;
}

gboolean WebWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    // Undoing it causes another state event, but that one lacks the maximised flag, so this does
    // not loop.
    if (!window->maximizable_ && (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) &&
        (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED)) {
        // Window managers that ignore the function hints still may not maximise it.
        gtk_window_unmaximize(window->window_);
    }
    // Testing changed_mask too limits this to the moment of minimising. Because the position is
    // remembered, the first configure event after the window is restored differs from it and
    // reports the real place as Moved.
    if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) &&
        (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED)) {
        window->last_position_ = minimised_position;
        window->app_.window_event(*window, {WindowEventKind::Moved, minimised_position, {}, false});
    }
    return FALSE;
}

gboolean WebWindow::on_focus(GtkWidget*, GdkEventFocus* event, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    // Connected to both focus signals; `in` is nonzero when the focus arrives and 0 when it
    // leaves.
    window->app_.window_event(*window, {WindowEventKind::Focused, {}, {}, event->in != 0});
    return FALSE;
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    window->app_.window_event(*window, {WindowEventKind::CloseRequested, {}, {}, false});
    // FALSE lets GTK go on to destroy the window, which leads to on_destroy, so CloseRequested is
    // a notice that comes before Destroyed.
    return FALSE;
}

void WebWindow::on_destroy(GtkWidget*, gpointer self) {
    auto* window = static_cast<WebWindow*>(self);
    // Set first, so that ~WebWindow leaves the widget alone. Destroyed goes out while the app
    // still lists the window; window_destroyed then takes it off the list and puts off the
    // deletion until this handler has returned.
    window->destroyed_ = true;
    window->app_.window_event(*window, {WindowEventKind::Destroyed, {}, {}, false});
    window->app_.window_destroyed(window);
}

support::Result<void> WebWindow::show_impl() {
    gtk_widget_show(GTK_WIDGET(window_));
    return {};
}

support::Result<void> WebWindow::hide_impl() {
    gtk_widget_hide(GTK_WIDGET(window_));
    return {};
}

support::Result<void> WebWindow::minimize_impl() {
    // This only asks the window manager; the matching Moved event comes from on_window_state once
    // the state has changed.
    gtk_window_iconify(window_);
    return {};
}

support::Result<void> WebWindow::unminimize_impl() {
    gtk_window_deiconify(window_);
    return {};
}

support::Result<void> WebWindow::set_focus_impl() {
    // Presenting also shows and raises the window. No event time is at hand here, so the window
    // manager may decide not to hand over the focus.
    gtk_window_present_with_time(window_, GDK_CURRENT_TIME);
    return {};
}

support::Result<bool> WebWindow::is_visible_impl() const {
    // Reflects show and hide only, so a minimised window still counts as visible.
    return gtk_widget_get_visible(GTK_WIDGET(window_)) != FALSE;
}

support::Result<void> WebWindow::set_title_impl(std::string_view title) {
    // Copied because a string_view need not end in the null that GTK expects.
    gtk_window_set_title(window_, std::string(title).c_str());
    return {};
}

support::Result<void> WebWindow::request_user_attention_impl(std::optional<AttentionKind> kind) {
    // The hint is only on or off, so the kinds of attention all look the same, and an empty `kind`
    // clears it.
    gtk_window_set_urgency_hint(window_, kind.has_value());
    return {};
}

void WebWindow::evaluate_script_impl(const std::string& script) {
    // Runs asynchronously in the page's main script world. No callback is given, so neither the
    // script's result nor an error in it comes back.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

} // namespace shell::gtk

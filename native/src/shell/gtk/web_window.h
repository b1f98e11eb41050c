#pragma once

#include "shell/tray.h"
#include "shell/window.h"

#include <appconfig/window.h>
#include <gtk/gtk.h>
#include <optional>
#include <webkit2/webkit2.h>

namespace shell::gtk {

class GtkApp;

// pixbuf_from_icon
//
// A new pixbuf holding a copy of the icon's pixels.
GdkPixbuf* pixbuf_from_icon(const Icon& icon);

// WebWindow
//
// A GtkWindow holding one WebKitWebView. Reports its moves, resizes, focus
// changes and closing to the app; a minimised (iconified) window is reported
// at (-32000, -32000), where Windows parks minimised windows, so the window
// rule treats both systems alike.
class WebWindow : public Window {
  public:
    WebWindow(GtkApp& app, const appconfig::WindowEntry& entry, WebKitWebContext* context,
              bool automation, const std::optional<Icon>& icon);
    ~WebWindow() override;

    GtkWindow* gtk_window() const { return window_; }
    WebKitWebView* web_view() const { return view_; }

    // load
    //
    // Loads a page path of the app's origin.
    void load(std::string_view path);

  protected:
    support::Result<void> show_impl() override;
    support::Result<void> hide_impl() override;
    support::Result<void> minimize_impl() override;
    support::Result<void> unminimize_impl() override;
    support::Result<void> set_focus_impl() override;
    support::Result<bool> is_visible_impl() const override;
    support::Result<void> set_title_impl(std::string_view title) override;
    support::Result<void> request_user_attention_impl(std::optional<AttentionKind> kind) override;
    void evaluate_script_impl(const std::string& script) override;

  private:
    static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean on_focus(GtkWidget*, GdkEventFocus* event, gpointer self);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static void on_realize(GtkWidget*, gpointer self);

    GtkApp& app_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    bool maximizable_ = true;
    PhysicalPosition last_position_{};
    PhysicalSize last_size_{};
    bool destroyed_ = false;
};

} // namespace shell::gtk

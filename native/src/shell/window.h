#pragma once

#include "common/result/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Position in physical pixels; negative values lie left of or above the screen.
struct PhysicalPosition {
    int x = 0;
    int y = 0;
};

struct PhysicalSize {
    int width = 0;
    int height = 0;
};

enum class WindowEventKind { Moved, Resized, Focused, CloseRequested, Destroyed };

// WindowEvent
//
// One event of a window as the backend reports it. `position` belongs to Moved,
// `size` to Resized, `focused` to Focused.
struct WindowEvent {
    WindowEventKind kind = WindowEventKind::Moved;
    PhysicalPosition position;
    PhysicalSize size;
    bool focused = false;
};

// debug_text
//
// The event, and a position, as the window-event lines print them.
std::string debug_text(const WindowEvent& event);
std::string debug_text(const PhysicalPosition& position);

enum class AttentionKind { Critical, Informational };

// Window
//
// One top-level window with its web view. The public calls are what plugins
// and handlers use; each backend fills in the *_impl side. Calls are made on
// the main thread.
class Window {
  public:
    explicit Window(std::string label) : label_(std::move(label)) {}
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    const std::string& label() const { return label_; }

    support::Result<void> show() { return show_impl(); }
    support::Result<void> hide() { return hide_impl(); }
    support::Result<void> minimize() { return minimize_impl(); }
    support::Result<void> unminimize() { return unminimize_impl(); }
    support::Result<void> set_focus() { return set_focus_impl(); }
    support::Result<bool> is_visible() const { return is_visible_impl(); }
    support::Result<void> set_title(std::string_view title) { return set_title_impl(title); }

    // request_user_attention
    //
    // Flags the window for the user (taskbar, urgency hint); no kind clears it.
    support::Result<void> request_user_attention(std::optional<AttentionKind> kind) {
        return request_user_attention_impl(kind);
    }

    // evaluate_script
    //
    // Runs a script in the window's web view; its result is not looked at.
    void evaluate_script(const std::string& script) { evaluate_script_impl(script); }

  protected:
    virtual support::Result<void> show_impl() = 0;
    virtual support::Result<void> hide_impl() = 0;
    virtual support::Result<void> minimize_impl() = 0;
    virtual support::Result<void> unminimize_impl() = 0;
    virtual support::Result<void> set_focus_impl() = 0;
    virtual support::Result<bool> is_visible_impl() const = 0;
    virtual support::Result<void> set_title_impl(std::string_view title) = 0;
    virtual support::Result<void>
    request_user_attention_impl(std::optional<AttentionKind> kind) = 0;
    virtual void evaluate_script_impl(const std::string& script) = 0;

  private:
    std::string label_;
};

} // namespace shell

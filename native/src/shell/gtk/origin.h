#pragma once

// The app's origin on WebKitGTK and the key under which a web view carries
// its window's label.
namespace shell::gtk {

inline constexpr const char* app_scheme = "croplink";
inline constexpr const char* app_host = "localhost";
inline constexpr const char* app_origin = "croplink://localhost";
inline constexpr const char* window_label_key = "croplink-window-label";

} // namespace shell::gtk

#pragma once

#include <cstdint>
#include <span>

// The default icon of the window `main` and of the tray icon.
namespace appconfig {

// WindowIcon
//
// Uncompressed 8-bit RGBA pixels, rows from the top, width * height * 4 bytes.
struct WindowIcon {
    int width;
    int height;
    std::span<const std::uint8_t> rgba;
};

// window_icon
//
// The 32 x 32 icon, kept in the program image.
WindowIcon window_icon();

} // namespace appconfig

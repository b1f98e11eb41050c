#!/usr/bin/env python3
"""Draws the app's own artwork: the window icon, the favicon, the logo and the
donation symbol. The results are committed; run this again only to change them.

Writes appconfig/icons/window-icon-32x32.rgba (raw RGBA, rows from the top) and
web/static/{favicon.png,logo.webp,kofi_symbol.png}. Needs cwebp (Debian: webp).
"""
import math
import os
import struct
import subprocess
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GREEN = (46, 158, 72)
WHITE = (255, 255, 255)
CUP = (41, 171, 224)
HEART = (255, 94, 91)
SUPERSAMPLE = 4


def rotate(x, y, degrees):
    a = math.radians(degrees)
    return x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a)


def in_rounded_box(x, y, cx, cy, half_w, half_h, radius, degrees=0.0):
    x, y = rotate(x - cx, y - cy, -degrees)
    qx = abs(x) - half_w + radius
    qy = abs(y) - half_h + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius <= 0.0


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (x - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (y - q[1])

    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    negative = d1 < 0 or d2 < 0 or d3 < 0
    positive = d1 > 0 or d2 > 0 or d3 > 0
    return not (negative and positive)


def in_arc(x, y, cx, cy, radius, width, start, end):
    distance = math.hypot(x - cx, y - cy)
    if abs(distance - radius) > width / 2:
        return False
    angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
    return start <= angle <= end


def arrow_head(cx, cy, radius, angle, size):
    # A triangle at the arc's end, pointing along the direction of travel.
    a = math.radians(angle)
    px, py = cx + radius * math.cos(a), cy + radius * math.sin(a)
    tx, ty = -math.sin(a), math.cos(a)
    nx, ny = math.cos(a), math.sin(a)
    tip = (px + tx * size, py + ty * size)
    return tip, (px + nx * size * 0.9, py + ny * size * 0.9), (px - nx * size * 0.9, py - ny * size * 0.9)


# Seven-segment digits: segments a..g as boxes in a unit cell 0..1 x 0..2.
SEGMENTS = {
    "a": (0.5, 0.0, 0.5, 0.0),
    "b": (1.0, 0.5, 0.0, 0.5),
    "c": (1.0, 1.5, 0.0, 0.5),
    "d": (0.5, 2.0, 0.5, 0.0),
    "e": (0.0, 1.5, 0.0, 0.5),
    "f": (0.0, 0.5, 0.0, 0.5),
    "g": (0.5, 1.0, 0.5, 0.0),
}
DIGITS = {"2": "abged", "5": "afgcd"}


def in_digit(x, y, digit, left, top, cell, stroke):
    for name in DIGITS[digit]:
        sx, sy, hw, hh = SEGMENTS[name]
        if in_rounded_box(x, y, left + sx * cell, top + sy * cell,
                          hw * cell + stroke / 2, hh * cell + stroke / 2, stroke / 2):
            return True
    return False


def croplink_mark(x, y):
    """Colour of the app's mark at (x, y) in the unit square, or None."""
    if not in_rounded_box(x, y, 0.5, 0.5, 0.36, 0.36, 0.09, degrees=-12):
        return None
    cx, cy, radius, width = 0.5, 0.5, 0.27, 0.05
    arrows = [(200, 330), (20, 150)]
    for start, end in arrows:
        if in_arc(x, y, cx, cy, radius, width, start, end):
            return WHITE
        if in_triangle(x, y, *arrow_head(cx, cy, radius, end, 0.07)):
            return WHITE
    cell, stroke = 0.075, 0.04
    for i, digit in enumerate("25"):
        if in_digit(x, y, digit, 0.5 - 1.5 * cell + i * 2.0 * cell - 0.5 * cell + 0.02, 0.5 - cell, cell, stroke):
            return WHITE
    return GREEN


def coffee_symbol(x, y):
    """A cup with a handle and a heart: the donation link's symbol."""
    if in_rounded_box(x, y, 0.44, 0.58, 0.3, 0.24, 0.1):
        heart_x, heart_y = (x - 0.44) / 0.14, (y - 0.56) / 0.14
        if (heart_x ** 2 + (heart_y - abs(heart_x) ** 0.6 * 0.9) ** 2) <= 0.9 and heart_y > -1.0:
            return HEART
        return CUP
    if in_arc(x, y, 0.76, 0.56, 0.1, 0.06, 0, 360):
        return CUP
    if in_rounded_box(x, y, 0.44, 0.87, 0.34, 0.03, 0.03):
        return CUP
    return None


def render(shape, size):
    """RGBA rows of `shape` drawn at size x size, with anti-aliased edges."""
    pixels = bytearray()
    samples = SUPERSAMPLE * SUPERSAMPLE
    for py in range(size):
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    colour = shape((px + (sx + 0.5) / SUPERSAMPLE) / size,
                                   (py + (sy + 0.5) / SUPERSAMPLE) / size)
                    if colour:
                        r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
            if a:
                pixels += bytes((r // a, g // a, b // a, round(255 * a / samples)))
            else:
                pixels += bytes(4)
    return bytes(pixels)


def png(rgba, size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\0" + rgba[y * size * 4:(y + 1) * size * 4] for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def write(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)
    print("wrote", path, len(data), "bytes")


def main():
    write("appconfig/icons/window-icon-32x32.rgba", render(croplink_mark, 32))
    write("web/static/favicon.png", png(render(croplink_mark, 64), 64))
    write("web/static/kofi_symbol.png", png(render(coffee_symbol, 64), 64))
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "logo.png")
        with open(source, "wb") as f:
            f.write(png(render(croplink_mark, 256), 256))
        target = os.path.join(tmp, "logo.webp")
        subprocess.run(["cwebp", "-quiet", "-lossless", source, "-o", target], check=True)
        with open(target, "rb") as f:
            write("web/static/logo.webp", f.read())


if __name__ == "__main__":
    main()

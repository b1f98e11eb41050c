#!/usr/bin/python3
"""Writes test archives with an independent writer (Python's zipfile).

make_zip.py KIND ARCHIVE FOLDER packs every file below FOLDER (names relative
to it, "/" separated, sorted). KIND is stored, deflate, bzip2, lzma, zstd, xz,
zip64, cp437 (one entry named with the code page 437 byte 0x81),
unicode-extra (the same, plus an Info-ZIP Unicode Path field) or
unicode-extra-stale (that field with a wrong CRC of the stored name).
"""
import io
import lzma
import os
import struct
import sys
import zipfile
import zlib

kind, archive, folder = sys.argv[1], sys.argv[2], sys.argv[3]

files = []
for root, _, names in os.walk(folder):
    for name in names:
        path = os.path.join(root, name)
        files.append((os.path.relpath(path, folder).replace(os.sep, "/"), path))
files.sort()

methods = {
    "stored": zipfile.ZIP_STORED,
    "deflate": zipfile.ZIP_DEFLATED,
    "bzip2": zipfile.ZIP_BZIP2,
    "lzma": zipfile.ZIP_LZMA,
    "zip64": zipfile.ZIP_DEFLATED,
}


def patch_method(data, method, compress):
    """Rewrites stored entries as `method` entries compressed by `compress`."""
    out = bytearray()
    entries = []
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        for info in z.infolist():
            entries.append((info, z.read(info)))
    central = bytearray()
    for info, content in entries:
        frame = compress(content)
        name = info.filename.encode()
        offset = len(out)
        crc = zlib.crc32(content)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 63, 0, method, 0, 0x21, crc,
                           len(frame), len(content), len(name), 0) + name + frame
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 63, 63, 0, method, 0, 0x21,
                               crc, len(frame), len(content), len(name), 0, 0, 0, 0, 0,
                               offset) + name
    out += central + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries),
                                 len(central), len(out), 0)
    return bytes(out)


if kind in methods:
    with zipfile.ZipFile(archive, "w", methods[kind]) as z:
        for name, path in files:
            if kind == "zip64":
                with open(path, "rb") as src, z.open(name, "w", force_zip64=True) as dst:
                    dst.write(src.read())
            else:
                z.write(path, name)
elif kind in ("zstd", "xz"):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as z:
        for name, path in files:
            z.write(path, name)
    if kind == "zstd":
        import zstandard
        compress, method = zstandard.ZstdCompressor(level=3).compress, 93
    else:
        compress, method = lambda b: lzma.compress(b, format=lzma.FORMAT_XZ), 95
    with open(archive, "wb") as f:
        f.write(patch_method(buffer.getvalue(), method, compress))
elif kind.startswith("cp437") or kind.startswith("unicode-extra"):
    stored = b"\x81.txt"
    info = zipfile.ZipInfo("Y.txt")
    if kind != "cp437":
        crc = zlib.crc32(stored) ^ (1 if kind.endswith("stale") else 0)
        unicode = "ä/ü.txt".encode()
        info.extra = struct.pack("<HHBI", 0x7075, 5 + len(unicode), 1, crc) + unicode
    with zipfile.ZipFile(archive, "w") as z:
        z.writestr(info, b"hello")
    with open(archive, "rb") as f:
        data = f.read()
    with open(archive, "wb") as f:
        f.write(data.replace(b"Y.txt", stored))
else:
    sys.exit("unknown kind " + kind)

#!/usr/bin/python3
"""Reads an archive with an independent reader (Python's zipfile, with the
zstandard package for method 93).

read_zip.py ARCHIVE FOLDER extracts every entry below FOLDER (names split at
"/" and "\\") and prints one JSON object a line: name, method, mode,
date_time, flag_bits.
"""
import json
import os
import struct
import sys
import zipfile
import zlib

import zstandard

archive, folder = sys.argv[1], sys.argv[2]
with open(archive, "rb") as f:
    data = f.read()
with zipfile.ZipFile(archive) as z:
    for info in z.infolist():
        start = info.header_offset
        name_length, extra_length = struct.unpack("<HH", data[start + 26:start + 30])
        body = start + 30 + name_length + extra_length
        raw = data[body:body + info.compress_size]
        if info.compress_type == 93:
            content = zstandard.ZstdDecompressor().decompress(raw, max_output_size=info.file_size)
        else:
            content = z.read(info)
        if zlib.crc32(content) != info.CRC or len(content) != info.file_size:
            sys.exit("bad content in " + info.filename)
        path = os.path.join(folder, *info.filename.replace("\\", "/").split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(content)
        print(json.dumps({"name": info.filename, "method": info.compress_type,
                          "mode": info.external_attr >> 16, "date_time": list(info.date_time),
                          "flag_bits": info.flag_bits}))

#!/usr/bin/env bash
# The mod scan over 1,000 generated archives (1 to 20 MB each, modDesc.xml
# after a large entry): the first scan against a python3 zipfile loop that
# reads modDesc.xml from every archive in one process, and the cached scan
# against a bare stat of the same files. Prints both ratios; never fails on a
# number.
set -euo pipefail
cd "$(dirname "$0")/.."
invoke="$PWD/build/bin/croplink-invoke"
count="${MODS_BENCH_COUNT:-1000}"

home="$(mktemp -d /tmp/croplink-mods-bench.XXXXXX)"
trap 'rm -rf "$home"' EXIT
mods="$home/Documents/My Games/FarmingSimulator2025/mods"
mkdir -p "$mods"

# The large entry is stored and left as a hole in a sparse file, so the
# folder costs little disk while every archive has its real size.
python3 - "$mods" "$count" <<'PY'
import struct, sys, zlib
folder, count = sys.argv[1], int(sys.argv[2])
MB = 1 << 20
zeros = bytes(MB)
crc_of = {}
crc = 0
for mb in range(1, 21):
    crc = zlib.crc32(zeros, crc)
    crc_of[mb] = crc

def local(name, method, crc, csize, size):
    return struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0x5A21, crc, csize, size,
                       len(name), 0) + name

def central(name, method, crc, csize, size, offset):
    return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0x5A21, crc, csize,
                       size, len(name), 0, 0, 0, 0, 0, offset) + name

for i in range(count):
    mb = 1 + i % 20
    desc = ("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<modDesc descVersion=\"92\">\n"
            "  <author>Bench</author>\n  <version>1.%d.0.0</version>\n"
            "  <title>\n    <en>Mod %d</en>\n    <de>Mod %d</de>\n  </title>\n"
            "  <description>\n    <en><![CDATA[A mod & its %d MB of data]]></en>\n"
            "    <de>Ein Mod</de>\n  </description>\n"
            "  <storeItems><storeItem xmlFilename=\"vehicle.xml\"/></storeItems>\n"
            "</modDesc>\n" % (i, i, i, mb)).encode()
    packed = zlib.compress(desc, 6)[2:-4]
    entries = []
    with open("%s/FS25_mod%04d.zip" % (folder, i), "wb") as f:
        for name, method, data, crc, size in (
                (b"icon.dds", 8, zlib.compress(bytes(4096))[2:-4], zlib.crc32(bytes(4096)), 4096),
                (b"data/textures.bin", 0, None, crc_of[mb], mb * MB),
                (b"modDesc.xml", 8, packed, zlib.crc32(desc), len(desc))):
            offset = f.tell()
            csize = size if data is None else len(data)
            f.write(local(name, method, crc, csize, size))
            if data is None:
                f.seek(size, 1)
            else:
                f.write(data)
            entries.append(central(name, method, crc, csize, size, offset))
        start = f.tell()
        directory = b"".join(entries)
        f.write(directory)
        f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries),
                            len(directory), start, 0))
PY

now() { date +%s.%N; }
scan() {
    HOME="$home" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_DOCUMENTS_DIR= "$invoke" read_mod_desc_files >"$home/$1.out"
}
# Each scan must have answered every mod; checked after the timings.
check() {
    tail -n 1 "$home/$1.out" | python3 -c 'import json,sys; sys.exit(len(json.load(sys.stdin)) != int(sys.argv[1]))' "$count" ||
        { echo "the $1 scan did not answer $count mods"; exit 1; }
}

t0=$(now)
python3 - "$mods" <<'PY'
import os, sys, zipfile
folder = sys.argv[1]
for name in os.listdir(folder):
    if name.endswith(".zip"):
        with zipfile.ZipFile(os.path.join(folder, name)) as z:
            z.read("modDesc.xml").decode("utf-8")
PY
t1=$(now)
rm -f "$mods/mods.json"
scan first
t2=$(now)
scan cached
t3=$(now)
(cd "$mods" && stat -c '%y' -- *.zip >/dev/null)
t4=$(now)
check first
check cached

python3 - "$count" "$t0" "$t1" "$t2" "$t3" "$t4" <<'PY'
import sys
count = int(sys.argv[1])
t0, t1, t2, t3, t4 = map(float, sys.argv[2:])
python_loop, first, cached, stat = t1 - t0, t2 - t1, t3 - t2, t4 - t3
print("mods: %d archives" % count)
print("  python3 zipfile loop %8.3f s" % python_loop)
print("  first scan           %8.3f s   ratio to python loop %.2f (aim below 1)" % (first, first / python_loop))
print("  stat of the archives %8.3f s" % stat)
print("  cached scan          %8.3f s   ratio to stat %.2f (aim below 5)" % (cached, cached / stat))
PY

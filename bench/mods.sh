#!/usr/bin/env bash
# The mod scan over 100, 1,000 and 5,000 generated archives (1 to 20 MB each,
# modDesc.xml after a large entry): the first scan against a python3 zipfile
# loop that reads modDesc.xml from every archive in one process, and the
# cached scan against a bare stat of the same files. The cached scan and stat
# each take the best of several runs, taken in turns, so that a busy machine
# hurts both alike. Prints the ratios; never fails on a number.
# MODS_BENCH_COUNTS="100 1000" picks other counts.
set -euo pipefail
cd "$(dirname "$0")/.."
invoke="$PWD/build/bin/croplink-invoke"
counts="${MODS_BENCH_COUNTS:-100 1000 5000}"

home="$(mktemp -d /tmp/croplink-mods-bench.XXXXXX)"
trap 'rm -rf "$home"' EXIT

python3 - "$invoke" "$home" $counts <<'PY'
import json, os, struct, subprocess, sys, time, zlib

invoke, home, counts = sys.argv[1], sys.argv[2], [int(c) for c in sys.argv[3:]]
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

# The large entry is stored and left as a hole in a sparse file, so the
# folder costs little disk while every archive has its real size.
def generate(folder, count):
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

def timed(command, env, cwd, out):
    with open(out, "wb") as sink:
        began = time.perf_counter()
        subprocess.run(command, env=env, cwd=cwd, stdout=sink, check=True)
        return time.perf_counter() - began

def answered(out):
    with open(out, "rb") as f:
        return len(json.loads(f.read().splitlines()[-1]))

# the reference of the first scan, a process of its own like the scan
PYTHON_LOOP = """
import os, sys, zipfile
folder = sys.argv[1]
for name in os.listdir(folder):
    if name.endswith(".zip"):
        with zipfile.ZipFile(os.path.join(folder, name)) as z:
            z.read("modDesc.xml").decode("utf-8")
"""

runs = 7
for count in counts:
    base = os.path.join(home, str(count))
    mods = os.path.join(base, "Documents", "My Games", "FarmingSimulator2025", "mods")
    os.makedirs(mods)
    generate(mods, count)
    env = dict(os.environ, HOME=base, XDG_CONFIG_HOME="", XDG_DATA_HOME="", XDG_DOCUMENTS_DIR="")
    scan = [invoke, "read_mod_desc_files"]
    out = os.path.join(base, "scan.out")

    python_loop = timed([sys.executable, "-c", PYTHON_LOOP, mods], env, mods, os.devnull)
    first = timed(scan, env, mods, out)
    if answered(out) != count:
        sys.exit("the first scan did not answer %d mods" % count)

    names = sorted(n for n in os.listdir(mods) if n.endswith(".zip"))
    stat = ["stat", "-c", "%y", "--"] + names
    cached, bare = [], []
    for _ in range(runs):
        cached.append(timed(scan, env, mods, out))
        bare.append(timed(stat, env, mods, os.devnull))
    if answered(out) != count:
        sys.exit("the cached scan did not answer %d mods" % count)
    cached, bare = min(cached), min(bare)

    print("mods: %d archives" % count)
    print("  python3 zipfile loop %8.3f s" % python_loop)
    print("  first scan           %8.3f s   ratio to python loop %.2f (aim below 1)" % (first, first / python_loop))
    print("  stat of the archives %8.3f s   (best of %d)" % (bare, runs))
    print("  cached scan          %8.3f s   (best of %d) ratio to stat %.2f (aim at most 3)" % (cached, runs, cached / bare))
    sys.stdout.flush()
PY

#!/usr/bin/python3
"""Writes the archives of other writers that the reader tests open.

make_fixtures.py OUT writes each tree below OUT/trees/TREE and packs it into
OUT/NAME.zip with Python's zipfile (through make_zip.py) or 7-Zip. The build
runs it on the Linux side, so the Windows build reads the same archives
without either writer; a test compares what it reads with the tree's files.
"""
import os
import random
import shutil
import subprocess
import sys

out = sys.argv[1]
make_zip = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_zip.py")


def random_bytes(n, seed):
    return random.Random(seed).randbytes(n)


def sample():
    """Text, incompressible bytes, and a file whose matches lie more than
    32 KiB back and run longer than 258 bytes."""
    text = "".join('<item id="%d" state="growing"/>\n' % i for i in range(4000))
    return {
        "a.xml": text.encode(),
        "sub/random.bin": random_bytes(5000, 3),
        "sub/far.bin": random_bytes(40000, 7) * 3 + bytes(100000),
        "empty.txt": b"",
    }


def savegame():
    """A small savegame: XML, a large compressible file, incompressible bytes
    under a non-ASCII name, an empty file two folders down."""
    return {
        "careerSavegame.xml": b'<careerSavegame revision="2"/>',
        "farms.xml": b"x" * 200000,
        "vehicles/\u00e4.bin": random_bytes(70000, 9),
        "vehicles/deeper/empty.xml": b"",
    }


trees = {
    "sample": sample(),
    "savegame": savegame(),
    "big": {"big.bin": random_bytes(300000, 4)},
    "a1000": {"a.txt": b"a" * 1000},
    "apfel": {"\u00e4pfel.xml": bytes([1, 2, 3])},
    "secret": {"careerSavegame.xml": b"new"},
    "nothing": {},
}


def python(kind):
    return [sys.executable, make_zip, kind, "{zip}", "."]


def seven_zip(*options):
    return ["7zz", "a", "-tzip", *options, "{zip}", "."]


# NAME: (TREE, command run inside the tree, {zip} standing for the archive)
archives = {
    **{"python_" + kind: ("sample", python(kind))
       for kind in ("stored", "deflate", "bzip2", "lzma", "zstd", "xz", "zip64")},
    "7z_deflate64": ("sample", seven_zip("-mm=Deflate64")),
    "7z_bzip2": ("sample", seven_zip("-mm=BZip2")),
    "7z_lzma": ("sample", seven_zip("-mm=LZMA")),
    "7z_lzma_end_marker": ("sample", seven_zip("-mm=LZMA:eos")),
    **{"savegame_python_" + kind: ("savegame", python(kind))
       for kind in ("stored", "deflate", "bzip2", "lzma", "zip64")},
    "savegame_7z_deflate64": ("savegame", seven_zip("-mm=Deflate64")),
    "savegame_7z_bzip2": ("savegame", seven_zip("-mm=BZip2")),
    "savegame_7z_lzma": ("savegame", seven_zip("-mm=LZMA")),
    "savegame_7z_aes": ("secret", seven_zip("-psecret", "-mem=AES256")),
    "big_stored": ("big", python("stored")),
    "a1000_stored": ("a1000", python("stored")),
    "a1000_zipcrypto": ("a1000", seven_zip("-psecret", "-mem=ZipCrypto")),
    "a1000_aes": ("a1000", seven_zip("-psecret", "-mem=AES256")),
    "apfel_7z": ("apfel", seven_zip()),
    **{"name_" + kind: ("nothing", python(kind))
       for kind in ("cp437", "unicode-extra", "unicode-extra-stale")},
}

shutil.rmtree(out, ignore_errors=True)
for name, files in trees.items():
    root = os.path.join(out, "trees", name)
    os.makedirs(root)
    for relative, content in files.items():
        path = os.path.join(root, *relative.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(content)

# 7-Zip reads file names in the locale's encoding.
env = dict(os.environ, LC_ALL="C.UTF-8")
for name, (tree, command) in archives.items():
    archive = os.path.abspath(os.path.join(out, name + ".zip"))
    command = [archive if part == "{zip}" else part for part in command]
    subprocess.run(command, cwd=os.path.join(out, "trees", tree), env=env, check=True,
                   stdout=subprocess.DEVNULL)

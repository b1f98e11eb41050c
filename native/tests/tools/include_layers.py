#!/usr/bin/env python3
"""Fails when a source file includes a folder of its own layer or above.

Usage: include_layers.py REPO_ROOT

Every folder of native/src (and common/) has a layer; a file may include its own
folder and folders of lower layers only. A folder missing from the table fails
too, so a new folder is placed in the layers when it is added. A backend folder
(shell/gtk) is included by no other folder.
"""

import pathlib
import re
import sys

# Lowest first. Folders on one line share a layer and do not include each other.
LAYERS = [
    ["common", "appconfig"],
    ["support", "crash_report"],
    ["platform", "updater"],
    ["app"],
    ["savegame_structs", "config"],
    ["file_utils"],
    ["savegame", "mods", "game"],
    ["dispatch"],
    ["commands"],
    ["shell"],
    ["shell/gtk"],
    ["desktop"],
    ["main.cpp"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}

# Backends are reached through their factory (shell/backend.h), never included from outside.
BACKENDS = {"shell/gtk"}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')


def folder_of(path):
    """The layer folder a path inside native/src (or an include path) names."""
    parts = pathlib.PurePosixPath(path).parts
    if len(parts) >= 2 and "/".join(parts[:2]) in RANK:
        return "/".join(parts[:2])
    return parts[0]


def main(root):
    root = pathlib.Path(root)
    sources = [(p, folder_of(p.relative_to(root / "native/src").as_posix()))
               for p in sorted((root / "native/src").rglob("*")) if p.suffix in (".h", ".cpp")]
    sources += [(p, "common") for p in sorted((root / "common").rglob("*")) if p.suffix in (".h", ".cpp")]
    faults = []
    for path, folder in sources:
        if folder not in RANK:
            faults.append(f"{path.relative_to(root)}: folder {folder}/ has no layer in {__file__}")
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or "/" not in match.group(1):
                continue
            included = folder_of(match.group(1))
            if included not in RANK or included == folder:
                continue
            if included in BACKENDS:
                faults.append(f"{path.relative_to(root)}:{number}: {folder}/ includes the backend "
                              f"{match.group(1)}; use shell/backend.h")
                continue
            if RANK[included] >= RANK[folder]:
                faults.append(f"{path.relative_to(root)}:{number}: {folder}/ includes {match.group(1)}, "
                              f"which is not in a lower layer")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

#!/usr/bin/python3
"""Writes a savegame-like folder of about SIZE_MB megabytes.

make_savegame.py FOLDER SIZE_MB: as a real savegame, most of it in a few
large map files of 10 to 60 MB (density and info layers: stretches of noise,
of few distinct values and of runs, in 1 MiB blocks), and a twentieth in many
small XML files that compress like the game's (each its own mix of lines,
none repeating another file).
"""
import os
import random
import sys

folder, size_mb = sys.argv[1], int(sys.argv[2])
rng = random.Random(25)
MB = 1 << 20
states = ["growing", "harvest", "withered", "plowed", "sown", "fertilized"]
fruits = ["wheat", "barley", "canola", "maize", "sunflower", "soybean", "potato", "grass"]
pool = [
    '    <field id="%d" fruit="%s" state="%s" x="%.3f" z="%.3f" yield="%.4f" owner="%d"/>\n'
    % (i, rng.choice(fruits), rng.choice(states), rng.uniform(-1024, 1024),
       rng.uniform(-1024, 1024), rng.random(), rng.randrange(1, 9))
    for i in range(200000)
]
xml_bytes = size_mb * MB // 20
map_bytes = size_mb * MB - xml_bytes

written = 0
index = 0
while written < xml_bytes:
    sub = ("", "vehicles", "placeables", os.path.join("mapData", "fields"))[index % 4]
    os.makedirs(os.path.join(folder, sub), exist_ok=True)
    lines = rng.choices(pool, k=rng.randrange(200, 3000))
    text = '<?xml version="1.0" encoding="utf-8"?>\n<items>\n' + "".join(lines) + "</items>\n"
    with open(os.path.join(folder, sub, "items%04d.xml" % index), "w") as f:
        f.write(text)
    written += len(text)
    index += 1

# Bytes of a map layer with a few states: noise mapped onto four values.
few_values = bytes((0, 1, 2, 8) * 64)
index = 0
while map_bytes > 0:
    size = min(map_bytes, rng.randrange(10, 61) * MB)
    map_bytes -= size
    with open(os.path.join(folder, "densityMap%02d.gdm" % index), "wb") as f:
        while size > 0:
            n = min(size, MB)
            kind = rng.random()
            if kind < 0.3:
                block = rng.randbytes(n)
            elif kind < 0.8:
                block = rng.randbytes(n).translate(few_values)
            else:
                block = bytes([rng.randrange(256)]) * n
            f.write(block)
            size -= n
    index += 1

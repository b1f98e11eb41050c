#!/usr/bin/python3
"""Writes a savegame-like folder of about SIZE_MB megabytes.

make_savegame.py FOLDER SIZE_MB: three quarters in many XML files that
compress like the game's (each its own mix of lines, none repeating another
file), the rest in four large binary files, half noise and half structure.
"""
import os
import random
import sys

folder, size_mb = sys.argv[1], int(sys.argv[2])
rng = random.Random(25)
states = ["growing", "harvest", "withered", "plowed", "sown", "fertilized"]
fruits = ["wheat", "barley", "canola", "maize", "sunflower", "soybean", "potato", "grass"]
pool = [
    '    <field id="%d" fruit="%s" state="%s" x="%.3f" z="%.3f" yield="%.4f" owner="%d"/>\n'
    % (i, rng.choice(fruits), rng.choice(states), rng.uniform(-1024, 1024),
       rng.uniform(-1024, 1024), rng.random(), rng.randrange(1, 9))
    for i in range(200000)
]
xml_bytes = size_mb * (1 << 20) * 3 // 4
binary_bytes = size_mb * (1 << 20) - xml_bytes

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

for i in range(4):
    half = binary_bytes // 8
    structured = bytes((j * 7 + (j >> 9)) & 0xFF for j in range(1 << 16)) * (half // (1 << 16))
    with open(os.path.join(folder, "terrain%d.grle" % i), "wb") as f:
        f.write(rng.randbytes(half))
        f.write(structured)

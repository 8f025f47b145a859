#!/usr/bin/env python3
"""Writes the files of the demo's game client into a folder (the stand-in
client executable is copied in by the demo script):

    make_client.py FOLDER

The data is made from a fixed seed, so every demo release is the same:
a few megabytes that compress in part, maps as text, a read-me.
"""
import os
import random
import sys


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    root = sys.argv[1]
    rng = random.Random(1)
    for index in range(4):
        noise = rng.randbytes(3 << 20)
        text = ("tile %d " % index).encode() * (1 << 17)
        write(os.path.join(root, "data", "world", "region%d.dat" % index), noise + text)
    for name in ("Harbour", "Mill Road", "Northern Pass"):
        rows = ["%s row %d: %s" % (name, row, "." * (row % 60)) for row in range(4000)]
        write(os.path.join(root, "maps", name + ".map"), "\n".join(rows).encode())
    write(os.path.join(root, "readme.txt"),
          "Talvex Online demo client.\r\nThe files of this folder come from the demo release.\r\n".encode())


if __name__ == "__main__":
    main()

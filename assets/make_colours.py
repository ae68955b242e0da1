#!/usr/bin/env python3
"""Writes the palette sheet colours.png from palettes.txt.

The sheet is an 8 x 32 RGB PNG: row p holds the eight colours of palette p,
left to right. The output is byte-for-byte reproducible (no time stamps), so
rerunning the script on an unchanged palettes.txt changes nothing.

Usage: make_colours.py [palettes.txt [colours.png]]
Defaults: palettes.txt beside this script, colours.png in the folder above.
"""
import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 8, 32


def read_palettes(path):
    palettes = []
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            name, sep, colours = line.partition(":")
            fields = colours.split()
            if not sep or len(fields) != WIDTH:
                sys.exit(f"{path}:{number}: expected 'name: ' and {WIDTH} colours")
            row = []
            for field in fields:
                if len(field) != 6:
                    sys.exit(f"{path}:{number}: '{field}' is not RRGGBB")
                try:
                    row.append(bytes.fromhex(field))
                except ValueError:
                    sys.exit(f"{path}:{number}: '{field}' is not RRGGBB")
            palettes.append((name.strip(), row))
    if len(palettes) != HEIGHT:
        sys.exit(f"{path}: {len(palettes)} palettes, need exactly {HEIGHT}")
    return palettes


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_png(rows):
    # Filter type 0 (none) on every row: the image is tiny.
    raw = b"".join(b"\x00" + b"".join(row) for row in rows)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "palettes.txt")
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, os.pardir, "colours.png")
    palettes = read_palettes(source)
    data = encode_png([row for _, row in palettes])
    temporary = target + ".tmp"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, target)


if __name__ == "__main__":
    main()

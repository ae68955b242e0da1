#!/usr/bin/python3
"""Writes the seed inputs of the palette, font, title-split and PNG-writer fuzzers.

The seeds are kept in the repository; run this only to remake them. It needs
fontTools (Debian: python3-fonttools) for the font subsets, which it cuts from
the DejaVu faces of fonts-dejavu-core (free to redistribute, modified or not,
under a name without "Bitstream" or "Vera").

    /usr/bin/python3 tests/fuzz/make_seeds.py

Inputs that a fuzzer found are not written here: they live beside the seeds
under names starting with "found-" and stay untouched.
"""
import io
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
DEJAVU = "/usr/share/fonts/truetype/dejavu/"


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


# ---- palette sheets: small PNGs of every colour type and depth ----

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def png(width, height, depth, colour_type, rows, extra=b"", interlace=0):
    """rows: the raw scanlines without filter bytes, already packed."""
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def pack_bits(values, depth):
    out = bytearray()
    per_byte = 8 // depth
    for start in range(0, len(values), per_byte):
        byte = 0
        group = values[start:start + per_byte]
        for i, value in enumerate(group):
            byte |= value << (8 - depth * (i + 1))
        out.append(byte)
    return bytes(out)


def sample(x, y, channel, depth):
    top = (1 << depth) - 1
    return (x * 37 + y * 11 + channel * 101) % (top + 1)


def channels_row(width, y, count, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", sample(x, y, c, 16)) for x in range(width) for c in range(count))
    if depth == 8:
        return bytes(sample(x, y, c, 8) for x in range(width) for c in range(count))
    return pack_bits([sample(x, y, 0, depth) for x in range(width)], depth)


def palette_seeds():
    w, h = 8, 32
    for depth in (1, 2, 4, 8, 16):
        write("palette", "grey-%d.png" % depth, png(w, h, depth, 0, [channels_row(w, y, 1, depth) for y in range(h)]))
    for depth in (8, 16):
        write("palette", "rgb-%d.png" % depth, png(w, h, depth, 2, [channels_row(w, y, 3, depth) for y in range(h)]))
        write("palette", "grey-alpha-%d.png" % depth,
              png(w, h, depth, 4, [channels_row(w, y, 2, depth) for y in range(h)]))
        write("palette", "rgba-%d.png" % depth, png(w, h, depth, 6, [channels_row(w, y, 4, depth) for y in range(h)]))
    plte = chunk(b"PLTE", bytes((i * 7) % 256 for i in range(16 * 3)))
    trns = chunk(b"tRNS", bytes((i * 40) % 256 for i in range(16)))
    for depth in (1, 2, 4, 8):
        rows = [pack_bits([sample(x, y, 0, min(depth, 4)) for x in range(w)], depth) if depth < 8 else
                bytes(sample(x, y, 0, 4) for x in range(w)) for y in range(h)]
        write("palette", "indexed-%d.png" % depth, png(w, h, depth, 3, rows, plte))
    rows = [bytes(sample(x, y, 0, 4) for x in range(w)) for y in range(h)]
    write("palette", "indexed-trns.png", png(w, h, 8, 3, rows, plte + trns))
    write("palette", "grey-trns.png", png(w, h, 8, 0, [channels_row(w, y, 1, 8) for y in range(h)],
                                           chunk(b"tRNS", struct.pack(">H", 5))))
    write("palette", "rgb-trns.png", png(w, h, 8, 2, [channels_row(w, y, 3, 8) for y in range(h)],
                                         chunk(b"tRNS", struct.pack(">HHH", 5, 6, 7))))
    # Interlaced images are stored in seven passes; the fuzzer mutates them
    # best from a real one, so this one is written through the passes.
    write("palette", "rgba-interlaced.png", interlaced_rgba(w, h))
    write("palette", "tiny-1x1.png", png(1, 1, 8, 2, [b"\xff\x00\x00"]))
    with open(os.path.join(HERE, "..", "..", "colours.png"), "rb") as sheet:
        write("palette", "colours.png", sheet.read())


def interlaced_rgba(width, height):
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    raw = bytearray()
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, width, dx))
        if not xs:
            continue
        for y in range(y0, height, dy):
            raw += b"\x00" + bytes(sample(x, y, c, 8) for x in xs for c in range(4))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 1)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


# ---- fonts: subsets of DejaVu faces behind the fuzzer's small header ----

def subset(face, text):
    from fontTools import subset as ftsubset
    from fontTools.ttLib import TTFont
    options = ftsubset.Options()
    options.layout_features = ["kern"]
    options.hinting = True
    font = TTFont(DEJAVU + face)
    subsetter = ftsubset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def font_input(pixel_size, x, y, text, font_bytes):
    units = text.encode("utf-16-le", "surrogatepass")
    return (struct.pack("<HhhB", pixel_size - 1, x, y, len(units) // 2) + units + font_bytes)


def font_seeds():
    sans = subset("DejaVuSans-Bold.ttf", "Ag ")
    serif = subset("DejaVuSerif.ttf", "Wy.")
    mono = subset("DejaVuSansMono.ttf", "Éx")
    write("font", "sans-13", font_input(13, 10, 10, "Ag A", sans))
    write("font", "sans-480-edge", font_input(480, 2000, -100, "gA", sans))
    write("font", "serif-40", font_input(40, -5, 500, "Wy.W\u00e9\ud83d\ude00", serif))
    write("font", "mono-1", font_input(1, 0, 0, "\u00c9x\u0000\u001f", mono))


# ---- title split: 21 flag bytes, then the title in UTF-16 ----

def title_input(flags, title):
    return bytes(flags) + title.encode("utf-16-le", "surrogatepass")


def title_seeds():
    none = [0] * 21
    second = [0, 1] + [0] * 19
    every = [1] * 21
    write("title_split", "start-up", title_input(second, "Text Goes Here"))
    write("title_split", "untouched", title_input(none, "  Text Goes Here "))
    write("title_split", "many-spaces", title_input(every, " " * 200))
    write("title_split", "long", title_input(every, " ".join("w%d" % i for i in range(150))))
    write("title_split", "controls", title_input(every, "A \t\x01X\n B\x7f C"))
    write("title_split", "surrogates", title_input([2, 1] + [4] * 19, "A \ud83d\ude00 \ude00\ud83d B"))


# ---- PNG writer: width (2 bytes), height, then a kind byte a row ----
# (0 transparent, 1 the row above, 2 one colour in the next 4 bytes, 3 the
# input's own bytes, 4 a pixel: alpha, red, green, blue)

def writer_input(width, height, rows):
    return struct.pack("<HB", width - 1, height - 1) + b"".join(rows)


def png_writer_seeds():
    clear, above = b"\x00", b"\x01"
    colour = b"\x02\xff\x20\x40\x80"
    write("png_writer", "runs-between-drawn-rows",
          writer_input(512, 40, [clear] * 9 + [colour, above, bytes([3]) + bytes(range(256)) * 8] + [clear] * 20 + [colour] * 9))
    write("png_writer", "all-clear", writer_input(300, 60, [clear] * 60))
    write("png_writer", "one-pixel-wide", writer_input(1, 64, [colour] * 3 + [clear] * 61))
    write("png_writer", "noise", writer_input(47, 33, [bytes([3]) + bytes((i * 37) % 256 for i in range(188))] * 33))


if __name__ == "__main__":
    palette_seeds()
    font_seeds()
    title_seeds()
    png_writer_seeds()

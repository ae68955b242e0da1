#!/usr/bin/python3
"""The HD Logo job done with Pillow, for glyphmint-bench to time as a whole
process beside glyphmint-cli: the same four words drawn with a TrueType font,
a blurred drop shadow behind each, composited over a transparent canvas and
saved as 8-bit RGBA PNGs at 2048 x 1024, 1024 x 512 and 256 x 128, zlib
level 5.

    pillow_hd_logo.py OUT_DIR FONT.ttf [WORD ...]
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

SIZES = ((2048, 1024), (1024, 512), (256, 128))


def render(width, height, font_path, words):
    canvas = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    # Two words a line, each line half the height.
    line_height = height // 2
    base_size = int(line_height * 0.6)
    base_font = ImageFont.truetype(font_path, base_size)
    blur = max(1, height // 64)
    offset = max(1, height // 96)
    per_line = (len(words) + 1) // 2
    for index, word in enumerate(words):
        line, column = divmod(index, per_line)
        cell_width = width // per_line
        # Each word as large as fits its cell.
        natural = base_font.getlength(word)
        size = base_size if natural <= cell_width * 0.9 else max(1, int(base_size * cell_width * 0.9 / natural))
        font = base_font if size == base_size else ImageFont.truetype(font_path, size)
        left, top, right, bottom = font.getbbox(word)
        x = column * cell_width + (cell_width - (right - left)) // 2 - left
        y = line * line_height + (line_height - (bottom - top)) // 2 - top
        # The word's coverage, its shadow blurred from it, then both over
        # the canvas: shadow first, the word on top.
        mask = Image.new("L", (width, height), 0)
        ImageDraw.Draw(mask).text((x, y), word, font=font, fill=255)
        shadow_mask = mask.filter(ImageFilter.GaussianBlur(blur))
        shadow = Image.new("RGBA", (width, height), (0, 0, 0, 0))
        shadow.paste((20, 10, 40, 255), (offset, offset), shadow_mask)
        canvas = Image.alpha_composite(canvas, shadow)
        colour = Image.new("RGBA", (width, height), (240, 180, 40, 255))
        word_layer = Image.new("RGBA", (width, height), (0, 0, 0, 0))
        word_layer.paste(colour, (0, 0), mask)
        canvas = Image.alpha_composite(canvas, word_layer)
    return canvas


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    out_dir, font_path = argv[1], argv[2]
    words = argv[3:] or ["Return", "of", "the", "Dragon"]
    os.makedirs(out_dir, exist_ok=True)
    for width, height in SIZES:
        logo = render(width, height, font_path, words)
        logo.save(os.path.join(out_dir, "pillow_%dx%d.png" % (width, height)), "PNG", compress_level=5)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

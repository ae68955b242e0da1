#!/usr/bin/env python3
"""A contact sheet of variations of a logo, made with glyphmint and Pillow.

    PYTHONPATH=build/python python3 examples/variation_sheet.py --title "Night Cuts" \\
        --code 2.2.1.3.100.200.300.010000000000000000000 --vary font,palette --seed 5 --output sheet.png

Cell 1 is the original, cells 2 to COUNT + 1 its variations (those of
`glyphmint-cli vary` with the same arguments), each over a grey checkerboard
that shows where the logo is transparent, with its number and font below.
The codes are printed one a line, the original first, so a liked cell can be
rendered again at any size with glyphmint.render(title, code, scale).
"""
import argparse
import math
import os
import sys

from PIL import Image, ImageDraw

import glyphmint

LABEL_HEIGHT = 20


def checkerboard(width, height, square=8):
    board = Image.new("RGBA", (width, height), (204, 204, 204, 255))
    draw = ImageDraw.Draw(board)
    for y in range(0, height, square):
        for x in range((y // square) % 2 * square, width, 2 * square):
            draw.rectangle([x, y, x + square - 1, y + square - 1], fill=(238, 238, 238, 255))
    return board


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--title", default="Text Goes Here")
    parser.add_argument("--code", help="the code to vary (default: a random one of --seed)")
    parser.add_argument("--vary", default="font,palette", help="the parts drawn afresh, as glyphmint-cli vary takes them")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--count", type=int, default=11, help="variations besides the original")
    parser.add_argument("--columns", type=int, default=4)
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--output", default="sheet.png")
    parser.add_argument("--force", action="store_true", help="replace an existing --output")
    args = parser.parse_args()
    if os.path.exists(args.output) and not args.force:
        sys.exit(f"{args.output} exists; add --force to replace it")

    code = args.code or glyphmint.random_code(args.seed)
    codes = [code] + glyphmint.vary(code, args.vary, args.seed, args.count, title=args.title)
    logos = [glyphmint.render(args.title, c, args.scale) for c in codes]
    width, height = logos[0].width, logos[0].height
    rows = math.ceil(len(logos) / args.columns)
    sheet = Image.new("RGB", (args.columns * width, rows * (height + LABEL_HEIGHT)), "white")
    draw = ImageDraw.Draw(sheet)
    for k, logo in enumerate(logos):
        x, y = (k % args.columns) * width, (k // args.columns) * (height + LABEL_HEIGHT)
        cell = checkerboard(logo.width, logo.height)
        cell.alpha_composite(Image.fromarray(logo.pixels, "RGBA"))
        sheet.paste(cell.convert("RGB"), (x, y))
        draw.text((x + 4, y + height + 4), f"{k + 1}  {logo.font}", fill="black")
        print(logo.code)
    sheet.save(args.output)


if __name__ == "__main__":
    main()

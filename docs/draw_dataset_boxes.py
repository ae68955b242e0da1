#!/usr/bin/env python3
"""Draws one dataset image with its label boxes, for the README's picture.

    docs/draw_dataset_boxes.py DATASET_DIR NUMBER OUT.png

Word boxes (without the shadow) in red, drawn characters' boxes in cyan,
over a dark grey that shows the image's transparent parts. Needs
ImageMagick's `convert`.
"""
import json
import subprocess
import sys


def main():
    folder, number, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    with open(folder + "/labels.jsonl", encoding="utf-8") as labels:
        label = next(json.loads(line) for line in labels if json.loads(line)["number"] == number)
    draw = []

    def rectangle(box, colour):
        x, y, w, h = box
        # A box covers x .. x + w - 1; ImageMagick's rectangle takes both corners.
        draw.extend(["-stroke", colour, "-draw", "rectangle %d,%d %d,%d" % (x, y, x + w - 1, y + h - 1)])

    for word in label["words"]:
        for char in word["chars"]:
            if char["box"]:
                rectangle(char["box"], "#00E5FF")
    for word in label["words"]:
        if word["box"]:
            rectangle(word["box"], "#FF2D55")
    subprocess.run(["convert", folder + "/" + label["image"], "-background", "#2B2B2B", "-flatten",
                    "-fill", "none", "-strokewidth", "1"] + draw + [out], check=True)


if __name__ == "__main__":
    main()

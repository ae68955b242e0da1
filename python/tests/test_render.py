# glyphmint.render against `glyphmint-cli render --output -`: the same
# pixels, the same file bytes, the same code, for codes with and without
# fonts, styles, canvases and fallback faces, at several scales.
import gc
import os
import weakref

import numpy
import pytest

import glyphmint
from conftest import SOURCE_DIR, png_pixels, run_cli

BASE = "2.4.1377.5.8812003.4410927.733021.010000000000000000000"
CASES = [
    # title, code, scale
    ("Night Cuts", BASE, 1),
    ("Night Cuts", BASE, 2),
    ("Return of the Dragon", "2.4.3.5.8812003.4410927.733021.111000000000000000000", 4),
    ("Iron Tide", BASE + "@Vollkorn-Black.ttf", 1),
    ("Iron Tide", BASE + "~outline=2:3,fill=gradient:1:6,plate=7:12:6", 2),
    ("Card Size", BASE + "~plate=7:12,canvas=1200x630", 1),
    ("Square", BASE + "@Kristi.ttf~canvas=300x300", 2),
    ("Café שלום", "1.2.5.9.100.200.300.100000000000000000000@Vollkorn-Black.ttf+NotoSansHebrew-Bold.ttf", 1),
    ("Built In", "0.1.7.3.11.22.33.000000000000000000000@builtin", 1),
    (" spaced  title ", "2.1.9.30.44.55.66.011000000000000000000", 1),
]


@pytest.mark.parametrize("title, code, scale", CASES)
def test_render_is_the_cli_logo(empty_dir, title, code, scale):
    cli = run_cli("render", "--title", title, "--settings", code, "--scale", scale, "--output", "-", cwd=empty_dir)
    logo = glyphmint.render(title, code, scale)
    expected = png_pixels(cli.stdout)
    assert logo.pixels.dtype == numpy.uint8
    assert logo.pixels.shape == expected.shape == (logo.height, logo.width, 4)
    assert numpy.array_equal(logo.pixels, expected)
    assert logo.png_bytes() == cli.stdout
    printed_code = cli.stderr.decode().rstrip("\n").split("\t")[-1]
    assert logo.code == printed_code
    assert logo.title == title and logo.scale == scale
    assert logo.font == printed_code.split("@")[1].split("+")[0].split("~")[0]
    # The code the logo gives draws it again.
    assert numpy.array_equal(glyphmint.render(title, logo.code, scale).pixels, expected)


def test_words_and_chars_are_the_labels_of_the_same_image(empty_dir):
    # A one-image dataset of a title list draws its settings from the seed:
    # render that image's code with that title and the geometry is the label's.
    (empty_dir / "titles.txt").write_text("Boxes Of Words\n", encoding="utf-8")
    run_cli("dataset", "--count", 1, "--seed", 9, "--titles", "titles.txt", "--out", "d", cwd=empty_dir)
    label = __import__("json").loads((empty_dir / "d" / "labels.jsonl").read_text())
    logo = glyphmint.render(label["title"], label["settings"], 1)
    assert logo.words == label["words"]
    assert logo.transcript == label["transcript"]
    chars = [dict(c, word=w) for w, word in enumerate(label["words"]) for c in word["chars"]]
    assert logo.chars == chars
    x, y, w, h = logo.words[0]["box"]
    assert logo.pixels[y : y + h, x : x + w, 3].any()


def test_fonts_and_palette_name_other_assets(tmp_path, monkeypatch):
    fonts = tmp_path / "two-fonts"
    fonts.mkdir()
    for name in ["Kristi.ttf", "StayPuft.ttf"]:
        (fonts / name).symlink_to(SOURCE_DIR / "fonts" / name)
    monkeypatch.chdir(tmp_path)
    cli = run_cli("render", "--title", "Own Fonts", "--settings", BASE, "--scale", 1, "--fonts", fonts, "--palette",
                  SOURCE_DIR / "colours.png", "--output", "-", cwd=tmp_path)
    logo = glyphmint.render("Own Fonts", BASE, fonts=fonts, palette=str(SOURCE_DIR / "colours.png"))
    assert logo.font in ("Kristi.ttf", "StayPuft.ttf")
    assert numpy.array_equal(logo.pixels, png_pixels(cli.stdout))
    # A face copied into the folder is seen by the next call: the index now
    # counts three fonts, as the CLI's does.
    (fonts / "Breip.ttf").symlink_to(SOURCE_DIR / "fonts" / "Breip.ttf")
    os.utime(fonts, ns=(os.stat(fonts).st_atime_ns, os.stat(fonts).st_mtime_ns + 5_000_000_000))
    cli = run_cli("render", "--title", "Own Fonts", "--settings", BASE, "--fonts", fonts, "--output", "-", cwd=tmp_path)
    assert glyphmint.render("Own Fonts", BASE, fonts=fonts).code == cli.stderr.decode().rstrip("\n").split("\t")[-1]


def test_losses_say_what_was_lost(empty_dir):
    # Hieroglyphs no face has, in a font without fallback faces named.
    logo = glyphmint.render("Lost 𓀀", BASE + "@Kristi.ttf", 1)
    assert logo.losses and logo.losses.missing_glyphs == ["𓀀"]
    assert "U+13000" in str(logo.losses)
    assert not glyphmint.render("Night Cuts", BASE, 1).losses
    cli = run_cli("render", "--title", "Lost 𓀀", "--settings", BASE + "@Kristi.ttf", "--scale", 1, "--output", "-",
                  cwd=empty_dir)
    assert str(logo.losses) in cli.stderr.decode()


def test_save_writes_the_file_and_replaces_only_when_forced(empty_dir):
    logo = glyphmint.render("Night Cuts", BASE, 2)
    logo.save(empty_dir / "logo.png")
    assert (empty_dir / "logo.png").read_bytes() == logo.png_bytes()
    info = run_cli("info", empty_dir / "logo.png", cwd=empty_dir).stdout.decode()
    assert "Night Cuts" in info and logo.code.split("@")[0] in info
    (empty_dir / "mine.png").write_bytes(b"mine")
    with pytest.raises(FileExistsError, match="mine.png exists"):
        logo.save(str(empty_dir / "mine.png"))
    assert (empty_dir / "mine.png").read_bytes() == b"mine"
    logo.save(empty_dir / "mine.png", force=True)
    assert (empty_dir / "mine.png").read_bytes() == logo.png_bytes()
    assert sorted(p.name for p in empty_dir.iterdir()) == ["logo.png", "mine.png"]  # no temporary left behind


def test_pixels_outlive_the_logo_and_are_read_only(empty_dir):
    expected = png_pixels(glyphmint.render("Kept Alive", BASE, 4).png_bytes())
    logo = glyphmint.render("Kept Alive", BASE, 4)
    pixels = logo.pixels
    alive = weakref.ref(logo)
    del logo
    gc.collect()
    # Freed memory would be taken by these renders and overwritten.
    others = [glyphmint.render("Something Else", glyphmint.random_code(s), 4) for s in range(4)]
    assert alive() is not None, "the array does not keep its buffer's owner"
    assert numpy.array_equal(pixels, expected)
    assert not pixels.flags.writeable
    with pytest.raises(ValueError):
        pixels[0, 0, 0] = 1
    # Two arrays share the one buffer; a copy is the way to edit.
    assert numpy.shares_memory(pixels, alive().pixels)
    assert numpy.shares_memory(pixels, numpy.asarray(alive()))
    del pixels, others
    gc.collect()
    assert alive() is None, "the logo outlives every array of it"

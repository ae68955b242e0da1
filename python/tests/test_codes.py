# Codes and titles against the CLI: random_code and title for a spread of
# seeds, vary against `glyphmint-cli vary --out-dir`, parse_code and Style.
import pickle
import re

import pytest

import glyphmint
from conftest import run_cli

SEEDS = [0, 1, 7, 26, 12345, 2**31 - 1, 2**31, 3000000000, 2**32 - 1]


def test_random_code_and_title_are_the_cli_s(empty_dir):
    for seed in SEEDS:
        assert glyphmint.random_code(seed) == run_cli("settings", "--seed", seed, cwd=empty_dir).stdout.decode().strip()
        assert glyphmint.title(seed) == run_cli("title", "--seed", seed, cwd=empty_dir).stdout.decode().strip()


@pytest.mark.parametrize(
    "code, parts",
    [
        ("2.2.1.3.100.200.300.010000000000000000000", "font,palette"),
        ("2.2.1.3.100.200.300.010000000000000000000@Kristi.ttf", "colours,layout"),
        ("1.3.8.12.5.6.7.110000000000000000000@Kristi.ttf~outline=1:2", "all"),
        ("0.1.4.4.9.9.9.000000000000000000000~canvas=400x100", "all-but:gaps,shadow"),
    ],
)
def test_vary_gives_the_codes_of_the_cli_s_variations(empty_dir, code, parts):
    cli = run_cli("vary", "--title", "Text Goes Here", "--settings", code, "--vary", parts, "--seed", 7, "--count", 5,
                  "--scale", 1, "--out-dir", "v", cwd=empty_dir)
    printed = [line.split("\t")[2] for line in cli.stdout.decode().splitlines()]
    assert len(printed) == 6
    codes = glyphmint.vary(code, parts, 7, 5)
    assert codes == printed[1:]
    if "all" not in parts:
        assert glyphmint.vary(code, parts.split(","), 7, 5) == codes
    assert glyphmint.vary(code, parts, 8, 5) != codes


def test_vary_style_draws_looks_for_the_title(empty_dir):
    code = "2.2.1.3.100.200.300.010000000000000000000@Kristi.ttf"
    codes = glyphmint.vary(code, "style", 3, 6, title="Other Words")
    assert all(c.startswith(code) for c in codes)
    assert any("~" in c for c in codes)
    assert glyphmint.vary(code, "style", 3, 6, title="Other Words") == codes


def test_parse_code_reads_every_part():
    fields = glyphmint.parse_code(
        "2.4.1377.5.8812003.4410927.733021.010000000000000000001@Vollkorn-Black.ttf+NotoSansHebrew-Bold.ttf"
        "~outline=2:3,plate=7:12:6"
    )
    assert {k: v for k, v in fields.items() if k not in ("gaps", "style")} == {
        "shadow_kind": 2, "shadow_size": 4, "font_index": 1377, "palette_index": 5, "layout_seed": 8812003,
        "colour_seed": 4410927, "layer_seed": 733021, "font": "Vollkorn-Black.ttf",
        "fallback_faces": ["NotoSansHebrew-Bold.ttf"],
    }
    assert fields["gaps"] == [False, True] + [False] * 18 + [True]
    assert fields["style"] == glyphmint.Style(outline=(2, 3), plate=(7, 12, 6))
    plain = glyphmint.parse_code("0.1.1.0.1.1.1.000000000000000000000")
    assert plain["font"] is None and plain["fallback_faces"] == [] and plain["style"].is_plain


def test_style_reads_writes_and_applies():
    style = glyphmint.Style("plate=7:12,outline=2:3,canvas=1200x630,fill=gradient:1:6")
    assert str(style) == "outline=2:3,fill=gradient:1:6,plate=7:12,canvas=1200x630"
    assert (style.outline, style.fill, style.plate, style.canvas) == ((2, 3), (1, 6), (7, 12, 8), (1200, 630))
    assert style == glyphmint.Style(outline=(2, 3), fill=(1, 6), plate=(7, 12), canvas=(1200, 630))
    assert style == glyphmint.Style(outline=(2, 3), fill=(1, 6), plate=(7, 12, 8), canvas=(1200, 630))
    assert hash(style) == hash(glyphmint.Style(str(style)))
    assert style != glyphmint.Style() and glyphmint.Style().is_plain and str(glyphmint.Style()) == ""
    assert style != "outline=2:3"
    assert pickle.loads(pickle.dumps(style)) == style
    assert eval(repr(style), {"glyphmint": glyphmint}) == style
    code = "2.4.1.5.1.2.3.000000000000000000000@Kristi.ttf"
    assert style.applied_to(code) == code + "~" + str(style)
    assert glyphmint.Style().applied_to(code + "~outline=1:1") == code
    # A font name may hold a '~' (a bare '~' after it marks the style's
    # place): the code still reads back whole.
    odd = "2.4.1.5.1.2.3.000000000000000000000@odd~name.ttf~"
    assert glyphmint.parse_code(glyphmint.Style("outline=1:1").applied_to(odd))["font"] == "odd~name.ttf"
    assert re.search(r"~outline=1:1$", glyphmint.Style("outline=1:1").applied_to(odd))

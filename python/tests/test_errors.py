# Every bad input is the built-in exception that fits, carrying the core's
# message: the words glyphmint-cli uses for the same mistake.
import pathlib

import pytest

import glyphmint
from conftest import SOURCE_DIR, run_cli

CODE = "2.4.1377.5.8812003.4410927.733021.010000000000000000000"
NOWHERE = "/nonexistent/folder"

CASES = [
    # name, call, exception, words of the message
    ("short code", lambda: glyphmint.render("A", "2.4.1"), ValueError, "code: "),
    ("palette index", lambda: glyphmint.render("A", "2.4.1.99.1.1.1.000000000000000000000"), ValueError, "code: "),
    ("bad style", lambda: glyphmint.render("A", CODE + "~outline=9:1"), ValueError, "outline"),
    ("unknown style key", lambda: glyphmint.render("A", CODE + "~glow=1"), ValueError, "glow"),
    ("control character", lambda: glyphmint.render("A\tB", CODE), ValueError, "U+0009 (tab) at character 2"),
    ("lone surrogate", lambda: glyphmint.render("A\ud800", CODE), ValueError, "title: "),
    ("scale 0", lambda: glyphmint.render("A", CODE, 0), ValueError, "from 1 to 8, got 0"),
    ("scale 9", lambda: glyphmint.render("A", CODE, 9), ValueError, "from 1 to 8, got 9"),
    ("huge scale", lambda: glyphmint.render("A", CODE, 2**80), ValueError, "from 1 to 8"),
    ("frame too large", lambda: glyphmint.render("A", CODE + "~canvas=4096x4096", 8), ValueError, "8192"),
    ("float scale", lambda: glyphmint.render("A", CODE, 1.5), TypeError, "scale expects an int"),
    ("title not a str", lambda: glyphmint.render(b"A", CODE), TypeError, "title expects a str"),
    ("named font missing", lambda: glyphmint.render("A", CODE + "@Nope.ttf"), FileNotFoundError, "'Nope.ttf'"),
    ("fallback face missing", lambda: glyphmint.render("A", CODE + "@Kristi.ttf+Nope.ttf"), FileNotFoundError,
     "fallback face 'Nope.ttf'"),
    ("fonts folder missing", lambda: glyphmint.render("A", CODE, fonts=NOWHERE), FileNotFoundError, "fonts folder"),
    ("palette missing", lambda: glyphmint.render("A", CODE, palette=NOWHERE + ".png"), FileNotFoundError,
     "palette sheet"),
    ("palette not a sheet", lambda: glyphmint.render("A", CODE, palette=SOURCE_DIR / "README.md"), ValueError,
     "README.md"),
    ("seed negative", lambda: glyphmint.random_code(-1), ValueError, "0 to 4294967295"),
    ("seed too large", lambda: glyphmint.title(2**32), ValueError, "0 to 4294967295"),
    ("seed far too large", lambda: glyphmint.title(2**70), ValueError, "0 to 4294967295"),
    ("parse bad code", lambda: glyphmint.parse_code("x"), ValueError, "code: "),
    ("vary bad part", lambda: glyphmint.vary(CODE, "fonts", 1, 3), ValueError, "fonts"),
    ("vary count 0", lambda: glyphmint.vary(CODE, "font", 1, 0), ValueError, "from 1 to 100000, got 0"),
    ("vary bad code", lambda: glyphmint.vary("1.2", "font", 1, 3), ValueError, "code: "),
    ("style range", lambda: glyphmint.Style(outline=(5, 1)), ValueError, "outline"),
    ("style shape", lambda: glyphmint.Style(canvas=(300,)), ValueError, "(width, height)"),
    ("style text and keywords", lambda: glyphmint.Style("outline=1:1", plate=(1, 2)), ValueError, "not both"),
    ("dataset count", lambda: glyphmint.Dataset(1, 0), ValueError, "from 1 to 9999999, got 0"),
    ("dataset scale", lambda: glyphmint.Dataset(1, 3, scale=9), ValueError, "from 1 to 8, got 9"),
    ("dataset seed", lambda: glyphmint.Dataset(-5, 3), ValueError, "got -5"),
    ("dataset title", lambda: glyphmint.Dataset(1, 3, titles=["Fine", "Tab\there"]), ValueError, "titles[1]: "),
    ("dataset no titles", lambda: glyphmint.Dataset(1, 3, titles=[]), ValueError, "titles is empty"),
    ("dataset titles str", lambda: glyphmint.Dataset(1, 3, titles="Iron Tide"), TypeError, "list of titles"),
    ("dataset titles file", lambda: glyphmint.Dataset(1, 3, titles=pathlib.Path(NOWHERE)), FileNotFoundError,
     "titles file"),
    ("dataset fonts", lambda: glyphmint.Dataset(1, 3, fonts=NOWHERE), FileNotFoundError, "fonts folder"),
    ("no Logo by hand", lambda: glyphmint.Logo(), TypeError, ""),
]


@pytest.mark.parametrize("name, call, error, words", CASES, ids=[case[0] for case in CASES])
def test_bad_input_raises(empty_dir, name, call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)


@pytest.mark.parametrize(
    "code",
    ["2.4.1", CODE + "~outline=9:1", "2.4.1.5.1.1.1.00000000000000000000x", CODE + "@Nope.ttf"],
)
def test_messages_are_the_cli_s(empty_dir, code):
    cli = run_cli("render", "--title", "A", "--settings", code, "--output", "-", cwd=empty_dir, check=False)
    assert cli.returncode != 0
    with pytest.raises((ValueError, FileNotFoundError)) as raised:
        glyphmint.render("A", code)
    # The CLI says "--settings: <why>", the module "code: <why>"; a missing
    # font ends with the front end's own hint.
    why = str(raised.value).removeprefix("code: ").split("; copy it there")[0]
    assert why in cli.stderr.decode()

# What a user reads: the README's PyTorch example runs as written, the
# contact-sheet example works, help(glyphmint) tells every name, and the
# stub editors complete from matches the module.
import ast
import os
import pathlib
import pydoc
import re
import subprocess
import sys
import textwrap

import numpy
from PIL import Image

import glyphmint
from conftest import SOURCE_DIR

STUB = pathlib.Path(glyphmint.__file__).with_name("__init__.pyi")


def readme_section(title):
    text = (SOURCE_DIR / "README.md").read_text(encoding="utf-8")
    start = text.index("\n## " + title + "\n")
    end = text.find("\n## ", start + 1)
    return text[start : end if end > 0 else len(text)]


def indented_blocks(section):
    """The README's code blocks: runs of lines indented by four spaces."""
    blocks, current = [], []
    for line in section.splitlines() + [""]:
        if line.startswith("    ") or (current and not line.strip()):
            current.append(line)
        else:
            if any(part.strip() for part in current):
                blocks.append(textwrap.dedent("\n".join(current)).strip() + "\n")
            current = []
    return blocks


def python_env():
    env = dict(os.environ)
    env["PYTHONPATH"] = str(pathlib.Path(glyphmint.__file__).parents[1])
    return env


def test_the_readme_s_pytorch_example_runs_as_written(empty_dir):
    examples = [block for block in indented_blocks(readme_section("From Python")) if "DataLoader(" in block]
    assert len(examples) == 1, "the README's From Python section has one DataLoader example"
    example = examples[0]
    assert len([line for line in example.splitlines() if line.strip()]) <= 15, example
    (empty_dir / "example.py").write_text(example, encoding="utf-8")
    done = subprocess.run([sys.executable, "example.py"], cwd=empty_dir, env=python_env(), capture_output=True,
                          text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    assert "torch.Size([32, 4, 128, 256])" in done.stdout, done.stdout


def test_the_readme_s_one_liner_runs(empty_dir):
    section = readme_section("From Python")
    line = re.search(r"python3 -c \"(import glyphmint;.*)\"", section).group(1)
    done = subprocess.run([sys.executable, "-c", line], cwd=empty_dir, env=python_env(), capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "(256, 512, 4)"


def test_the_contact_sheet_example_draws_the_variations(empty_dir):
    code = "2.2.1.3.100.200.300.010000000000000000000@Kristi.ttf"
    done = subprocess.run(
        [sys.executable, str(SOURCE_DIR / "examples" / "variation_sheet.py"), "--title", "Night Cuts", "--code", code,
         "--vary", "font,palette", "--seed", "5", "--count", "5", "--columns", "3", "--output", "sheet.png"],
        cwd=empty_dir, env=python_env(), capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    sheet = numpy.asarray(Image.open(empty_dir / "sheet.png").convert("RGB"))
    codes = [code] + glyphmint.vary(code, "font,palette", 5, 5)
    assert done.stdout.splitlines() == codes
    # Two rows of three cells; each cell holds its logo over a checkerboard.
    cell_h, cell_w = sheet.shape[0] // 2, sheet.shape[1] // 3
    assert (cell_w, cell_h) == (256, 128 + 20)
    for k, c in enumerate(codes):
        logo = glyphmint.render("Night Cuts", c).pixels
        cell = sheet[(k // 3) * cell_h : (k // 3) * cell_h + 128, (k % 3) * cell_w : (k % 3) * cell_w + 256]
        opaque = logo[..., 3] == 255
        assert opaque.any()
        assert numpy.array_equal(cell[opaque], logo[opaque][:, :3]), f"cell {k}"


def test_help_tells_every_name():
    text = pydoc.render_doc(glyphmint, renderer=pydoc.plaintext)
    for name in glyphmint.__all__:
        assert name in text
        obj = getattr(glyphmint, name)
        assert obj.__doc__ and obj.__module__ == "glyphmint", name
    assert "glyphmint-cli dataset" in text


def test_the_stub_names_what_the_module_has():
    tree = ast.parse(STUB.read_text(encoding="utf-8"))
    stubbed = {node.name: node for node in tree.body if isinstance(node, (ast.FunctionDef, ast.ClassDef))}
    assert set(glyphmint.__all__) == set(stubbed)
    for name, node in stubbed.items():
        obj = getattr(glyphmint, name)
        if isinstance(node, ast.FunctionDef):
            # The parameters the docstring's signature line names.
            signature = obj.__doc__.split(")")[0]
            assert [a.arg for a in node.args.args + node.args.kwonlyargs] == re.findall(r"(\w+)(?=:)", signature), name
            continue
        members = {item.name for item in node.body if isinstance(item, ast.FunctionDef)}
        public = {m for m in dir(obj) if not m.startswith("_")}
        assert public <= members, f"{name} lacks {public - members} in the stub"
        assert members - {"__init__", "__eq__", "__hash__", "__len__", "__getitem__", "__bool__"} <= public, name

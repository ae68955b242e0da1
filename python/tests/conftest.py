# What the tests of the module share: glyphmint-cli of the same build, the
# source folder, and PNG files read back into arrays.
#
# The test command runs them against the freshly built module
# (PYTHONPATH=build/python) and CLI (GLYPHMINT_CLI); run by hand:
#   PYTHONPATH=build/python GLYPHMINT_CLI=build/glyphmint-cli /usr/bin/python3 -m pytest -q python/tests
import io
import json
import os
import pathlib
import subprocess

import numpy
import pytest
from PIL import Image

SOURCE_DIR = pathlib.Path(os.environ.get("GLYPHMINT_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
CLI = os.environ.get("GLYPHMINT_CLI", str(SOURCE_DIR / "build" / "glyphmint-cli"))


def run_cli(*args, cwd, check=True):
    """glyphmint-cli with `args` in `cwd`; the finished process (stdout as bytes)."""
    done = subprocess.run([CLI, *map(str, args)], cwd=cwd, capture_output=True)
    if check and done.returncode != 0:
        raise AssertionError(f"glyphmint-cli {' '.join(map(str, args))} failed: {done.stderr.decode()}")
    return done


def png_pixels(data):
    """The RGBA pixels of PNG bytes or a PNG file, as the module hands them out."""
    image = Image.open(io.BytesIO(data) if isinstance(data, bytes) else data)
    assert image.mode == "RGBA", image.mode
    return numpy.asarray(image)


def read_labels(path):
    return [json.loads(line) for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines()]


@pytest.fixture
def empty_dir(tmp_path, monkeypatch):
    """An empty working folder, where the module and the CLI both take the
    source folder's fonts and palette, as a build-tree program does."""
    monkeypatch.chdir(tmp_path)
    return tmp_path

"""Glyphmint from Python: random title logos as NumPy arrays, labelled datasets as a sequence."""

import os
from typing import Any, Callable, Iterable, overload

import numpy
import numpy.typing

__version__: str

_Path = str | os.PathLike[str]
# A label or a word as the dataset's labels.jsonl line holds it (json.loads).
_Json = dict[str, Any]

class Style:
    """The looks a code carries after its '~': outline, gradient fill, plate and canvas."""

    def __init__(
        self,
        text: str = "",
        *,
        outline: tuple[int, int] | None = None,
        fill: tuple[int, int] | None = None,
        plate: tuple[int, int] | tuple[int, int, int] | None = None,
        canvas: tuple[int, int] | None = None,
    ) -> None: ...
    @property
    def outline(self) -> tuple[int, int] | None:
        """(width, palette column) of the outline, or None."""
    @property
    def fill(self) -> tuple[int, int] | None:
        """(top column, bottom column) of the gradient fill, or None."""
    @property
    def plate(self) -> tuple[int, int, int] | None:
        """(column, corner radius, margin) of the plate, or None."""
    @property
    def canvas(self) -> tuple[int, int] | None:
        """(width, height) of the canvas at scale 1, or None for the usual 256 x 128."""
    @property
    def is_plain(self) -> bool:
        """Whether no look is set: the settings alone draw the logo."""
    def applied_to(self, code: str) -> str:
        """`code` with this style in place of its own (none for the plain style)."""
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

class Losses:
    """What a logo's render could not draw as asked; false when nothing was lost."""

    @property
    def missing_glyphs(self) -> list[str]:
        """The characters that the font (and any face searched) has no glyph for."""
    @property
    def unfitted_words(self) -> list[str]:
        """The words that could not be fitted inside the frame's margin, in title order."""
    @property
    def invisible_words(self) -> list[str]:
        """The words the logo shows no pixel of, in title order."""
    @property
    def blank(self) -> bool:
        """Whether no word is visible."""
    @property
    def font_fallback(self) -> str | None:
        """Why the built-in font drew in place of the font picked, or None."""
    def __bool__(self) -> bool: ...

class Logo:
    """One rendered logo; render() makes it."""

    @property
    def pixels(self) -> numpy.typing.NDArray[numpy.uint8]:
        """The RGBA pixels, a read-only uint8 array of shape (height, width, 4) over the Logo's own buffer."""
    @property
    def title(self) -> str:
        """The title."""
    @property
    def code(self) -> str:
        """The code that draws this logo again, with its font and style suffixes."""
    @property
    def font(self) -> str:
        """The font file that drew, "builtin" for the built-in font."""
    @property
    def scale(self) -> int:
        """The scale, 1 to 8."""
    @property
    def width(self) -> int:
        """Width in pixels."""
    @property
    def height(self) -> int:
        """Height in pixels."""
    @property
    def words(self) -> list[_Json]:
        """The words in title order, each as a dataset label's "words" entry holds it."""
    @property
    def chars(self) -> list[_Json]:
        """Every character of every word, as a label's "chars" entry, with "word", its word's index."""
    @property
    def transcript(self) -> str:
        """What a reader of the image sees: its visible characters, words joined by one space."""
    @property
    def losses(self) -> Losses:
        """What the render could not draw as asked."""
    def png_bytes(self) -> bytes:
        """The logo's PNG file, byte for byte what `glyphmint-cli render ... --output -` writes."""
    def save(self, path: _Path, *, force: bool = False) -> None:
        """Writes png_bytes() to `path`; FileExistsError for an existing file unless force=True."""

def render(
    title: str, code: str, scale: int = 1, *, fonts: _Path | None = None, palette: _Path | None = None
) -> Logo:
    """The logo of `title` drawn with `code` at `scale`, as `glyphmint-cli render ... --output -` draws it."""

def random_code(seed: int) -> str:
    """The settings code drawn from clock reading `seed`: what `glyphmint-cli settings --seed SEED` prints."""

def title(seed: int) -> str:
    """The title generated for clock reading `seed`: what `glyphmint-cli title --seed SEED` prints."""

def parse_code(code: str) -> dict[str, Any]:
    """The parts of a code: shadow_kind, shadow_size, font_index, palette_index, layout_seed,
    colour_seed, layer_seed, gaps (21 bools), font, fallback_faces and style (a Style)."""

def vary(
    code: str,
    parts: str | Iterable[str],
    seed: int,
    count: int,
    *,
    fonts: _Path | None = None,
    palette: _Path | None = None,
    title: str | None = None,
) -> list[str]:
    """The codes of logos 2 to count + 1 of `glyphmint-cli vary --settings CODE --vary PARTS
    --seed SEED --count COUNT`, each naming the font that draws it."""

class Dataset:
    """The images of `glyphmint-cli dataset --seed SEED --count COUNT` as a sequence of (pixels, label)."""

    def __init__(
        self,
        seed: int,
        count: int,
        *,
        scale: int = 1,
        titles: Iterable[str] | os.PathLike[str] | None = None,
        random_style: bool = False,
        fonts: _Path | None = None,
        palette: _Path | None = None,
        transform: Callable[[numpy.typing.NDArray[numpy.uint8]], Any] | None = None,
    ) -> None: ...
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: int) -> tuple[Any, _Json]: ...
    @overload
    def __getitem__(self, index: slice) -> list[tuple[Any, _Json]]: ...
    @property
    def seed(self) -> int: ...
    @property
    def count(self) -> int: ...
    @property
    def scale(self) -> int: ...
    @property
    def titles(self) -> list[str] | None: ...
    @property
    def random_style(self) -> bool: ...
    @property
    def fonts(self) -> str | None: ...
    @property
    def palette(self) -> str | None: ...
    @property
    def transform(self) -> Callable[[numpy.typing.NDArray[numpy.uint8]], Any] | None: ...

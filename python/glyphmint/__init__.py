# The package is the extension module's names under the package's own name,
# so that help(glyphmint), repr() and pickle say glyphmint.Dataset rather
# than where the compiled code happens to live.
from collections.abc import Sequence as _Sequence

from glyphmint import _glyphmint
from glyphmint._glyphmint import (
    Dataset,
    Logo,
    Losses,
    Style,
    __version__,
    parse_code,
    random_code,
    render,
    title,
    vary,
)

__doc__ = _glyphmint.__doc__
__all__ = ["Dataset", "Logo", "Losses", "Style", "parse_code", "random_code", "render", "title", "vary"]

for _name in __all__:
    globals()[_name].__module__ = __name__

# A Dataset indexes like a list; registered, isinstance(data, Sequence) says so.
_Sequence.register(Dataset)
del _name, _Sequence

// render() and the Logo it gives: pixels, code, geometry, losses, file.
#include <pybind11/stl.h>

#include <algorithm>
#include <climits>

#include "python/binding.h"
#include "python/calls/logo_calls.h"
#include "render/renderer.h"
#include "text/unicode.h"

namespace glyphmint::python {

namespace {

// What a render could not draw as asked, as Logo.losses hands it out.
struct Losses {
    // Held as a copy, so a Losses object stays usable after the Logo it came from is gone.
    LogoLosses Found;
    std::string Text;
};

// Keeps the order and any repeats of the words given. They are stored as UTF-16 and go through
// UTF-8, the form pybind11 decodes into a Python str.
py::list Texts(const std::vector<std::u16string>& words) {
    py::list list;
    for (const std::u16string& word : words) list.append(Utf16ToUtf8(word));
    return list;
}

// The label's words; each character also says which word it is in.
py::list CharsOf(const py::list& words) {
    // Flattens the words into one list and numbers each character by its word: words "AB" and "C"
    // give the word values 0, 0 and 1.
    py::list chars;
    for (size_t w = 0; w < words.size(); ++w) {
        const py::object characters = words[w]["chars"];
        for (py::handle c : characters) {
            // The borrow refers to the same dict that sits inside `words`, so the key added below
            // appears there as well. That does no harm as long as the caller passes a list it
            // doesn't hand out, as the chars property does.
            py::dict character = py::reinterpret_borrow<py::dict>(c);
            character["word"] = w;
            chars.append(character);
        }
    }
    return chars;
}

} // namespace

// Losses needs a registration of its own beside Logo, because the losses property returns one by
// value and pybind11 can convert only types it knows.
void AddLogo(py::module_& m) {
    py::class_<Losses>(m, "Losses", R"(What a logo's render could not draw as asked.

False when nothing was lost; str() is the one-line account glyphmint-cli
prints as its warning ("" when nothing was lost).)")
        .def_property_readonly(
            "missing_glyphs",
            [](const Losses& l) {
                py::list list;
                // Each code point becomes a str of its own, including those above U+FFFF, which
                // would take two units in UTF-16.
                for (char32_t code : l.Found.MissingGlyphs) list.append(CodePointToUtf8(code));
                return list;
            },
            "The characters that the font (and any face searched) has no glyph for, distinct, in code point order.")
        .def_property_readonly("unfitted_words", [](const Losses& l) { return Texts(l.Found.UnfittedWords); },
                               "The words that could not be fitted inside the frame's margin, in title order.")
        .def_property_readonly("invisible_words", [](const Losses& l) { return Texts(l.Found.InvisibleWords); },
                               "The words the logo shows no pixel of, in title order.")
        .def_property_readonly("blank", [](const Losses& l) { return l.Found.Blank; }, "Whether no word is visible.")
        .def_property_readonly(
            "font_fallback",
            [](const Losses& l) -> py::object {
                // The notice is optional and may be read only when it is set; the other arm gives
                // None, so Python code can test the property directly.
                return l.Found.FontFallback ? py::object(py::str(DescribeFontNotice(*l.Found.FontFallback))) : py::none();
            },
            "Why the built-in font drew in place of the font picked, or None.")
        .def("__bool__", [](const Losses& l) { return l.Found.Any(); })
        .def("__str__", [](const Losses& l) { return l.Text; })
        .def("__repr__", [](const Losses& l) { return "glyphmint.Losses(" + std::string(py::repr(py::str(l.Text))) + ")"; });

    // No constructor is bound, so Python code gets a Logo from render(). The buffer_protocol tag
    // is what makes def_buffer work. The bindings here never change the pixels after the render,
    // which keeps the addresses handed out below valid for the life of the Logo.
    py::class_<RenderedLogo>(m, "Logo", py::buffer_protocol(), R"(One rendered logo; render() makes it.

pixels is a read-only NumPy uint8 array of shape (height, width, 4), RGBA, not
premultiplied: the buffer the Logo owns, shared without a copy (the array
keeps it alive after the Logo is gone; np.array(logo.pixels) gives a copy to
edit). A Logo also offers that buffer itself (memoryview(logo)).)")
        .def_buffer([](RenderedLogo& logo) {
            // Widened to ssize_t before the strides are computed. A logo of 256 x 128 has shape
            // (128, 256, 4) and strides (1024, 4, 1): a row, a pixel and a channel apart, with no
            // padding between rows.
            const py::ssize_t width = logo.Pixels.Width, height = logo.Pixels.Height;
            return py::buffer_info(logo.Pixels.Bytes.data(), 1, py::format_descriptor<uint8_t>::format(), 3,
                                   {height, width, py::ssize_t{4}}, {width * 4, py::ssize_t{4}, py::ssize_t{1}},
                                   /*readonly=*/true);
        })
        .def_property_readonly(
            "pixels",
            [](py::object self) {
                // The getter takes the Python object and not just the C++ reference, because the
                // array below needs that object as its owner.
                RenderedLogo& logo = self.cast<RenderedLogo&>();
                const py::ssize_t width = logo.Pixels.Width, height = logo.Pixels.Height;
                // Passing `self` as the base makes the array refer to the Logo's bytes and hold a
                // reference to the Logo. Without a base, pybind11 would copy the pixels.
                py::array pixels(py::dtype::of<uint8_t>(), {height, width, py::ssize_t{4}},
                                 {width * 4, py::ssize_t{4}, py::ssize_t{1}}, logo.Pixels.Bytes.data(), self);
                // An array made over foreign memory starts out writable. Writing through it would
                // change the Logo itself, and with it what png_bytes and save encode.
                pixels.attr("setflags")(py::arg("write") = false);
                return pixels;
            },
            "The RGBA pixels, a read-only uint8 array of shape (height, width, 4) over the Logo's own buffer.")
        .def_property_readonly("title", [](const RenderedLogo& l) { return Utf16ToUtf8(l.Tag.Title); }, "The title.")
        .def_property_readonly("code", [](const RenderedLogo& l) { return l.Code; },
                               "The code that draws this logo again: the settings, '@' and the font (with the "
                               "fallback faces that drew), and the '~' style as drawn.")
        .def_property_readonly("font", [](const RenderedLogo& l) { return l.FontFile; },
                               "The font file that drew, \"builtin\" for the built-in font.")
        .def_property_readonly("scale", [](const RenderedLogo& l) { return l.Scale; }, "The scale, 1 to 8.")
        .def_property_readonly("width", [](const RenderedLogo& l) { return l.Pixels.Width; }, "Width in pixels.")
        .def_property_readonly("height", [](const RenderedLogo& l) { return l.Pixels.Height; }, "Height in pixels.")
        .def_property_readonly(
            "words", [](const RenderedLogo& l) { return py::object(LabelObject(l.Label)["words"]); },
            R"(The words in title order, each a dict as a dataset label's "words" entry holds it:
text, layer (1 composited first, in front), rule, size, colour "#RRGGBB",
box and box_with_shadow as [x, y, width, height] (None when nothing of the
word is in the image), cut, visible, visible_fraction and chars.)")
        .def_property_readonly(
            "chars", [](const RenderedLogo& l) { return CharsOf(py::list(LabelObject(l.Label)["words"])); },
            R"(Every character of every word, word after word, each a dict as a label's
"chars" entry (char, index, face, drawn, box, visible, visible_fraction,
why) with "word", the index of its word in words.)")
        .def_property_readonly(
            "transcript", [](const RenderedLogo& l) { return l.Label.Transcript.value_or(""); },
            "What a reader of the image sees: the visible characters of each word, words joined by one space.")
        .def_property_readonly(
            "losses", [](const RenderedLogo& l) { return Losses{l.Losses, l.LossText}; },
            "What the render could not draw as asked (a Losses, false when nothing was lost).")
        .def(
            "png_bytes",
            [](const RenderedLogo& l) {
                // Declared outside the block so that the encoded file is still there once the GIL
                // is held again.
                std::vector<uint8_t> bytes;
                {
                    // Encoding works on C++ data alone, so other Python threads can run meanwhile.
                    // The caller's reference keeps the Logo alive until the call returns.
                    py::gil_scoped_release released;
                    bytes = EncodeLogo(l);
                }
                // Making a Python object needs the lock, so this stands after the block. The bytes
                // object takes a copy of the vector's contents.
                return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            },
            R"(png_bytes() -> bytes

The logo's PNG file: byte for byte what `glyphmint-cli render --title T
--settings CODE --scale S --output -` writes, text chunks of its title, code
and font included.)")
        .def(
            "save",
            [](const RenderedLogo& l, py::object path, bool force) {
                // The path is turned into a C++ string while the GIL is still held, as a path
                // object may run Python code to give its text.
                const std::string where = *PathOf(path, "path");
                // Released to the end of the call, through both encoding and writing. If SaveLogo
                // throws its CallError, the lock is taken back before pybind11 turns the error
                // into a Python exception.
                py::gil_scoped_release released;
                SaveLogo(l, where, force);
            },
            py::arg("path"), py::kw_only(), py::arg("force") = false,
            R"(save(path: str | os.PathLike, *, force: bool = False) -> None

Writes png_bytes() to `path`, under a temporary name renamed when complete.
An existing file is never replaced unless force=True: FileExistsError, the
file left as it is.)")
        .def("__repr__", [](const RenderedLogo& l) {
            // Python's repr puts the quotes round the title and escapes what is in it, giving a
            // form such as <glyphmint.Logo 'Sun' 256x128 CODE>, with the logo's code in the last
            // place.
            return "<glyphmint.Logo " + std::string(py::repr(py::str(Utf16ToUtf8(l.Tag.Title)))) + " " +
                   std::to_string(l.Pixels.Width) + "x" + std::to_string(l.Pixels.Height) + " " + l.Code + ">";
        });

    // The arguments are read and checked for type first, then the assets are opened and the logo
    // drawn in one stretch without the GIL, so several threads can render at once.
    m.def(
        "render",
        [](py::object title, py::object code, py::object scale, py::object fonts, py::object palette) {
            // Title and code are held as strings of this call, so the views that RenderCode takes
            // stay valid while it draws.
            const std::string titleText = Utf8Of(title, "title");
            const std::string codeText = Utf8Of(code, "code");
            const int64_t wanted = WholeNumberOf(scale, "scale");
            // Also has to come before the release, since `fonts` and `palette` are still Python
            // objects here.
            const AssetChoice assets = ChoiceOf(fonts, palette);
            py::gil_scoped_release released;
            // The scale is clamped on its way to 32 bits, so that 4294967297 doesn't wrap to 1 and
            // draw; it arrives as 2147483647, which RenderCode refuses as outside 1 to 8. The logo
            // is returned by value and becomes a Python object after the lock is back.
            return RenderCode(*Shelf().Open(assets), titleText, codeText,
                              static_cast<int32_t>(std::clamp<int64_t>(wanted, INT32_MIN, INT32_MAX)));
        },
        py::arg("title"), py::arg("code"), py::arg("scale") = 1, py::kw_only(), py::arg("fonts") = py::none(),
        py::arg("palette") = py::none(),
        R"(render(title: str, code: str, scale: int = 1, *, fonts: str | os.PathLike | None = None,
       palette: str | os.PathLike | None = None) -> Logo

The logo of `title` drawn with `code` ("K.S.F.P.L.C.Y.G[@Font.ttf][~style]")
at `scale` (1 to 8; the frame is 256 x 128, or the style's canvas, times the
scale), exactly as `glyphmint-cli render --title TITLE --settings CODE
--scale SCALE --output -` draws it: the font the code names (else the one its
index picks in the fonts folder), the fallback faces it names and no others.

ValueError for a bad title (control characters) or code; FileNotFoundError
when the fonts folder, the palette sheet or a face the code names is not
there. The GIL is released while it renders.)");
}

} // namespace glyphmint::python

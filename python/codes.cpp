// random_code, title, parse_code, vary and Style: codes and titles, with
// no pixels involved.
#include <pybind11/stl.h>

#include <algorithm>
#include <climits>

#include "python/binding.h"
#include "python/calls/code_calls.h"
#include "state/logo_code.h"
#include "state/settings.h"
#include "state/style.h"

namespace glyphmint::python {

namespace {

// A tuple of whole numbers of the length `sizes` allows, as the style's
// text writes them joined by `separator`.
std::string StylePart(py::handle value, const char* key, std::initializer_list<size_t> sizes,
                      const std::string& separator, const char* shape) {
    // The conversion goes through Python's own tuple(), so a list or another iterable is accepted
    // as well, and a value that can't be iterated raises TypeError here. The borrow takes a
    // reference of its own and leaves the caller's handle as it was.
    const py::tuple items = py::tuple(py::reinterpret_borrow<py::object>(value));
    bool sized = false;
    for (size_t size : sizes) sized = sized || items.size() == size;
    // The length is settled before an entry is read, so outline=(2,) is answered with the expected
    // shape and not with a complaint about one number.
    if (!sized) throw py::value_error(std::string(key) + " expects " + shape);
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += separator;
        // Whole numbers are the one thing checked here; their ranges are left to ParseStyle. The
        // entries (1200, 630) with separator "x" become "1200x630", and (2, 3) with ":" becomes
        // "2:3".
        text += std::to_string(WholeNumberOf(items[i], key));
    }
    return text;
}

// Makes a Style from either form of argument. Keywords are first written out as style text, so
// both forms pass through the one ParseStyle call and get the same range checks and the same
// messages.
Style StyleFrom(py::handle text, py::handle outline, py::handle fill, py::handle plate, py::handle canvas) {
    std::string written = Utf8Of(text, "text");
    // A keyword counts as given when it is not None. Together with an empty text that is allowed,
    // since the empty text is also the default of the argument.
    const bool keywords = !outline.is_none() || !fill.is_none() || !plate.is_none() || !canvas.is_none();
    if (keywords && !written.empty()) {
        throw py::value_error("give a style as its text or as keywords (outline=, fill=, plate=, canvas=), not both");
    }
    if (keywords) {
        // The pairs are gathered in a fixed order, outline, fill, plate, canvas, whatever order
        // the caller named them in. With outline=(2, 3) and canvas=(1200, 630) the text becomes
        // "outline=2:3,canvas=1200x630".
        std::vector<std::string> pairs;
        if (!outline.is_none()) pairs.push_back("outline=" + StylePart(outline, "outline", {2}, ":", "(width, column)"));
        if (!fill.is_none()) {
            pairs.push_back("fill=gradient:" + StylePart(fill, "fill", {2}, ":", "(top column, bottom column)"));
        }
        if (!plate.is_none()) {
            // The usual margin is written by leaving it out.
            py::tuple parts = py::tuple(py::reinterpret_borrow<py::object>(plate));
            // The size is tested first because a tuple of two has no parts[2] to read. With the
            // default margin of 8, (7, 12, 8) is cut to (7, 12) and written "plate=7:12". A tuple
            // of a wrong length passes by unchanged and is refused by StylePart below.
            if (parts.size() == 3 && WholeNumberOf(parts[2], "plate") == DefaultPlateMargin) {
                parts = py::make_tuple(parts[0], parts[1]);
            }
            pairs.push_back("plate=" + StylePart(parts, "plate", {2, 3}, ":", "(column, radius) or (column, radius, margin)"));
        }
        if (!canvas.is_none()) pairs.push_back("canvas=" + StylePart(canvas, "canvas", {2}, "x", "(width, height)"));
        // The text is still empty when the loop starts, as keywords and text together were refused
        // above, so the first pair gets no comma in front.
        for (const std::string& pair : pairs) written += (written.empty() ? "" : ",") + pair;
    }
    Result<Style> style = ParseStyle(written);
    // A failed parse becomes a ValueError that carries the parser's own reason after "style: ".
    // Unpickling a Style below reports its failures in the same form.
    if (!style) throw py::value_error("style: " + style.Error());
    return *style;
}

// Lays a parsed code out as the dict that parse_code returns. The slots are read by their named
// indices, so the dict follows the constants of the settings vector and not positions counted
// here.
py::dict CodeFields(const LogoCode& code) {
    py::dict fields;
    const SettingsVector& s = code.Settings;
    fields["shadow_kind"] = s[ShadowKind];
    fields["shadow_size"] = s[ShadowSize];
    fields["font_index"] = s[FontIndex];
    fields["palette_index"] = s[PaletteIndex];
    fields["layout_seed"] = s[LayoutSeed];
    fields["colour_seed"] = s[ColourSeed];
    fields["layer_seed"] = s[LayerSeed];
    py::list gaps;
    // Both ends of the range are included. A slot holding 1 becomes True and another value False,
    // so Python gets real booleans rather than slot numbers.
    for (int slot = FirstGapFlag; slot <= LastGapFlag; ++slot) gaps.append(py::bool_(s[slot] == 1));
    fields["gaps"] = gaps;
    // Both arms are made py::object because str and None are different C++ types. A code without a
    // font name gives None, not an empty string.
    fields["font"] = code.FontFile.empty() ? py::object(py::none()) : py::object(py::str(code.FontFile));
    fields["fallback_faces"] = code.FallbackFaces;
    // pybind11 copies the look into a Python Style, so the dict doesn't depend on `code`, which is
    // gone once the call returns.
    fields["style"] = code.Look;
    return fields;
}

// Brings the two accepted forms of `parts` to one comma list: ["font", "palette"] becomes
// "font,palette". The names themselves are not checked here.
std::string PartsOf(py::handle parts) {
    // This test has to come first, because a str is iterable too: "font" would otherwise be joined
    // as "f,o,n,t".
    if (py::isinstance<py::str>(parts)) return Utf8Of(parts, "parts");
    std::string joined;
    for (py::handle part : py::iter(parts)) joined += (joined.empty() ? "" : ",") + Utf8Of(part, "parts");
    return joined;
}

} // namespace

// The functions take py::object rather than C++ integers and strings, so that WholeNumberOf and
// Utf8Of do the reading and are told which argument they read. Style is registered last, which is
// early enough for parse_code, as its conversion happens when it is called.
void AddCodeFunctions(py::module_& m) {
    m.def(
        "random_code", [](py::object seed) { return RandomCode(CheckedSeed(WholeNumberOf(seed, "seed"))); },
        py::arg("seed"),
        R"(random_code(seed: int) -> str

The settings code drawn from clock reading `seed` (0 to 4294967295): what
`glyphmint-cli settings --seed SEED` prints, without a font name, so the
font is picked by its index in the fonts folder. Logo 1 of every batch of
that seed has these settings.)");
    m.def(
        "title", [](py::object seed) { return GeneratedTitle(CheckedSeed(WholeNumberOf(seed, "seed"))); },
        py::arg("seed"),
        R"(title(seed: int) -> str

The title generated for clock reading `seed` (0 to 4294967295): what
`glyphmint-cli title --seed SEED` prints.)");
    // ReadCode does the parsing and the refusing; CodeFields runs on a code that has already been
    // accepted.
    m.def(
        "parse_code", [](py::object code) { return CodeFields(ReadCode(Utf8Of(code, "code"))); }, py::arg("code"),
        R"(parse_code(code: str) -> dict

The parts of a code "K.S.F.P.L.C.Y.G[@Font.ttf[+Fallback.ttf...]][~style]",
read as every Glyphmint front end reads it:

    {"shadow_kind": 0 none, 1 drop, 2 full, "shadow_size": 1 to 4,
     "font_index": int, "palette_index": 0 to 31,
     "layout_seed": int, "colour_seed": int, "layer_seed": int,
     "gaps": 21 bools (True cuts the title into words at that space),
     "font": the name after '@' or None, "fallback_faces": [names after '+'],
     "style": a Style (plain without '~')}

ValueError, with the reason, for a code that is not one.)");
    m.def(
        "vary",
        [](py::object code, py::object parts, py::object seed, py::object count, py::object fonts, py::object palette,
           py::object title) {
            // Each argument is turned into plain C++ data before the GIL is released further down,
            // since reading a Python object needs the lock.
            VaryChoices choices;
            choices.Code = Utf8Of(code, "code");
            choices.Parts = PartsOf(parts);
            choices.Seed = CheckedSeed(WholeNumberOf(seed, "seed"));
            // Clamping comes before the narrowing cast because a plain cast could wrap into the
            // valid range: 4294967297 would become 1. Clamped, it is 2147483647 and still too
            // large, while numbers below -1 become -1 and still too small.
            choices.Count = static_cast<int32_t>(std::clamp<int64_t>(WholeNumberOf(count, "count"), -1, INT32_MAX));
            // With None the field keeps the default that VaryChoices gives it.
            if (!title.is_none()) choices.Title = Utf8Of(title, "title");
            const AssetChoice assets = ChoiceOf(fonts, palette);
            // From here on no Python object is touched. The lock is back before pybind11 builds
            // the Python list from the returned codes, and also before it translates an exception
            // thrown by the work.
            py::gil_scoped_release released;
            return VaryCodes(choices, *Shelf().Open(assets));
        },
        py::arg("code"), py::arg("parts"), py::arg("seed"), py::arg("count"), py::kw_only(),
        py::arg("fonts") = py::none(), py::arg("palette") = py::none(), py::arg("title") = py::none(),
        R"(vary(code: str, parts: str | Iterable[str], seed: int, count: int, *,
     fonts: str | os.PathLike | None = None, palette: str | os.PathLike | None = None,
     title: str | None = None) -> list[str]

The codes of `count` variations of `code` (1 to 100000), not the original:
those of logos 2 to count + 1 of

    glyphmint-cli vary --settings CODE --vary PARTS --seed SEED --count COUNT

Each keeps the code's other parts slot for slot and draws `parts` afresh as a
random logo's would be drawn: a comma list (or a list) of font, palette,
colours, layout, layers, shadow, gaps and style; "all" (every part but
style), or "all-but:PARTS". Variation v is drawn from draw v of `seed`, so
the same seed gives the same variations. A font the code names stays unless
the font is varied.

Each code names its font: the one the code named, or the file of the fonts
folder (`fonts`, found as glyphmint-cli finds it) that its index picks, so it
draws the same logo from any folder holding that file. With "style" the look
is drawn to stay legible on the words' colours of `title` (by default the
CLI's "Text Goes Here") in `palette`; a plate is then written with the
margin it asks for, which the CLI's vary fits to the frame when it renders.)");

    // Properties are read-only, so a Style used as a dict key keeps its hash. The hash, str, repr
    // and pickle forms all come from FormatStyle, while equality compares the C++ values; equal
    // styles must therefore go on being written as equal texts.
    py::class_<Style>(m, "Style", R"(Style(text: str = "", *, outline: tuple[int, int] | None = None,
      fill: tuple[int, int] | None = None, plate: tuple[int, int] | tuple[int, int, int] | None = None,
      canvas: tuple[int, int] | None = None)

The looks a code carries after its '~': an outline, a gradient fill, a plate
behind the words and the canvas size. Made from its text
("outline=2:3,fill=gradient:1:6,plate=7:12,canvas=1200x630") or from
keywords: outline=(width 1 to 4, palette column 0 to 7),
fill=(top column, bottom column), plate=(column, corner radius 0 to 64[,
margin 0 to 64, 8 when left out]), canvas=(width, height), each side 64 to
4096. ValueError, naming the key, for a value out of range. str(style) is its
text ("" for the plain style); style.applied_to(code) puts it on a code.)")
        .def(py::init(&StyleFrom), py::arg("text") = "", py::kw_only(), py::arg("outline") = py::none(),
             py::arg("fill") = py::none(), py::arg("plate") = py::none(), py::arg("canvas") = py::none())
        .def_property_readonly(
            "outline",
            [](const Style& s) -> py::object {
                // Wrapping one arm as py::object gives the conditional a common type with
                // py::none().
                return s.Outline ? py::object(py::make_tuple(s.Outline->Width, s.Outline->Column)) : py::none();
            },
            "(width, palette column) of the outline, or None.")
        .def_property_readonly(
            "fill",
            [](const Style& s) -> py::object {
                return s.Gradient ? py::object(py::make_tuple(s.Gradient->TopColumn, s.Gradient->BottomColumn))
                                  : py::none();
            },
            "(top column, bottom column) of the gradient fill, or None.")
        .def_property_readonly(
            "plate",
            [](const Style& s) -> py::object {
                // The margin is included even when it is the default, so the tuple has three
                // numbers where plate= also takes two. Passing it back as plate= works, because
                // StyleFrom leaves a default margin out again.
                return s.Plate ? py::object(py::make_tuple(s.Plate->Column, s.Plate->Radius, s.Plate->Margin))
                               : py::none();
            },
            "(column, corner radius, margin) of the plate, or None.")
        .def_property_readonly(
            "canvas",
            [](const Style& s) -> py::object {
                return s.Canvas ? py::object(py::make_tuple(s.Canvas->Width, s.Canvas->Height)) : py::none();
            },
            "(width, height) of the canvas at scale 1, or None for the usual 256 x 128.")
        .def_property_readonly("is_plain", &Style::IsPlain, "Whether no look is set: the settings alone draw the logo.")
        .def(
            "applied_to",
            [](const Style& s, py::object code) {
                LogoCode parsed = ReadCode(Utf8Of(code, "code"));
                // The look is replaced as a whole, not merged: a code with an outline, given a
                // style that sets just a canvas, loses its outline. The settings and font names
                // stay as parsed.
                parsed.Look = s;
                return FormatLogoCode(parsed);
            },
            py::arg("code"),
            R"(applied_to(code: str) -> str

`code` with this style in place of its own (none for the plain style).)")
        .def("__str__", [](const Style& s) { return FormatStyle(s); })
        .def("__repr__", [](const Style& s) { return "glyphmint.Style(" + std::string(py::repr(py::str(FormatStyle(s)))) + ")"; })
        .def("__eq__", [](const Style& a, const Style& b) { return a == b; }, py::is_operator())
        .def("__hash__", [](const Style& s) { return py::hash(py::str(FormatStyle(s))); })
        .def(py::pickle([](const Style& s) { return py::make_tuple(FormatStyle(s)); },
                        [](py::tuple state) {
                            // The pickled state is the style's text, so unpickling runs the same
                            // parse and range checks as building a Style from text.
                            Result<Style> style = ParseStyle(state[0].cast<std::string>());
                            if (!style) throw py::value_error("style: " + style.Error());
                            return *style;
                        }));
}

} // namespace glyphmint::python

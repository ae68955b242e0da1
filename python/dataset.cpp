// Dataset: the images of `glyphmint-cli dataset` as a Python sequence of
// (pixels, label), for torch.utils.data.DataLoader and anything else that
// indexes.
#include <pybind11/stl.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "python/binding.h"
#include "python/calls/code_calls.h"
#include "python/calls/dataset_source.h"

namespace glyphmint::python {

namespace {

// The arguments as given (paths as str), which is what pickling keeps, and
// the source made from them.
struct PyDataset {
    // Seed, Count and Scale stay 64 bits wide, as they came from Python; the narrower forms that
    // the renderer needs live in DatasetChoices.
    int64_t Seed = 0;
    int64_t Count = 0;
    int64_t Scale = 1;
    py::object Titles = py::none(); // a list of str, or None
    bool RandomStyle = false;
    py::object Fonts = py::none(); // str or None
    py::object Palette = py::none();
    // Pickled along with the other arguments, so a transform that can't be pickled, such as a
    // lambda, makes pickling the Dataset fail.
    py::object Transform = py::none();
    // Owned by this object and left out of the pickled state; MakeDataset builds a new one from
    // the arguments in the process that unpickles.
    std::unique_ptr<DatasetSource> Source;
};

// Serves both the Python constructor and unpickling, so a restored Dataset passes the same checks
// as a new one. Arguments are checked in order, and the first bad one is the one reported.
std::unique_ptr<PyDataset> MakeDataset(py::object seed, py::object count, py::object scale, py::object titles,
                                       bool randomStyle, py::object fonts, py::object palette, py::object transform) {
    auto made = std::make_unique<PyDataset>();
    DatasetChoices choices;
    made->Seed = WholeNumberOf(seed, "seed");
    choices.Seed = CheckedSeed(made->Seed);
    made->Count = WholeNumberOf(count, "count");
    choices.Count = CheckedCount(made->Count, MaxDatasetImages);
    made->Scale = WholeNumberOf(scale, "scale");
    // The scale is clamped, not just cast, so that a huge number can't wrap into the valid range:
    // 4294967297 would turn into 1. The number as given stays in made->Scale.
    choices.Scale = static_cast<int32_t>(std::clamp<int64_t>(made->Scale, INT32_MIN, INT32_MAX));
    if (!titles.is_none()) {
        // Both types are iterable and would slip through the loop below: "Sun" would give the
        // three titles "S", "u" and "n", and bytes would give numbers.
        if (py::isinstance<py::str>(titles) || py::isinstance<py::bytes>(titles)) {
            throw py::type_error("titles expects a list of titles, or a titles file as a pathlib.Path (one title a "
                                 "line, as --titles reads it)");
        }
        if (py::hasattr(titles, "__fspath__")) {
            choices.Titles = ReadTitlesFile(*PathOf(titles, "titles"));
        } else {
            // The argument is walked once, so a generator works here too, but it is used up
            // afterwards.
            for (py::handle title : py::iter(titles)) choices.Titles.push_back(Utf8Of(title, "titles"));
            // Titles are dealt out in turn, image n taking title ((n - 1) mod T) + 1, which has no
            // meaning for T = 0.
            if (choices.Titles.empty()) throw py::value_error("titles is empty; give None for generated titles");
        }
        // The list kept for pickling is rebuilt from the titles read, not taken from the argument,
        // which may be a spent generator. For a titles file it holds the file's titles, so a
        // worker that unpickles the Dataset doesn't need the file.
        py::list kept;
        for (const std::string& title : choices.Titles) {
            // Strict decoding would raise on a lone surrogate; "surrogatepass" lets the bytes ED
            // A0 80 come back as U+D800.
            PyObject* text = PyUnicode_DecodeUTF8(title.data(), static_cast<py::ssize_t>(title.size()), "surrogatepass");
            if (text == nullptr) throw py::error_already_set();
            // PyUnicode_DecodeUTF8 returns a new reference, which steal takes over; borrowing it
            // would leak one string per title.
            kept.append(py::reinterpret_steal<py::object>(text));
        }
        made->Titles = kept;
    }
    made->RandomStyle = randomStyle;
    choices.RandomStyle = randomStyle;
    choices.Assets = ChoiceOf(fonts, palette);
    // These copies must be taken before `choices` is moved into the source below. A folder or
    // sheet that was not given stays None, so the defaults are looked for again where the Dataset
    // is unpickled.
    if (choices.Assets.Fonts) made->Fonts = py::str(*choices.Assets.Fonts);
    if (choices.Assets.Palette) made->Palette = py::str(*choices.Assets.Palette);
    made->Transform = transform;
    {
        // Opening the source runs without the GIL. The inner block matters on failure too: if the
        // constructor throws, the lock is taken back before `made` drops its Python references.
        py::gil_scoped_release released;
        made->Source = std::make_unique<DatasetSource>(std::move(choices), Shelf());
    }
    return made;
}

// Renders one item and turns it into Python objects. The index counts from 0 and must already lie
// within the count, which both callers see to.
py::object ItemOf(PyDataset& data, int64_t index) {
    // Declared outside the block so that the result outlives the release; the array and the dict
    // below may be made only with the GIL held.
    DatasetItem item;
    {
        py::gil_scoped_release released;
        item = data.Source->Item(index);
    }
    py::object pixels = ArrayOf(std::move(item.Pixels));
    py::object label = LabelObject(item.Label);
    // The transform sees the pixels alone, and what it returns takes their place, whatever its
    // type. An exception it raises passes on to the caller.
    if (!data.Transform.is_none()) pixels = data.Transform(pixels);
    return py::make_tuple(pixels, label);
}

} // namespace

void AddDataset(py::module_& m) {
    py::class_<PyDataset>(m, "Dataset", R"(Dataset(seed: int, count: int, *, scale: int = 1,
        titles: Iterable[str] | os.PathLike | None = None, random_style: bool = False,
        fonts: str | os.PathLike | None = None, palette: str | os.PathLike | None = None,
        transform: Callable[[numpy.ndarray], Any] | None = None)

The images of `glyphmint-cli dataset --seed SEED --count COUNT` (with
--scale, --titles and --random-style as given) as a sequence: len() is
`count`, item i (from 0; negative indices count from the end; a slice gives
a list) is image i + 1 as the tuple (pixels, label):

  pixels  a writable NumPy uint8 array of shape (height, width, 4), RGBA:
          the pixels of images/NNNNNNN.png after PNG decoding;
  label   the image's labels.jsonl line parsed (json.loads), a dict with
          title, transcript, settings, font, words with their boxes and
          chars, ...

`transform`, when given, is applied to the pixels, as torchvision datasets
apply theirs. Item i is computed from (seed, i) alone, through the same job
plan as the CLI, so items are the same in any order, thread or process.

It is a plain sequence, so torch.utils.data.DataLoader(Dataset(...),
num_workers=N) works without Glyphmint depending on torch: a Dataset pickles
by its arguments (a spawned worker opens its own fonts), and a forked worker
opens its own on its first item. `titles` is a list of titles, or a
pathlib.Path of a titles file read as --titles reads it; title
((n - 1) mod T) + 1 goes to image n. The fonts and the palette default as the
CLI finds them. ValueError for a bad seed, count (1 to 9999999), scale (1 to
8) or title; FileNotFoundError for a missing fonts folder or palette sheet.)")
        .def(py::init(&MakeDataset), py::arg("seed"), py::arg("count"), py::kw_only(), py::arg("scale") = 1,
             py::arg("titles") = py::none(), py::arg("random_style") = false, py::arg("fonts") = py::none(),
             py::arg("palette") = py::none(), py::arg("transform") = py::none())
        .def("__len__", [](const PyDataset& d) { return d.Count; }, "__len__() -> int\n\nThe number of images, `count`.")
        .def("__getitem__",
             [](PyDataset& d, py::object key) -> py::object {
                 if (py::isinstance<py::slice>(key)) {
                     py::ssize_t start = 0, stop = 0, step = 0, length = 0;
                     // compute clips the bounds to the count: with 10 images, data[-3:] gives
                     // start 7, step 1 and length 3. A step of 0 makes it return false with
                     // Python's ValueError already set, and the throw below passes that on.
                     if (!py::reinterpret_borrow<py::slice>(key).compute(static_cast<py::ssize_t>(d.Count), &start,
                                                                          &stop, &step, &length)) {
                         throw py::error_already_set();
                     }
                     py::list items;
                     // Counting by length works for negative steps as well: with 10 images,
                     // data[::-4] gives items 9, 5 and 1. The whole list is rendered before it is
                     // returned, so a long slice holds all its images in memory.
                     for (py::ssize_t i = 0; i < length; ++i) items.append(ItemOf(d, start + i * step));
                     return items;
                 }
                 int64_t index = WholeNumberOf(key, "index");
                 // With 10 images, -1 becomes 9, while -11 becomes -1 and is refused by the next
                 // check.
                 if (index < 0) index += d.Count;
                 // The class defines no __iter__, so a Python for loop counts up from 0 and relies
                 // on this IndexError to stop.
                 if (index < 0 || index >= d.Count) throw py::index_error("Dataset index out of range");
                 return ItemOf(d, index);
             },
             py::arg("index"), R"(__getitem__(index: int | slice) -> tuple[numpy.ndarray | Any, dict] | list

data[i] is (pixels, label) of image i + 1 (negative i counts from the end;
IndexError beyond it); data[a:b:c] is the list of those items.)")
        .def_property_readonly("seed", [](const PyDataset& d) { return d.Seed; }, "The batch seed.")
        .def_property_readonly("count", [](const PyDataset& d) { return d.Count; }, "The number of images.")
        .def_property_readonly("scale", [](const PyDataset& d) { return d.Scale; }, "The scale, 1 to 8.")
        .def_property_readonly("titles", [](const PyDataset& d) { return d.Titles; },
                               "The list of titles, or None for generated titles.")
        .def_property_readonly("random_style", [](const PyDataset& d) { return d.RandomStyle; },
                               "Whether each image has a random style.")
        .def_property_readonly("fonts", [](const PyDataset& d) { return d.Fonts; },
                               "The fonts folder as given, or None for the default.")
        .def_property_readonly("palette", [](const PyDataset& d) { return d.Palette; },
                               "The palette sheet as given, or None for the default.")
        .def_property_readonly("transform", [](const PyDataset& d) { return d.Transform; },
                               "The transform applied to the pixels, or None.")
        .def("__repr__",
             [](const PyDataset& d) {
                 // A short form for reading: titles, fonts, palette and transform are left out, so
                 // it doesn't always rebuild the same Dataset.
                 return "glyphmint.Dataset(seed=" + std::to_string(d.Seed) + ", count=" + std::to_string(d.Count) +
                        ", scale=" + std::to_string(d.Scale) + (d.RandomStyle ? ", random_style=True" : "") + ")";
             })
        .def(py::pickle(
            [](const PyDataset& d) {
                // The order is that of MakeDataset's parameters, and the function below reads it
                // by position; both have to change together.
                return py::make_tuple(d.Seed, d.Count, d.Scale, d.Titles, d.RandomStyle, d.Fonts, d.Palette,
                                      d.Transform);
            },
            [](py::tuple state) {
                if (state.size() != 8) throw py::value_error("not the state of a glyphmint.Dataset");
                // The source is opened anew here, so a fonts folder or palette sheet that this
                // process can't find fails at unpickling, not at the first item.
                return MakeDataset(state[0], state[1], state[2], state[3], state[4].cast<bool>(), state[5], state[6],
                                   state[7]);
            }));
}

} // namespace glyphmint::python

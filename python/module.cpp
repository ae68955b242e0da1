// The extension module glyphmint._glyphmint, which the package glyphmint
// re-exports: logos as NumPy arrays, codes and titles, and datasets as a
// sequence for PyTorch's DataLoader.
#include <dlfcn.h>

#include <climits>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "python/binding.h"
#include "dataset/label_fields.h"
#include "python/calls/call_error.h"

namespace glyphmint::python {

namespace {

// Where this module file lies, for the assets installed with it: the
// folder of the shared object that holds this very function.
InstalledPlace ModulePlace() {
    InstalledPlace place;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModulePlace), &info) != 0 && info.dli_fname != nullptr) {
        std::error_code ec;
        const std::filesystem::path file = std::filesystem::canonical(info.dli_fname, ec);
        place.BinaryDir = ec ? std::filesystem::path(info.dli_fname).parent_path() : file.parent_path();
    }
    place.RelativeShare = GLYPHMINT_PYTHON_RELATIVE_SHARE;
    place.BuildDir = GLYPHMINT_PYTHON_BUILD_DIR;
    place.SourceDir = GLYPHMINT_SOURCE_DIR;
    return place;
}

} // namespace

AssetShelf& Shelf() {
    // Never destroyed: Python objects that hold assets may outlive the
    // module's static destructors at interpreter exit.
    static AssetShelf* shelf = new AssetShelf(ModulePlace());
    return *shelf;
}

std::string Utf8Of(py::handle text, const char* what) {
    if (!py::isinstance<py::str>(text)) {
        throw py::type_error(std::string(what) + " expects a str, got " + std::string(py::str(text.get_type().attr("__name__"))));
    }
    PyObject* bytes = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogatepass");
    if (!bytes) throw py::error_already_set();
    std::string utf8(PyBytes_AS_STRING(bytes), static_cast<size_t>(PyBytes_GET_SIZE(bytes)));
    Py_DECREF(bytes);
    return utf8;
}

std::optional<std::string> PathOf(py::handle path, const char* what) {
    if (path.is_none()) return std::nullopt;
    const py::object text = py::module_::import("os").attr("fspath")(path);
    if (!py::isinstance<py::str>(text)) throw py::type_error(std::string(what) + " expects a str or os.PathLike path");
    return Utf8Of(text, what);
}

AssetChoice ChoiceOf(py::handle fonts, py::handle palette) {
    return AssetChoice{PathOf(fonts, "fonts"), PathOf(palette, "palette")};
}

int64_t WholeNumberOf(py::handle number, const char* what) {
    if (py::isinstance<py::float_>(number) || !PyIndex_Check(number.ptr())) {
        throw py::type_error(std::string(what) + " expects an int, got " +
                             std::string(py::str(number.get_type().attr("__name__"))));
    }
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(number.ptr()));
    if (!index) throw py::error_already_set();
    int overflow = 0;
    const long long value = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (overflow != 0) return overflow > 0 ? INT64_MAX : INT64_MIN;
    return value;
}

py::array ArrayOf(RgbaImage&& image) {
    using Bytes = decltype(image.Bytes);
    auto* bytes = new Bytes(std::move(image.Bytes));
    const py::capsule owner(bytes, [](void* p) { delete static_cast<Bytes*>(p); });
    const py::ssize_t width = image.Width, height = image.Height;
    return py::array_t<uint8_t>({height, width, py::ssize_t{4}}, {width * 4, py::ssize_t{4}, py::ssize_t{1}},
                                bytes->data(), owner);
}

namespace {

// Builds the dicts and lists of a label from WriteLabelFields, each value
// going into the innermost open dict or list. Holds the GIL throughout.
class PythonLabelWriter {
public:
    void BeginObject() { Open(Made(PyDict_New())); }
    void BeginArray(size_t count) { Open(Made(PyList_New(static_cast<py::ssize_t>(count)))); }
    void EndObject() { Close(); }
    void EndArray() { Close(); }
    void Key(const char* key) { key_ = KeyObject(key); }
    void Int(int64_t value) { Place(Made(PyLong_FromLongLong(value))); }
    void Bool(bool value) { Place(py::reinterpret_borrow<py::object>(value ? Py_True : Py_False)); }
    void Number(double value) { Place(Made(PyFloat_FromDouble(value))); }
    void Text(std::string_view value) {
        // "replace", as json.dumps of the line's text would have it.
        Place(Made(PyUnicode_DecodeUTF8(value.data(), static_cast<py::ssize_t>(value.size()), "replace")));
    }
    void Null() { Place(py::none()); }
    py::object Take() { return std::move(root_); }

private:
    struct OpenValue {
        py::object Value;
        py::ssize_t Next = 0; // a list's next item
        PyObject* Key = nullptr; // where it goes in its parent dict
    };

    static py::object Made(PyObject* made) {
        if (made == nullptr) throw py::error_already_set();
        return py::reinterpret_steal<py::object>(made);
    }

    // A label repeats the same few dozen keys a hundred times, each a
    // string literal of the label's description: each is made once,
    // interned, and shared from then on, as json.loads shares the keys of
    // one text.
    static PyObject* KeyObject(const char* key) {
        static auto* const keys = new std::unordered_map<const char*, PyObject*>();
        auto found = keys->find(key);
        if (found != keys->end()) return found->second;
        PyObject* made = PyUnicode_InternFromString(key);
        if (made == nullptr) throw py::error_already_set();
        keys->emplace(key, made);
        return made;
    }

    void Open(py::object value) { open_.push_back({std::move(value), 0, key_}); }

    void Close() {
        OpenValue done = std::move(open_.back());
        open_.pop_back();
        key_ = done.Key;
        Place(std::move(done.Value));
    }

    void Place(py::object value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return;
        }
        OpenValue& parent = open_.back();
        if (PyList_Check(parent.Value.ptr())) {
            PyList_SET_ITEM(parent.Value.ptr(), parent.Next++, value.release().ptr()); // steals the reference
        } else if (PyDict_SetItem(parent.Value.ptr(), key_, value.ptr()) != 0) {
            throw py::error_already_set();
        }
    }

    py::object root_;
    std::vector<OpenValue> open_;
    PyObject* key_ = nullptr;
};

} // namespace

py::object LabelObject(const dataset::ImageLabel& label) {
    PythonLabelWriter writer;
    dataset::WriteLabelFields(label, writer);
    return writer.Take();
}

} // namespace glyphmint::python

PYBIND11_MODULE(_glyphmint, m) {
    using namespace glyphmint::python;
    // Every docstring starts with its own signature, written for people
    // (str | os.PathLike rather than pybind11's "object").
    py::options options;
    options.disable_function_signatures();
    m.doc() = R"(Glyphmint from Python: random title logos as NumPy arrays, labelled datasets as a sequence.

Every logo comes from a title and a settings code, exactly as glyphmint-cli
draws it: render() gives a Logo with its RGBA pixels, its code, its words
and characters with their boxes (as dataset labels hold them) and what it
lost; Dataset gives image i + 1 of `glyphmint-cli dataset --seed S` with its
label, computed from (seed, i) alone, so it can feed a
torch.utils.data.DataLoader with any number of workers.

The fonts and the palette default the way glyphmint-cli finds them: fonts/,
fallback/ and colours.png of the current folder when it has them, else the
installed share/glyphmint/ (or the source folder's for a module in the build
tree). fonts= and palette= name others.

Errors are Python exceptions carrying the core's message: ValueError for a
bad code, title, style, seed, count or scale; FileNotFoundError for a
missing fonts folder, palette sheet or named font; FileExistsError for a
save that would replace a file. Rendering releases the GIL, so threads render
in parallel.)";
    m.attr("__version__") = GLYPHMINT_VERSION;

    py::register_exception_translator([](std::exception_ptr raised) {
        try {
            if (raised) std::rethrow_exception(raised);
        } catch (const CallError& error) {
            PyObject* type = PyExc_OSError;
            switch (error.Kind()) {
            case CallErrorKind::BadValue: type = PyExc_ValueError; break;
            case CallErrorKind::MissingFile: type = PyExc_FileNotFoundError; break;
            case CallErrorKind::FileExists: type = PyExc_FileExistsError; break;
            case CallErrorKind::FileSystem: type = PyExc_OSError; break;
            }
            PyErr_SetString(type, error.what());
        }
    });

    AddCodeFunctions(m);
    AddLogo(m);
    AddDataset(m);
}

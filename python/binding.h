// What the binding's files share: the one asset shelf of the process, and
// how Python values become the calls' arguments.
//
// The binding is thin on purpose: every step that renders, plans or checks
// lives in python/calls/, which the C++ tests run on several threads at
// once; these files only convert values, release the GIL around the calls
// and write the docstrings.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

#include "dataset/labels.h"
#include "python/calls/asset_shelf.h"
#include "python/calls/rgba_image.h"

namespace glyphmint::python {

namespace py = pybind11;

// The shelf every call of this process opens its assets from.
AssetShelf& Shelf();

// A str as UTF-8. A lone surrogate is passed on as it is encoded, so that
// the core's check of the text names it (ValueError) rather than the
// conversion failing with a TypeError. TypeError for anything but a str.
std::string Utf8Of(py::handle text, const char* what);
// A path given as a str or an os.PathLike; none for None.
std::optional<std::string> PathOf(py::handle path, const char* what);
// The fonts folder and palette sheet as a call names them.
AssetChoice ChoiceOf(py::handle fonts, py::handle palette);
// A Python int (or anything with __index__) as a 64-bit number; one too
// large for that is clamped, and the call's range check then refuses it.
int64_t WholeNumberOf(py::handle number, const char* what);

// The pixels as a NumPy array of shape (height, width, 4) that owns them.
py::array ArrayOf(RgbaImage&& image);

// The dict json.loads gives for the label's labels.jsonl line, made without
// writing and parsing that line: the same keys in the same order, ints,
// floats, str, bool, None and lists.
py::object LabelObject(const dataset::ImageLabel& label);

void AddCodeFunctions(py::module_& m);
void AddLogo(py::module_& m);
void AddDataset(py::module_& m);

} // namespace glyphmint::python

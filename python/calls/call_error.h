// How the calls behind the Python module fail: one exception type whose
// kind says which built-in Python exception it becomes, with the core's
// message as it stands.
//
// The calls throw instead of returning a Result because every one of them
// ends in the binding, which turns the exception into the Python one; a
// C++ caller (the tests) catches it the same way.
#pragma once

#include <stdexcept>
#include <string>

namespace glyphmint::python {

enum class CallErrorKind {
    BadValue,    // a code, title, style, seed, count or scale that cannot be: ValueError
    MissingFile, // a fonts folder, palette sheet or named face that is not there: FileNotFoundError
    FileExists,  // a save that would replace a file without being asked to: FileExistsError
    FileSystem,  // anything else the file system refused: OSError
};

class CallError : public std::runtime_error {
public:
    CallError(CallErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
    CallErrorKind Kind() const { return kind_; }

private:
    CallErrorKind kind_;
};

} // namespace glyphmint::python

// The explorer page's files (web/), compiled into the program at build time
// by embed_files.cmake, so the server reads no file to serve them and no
// request path ever reaches the file system.
#pragma once

#include <string_view>

namespace glyphmint::serve {

struct EmbeddedFile {
    std::string_view Path;        // as requested: "/explorer.js"; "/" for index.html
    std::string_view ContentType; // with its charset for text
    std::string_view Bytes;
};

// The file served at `path`, or nullptr: only the exact paths of the
// table, nothing resolved or normalised.
const EmbeddedFile* FindEmbeddedFile(std::string_view path);

} // namespace glyphmint::serve

// A zip archive made in memory, for the explorer's download of one logo at
// several sizes in one file (libzip).
//
// The PNGs are stored, not compressed again: they are compressed already,
// and deflate would only cost time. Every entry carries the same fixed date
// (1 January 2000), so the same logos make the same archive bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"

namespace glyphmint::serve {

struct ZipEntry {
    std::string Name; // a bare file name
    std::vector<uint8_t> Bytes;
};

Result<std::vector<uint8_t>> MakeZip(const std::vector<ZipEntry>& entries);

} // namespace glyphmint::serve

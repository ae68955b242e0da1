// Small helpers shared by the tests: a scratch folder that removes itself,
// whole-file reads and writes, and where the system's DejaVu fonts are.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/pixmap.h"
#include "platform/result.h"

namespace glyphmint::testing {

// A result's value moved into `out`, or its message into `error` (`out` then
// left as it was), so that a test asserts and reports in one line:
//   ASSERT_TRUE(Unpack(ReadPngFile(path), image, error)) << error;
template <class T>
bool Unpack(Result<T>&& result, T& out, std::string& error) {
    if (!result) {
        error = result.Error();
        return false;
    }
    out = std::move(result).Value();
    return true;
}
template <class T>
bool Unpack(Result<T>&& result, T& out) {
    std::string ignored;
    return Unpack(std::move(result), out, ignored);
}
inline bool Unpack(const Status& status, std::string& error) {
    if (!status) error = status.Error();
    return status.Ok();
}

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "glyphmint-test-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
        EXPECT_FALSE(path_.empty()) << "cannot make a scratch folder";
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The folder, a path inside it, and the folder with a trailing '/' as
    // the renderer's folder settings want it.
    const std::filesystem::path& Path() const { return path_; }
    std::string Path(const std::string& name) const { return (path_ / name).string(); }
    std::string Slash() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

inline std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline void WriteWholeFile(const std::string& path, const std::string& text) {
    WriteWholeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

inline const std::string DejaVuDir = "/usr/share/fonts/truetype/dejavu/";

// Pixmap as rows of hex words, for failure messages.
inline std::string DumpPixels(const Pixmap& p) {
    std::string out;
    char word[12];
    for (int32_t y = 0; y < p.Height; ++y) {
        for (int32_t x = 0; x < p.Width; ++x) {
            std::snprintf(word, sizeof word, "%08X ", p.GetPixel(x, y));
            out += word;
        }
        out += '\n';
    }
    return out;
}

} // namespace glyphmint::testing

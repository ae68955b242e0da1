#include "platform/files.h"

#include <sys/stat.h>

#include <cstdio>

namespace glyphmint {

bool DirectoryListing::Open(const std::string& path) {
    Close();
    dir_ = opendir(path.c_str());
    return dir_ != nullptr;
}

std::string DirectoryListing::Next() {
    if (!dir_) return {};
    // A read error ends the listing just as its end does.
    const dirent* entry = readdir(dir_);
    return entry ? std::string(entry->d_name) : std::string();
}

void DirectoryListing::Close() {
    if (dir_) closedir(dir_);
    dir_ = nullptr;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // The size is only a hint: the file may change while it is read.
    out.resize(static_cast<size_t>(info.st_size));
    out.resize(std::fread(out.data(), 1, out.size(), file));
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) out.insert(out.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) out.clear();
    return !failed;
}

} // namespace glyphmint

#include "platform/files.h"

#include <sys/stat.h>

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

} // namespace glyphmint

// File-system helpers: directory listings in the file system's own order,
// simple existence tests, whole-file reading and atomic writing, replacing
// or never replacing.
//
// A listing gives bare entry names exactly as readdir returns them: not
// sorted, sub-folders and "." and ".." included. The empty name means the
// listing is exhausted, or that the folder could not be opened; a listing can
// be opened again to start over from the first entry.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"

namespace glyphmint {

class DirectoryListing {
public:
    DirectoryListing() = default;
    explicit DirectoryListing(const std::string& path) { Open(path); }
    ~DirectoryListing() { Close(); }
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    // Closes any open listing first. Returns false when the folder cannot be
    // opened; Next then gives "".
    bool Open(const std::string& path);
    bool IsOpen() const { return dir_ != nullptr; }
    // The next entry's bare name, or "" at the end.
    std::string Next();
    void Close();

private:
    DIR* dir_ = nullptr;
};

// True when `path` names an existing entry of any kind (symbolic links are
// followed).
bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
// A folder as the start of file paths: '/' added where it is missing, "./"
// for "".
std::string WithSlash(std::string dir);
// The whole content of a regular file; fails when it cannot be opened or
// read, or is a folder or other special file.
Result<std::vector<uint8_t>> ReadRegularFileBytes(const std::string& path);
// The whole content of whatever `path` opens; fails ("cannot open PATH:
// reason" or "cannot read PATH: reason") when it cannot be opened or read.
Result<std::vector<uint8_t>> ReadFileBytes(const std::string& path);

// How often this process has opened a folder listing (DirectoryListing::Open)
// and a file for reading (ReadFileBytes), counted from the start: what lets a
// test see that a long run reads its fonts once rather than per logo.
struct FileActivity {
    uint64_t FolderListings = 0;
    uint64_t FileReads = 0;
};
FileActivity FileActivityCounts();

// Writes `size` bytes to `path` under a temporary name beside it
// (PATH.tmp-<process id>-<number>) and renames that over `path` when
// complete, so readers never see half a file. On failure nothing is left
// behind, an older file of that name stays as it was, and the error says
// why ("cannot create PATH: reason" or "cannot write PATH: reason").
Status WriteFileAtomically(const std::string& path, const void* data, size_t size);

enum class WriteOutcome { Written, Taken };
// Like WriteFileAtomically, but an existing entry of that name is never
// replaced: the complete temporary file gets the final name by link(2), or
// by renameat2 with RENAME_NOREPLACE where the file system has no hard
// links. Either is one step that fails when the name exists, so no other
// process's file can be replaced between a check and the write. Taken: the
// name was in use and nothing was written. A failure is as
// WriteFileAtomically's.
Result<WriteOutcome> WriteNewFile(const std::string& path, const void* data, size_t size);

} // namespace glyphmint

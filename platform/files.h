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
// The whole content of a regular file; false (and `out` empty) when it
// cannot be opened or read, or is a folder.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out);
// The whole content of whatever `path` opens; false, `out` empty and `error`
// set ("cannot open PATH: reason" or "cannot read PATH: reason") when it
// cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& out, std::string& error);

// Writes `size` bytes to `path` under a temporary name beside it
// (PATH.tmp-<process id>-<number>) and renames that over `path` when
// complete, so readers never see half a file. On failure nothing is left behind, an older
// file of that name stays as it was, and `error` says why ("cannot create
// PATH: reason" or "cannot write PATH: reason").
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string& error);

enum class WriteOutcome { Written, Taken, Failed };
// Like WriteFileAtomically, but an existing entry of that name is never
// replaced: the complete temporary file gets the final name by link(2), or
// by renameat2 with RENAME_NOREPLACE where the file system has no hard
// links. Either is one step that fails when the name exists, so no other
// process's file can be replaced between a check and the write. Taken: the
// name was in use, nothing was written and `error` says "PATH exists".
// Failed: as WriteFileAtomically's failure.
WriteOutcome WriteNewFile(const std::string& path, const void* data, size_t size, std::string& error);

} // namespace glyphmint

// The font catalogue: one fonts folder's ".ttf" entries and their files'
// bytes, each read from the file system once for as long as the catalogue
// lives.
//
// A dataset of a million logos would otherwise list the folder and read a
// font file a million times. The listing is taken when first asked for, a
// file's bytes when that font is first used; after that every render,
// on any thread, shares them read-only. Faces are not shared: FreeType lets
// one face be used by one thread at a time, so each render makes its own
// faces over the shared bytes, or takes them from its thread's font cache
// (render/font_cache.h), which keeps them by these very bytes.
//
// A catalogue is a snapshot: fonts added to or removed from the folder
// afterwards are not seen. The desktop program, which lets the user change
// the folder between renders, makes a fresh one per render.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/font.h"

namespace glyphmint {

class FontCatalogue {
public:
    // `fontsDir` ends in '/'. Nothing is read until it is needed.
    explicit FontCatalogue(std::string fontsDir);
    FontCatalogue(const FontCatalogue&) = delete;
    FontCatalogue& operator=(const FontCatalogue&) = delete;

    const std::string& FontsDir() const { return fontsDir_; }

    // The ".ttf" entries (any case) of the folder in listing order; empty
    // when the folder is missing or holds none.
    const std::vector<std::string>& TrueTypeNames() const;
    // The same names sorted bytewise: the order the fallback search and
    // covering fonts walk, the same on every file system.
    const std::vector<std::string>& NamesInOrder() const;

    // The bare name of the fontIndex-th entry of TrueTypeNames, counted from
    // 1 and cyclically; an index of 1 or less gives the first. "" when there
    // is none.
    std::string Select(int32_t fontIndex) const;
    // `namedFont` when a settings code named one (whatever its place in the
    // listing), else Select's pick.
    std::string Choose(int32_t fontIndex, const std::string& namedFont) const;

    // The bytes of the file `name` in the folder, read the first time they
    // are asked for; nullptr when it cannot be read (then asked again next
    // time, in case it was a passing failure).
    std::shared_ptr<const std::vector<uint8_t>> FileBytes(const std::string& name) const;

    // The code points the face `name` has glyphs for (CharacterRanges),
    // worked out the first time a render asks and shared from then on; an
    // empty list for a file that cannot be read or is no font.
    std::shared_ptr<const std::vector<CodeRange>> Coverage(const std::string& name) const;

private:
    std::string fontsDir_;
    mutable std::once_flag listed_;
    mutable std::vector<std::string> names_;
    mutable std::vector<std::string> sortedNames_; // names_ sorted, made with them
    mutable std::mutex bytesMutex_;
    mutable std::unordered_map<std::string, std::shared_ptr<const std::vector<uint8_t>>> bytes_;
    mutable std::mutex coverageMutex_;
    mutable std::unordered_map<std::string, std::shared_ptr<const std::vector<CodeRange>>> coverage_;
};

} // namespace glyphmint

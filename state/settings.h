// The settings vector: everything that decides how a title is drawn.
//
// 1024 signed 32-bit slots, zero-filled. Slots 3 to 30 carry meaning; 1 and 2
// are filled by RandomiseSettings but read by nothing, and the rest stay 0
// though whole-vector copies carry them. The same vector with the same title,
// fonts folder and palette sheet always gives the same logo.
//
// Also the settings code: a one-line text form of slots 3 to 30 that a user
// can copy from a log and paste into the command line to make a logo again.
// A code may end in "@" and the bare name of a font file: the font index
// counts fonts/ in the file system's listing order, which differs between
// file systems and machines, while a name picks the same file everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "state/random.h"

namespace glyphmint {

constexpr int SettingsSlotCount = 1024;

// Slot numbers.
constexpr int MasterSeed = 1;
constexpr int ShadowKind = 3;    // 0 none, 1 drop, 2 full
constexpr int ShadowSize = 4;    // 1 thin .. 4 epic
constexpr int FontIndex = 5;     // .ttf entry of fonts/, counted from 1, cyclic
constexpr int PaletteIndex = 6;  // palette row 0..31
constexpr int LayoutSeed = 7;
constexpr int ColourSeed = 8;
constexpr int LayerSeed = 9;
constexpr int FirstGapFlag = 10; // one flag per space of the title ...
constexpr int LastGapFlag = 30;  // ... the 21st and later spaces share this one
constexpr int GapFlagCount = LastGapFlag - FirstGapFlag + 1;

struct SettingsVector {
    std::array<int32_t, SettingsSlotCount> Slots{};

    int32_t& operator[](int slot) { return Slots.at(static_cast<size_t>(slot)); }
    int32_t operator[](int slot) const { return Slots.at(static_cast<size_t>(slot)); }
    bool operator==(const SettingsVector&) const = default;
};

// Writes slots 1 to 30 of `working`, one draw each in ascending slot order
// (30 draws); does not seed the generator.
void RandomiseSettings(SettingsVector& working, RandomGenerator& rng);
// RandomiseSettings, then copies all 1024 slots of `working` into `current`.
void RandomiseCurrentSettings(SettingsVector& current, SettingsVector& working, RandomGenerator& rng);

// "K.S.F.P.L.C.Y.G": ShadowKind, ShadowSize, FontIndex, PaletteIndex,
// LayoutSeed, ColourSeed, LayerSeed as decimals, then the 21 gap flags as
// 0/1 characters (anything but exactly 1 is written 0).
std::string FormatSettingsCode(const SettingsVector& settings);
// The name a code carries after "@" when its logo was drawn in the built-in
// font because the font it picked could not be used: a code without a name
// would pick a font by the folder's listing order again. No font file has
// this name, since every font file's name ends in ".ttf".
constexpr std::string_view BuiltInFontName = "builtin";
// What follows "@": the font's name, then "+" and each fallback face's name
// in the order the faces are searched ("Main.ttf+Extra.ttf").
std::string CodeFaceList(std::string_view fontFile, const std::vector<std::string>& fallbacks);

// The same followed by "@" and `fontFile`, the bare name of the font file
// the logo was drawn in (or BuiltInFontName); just the code when `fontFile`
// is "".
std::string FormatSettingsCode(const SettingsVector& settings, std::string_view fontFile);
// The same with the fallback faces after the font (CodeFaceList). A code
// names fallbacks only after a font: with `fontFile` "" they are left out.
std::string FormatSettingsCode(const SettingsVector& settings, std::string_view fontFile,
                               const std::vector<std::string>& fallbacks);

struct SettingsCode {
    SettingsVector Settings; // zero-filled apart from slots 3..30
    std::string FontFile;    // the name after "@" (a font file or BuiltInFontName), "" without one
    std::vector<std::string> FallbackFaces; // the names after it joined by "+", in search order
};

struct CodeFaces {
    std::string FontFile;
    std::vector<std::string> FallbackFaces;
};
// Reads what follows "@": MAIN("+"FALLBACK)*. A "+" separates two names
// only where the text before it is already a whole name (IsCodeFontName for
// the first, IsFontFileName for the others), so a font file "a+b.ttf" is
// still one name. The cost: a file literally named "x.ttf+y.ttf" cannot be
// named, since it reads as x.ttf with the fallback y.ttf. Each fallback
// must be a font file's name, and no name may come twice (the main one
// included).
Result<CodeFaces> SplitCodeFaceList(std::string_view text);

// Strict parser: rejects anything FormatSettingsCode cannot produce, integers
// outside int32, a ShadowKind outside 0..2, a PaletteIndex outside 0..31, a
// ShadowSize outside 1..4 and a face list that SplitCodeFaceList refuses.
Result<SettingsCode> ParseSettingsCode(std::string_view code);

// Whether the name's last four characters, ASCII letters lower-cased, are
// ".ttf": the one test that makes a folder entry a font of the catalogue.
bool IsTrueTypeName(std::string_view name);
// A name a code may carry after "@": a TrueType name (IsTrueTypeName) that
// can only mean an entry of the fonts folder itself: no '/', '\\' or ':'
// (no other folder, no drive), no control character, and at most 255 bytes.
bool IsFontFileName(std::string_view name);
// A name a code may carry after "@": a font file's (IsFontFileName) or
// BuiltInFontName.
bool IsCodeFontName(std::string_view name);

} // namespace glyphmint

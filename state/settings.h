// The settings vector: everything that decides how a title is drawn.
//
// 1024 signed 32-bit slots, zero-filled. Slots 3 to 30 carry meaning; 1 and 2
// are filled by RandomiseSettings but read by nothing, and the rest stay 0
// though whole-vector copies carry them. The same vector with the same title,
// fonts folder and palette sheet always gives the same logo.
//
// Also the settings code: a one-line text form of slots 3 to 30 that a user
// can copy from a log and paste into the command line to make a logo again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

struct SettingsCodeResult {
    std::optional<SettingsVector> Settings; // zero-filled apart from slots 3..30
    std::string Error;                      // set when Settings is empty
};
// Strict parser: rejects anything FormatSettingsCode cannot produce, integers
// outside int32, a PaletteIndex outside 0..31 and a ShadowSize outside 1..4.
SettingsCodeResult ParseSettingsCode(std::string_view code);

} // namespace glyphmint

// The contact sheet a command writes: logos given as title and settings,
// rendered at one scale into one PNG, and their list beside it and on
// standard output, one line a cell: number, title, settings code, font file.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "state/settings.h"

namespace glyphmint::cli {

struct SheetCell {
    std::u16string Title;
    SettingsVector Settings;
};

struct ContactSheetOptions {
    int32_t Scale = 1;
    int32_t Columns = 0; // 0: chosen by the scale
    std::string FontsDir; // both set by AddAssetOptions
    std::string Palette;
    std::string Output = "sheet.png";
    std::string List; // "": beside the sheet
};

// Registers --columns, --fonts, --palette, --output and --list, and --scale
// unless the command has a --scale of its own.
void AddContactSheetOptions(CLI::App& sub, ContactSheetOptions& options, bool withScale = true);

// Checks the options (a --list naming the sheet, a sheet too large to open
// again) before anything is rendered, by throwing CLI::ValidationError;
// a file that cannot be read or written ends the command with status 1,
// reported under `command`'s name.
void WriteContactSheet(const std::vector<SheetCell>& cells, const ContactSheetOptions& options,
                       const std::string& command);

} // namespace glyphmint::cli

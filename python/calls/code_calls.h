// Codes and titles for the Python module: a seed's code and title, a code
// read into its parts, and variations of a code.
//
// Each gives what the CLI prints for the same arguments: random_code(N) is
// `glyphmint-cli settings --seed N`, title(N) is `glyphmint-cli title --seed
// N`, and vary(...) the codes of logos 2 to COUNT + 1 of `glyphmint-cli vary
// --settings CODE --vary PARTS --seed SEED --count COUNT`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/renderer.h"
#include "state/logo_code.h"

namespace glyphmint::python {

// A seed as the CLI's --seed takes it, an unsigned 32-bit clock reading;
// BadValue (naming `what`) outside 0 to 4294967295.
uint32_t CheckedSeed(int64_t seed, const std::string& what = "seed");
// A count from 1 to `max`; BadValue outside.
int32_t CheckedCount(int64_t count, int64_t max, const std::string& what = "count");

// The settings code drawn from clock reading `seed`, without a font name.
std::string RandomCode(uint32_t seed);
// The title generated for clock reading `seed`, in UTF-8.
std::string GeneratedTitle(uint32_t seed);

// The titles of a titles file, read as `--titles FILE` reads it (blank and
// '#' lines skipped), in UTF-8. MissingFile for a file that is not there,
// BadValue for one that is no list of titles, FileSystem otherwise.
std::vector<std::string> ReadTitlesFile(const std::string& path);

// `code` read as every front end reads it; BadValue with the core's message.
LogoCode ReadCode(std::string_view code);

struct VaryChoices {
    std::string Code;
    std::string Parts; // "font,palette", "all", "all-but:layout", "style", ...
    uint32_t Seed = 0;
    int32_t Count = 11; // 1 to 100000, as the CLI takes it
    // The title the variations are drawn for: only a random style depends
    // on it (its colours are chosen to stay legible on the title's words).
    std::string Title = "Text Goes Here";
};

// The variations' codes (not the original), each naming the font of
// `assets`' fonts folder that draws it. BadValue for a code, parts, count
// or title that cannot be.
std::vector<std::string> VaryCodes(const VaryChoices& choices, const LogoAssets& assets);

} // namespace glyphmint::python

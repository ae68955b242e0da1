/*
 * Checks the arguments that come from Python, runs the core's seed, title and variation functions
 * on them, and turns a failed Result into a CallError whose message starts with the argument or
 * file at fault where one is named. Nothing is kept between calls: each seeded call makes its own
 * generator, so threads share no random state here.
 */
#include "python/calls/code_calls.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/files.h"
#include "python/calls/call_error.h"
#include "render/font_catalogue.h"
#include "render/job_plan.h"
#include "state/random.h"
#include "state/settings.h"
#include "state/variation.h"
#include "text/title.h"
#include "text/title_list.h"
#include "text/unicode.h"

namespace glyphmint::python {

uint32_t CheckedSeed(int64_t seed, const std::string& what) {
    // Compared as 64-bit before narrowing: the cast alone would turn 4294967296 into seed 0 and -1
    // into 4294967295.
    if (seed < 0 || seed > int64_t{UINT32_MAX}) {
        throw CallError(CallErrorKind::BadValue, what + " expects a clock reading, an unsigned 32-bit integer (0 to "
                                                        "4294967295), got " + std::to_string(seed));
    }
    return static_cast<uint32_t>(seed);
}

int32_t CheckedCount(int64_t count, int64_t max, const std::string& what) {
    // `max` itself must fit in 32 bits, or a count that passes here could still be cut by the
    // cast.
    if (count < 1 || count > max) {
        throw CallError(CallErrorKind::BadValue, what + " expects a whole number from 1 to " + std::to_string(max) +
                                                     ", got " + std::to_string(count));
    }
    return static_cast<int32_t>(count);
}

std::string RandomCode(uint32_t seed) {
    RandomGenerator rng;
    // Seeding comes first because the settings are drawn from the generator's state.
    rng.SeedRandomFromClock(seed);
    SettingsVector settings;
    RandomiseSettings(settings, rng);
    return FormatSettingsCode(settings);
}

std::string GeneratedTitle(uint32_t seed) {
    RandomGenerator rng;
    // The generator goes in unseeded, since GenerateTitle is given the seed itself.
    return Utf16ToUtf8(GenerateTitle(rng, seed));
}

std::vector<std::string> ReadTitlesFile(const std::string& path) {
    std::error_code ec;
    // Tested before reading so that an absent file gets its own error kind; a file that vanishes
    // after this test is reported as FileSystem when the read fails.
    if (!std::filesystem::exists(path, ec)) {
        throw CallError(CallErrorKind::MissingFile, "there is no titles file '" + path + "'");
    }
    const Result<std::vector<uint8_t>> bytes = ReadFileBytes(path);
    if (!bytes) throw CallError(CallErrorKind::FileSystem, bytes.Error());
    const Result<std::vector<std::u16string>> list =
        ParseTitleList(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!list) throw CallError(CallErrorKind::BadValue, path + ": " + list.Error());
    std::vector<std::string> titles;
    for (const std::u16string& title : *list) titles.push_back(Utf16ToUtf8(title));
    return titles;
}

LogoCode ReadCode(std::string_view code) {
    Result<LogoCode> parsed = ParseLogoCode(code);
    if (!parsed) throw CallError(CallErrorKind::BadValue, "code: " + parsed.Error());
    return std::move(*parsed);
}

std::vector<std::string> VaryCodes(const VaryChoices& choices, const LogoAssets& assets) {
    const LogoCode original = ReadCode(choices.Code);
    const Result<uint32_t> parts = ParseVaryParts(choices.Parts);
    if (!parts) throw CallError(CallErrorKind::BadValue, "parts: " + parts.Error());
    // The limit also keeps `count + 1` in the loop below far from overflow: at most 100001.
    const int32_t count = CheckedCount(choices.Count, 100000);
    Result<std::u16string> title = TitleFromUtf8(choices.Title);
    if (!title) throw CallError(CallErrorKind::BadValue, "title: " + title.Error());

    // The plan of `glyphmint-cli vary` for one title: job 1 the original,
    // job v + 1 its variation v.
    const JobPlan jobs(
        VariationPlanChoices(choices.Seed, count, {std::move(*title)}, original, *parts, FaceOptions{}, assets.Palette));

    // Assets loaded by LoadLogoAssets carry the folder's catalogue; others
    // get one for these codes.
    std::optional<FontCatalogue> ownFonts;
    const FontCatalogue* fonts = assets.Fonts.get();
    // The loaded catalogue serves only if it was made for this very folder. `ownFonts` is declared
    // outside the branch because `fonts` may point into it until the last code is made.
    if (!fonts || fonts->FontsDir() != assets.FontsDir) fonts = &ownFonts.emplace(assets.FontsDir);
    std::vector<std::string> codes;
    codes.reserve(static_cast<size_t>(count));
    // Job 1 is the original and is left out: a count of 11 reads jobs 2 to 12 and gives 11 codes.
    for (int32_t number = 2; number <= count + 1; ++number) codes.push_back(PlannedCode(jobs.Job(number), *fonts));
    return codes;
}

} // namespace glyphmint::python

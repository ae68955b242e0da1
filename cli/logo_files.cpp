#include "cli/logo_files.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "render/output.h"
#include "text/unicode.h"

namespace glyphmint::cli {

std::string IndexedName(int32_t number, int32_t count, const std::string& code, int32_t scale) {
    std::string digits = std::to_string(number);
    const size_t width = std::max<size_t>(3, std::to_string(count).size());
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    // The code holds only digits, '.', '-' and the gap flags: safe in a name.
    return digits + "_" + code + "_" + std::to_string(scale) + "x.png";
}

namespace {

std::string CodePoint(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

void AddOnce(std::vector<std::string>& list, std::string item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

// What the render of one scale could not draw as asked, and what the user
// should be told about the fonts folder.
void Collect(const LogoImage& image, const LogoAssets& assets, int32_t scale, const std::string& command,
             JobOutcome& outcome) {
    for (char32_t c : image.MissingGlyphs) AddOnce(outcome.Losses, "missing glyph " + CodePoint(c));
    for (const WordGeometry& word : image.Words) {
        if (!word.Fitted) {
            AddOnce(outcome.Losses, "word " + std::to_string(word.Position + 1) + " '" + Utf16ToUtf8(word.Text) +
                                        "' does not keep the margin at scale " + std::to_string(scale));
        }
    }
    if (image.NoFontFound) {
        AddOnce(outcome.Notices,
                "glyphmint: no .ttf file in '" + assets.FontsDir + "'; words are drawn in the built-in font");
    }
    if (image.FontUnusable) {
        AddOnce(outcome.Notices, command + ": warning: '" + assets.FontsDir + image.FontFile +
                                     "' is not a usable font; words are drawn in the built-in font");
    }
}

} // namespace

JobRendererFactory LogoFileRenderer(const LogoAssets& assets, const std::string& command) {
    auto shared = std::make_shared<const LogoAssets>(assets);
    return [shared, command]() -> JobRenderer {
        // Renders only read the assets; each worker has a scratch of its own.
        auto scratch = std::make_shared<RenderScratch>();
        return [shared, scratch, command](const BatchJob& job) {
            JobOutcome outcome;
            LogoRequest request;
            request.Title = job.Title;
            request.Settings = job.Settings;
            for (size_t s = 0; s < job.Scales.size(); ++s) {
                request.Scale = job.Scales[s];
                const LogoImage image = RenderLogoImage(request, *shared, *scratch);
                Collect(image, *shared, job.Scales[s], command, outcome);
                if (!WriteLogoFile(job.Paths[s], image.Pixels, job.Title, job.Settings, image.FontFile,
                                   outcome.Error)) {
                    return outcome;
                }
                outcome.FontFile = image.FontFile;
            }
            return outcome;
        };
    };
}

void PrintFileLines(const BatchJob& job, const JobOutcome&) {
    for (const std::string& path : job.Paths) {
        std::cout << path << "\t" << PrintableTitle(job.Title) << "\t" << job.Code << "\n";
    }
    std::cout << std::flush;
}

} // namespace glyphmint::cli

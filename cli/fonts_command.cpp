// glyphmint-cli fonts: the faces a logo may be drawn in. The fonts folder's
// fonts come first, in the listing order the settings' font index counts
// them in, each with its index; then the fallback faces in the order a
// character is looked for in them. --covering keeps only the faces that have
// every character of a text, to find one that draws a title whole.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "platform/font.h"
#include "render/assets.h"
#include "render/fallback_face_names.h"
#include "render/font_catalogue.h"
#include "text/title_list.h"
#include "text/unicode.h"

namespace glyphmint::cli {

namespace {

struct FontsOptions {
    std::string FontsDir; // both set by AddFontFolderOptions
    std::string FallbackDir;
    std::string Covering;
    bool HasCovering = false;
};

struct Face {
    std::string Path;
    std::string Name;
    int32_t Index = 0; // FontIndex's count in the fonts folder, 0 for a fallback face
};

// The size a face is opened at to ask for its glyphs: any size the face
// takes answers alike.
constexpr int32_t ProbeSize = 32;

// The characters of `needed` that the face lacks: all of them when it does
// not load.
std::u32string Lacking(const Face& face, const std::u32string& needed) {
    if (needed.empty()) return {};
    const std::unique_ptr<Font> font = Font::Load(face.Path, ProbeSize);
    if (!font) return needed;
    std::u32string lacking;
    for (const char32_t code : needed) {
        if (!font->Has(code)) lacking += code;
    }
    return lacking;
}

void Run(const FontsOptions& options) {
    const std::string fontsDir = WithSlash(options.FontsDir);
    const std::string fallbackDir = WithSlash(options.FallbackDir);
    std::vector<Face> faces;
    const FontCatalogue catalogue(fontsDir);
    int32_t index = 0;
    for (const std::string& name : catalogue.TrueTypeNames()) faces.push_back({fontsDir + name, name, ++index});
    // A fallback face is only searched under its own name: others in the
    // folder are never drawn from.
    for (const std::string_view name : FallbackFaceNames) {
        if (HasFontFile(fallbackDir, std::string(name))) faces.push_back({fallbackDir + std::string(name), std::string(name), 0});
    }

    const std::u32string needed = options.HasCovering ? CharactersToCover(Utf8ToUtf16(options.Covering)) : U"";
    std::u32string lackedByAll = needed;
    size_t shown = 0;
    for (const Face& face : faces) {
        if (options.HasCovering) {
            const std::u32string lacking = Lacking(face, needed);
            std::u32string still;
            for (const char32_t code : lackedByAll) {
                if (lacking.find(code) != std::u32string::npos) still += code;
            }
            lackedByAll = still;
            if (!lacking.empty()) continue;
        }
        ++shown;
        // Names are shown, not obeyed: control characters in one become
        // spaces so that it keeps its line.
        const std::string name = PrintableTitle(Utf8ToUtf16(face.Name));
        if (face.Index > 0) {
            std::cout << face.Index << "\t" << name << "\n";
        } else {
            std::cout << "-\t" << name << "\t(fallback)\n";
        }
    }
    std::cout << std::flush;
    if (faces.empty()) {
        FailWork("no .ttf file in '" + fontsDir + "' or fallback face in '" + fallbackDir + "'");
    }
    if (shown == 0) {
        std::string message = "no face in '" + fontsDir + "' or '" + fallbackDir + "' has every character of \"" +
                              options.Covering + "\"";
        if (!lackedByAll.empty()) {
            message += "; none has";
            for (size_t i = 0; i < lackedByAll.size(); ++i) {
                message += (i == 0 ? " " : ", ") + CodePointName(lackedByAll[i]);
            }
        }
        FailWork(message);
    }
}

void DefineFontsCommand(CLI::App* sub) {
    auto options = std::make_shared<FontsOptions>();
    sub->footer(
        "One line a face on standard output. The fonts of the fonts folder come first, in the order the\n"
        "settings' font index counts them (the folder's listing order, which differs between file systems):\n"
        "index<TAB>file name. Then the fallback faces, in the order a character a font lacks is looked for in\n"
        "them: -<TAB>file name<TAB>(fallback).\n"
        "--covering TEXT lists only the faces that have every character of TEXT (spaces, joiners and other\n"
        "characters that draw nothing aside); when none has, the command says which characters no face has.\n"
        "Exit status: 0 a face was listed, 1 no face was (none in the folders, or none covers TEXT), 2 bad\n"
        "arguments.");
    AddFontFolderOptions(*sub, options->FontsDir, options->FallbackDir);
    CLI::Option* covering =
        sub->add_option("--covering", options->Covering,
                        "list only the faces that have every character of this UTF-8 text; no control characters")
            ->check(CLI::Validator(
                [](std::string& text) {
                    if (const std::string controls = TitleControlCharacters(Utf8ToUtf16(text), "character");
                        !controls.empty()) {
                        FailUsage("--covering cannot hold control characters: " + controls);
                    }
                    return std::string();
                },
                ""));
    OnRun(*sub, [options, covering] {
        options->HasCovering = covering->count() > 0;
        Run(*options);
    });
}

} // namespace

const CommandDefinition FontsCommand{"fonts", "List the fonts and fallback faces logos are drawn in.",
                                     DefineFontsCommand};

} // namespace glyphmint::cli

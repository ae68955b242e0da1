// One logo for the Python module: rendered from a title and a code, encoded
// or saved as its PNG file.
//
// `glyphmint.render(title, code, scale)` is `glyphmint-cli render --title T
// --settings CODE --scale S --output -`: the same job from the job plan,
// the faces the code names and no search for others, the same pixels, and
// png bytes identical to what that command writes. Renders on several
// threads at once each use a scratch of their own thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/labels.h"
#include "python/calls/rgba_image.h"
#include "render/losses.h"
#include "render/output.h"
#include "render/renderer.h"

namespace glyphmint::python {

struct RenderedLogo {
    RgbaImage Pixels;
    LogoTag Tag;         // title, settings, faces and style as its file remembers them
    int32_t Scale = 1;
    std::string Code;    // the code that draws it again: font and style suffixes included
    std::string FontFile; // the font that drew, BuiltInFontName for the built-in one
    // Its words and characters as a dataset's label holds them
    // (dataset/labels.h), with the image number 1.
    dataset::ImageLabel Label;
    LogoLosses Losses;
    std::string LossText; // DescribeLosses: "" when nothing was lost
};

// The render scratch of the calling thread, made on its first render.
RenderScratch& ThreadScratch();

// Throws CallError: BadValue for a title, code or scale (1 to 8, and a
// frame within the renderer's limits) that cannot be drawn; MissingFile
// when a face the code names is in neither folder of `assets`.
RenderedLogo RenderCode(const LogoAssets& assets, std::string_view titleUtf8, std::string_view code, int32_t scale);

// The logo's PNG file, byte for byte what `glyphmint-cli render ... --output
// -` writes: its pixels with the text chunks of its title and code.
std::vector<uint8_t> EncodeLogo(const RenderedLogo& logo);

// The file at `path`, written by the core's one writer: never replacing a
// file unless `replace`. Throws CallError FileExists when the name is taken
// and FileSystem for any other failure.
void SaveLogo(const RenderedLogo& logo, const std::string& path, bool replace);

} // namespace glyphmint::python

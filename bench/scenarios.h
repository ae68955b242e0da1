// The benchmark's scenarios, each a complete piece of work that a click in
// the desktop program does, runnable on either render path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/renderer.h"

namespace glyphmint::bench {

struct BenchSetup {
    std::string FontsDir;    // ends in '/'
    std::string PalettePath;
    std::string OutputDir;   // scratch folder for saved logos, ends in '/'
    std::u16string Title;
    std::string SettingsCode;
    std::string FallbackDir; // ends in '/'; the installed fallback faces
    bool FallbackSearch = false; // as a new render from drawn settings searches them
};

// What the desktop program holds for its renders: palette loaded, settings
// from the setup's code, the last preview kept.
struct BenchState {
    LogoAssets Assets;
    LogoRequest Request;
    RandomGenerator Random;
    std::string OutputDir;
    int32_t RenderCounter = 0;
    Pixmap Preview;
};

BenchState MakeBenchState(const BenchSetup& setup, RenderPath path);

// The preview a click re-renders: scale 2, kept as the preview, not saved.
void RenderPreview(BenchState& state, RenderScratch& scratch);
// "HD Logo": scales 8, 4 and 1, each saving its file.
void RenderHdLogo(BenchState& state, RenderScratch& scratch);
// "HD Random": ten logos of fresh random settings, each at scales 8, 4 and
// 1 from the same settings, saving every file.
void RenderHdRandom(BenchState& state, RenderScratch& scratch);

// The three logos of an HD Logo sequence, rendered without saving.
std::vector<Pixmap> RenderHdLogoPixmaps(const BenchSetup& setup);
// Encodes logos as glyphmint-cli saves them, one encoder kept across them,
// into memory (no file system).
void EncodeLogos(const std::vector<Pixmap>& logos);

} // namespace glyphmint::bench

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
};

// A LogoState as the desktop program holds it: palette loaded, the preview
// made, CurrentSettings from the setup's code.
LogoState MakeBenchState(const BenchSetup& setup, RenderPath path);

// The preview a click re-renders: RenderLogo(2, 0, 0).
void RenderPreview(LogoState& state, Canvas& canvas);
// "HD Logo": RenderLogo at scales 8, 4 and 1, each saving its file.
void RenderHdLogo(LogoState& state, Canvas& canvas);
// "HD Random": ten logos of fresh random settings, each at scales 8 (mode
// 1), 4 and 1 (mode 2), saving every file.
void RenderHdRandom(LogoState& state, Canvas& canvas);

// The three logos of an HD Logo sequence, rendered without saving.
std::vector<Pixmap> RenderHdLogoPixmaps(const BenchSetup& setup);
// Encodes logos as saving does, into memory (no file system).
void EncodeLogos(const std::vector<Pixmap>& logos);

} // namespace glyphmint::bench

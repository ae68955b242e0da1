#include "app/desktop_render.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "render/logo_memory.h"
#include "render/losses.h"
#include "render/output.h"
#include "text/unicode.h"

namespace glyphmint {

void RenderLogo(LogoState& state, Canvas& canvas, const RenderHost& host, int32_t scale, Saving saving,
                RenderMode mode) {
    SettingsVector& settings = state.WorkingSettings;
    if (mode == RenderMode::Current) settings = state.CurrentSettings;
    state.Random.SeedRandomFromClock(host.Clock());
    if (mode == RenderMode::Random) RandomiseSettings(settings, state.Random);

    scale = std::clamp(scale, 1, 8);
    state.FrameWidth = scale * 256;
    state.FrameHeight = scale * 128;
    // Free the old logo before the new one exists: at scale 8 each is 8 MB.
    state.LogoPixmap.Release();

    LogoRequest request;
    request.Title = state.Title;
    request.Settings = settings;
    request.Scale = scale;
    request.Path = state.Path;
    LogoAssets assets;
    assets.Palette = state.Palette;
    assets.FontsDir = state.FontsDir;

    const bool straightforward = state.Path == RenderPath::Straightforward;
    const bool shown = saving == Saving::SaveWithProgress && static_cast<bool>(host.Present);
    RenderObserver observer;
    observer.GoOn = [&host, &state] {
        if (!host.EscapeHeld || !host.EscapeHeld()) return true;
        state.EndRequested = true;
        return false;
    };
    // The counter is drawn after the word went into the logo, so it never
    // enters it. Unless it is presented now, the next clear removes it before
    // anything can show it, so the fast path draws it only to present it (and
    // loads ladder slot 1 only then); the straightforward path always does.
    const std::u16string counter = Utf8ToUtf16(std::to_string(state.RenderCounter));
    observer.WordDone = [&](Canvas& surface, const FontLadder& ladder) {
        if (!shown && !straightforward) return;
        surface.SelectFont(ladder.At(1));
        surface.SetColour(255, 255, 255);
        surface.DrawText(counter, 10, 10);
        if (shown) host.Present(surface);
    };

    RenderScratch scratch(canvas);
    LogoImage image = RenderLogoImage(request, assets, scratch, &observer);
    if (image.Status == RenderStatus::Stopped) {
        state.LogoPixmap = Pixmap(state.FrameWidth, state.FrameHeight, 0);
        return;
    }

    state.LogoPixmap = std::move(image.Pixels);
    state.LastFontFile = image.FontFile;
    state.LastLosses = LossesOf(image);
    state.WordCount = static_cast<int32_t>(image.Words.size());
    state.TitleWords.assign(image.Words.size(), std::u16string());
    state.LayerOrder.assign(image.Words.size(), 0);
    for (const WordGeometry& word : image.Words) {
        state.TitleWords[static_cast<size_t>(word.Position)] = word.Text;
        state.LayerOrder[static_cast<size_t>(word.Layer)] = word.Position;
    }
    for (const FontNotice& notice : image.Notices) {
        if (notice.Kind != FontNoticeKind::NoFontInFolder || state.NoFontReported) continue;
        // A batch would otherwise repeat this for every logo and scale.
        state.NoFontReported = true;
        std::fprintf(stderr, "glyphmint: %s\n", DescribeFontNotice(notice).c_str());
    }

    if (state.MakePreview) {
        state.PreviewImage.Release();
        state.PreviewImage = state.LogoPixmap;
    }
    if (saving == Saving::SaveWithProgress && SaveLogo(state, scale) && host.Saved) host.Saved(state.LastSavedPath);
    if (host.Sleep) host.Sleep(50);
}

bool SaveLogo(LogoState& state, int32_t scale) {
    state.LastSavedPath.clear();
    state.LastSaveError.clear();
    std::string path = LogoFileName(state.OutputDir, state.StartupStamp, state.RenderCounter, scale);
    // The folder is never created here. Its absence is the one failure a
    // user causes on purpose (no Output/, no files), so it is told once and
    // not once per logo of a batch.
    if (!IsDirectory(state.OutputDir)) {
        state.LastSaveError = "cannot save " + path + ": there is no folder " + state.OutputDir;
        if (!state.MissingOutputReported) {
            std::fprintf(stderr, "glyphmint: %s; logos are not saved until it is created\n",
                         state.LastSaveError.c_str());
            state.MissingOutputReported = true;
        }
        return false;
    }
    const Result<std::vector<uint8_t>> bytes =
        EncodeLogoFile(state.LogoPixmap, LogoTag{state.Title, state.WorkingSettings, state.LastFontFile, Style{}},
                       ImageFormat::Png,
                       state.Path == RenderPath::Straightforward ? LogoEncoding::Plain : LogoEncoding::Fast);
    // A taken name moves the counter on, and the other scales of the logo
    // follow it: nothing is replaced.
    const Result<std::string> written =
        bytes ? WriteLogoAtFreeCounter(*bytes, state.OutputDir, state.StartupStamp, state.RenderCounter, scale)
              : Result<std::string>(Fail(path + ": " + bytes.Error()));
    if (!written) {
        // The writer's message names the path and the system's reason; its
        // temporary file is already gone and an older file of that name is
        // left as it was.
        state.LastSaveError = written.Error();
        std::fprintf(stderr, "glyphmint: logo not saved: %s\n", written.Error().c_str());
        return false;
    }
    state.LastSavedPath = *written;
    state.MissingOutputReported = false;
    return true;
}

} // namespace glyphmint

#include "render/output.h"

#include <png.h>

#include <cstdio>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/png_io.h"

namespace glyphmint {

std::string LogoFileName(const std::string& outputDir, const std::string& stamp, int32_t counter, int32_t scale) {
    // At least three digits, never fewer: cutting the counter to its last
    // three digits would give counter 1007 the name of counter 7 and replace
    // that logo. The magnitude is taken in unsigned so INT32_MIN has one too.
    const uint32_t magnitude = counter < 0 ? 0u - static_cast<uint32_t>(counter) : static_cast<uint32_t>(counter);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    if (counter < 0) digits.insert(0, 1, '-');
    return outputDir + stamp + "_" + digits + "_" + std::to_string(scale) + ".png";
}

PngWriteOptions LogoPngOptions() {
    PngWriteOptions options;
    options.Filters = PNG_FILTER_UP;
    return options;
}

bool SaveLogo(LogoState& state, int32_t scale) {
    state.LastSavedPath.clear();
    state.LastSaveError.clear();
    const std::string path = LogoFileName(state.OutputDir, state.StartupStamp, state.RenderCounter, scale);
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
    std::string error;
    const PngWriteOptions options = state.Path == RenderPath::Straightforward ? PngWriteOptions{} : LogoPngOptions();
    if (!WritePngFile(path, state.LogoPixmap, error, options)) {
        // The writer's message names the path and the system's reason; its
        // temporary file is already gone and an older file of that name is
        // left as it was.
        state.LastSaveError = error;
        std::fprintf(stderr, "glyphmint: logo not saved: %s\n", error.c_str());
        return false;
    }
    state.LastSavedPath = path;
    state.MissingOutputReported = false;
    return true;
}

std::string StartupStampFrom(const std::string& date, const std::string& time) {
    std::string stamp = date + time;
    for (char& ch : stamp) {
        if (ch == ':' || ch == '-') ch = ' ';
    }
    return stamp;
}

std::string MakeStartupStamp() { return StartupStampFrom(FormatLocalTime("%d %b %Y"), FormatLocalTime("%H:%M:%S")); }

} // namespace glyphmint

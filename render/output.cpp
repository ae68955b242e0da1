#include "render/output.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/png_io.h"

namespace glyphmint {

std::string LogoFileName(const std::string& outputDir, const std::string& stamp, int32_t counter, int32_t scale) {
    // Only the last three digits are kept, so from 1000 on the names of
    // earlier saves come round again.
    const std::string padded = "000000" + std::to_string(counter);
    return outputDir + stamp + "_" + padded.substr(padded.size() - 3) + "_" + std::to_string(scale) + ".png";
}

bool SaveLogo(LogoState& state, int32_t scale) {
    state.LastSavedPath.clear();
    const std::string path = LogoFileName(state.OutputDir, state.StartupStamp, state.RenderCounter, scale);
    // The writer goes through a temporary file beside the target, which fails
    // when the folder is missing; the folder is never created here.
    std::string error;
    if (!WritePngFile(path, state.LogoPixmap, error)) return false;
    state.LastSavedPath = path;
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

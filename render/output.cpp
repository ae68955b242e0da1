#include "render/output.h"

#include <png.h>

#include "platform/clock.h"
#include "render/logo_memory.h"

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
    options.Deflater = PngDeflater::Libdeflate;
    options.LibdeflateLevel = LogoLibdeflateLevel;
    return options;
}

bool WriteLogoFile(const std::string& path, const Pixmap& pixels, const std::u16string& title,
                   const SettingsVector& settings, const std::string& fontFile, std::string& error,
                   bool plainFilters) {
    PngWriteOptions options = plainFilters ? PngWriteOptions{} : LogoPngOptions();
    options.Texts = LogoTexts(title, settings, fontFile);
    return WritePngFile(path, pixels, error, options);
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

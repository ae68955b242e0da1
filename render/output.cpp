#include "render/output.h"

#include <png.h>

#include "platform/clock.h"
#include "render/logo_memory.h"
#include "render/renderer.h"

namespace glyphmint {

std::string LogoFileName(const std::string& outputDir, const std::string& stamp, int32_t counter, int32_t scale) {
    // At least three digits, never fewer: cutting the counter to its last
    // three digits would give counter 1007 the name of counter 7 and replace
    // that logo. The magnitude is taken in unsigned so INT32_MIN has one too.
    const uint32_t magnitude = counter < 0 ? 0u - static_cast<uint32_t>(counter) : static_cast<uint32_t>(counter);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    if (counter < 0) digits.insert(0, 1, '-');
    return outputDir + stamp + "_" + digits + "_" + std::to_string(scale) + std::string(FileExtension(ImageFormat::Png));
}

std::string TitleSlug(const std::u16string& title) {
    // U+00C0 to U+00FF as plain letters; "" for the two signs among them.
    static const char* const Latin1Letters[64] = {
        "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
        "D", "N", "O", "O", "O", "O", "O", "",  "O", "U", "U", "U", "U", "Y", "TH", "ss",
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
        "d", "n", "o", "o", "o", "o", "o", "",  "o", "u", "u", "u", "u", "y", "th", "y",
    };
    constexpr size_t Longest = 24;
    std::string slug;
    bool gap = false;
    for (const char16_t ch : title) {
        std::string piece;
        if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9')) {
            piece = static_cast<char>(ch);
        } else if (ch >= 0xC0 && ch <= 0xFF) {
            piece = Latin1Letters[ch - 0xC0];
        }
        if (piece.empty()) {
            gap = !slug.empty();
            continue;
        }
        if (gap) slug += '-';
        gap = false;
        slug += piece;
        if (slug.size() > Longest) break;
    }
    if (slug.size() > Longest) {
        // Cut at the last dash when the cut would split a word, unless that
        // leaves too little.
        const size_t dash = slug.rfind('-', Longest);
        const bool splitsWord = slug[Longest] != '-';
        slug.resize(splitsWord && dash != std::string::npos && dash >= Longest / 2 ? dash : Longest);
        while (!slug.empty() && slug.back() == '-') slug.pop_back();
    }
    return slug.empty() ? "untitled" : slug;
}

PngWriteOptions LogoPngOptions() {
    PngWriteOptions options;
    options.Filters = PNG_FILTER_UP; // what zlib is given when compared with this writer
    options.Deflater = PngDeflater::Libdeflate;
    options.LibdeflateLevel = LogoLibdeflateLevel;
    options.RowFilter = PngRowFilter::Up;
    options.ClearRowsApart = true;
    return options;
}

std::string_view FileExtension(ImageFormat format) {
    switch (format) {
    case ImageFormat::Png:
        return ".png";
    }
    return ".png"; // not reached: every format has its case
}

namespace {

Result<std::vector<uint8_t>> EncodePngLogo(PngEncoder& encoder, const Pixmap& pixels, const std::optional<LogoTag>& tag,
                                           LogoEncoding encoding) {
    PngWriteOptions options = encoding == LogoEncoding::Plain ? PngWriteOptions{} : LogoPngOptions();
    if (tag) options.Texts = LogoTexts(tag->Title, tag->Settings, tag->FontFile, tag->Look, tag->FallbackFaces);
    return encoder.Write(pixels, options);
}

} // namespace

Result<std::vector<uint8_t>> EncodeLogoFile(LogoEncoder& encoder, const Pixmap& pixels,
                                            const std::optional<LogoTag>& tag, ImageFormat format,
                                            LogoEncoding encoding) {
    switch (format) {
    case ImageFormat::Png:
        return EncodePngLogo(encoder.Png, pixels, tag, encoding);
    }
    return Fail("unknown image format"); // not reached: every format has its case
}

Result<std::vector<uint8_t>> EncodeLogoFile(const Pixmap& pixels, const std::optional<LogoTag>& tag,
                                            ImageFormat format, LogoEncoding encoding) {
    LogoEncoder encoder;
    return EncodeLogoFile(encoder, pixels, tag, format, encoding);
}

Status WriteLogoBytes(const std::string& path, const std::vector<uint8_t>& bytes, bool replace) {
    if (replace) return WriteFileAtomically(path, bytes.data(), bytes.size());
    const Result<WriteOutcome> written = WriteNewFile(path, bytes.data(), bytes.size());
    if (!written) return Fail(written.Error());
    if (*written == WriteOutcome::Taken) return Fail(path + " exists");
    return {};
}

Status WriteLogoFile(LogoEncoder& encoder, const std::string& path, const Pixmap& pixels, const LogoTag& tag,
                     bool replace, LogoEncoding encoding) {
    Result<std::vector<uint8_t>> bytes = EncodeLogoFile(encoder, pixels, tag, ImageFormat::Png, encoding);
    if (!bytes) return Fail(path + ": " + bytes.Error());
    return WriteLogoBytes(path, *bytes, replace);
}

Status WriteLogoFile(const std::string& path, const Pixmap& pixels, const LogoTag& tag, bool replace,
                     LogoEncoding encoding) {
    LogoEncoder encoder;
    return WriteLogoFile(encoder, path, pixels, tag, replace, encoding);
}

Result<std::string> WriteLogoAtFreeCounter(const std::vector<uint8_t>& bytes, const std::string& outputDir,
                                           const std::string& stamp, int32_t& counter, int32_t scale) {
    // A name is taken when another run started in the same second, or the
    // user kept a file of that name: both stay, and this logo takes the next
    // number. The bound only keeps a folder full of names from looping long.
    constexpr int32_t MostCounters = 1000000;
    std::string path;
    for (int32_t tried = 0; tried < MostCounters; ++tried) {
        path = LogoFileName(outputDir, stamp, counter, scale);
        const Result<WriteOutcome> written = WriteNewFile(path, bytes.data(), bytes.size());
        if (!written) return Fail(written.Error());
        if (*written == WriteOutcome::Written) return path;
        counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u); // wraps, never overflows
    }
    return Fail("cannot save " + path + ": no free file name in " + std::to_string(MostCounters) + " counters");
}

std::string StartupStampFrom(const std::string& date, const std::string& time) {
    std::string stamp = date + time;
    for (char& ch : stamp) {
        if (ch == ':' || ch == '-') ch = ' ';
    }
    return stamp;
}

std::string MakeStartupStamp() { return StartupStampFrom(FormatLocalTime("%d %b %Y"), FormatLocalTime("%H:%M:%S")); }

LogoTag TagFor(const std::u16string& title, const SettingsVector& settings, const LogoImage& image) {
    return LogoTag{title, settings, image.FontFile, image.Look, image.FallbackFaces};
}

} // namespace glyphmint

// Output files: the names of saved logos and the PNG writing.
//
// A saved logo is "<outputDir><stamp>_<counter>_<scale>.png": the counter in
// decimal with at least three digits ("000" to "999", then "1000", ...), so
// that no save of a run takes the name of an earlier one; the scale is the
// clamped render scale. The file is an 8-bit RGBA PNG written through the
// platform's atomic writer (a temporary name inside the output folder,
// renamed over the final name only when complete), so a failed save leaves
// no partial file. The output folder is never created.
//
// Every logo file carries text chunks that remember its title, settings
// code and font file (render/logo_memory.h), whichever front end wrote it.
//
// No save replaces a file: when the name is taken (by another run started
// in the same second, say), the counter moves on to the next free name, and
// the check and the write are one step of the file system (WriteNewFile).
//
// Every row is filtered with Up (the standard filter method's filter 2).
// Encoding is most of the time a saving render takes. Over random logos at
// scales 4 and 8, libpng's adaptive choice took about 2.3 times as long as
// Up for files 1 to 4 % smaller; Sub took as long as Up but made files a
// quarter larger.
//
// The filtered rows are compressed by libdeflate at LogoLibdeflateLevel
// rather than by zlib's stream at level 5 (which the straightforward path
// keeps): see the constant for the measurement behind the level.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/png_io.h"
#include "platform/pixmap.h"
#include "platform/result.h"
#include "state/settings.h"
#include "state/style.h"

namespace glyphmint {

std::string LogoFileName(const std::string& outputDir, const std::string& stamp, int32_t counter, int32_t scale);

// A short form of a title for file names: ASCII letters and digits as they
// are, the Latin-1 letters as their plain letters ("é" e, "ß" ss), every run
// of anything else one '-', no '-' at either end, at most 24 characters (cut
// at a dash where one is near), "untitled" when nothing is left. So no title
// can make a name that leaves its folder, hides, or holds a control
// character.
std::string TitleSlug(const std::u16string& title);

// The libdeflate level of saved logos. Measured with `glyphmint-bench
// --encoder-levels 16 --levels 4 7` (48 logos of random settings at widths
// 256, 1024 and 2048; sizes and CPU times as fractions of zlib level 5 on the
// same Up-filtered rows, the two timed in turn, on a shared machine):
//
//   level   files larger   largest file   median file   time of all 48
//     4          36            1.057          1.015          0.46
//     5          19            1.038          0.994          0.45
//     6           5            1.009          0.956          0.49 to 0.53
//     7           0            0.998          0.931          0.61 to 0.63
//
// No level is both no larger on every logo and half zlib's time. 6 is: it
// halves the time and makes files 4 % smaller in the median, and the few it
// makes larger grow by under 1 %. 7 never grows a file but saves little
// time on logos with large shadows (0.88 of zlib's on the benchmark's logo,
// against 0.59 for 6); 8 and above take longer than zlib.
constexpr int LogoLibdeflateLevel = 6;

// How logos are written: Up on every row, compressed by libdeflate at
// LogoLibdeflateLevel.
PngWriteOptions LogoPngOptions();

// The formats a logo file can be written in. Every file goes through
// EncodeLogoFile, so a second format is one more case there and here.
enum class ImageFormat { Png };
// The file name extension of the format, with its dot: ".png".
std::string_view FileExtension(ImageFormat format);

// What a logo file says about itself: the text chunks of its title, its
// settings code (with the style's suffix) and the font file that drew it.
struct LogoTag {
    std::u16string Title;
    SettingsVector Settings;
    std::string FontFile; // bare name, "" for the built-in font
    Style Look;
    std::vector<std::string> FallbackFaces = {}; // the faces that drew what FontFile lacks, named in the code
};

// How the image data is compressed: Fast is LogoPngOptions; Plain leaves the
// row filters to libpng and compresses with zlib, as the straightforward
// render path does.
enum class LogoEncoding { Fast, Plain };

// What encoding keeps from one file to the next: a command, batch worker or
// server that saves many logos keeps one (one a thread), so that each file
// after the first reuses the compressors and the buffers of filtered rows
// and compressed data, pages already in memory, instead of allocating them
// afresh. Its buffers keep the size of the largest logo it encoded until it
// goes. The desktop program keeps none: a render's temporary memory is gone
// by the time the render returns.
struct LogoEncoder {
    PngEncoder Png;
};

// The one door for the bytes of a logo file (and of any other image the
// program writes, such as a contact sheet, which has no tag): `pixels` in
// `format`, carrying `tag`'s text chunks when there is one. The bytes are
// the same whichever encoder makes them.
Result<std::vector<uint8_t>> EncodeLogoFile(LogoEncoder& encoder, const Pixmap& pixels,
                                            const std::optional<LogoTag>& tag, ImageFormat format = ImageFormat::Png,
                                            LogoEncoding encoding = LogoEncoding::Fast);
// The same through an encoder of its own, gone on return.
Result<std::vector<uint8_t>> EncodeLogoFile(const Pixmap& pixels, const std::optional<LogoTag>& tag,
                                            ImageFormat format = ImageFormat::Png,
                                            LogoEncoding encoding = LogoEncoding::Fast);

// Writes encoded bytes at `path` atomically. Without `replace` an existing
// file is never replaced (WriteNewFile): a taken name fails with "PATH
// exists". With it (--force, or a folder the command owns) an older file of
// that name is replaced whole, or left as it was on failure.
Status WriteLogoBytes(const std::string& path, const std::vector<uint8_t>& bytes, bool replace);

// EncodeLogoFile, then WriteLogoBytes; the message of an encoding failure
// names the path.
Status WriteLogoFile(LogoEncoder& encoder, const std::string& path, const Pixmap& pixels, const LogoTag& tag,
                     bool replace, LogoEncoding encoding = LogoEncoding::Fast);
Status WriteLogoFile(const std::string& path, const Pixmap& pixels, const LogoTag& tag, bool replace,
                     LogoEncoding encoding = LogoEncoding::Fast);

// Writes encoded bytes under LogoFileName(outputDir, stamp, counter, scale),
// or, when that name is taken, under the first free name with a higher
// counter; `counter` becomes the one used. The written file's path, or why
// nothing was written (or that no free name was found in a million
// counters).
Result<std::string> WriteLogoAtFreeCounter(const std::vector<uint8_t>& bytes, const std::string& outputDir,
                                           const std::string& stamp, int32_t& counter, int32_t scale);

// The start-up stamp from a date formatted "%d %b %Y" and a time formatted
// "%H:%M:%S": joined without a gap, every ':' and '-' made a space, e.g.
// "05 Mar 202414 07 09".
std::string StartupStampFrom(const std::string& date, const std::string& time);
// The same from the local date and time now.
std::string MakeStartupStamp();

} // namespace glyphmint

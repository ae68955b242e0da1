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
// How a logo's image data is compressed (LogoPngOptions): the fully
// transparent rows, most of a logo, are filtered None and their runs
// written as deflate blocks of the writer's own, which cost next to no time
// (platform/deflate_runs.h); every other row is filtered Up (the standard
// filter method's filter 2) and compressed by libdeflate at
// LogoLibdeflateLevel, not by zlib's stream at level 5, which the
// straightforward path keeps with libpng's own filter choice. Encoding is
// most of the time a saving render takes, and libdeflate spends about as
// long on a zero byte as on any other (8 MB of zeros: 21 ms), so what it is
// not given is what saves time. 0.1.0 filtered every row Up and gave all of
// them to libdeflate at level 6; no saved file is larger than that one.
//
// Measured with `glyphmint-bench --encoder-levels 48` (the HD Logo's three
// files; 48 logos of random settings at scales 1, 4 and 8; CPU time and
// bytes in total as fractions of 0.1.0's, the variants timed in turn, on a
// shared machine; "larger": files larger than 0.1.0's, of 3 and of 144):
//
//                                       HD Logo             random logos
//   variant                          time  size larger    time  size larger
//   Up, None on transparent rows, 6  1.00  0.996   0      0.99  0.971   0
//   least sum, 6                     1.33  1.063   2      1.27  1.007  48
//   transparent rows apart, Up, 4    0.67  1.075   2      0.51  1.052  70
//   transparent rows apart, Up, 5    0.79  1.027   2      0.54  1.022  52
//   transparent rows apart, Up, 6    0.89  0.995   0      0.60  0.968   0
//   transparent rows apart, Up, 7    1.22  0.967   0      0.74  0.922   0
//   ... apart, least sum, 6          1.22  1.062   2      0.87  1.004  43
//   ... apart, sparse rows at 3      0.90  0.999   1      0.61  0.976  15
//   ... apart, sparse rows at 5      0.91  0.997   1      0.61  0.973   5
//   zlib 5, libpng's filters         2.98  1.117   3      3.73  1.068  79
//
// "Least sum" is the usual heuristic (of None, Sub, Up and Paeth, each row
// the one whose bytes have the least sum of absolute values): its choosing
// costs time, and Up alone made the smaller file of most logos. "Sparse
// rows" compressed the stretches of rows at most a sixteenth drawn (those
// that compress well) at a lower level: their time goes mostly to their
// zeros, which a lower level spends as long on, while their size grows (64-
// row bands of the HD Logo's largest file came out 9 to 15 % larger at
// level 3, transparent-heavy ones too). Lower levels everywhere grow files
// as well; 7 grows none but costs more than writing the runs apart saves.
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

// The libdeflate level of saved logos' drawn rows: the lowest at which no
// file is larger than 0.1.0's (see the table above). Against zlib level 5
// on the same Up-filtered rows it had taken half the time for files 4 %
// smaller in the median.
constexpr int LogoLibdeflateLevel = 6;

// How logos are written: runs of transparent rows apart, the other rows Up
// and compressed by libdeflate at LogoLibdeflateLevel.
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

struct LogoImage;
// The tag of the file of a logo of `title` and `settings` drawn as `image`:
// the font, the faces and the style the render used.
LogoTag TagFor(const std::u16string& title, const SettingsVector& settings, const LogoImage& image);

} // namespace glyphmint

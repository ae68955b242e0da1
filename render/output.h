// Output files: the names of saved logos and the PNG writing.
//
// A saved logo is "<outputDir><stamp>_<counter>_<scale>.png": the counter in
// decimal with at least three digits ("000" to "999", then "1000", ...), so
// that no save of a run takes the name of an earlier one; the scale is the
// clamped render scale. The file is an 8-bit RGBA PNG written through the platform's atomic writer (a temporary name inside the output
// folder, renamed over the final name only when complete), so a failed save
// leaves no partial file. The output folder is never created.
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
#include <string>
#include <vector>

#include "platform/png_io.h"
#include "platform/pixmap.h"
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

// Writes one logo file atomically: `pixels` as an RGBA PNG with
// LogoPngOptions (or libpng's own filter choice when `plainFilters` is set,
// as the straightforward render path does) and the text chunks of `title`,
// `settings` (with the style's suffix) and `fontFile`. False with `error`
// naming the path and the reason when it fails; an older file of that name
// is then left as it was.
bool WriteLogoFile(const std::string& path, const Pixmap& pixels, const std::u16string& title,
                   const SettingsVector& settings, const std::string& fontFile, std::string& error,
                   bool plainFilters = false, const Style& style = Style{});

// Writes `image` under LogoFileName(outputDir, stamp, counter, scale), or,
// when that name is taken, under the first free name with a higher
// counter; `counter` becomes the one used. Returns false with `error` set
// when the file cannot be written (or no free name is found in a million
// counters); `path` is the written file's path.
bool WriteLogoAtFreeCounter(const Pixmap& image, const PngWriteOptions& options, const std::string& outputDir,
                            const std::string& stamp, int32_t& counter, int32_t scale, std::string& path,
                            std::string& error);
// The same with the file already encoded.
bool WriteEncodedLogoAtFreeCounter(const std::vector<uint8_t>& bytes, const std::string& outputDir,
                                   const std::string& stamp, int32_t& counter, int32_t scale, std::string& path,
                                   std::string& error);

// The start-up stamp from a date formatted "%d %b %Y" and a time formatted
// "%H:%M:%S": joined without a gap, every ':' and '-' made a space, e.g.
// "05 Mar 202414 07 09".
std::string StartupStampFrom(const std::string& date, const std::string& time);
// The same from the local date and time now.
std::string MakeStartupStamp();

} // namespace glyphmint

// Decoding: a PNG file of any colour type and depth into a pixmap.
#include <algorithm>

#include "platform/png_detail.h"

namespace glyphmint {

namespace png_detail {

bool ReadHeader(ReadJob& job, png_uint_32& width, png_uint_32& height) {
    png_set_read_fn(job.Png, &job.Source, ReadFromMemory);
    png_read_info(job.Png, job.Info);
    width = png_get_image_width(job.Png, job.Info);
    height = png_get_image_height(job.Png, job.Info);
    if (static_cast<uint64_t>(width) * height > MaxPngPixels) {
        std::snprintf(job.Error.Message, sizeof job.Error.Message, "image of %u x %u pixels is too large",
                      static_cast<unsigned>(width), static_cast<unsigned>(height));
        return false;
    }
    return true;
}

} // namespace png_detail

namespace {

using namespace png_detail;

struct DecodeJob : ReadJob {
    Pixmap Image;
    std::vector<png_bytep> Rows;
};

// The frame that calls setjmp: it declares no object with a destructor, and
// after a longjmp reads nothing but the job.
bool Decode(DecodeJob& job) {
    if (setjmp(png_jmpbuf(job.Png))) return false;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    if (!ReadHeader(job, width, height)) return false;

    const png_byte colourType = png_get_color_type(job.Png, job.Info);
    const png_byte bitDepth = png_get_bit_depth(job.Png, job.Info);
    const bool hasTransparency = png_get_valid(job.Png, job.Info, PNG_INFO_tRNS) != 0;
    if (bitDepth == 16) png_set_strip_16(job.Png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(job.Png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(job.Png);
    if (hasTransparency) png_set_tRNS_to_alpha(job.Png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(job.Png);
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTransparency) {
        png_set_filler(job.Png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(job.Png);
    png_read_update_info(job.Png, job.Info);
    if (png_get_rowbytes(job.Png, job.Info) != static_cast<size_t>(width) * 4u) {
        png_error(job.Png, "unexpected pixel layout after conversion");
    }

    // libpng writes the R, G, B, A bytes straight into the pixmap's words,
    // which are then turned into ARGB in place: no second image in memory.
    job.Image = Pixmap(static_cast<int32_t>(width), static_cast<int32_t>(height));
    job.Rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) {
        job.Rows[y] = reinterpret_cast<png_bytep>(job.Image.Row(static_cast<int32_t>(y)));
    }
    png_read_image(job.Png, job.Rows.data());
    png_read_end(job.Png, nullptr);
    return true;
}

void ConvertRgbaBytesToArgb(Pixmap& image) {
    for (uint32_t& word : image.Pixels) {
        unsigned char rgba[4];
        std::memcpy(rgba, &word, 4);
        word = MakeArgb(rgba[3], rgba[0], rgba[1], rgba[2]);
    }
}

} // namespace

Result<Pixmap> ReadPngMemory(const uint8_t* data, size_t size) {
    DecodeJob job;
    std::string error;
    if (!RunRead(job, data, size, Decode, error)) return Fail(error);
    ConvertRgbaBytesToArgb(job.Image);
    return std::move(job.Image);
}

Result<Pixmap> ReadPngFile(const std::string& path) { return ReadFileWith<Pixmap>(path, ReadPngMemory); }

} // namespace glyphmint

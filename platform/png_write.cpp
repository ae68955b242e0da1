// Encoding through libpng: RGBA files with zlib at level 5, grey files,
// and the choice between that and the fast writer.
#include <algorithm>

#include "platform/png_detail.h"

namespace glyphmint {

namespace {

using namespace png_detail;

struct EncodeJob {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    PngErrorText Error;
    const Pixmap* Image = nullptr;
    const GreyImage* Grey = nullptr; // set instead of Image for an 8-bit grey file
    int Filters = PngDefaultFilters;
    std::vector<uint8_t>* Out = nullptr;
    std::vector<uint8_t> Row;
    std::vector<png_text> Texts;

    EncodeJob() = default;
    EncodeJob(const EncodeJob&) = delete;
    EncodeJob& operator=(const EncodeJob&) = delete;
    ~EncodeJob() { png_destroy_write_struct(&Png, &Info); }
};

void AppendToVector(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool full = false;
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        full = true;
    }
    // Raised outside the handler: a longjmp must not leave a catch block.
    if (full) png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

// The frame that calls setjmp; same rules as Decode.
bool Encode(EncodeJob& job) {
    if (setjmp(png_jmpbuf(job.Png))) return false;
    png_set_write_fn(job.Png, job.Out, AppendToVector, FlushNothing);
    const int32_t width = job.Grey ? job.Grey->Width : job.Image->Width;
    const int32_t height = job.Grey ? job.Grey->Height : job.Image->Height;
    png_set_IHDR(job.Png, job.Info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 job.Grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_compression_level(job.Png, 5);
    if (job.Filters != PngDefaultFilters) png_set_filter(job.Png, PNG_FILTER_TYPE_BASE, job.Filters);
    if (!job.Texts.empty()) png_set_text(job.Png, job.Info, job.Texts.data(), static_cast<int>(job.Texts.size()));
    png_write_info(job.Png, job.Info);

    if (job.Grey) {
        for (int32_t y = 0; y < height; ++y) {
            std::copy_n(job.Grey->Values.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                        static_cast<size_t>(width), job.Row.data());
            png_write_row(job.Png, job.Row.data());
        }
        png_write_end(job.Png, nullptr);
        return true;
    }
    for (int32_t y = 0; y < job.Image->Height; ++y) {
        const uint32_t* src = job.Image->Row(y);
        uint8_t* dst = job.Row.data();
        for (int32_t x = 0; x < job.Image->Width; ++x, dst += 4) {
            dst[0] = static_cast<uint8_t>(RedOf(src[x]));
            dst[1] = static_cast<uint8_t>(GreenOf(src[x]));
            dst[2] = static_cast<uint8_t>(BlueOf(src[x]));
            dst[3] = static_cast<uint8_t>(AlphaOf(src[x]));
        }
        png_write_row(job.Png, job.Row.data());
    }
    png_write_end(job.Png, nullptr);
    return true;
}

// Sets up libpng for a prepared job and encodes it; `out` is left empty when
// that fails.
bool RunEncode(EncodeJob& job, std::vector<uint8_t>& out, std::string& error) {
    job.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job.Error, OnPngError, OnPngWarning);
    if (job.Png) job.Info = png_create_info_struct(job.Png);
    if (!job.Png || !job.Info) {
        error = "cannot set up the PNG encoder";
        return false;
    }
    if (!Encode(job)) {
        error = job.Error.Message;
        out.clear();
        return false;
    }
    return true;
}

} // namespace

PngEncoder::PngEncoder() = default;
PngEncoder::~PngEncoder() = default;
PngEncoder::PngEncoder(PngEncoder&&) noexcept = default;
PngEncoder& PngEncoder::operator=(PngEncoder&&) noexcept = default;

Result<std::vector<uint8_t>> PngEncoder::Write(const Pixmap& image, const PngWriteOptions& options) {
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Pixels.size() != static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height)) {
        return Fail("cannot encode an image of " + std::to_string(image.Width) + " x " + std::to_string(image.Height) +
                    " pixels");
    }
    std::string error;
    std::vector<PreparedText> texts;
    if (!PrepareTexts(options.Texts, texts, error)) return Fail(error);
    std::vector<uint8_t> out;
    if (options.Deflater == PngDeflater::Libdeflate) {
        if (!State) State.reset(NewLibdeflateState());
        if (!State) return Fail("out of memory");
        if (!EncodeWithLibdeflate(*State, image, texts, options, out, error)) return Fail(error);
        return out;
    }
    EncodeJob job;
    job.Texts = LibpngTexts(texts);
    job.Image = &image;
    job.Filters = options.Filters;
    job.Out = &out;
    job.Row.resize(static_cast<size_t>(image.Width) * 4u);
    if (!RunEncode(job, out, error)) return Fail(error);
    return out;
}

Result<std::vector<uint8_t>> WritePngMemory(const Pixmap& image, const PngWriteOptions& options) {
    PngEncoder encoder;
    return encoder.Write(image, options);
}

Result<std::vector<uint8_t>> WriteGreyPngMemory(const GreyImage& image) {
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Values.size() != static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height)) {
        return Fail("cannot encode a grey image of " + std::to_string(image.Width) + " x " +
                    std::to_string(image.Height) + " pixels");
    }
    std::vector<uint8_t> out;
    EncodeJob job;
    job.Grey = &image;
    job.Out = &out;
    job.Row.resize(static_cast<size_t>(image.Width));
    std::string error;
    if (!RunEncode(job, out, error)) return Fail(error);
    return out;
}

Status WritePngFile(const std::string& path, const Pixmap& image, const PngWriteOptions& options) {
    const Result<std::vector<uint8_t>> bytes = WritePngMemory(image, options);
    if (!bytes) return Fail(path + ": " + bytes.Error());
    return WriteFileAtomically(path, bytes->data(), bytes->size());
}

} // namespace glyphmint

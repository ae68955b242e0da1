// Text chunks: reading every tEXt, zTXt and iTXt of a file, and checking
// and preparing the texts a writer puts in.
#include "platform/png_detail.h"

namespace glyphmint {

namespace {

using namespace png_detail;

// A file may hold any number of text chunks, and a compressed one may unpack
// to far more than its size. Glyphmint's own files carry three small ones, so
// libpng is told to keep only a few and to drop any larger than this; what it
// drops is a warning, not an error.
constexpr png_uint_32 MaxKeptTextChunks = 64;
constexpr png_alloc_size_t MaxTextChunkBytes = 1u << 20;

struct TextJob : ReadJob {
    std::vector<png_byte> Row;
};

// Text chunks may come after the image data too, so the rows are decoded
// (one at a time, into one row buffer) to reach the end of the file. The
// frame that calls setjmp; same rules as Decode.
bool CollectTexts(TextJob& job) {
    if (setjmp(png_jmpbuf(job.Png))) return false;
    png_set_chunk_cache_max(job.Png, MaxKeptTextChunks);
    png_set_chunk_malloc_max(job.Png, MaxTextChunkBytes);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    if (!ReadHeader(job, width, height)) return false;
    const int passes = png_set_interlace_handling(job.Png);
    png_read_update_info(job.Png, job.Info);
    job.Row.resize(png_get_rowbytes(job.Png, job.Info));
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(job.Png, job.Row.data(), nullptr);
    }
    png_read_end(job.Png, job.Info);
    return true;
}

std::string Latin1ToUtf8(const char* text, size_t length) {
    std::string utf8;
    utf8.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            utf8.push_back(static_cast<char>(c));
        } else {
            utf8.push_back(static_cast<char>(0xC0u | (c >> 6)));
            utf8.push_back(static_cast<char>(0x80u | (c & 0x3Fu)));
        }
    }
    return utf8;
}

} // namespace

namespace png_detail {

// Code points of a UTF-8 text, or false when it is not valid UTF-8.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>& codePoints) {
    codePoints.clear();
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        uint32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            cp = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            cp = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            cp = lead & 0x07u;
        } else {
            return false;
        }
        if (text.size() - i <= static_cast<size_t>(extra)) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0u) != 0x80u) return false;
            cp = (cp << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < smallest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        codePoints.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// PNG keywords are 1 to 79 printable characters without leading, trailing or
// doubled spaces. libpng would quietly truncate or mangle a bad one, so it is
// refused here instead.
bool IsValidKeyword(const std::string& keyword) {
    if (keyword.empty() || keyword.size() > 79 || keyword.front() == ' ' || keyword.back() == ' ') return false;
    for (size_t i = 0; i < keyword.size(); ++i) {
        const auto c = static_cast<unsigned char>(keyword[i]);
        if (c < 32 || c > 126 || (c == ' ' && keyword[i + 1] == ' ')) return false;
    }
    return true;
}

bool PrepareTexts(const std::vector<PngText>& texts, std::vector<PreparedText>& prepared, std::string& error) {
    prepared.clear();
    prepared.reserve(texts.size());
    std::vector<uint32_t> codePoints;
    for (const PngText& text : texts) {
        if (!IsValidKeyword(text.Keyword)) {
            error = "\"" + text.Keyword + "\" is not a usable PNG keyword";
            return false;
        }
        if (!DecodeUtf8(text.Text, codePoints)) {
            error = "text of \"" + text.Keyword + "\" is not valid UTF-8";
            return false;
        }
        PreparedText entry;
        entry.Keyword = text.Keyword;
        for (const uint32_t cp : codePoints) entry.Latin1 = entry.Latin1 && cp <= 0xFF;
        if (entry.Latin1) {
            for (const uint32_t cp : codePoints) entry.Body.push_back(static_cast<char>(cp));
        } else {
            entry.Body = text.Text;
        }
        prepared.push_back(std::move(entry));
    }
    return true;
}

std::vector<png_text> LibpngTexts(std::vector<PreparedText>& prepared) {
    std::vector<png_text> entries(prepared.size(), png_text{});
    for (size_t i = 0; i < prepared.size(); ++i) {
        png_text& entry = entries[i];
        entry.compression = prepared[i].Latin1 ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
        entry.key = prepared[i].Keyword.data();
        entry.text = prepared[i].Body.data();
        if (prepared[i].Latin1) {
            entry.text_length = prepared[i].Body.size();
        } else {
            entry.itxt_length = prepared[i].Body.size();
        }
    }
    return entries;
}

} // namespace png_detail

Result<std::vector<PngText>> ReadPngTextsMemory(const uint8_t* data, size_t size) {
    TextJob job;
    std::string error;
    if (!RunRead(job, data, size, CollectTexts, error)) return Fail(error);
    png_textp texts = nullptr;
    const int count = png_get_text(job.Png, job.Info, &texts, nullptr);
    std::vector<PngText> found;
    for (int i = 0; i < count; ++i) {
        const png_text& entry = texts[i];
        const char* text = entry.text ? entry.text : "";
        // tEXt and zTXt hold Latin-1; iTXt holds UTF-8, passed on as stored.
        const bool international =
            entry.compression == PNG_ITXT_COMPRESSION_NONE || entry.compression == PNG_ITXT_COMPRESSION_zTXt;
        found.push_back({entry.key ? entry.key : "", international ? std::string(text, entry.itxt_length)
                                                                   : Latin1ToUtf8(text, entry.text_length)});
    }
    return found;
}

Result<std::vector<PngText>> ReadPngTexts(const std::string& path) {
    return ReadFileWith<std::vector<PngText>>(path, ReadPngTextsMemory);
}

} // namespace glyphmint

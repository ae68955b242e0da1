#include "platform/shaping.h"

#include <dlfcn.h>
#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <string>

namespace glyphmint {

namespace {

// A library opened once for the process and never closed: the handles it
// gives out stay good for the program's life.
void* OpenLibrary(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }

template <class F>
bool Bind(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(library, name));
    return out != nullptr;
}

struct FriBidi {
    decltype(&fribidi_get_bidi_types) GetBidiTypes = nullptr;
    decltype(&fribidi_get_bracket_types) GetBracketTypes = nullptr;
    decltype(&fribidi_get_par_embedding_levels_ex) GetParEmbeddingLevels = nullptr;
    std::string Error; // "" when every function was found
};

const FriBidi& LoadFriBidi() {
    static const FriBidi loaded = [] {
        FriBidi api;
        void* library = OpenLibrary("libfribidi.so.0");
        if (!library) {
            api.Error = "the bidirectional text library (libfribidi.so.0) could not be loaded";
            return api;
        }
        if (!Bind(library, "fribidi_get_bidi_types", api.GetBidiTypes) ||
            !Bind(library, "fribidi_get_bracket_types", api.GetBracketTypes) ||
            !Bind(library, "fribidi_get_par_embedding_levels_ex", api.GetParEmbeddingLevels)) {
            api.Error = "the bidirectional text library (libfribidi.so.0) lacks a function this program needs";
        }
        return api;
    }();
    return loaded;
}

struct HarfBuzz {
    decltype(&hb_blob_create) BlobCreate = nullptr;
    decltype(&hb_blob_destroy) BlobDestroy = nullptr;
    decltype(&hb_face_create) FaceCreate = nullptr;
    decltype(&hb_face_destroy) FaceDestroy = nullptr;
    decltype(&hb_font_create) FontCreate = nullptr;
    decltype(&hb_font_destroy) FontDestroy = nullptr;
    decltype(&hb_font_set_scale) FontSetScale = nullptr;
    decltype(&hb_buffer_create) BufferCreate = nullptr;
    decltype(&hb_buffer_destroy) BufferDestroy = nullptr;
    decltype(&hb_buffer_allocation_successful) BufferAllocationSuccessful = nullptr;
    decltype(&hb_buffer_add_utf32) BufferAddUtf32 = nullptr;
    decltype(&hb_buffer_set_direction) BufferSetDirection = nullptr;
    decltype(&hb_buffer_set_language) BufferSetLanguage = nullptr;
    decltype(&hb_buffer_guess_segment_properties) BufferGuessSegmentProperties = nullptr;
    decltype(&hb_buffer_get_glyph_infos) BufferGetGlyphInfos = nullptr;
    decltype(&hb_buffer_get_glyph_positions) BufferGetGlyphPositions = nullptr;
    decltype(&hb_language_from_string) LanguageFromString = nullptr;
    decltype(&hb_shape) Shape = nullptr;
    std::string Error;
};

const HarfBuzz& LoadHarfBuzz() {
    static const HarfBuzz loaded = [] {
        HarfBuzz api;
        void* library = OpenLibrary("libharfbuzz.so.0");
        if (!library) {
            api.Error = "the text shaping library (libharfbuzz.so.0) could not be loaded";
            return api;
        }
        const bool all = Bind(library, "hb_blob_create", api.BlobCreate) && Bind(library, "hb_blob_destroy", api.BlobDestroy) &&
                         Bind(library, "hb_face_create", api.FaceCreate) && Bind(library, "hb_face_destroy", api.FaceDestroy) &&
                         Bind(library, "hb_font_create", api.FontCreate) && Bind(library, "hb_font_destroy", api.FontDestroy) &&
                         Bind(library, "hb_font_set_scale", api.FontSetScale) &&
                         Bind(library, "hb_buffer_create", api.BufferCreate) &&
                         Bind(library, "hb_buffer_destroy", api.BufferDestroy) &&
                         Bind(library, "hb_buffer_allocation_successful", api.BufferAllocationSuccessful) &&
                         Bind(library, "hb_buffer_add_utf32", api.BufferAddUtf32) &&
                         Bind(library, "hb_buffer_set_direction", api.BufferSetDirection) &&
                         Bind(library, "hb_buffer_set_language", api.BufferSetLanguage) &&
                         Bind(library, "hb_buffer_guess_segment_properties", api.BufferGuessSegmentProperties) &&
                         Bind(library, "hb_buffer_get_glyph_infos", api.BufferGetGlyphInfos) &&
                         Bind(library, "hb_buffer_get_glyph_positions", api.BufferGetGlyphPositions) &&
                         Bind(library, "hb_language_from_string", api.LanguageFromString) && Bind(library, "hb_shape", api.Shape);
        if (!all) api.Error = "the text shaping library (libharfbuzz.so.0) lacks a function this program needs";
        return api;
    }();
    return loaded;
}

// Runs longer than this are refused: the libraries take int lengths, and no
// title word comes near it.
constexpr size_t MaxRunLength = 1u << 20;

} // namespace

Result<BidiLayout> ResolveBidi(std::u32string_view codes) {
    if (codes.size() > MaxRunLength) return Fail("text too long to order (" + std::to_string(codes.size()) + " characters)");
    BidiLayout layout;
    if (codes.empty()) return layout;
    const FriBidi& api = LoadFriBidi();
    if (!api.Error.empty()) return Fail(api.Error);

    const auto length = static_cast<FriBidiStrIndex>(codes.size());
    static_assert(sizeof(FriBidiChar) == sizeof(char32_t));
    const auto* text = reinterpret_cast<const FriBidiChar*>(codes.data());
    std::vector<FriBidiCharType> types(codes.size());
    std::vector<FriBidiBracketType> brackets(codes.size());
    std::vector<FriBidiLevel> levels(codes.size());
    api.GetBidiTypes(text, length, types.data());
    api.GetBracketTypes(text, length, types.data(), brackets.data());
    // FRIBIDI_PAR_ON: the direction of the first strong character, else
    // left to right.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    const FriBidiLevel maxLevelPlusOne =
        api.GetParEmbeddingLevels(types.data(), brackets.data(), length, &direction, levels.data());
    if (maxLevelPlusOne == 0) return Fail("the bidirectional text library could not order the text");

    layout.ParagraphLevel = FRIBIDI_IS_RTL(direction) ? 1 : 0;
    layout.Levels.resize(codes.size());
    uint8_t highest = 0, lowestOdd = std::numeric_limits<uint8_t>::max();
    for (size_t i = 0; i < codes.size(); ++i) {
        const auto level = static_cast<uint8_t>(levels[i]);
        layout.Levels[i] = level;
        highest = std::max(highest, level);
        if (level & 1u) lowestOdd = std::min(lowestOdd, level);
    }
    // Rule L2: from the highest level down to the lowest odd one, reverse
    // every maximal run at that level or higher.
    layout.Visual.resize(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) layout.Visual[i] = static_cast<uint32_t>(i);
    for (uint32_t level = highest; level >= lowestOdd && level > 0; --level) {
        size_t i = 0;
        while (i < codes.size()) {
            if (layout.Levels[layout.Visual[i]] < level) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < codes.size() && layout.Levels[layout.Visual[end]] >= level) ++end;
            std::reverse(layout.Visual.begin() + static_cast<ptrdiff_t>(i), layout.Visual.begin() + static_cast<ptrdiff_t>(end));
            i = end;
        }
    }
    return layout;
}

namespace {

// What ShapeRun refuses before any library is opened; "" when nothing.
std::string RefusalOf(const std::vector<uint8_t>& faceBytes, int32_t pixelSize, std::u32string_view run) {
    if (run.size() > MaxRunLength) return "text too long to shape (" + std::to_string(run.size()) + " characters)";
    if (faceBytes.empty() || faceBytes.size() > static_cast<size_t>(std::numeric_limits<unsigned int>::max()))
        return "no font to shape with";
    if (pixelSize <= 0 || pixelSize > std::numeric_limits<int32_t>::max() / 64) return "no size to shape at";
    return "";
}

// Read-only over the caller's bytes, which must outlive the face.
hb_face_t* MakeFace(const HarfBuzz& hb, const std::vector<uint8_t>& faceBytes) {
    hb_blob_t* blob = hb.BlobCreate(reinterpret_cast<const char*>(faceBytes.data()), static_cast<unsigned int>(faceBytes.size()),
                                    HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb.FaceCreate(blob, 0);
    hb.BlobDestroy(blob); // the face holds its own reference
    return face;
}

// The run shaped with `face` at `pixelSize`. The default font functions
// read the face's own tables (no FreeType), with positions scaled to 1/64
// pixel.
Result<std::vector<ShapedGlyph>> ShapeWithFace(const HarfBuzz& hb, hb_face_t* face, int32_t pixelSize,
                                               std::u32string_view run, TextDirection direction) {
    std::vector<ShapedGlyph> glyphs;
    hb_font_t* font = hb.FontCreate(face);
    hb.FontSetScale(font, pixelSize * 64, pixelSize * 64);
    hb_buffer_t* buffer = hb.BufferCreate();
    hb.BufferAddUtf32(buffer, reinterpret_cast<const uint32_t*>(run.data()), static_cast<int>(run.size()), 0,
                      static_cast<int>(run.size()));
    hb.BufferSetDirection(buffer, direction == TextDirection::RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb.BufferSetLanguage(buffer, hb.LanguageFromString("und", -1));
    hb.BufferGuessSegmentProperties(buffer);
    hb.Shape(font, buffer, nullptr, 0);

    Status status;
    if (!hb.BufferAllocationSuccessful(buffer)) {
        status = Fail("out of memory while shaping text");
    } else {
        unsigned int count = 0;
        const hb_glyph_info_t* infos = hb.BufferGetGlyphInfos(buffer, &count);
        const hb_glyph_position_t* positions = hb.BufferGetGlyphPositions(buffer, nullptr);
        glyphs.reserve(count);
        for (unsigned int i = 0; i < count; ++i) {
            glyphs.push_back(ShapedGlyph{infos[i].codepoint, infos[i].cluster, positions[i].x_advance, positions[i].y_advance,
                                         positions[i].x_offset, positions[i].y_offset});
        }
    }
    hb.BufferDestroy(buffer);
    hb.FontDestroy(font);
    if (!status) return Fail(status.Error());
    return glyphs;
}

} // namespace

Result<std::vector<ShapedGlyph>> ShapeRun(const std::vector<uint8_t>& faceBytes, int32_t pixelSize, std::u32string_view run,
                                          TextDirection direction) {
    const std::string refused = RefusalOf(faceBytes, pixelSize, run);
    if (!refused.empty()) return Fail(refused);
    if (run.empty()) return std::vector<ShapedGlyph>{};
    const HarfBuzz& hb = LoadHarfBuzz();
    if (!hb.Error.empty()) return Fail(hb.Error);
    hb_face_t* face = MakeFace(hb, faceBytes);
    Result<std::vector<ShapedGlyph>> glyphs = ShapeWithFace(hb, face, pixelSize, run, direction);
    hb.FaceDestroy(face);
    return glyphs;
}

struct ShapingFaces::Face {
    std::shared_ptr<const std::vector<uint8_t>> Bytes; // what the face reads
    hb_face_t* Handle = nullptr;
    ~Face() {
        if (Handle) LoadHarfBuzz().FaceDestroy(Handle);
    }
};

ShapingFaces::ShapingFaces() = default;
ShapingFaces::~ShapingFaces() = default;

void ShapingFaces::Trim(size_t count) {
    if (faces_.size() > count) faces_.resize(count);
}

Result<std::vector<ShapedGlyph>> ShapeRun(ShapingFaces& faces, const std::shared_ptr<const std::vector<uint8_t>>& faceBytes,
                                          int32_t pixelSize, std::u32string_view run, TextDirection direction) {
    if (!faceBytes) return Fail("no font to shape with");
    const std::string refused = RefusalOf(*faceBytes, pixelSize, run);
    if (!refused.empty()) return Fail(refused);
    if (run.empty()) return std::vector<ShapedGlyph>{};
    const HarfBuzz& hb = LoadHarfBuzz();
    if (!hb.Error.empty()) return Fail(hb.Error);
    auto& kept = faces.faces_;
    auto at = std::find_if(kept.begin(), kept.end(), [&](const auto& face) { return face->Bytes == faceBytes; });
    if (at == kept.end()) {
        auto face = std::make_unique<ShapingFaces::Face>();
        face->Bytes = faceBytes;
        face->Handle = MakeFace(hb, *faceBytes);
        kept.insert(kept.begin(), std::move(face));
    } else if (at != kept.begin()) {
        std::rotate(kept.begin(), at, at + 1);
    }
    return ShapeWithFace(hb, kept.front()->Handle, pixelSize, run, direction);
}

} // namespace glyphmint

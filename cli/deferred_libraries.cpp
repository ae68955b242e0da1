// The libraries that only drawing, PNG files and Unicode text need (FreeType,
// libpng, libdeflate, utf8proc, and libm for the few functions the program
// calls), opened by glyphmint-cli the first time one of their functions is
// called instead of by the dynamic loader at start.
//
// Linked as shared libraries from the start, they and what they pull in
// (zlib, brotli) cost `--version` or `title` more CPU than the rest of the
// command does: the loader maps, relocates and resolves eight more objects.
// So this file defines every function of theirs that the program calls; each
// definition opens its library once (dlopen, on the first call of any of
// its functions), looks the real function up once, and calls it. The
// executable is linked with --as-needed, so no library whose functions are
// all defined here stays among its start-up dependencies; a function called
// somewhere but missing here brings its library back to start-up, which
// tests/cli_startup.sh reports.
//
// Each definition repeats the header's parameter list, so the compiler
// rejects one that differs from the library's declaration.
//
// A library that cannot be opened ends the program with the dynamic
// loader's own words and status, as a missing library did at start before.
#include <dlfcn.h>
#include <gnu/lib-names.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include <libdeflate.h>
#include <png.h>
#include <unistd.h>
#include <utf8proc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Opened once for the process and never closed: the functions looked up
// stay good for the program's life. The names are the sonames the build
// linked against (CMakeLists.txt reads them from the libraries).
void* OpenOrExit(const char* soname) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "glyphmint-cli: error while loading shared libraries: %s\n", dlerror());
        std::fflush(stderr);
        _exit(127);
    }
    return handle;
}

void* FindOrExit(void* library, const char* soname, const char* name) {
    void* function = dlsym(library, name);
    if (function == nullptr) {
        std::fprintf(stderr, "glyphmint-cli: symbol lookup error: %s lacks %s\n", soname, name);
        std::fflush(stderr);
        _exit(127);
    }
    return function;
}

// One function a library, so that its handle is a static local: made once,
// even when several threads make the first call at once.
#define GLYPHMINT_DEFERRED_LIBRARY(library, soname)                                                                   \
    constexpr const char* library##Soname = soname;                                                                   \
    void* library() {                                                                                                 \
        static void* const handle = OpenOrExit(soname);                                                               \
        return handle;                                                                                                \
    }

GLYPHMINT_DEFERRED_LIBRARY(FreeType, GLYPHMINT_FREETYPE_SONAME)
GLYPHMINT_DEFERRED_LIBRARY(Png, GLYPHMINT_PNG_SONAME)
GLYPHMINT_DEFERRED_LIBRARY(Deflate, GLYPHMINT_DEFLATE_SONAME)
GLYPHMINT_DEFERRED_LIBRARY(Utf8proc, GLYPHMINT_UTF8PROC_SONAME)
GLYPHMINT_DEFERRED_LIBRARY(Math, LIBM_SO)

} // namespace

// The real function, looked up once, as a pointer of the declared type.
#define GLYPHMINT_REAL(library, name)                                                                                 \
    static const auto real = reinterpret_cast<decltype(&::name)>(FindOrExit(library(), library##Soname, #name))

#define GLYPHMINT_DEFER(library, result, name, parameters, arguments)                                                 \
    extern "C" result name parameters {                                                                               \
        GLYPHMINT_REAL(library, name);                                                                                \
        return real arguments;                                                                                        \
    }

// For libm's functions, which the headers declare noexcept and overload in
// C++, so that their type is spelt out here.
#define GLYPHMINT_DEFER_MATH(name, parameters, arguments)                                                             \
    extern "C" double name parameters noexcept {                                                                      \
        static const auto real = reinterpret_cast<double(*) parameters>(FindOrExit(Math(), MathSoname, #name));      \
        return real arguments;                                                                                        \
    }

// For the functions that never return (libpng's error exits).
#define GLYPHMINT_DEFER_NORETURN(library, name, parameters, arguments)                                                \
    extern "C" void name parameters {                                                                                 \
        GLYPHMINT_REAL(library, name);                                                                                \
        real arguments;                                                                                               \
        std::abort();                                                                                                 \
    }

// FreeType: fonts, glyph outlines and bitmaps.
GLYPHMINT_DEFER(FreeType, FT_Error, FT_New_Library, (FT_Memory memory, FT_Library* library), (memory, library))
GLYPHMINT_DEFER(FreeType, void, FT_Add_Default_Modules, (FT_Library library), (library))
GLYPHMINT_DEFER(FreeType, void, FT_Set_Default_Properties, (FT_Library library), (library))
GLYPHMINT_DEFER(FreeType, FT_Error, FT_Done_Library, (FT_Library library), (library))
GLYPHMINT_DEFER(FreeType, FT_Error, FT_New_Face,
                (FT_Library library, const char* path, FT_Long faceIndex, FT_Face* face),
                (library, path, faceIndex, face))
GLYPHMINT_DEFER(FreeType, FT_Error, FT_New_Memory_Face,
                (FT_Library library, const FT_Byte* base, FT_Long size, FT_Long faceIndex, FT_Face* face),
                (library, base, size, faceIndex, face))
GLYPHMINT_DEFER(FreeType, FT_Error, FT_Done_Face, (FT_Face face), (face))
GLYPHMINT_DEFER(FreeType, FT_Error, FT_Set_Pixel_Sizes, (FT_Face face, FT_UInt width, FT_UInt height),
                (face, width, height))
GLYPHMINT_DEFER(FreeType, FT_Error, FT_Select_Size, (FT_Face face, FT_Int strike), (face, strike))
GLYPHMINT_DEFER(FreeType, FT_UInt, FT_Get_Char_Index, (FT_Face face, FT_ULong code), (face, code))
GLYPHMINT_DEFER(FreeType, FT_ULong, FT_Get_First_Char, (FT_Face face, FT_UInt* glyph), (face, glyph))
GLYPHMINT_DEFER(FreeType, FT_ULong, FT_Get_Next_Char, (FT_Face face, FT_ULong code, FT_UInt* glyph),
                (face, code, glyph))
GLYPHMINT_DEFER(FreeType, FT_Error, FT_Load_Char, (FT_Face face, FT_ULong code, FT_Int32 flags), (face, code, flags))
GLYPHMINT_DEFER(FreeType, FT_Error, FT_Load_Glyph, (FT_Face face, FT_UInt glyph, FT_Int32 flags), (face, glyph, flags))
GLYPHMINT_DEFER(FreeType, FT_Error, FT_Render_Glyph, (FT_GlyphSlot slot, FT_Render_Mode mode), (slot, mode))
GLYPHMINT_DEFER(FreeType, void, FT_Outline_Get_CBox, (const FT_Outline* outline, FT_BBox* box), (outline, box))

// libpng: reading palettes and logos, writing logos and their text chunks.
GLYPHMINT_DEFER(Png, png_structp, png_create_read_struct,
                (png_const_charp version, png_voidp errorPtr, png_error_ptr errorFn, png_error_ptr warnFn),
                (version, errorPtr, errorFn, warnFn))
GLYPHMINT_DEFER(Png, png_structp, png_create_write_struct,
                (png_const_charp version, png_voidp errorPtr, png_error_ptr errorFn, png_error_ptr warnFn),
                (version, errorPtr, errorFn, warnFn))
GLYPHMINT_DEFER(Png, png_infop, png_create_info_struct, (png_const_structrp png), (png))
GLYPHMINT_DEFER(Png, void, png_destroy_read_struct, (png_structpp png, png_infopp info, png_infopp endInfo),
                (png, info, endInfo))
GLYPHMINT_DEFER(Png, void, png_destroy_write_struct, (png_structpp png, png_infopp info), (png, info))
GLYPHMINT_DEFER_NORETURN(Png, png_error, (png_const_structrp png, png_const_charp message), (png, message))
GLYPHMINT_DEFER_NORETURN(Png, png_longjmp, (png_const_structrp png, int value), (png, value))
GLYPHMINT_DEFER(Png, jmp_buf*, png_set_longjmp_fn, (png_structrp png, png_longjmp_ptr longjmpFn, size_t size),
                (png, longjmpFn, size))
GLYPHMINT_DEFER(Png, png_voidp, png_get_error_ptr, (png_const_structrp png), (png))
GLYPHMINT_DEFER(Png, png_voidp, png_get_io_ptr, (png_const_structrp png), (png))
GLYPHMINT_DEFER(Png, png_byte, png_get_bit_depth, (png_const_structrp png, png_const_inforp info), (png, info))
GLYPHMINT_DEFER(Png, png_byte, png_get_color_type, (png_const_structrp png, png_const_inforp info), (png, info))
GLYPHMINT_DEFER(Png, png_uint_32, png_get_image_width, (png_const_structrp png, png_const_inforp info), (png, info))
GLYPHMINT_DEFER(Png, png_uint_32, png_get_image_height, (png_const_structrp png, png_const_inforp info), (png, info))
GLYPHMINT_DEFER(Png, size_t, png_get_rowbytes, (png_const_structrp png, png_const_inforp info), (png, info))
GLYPHMINT_DEFER(Png, int, png_get_text, (png_const_structrp png, png_inforp info, png_textp* text, int* count),
                (png, info, text, count))
GLYPHMINT_DEFER(Png, png_uint_32, png_get_valid, (png_const_structrp png, png_const_inforp info, png_uint_32 flag),
                (png, info, flag))
GLYPHMINT_DEFER(Png, void, png_set_read_fn, (png_structrp png, png_voidp io, png_rw_ptr readFn), (png, io, readFn))
GLYPHMINT_DEFER(Png, void, png_set_write_fn,
                (png_structrp png, png_voidp io, png_rw_ptr writeFn, png_flush_ptr flushFn), (png, io, writeFn, flushFn))
GLYPHMINT_DEFER(Png, void, png_read_info, (png_structrp png, png_inforp info), (png, info))
GLYPHMINT_DEFER(Png, void, png_read_update_info, (png_structrp png, png_inforp info), (png, info))
GLYPHMINT_DEFER(Png, void, png_read_image, (png_structrp png, png_bytepp image), (png, image))
GLYPHMINT_DEFER(Png, void, png_read_row, (png_structrp png, png_bytep row, png_bytep displayRow),
                (png, row, displayRow))
GLYPHMINT_DEFER(Png, void, png_read_end, (png_structrp png, png_inforp info), (png, info))
GLYPHMINT_DEFER(Png, void, png_set_chunk_cache_max, (png_structrp png, png_uint_32 max), (png, max))
GLYPHMINT_DEFER(Png, void, png_set_chunk_malloc_max, (png_structrp png, png_alloc_size_t max), (png, max))
GLYPHMINT_DEFER(Png, void, png_set_strip_16, (png_structrp png), (png))
GLYPHMINT_DEFER(Png, void, png_set_palette_to_rgb, (png_structrp png), (png))
GLYPHMINT_DEFER(Png, void, png_set_expand_gray_1_2_4_to_8, (png_structrp png), (png))
GLYPHMINT_DEFER(Png, void, png_set_tRNS_to_alpha, (png_structrp png), (png))
GLYPHMINT_DEFER(Png, void, png_set_gray_to_rgb, (png_structrp png), (png))
GLYPHMINT_DEFER(Png, void, png_set_filler, (png_structrp png, png_uint_32 filler, int flags), (png, filler, flags))
GLYPHMINT_DEFER(Png, int, png_set_interlace_handling, (png_structrp png), (png))
GLYPHMINT_DEFER(Png, void, png_set_IHDR,
                (png_const_structrp png, png_inforp info, png_uint_32 width, png_uint_32 height, int bitDepth,
                 int colourType, int interlace, int compression, int filter),
                (png, info, width, height, bitDepth, colourType, interlace, compression, filter))
GLYPHMINT_DEFER(Png, void, png_set_compression_level, (png_structrp png, int level), (png, level))
GLYPHMINT_DEFER(Png, void, png_set_filter, (png_structrp png, int method, int filters), (png, method, filters))
GLYPHMINT_DEFER(Png, void, png_set_text, (png_const_structrp png, png_inforp info, png_const_textp text, int count),
                (png, info, text, count))
GLYPHMINT_DEFER(Png, void, png_write_info, (png_structrp png, png_const_inforp info), (png, info))
GLYPHMINT_DEFER(Png, void, png_write_row, (png_structrp png, png_const_bytep row), (png, row))
GLYPHMINT_DEFER(Png, void, png_write_end, (png_structrp png, png_inforp info), (png, info))

// libdeflate: the fast PNG writer's compression and checksums.
GLYPHMINT_DEFER(Deflate, libdeflate_compressor*, libdeflate_alloc_compressor, (int level), (level))
GLYPHMINT_DEFER(Deflate, void, libdeflate_free_compressor, (libdeflate_compressor * compressor), (compressor))
GLYPHMINT_DEFER(Deflate, size_t, libdeflate_deflate_compress,
                (libdeflate_compressor * compressor, const void* in, size_t inBytes, void* out, size_t outBytes),
                (compressor, in, inBytes, out, outBytes))
GLYPHMINT_DEFER(Deflate, size_t, libdeflate_deflate_compress_bound,
                (libdeflate_compressor * compressor, size_t inBytes), (compressor, inBytes))
GLYPHMINT_DEFER(Deflate, uint32_t, libdeflate_adler32, (uint32_t adler, const void* buffer, size_t length),
                (adler, buffer, length))
GLYPHMINT_DEFER(Deflate, uint32_t, libdeflate_crc32, (uint32_t crc, const void* buffer, size_t length),
                (crc, buffer, length))

// utf8proc: normalisation, grapheme clusters and character properties.
GLYPHMINT_DEFER(Utf8proc, utf8proc_ssize_t, utf8proc_map,
                (const utf8proc_uint8_t* text, utf8proc_ssize_t length, utf8proc_uint8_t** result,
                 utf8proc_option_t options),
                (text, length, result, options))
GLYPHMINT_DEFER(Utf8proc, utf8proc_bool, utf8proc_grapheme_break_stateful,
                (utf8proc_int32_t first, utf8proc_int32_t second, utf8proc_int32_t* state), (first, second, state))
GLYPHMINT_DEFER(Utf8proc, utf8proc_category_t, utf8proc_category, (utf8proc_int32_t code), (code))
GLYPHMINT_DEFER(Utf8proc, const char*, utf8proc_category_string, (utf8proc_int32_t code), (code))
GLYPHMINT_DEFER(Utf8proc, const utf8proc_property_t*, utf8proc_get_property, (utf8proc_int32_t code), (code))

// libm: the few functions the compilers do not inline (clang calls trunc
// where g++ inlines it).
GLYPHMINT_DEFER_MATH(pow, (double x, double y), (x, y))
GLYPHMINT_DEFER_MATH(round, (double x), (x))
GLYPHMINT_DEFER_MATH(sqrt, (double x), (x))
GLYPHMINT_DEFER_MATH(trunc, (double x), (x))

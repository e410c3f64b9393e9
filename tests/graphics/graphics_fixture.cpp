/*
 * Provides the GL harness and in-memory helpers for the graphics tests. A global environment
 * creates one SDL window and GL context for the whole process. GlTest resets the projection,
 * matrices, capabilities and pending errors before each test, checks for a GL error after it, and
 * reads pixels in top-left coordinates. encode_png writes PNGs into a string with libpng,
 * install_pack turns an asset list into a pack file and loads its index, and find_chunk with
 * fix_chunk_crc let a test find a chunk and recompute its CRC after editing its bytes.
 */
#include "graphics_fixture.h"

#include "resources/pack.h"
#include "support/pack_file.h"

#include <SDL.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <png.h>
#include <stdexcept>
#include <unistd.h>
#include <zlib.h>

namespace {

// Bundles the libpng handles and the output string, so the setjmp function takes a single pointer.
struct PngWrite {
    png_structp png;
    png_infop info;
    std::string* out;
};

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    // The io pointer is the string given to png_set_write_fn, so each block of encoded bytes is
    // appended in order.
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void flush_nothing(png_structp) {}

// The setjmp frame of the writer: nothing here has a destructor.
bool write_png(PngWrite* w, int width, int height, int color_type, int bit_depth, png_bytepp rows,
               int palette_entries, bool interlaced) {
    // libpng reports a write error by jumping back here, and write_png then returns false.
    if (setjmp(png_jmpbuf(w->png)))
        return false;
    png_set_write_fn(w->png, w->out, append_bytes, flush_nothing);
    png_set_IHDR(w->png, w->info, width, height, bit_depth, color_type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Only palette images get a PLTE chunk. Entry i is (i, 255 - i, 0), and at most 256 entries
    // fit.
    if (palette_entries > 0) {
        png_color palette[256];
        for (int i = 0; i < palette_entries; ++i)
            palette[i] = png_color{static_cast<png_byte>(i), static_cast<png_byte>(255 - i), 0};
        png_set_PLTE(w->png, w->info, palette, palette_entries);
    }
    png_write_info(w->png, w->info);
    // Without this call, png_write_image would not write all seven Adam7 passes of an interlaced
    // image.
    png_set_interlace_handling(w->png);
    png_write_image(w->png, rows);
    png_write_end(w->png, nullptr);
    return true;
}

} // namespace

std::string encode_png(int width, int height, int color_type, int bit_depth,
                       const std::vector<uint8_t>& rows, int palette_entries, bool interlaced) {
    std::string out;
    PngWrite w{png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr), nullptr,
               &out};
    w.info = png_create_info_struct(w.png);
    // The copy exists because libpng takes non-const row pointers.
    std::vector<uint8_t> copy = rows;
    // The row size comes from the buffer: a 4 x 1 RGB image in 12 bytes gives 12. rows must hold
    // whole rows, and height must be positive.
    size_t row_bytes = copy.size() / static_cast<size_t>(height);
    std::vector<png_bytep> row_pointers;
    for (int y = 0; y < height; ++y)
        row_pointers.push_back(copy.data() + static_cast<size_t>(y) * row_bytes);
    bool ok = write_png(&w, width, height, color_type, bit_depth, row_pointers.data(),
                        palette_entries, interlaced);
    // The structs are freed on both paths, before any exception is thrown.
    png_destroy_write_struct(&w.png, &w.info);
    if (!ok)
        throw std::runtime_error("test PNG could not be written");
    return out;
}

void install_pack(const std::vector<std::pair<std::string, std::string>>& assets) {
    install_pack_file(pack_file_bytes(assets));
}

void install_pack_file(const std::string& file) {
    // The process id keeps parallel test processes from writing the same file.
    std::string path =
        ::testing::TempDir() + "karvelon_graphics_test_" + std::to_string(::getpid()) + ".dat";
    // The temporary stream is flushed and closed at the end of this statement, before the index is
    // loaded.
    std::ofstream(path, std::ios::binary) << file;
    load_pack_index(path);
    ::unlink(path.c_str()); // the pack stays open; nothing is left behind
}

std::pair<size_t, size_t> find_chunk(const std::string& png, const char* type) {
    // Scanning starts after the 8-byte signature. Each chunk is a 4-byte big-endian length, a
    // 4-byte type, the data and a 4-byte CRC, so the next chunk starts 12 + length later. An IHDR
    // at 8 with length 13 returns {16, 13}, and the next chunk is at 33. The function throws if no
    // chunk matches.
    size_t p = 8;
    while (p + 8 <= png.size()) {
        auto byte = [&](size_t i) { return static_cast<uint8_t>(png[i]); };
        size_t length = (size_t(byte(p)) << 24) | (size_t(byte(p + 1)) << 16) |
                        (size_t(byte(p + 2)) << 8) | byte(p + 3);
        if (png.compare(p + 4, 4, type) == 0)
            return {p + 8, length};
        p += 12 + length;
    }
    throw std::runtime_error(std::string("no chunk ") + type);
}

void fix_chunk_crc(std::string& png, const char* type) {
    auto [data, length] = find_chunk(png, type);
    // The CRC covers the type and the data, so it starts 4 bytes before the data and spans length
    // + 4 bytes. It is stored big-endian right after the data.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + data - 4),
                      static_cast<uInt>(length + 4));
    for (int i = 0; i < 4; ++i)
        png[data + length + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
}

// Lets gtest print an Rgba in failure messages as (r, g, b, a).
void PrintTo(const Rgba& c, std::ostream* out) {
    *out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

namespace {
// Set once by GlEnvironment and read by every GlTest.
SDL_Window* test_window = nullptr;
SDL_GLContext test_context = nullptr;
} // namespace

// The window and context stay until the process ends: unloading the GL driver earlier
// would only make the leak checker report the driver's own tables.
void GlEnvironment::SetUp() {
    // A failure here leaves test_context null, so GlTest::SetUp then fails each test.
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        FAIL() << "SDL_Init: " << SDL_GetError();
    // The depth size is requested before the window and context exist, since the context is
    // created from these attributes.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    test_window = SDL_CreateWindow("graphics test", 0, 0, test_screen_width, test_screen_height,
                                   SDL_WINDOW_OPENGL);
    if (test_window == nullptr)
        FAIL() << "SDL_CreateWindow: " << SDL_GetError();
    test_context = SDL_GL_CreateContext(test_window);
    if (test_context == nullptr)
        FAIL() << "SDL_GL_CreateContext: " << SDL_GetError();
}

void GlTest::SetUp() {
    ASSERT_NE(test_context, nullptr) << "no GL context";
    glViewport(0, 0, test_screen_width, test_screen_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // top = 0 and bottom = height make y grow downward, one unit per pixel, matching pixel() and
    // the PNG row order.
    glOrtho(0, test_screen_width, test_screen_height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // All pending errors are drained so TearDown reports only errors raised by the test itself.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void GlTest::TearDown() {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

Rgba GlTest::pixel(int x, int y) {
    uint8_t p[4] = {};
    // Alignment 1 stops GL from padding rows to 4 bytes; this matters for the RGB reads in
    // save_screenshot.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows count from the bottom, so screen y 0 is GL row height - 1.
    glReadPixels(x, test_screen_height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

// Reads level 0 of whatever texture is bound. The caller must pass a format whose channel count
// matches channels, because the buffer holds width × height × channels bytes.
std::vector<uint8_t> GlTest::bound_texels(GLenum format, int channels) {
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<uint8_t> texels(static_cast<size_t>(width) * height * channels);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

void GlTest::save_screenshot(const std::string& path) {
    std::vector<uint8_t> rows(static_cast<size_t>(test_screen_width) * test_screen_height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, test_screen_width, test_screen_height, GL_RGB, GL_UNSIGNED_BYTE,
                 rows.data());
    // GL rows run bottom-up, PNG rows top-down.
    std::vector<uint8_t> flipped(rows.size());
    size_t row_bytes = static_cast<size_t>(test_screen_width) * 3;
    for (int y = 0; y < test_screen_height; ++y)
        std::memcpy(flipped.data() + y * row_bytes,
                    rows.data() + (test_screen_height - 1 - y) * row_bytes, row_bytes);
    std::ofstream(path, std::ios::binary)
        << encode_png(test_screen_width, test_screen_height, 2, 8, flipped);
}

// Registered before gtest_main runs the tests.
const auto* const gl_environment = ::testing::AddGlobalTestEnvironment(new GlEnvironment);

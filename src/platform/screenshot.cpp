/*
 * Encodes pixel rows as a PNG entirely in memory with libpng, then writes the bytes with
 * write_file_atomically. write_png_file builds one pointer per row and a PngWriteJob holding the
 * output string and an error buffer. write_png_rows drives libpng with callbacks that append to
 * that string and turn errors into a longjmp back to its setjmp. save_screenshot reads the back
 * buffer with glReadPixels, flips it top down, drops alpha and passes the result to
 * write_png_file.
 */
#include "platform/screenshot.h"

#include "base/atomic_file.h"
#include "platform/window.h"

#include <GL/gl.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <png.h>
#include <stdexcept>
#include <vector>

namespace {

// The callbacks reach this through libpng's error and io pointers: bytes collects the encoded
// file, and error keeps the last libpng message for the exception.
struct PngWriteJob {
    std::string* bytes; // the file, made in memory
    int width, height, color_type;
    png_bytep* rows;
    char error[200];
};

// The message is copied before the jump, truncated to 199 characters; png_longjmp then returns to
// the setjmp in write_png_rows, which reports failure.
void on_png_error(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngWriteJob*>(png_get_error_ptr(png));
    std::snprintf(job->error, sizeof job->error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop the write.
void on_png_warning(png_structp, png_const_charp) {}

void on_png_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* job = static_cast<PngWriteJob*>(png_get_io_ptr(png));
    // A bad_alloc must not unwind through libpng's C frames, so it becomes a libpng error, which
    // leaves by longjmp instead.
    try {
        job->bytes->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

// Output goes to a string, so there is nothing to flush.
void on_png_flush(png_structp) {}

// libpng reports errors by longjmp; nothing here has a destructor for it to skip.
bool write_png_rows(PngWriteJob* job) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, job, on_png_error, on_png_warning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 on the first pass; any later png_error comes back here with nonzero, and
    // both structs are freed before failure is reported.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, job, on_png_bytes, on_png_flush);
    // Eight bits per channel, no interlacing; color_type was chosen from the channel count by
    // write_png_file.
    png_set_IHDR(png, info, static_cast<png_uint_32>(job->width),
                 static_cast<png_uint_32>(job->height), 8, job->color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, job->rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

void write_png_file(const std::string& path, int width, int height, int channels,
                    const uint8_t* pixels) {
    // Channel counts map to libpng colour types 1 to grey, 3 to RGB, 4 to RGBA; anything else
    // gives -1 and is refused.
    int color_type = channels == 1   ? PNG_COLOR_TYPE_GRAY
                     : channels == 3 ? PNG_COLOR_TYPE_RGB
                     : channels == 4 ? PNG_COLOR_TYPE_RGBA
                                     : -1;
    if (color_type < 0 || width < 1 || height < 1)
        throw std::runtime_error("Unable to save " + path + ": unsupported picture layout");

    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int i = 0; i < height; ++i)
        rows[static_cast<size_t>(i)] =
            const_cast<png_bytep>(pixels) + size_t(i) * size_t(width) * size_t(channels);

    // Made whole in memory, then written whole or not at all: a full disk never leaves half
    // a picture where an older one was.
    std::string bytes;
    // The empty string zero-fills error, so an empty message after failure means libpng failed
    // before calling on_png_error.
    PngWriteJob job{&bytes, width, height, color_type, rows.data(), ""};
    if (!write_png_rows(&job))
        throw std::runtime_error("Unable to save " + path + (job.error[0] ? ": " : "") + job.error);
    // A nonzero return is read as an errno value for strerror.
    if (const int failure = write_file_atomically(path, bytes))
        throw std::runtime_error("Unable to save " + path + ": " + std::strerror(failure));
}

void save_screenshot(const std::string& path) {
    // The size is read at the call, so it follows the last resize_screen.
    int width = screen_width, height = screen_height;
    // RGBA is the one read-back format every fixed-function GL, ES 1.1 included, must give.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    // Packing alignment 1 keeps the read-back rows tightly packed at width*4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL rows run bottom up; the file's run top down, without the alpha.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        // File row y comes from GL row height-1-y: with a height of 768, file row 0 is GL row 767.
        const uint8_t* from = rgba.data() + size_t(height - 1 - y) * size_t(width) * 4;
        uint8_t* to = pixels.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x, from += 4, to += 3)
            std::memcpy(to, from, 3);
    }
    write_png_file(path, width, height, 3, pixels.data());
}

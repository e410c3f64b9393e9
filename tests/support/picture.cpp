/*
 * Reads and writes PNG files through libpng's simplified API, and classifies or compares RGB
 * pixels for screenshot checks. read_png always asks libpng for three bytes a pixel, which is the
 * stride Picture::at assumes, while png_file_bytes encodes from one to four channels. count_pixels
 * and differing_pixels walk a rectangle clipped to the picture, so an area hanging over an edge
 * counts only what lies inside it.
 */
#include "support/picture.h"

#include "support/files.h"

#include <algorithm>
#include <cstdlib>
#include <png.h>
#include <stdexcept>

Picture read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read " + path + ": " + image.message);
    // Set after the header is read, so libpng converts whatever the file holds to three bytes a
    // pixel.
    image.format = PNG_FORMAT_RGB;
    Picture picture;
    picture.width = int(image.width);
    picture.height = int(image.height);
    // PNG_IMAGE_SIZE depends on the format set above, so this must follow it.
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error("cannot decode " + path + ": " + image.message);
    }
    return picture;
}

namespace {
png_uint_32 format_of(int channels) {
    switch (channels) {
    case 1:
        return PNG_FORMAT_GRAY;
    case 2:
        return PNG_FORMAT_GA;
    case 3:
        return PNG_FORMAT_RGB;
    case 4:
        return PNG_FORMAT_RGBA;
    }
    throw std::invalid_argument("a PNG pixel has 1 to 4 channels");
}
} // namespace

std::string png_file_bytes(int width, int height, int channels,
                           const std::vector<uint8_t>& pixels) {
    if (pixels.size() != size_t(width) * size_t(height) * size_t(channels))
        throw std::invalid_argument("pixel count does not match the picture's size");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = format_of(channels);
    png_alloc_size_t size = 0;
    // With a null buffer this call only reports the size needed; the second call fills a buffer of
    // that size, and the resize keeps just the bytes written.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error(std::string("cannot encode a PNG picture: ") + image.message);
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error(std::string("cannot encode a PNG picture: ") + image.message);
    bytes.resize(size);
    return bytes;
}

void write_png(const std::string& path, int width, int height, int channels,
               const std::vector<uint8_t>& pixels) {
    write_file(path, png_file_bytes(width, height, channels, pixels));
}

bool wood_pixel(const uint8_t* p) {
    // (200, 150, 100) is wood: 200 > 150, 200 > 180 and 150 > 120.
    return p[0] > 150 && p[0] > p[1] + 30 && p[1] > p[2] + 20;
}

bool white_pixel(const uint8_t* p) {
    return p[0] > 220 && p[1] > 220 && p[2] > 220;
}

bool red_pixel(const uint8_t* p) {
    return p[0] > 150 && p[1] < 70 && p[2] < 70;
}

bool green_pixel(const uint8_t* p) {
    return p[1] > p[0] + 40 && p[1] > p[2] + 40;
}

int count_pixels(const Picture& picture, PixelRect area, PixelClass is_of_class) {
    int n = 0;
    // Starts at 0 and stops at the picture's edge: a rectangle at x = -5, width 10, covers x =
    // 0..4; a width or height of zero or less counts nothing.
    for (int y = std::max(area.y, 0); y < area.y + area.height && y < picture.height; ++y)
        for (int x = std::max(area.x, 0); x < area.x + area.width && x < picture.width; ++x)
            n += is_of_class(picture.at(x, y)) ? 1 : 0;
    return n;
}

int differing_pixels(const Picture& a, const Picture& b, PixelRect area, int tolerance) {
    if (a.width != b.width || a.height != b.height)
        throw std::runtime_error("pictures of different sizes");
    int n = 0;
    for (int y = std::max(area.y, 0); y < area.y + area.height && y < a.height; ++y)
        for (int x = std::max(area.x, 0); x < area.x + area.width && x < a.width; ++x) {
            const uint8_t *p = a.at(x, y), *q = b.at(x, y);
            // A pixel counts once however many channels differ; with tolerance 2, 100 against 103
            // differs and 100 against 102 does not.
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - int(q[c])) > tolerance) {
                    ++n;
                    break;
                }
        }
    return n;
}

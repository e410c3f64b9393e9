#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture as 8-bit RGB, rows top down: what a screenshot or a preview holds.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * 3]; }
};

// A rectangle of pixels: left, top, width, height.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// A PNG file read as RGB (grey and alpha are converted); throws naming the file when it
// cannot be read or decoded.
Picture read_png(const std::string& path);

// The bytes of a PNG file of these pixels, `channels` bytes a pixel (1 grey, 2 grey and
// alpha, 3 RGB, 4 RGBA), rows top down; written with libpng itself, not the game's writer.
std::string png_file_bytes(int width, int height, int channels, const std::vector<uint8_t>& pixels);
// The same, written to a file.
void write_png(const std::string& path, int width, int height, int channels,
               const std::vector<uint8_t>& pixels);

// A class of pixels, judged by their RGB bytes.
using PixelClass = bool (*)(const uint8_t* rgb);
// The warm wood colours of the menu buttons and the lathe.
bool wood_pixel(const uint8_t* rgb);
// Nearly white: text and outlines.
bool white_pixel(const uint8_t* rgb);
// A strong red: the failed stamp, the cross of a setting that is off.
bool red_pixel(const uint8_t* rgb);
// A clear green: the tick of a setting that is on.
bool green_pixel(const uint8_t* rgb);

// The pixels of the rectangle (clipped to the picture) that are of the class.
int count_pixels(const Picture& picture, PixelRect area, PixelClass is_of_class);
// The pixels of the rectangle where two pictures of one size differ by more than
// `tolerance` in any channel; throws when the sizes differ.
int differing_pixels(const Picture& a, const Picture& b, PixelRect area, int tolerance = 0);

#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture being painted: float RGBA, rows from the top. Written out as an 8-bit PNG
// with 1 (grey), 3 (RGB) or 4 (RGBA) channels.
struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

Colour mix(const Colour& x, const Colour& y, float t);
Colour scaled(const Colour& c, float k); // rgb times k, alpha kept

struct Raster {
    int width = 0;
    int height = 0;
    std::vector<Colour> pixels;

    Raster(int w, int h, Colour fill = {0, 0, 0, 0});
    Colour& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Colour& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Paints c over the pixel with coverage k (0..1), source-over.
    void blend(int x, int y, const Colour& c, float k);
    Colour sample(float x, float y) const; // bilinear, clamped at the edges
};

// Coverage of a shape per pixel, 0..1, same layout as a Raster.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<float> cover;

    Mask(int w, int h) : width(w), height(h), cover(static_cast<size_t>(w) * h, 0.0f) {}
    float& at(int x, int y) { return cover[static_cast<size_t>(y) * width + x]; }
    float at(int x, int y) const { return cover[static_cast<size_t>(y) * width + x]; }
    float get(int x, int y) const; // 0 outside
};

Mask dilate(const Mask& m, float radius);
Mask blur(const Mask& m, int radius);
Mask shifted(const Mask& m, int dx, int dy);

// Paints colour through the mask placed with its top-left corner at (x, y).
void paint_mask(Raster& r, const Mask& m, int x, int y, const Colour& c, float opacity = 1.0f);

// Writes the picture as a PNG with the given channel count (1 uses the red channel as
// grey). Compression and chunks are fixed, so the same picture gives the same bytes.
void write_png(const Raster& r, int channels, const std::string& path);

// Shapes, antialiased by their signed distance (negative inside), in pixel units.
float sd_round_rect(float px, float py, float x0, float y0, float x1, float y1, float radius);
float sd_segment(float px, float py, float ax, float ay, float bx, float by);
float sd_polygon(float px, float py, const std::vector<float>& xy);
// Coverage from a signed distance: 1 inside, 0 outside, a pixel-wide ramp between.
float coverage(float distance);

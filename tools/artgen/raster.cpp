/*
 * Provides colour arithmetic and a float RGBA raster with "over" blending and bilinear sampling.
 * It also has single-channel mask operations (dilate, box blur, shift and paint), and PNG output
 * through libpng and OutputFile. Shapes are described by 2D signed distance functions, which
 * coverage turns into a one-pixel antialiasing ramp. Pictures are drawn by computing a distance
 * per pixel, converting it to coverage and blending; masks carry coverage for lettering effects
 * until they are painted.
 */
#include "raster.h"

#include "output_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <png.h>
#include <stdexcept>

Colour mix(const Colour& x, const Colour& y, float t) {
    // t is not clamped, so values outside 0..1 extrapolate.
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

Colour scaled(const Colour& c, float k) {
    // Only the colour channels scale; alpha is kept.
    return {c.r * k, c.g * k, c.b * k, c.a};
}

Raster::Raster(int w, int h, Colour fill)
    : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

void Raster::blend(int x, int y, const Colour& c, float k) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    // The effective source alpha is the colour's alpha times the coverage k, clamped to 0..1.
    float sa = std::clamp(c.a * k, 0.0f, 1.0f);
    if (sa <= 0) {
        return;
    }
    Colour& d = at(x, y);
    // The "over" operator with straight, non-premultiplied colour: the output alpha is sa + da(1 -
    // sa), and the colour is the weighted sum divided by it. Painting at 0.5 over a transparent
    // pixel gives alpha 0.5 and exactly the source colour.
    float oa = sa + d.a * (1 - sa);
    if (oa <= 0) {
        d = {0, 0, 0, 0};
        return;
    }
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
}

Colour Raster::sample(float x, float y) const {
    // Clamping makes samples beyond the edge repeat the border texels.
    x = std::clamp(x, 0.0f, static_cast<float>(width - 1));
    y = std::clamp(y, 0.0f, static_cast<float>(height - 1));
    int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    float tx = x - x0, ty = y - y0;
    // Premultiplied interpolation so transparent texels do not darken the edge.
    auto pm = [](const Colour& c) { return Colour{c.r * c.a, c.g * c.a, c.b * c.a, c.a}; };
    Colour top = mix(pm(at(x0, y0)), pm(at(x1, y0)), tx);
    Colour bottom = mix(pm(at(x0, y1)), pm(at(x1, y1)), tx);
    Colour c = mix(top, bottom, ty);
    if (c.a > 1e-6f) {
        c.r /= c.a;
        c.g /= c.a;
        c.b /= c.a;
    }
    return c;
}

float Mask::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    return at(x, y);
}

Mask dilate(const Mask& m, float radius) {
    Mask out(m.width, m.height);
    // A square window of half-width ceil(radius). Each neighbour is weighted from 1 inside the
    // radius down to 0 half a pixel beyond it, and the result is the largest weighted value, which
    // gives an antialiased grown edge.
    int r = static_cast<int>(std::ceil(radius));
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            float best = 0;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    float w = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
                    if (w > 0) {
                        best = std::max(best, m.get(x + dx, y + dy) * w);
                    }
                }
            }
            out.at(x, y) = best;
        }
    }
    return out;
}

// A separable box blur: a horizontal pass into tmp, then a vertical pass into out. Texels beyond
// the edge count as 0 while the divisor stays 2r + 1, so content fades out toward the borders.
Mask blur(const Mask& m, int radius) {
    Mask tmp(m.width, m.height), out(m.width, m.height);
    float n = static_cast<float>(2 * radius + 1);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            float s = 0;
            for (int d = -radius; d <= radius; ++d) {
                s += m.get(x + d, y);
            }
            tmp.at(x, y) = s / n;
        }
    }
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            float s = 0;
            for (int d = -radius; d <= radius; ++d) {
                s += tmp.get(x, y + d);
            }
            out.at(x, y) = s / n;
        }
    }
    return out;
}

Mask shifted(const Mask& m, int dx, int dy) {
    Mask out(m.width, m.height);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            // Content moves by (+dx, +dy); the area it leaves behind reads 0.
            out.at(x, y) = m.get(x - dx, y - dy);
        }
    }
    return out;
}

void paint_mask(Raster& r, const Mask& m, int x, int y, const Colour& c, float opacity) {
    for (int j = 0; j < m.height; ++j) {
        for (int i = 0; i < m.width; ++i) {
            float k = m.at(i, j) * opacity;
            if (k > 0) {
                r.blend(x + i, y + j, c, k);
            }
        }
    }
}

static uint8_t to_byte(float v) {
    // Clamped to 0..1 and rounded to the nearest of the 256 levels.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void write_png(const Raster& r, int channels, const std::string& path) {
    OutputFile file(path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here on an encoding error; the structs are freed and the throw lets
    // OutputFile's destructor remove the temporary file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed for " + path);
    }
    png_init_io(png, file.get());
    // 1 writes grey taken from red, 3 writes RGB, and any other count writes RGBA.
    int type = channels == 1 ? PNG_COLOR_TYPE_GRAY
                             : (channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA);
    png_set_IHDR(png, info, r.width, r.height, 8, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(r.width) * channels);
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const Colour& c = r.at(x, y);
            uint8_t* p = &row[static_cast<size_t>(x) * channels];
            if (channels == 1) {
                p[0] = to_byte(c.r);
            } else {
                p[0] = to_byte(c.r);
                p[1] = to_byte(c.g);
                p[2] = to_byte(c.b);
                if (channels == 4) {
                    p[3] = to_byte(c.a);
                }
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Committed only after png_write_end, so the real path never receives a partly encoded image.
    file.commit();
}

float sd_round_rect(float px, float py, float x0, float y0, float x1, float y1, float radius) {
    float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // The half-extents are shrunk by the radius; the distance to that inner box, minus the radius,
    // gives rounded corners and is negative inside.
    float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
    float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    // The first term is the distance outside the inner box, and the second is the negative depth
    // inside it.
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float sd_segment(float px, float py, float ax, float ay, float bx, float by) {
    float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
    // h is where the point projects onto the segment as a fraction of its length, clamped so the
    // nearest point stays between a and b.
    float h = std::clamp((pax * bax + pay * bay) / (bax * bax + bay * bay), 0.0f, 1.0f);
    float dx = pax - bax * h, dy = pay - bay * h;
    return std::sqrt(dx * dx + dy * dy);
}

float sd_polygon(float px, float py, const std::vector<float>& xy) {
    size_t n = xy.size() / 2;
    float d = 1e30f;
    bool inside = false;
    // j trails i, so every edge is visited once, including the closing edge from the last vertex
    // back to the first.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        d = std::min(d, sd_segment(px, py, xi, yi, xj, yj));
        // An even-odd crossing test: a ray toward +x flips inside each time it crosses an edge.
        if (((yi > py) != (yj > py)) && (px < (xj - xi) * (py - yi) / (yj - yi) + xi)) {
            inside = !inside;
        }
    }
    return inside ? -d : d;
}

float coverage(float distance) {
    // A distance of 0 on the edge gives 0.5 coverage, rising to full at -0.5 and falling to none
    // at +0.5.
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

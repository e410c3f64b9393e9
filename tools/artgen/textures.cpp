#include "artgen.h"
#include "lettering.h"
#include "noise.h"
#include "palette.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr float two_pi = 2.0f * std::numbers::pi_v<float>;

float fract(float x) {
    return x - std::floor(x);
}
} // namespace

Colour wood_grain(float u, float v, const Colour& light, const Colour& dark, float rings,
                  unsigned seed) {
    // Growth rings: bands across v, bent by slow waves and by noise along u.
    // The warp changes slowly along the grain and faster across it, so the bands run
    // long and only wander a little.
    float warp = fractal_noise(u * 2, v * 8, 2, 8, 3, seed) - 0.5f;
    float bend = 0.3f * std::sin(two_pi * (u + 0.37f * static_cast<float>(seed % 7)));
    float phase = fract(rings * v + bend + 1.1f * warp);
    // Early wood fades slowly into the darker late wood, which ends sharply.
    float late = std::pow(phase, 3.0f);
    // Fibres: fine streaks along u.
    float fibre = value_noise(u * 6, v * 160, 6, 160, seed + 17) - 0.5f;
    float fleck = fractal_noise(u * 16, v * 64, 16, 64, 2, seed + 29) - 0.5f;
    float t = std::clamp(0.15f + 0.75f * late + 0.35f * fibre + 0.25f * fleck, 0.0f, 1.0f);
    return mix(light, dark, t);
}

namespace {

Raster planks(int size, int boards, const Colour& light, const Colour& dark, unsigned seed,
              bool gaps) {
    Raster r(size, size, {0, 0, 0, 1});
    int board_h = size / boards;
    for (int y = 0; y < size; ++y) {
        int board = y / board_h;
        float tone = 0.86f + 0.22f * hash_unit(board, 0, seed);
        float joint = hash_unit(board, 1, seed); // where the board's butt joint lies
        for (int x = 0; x < size; ++x) {
            float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
            float local_u = fract(u - joint);
            unsigned s = seed + board * 13u + (gaps && local_u >= 0.5f ? 7u : 0u);
            Colour c = wood_grain(u, v, light, dark, 3.0f * boards, s);
            c = scaled(c, tone);
            if (gaps) {
                int in_board = y % board_h;
                float edge = std::min(in_board + 0.5f, board_h - in_board - 0.5f);
                float shade = std::clamp(edge / 2.5f, 0.0f, 1.0f);
                float jx = std::fabs(local_u - 0.5f) * size; // distance to the butt joint
                shade *= std::clamp(jx / 1.5f, 0.0f, 1.0f);
                c = mix(scaled(dark, 0.35f), c, 0.25f + 0.75f * shade);
            }
            r.at(x, y) = c;
        }
    }
    return r;
}

Raster transposed(const Raster& in) {
    Raster out(in.height, in.width);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            out.at(y, x) = in.at(x, y);
        }
    }
    return out;
}

Raster turned_wood() {
    // Seen along the lathe axis: the piece's surface at radius r shows the colour at
    // (r cos a, r sin a), so bands across the picture become stripes along the piece.
    const int n = 256;
    Raster r(n, n);
    Colour light{0.93f, 0.76f, 0.53f, 1}, dark{0.70f, 0.48f, 0.27f, 1};
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            float u = static_cast<float>(x) / n, v = static_cast<float>(y) / n;
            Colour c = wood_grain(u, v, light, dark, 7.0f, 5);
            float figure = fractal_noise(u * 8, v * 8, 8, 8, 3, 91);
            r.at(x, y) = scaled(c, 0.92f + 0.16f * figure);
        }
    }
    return r;
}

Raster smoke_puff() {
    const int n = 64;
    Raster r(n, n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            float d2 = dx * dx + dy * dy;
            float billow = fractal_noise(x / 16.0f, y / 16.0f, 4, 4, 3, 333);
            float falloff = std::clamp(1.0f - d2, 0.0f, 1.0f);
            float a = falloff * falloff * (0.35f + 0.65f * billow) * 0.85f;
            float shade = 0.62f + 0.22f * billow - 0.1f * dy;
            r.at(x, y) = {shade, shade * 0.98f, shade * 0.95f, std::clamp(a, 0.0f, 1.0f)};
        }
    }
    return r;
}

Raster shop_sign() {
    Raster r(256, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Cream paint worn thin, so the grain shows through.
            Colour c = wood_grain(x / 256.0f, y / 256.0f, palette::honey, palette::oak, 4, 61);
            c = mix(c, Colour{0.96f, 0.90f, 0.74f, 1}, 0.7f);
            float edge = std::min({x + 0.5f, 255.5f - x, y + 0.5f, 63.5f - y});
            c = scaled(c, 0.55f + 0.45f * std::clamp(edge / 5.0f, 0.0f, 1.0f));
            r.at(x, y) = c;
        }
    }
    TextStyle burnt;
    burnt.fill = {0.22f, 0.11f, 0.05f, 0.92f};
    burnt.fill_bottom = burnt.fill;
    burnt.outline = 1.5f;
    burnt.outline_colour = {0.45f, 0.25f, 0.12f, 0.5f};
    draw_text(r, "TOOL SHOP", Face::bold, 38, 128, 32, burnt);
    return r;
}

} // namespace

void make_textures(const std::string& dir) {
    write_png(turned_wood(), 3, dir + "/wood.png");
    write_png(smoke_puff(), 4, dir + "/smoke.png");
    write_png(planks(256, 4, {0.62f, 0.42f, 0.24f, 1}, {0.40f, 0.24f, 0.12f, 1}, 11, true), 3,
              dir + "/floor.png");
    write_png(
        transposed(planks(256, 4, {0.52f, 0.33f, 0.18f, 1}, {0.34f, 0.20f, 0.10f, 1}, 23, true)), 3,
        dir + "/wall.png");
    write_png(planks(256, 2, {0.80f, 0.58f, 0.34f, 1}, {0.58f, 0.38f, 0.20f, 1}, 37, false), 3,
              dir + "/oak.png");
    write_png(planks(128, 1, {0.93f, 0.77f, 0.55f, 1}, {0.76f, 0.56f, 0.35f, 1}, 41, false), 3,
              dir + "/beech.png");
    write_png(planks(128, 1, {0.42f, 0.25f, 0.14f, 1}, {0.24f, 0.13f, 0.07f, 1}, 43, false), 3,
              dir + "/walnut.png");
    write_png(shop_sign(), 3, dir + "/sign.png");
}

/*
 * Paints the six 64 x 64 tool icons and writes each one as a PNG into dir. Five of the tools are
 * lists of Parts laid along the same diagonal: tool_layer samples each pixel 4 x 4 times and turns
 * the parts into a transparent layer with coverage in alpha. compose then puts that layer on a
 * wood tile, with a drop shadow (or a glow, when a glow colour is given) and an ink outline
 * beneath it. hand_icon builds its layer from signed distances to a palm and five fingers and goes
 * through the same compose.
 */
#include "artgen.h"
#include "noise.h"
#include "palette.h"
#include "panel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// The 64 x 64 tool icons of the play screen. The slot number is lettered over the top-left
// corner, so each tool lies diagonally from the bottom left to the top right.
namespace {

// A stretch of the tool between t0 and t1. Where parts overlap, the one later in the list is
// painted over the earlier ones.
struct Part {
    float t0, t1;                               // along the tool, 0 = handle end, 1 = tip
    std::function<float(float)> half_width;     // at position t, pixels
    std::function<Colour(float, float)> colour; // at (t, s) with s = -1..1 across
    bool round = true;                          // shaded as a cylinder, else flat
};

// Pixel coordinates of the handle end (bottom left) and the tip (top right) of every tool.
const float start_x = 9, start_y = 55, end_x = 56, end_y = 8;

// Each sample is projected onto the diagonal: along is divided by len so that it runs from 0 at
// the handle end to 1 at the tip, and across is the signed distance from the axis in pixels. The
// diagonal is 47 pixels right and 47 up, so len is about 66.5.
Raster tool_layer(const std::vector<Part>& parts) {
    Raster layer(64, 64);
    float ax = end_x - start_x, ay = end_y - start_y;
    float len = std::sqrt(ax * ax + ay * ay);
    float dx = ax / len, dy = ay / len;
    const int ss = 4; // samples per pixel side
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            Colour sum{0, 0, 0, 0};
            for (int j = 0; j < ss; ++j) {
                for (int i = 0; i < ss; ++i) {
                    float px = x + (i + 0.5f) / ss - start_x, py = y + (j + 0.5f) / ss - start_y;
                    float along = (px * dx + py * dy) / len;
                    float across = -px * dy + py * dx;
                    Colour hit{0, 0, 0, 0};
                    for (const Part& p : parts) {
                        // A sample beyond either end of this part, or further from the axis than
                        // its half width, takes nothing from it.
                        if (along < p.t0 || along > p.t1) {
                            continue;
                        }
                        float hw = p.half_width(along);
                        if (std::fabs(across) > hw) {
                            continue;
                        }
                        // s runs from -1 on one edge to 1 on the other, so colour and light
                        // functions work without knowing the part's width.
                        float s = across / hw;
                        Colour c = p.colour(along, s);
                        // Round parts are brightest at s = -0.35, where light is 1.05; they fall
                        // to about 0.82 at s = -1 and to about 0.05 at s = 1. Flat parts have two
                        // tones, 1.15 on the bevel where s < -0.3 and 0.95 elsewhere.
                        float light = p.round ? 1.05f - 0.55f * (s + 0.35f) * (s + 0.35f)
                                              : (s < -0.3f ? 1.15f : 0.95f);
                        hit = scaled(c, light);
                        // Alpha comes from the part's colour, since scaling by light must not
                        // change coverage.
                        hit.a = c.a;
                    }
                    // Colours are summed weighted by alpha, so a sample that misses every part
                    // adds nothing to the colour.
                    sum.r += hit.r * hit.a;
                    sum.g += hit.g * hit.a;
                    sum.b += hit.b * hit.a;
                    sum.a += hit.a;
                }
            }
            if (sum.a > 0) {
                // Dividing by the alpha sum undoes the weighting; coverage is the alpha sum over
                // 16 samples, so a pixel half covered by an opaque part gets 0.5.
                layer.at(x, y) = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / (ss * ss)};
            }
        }
    }
    return layer;
}

// A rounded walnut panel one pixel inside the 64 x 64 square, drawn at 0.88 opacity.
Raster tile() {
    Raster r(64, 64);
    PanelStyle p;
    p.light = {0.33f, 0.20f, 0.11f, 1};
    p.dark = {0.22f, 0.12f, 0.06f, 1};
    p.radius = 9;
    p.rim = 2;
    p.bevel = 3;
    p.seed = 12;
    p.opacity = 0.88f;
    wood_panel(r, 1, 1, 63, 63, p);
    return r;
}

// The layers are painted in this order: a glow or a shadow, then the ink outline, then the tool.
// Painted last, the tool hides the outline everywhere except the rim that the dilation adds around
// it.
Raster compose(const Raster& layer, const Colour& glow = {0, 0, 0, 0}) {
    Raster r = tile();
    Mask alpha(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            alpha.at(x, y) = layer.at(x, y).a;
        }
    }
    if (glow.a > 0) {
        // With a glow colour, the alpha is spread by 2 pixels and blurred into a halo. Without
        // one, the alpha is shifted 2 right and 3 down and blurred into a shadow at 0.6.
        paint_mask(r, blur(dilate(alpha, 2), 3), 0, 0, glow, glow.a);
    } else {
        paint_mask(r, blur(shifted(alpha, 2, 3), 2), 0, 0, {0, 0, 0, 1}, 0.6f);
    }
    paint_mask(r, dilate(alpha, 1.3f), 0, 0, palette::ink, 0.9f);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const Colour& c = layer.at(x, y);
            if (c.a > 0) {
                // The tool is blended at its coverage, so edge pixels mix with the outline beneath
                // them.
                r.blend(x, y, {c.r, c.g, c.b, 1}, c.a);
            }
        }
    }
    return r;
}

std::function<float(float)> constant(float w) {
    return [w](float) { return w; };
}

// A handle that swells in the middle and rounds off at the end.
std::function<float(float)> handle_shape(float t0, float t1, float w) {
    // u maps t0 to t1 onto 0 to 1. The swell goes from 0.8w at the ends to 1.15w in the middle.
    // The end factor reaches 1 at u = 1/12, so the butt starts at 0.4w and rounds out over its
    // first twelfth.
    return [=](float t) {
        float u = (t - t0) / (t1 - t0);
        float swell = 0.8f + 0.35f * std::sin(u * 3.14159f);
        float end = std::sqrt(std::clamp(u * 12, 0.0f, 1.0f));
        return w * swell * (0.5f + 0.5f * end);
    };
}

std::function<Colour(float, float)> grain(const Colour& light, const Colour& dark, unsigned seed) {
    return [=](float t, float s) {
        // Scaling s by 0.05 keeps the grain nearly constant across the tool, so its lines run
        // along the handle.
        return wood_grain(t * 0.6f, s * 0.05f + 0.3f, light, dark, 6, seed);
    };
}

std::function<Colour(float, float)> flat(const Colour& c) {
    return [c](float, float) { return c; };
}

std::function<Colour(float, float)> blade(const Colour& c) {
    // Polished steel: a bright streak along the bevel.
    return [c](float t, float s) {
        // A Gaussian streak centred on s = -0.3; at its peak the steel is mixed 55% towards white.
        float streak = std::exp(-(s + 0.3f) * (s + 0.3f) * 8);
        Colour out = mix(scaled(c, 0.85f), Colour{1, 1, 1, 1}, 0.55f * streak);
        (void)t;
        return out;
    };
}

Raster basic_icon() {
    // The brass ferrule (0.54 to 0.62) starts inside the handle's end at 0.56, and being later in
    // the list it covers the join.
    return compose(tool_layer({
        {0.0f, 0.56f, handle_shape(0, 0.56f, 5.2f),
         grain({0.95f, 0.78f, 0.55f, 1}, {0.75f, 0.55f, 0.33f, 1}, 3)},
        {0.54f, 0.62f, constant(4.2f), flat(palette::brass)},
        {0.62f, 1.0f, constant(3.0f), blade(palette::steel), false},
    }));
}

// The ring at 0.12 to 0.16 uses the handle's own profile at a slightly larger width, so it stands
// just proud of the grip wherever it sits.
Raster pro_icon() {
    return compose(tool_layer({
        {0.0f, 0.5f, handle_shape(0, 0.5f, 5.4f),
         grain({0.55f, 0.33f, 0.18f, 1}, {0.32f, 0.18f, 0.09f, 1}, 4)},
        {0.12f, 0.16f, handle_shape(0, 0.5f, 5.5f), flat(palette::brass)},
        {0.48f, 0.58f, constant(4.4f), flat(palette::brass)},
        {0.58f, 1.0f, [](float t) { return 3.2f + 0.6f * (t - 0.58f); }, blade(palette::steel),
         false},
    }));
}

Raster ultimate_icon() {
    Raster r = compose(tool_layer({
        {0.0f, 0.5f, handle_shape(0, 0.5f, 5.6f),
         grain({0.20f, 0.17f, 0.16f, 1}, {0.08f, 0.07f, 0.07f, 1}, 5)},
        {0.0f, 0.05f, constant(4.0f), flat({1.0f, 0.82f, 0.30f, 1})},
        {0.2f, 0.24f, handle_shape(0, 0.5f, 5.7f), flat({1.0f, 0.82f, 0.30f, 1})},
        {0.47f, 0.58f, constant(4.6f), flat({1.0f, 0.82f, 0.30f, 1})},
        {0.58f, 1.0f, [](float t) { return 3.6f + 0.6f * (t - 0.58f); },
         blade({0.78f, 0.84f, 0.95f, 1}), false},
    }));
    // A glint on the blade.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // A four-pointed glint centred on pixel (47, 17): each arm is about one pixel wide and
            // fades out over 7 pixels, and the sum where the arms cross is clamped to 1.
            float px = x + 0.5f - 47, py = y + 0.5f - 17;
            float k =
                std::max(0.0f, 1 - std::fabs(px) * 0.9f) * std::max(0.0f, 1 - std::fabs(py) / 7) +
                std::max(0.0f, 1 - std::fabs(py) * 0.9f) * std::max(0.0f, 1 - std::fabs(px) / 7);
            r.blend(x, y, {1, 1, 0.9f, 1}, std::min(k, 1.0f));
        }
    }
    return r;
}

Raster scifi_icon() {
    // Samurai's revenge: a wrapped grip, a round guard and a long bright blade.
    auto wrap = [](float t, float s) {
        // Two sets of crossing diagonal bands make diamonds; adding 10 keeps fmod's argument
        // positive for every t and s here, since fmod keeps the sign of a negative argument.
        float diamonds = std::fabs(std::fmod(t * 40 + s * 1.5f + 10, 2.0f) - 1) +
                         std::fabs(std::fmod(t * 40 - s * 1.5f + 10, 2.0f) - 1);
        return diamonds > 1.2f ? Colour{0.90f, 0.86f, 0.76f, 1} : Colour{0.12f, 0.10f, 0.18f, 1};
    };
    return compose(tool_layer({
        {0.0f, 0.04f, constant(3.8f), flat(palette::brass)},
        {0.04f, 0.4f, constant(3.6f), wrap},
        {0.4f, 0.45f, constant(8.5f), flat({0.85f, 0.65f, 0.25f, 1})},
        {0.45f, 0.5f, constant(3.4f), flat(palette::brass)},
        {0.5f, 1.0f, [](float t) { return 2.8f * std::clamp((1.0f - t) * 9, 0.35f, 1.0f); },
         [](float, float s) {
             // The half with negative s is a bright edge; the other half is darker steel.
             return s < 0.0f ? Colour{0.96f, 0.97f, 1.0f, 1} : Colour{0.62f, 0.66f, 0.74f, 1};
         },
         false},
    }));
}

Raster lightsaber_icon() {
    Raster r = compose(
        tool_layer({
            {0.0f, 0.4f, constant(4.0f),
             [](float t, float) {
                 // Dark bands alternate with light ones every 1/30 along the hilt, but only
                 // between t = 0.08 and 0.3.
                 return std::fmod(t * 30, 2.0f) < 1 && t > 0.08f && t < 0.3f
                            ? Colour{0.15f, 0.15f, 0.17f, 1}
                            : Colour{0.78f, 0.80f, 0.84f, 1};
             }},
            {0.33f, 0.37f, constant(5.0f), flat({0.3f, 0.3f, 0.32f, 1})},
            {0.4f, 1.0f, [](float t) { return 2.6f * std::clamp((1.02f - t) * 30, 0.0f, 1.0f); },
             [](float, float s) {
                 return mix(Colour{1, 1, 1, 1}, Colour{0.45f, 0.85f, 1.0f, 1}, std::fabs(s));
             }},
        }),
        {0.35f, 0.8f, 1.0f, 0.9f});
    return r;
}

Raster hand_icon() {
    // An open hand with a pad of sandpaper on its palm.
    Raster layer(64, 64);
    const Colour skin{0.94f, 0.80f, 0.64f, 1}, skin_dark{0.80f, 0.62f, 0.46f, 1};
    struct Finger {
        float ax, ay, bx, by, w;
    };
    // Each finger is a capsule: a segment from (ax, ay) to (bx, by), thickened by w.
    const Finger fingers[] = {
        {24, 30, 14, 14, 4.3f}, {31, 27, 27, 8, 4.5f},  {38, 28, 40, 9, 4.4f},
        {44, 32, 51, 16, 4.0f}, {22, 42, 10, 35, 4.6f},
    };
    const int ss = 4;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            Colour sum{0, 0, 0, 0};
            for (int j = 0; j < ss; ++j) {
                for (int i = 0; i < ss; ++i) {
                    float px = x + (i + 0.5f) / ss, py = y + (j + 0.5f) / ss;
                    float palm = sd_round_rect(px, py, 20, 26, 48, 54, 9);
                    // The hand is the union of palm and fingers: d keeps the smallest signed
                    // distance, and a sample is inside when d is at most 0.
                    float d = palm;
                    float shade = 1;
                    for (const Finger& f : fingers) {
                        float fd = sd_segment(px, py, f.ax, f.ay, f.bx, f.by) - f.w;
                        if (fd < d) {
                            d = fd;
                            // Shade is set only where a finger is nearer than anything before it:
                            // 0.9 at the finger's edge, rising to 1 at depth w. The palm keeps a
                            // shade of 1.
                            shade = 0.9f + 0.1f * std::clamp(-fd / f.w, 0.0f, 1.0f);
                        }
                    }
                    if (d > 0) {
                        continue;
                    }
                    Colour c = mix(skin_dark, skin, shade);
                    float pad = sd_round_rect(px, py, 24, 34, 44, 50, 3);
                    // Inside the pad, sandpaper replaces the skin. The hash is taken over
                    // half-pixel cells, so the grit changes every half pixel.
                    if (pad < 0) {
                        float sand =
                            hash_unit(static_cast<int>(px * 2), static_cast<int>(py * 2), 9);
                        c = mix(Colour{0.78f, 0.55f, 0.30f, 1}, Colour{0.55f, 0.36f, 0.18f, 1},
                                sand);
                    }
                    // Every covered sample is opaque, so this is a plain average and sum.a counts
                    // the covered samples.
                    sum.r += c.r;
                    sum.g += c.g;
                    sum.b += c.b;
                    sum.a += 1;
                }
            }
            if (sum.a > 0) {
                layer.at(x, y) = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / (ss * ss)};
            }
        }
    }
    return compose(layer);
}

} // namespace

// Each icon is written as its own PNG under a fixed file name in dir.
void make_icons(const std::string& dir) {
    write_png(basic_icon(), 4, dir + "/basic_icon.png");
    write_png(pro_icon(), 4, dir + "/pro_icon.png");
    write_png(ultimate_icon(), 4, dir + "/ultimate_icon.png");
    write_png(scifi_icon(), 4, dir + "/scifi_icon.png");
    write_png(lightsaber_icon(), 4, dir + "/lightsaber_icon.png");
    write_png(hand_icon(), 4, dir + "/hand_icon.png");
}

/*
 * Draws each 2D picture of the user interface into a raster and writes it out as a four-channel
 * PNG. The pictures are buttons, menu boards, titles, a logo, a stamp, a help card, prompts, tick
 * boxes and a digit strip. Each one is composed from shared helpers: wood_panel for planks, signed
 * distance shapes turned into coverage for marks, and the text functions for lettering. Paint
 * order matters, because every later layer blends over what is already there. The style helpers
 * near the top fix the colours and plank settings shared by related pictures, and make_pictures
 * calls each builder with a fixed seed.
 */
#include "artgen.h"
#include "lettering.h"
#include "noise.h"
#include "palette.h"
#include "panel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Cream lettering that warms toward the bottom, with a dark outline and a drop shadow offset down
// and to the right.
TextStyle lettering_on_wood() {
    TextStyle s;
    s.fill = palette::cream;
    s.fill_bottom = {0.95f, 0.80f, 0.55f, 1};
    s.outline = 2;
    s.outline_colour = palette::ink;
    s.shadow_x = 1;
    s.shadow_y = 2;
    s.shadow_opacity = 0.6f;
    return s;
}

// Uses the PanelStyle defaults for radius, rim, bevel and rings; only the seed differs between
// buttons, so each plank shows its own grain.
PanelStyle button_wood(unsigned seed) {
    PanelStyle p;
    p.light = {0.80f, 0.56f, 0.31f, 1};
    p.dark = {0.56f, 0.35f, 0.17f, 1};
    p.seed = seed;
    return p;
}

// The dark wood of the help card and the prompts.
PanelStyle dark_wood(unsigned seed) {
    PanelStyle p;
    p.light = {0.36f, 0.22f, 0.12f, 1};
    p.dark = {0.25f, 0.14f, 0.07f, 1};
    p.radius = 12;
    p.rim = 2.5f;
    p.seed = seed;
    return p;
}

// The pale wood of key caps and tick boxes, one plain band of grain.
PanelStyle pale_wood(float radius, float rim, unsigned seed) {
    PanelStyle p;
    p.light = {0.97f, 0.91f, 0.78f, 1};
    p.dark = {0.86f, 0.78f, 0.62f, 1};
    p.radius = radius;
    p.rim = rim;
    p.bevel = 3;
    p.rings = 1;
    p.seed = seed;
    return p;
}

// Letters of one flat colour.
TextStyle plain_text(const Colour& colour) {
    TextStyle t;
    t.fill = colour;
    t.fill_bottom = colour;
    return t;
}

enum class Mark { none, play, square, basket, arrow_left, arrow_right, coin };

// The small sign left of a button's word.
void paint_mark(Raster& r, Mark mark, float cx, float cy, float s) {
    // The shape is placed by offsetting every pixel centre by (cx, cy), so the loops cover the
    // whole raster; s scales the shape, which spans about -s..s.
    if (mark == Mark::none) {
        return;
    }
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            float px = x + 0.5f - cx, py = y + 0.5f - cy;
            // Starting far outside means a case that sets no distance paints nothing.
            float d = 1e9f;
            Colour c = palette::cream;
            switch (mark) {
            case Mark::play:
                // A triangle pointing right, from two left corners to a tip at 0.75 s.
                d = sd_polygon(px, py, {-0.55f * s, -0.7f * s, 0.75f * s, 0, -0.55f * s, 0.7f * s});
                c = palette::go;
                break;
            case Mark::square:
                d = sd_round_rect(px, py, -0.6f * s, -0.6f * s, 0.6f * s, 0.6f * s, 0.15f * s);
                c = palette::stop;
                break;
            case Mark::basket: {
                float body = sd_polygon(px, py,
                                        {-0.8f * s, -0.2f * s, 0.8f * s, -0.2f * s, 0.55f * s,
                                         0.75f * s, -0.55f * s, 0.75f * s});
                // A ring of radius 0.55 s about (0, -0.2 s) with a thickness of 0.2 s: the
                // absolute distance to the circle, less half the width.
                float handle =
                    std::fabs(std::sqrt(px * px + (py + 0.2f * s) * (py + 0.2f * s)) - 0.55f * s) -
                    0.1f * s;
                // Only the half of the ring above the basket's top edge at py = -0.2 s is kept, so
                // it arches over the body as a handle.
                if (py > -0.2f * s) {
                    handle = 1e9f;
                }
                d = std::min(body, handle);
                c = palette::brass;
                break;
            }
            case Mark::arrow_left:
            case Mark::arrow_right: {
                // Mirroring x turns the left-pointing arrow into arrow_right without a second
                // shape.
                float sx = mark == Mark::arrow_left ? px : -px;
                float head =
                    sd_polygon(sx, py, {-0.8f * s, 0, -0.1f * s, -0.65f * s, -0.1f * s, 0.65f * s});
                float shaft =
                    sd_round_rect(sx, py, -0.3f * s, -0.22f * s, 0.75f * s, 0.22f * s, 0.05f * s);
                d = std::min(head, shaft);
                c = palette::cream;
                break;
            }
            case Mark::coin:
                d = std::sqrt(px * px + py * py) - 0.7f * s;
                c = palette::brass;
                break;
            case Mark::none:
                break;
            }
            // The ink uses the distance moved outwards by 2 and is painted first, so it shows as a
            // two-pixel outline around the fill that follows.
            float rim = coverage(d - 2.0f);
            if (rim > 0) {
                r.blend(x, y, palette::ink, rim);
            }
            float k = coverage(d);
            if (k > 0) {
                // A little light from the top.
                float lit = std::clamp(0.5f - py / (2 * s), 0.0f, 1.0f);
                r.blend(x, y, mix(scaled(c, 0.85f), mix(c, Colour{1, 1, 1, 1}, 0.3f), lit), k);
            }
        }
    }
    if (mark == Mark::coin) {
        // The glyph is drawn over the filled disc at 1.1 s; for s = 11 that gives size 12.
        draw_text(r, "$", Face::bold, static_cast<int>(s * 1.1f), cx, cy, plain_text(palette::ink));
    }
}

Raster button(int w, int h, const std::string& word, Mark mark, unsigned seed) {
    Raster r(w, h);
    // Insetting by 2 and 3 keeps the rim and bevel inside the raster.
    wood_panel(r, 2, 3, w - 2.0f, h - 3.0f, button_wood(seed));
    // With a mark, the text starts at 44, leaving room for the mark centred at x 28. For a
    // 128-wide button that gives avail 72 and cx 80.
    float text_left = mark == Mark::none ? 12.0f : 44.0f;
    float avail = w - text_left - 12;
    // The size is requested at 26 and limited by avail pixels of width.
    int size = fitting_size(word, Face::bold, 26, static_cast<int>(avail));
    float cx = text_left + avail * 0.5f;
    if (mark != Mark::none) {
        paint_mark(r, mark, 28, h * 0.5f, 11);
    }
    draw_text(r, word, Face::bold, size, cx, h * 0.5f, lettering_on_wood());
    return r;
}

Raster menu_item(const std::string& word, unsigned seed) {
    // Drawn at half size; the padding around the plank stays transparent so the stacked
    // items read as separate boards.
    Raster r(512, 80);
    PanelStyle p = button_wood(seed);
    p.radius = 18;
    p.rim = 4;
    p.bevel = 9;
    // A 496 x 68 plank inside the 512 x 80 raster, leaving a transparent margin around it.
    wood_panel(r, 8, 6, 504, 74, p);
    TextStyle s = lettering_on_wood();
    s.outline = 3.5f;
    s.shadow_x = 2;
    s.shadow_y = 3;
    // Centred at (256, 40) with a width limit of 440, so the lettering stays clear of the wide
    // rim.
    draw_text(r, word, Face::bold, fitting_size(word, Face::bold, 44, 440), 256, 40, s);
    return r;
}

// Lettering filled with light wood, for the titles drawn at half size.
void title_text(Raster& r, const std::string& text, int size, float cx, float cy) {
    // The glyph mask is copied into one padded by 14 on every side, so the dilated outline and the
    // shifted, blurred shadow are not cut off at its edges.
    Mask m = text_mask(text, Face::bold, size);
    int pad = 14;
    Mask big(m.width + 2 * pad, m.height + 2 * pad);
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            big.at(x + pad, y + pad) = m.at(x, y);
        }
    }
    // ox and oy place the padded mask so that the unpadded letters end up centred on (cx, cy).
    int ox = static_cast<int>(cx - m.width * 0.5f) - pad;
    int oy = static_cast<int>(cy - m.height * 0.5f) - pad;
    // The outline grows with the size: at 84 it is 84 / 14 + 2 = 8 pixels.
    Mask outline = dilate(big, size / 14.0f + 2);
    // The shadow is the outline moved 3 right and 5 down, box-blurred with radius 4, and painted
    // in black at 55 % before the ink outline so it only shows outside it.
    paint_mask(r, blur(shifted(outline, 3, 5), 4), ox, oy, {0, 0, 0, 1}, 0.55f);
    paint_mask(r, outline, ox, oy, palette::ink);
    Mask inner = dilate(big, 1.0f);
    for (int y = 0; y < big.height; ++y) {
        for (int x = 0; x < big.width; ++x) {
            float k = big.at(x, y);
            if (k <= 0) {
                continue;
            }
            // Dividing by a fixed 512 rather than the mask size keeps the grain the same scale
            // whatever the length of the text.
            float u = static_cast<float>(x) / 512.0f, v = static_cast<float>(y) / 512.0f;
            Colour c = wood_grain(u, v, {1.0f, 0.86f, 0.60f, 1}, {0.84f, 0.60f, 0.32f, 1}, 9, 77);
            // t is 0 at the top of the letters and 1 at their bottom; it darkens the fill by up to
            // 15 % going down.
            float t = static_cast<float>(y - pad) / m.height;
            // Bevel: brighter near the top of each stroke, darker near the bottom.
            float above = big.get(x, y - 2), below = big.get(x, y + 2);
            // Where coverage drops above a pixel (a top edge, k 1 and above 0) it brightens by 25
            // %; where it drops below, it darkens by 30 %.
            c = scaled(c, 1.0f + 0.25f * (k - above) - 0.3f * (k - below) - 0.15f * t);
            r.blend(ox + x, oy + y, c, k);
        }
    }
}

Raster title(const std::string& text) {
    Raster r(512, 128);
    int size = fitting_size(text, Face::bold, 84, 470);
    title_text(r, text, size, 256, 60);
    return r;
}

// A turned spindle lying on its side: the logo's underline.
void spindle(Raster& r, float x0, float x1, float cy, float radius) {
    // bead mixes 5 and 2 cycles along the length, giving 0.1 to 1.0 of the radius. ends ramps from
    // 0 to 1 over the first and last thirtieth of the length, narrowing the tips to 40 %.
    auto profile = [&](float t) {
        // Beads and coves along the length.
        float bead = 0.55f + 0.25f * std::cos(t * 2 * pi * 5) + 0.2f * std::cos(t * 2 * pi * 2);
        float ends = std::clamp(std::min(t, 1 - t) * 30, 0.0f, 1.0f);
        return radius * bead * (0.4f + 0.6f * ends);
    };
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            float px = x + 0.5f;
            if (px < x0 || px > x1) {
                continue;
            }
            float t = (px - x0) / (x1 - x0);
            float rad = profile(t);
            float dy = y + 0.5f - cy;
            float d = std::fabs(dy) - rad;
            // Moving the distance by 1.5 stops the wood that far inside the ink edge, so a dark
            // outline is left around it.
            float k = coverage(d + 1.5f);
            if (coverage(d) > 0) {
                r.blend(x, y, palette::ink, coverage(d));
            }
            if (k > 0) {
                // n runs from -1 at the upper edge to 1 at the lower; the 0.5 floor keeps the
                // division off a near-zero radius at thin spots.
                float n = dy / std::max(rad, 0.5f);
                Colour c = wood_grain(t, 0.1f + n * 0.02f, palette::honey, palette::oak, 9, 5);
                // The brightness peaks at n = -0.3, just above the centre line, and falls off
                // quadratically toward both edges like a lit cylinder.
                c = scaled(c, 1.1f - 0.45f * (n + 0.3f) * (n + 0.3f));
                r.blend(x, y, c, k);
            }
        }
    }
}

Raster logo() {
    Raster r(512, 256);
    // Lies below the title, which is centred on y 96.
    spindle(r, 40, 472, 176, 13);
    title_text(r, "Karvelon", fitting_size("Karvelon", Face::bold, 110, 460), 256, 96);
    TextStyle s = lettering_on_wood();
    s.outline = 2.5f;
    draw_text(r, "the wood-turning workshop", Face::bold, 26, 256, 222, s);
    return r;
}

Raster failed_stamp() {
    // A red rubber stamp, pressed a little askew and not quite evenly inked.
    Raster flat(300, 128);
    // The ink mask is the union, by max, of two outline bands: the outer one is 9 pixels wide and
    // the inner one 3, each formed from the absolute distance less half its width.
    Mask ink(300, 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 300; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            float outer = std::fabs(sd_round_rect(px, py, 22, 20, 278, 108, 14)) - 4.5f;
            float inner = std::fabs(sd_round_rect(px, py, 32, 30, 268, 98, 8)) - 1.5f;
            ink.at(x, y) = std::max(coverage(outer), coverage(inner));
        }
    }
    Mask word = text_mask("FAILED", Face::bold, 56);
    // The word is centred on (150, 64), 2 pixels lower.
    int wx = 150 - word.width / 2, wy = 64 - static_cast<int>(word.height * 0.5f) + 2;
    for (int y = 0; y < word.height; ++y) {
        for (int x = 0; x < word.width; ++x) {
            int tx = wx + x, ty = wy + y;
            if (tx >= 0 && ty >= 0 && tx < 300 && ty < 128) {
                ink.at(tx, ty) = std::max(ink.at(tx, ty), word.at(x, y));
            }
        }
    }
    Raster out(300, 128);
    // A rotation of 7 degrees about the centre (150, 64): each output pixel is mapped into the
    // flat mask and sampled there.
    float angle = -7.0f * pi / 180.0f, c = std::cos(angle), s = std::sin(angle);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 300; ++x) {
            float dx = x + 0.5f - 150, dy = y + 0.5f - 64;
            float sx = c * dx + s * dy + 150 - 0.5f, sy = -s * dx + c * dy + 64 - 0.5f;
            // Output pixels whose source falls outside the mask stay transparent.
            if (sx < 0 || sy < 0 || sx > 299 || sy > 127) {
                continue;
            }
            int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
            float tx = sx - ix, ty = sy - iy;
            // min clamps the +1 neighbours at the right and bottom edges to the last texel.
            auto at = [&](int a, int b) { return ink.get(std::min(a, 299), std::min(b, 127)); };
            // Bilinear interpolation between the four surrounding mask texels.
            float k = (at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx) * (1 - ty) +
                      (at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx) * ty;
            // With periods 0 the noise does not wrap. The ramp leaves no ink where wear is below
            // 0.25, and full ink from about 0.58 (0.25 + 1/3) upwards.
            float wear = fractal_noise(x / 9.0f, y / 9.0f, 0, 0, 3, 404);
            float speck = hash_unit(x, y, 405);
            // Pixels whose hash falls below 0.06, about 6 % of them, keep only 30 % of their ink,
            // which gives the speckle.
            k *= std::clamp((wear - 0.25f) * 3.0f, 0.0f, 1.0f) * (speck < 0.06f ? 0.3f : 1.0f);
            // An alpha of 0.92 keeps even fully inked parts slightly see-through.
            out.blend(x, y, {0.80f, 0.10f, 0.08f, 0.92f}, k);
        }
    }
    return out;
}

// A key cap with a letter or word on it.
float keycap(Raster& r, float x, float cy, const std::string& label, int size) {
    // The block frees the mask once its width has been measured.
    int w = 0;
    {
        Mask m = text_mask(label, Face::bold, size);
        w = m.width;
    }
    // The cap is at least square: the wider of the text width + 14 and size + 12, with the height
    // fixed at size + 12.
    float kw = std::max<float>(w + 14.0f, size + 12.0f);
    float h = size + 12.0f;
    wood_panel(r, x, cy - h / 2, x + kw, cy + h / 2, pale_wood(5, 1.5f, 3));
    draw_text(r, label, Face::bold, size, x + kw / 2, cy, plain_text(palette::ink));
    return kw;
}

// A mouse seen from above, with one of its buttons (or the wheel) marked.
float mouse_glyph(Raster& r, float x, float cy, int which) {
    // which picks the marked part: 0 the left button, 1 the right, 2 the wheel. The width is
    // returned so the caller can advance past it.
    float w = 18, h = 26;
    float x0 = x, y0 = cy - h / 2;
    for (int y = 0; y < r.height; ++y) {
        for (int i = 0; i < r.width; ++i) {
            float px = i + 0.5f, py = y + 0.5f;
            float d = sd_round_rect(px, py, x0, y0, x0 + w, y0 + h, 8);
            if (coverage(d) <= 0) {
                continue;
            }
            Colour c = palette::cream;
            // The upper 11 pixels are the buttons; a 2-pixel strip about the centre belongs to
            // neither side.
            bool top = py < y0 + 11;
            bool left = px<x0 + w / 2 - 1, right = px> x0 + w / 2 + 1;
            if (top && ((which == 0 && left) || (which == 1 && right))) {
                c = palette::brass;
            }
            if (which == 2 && std::fabs(px - (x0 + w / 2)) < 2.5f && py > y0 + 3 && py < y0 + 11) {
                c = palette::brass;
            }
            if (top && std::fabs(px - (x0 + w / 2)) < 0.8f) {
                c = palette::ink;
            }
            if (std::fabs(py - (y0 + 11)) < 0.8f) {
                c = palette::ink;
            }
            // Checked last so that it overrides the other colours: the outer 1.5 pixels form the
            // ink outline.
            if (d > -1.5f) {
                c = palette::ink;
            }
            r.blend(i, y, c, coverage(d));
        }
    }
    return w;
}

Raster help_card() {
    const int w = 450, h = 200;
    Raster r(w, h);
    PanelStyle p = dark_wood(8);
    p.bevel = 5;
    p.opacity = 0.94f;
    wood_panel(r, 1, 1, w - 1.0f, h - 1.0f, p);
    TextStyle text = plain_text(palette::cream);
    text.shadow_x = 1;
    text.shadow_y = 1;
    text.shadow_blur = 1;
    struct Row {
        int mouse; // -1: keys
        std::vector<std::string> keys;
        const char* what;
    };
    // A "-" key is drawn as the word "to" between caps rather than as a cap.
    const Row rows[] = {
        {0, {}, "Hold to cut while the motor runs"},
        {1, {}, "Drag to look around the lathe"},
        {2, {}, "Roll to move closer or further"},
        {-1, {"Space"}, "Start or stop the motor"},
        {-1, {"1", "-", "8"}, "Pick a chisel"},
        {-1, {"W", "A", "S", "D"}, "Walk about (S starts walking)"},
        {-1, {"Esc", "Q"}, "Leave the level"},
    };
    // Seven rows 26.5 apart from y 20 put the last at 179, inside the 200-pixel card.
    float y = 20;
    for (const Row& row : rows) {
        float x = 18;
        if (row.mouse >= 0) {
            x += mouse_glyph(r, x, y, row.mouse) + 8;
            const char* name = row.mouse == 0 ? "Left" : (row.mouse == 1 ? "Right" : "Wheel");
            draw_text_left(r, name, Face::bold, 13, x, y, text);
        } else {
            for (const std::string& k : row.keys) {
                if (k == "-") {
                    draw_text_left(r, "to", Face::regular, 12, x, y, text);
                    x += 18;
                    continue;
                }
                x += keycap(r, x, y, k, 11) + 4;
            }
        }
        // Descriptions start at a fixed x of 150 however wide the keys are, so they line up as a
        // column.
        draw_text_left(r, row.what, Face::regular, 14, 150, y, text);
        y += 26.5f;
    }
    return r;
}

Raster leave_prompt() {
    const int w = 256, h = 112;
    Raster r(w, h);
    wood_panel(r, 1, 1, w - 1.0f, h - 1.0f, dark_wood(9));
    TextStyle s = lettering_on_wood();
    draw_text(r, "Leave this level?", Face::bold, 21, 128, 30, s);
    const TextStyle plain = plain_text(palette::cream);
    float x = 30;
    // keycap returns its width, and 8 more pixels separate the cap from its word.
    x += keycap(r, x, 76, "Y", 16) + 8;
    draw_text_left(r, "Leave", Face::bold, 16, x, 76, plain);
    x = 140;
    x += keycap(r, x, 76, "N", 16) + 8;
    draw_text_left(r, "Stay", Face::bold, 16, x, 76, plain);
    return r;
}

Raster makers_mark() {
    // A brass medallion, as burnt into the underside of a turned bowl.
    const int w = 144, h = 96;
    Raster r(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float px = x + 0.5f - 72, py = y + 0.5f - 48;
            // A normalised ellipse distance, 0 on an ellipse with semi-axes 70 and 46. Multiplied
            // by 46 it reads in pixels along the vertical axis.
            float d = std::sqrt(px * px / (70.0f * 70.0f) + py * py / (46.0f * 46.0f)) - 1;
            float k = coverage(d * 46);
            if (k <= 0) {
                continue;
            }
            float ring = std::fabs(d * 46 + 6) - 1.2f;
            float shade = 1.0f - 0.35f * (py / 46.0f) - 0.1f * (px / 70.0f);
            Colour c = scaled(palette::brass, shade);
            if (coverage(ring) > 0) {
                c = mix(c, palette::ink, coverage(ring) * 0.8f);
            }
            // The outermost 2 pixels are darkened to form the rim.
            if (d * 46 > -2) {
                c = mix(c, palette::ink, 0.8f);
            }
            r.blend(x, y, c, k);
        }
    }
    const TextStyle s = plain_text(palette::ink);
    draw_text(r, "RIVUD", Face::bold, 30, 72, 42, s);
    draw_text(r, "games", Face::regular, 12, 72, 68, s);
    return r;
}

Raster name_prompt() {
    Raster r(512, 64);
    TextStyle s = lettering_on_wood();
    s.outline = 3;
    const char* prompt = "Enter your name, then press Enter:";
    // Left-aligned at x 8, vertically centred on y 32, limited to a width of 490.
    draw_text_left(r, prompt, Face::bold, fitting_size(prompt, Face::bold, 28, 490), 8, 32, s);
    return r;
}

Raster tick_box(bool checked) {
    Raster r(32, 32);
    wood_panel(r, 2, 2, 30, 30, pale_wood(6, 2, 1));
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            float px = x + 0.5f, py = y + 0.5f, d;
            Colour c;
            if (checked) {
                // The tick is two segments thickened to a radius of 2.6; the cross below is two
                // diagonals with a radius of 2.4.
                d = std::min(sd_segment(px, py, 8, 16, 14, 23), sd_segment(px, py, 14, 23, 25, 8)) -
                    2.6f;
                c = palette::go;
            } else {
                d = std::min(sd_segment(px, py, 10, 10, 22, 22),
                             sd_segment(px, py, 22, 10, 10, 22)) -
                    2.4f;
                c = palette::stop;
            }
            // An ink halo 1.2 pixels wider at 85 % goes down first, so the coloured stroke has a
            // dark border.
            r.blend(x, y, palette::ink, coverage(d - 1.2f) * 0.85f);
            r.blend(x, y, c, coverage(d));
        }
    }
    return r;
}

Raster digit_strip() {
    // Glyph d fills texels 20 d .. 20 d + 19 over the full height of 32.
    Raster r(256, 32);
    TextStyle s;
    s.fill = {1.0f, 0.96f, 0.86f, 1};
    s.fill_bottom = {0.98f, 0.80f, 0.50f, 1};
    s.outline = 2.2f;
    s.outline_colour = palette::ink;
    for (int d = 0; d < 10; ++d) {
        Raster cell(20, 32);
        // Each digit is drawn into its own cell, so a glyph wider than 20 is cut off by blend's
        // bounds check instead of running into its neighbour. The copy then overwrites texels
        // rather than blending them.
        draw_text(cell, std::string(1, static_cast<char>('0' + d)), Face::bold, 25, 10, 16, s);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 20; ++x) {
                r.at(20 * d + x, y) = cell.at(x, y);
            }
        }
    }
    return r;
}

} // namespace

void make_pictures(const std::string& dir) {
    // Every picture is written with 4 channels (RGBA) to dir/name.
    auto png = [&](const Raster& r, const char* name) { write_png(r, 4, dir + "/" + name); };
    // Each picture gets its own seed, so no two planks share a grain.
    png(button(128, 64, "Start", Mark::play, 101), "start_button.png");
    png(button(128, 64, "Stop", Mark::square, 102), "stop_button.png");
    png(button(128, 64, "Shop", Mark::basket, 103), "shop_button.png");
    png(button(128, 64, "Back", Mark::arrow_left, 104), "back_button.png");
    png(button(128, 64, "Buy", Mark::coin, 105), "buy_button.png");
    png(button(160, 64, "Continue", Mark::arrow_right, 106), "continue_button.png");
    png(menu_item("Start game", 201), "menu_start.png");
    png(menu_item("Help", 202), "menu_help.png");
    png(menu_item("High scores", 203), "menu_high.png");
    png(menu_item("Records", 207), "menu_records.png");
    png(menu_item("Settings", 204), "menu_settings.png");
    png(menu_item("Credits", 205), "menu_credits.png");
    png(menu_item("Quit", 206), "menu_quit.png");
    png(logo(), "logo.png");
    png(title("Mission"), "mission.png");
    png(title("Finished"), "finished.png");
    png(title("High scores"), "highscores.png");
    png(title("Records"), "records.png");
    png(title("Tool shop"), "shop.png");
    png(failed_stamp(), "failed.png");
    png(leave_prompt(), "endgame.png");
    png(help_card(), "help.png");
    png(makers_mark(), "rivud.png");
    png(name_prompt(), "entername.png");
    png(tick_box(true), "checked.png");
    png(tick_box(false), "refused.png");
    png(digit_strip(), "digits.png");
}

/*
 * Renders one line of UTF-8 text with SDL_ttf into float coverage masks and paints them onto a
 * Raster with an optional outline, drop shadow and vertical colour gradient. Fonts are opened on
 * first use and cached in a file-level table keyed by face and point size. open_fonts must run
 * first, to start SDL_ttf and record the font directory; close_fonts closes every cached font,
 * empties the table and shuts SDL_ttf down. draw_text measures the text and hands it to
 * draw_text_left, which builds the mask through text_mask and paints shadow, outline and fill in
 * that order.
 */
#include "lettering.h"

#include <SDL_ttf.h>
#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

namespace {
// State shared by every function here: dir is set by open_fonts, and open holds each font handle
// under (face as int, size) until close_fonts.
struct Fonts {
    std::string dir;
    std::map<std::pair<int, int>, TTF_Font*> open;
};
Fonts fonts;

// Returns the cached handle, or opens the bold file for Face::bold and the regular one otherwise;
// it throws on failure, so callers never get a null font.
TTF_Font* font_for(Face face, int size) {
    auto key = std::make_pair(static_cast<int>(face), size);
    auto it = fonts.open.find(key);
    if (it != fonts.open.end()) {
        return it->second;
    }
    std::string path = fonts.dir + (face == Face::bold ? "/VeraBd.ttf" : "/Vera.ttf");
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f) {
        throw std::runtime_error("cannot open font " + path + ": " + TTF_GetError());
    }
    // Hinting is set once, when the handle is opened; later lookups reuse the configured handle.
    TTF_SetFontHinting(f, TTF_HINTING_NORMAL);
    fonts.open[key] = f;
    return f;
}
} // namespace

void open_fonts(const std::string& font_dir) {
    if (TTF_Init() != 0) {
        throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
    }
    fonts.dir = font_dir;
}

void close_fonts() {
    for (auto& [key, f] : fonts.open) {
        TTF_CloseFont(f);
    }
    // Clearing the directory and the map leaves no handles to use after TTF_Quit; open_fonts must
    // run again before any further text.
    fonts = Fonts{};
    TTF_Quit();
}

Mask text_mask(const std::string& text, Face face, int size) {
    TTF_Font* f = font_for(face, size);
    // Rendered in opaque white so that only alpha carries the glyph coverage; colour is applied
    // when painting.
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) {
        throw std::runtime_error(std::string("TTF_RenderUTF8_Blended: ") + TTF_GetError());
    }
    // RGBA32 puts alpha in the fourth byte of every pixel whatever the rendered format, which
    // row[4 * x + 3] relies on; rows are stepped by pitch because they can be padded.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) {
        throw std::runtime_error("cannot convert a text surface");
    }
    Mask m(c->w, c->h);
    SDL_LockSurface(c);
    for (int y = 0; y < c->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(c->pixels) + y * c->pitch;
        for (int x = 0; x < c->w; ++x) {
            // Alpha 0..255 becomes coverage 0..1, e.g. 128 gives about 0.502.
            m.at(x, y) = row[4 * x + 3] / 255.0f;
        }
    }
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return m;
}

int fitting_size(const std::string& text, Face face, int max_size, int max_width) {
    // Tries sizes downward one point at a time and returns the first that fits; size 6 is returned
    // without measuring, even when it is too wide. With max_size 20 and widths 130 at 20 and 118
    // at 19 against max_width 120, the result is 19.
    for (int size = max_size; size > 6; --size) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font_for(face, size), text.c_str(), &w, &h);
        if (w <= max_width) {
            return size;
        }
    }
    return 6;
}

int draw_text_left(Raster& r, const std::string& text, Face face, int size, float x, float cy,
                   const TextStyle& style) {
    Mask m = text_mask(text, face, size);
    // Grow the mask so outline and shadow have room.
    int pad = static_cast<int>(style.outline) + style.shadow_blur +
              std::max(std::abs(style.shadow_x), std::abs(style.shadow_y)) + 2;
    Mask big(m.width + 2 * pad, m.height + 2 * pad);
    for (int y = 0; y < m.height; ++y) {
        for (int i = 0; i < m.width; ++i) {
            big.at(i + pad, y + pad) = m.at(i, y);
        }
    }
    int ox = static_cast<int>(std::lround(x)) - pad;
    // Centre the capitals, not the line box (which has room for descenders).
    float caps_centre = TTF_FontAscent(font_for(face, size)) - 0.36f * size;
    int oy = static_cast<int>(std::lround(cy - caps_centre)) - pad;
    // The shadow is cast from this dilated mask, so the outline throws a shadow too.
    Mask outline = style.outline > 0 ? dilate(big, style.outline) : big;
    if (style.shadow_x != 0 || style.shadow_y != 0) {
        Mask shadow = blur(shifted(outline, style.shadow_x, style.shadow_y), style.shadow_blur);
        paint_mask(r, shadow, ox, oy, {0, 0, 0, 1}, style.shadow_opacity);
    }
    if (style.outline > 0) {
        paint_mask(r, outline, ox, oy, style.outline_colour);
    }
    for (int y = 0; y < big.height; ++y) {
        // t counts from the glyph's first row, so padding rows above clamp to fill and those below
        // to fill_bottom; max(1, ...) keeps a one-row mask from dividing by zero. With height 21,
        // row pad + 10 gets t = 0.5.
        float t = std::clamp((y - pad) / static_cast<float>(std::max(1, m.height - 1)), 0.0f, 1.0f);
        Colour c = mix(style.fill, style.fill_bottom, t);
        for (int i = 0; i < big.width; ++i) {
            float k = big.at(i, y);
            if (k > 0) {
                r.blend(ox + i, oy + y, c, k);
            }
        }
    }
    // The width of the text itself, without the padding.
    return m.width;
}

int draw_text(Raster& r, const std::string& text, Face face, int size, float cx, float cy,
              const TextStyle& style) {
    int w = 0, h = 0;
    TTF_SizeUTF8(font_for(face, size), text.c_str(), &w, &h);
    return draw_text_left(r, text, face, size, cx - w * 0.5f, cy, style);
}

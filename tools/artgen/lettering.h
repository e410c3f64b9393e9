#pragma once

#include "raster.h"

#include <string>

// Text set in Bitstream Vera through SDL_ttf, as coverage masks to paint with.
enum class Face { regular, bold };

void open_fonts(const std::string& font_dir);
void close_fonts();

// The text's coverage, one line, tightly as wide as the font's advance and as high as
// its line height.
Mask text_mask(const std::string& text, Face face, int size);
// The largest size up to max_size whose text fits into max_width pixels.
int fitting_size(const std::string& text, Face face, int max_size, int max_width);

struct TextStyle {
    Colour fill{1, 1, 1, 1};
    Colour fill_bottom{1, 1, 1, 1}; // vertical gradient from fill at the top
    float outline = 0;              // pixels of dark edge around the letters
    Colour outline_colour{0, 0, 0, 1};
    int shadow_x = 0, shadow_y = 0; // offset of a soft shadow, 0 for none
    float shadow_opacity = 0.5f;
    int shadow_blur = 2;
};

// Paints the text centred on (cx, cy) (the middle of its capitals) and returns its width.
int draw_text(Raster& r, const std::string& text, Face face, int size, float cx, float cy,
              const TextStyle& style);
// The same, with its left end at x.
int draw_text_left(Raster& r, const std::string& text, Face face, int size, float x, float cy,
                   const TextStyle& style);

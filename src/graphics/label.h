#pragma once

#include "graphics/texture.h"

#include <SDL_ttf.h>
#include <string>

// The one font every text of the game is rendered with, installed at start-up by
// open_ui_font and never closed.
extern TTF_Font* ui_font;

// Starts SDL_ttf if needed and opens `path` at 12 points into ui_font. Raises
// "Unable to load <path>" when the font cannot be opened.
void open_ui_font(const std::string& path);

// A text rendered into an alpha-only texture: white where the glyphs are, the coverage
// as alpha. Sizes are the texture's, powers of two.
struct Label {
    GlTexture texture;
    int width = 0;
    int height = 0;
};

// Renders `text` (Latin-1, one byte a character, lines separated by line feeds) into the
// label, replacing what it showed and keeping its texture name. An empty line takes a
// line's height; a final line feed adds no line. A line the font cannot render ends the
// label there; when none renders the label is one blank texel.
void render_label(Label& label, TTF_Font* font, const std::string& text);

// The size the text takes in that font, lines separated by line feeds: the widest line,
// and the lines' heights as render_label stacks them. The label's texture is larger, a
// power of two.
void text_size(TTF_Font* font, const std::string& text, int& width, int& height);

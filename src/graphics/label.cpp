#include "graphics/label.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

TTF_Font* ui_font = nullptr;

void open_ui_font(const std::string& path) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
        throw std::runtime_error("Unable to load " + path + ": " + TTF_GetError());
    TTF_Font* font = TTF_OpenFont(path.c_str(), 12);
    if (font == nullptr)
        throw std::runtime_error("Unable to load " + path);
    // Installing another font replaces the one before.
    if (ui_font != nullptr)
        TTF_CloseFont(ui_font);
    ui_font = font;
}

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Every rendered line below the previous one into a buffer of the label's texture size.
void copy_lines(const std::vector<SurfacePtr>& lines, std::vector<uint8_t>& texels,
                int texture_width) {
    int row = 0;
    for (const SurfacePtr& line : lines) {
        bool locked = SDL_MUSTLOCK(line.get()) && SDL_LockSurface(line.get()) == 0;
        const auto* pixels = static_cast<const uint8_t*>(line->pixels);
        for (int y = 0; y < line->h; ++y, ++row)
            std::memcpy(texels.data() + static_cast<size_t>(row) * texture_width,
                        pixels + static_cast<size_t>(y) * line->pitch,
                        static_cast<size_t>(line->w));
        if (locked)
            SDL_UnlockSurface(line.get());
    }
}

} // namespace

void render_label(Label& label, TTF_Font* font, const std::string& text) {
    const SDL_Color foreground{255, 255, 255, 255};
    const SDL_Color background{0, 0, 0, 255};

    // One shaded surface per line; its pixel values are the coverage levels 0..255.
    std::vector<SurfacePtr> lines;
    int width = 0;
    int height = 0;
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find('\n', p);
        if (e == std::string::npos)
            e = text.size();
        // An empty line still takes up a line's height.
        std::string line = e > p ? text.substr(p, e - p) : std::string(1, ' ');
        SurfacePtr surface(font != nullptr
                               ? TTF_RenderText_Shaded(font, line.c_str(), foreground, background)
                               : nullptr);
        if (surface == nullptr)
            break;
        width = std::max(width, surface->w);
        height += surface->h;
        lines.push_back(std::move(surface));
        p = e + 1;
    }

    width = next_power_of_two(width);
    height = next_power_of_two(height);
    std::vector<uint8_t> texels(static_cast<size_t>(width) * height, 0);
    copy_lines(lines, texels, width);
    lines.clear();

    label.width = width;
    label.height = height;
    fill_texture(label.texture, GL_NEAREST, GL_ALPHA, width, height, texels.data());
}

void text_size(TTF_Font* font, const std::string& text, int& width, int& height) {
    width = 0;
    height = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Each line as render_label stacks it: its own rendered height (a line reaching
        // below the font's descent is taller), an empty one the height of a blank.
        const std::string line = text.substr(start, end - start);
        int w = 0, h = 0;
        if (TTF_SizeText(font, line.empty() ? " " : line.c_str(), &w, &h) != 0)
            h = TTF_FontHeight(font);
        width = std::max(width, w);
        height += h;
        if (end == text.size())
            break;
        start = end + 1;
    }
}

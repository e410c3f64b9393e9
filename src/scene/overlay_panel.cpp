/*
 * Draws translucent dark panels with light frames so text stays readable, and places them on the
 * screen. The pause overlay dims the whole view, lays a denser panel in the middle, then draws two
 * labels over it: the title doubled in size and the key line under it. The labels live in the
 * shared overlay_state and are rendered the first time the overlay is drawn. The other area
 * helpers only compute centred rectangles from a text width and the screen size.
 */
#include "scene/overlay_panel.h"

#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "platform/window.h"

#include <algorithm>

OverlayState overlay_state;

namespace {
constexpr int pause_panel_width = 360, pause_panel_height = 84;
} // namespace

void draw_panel(const Rect& area, float opacity) {
    const float x0 = static_cast<float>(area.x), y0 = static_cast<float>(area.y);
    const float x1 = x0 + static_cast<float>(area.width);
    const float y1 = y0 + static_cast<float>(area.height);
    const float a = opacity;
    // Plain colour, whatever texture the caller has switched on.
    const bool textured = glIsEnabled(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_2D);
    EnabledCaps caps;
    caps.enable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const ColouredVertex fill[6] = {
        {x0, y0, 0, 0.08f, 0.06f, 0.05f, a}, {x0, y1, 0, 0.08f, 0.06f, 0.05f, a},
        {x1, y0, 0, 0.08f, 0.06f, 0.05f, a}, {x0, y1, 0, 0.08f, 0.06f, 0.05f, a},
        {x1, y1, 0, 0.08f, 0.06f, 0.05f, a}, {x1, y0, 0, 0.08f, 0.06f, 0.05f, a},
    };
    draw_coloured_array(GL_TRIANGLES, &fill[0].x, 6);
    const float f = 0.8f;
    // The frame is inset by half a pixel so the one-pixel lines fall on pixel centres; the fifth
    // vertex repeats the first to close the strip.
    const ColouredVertex frame[5] = {
        {x0 + 0.5f, y0 + 0.5f, 0, f, f, f, 0.6f}, {x0 + 0.5f, y1 - 0.5f, 0, f, f, f, 0.6f},
        {x1 - 0.5f, y1 - 0.5f, 0, f, f, f, 0.6f}, {x1 - 0.5f, y0 + 0.5f, 0, f, f, f, 0.6f},
        {x0 + 0.5f, y0 + 0.5f, 0, f, f, f, 0.6f},
    };
    glLineWidth(1);
    draw_coloured_array(GL_LINE_STRIP, &frame[0].x, 5);
    glColor4f(1, 1, 1, 1);
    if (textured)
        glEnable(GL_TEXTURE_2D);
}

void draw_label_on(const Label& label, float x, float y) {
    EnabledCaps caps;
    caps.enable(GL_TEXTURE_2D);
    MatrixScope scope;
    glTranslatef(x, y, 0);
    draw_label(label);
}

Rect pause_panel_area() {
    // Integer halves: for an 800 x 600 screen this gives x = 400 - 180 = 220 and y = 300 - 42 =
    // 258.
    return {screen_width / 2 - pause_panel_width / 2, screen_height / 2 - pause_panel_height / 2,
            pause_panel_width, pause_panel_height};
}

void draw_pause_overlay() {
    OverlayState& overlay = overlay_state;
    // Only the title is checked, because both labels are rendered together.
    if (overlay.pause_title.texture == no_texture) {
        render_label(overlay.pause_title, ui_font, "Paused");
        render_label(overlay.pause_keys, ui_font, "P: go on        Escape: leave the level");
    }
    // First the whole screen dimmed at 0.35, then the panel itself at 0.8 drawn over it.
    draw_panel({0, 0, screen_width, screen_height}, 0.35f);
    const Rect panel = pause_panel_area();
    draw_panel(panel, 0.8f);
    // Labels are as wide as their textures, a power of two: the lines start at the left.
    const float left = static_cast<float>(panel.x + 16);
    glColor4f(1, 0.9f, 0.7f, 1);
    {
        // The title twice as large as the text.
        MatrixScope scope;
        glTranslatef(left, static_cast<float>(panel.y + 8), 0);
        glScalef(2, 2, 1);
        draw_label_on(overlay.pause_title, 0, 0);
    }
    glColor4f(1, 1, 1, 1);
    draw_label_on(overlay.pause_keys, left, static_cast<float>(panel.y + 52));
}

Rect screenshot_note_area(int text_width) {
    // The width is the text width plus a 16-pixel margin, capped at the screen width less 20. On
    // an 800-pixel screen, text 100 wide gives 116 at x = 342, and text 900 wide gives 780 at x =
    // 10.
    const int width = std::max(0, std::min(screen_width - 20, text_width + 16));
    return {screen_width / 2 - width / 2, 10, width, 28};
}

Rect hint_area(int text_width) {
    const int width = std::max(0, std::min(screen_width - 20, text_width + 16));
    // Sits 140 pixels above the bottom, but not above the top edge on a short screen.
    return {screen_width / 2 - width / 2, std::max(0, screen_height - 140), width, 28};
}

#include "screens/piece_row.h"

#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "graphics/lights.h"
#include "graphics/view.h"
#include "platform/window.h"
#include "scene/wood_render.h"
#include "turning/targets.h"

#include <SDL.h>
#include <algorithm>

PieceRowState piece_row;

namespace {
// One preview to the next, in world units along y (left to right on the screen).
constexpr float preview_spacing = 20;
} // namespace

void set_up_piece_row(const LevelSpec& level, std::string (*label_text)(int32_t piece)) {
    PieceRowState& row = piece_row;
    row.piece_count = std::min(piece_count(level), max_pieces);
    for (int32_t i = 0; i < row.piece_count; ++i) {
        build_target_profile(level.pieces[i], row.target_profiles[i]);
        render_label(row.piece_labels[i], ui_font, label_text(i));
    }
}

void piece_row_event(const SDL_Event& event) {
    if (event.type == SDL_MOUSEMOTION)
        piece_row.carousel.target =
            static_cast<float>(event.motion.x) / static_cast<float>(std::max(screen_width, 1)) -
            0.5f;
}

void advance_piece_row(float dt) {
    piece_row.carousel.advance(dt, firm_stiffness, firm_damping);
}

void draw_piece_row() {
    const PieceRowState& row = piece_row;
    const int32_t n = row.piece_count;
    const float c = row.carousel.value;

    set_perspective_view(45, screen_aspect(), 0.01f, 500, {80, 0, 50}, {-20, 0, 10}, {0, 0, 1});

    const float key_at[3] = {60, 40, 60}, white[4] = {1, 1, 1, 1};
    const float fill_at[3] = {100, -40, -60}, blue[4] = {0.2f, 0.4f, 0.6f, 1};
    add_light(key_at, white);
    add_light(fill_at, blue);

    // The previews stand one spacing apart, centred when the carousel is at rest in the
    // middle; the carousel slides the whole row by up to half its length either way.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    {
        EnabledCaps caps;
        caps.enable(GL_DEPTH_TEST);
        for (int32_t i = 0; i < n; ++i) {
            MatrixScope scope;
            const float y =
                preview_spacing * (0.5f * static_cast<float>(1 - n) -
                                   c * static_cast<float>(n - 1) + static_cast<float>(i));
            glTranslatef(0, y, 0);
            draw_wood(row.target_profiles[i], slice_count);
        }
    }
    reset_lights();
    begin_2d();

    for (int32_t i = 0; i < n; ++i) {
        MatrixScope scope;
        glTranslatef(piece_label_left(i), static_cast<float>(piece_label_top()), 0);
        draw_label(row.piece_labels[i]);
    }
}

float piece_label_left(int32_t piece) {
    // Each label sits under its preview, one preview spacing being a sixth of the width.
    const int32_t n = piece_row.piece_count;
    const int w = screen_width;
    const int first_left = (w / 2 - w / 12) + (w * (1 - n)) / 12 + w / 12 - 64;
    const float scrolled =
        piece_row.carousel.value * static_cast<float>(n - 1) * static_cast<float>(w) / 6;
    return static_cast<float>(first_left + piece * (w / 6)) - scrolled;
}

int piece_label_top() {
    return (3 * screen_height) / 4;
}

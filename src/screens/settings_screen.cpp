#include "screens/settings_screen.h"

#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "graphics/label.h"
#include "platform/window.h"
#include "resources/settings.h"
#include "screens/screen_loop.h"

#include <SDL.h>

namespace {
// The screen has room for this many rows, one label each.
constexpr int32_t max_setting_rows = 10;
static_assert(setting_count <= max_setting_rows, "the settings screen shows at most 10 rows");

Label setting_labels[max_setting_rows];

// Row i: a 32-pixel box and its label, 50 pixels below the row before; a click anywhere
// across the row's 300 pixels flips it.
constexpr int row_width = 300, row_height = 32, row_pitch = 50;
// The back button's hit area: the bottom-left corner, 138 x 74.
constexpr int back_right = 138, back_height = 74;

int rows_left() {
    return screen_width / 2 - row_width / 2;
}
int row_top(int32_t i) {
    return screen_height / 2 + row_pitch * i;
}

void settings_event(const SDL_Event& event) {
    if (leave_key(event)) {
        screen_done = true;
        return;
    }
    int x = 0, y = 0;
    if (!left_click(event, x, y))
        return;
    if (inside_rect(x, y, 0, screen_height - back_height, back_right, back_height))
        screen_done = true;
    for (int32_t i = 0; i < setting_count; ++i) {
        if (inside_rect(x, y, rows_left(), row_top(i), row_width, row_height)) {
            const SettingSpec& row = setting_table[i];
            apply_setting(row, !*row.value);
            break;
        }
    }
}

void draw_settings_screen() {
    static Sprite logo, back_button, checked, refused;
    if (logo.texture == no_texture) {
        load_sprite(logo, "logo.png");
        load_sprite(back_button, "back_button.png");
        load_sprite(checked, "checked.png");
        load_sprite(refused, "refused.png");
        scale_sprite(logo, 0.5f);
    }
    draw_menu_backdrop();
    begin_2d();
    draw_sprite_at(back_button, 10, screen_height - back_height);
    draw_sprite_at(logo, 10, 10);
    for (int32_t i = 0; i < setting_count; ++i) {
        MatrixScope scope;
        glTranslatef(static_cast<float>(rows_left()), static_cast<float>(row_top(i)), 0);
        draw_sprite(*setting_table[i].value ? checked : refused);
        glTranslatef(40, 10, 0);
        draw_label(setting_labels[i]);
    }
}
} // namespace

void settings_screen() {
    announce_screen("settings");
    for (int32_t i = 0; i < setting_count; ++i)
        render_label(setting_labels[i], ui_font, setting_table[i].label);
    run_screen(settings_event, draw_settings_screen);
}

#include "screens/settings_screen.h"

#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "platform/window.h"
#include "screens/widgets.h"

#include <SDL.h>

SettingsScreenState settings_state;

namespace {
constexpr int row_width = 300, row_height = 32, row_pitch = 50;
// The label stands beside the box.
constexpr float label_dx = 40, label_dy = 10;

void settings_event(const SDL_Event& event) {
    if (leave_key(event)) {
        settings_state.leaving = true;
        return;
    }
    int x = 0, y = 0;
    if (!left_click(event, x, y))
        return;
    if (on_back_button(x, y))
        settings_state.leaving = true;
    for (int32_t i = 0; i < setting_count; ++i) {
        if (setting_row_area(i).contains(x, y)) {
            const SettingSpec& row = setting_table[i];
            apply_setting(row, !*row.value);
            break;
        }
    }
}

void draw_settings_screen() {
    SettingsScreenState& screen = settings_state;
    if (screen.logo.texture == no_texture) {
        load_sprite(screen.logo, "logo.png");
        load_sprite(screen.back_button, "back_button.png");
        load_sprite(screen.checked, "checked.png");
        load_sprite(screen.refused, "refused.png");
        scale_sprite(screen.logo, 0.5f);
    }
    draw_menu_backdrop();
    begin_2d();
    draw_back_button(screen.back_button);
    draw_title(screen.logo);
    for (int32_t i = 0; i < setting_count; ++i) {
        const Rect area = setting_row_area(i);
        MatrixScope scope;
        glTranslatef(static_cast<float>(area.x), static_cast<float>(area.y), 0);
        draw_sprite(*setting_table[i].value ? screen.checked : screen.refused);
        glTranslatef(label_dx, label_dy, 0);
        draw_label(screen.setting_labels[i]);
    }
}

bool settings_done() {
    return settings_state.leaving;
}
} // namespace

const Screen settings_loop{settings_event, nullptr, draw_settings_screen, settings_done,
                                    nullptr};

Rect setting_row_area(int32_t row) {
    return {screen_width / 2 - row_width / 2, screen_height / 2 + row_pitch * row, row_width,
            row_height};
}

void enter_settings_screen() {
    settings_state.leaving = false;
    for (int32_t i = 0; i < setting_count; ++i)
        render_label(settings_state.setting_labels[i], ui_font, setting_table[i].label);
}

void settings_screen() {
    announce_screen("settings");
    enter_settings_screen();
    run_screen(settings_loop);
}

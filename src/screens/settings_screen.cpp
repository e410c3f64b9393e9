/*
 * The settings screen: a column of on/off switches taken from setting_table, with one volume
 * slider per volume below them, laid out by setting_row_area and run by run_screen through
 * settings_loop. settings_screen announces the screen, then enter_settings_screen clears leaving
 * and dragging and renders the row labels before the loop starts. Each frame, settings_event flips
 * switches, starts or continues slider drags and sets leaving, and draw_settings_screen draws the
 * switches and sliders. Both read and write settings_state, and a slider's value label is
 * re-rendered only when its volume differs from shown_volumes.
 */
#include "screens/settings_screen.h"

#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "base/format.h"
#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "platform/window.h"
#include "screens/widgets.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

SettingsScreenState settings_state;

namespace {
constexpr int row_width = 300, row_height = 32, row_pitch = 50;
// The label stands beside the box.
constexpr float label_dx = 40, label_dy = 10;
// A slider's track: where it starts in its row and how long it is; the value beside it.
constexpr int track_left = 130, track_width = 120, knob_width = 8;
constexpr float value_dx = 262;
// Room kept under the last row (the back button and a margin) and over the first (the
// title).
constexpr int bottom_room = 84, top_room = 140;

const char* const slider_labels[volume_slider_count] = {"Effects volume", "Music volume"};
const char* const slider_keys[volume_slider_count] = {"effects_volume", "music_volume"};

// Expects slider below volume_slider_count, since it indexes slider_keys.
const NumberSettingSpec& slider_setting(int32_t slider) {
    return *find_number_setting(slider_keys[slider]);
}

// Sets a slider's volume from the pointer; a changed effects volume plays an effect at
// the new volume.
void slide(int32_t slider, int x) {
    const NumberSettingSpec& row = slider_setting(slider);
    const int32_t volume = volume_at(slider, x);
    // An unchanged volume returns early, so a drag inside one 10-point step neither reapplies the
    // setting nor replays the effect on every motion event.
    if (volume == *row.value)
        return;
    apply_number_setting(row, volume);
    if (slider == 0) {
        // The coin sound is stopped before it is played, so each new step of a drag starts it
        // afresh.
        const Sound& sound = lazy_sound(coin_sound);
        stop_sound(sound);
        play_sound(sound, 0);
    }
}

void settings_event(const SDL_Event& event) {
    SettingsScreenState& screen = settings_state;
    if (leave_key(event)) {
        screen.leaving = true;
        return;
    }
    // A left release anywhere ends the drag, even off the track.
    if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT)
        screen.dragging = -1;
    if (event.type == SDL_MOUSEMOTION && screen.dragging >= 0) {
        // Motion that arrives with the left button no longer held also ends the drag, so the
        // slider cannot keep following a released pointer.
        if (event.motion.state & SDL_BUTTON_LMASK)
            slide(screen.dragging, event.motion.x);
        else
            screen.dragging = -1;
    }
    int x = 0, y = 0;
    if (!left_click(event, x, y))
        return;
    if (on_back_button(x, y))
        screen.leaving = true;
    // Only the switch rows are tested here; the first row containing the click flips, and the
    // break stops any further match.
    for (int32_t i = 0; i < setting_count; ++i) {
        if (setting_row_area(i).contains(x, y)) {
            const SettingSpec& row = setting_table[i];
            apply_setting(row, !*row.value);
            break;
        }
    }
    for (int32_t i = 0; i < volume_slider_count; ++i) {
        // A press on a track both starts the drag and sets the volume at once, so a plain click
        // jumps to that step.
        if (volume_slider_area(i).contains(x, y)) {
            screen.dragging = i;
            slide(i, x);
        }
    }
}

void draw_slider(int32_t slider) {
    SettingsScreenState& screen = settings_state;
    const int32_t volume = *slider_setting(slider).value;
    // shown_volumes starts at -1, so the first frame always renders the value label.
    if (screen.shown_volumes[slider] != volume) {
        render_label(screen.volume_values[slider], ui_font, format_string("%d %%", volume));
        screen.shown_volumes[slider] = volume;
    }
    const Rect track = volume_slider_area(slider);
    // x0 equals row.x + track_left, the point volume_at reads as 0, and x1 the point read as 100;
    // at volume 50, filled = x0 + 60.
    const float x0 = static_cast<float>(track.x + knob_width), x1 = x0 + track_width;
    const float mid = static_cast<float>(track.y) + static_cast<float>(track.height) / 2;
    const float filled = x0 + track_width * static_cast<float>(volume) / 100;
    // The groove, light up to the value; the knob at the value.
    const ColouredVertex groove[12] = {
        {x0, mid - 3, 0, 0.95f, 0.75f, 0.4f, 1},     {x0, mid + 3, 0, 0.95f, 0.75f, 0.4f, 1},
        {filled, mid - 3, 0, 0.95f, 0.75f, 0.4f, 1}, {x0, mid + 3, 0, 0.95f, 0.75f, 0.4f, 1},
        {filled, mid + 3, 0, 0.95f, 0.75f, 0.4f, 1}, {filled, mid - 3, 0, 0.95f, 0.75f, 0.4f, 1},
        {filled, mid - 3, 0, 0.2f, 0.15f, 0.1f, 1},  {filled, mid + 3, 0, 0.2f, 0.15f, 0.1f, 1},
        {x1, mid - 3, 0, 0.2f, 0.15f, 0.1f, 1},      {filled, mid + 3, 0, 0.2f, 0.15f, 0.1f, 1},
        {x1, mid + 3, 0, 0.2f, 0.15f, 0.1f, 1},      {x1, mid - 3, 0, 0.2f, 0.15f, 0.1f, 1},
    };
    draw_coloured_array(GL_TRIANGLES, &groove[0].x, 12);
    const float k0 = filled - knob_width / 2.0f, k1 = filled + knob_width / 2.0f;
    const float t = static_cast<float>(track.y) + 4, b = static_cast<float>(track.bottom()) - 4;
    const ColouredVertex knob[6] = {
        {k0, t, 0, 1, 1, 1, 1}, {k0, b, 0, 1, 1, 1, 1}, {k1, t, 0, 1, 1, 1, 1},
        {k0, b, 0, 1, 1, 1, 1}, {k1, b, 0, 1, 1, 1, 1}, {k1, t, 0, 1, 1, 1, 1},
    };
    draw_coloured_array(GL_TRIANGLES, &knob[0].x, 6);
    // Leaves the current colour white for the labels drawn next.
    glColor4f(1, 1, 1, 1);

    const Rect area = setting_row_area(setting_count + slider);
    EnabledCaps caps;
    caps.enable(GL_TEXTURE_2D);
    draw_label_at(screen.setting_labels[setting_count + slider], static_cast<float>(area.x),
                  static_cast<float>(area.y) + label_dy);
    draw_label_at(screen.volume_values[slider], static_cast<float>(area.x) + value_dx,
                  static_cast<float>(area.y) + label_dy);
}

void draw_settings_screen() {
    SettingsScreenState& screen = settings_state;
    // The logo's texture marks all four sprites, which are loaded together on the first frame
    // drawn.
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
    for (int32_t i = 0; i < volume_slider_count; ++i)
        draw_slider(i);
}

bool settings_done() {
    return settings_state.leaving;
}
} // namespace

// Without update or clock, dt is 0 and nothing moves between frames; only events change the
// screen.
const Screen settings_loop{settings_event, nullptr, draw_settings_screen, settings_done, nullptr};

Rect setting_row_area(int32_t row) {
    // On a low screen the rows close up (never closer than touching) and move up.
    const int room = screen_height - bottom_room - top_room - row_height;
    // Pitch is the free height shared among the gaps, clamped to 32..50. With five rows on a
    // 768-pixel screen: room = 512, 512 / 4 = 128 → 50, lowest_top = 768 − 84 − 200 − 32 = 452,
    // top = min(384, 452) = 384, so the first row sits at the middle. At 480 pixels, lowest_top =
    // 164 and the rows move up.
    const int pitch = std::clamp(room / (settings_row_count - 1), row_height, row_pitch);
    const int lowest_top =
        screen_height - bottom_room - pitch * (settings_row_count - 1) - row_height;
    // The max keeps the first row on screen even when the rows reach into the title's room.
    const int top = std::max(0, std::min(screen_height / 2, lowest_top));
    return {screen_width / 2 - row_width / 2, top + pitch * row, row_width, row_height};
}

Rect volume_slider_area(int32_t slider) {
    const Rect row = setting_row_area(setting_count + slider);
    // The track is widened by a knob width on each side, so the knob can still be grabbed at 0 and
    // at 100.
    return {row.x + track_left - knob_width, row.y, track_width + 2 * knob_width, row.height};
}

int32_t volume_at(int32_t slider, int x) {
    const Rect row = setting_row_area(setting_count + slider);
    const float along = static_cast<float>(x - (row.x + track_left)) / track_width;
    // Rounds to the nearest tenth of the track: 66 pixels along gives 0.55, lround(5.5) = 6, so
    // 60; a pointer left of the track clamps to 0, one past its right end to 100.
    return 10 * std::clamp(static_cast<int32_t>(std::lround(along * 10)), 0, 10);
}

void enter_settings_screen() {
    SettingsScreenState& screen = settings_state;
    screen.leaving = false;
    screen.dragging = -1;
    for (int32_t i = 0; i < setting_count; ++i)
        render_label(screen.setting_labels[i], ui_font, setting_table[i].label);
    for (int32_t i = 0; i < volume_slider_count; ++i)
        render_label(screen.setting_labels[setting_count + i], ui_font, slider_labels[i]);
}

void settings_screen() {
    announce_screen("settings");
    enter_settings_screen();
    run_screen(settings_loop);
}

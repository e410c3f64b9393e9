/*
 * Handles the keys that work on every screen and the short note drawn over the frame, sharing the
 * global window_keys. window_key_event only marks a screenshot as asked. finish_window_keys_frame
 * takes the screenshot before drawing the note, so the picture never holds it. show_screen_note
 * restarts the note's three seconds and renders its label once.
 */
#include "screens/window_keys.h"

#include "platform/frame_clock.h"
#include "platform/screenshot_file.h"
#include "platform/window.h"
#include "resources/settings.h"
#include "scene/overlay_panel.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

WindowKeysState window_keys;

namespace {
constexpr uint32_t note_ms = 3000;

void toggle_fullscreen() {
    // The new state is the opposite of the window's present one, kept in fullscreen_chosen before
    // it is applied.
    fullscreen_chosen = !fullscreen;
    set_fullscreen(fullscreen_chosen);
}

void take_screenshot() {
    try {
        const std::string path = save_screenshot_to_pictures();
        std::printf("screenshot: %s\n", path.c_str());
        // Said short: the home folder as "~".
        const char* home = std::getenv("HOME");
        std::string shown = path;
        // Only a whole leading folder is shortened: with HOME /home/u, /home/u/Pictures/a.png
        // shows as ~/Pictures/a.png, while /home/ux/a.png stays whole. An empty HOME is skipped.
        if (home && home[0] && shown.rfind(std::string(home) + "/", 0) == 0)
            shown = "~" + shown.substr(std::strlen(home));
        show_screen_note("Screenshot saved: " + shown);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "WARNING: Screenshot not saved: %s\n", e.what());
        show_screen_note(std::string("Screenshot not saved: ") + e.what());
    }
}
} // namespace

void show_screen_note(const std::string& text) {
    WindowKeysState& keys = window_keys;
    keys.note = text;
    keys.note_until = animation_ticks() + note_ms;
    render_label(keys.note_label, ui_font, text);
}

bool window_key_event(const SDL_Event& event) {
    // Key repeats are ignored, so holding F11 does not switch back and forth.
    if (event.type != SDL_KEYDOWN || event.key.repeat != 0)
        return false;
    const SDL_Keycode key = event.key.keysym.sym;
    const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
    if (key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) {
        toggle_fullscreen();
        return true;
    }
    if (key == SDLK_F12) {
        window_keys.screenshot_asked = true;
        return true;
    }
    return false;
}

void finish_window_keys_frame() {
    WindowKeysState& keys = window_keys;
    if (keys.screenshot_asked) {
        keys.screenshot_asked = false;
        take_screenshot();
    }
    if (keys.note.empty())
        return;
    // Compared as a signed difference, so the note still ends when the tick counter wraps past
    // 2^32 between showing it and now.
    if (static_cast<int32_t>(animation_ticks() - keys.note_until) >= 0) {
        keys.note.clear();
        return;
    }
    // Over whatever the screen drew: the 2-D projection again, a strip along the bottom.
    begin_2d();
    // These are turned off so the strip is drawn over the scene, whatever depth and lighting state
    // the screen left on.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    int text_width = 0, text_height = 0;
    TTF_SizeText(ui_font, keys.note.c_str(), &text_width, &text_height);
    const Rect area = screenshot_note_area(text_width);
    draw_panel(area, 0.8f);
    draw_label_on(keys.note_label, static_cast<float>(area.x + 8), static_cast<float>(area.y + 6));
}

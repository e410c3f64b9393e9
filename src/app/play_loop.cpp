#include "app/play_loop.h"

#include "app/play_input.h"
#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "platform/frame_clock.h"
#include "platform/window.h"
#include "scene/hud.h"
#include "scene/lathe_scene.h"
#include "screens/screen_loop.h"
#include "screens/shop_screen.h"
#include "turning/particles.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/tools.h"

#include <SDL.h>
#include <algorithm>
#include <iterator>

void play_level() {
    static FrameClock clock;
    announce_screen("play");
    reset_level();
    // The frame that ends the level (by a key or by the update) is still drawn and shown.
    while (!progress.level_over) {
        SDL_Event event;
        while (poll_screen_event(event))
            handle_play_event(event);
        play_update(frame_seconds(clock));
        draw_scene();
        begin_2d();
        draw_hud();
        present_frame();
    }
    stop_all_sounds();
    clear_particles();
}

void open_shop_from_play() {
    std::fill(std::begin(controls.held_keys), std::end(controls.held_keys), false);
    stop_all_sounds();
    clear_particles();
    shop_screen();
    if (play.motor_on)
        play_sound(motor_sound, -1);
    setup_tool();
    play_music(progress.current_level->music);
    play.hud_slide = Spring{74, 0, 0};
}

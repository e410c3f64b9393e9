/*
 * Fills the hook tables through which lower layers call up into the game, with one assignment per
 * hook; a hook table holds plain function pointers, so each assignment replaces whatever was
 * there.
 */
#include "app/wiring.h"

#include "app/game_records.h"
#include "app/ghost.h"
#include "app/play_input.h"
#include "app/play_loop.h"
#include "audio/game_sounds.h"
#include "audio/load_sound.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "platform/window.h"
#include "replay/recorder.h"
#include "resources/settings.h"
#include "scene/hud.h"
#include "screens/records_screen.h"

void install_hooks() {
    sound_hooks.load_sound = load_sound;
    settings_hooks.stop_music = stop_music;
    settings_hooks.set_volumes = set_volumes;
    settings_hooks.set_fullscreen = set_fullscreen;
    play_input.step_played = record_step;
    play_input.open_shop = open_shop_from_play;
    // A window close first runs save_closed_game.
    window_hooks.before_quit = save_closed_game;
    records_hooks.play_replay = show_records_replay;
    ghost_hooks.best_level_run = best_run_in_records;
}

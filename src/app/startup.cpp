#include "app/startup.h"

#include "app/replay_playback.h"
#include "app/wiring.h"
#include "audio/audio_device.h"
#include "audio/game_sounds.h"
#include "audio/load_sound.h"
#include "audio/mixer.h"
#include "base/format.h"
#include "base/version.h"
#include "graphics/init_gl.h"
#include "graphics/label.h"
#include "online/highscore_server.h"
#include "platform/run_environment.h"
#include "platform/window.h"
#include "resources/pack.h"
#include "resources/settings.h"
#include "scene/shared_models.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {
// What the command line says for this run only.
struct CommandLine {
    bool window = false;           // -window: a window whatever the settings say
    int32_t width = 0, height = 0; // --size WxH; 0 when not given
};
CommandLine command_line;

// "WxH" with both in the range a window may have; false otherwise.
bool read_size(const char* text, int32_t& width, int32_t& height) {
    int w = 0, h = 0;
    char end = 0;
    if (std::sscanf(text, "%dx%d%c", &w, &h, &end) != 2 || w < 320 || h < 240 || w > 16384 ||
        h > 16384)
        return false;
    width = w;
    height = h;
    return true;
}

void read_command_line(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-window") == 0)
            command_line.window = true;
        if (std::strcmp(argv[i], "--replay") == 0) {
            if (i + 1 == argc)
                throw std::runtime_error("--replay needs the replay file to show");
            replay_to_show = argv[++i];
        }
        if (std::strcmp(argv[i], "--size") == 0 || std::strcmp(argv[i], "-size") == 0) {
            const char* size = i + 1 < argc ? argv[++i] : "";
            if (!read_size(size, command_line.width, command_line.height))
                std::fprintf(stderr,
                             "WARNING: --size wants WIDTHxHEIGHT from 320x240 to 16384x16384, "
                             "not \"%s\"; the size is not changed\n",
                             size);
        }
        // "-noshaders" is known and changes nothing: there is no shader path to turn off.
    }
}

void start_sdl() {
    // Audio is optional: the sound device brings its part up itself and, when it cannot,
    // warns and lets the game run silent.
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("Unable to initialize SDL: ") + SDL_GetError());
}

// What the main menu does not show or play: loaded a piece a frame once the first menu
// frame is on the screen, and all at once when a game starts before they are done. The
// room and the sounds of play are about a third of what start-up decoded and parsed.
using StartUpStep = void (*)();
constexpr StartUpStep later_steps[] = {
    load_room_model,
    [] { load_sound(motor_sound, "motor.ogg"); },
    [] { load_sound(cutting_sound, "cutting.ogg"); },
    [] { load_sound(lightsaber_hit_sound, "lightsaberhit.ogg"); },
    [] { load_sound(lightsaber_always_sound, "lightsaberalways.ogg"); },
    [] { load_sound(sanding_sound, "sanding.ogg"); },
};
size_t steps_done = std::size(later_steps); // nothing pending before start_up

// One step a frame, from the second frame on: the first frame's script events (a close
// at frame 1) are handled before anything more is loaded.
void next_start_up_step() {
    static bool first_frame_shown = false;
    if (!first_frame_shown) {
        first_frame_shown = true;
        return;
    }
    if (steps_done < std::size(later_steps))
        later_steps[steps_done++]();
    else
        frame_hooks.after_present = nullptr;
}
} // namespace

std::string replay_to_show;

void finish_start_up() {
    while (steps_done < std::size(later_steps))
        later_steps[steps_done++]();
}

void start_up(int argc, char** argv) {
    install_hooks();
    setenv("PULSE_PROP_media.role", "x-maemo", 1);
    read_command_line(argc, argv);
    std::printf("Karvelon (version %s)\n", game_version);

    load_pack_index(data_file("Karvelon.dat"));
    load_settings();
    // A replay is checked through before the window opens, so a damaged one opens nothing.
    if (!replay_to_show.empty())
        load_replay_for_playback(replay_to_show);
    // The settings choose the window; the command line overrides them for this run.
    fullscreen = fullscreen_chosen && !command_line.window;
    window_size_given = command_line.width > 0;
    screen_width = window_size_given ? command_line.width : window_width;
    screen_height = window_size_given ? command_line.height : window_height;
    seed_random();
    // A high-score server named wrongly stops the game now, not at the end of a game.
    highscore_server();
    start_sdl();

    // The window asks the platform for a compatibility GL context, which offers every
    // fixed-function call the game makes; there is no OpenGL ES attribute to set first.
    create_window();
    // SDL starts text input with the window; only the high-score name entry wants it.
    SDL_StopTextInput();
    init_sound();
    set_volumes(effects_volume, music_volume);
    set_window_caption(format_string("Karvelon (%s)", game_version).c_str());
    init_gl();

    open_ui_font(data_file("Vera.ttf"));
    load_menu_models();
    unpause_audio();
    steps_done = 0;
    frame_hooks.after_present = next_start_up_step;
}

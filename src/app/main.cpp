// Karvelon: turn wood on a lathe against the clock.
#include "app/game_sequence.h"
#include "app/replay_playback.h"
#include "app/startup.h"

#include <cstdio>
#include <exception>

// The one place an error ends up. Returning from here shuts the game down in order: the
// screens' and models' GL objects go while the context exists, then the context, the
// window and SDL. No settings are saved on the way out.
int main(int argc, char** argv) {
    try {
        start_up(argc, argv);
        if (!replay_to_show.empty()) {
            run_replay_playback();
            return 0;
        }
        run_game_sequence();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ERROR: %s\n", e.what());
        return 1;
    }
}

#include "app/wiring.h"

#include "audio/game_sounds.h"
#include "audio/load_sound.h"
#include "audio/music.h"
#include "resources/settings.h"
#include "turning/hooks.h"

void install_hooks() {
    sound_hooks.load_sound = load_sound;
    settings_hooks.stop_music = stop_music;
    turning_hooks = TurningHooks{};
}

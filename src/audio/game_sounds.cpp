/*
 * Defines the process-wide sounds: five plain ones filled elsewhere, and seven lazy ones that
 * lazy_sound decodes through the load hook when first asked for.
 */
#include "audio/game_sounds.h"

Sound motor_sound;
Sound cutting_sound;
Sound lightsaber_hit_sound;
Sound lightsaber_always_sound;
Sound sanding_sound;

LazySound overheated_sound{"overheated.ogg", {}};
LazySound heat_warning_sound{"heatwarning.ogg", {}};
LazySound coin_sound{"coin.ogg", {}};
LazySound explosion_sound{"explosion.ogg", {}};
LazySound buy_sound{"buy.ogg", {}};
LazySound awwyeah_sound{"awwyeah.ogg", {}};
LazySound hayjoo_sound{"hayjoo.ogg", {}};

SoundHooks sound_hooks;

const Sound& lazy_sound(LazySound& lazy) {
    // Without a hook the empty sound is returned and loaded stays false. A later call with a hook
    // installed still decodes it. A throwing load also retries next time.
    if (!lazy.loaded && sound_hooks.load_sound) {
        sound_hooks.load_sound(lazy.sound, lazy.file);
        lazy.loaded = true;
    }
    return lazy.sound;
}

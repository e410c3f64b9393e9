#pragma once

#include "base/vec3.h"

// What the simulation needs from the game above it. The game installs these once at
// start-up; a hook left null does nothing.
struct TurningHooks {
    // The selected tool changed: the HUD renders its name.
    void (*tool_changed)() = nullptr;
    // Walking into the shop corner of the room opens the shop.
    void (*open_shop_from_play)() = nullptr;
    // The centre of the room's "smoke" outlet, where the room puffs its smoke.
    vec3 room_smoke_point;
};
extern TurningHooks turning_hooks;

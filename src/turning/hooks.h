#pragma once

// What the simulation needs from the game above it. The game installs these once at
// start-up; a hook left null does nothing.
struct TurningHooks {
    // The selected tool changed: the HUD renders its name.
    void (*tool_changed)() = nullptr;
    // Walking into the shop corner of the room opens the shop: the simulation has begun the
    // visit (begin_shop_visit) and ends it when this returns; the purchases go through
    // apply_action.
    void (*open_shop_from_play)() = nullptr;
};
extern TurningHooks turning_hooks;

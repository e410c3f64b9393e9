#pragma once

#include "dsp.h"

namespace soundgen {

// Loops: each is exactly periodic, so its last sample flows into its first.
Audio motor_loop();             // the lathe motor's hum
Audio cutting_loop();           // a chisel biting into spinning wood
Audio sanding_loop();           // sandpaper held against the spinning piece
Audio lightsaber_hit_loop();    // the saber's blade burning into the wood
Audio lightsaber_always_loop(); // the saber's idle hum

// One-shots.
Audio heat_warning_sound(); // two beeps: the tool is near its heat limit
Audio overheated_sound();   // a hissing tool flung off, clanging on the floor
Audio explosion_sound();    // the piece bursting apart
Audio buy_sound();          // the till rings
Audio coin_sound();         // one coin counted; rung many times in a row
Audio awwyeah_sound();      // "aww yeah!"
Audio hayjoo_sound();       // "hey you!", the cheer for a good result

} // namespace soundgen

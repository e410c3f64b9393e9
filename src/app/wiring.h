#pragma once

// Installs every hook through which a lower part of the game calls up into a higher one:
// lazy sounds decode from the pack, the music setting stops the music, the simulation
// reaches the HUD and the shop, each frame played joins the game's replay, and a close
// in the middle of a game saves the replay of what was played. Called once at start-up,
// before anything can fire them.
void install_hooks();

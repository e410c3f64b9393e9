#pragma once

// Installs every hook through which a lower part of the game calls up into a higher one:
// lazy sounds decode from the pack, the music setting stops the music, and the simulation
// reaches the HUD and the shop. Called once at start-up, before anything can fire them.
void install_hooks();

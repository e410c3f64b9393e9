#pragma once

// The briefing of the current level, until the player continues.
void mission_screen();

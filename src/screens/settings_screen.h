#pragma once

// The settings, opened from the main menu; returns when the player goes back.
void settings_screen();

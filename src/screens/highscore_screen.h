#pragma once

#include "online/highscore_protocol.h"

// The online high-score list: fetched from the server and shown over the turning lathe;
// when the money of the game just played beats the fifth entry, the player types a name
// and the score is sent, signed. Returns when the player leaves with Escape or the back
// button. Reached from the main menu and at the end of a game.
void highscore_screen();

// Refreshes the five entries from the server. A failure shows its message in screen_text
// and leaves the entries that were read (and "?" with 0 for the rest).
void fetch_highscores();

// Draws one frame of the screen.
void draw_highscore_screen();

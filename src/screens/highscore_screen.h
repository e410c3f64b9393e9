#pragma once

// The high-score list and the submission of the game just ended (money is its score);
// returns when the player goes back.
void highscore_screen();

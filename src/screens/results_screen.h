#pragma once

// The scores of the level just played; true when the level was passed (its total reached
// the level's minimum score).
bool results_screen();

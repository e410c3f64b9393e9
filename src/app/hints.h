#pragma once

#include <cstdint>

// Hints for a new player, in the first level of the first games: short lines at the
// bottom edge of the play view, clear of the wood and its outline, each shown once when it
// applies and until the player has done what it says (or for eight seconds). Shown while
// the "Show hints" setting is on and no level has been finished yet.
enum Hint : int32_t { hint_motor, hint_cut, hint_heat, hint_finish, hint_shop, hint_count };

struct HintState {
    bool seen[hint_count] = {};
    int32_t showing = -1; // the hint on screen, or -1
    float shown_for = 0;  // seconds
};
extern HintState hint_state;

// Whether this level shows hints at all.
bool hints_wanted();

// A level starts: no hint on screen (the ones seen stay seen for the run).
void reset_hints();

// Picks, shows and retires hints by what play looks like after this frame's update.
void update_hints(float dt);

// The text of a hint.
const char* hint_text(int32_t hint);

// Draws the hint on screen, if any.
void draw_hint();

// A level was passed: no more hints, now or in later runs.
void note_level_finished();

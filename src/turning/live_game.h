#pragma once

#include "turning/simulation_state.h"
#include "turning/step_input.h"

// The game being played in this process, and the record of the step being gathered from
// the player's events: its hands as they stand and the actions taken since the last step.
extern StepInput live_step;

// Applies an action to the game being played; when it takes effect it joins live_step,
// so that the next recorded step holds it. What the play rules do not allow now simply
// does not happen (false).
bool take_action(const PlayAction& action);

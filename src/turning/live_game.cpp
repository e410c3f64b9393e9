/*
 * Hands each player action to the live game and, once accepted, records it for this step.
 */
#include "turning/live_game.h"

#include "turning/play_frame.h"

SimulationState game;
StepInput live_step;

bool take_action(const PlayAction& action) {
    if (apply_action(game, action))
        return false;
    live_step.actions.push_back(action);
    return true;
}

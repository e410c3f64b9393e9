#pragma once

#include "base/matrix.h"
#include "base/vec3.h"
#include "turning/step_input.h"

#include <cstdint>

struct SimulationState;

// A game played through step records: the one road by which the player reaches the
// simulation, live and in a replay alike.
//
//   begin_game(sim, seed)        New game
//   begin_level(sim)             each level, after progress.level_index is set
//   apply_action(sim, a)         each discrete action as it happens (the shop's purchases too)
//   play_step(sim, record)       each step: the record's hands, then the update by its dt
//
// After each step, sim.report says what the step did: the pieces paid, a walk to the shop
// door (the shop is open then, and its purchases and the way out are the next step's
// actions) and the effects to sound and show.

// A new game from its seed: every part of the simulation fresh (whether it shows effects
// stays), no money, "Basic flat" in slot 0, the first level.
void begin_game(SimulationState& sim, uint64_t seed);

// Starts the level at progress.level_index: the decoration's random numbers from the
// game's seed and the level, the level's reset state, its first piece and the lathe view.
void begin_level(SimulationState& sim);

// Applies one action of the player, as the play rules allow it now. Returns null when it
// took effect, or why it did not (nothing changed then).
const char* apply_action(SimulationState& sim, const PlayAction& action);

// Whether Space or the start/stop button switches the motor now.
bool motor_switchable(const SimulationState& sim);

// One step: the record's hands (pointer, held keys, camera, the view's size), then the
// play update by its dt, then the lathe view of the next step. A record of a step in which
// the game was closed runs no update.
void play_step(SimulationState& sim, const StepInput& input);

// The eye of the view and the point it looks at: the orbiting lathe view, or the walker
// looking where the player turned. The scene draws from it; the pointer maps through it.
void lathe_eye(const SimulationState& sim, vec3& eye, vec3& centre);

// The lathe view for a window of this size, from the play state now.
LatheView current_lathe_view(const SimulationState& sim, int32_t width, int32_t height);

// A visit to the shop in the middle of play, opened by the shop button or by walking
// out through the door: the keys are let go, sounds and particles cleared; afterwards the
// motor hums again if it runs, the tool is set up (the shop may have changed it), the HUD
// slides in, and a walker who came through the door stands just inside it.
void begin_shop_visit(SimulationState& sim);
void end_shop_visit(SimulationState& sim);

// Buys the tool in this column of the shop's offers; null when bought, or why not.
const char* buy_offer(SimulationState& sim, int32_t column);

// A hash of the simulation state a score depends on: the profiles and scores of the
// level's pieces, the money, the tools' heat and slots.
uint64_t score_state_hash(const SimulationState& sim);

// A hash of the level, piece, target, tool and blade tables this build plays with.
uint64_t tables_hash();

// Called by the play update when a piece is done with (paid, exploded, or the level
// ends on it): its profile joins the pieces' digest.
void note_finished_piece(SimulationState& sim);

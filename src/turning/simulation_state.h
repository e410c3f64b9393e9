#pragma once

#include "turning/frame_input.h"
#include "turning/hooks.h"
#include "turning/particles.h"
#include "turning/piece_plot.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/progress.h"
#include "turning/random.h"
#include "turning/scoring.h"
#include "turning/tools.h"
#include "turning/wood.h"

// The whole simulation as one value: every piece of module state that a game played
// through input records reads or writes. A second game can be played in the same process
// by swapping its state in, playing, and swapping it out again; the game that was swapped
// out goes on afterwards exactly as if nothing had happened in between.
struct SimulationState {
    ProgressState progress;
    PlayState play;
    PlayControls controls;
    WoodState wood;
    ToolState tools;
    ScoreCache score_cache;
    ParticleState particles;
    ParticleRandom random;
    GameSession session;
    FrameReport frame_report;
    FrameInput live_frame;
    TurningHooks hooks;
    LeftPieces left_pieces;
};

// Exchanges `other` with the simulation's module state (the room's smoke point, a
// constant of the room, stays). Lists and vectors change hands without copying.
void swap_simulation(SimulationState& other);

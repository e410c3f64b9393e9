#pragma once

#include "turning/particles.h"
#include "turning/piece_plot.h"
#include "turning/play_state.h"
#include "turning/progress.h"
#include "turning/random.h"
#include "turning/scoring.h"
#include "turning/sim_events.h"
#include "turning/step_input.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <cstdint>
#include <vector>

// What a game keeps beyond the progress state: its seed and what the verifier reports.
struct GameSession {
    uint64_t seed = 0;
    bool cheat_used = false;
    bool shop_used = false;
    bool shop_open = false;     // a shop visit is going on
    bool door_visit = false;    // the visit began at the door: the walker comes back inside
    uint64_t pieces_digest = 0; // the profiles of the level's pieces that are done
};

// What the simulation did in its last step that a record keeps beside the input, and the
// effects (sounds, a new tool in hand) for whoever plays the game to hear and show.
struct StepReport {
    bool door_visit = false; // the walker reached the shop door: the shop is open now
    std::vector<PiecePaid> paid;
    std::vector<SimEvent> events;
    // A purchase at the door that the rules refused (replays made before fixed steps).
    const char* refusal = nullptr;
};

// The whole simulation as one value: everything a game played through input records reads
// or writes. A fresh game is an assignment; a second game (the best run beside play, the
// verifier, a test) is a second value.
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
    LeftPieces left_pieces;
    StepReport report;
    // Chips and smoke: the game shows them; a game re-run unseen (verifier, best run)
    // leaves them out, since nothing the score depends on comes from them.
    bool effects = true;
};

// The game being played in this process (turning/live_game.h has the record it gathers).
extern SimulationState game;

// A sound of the step starts (`loops` more times after the first, -1 for ever) or stops.
void sound_starts(SimulationState& sim, SimSound sound, int16_t loops = 0);
void sound_stops(SimulationState& sim, SimSound sound);
// Every sound stops, or the HUD names the new tool in hand.
void effect(SimulationState& sim, SimEvent::Kind kind);

#include "turning/simulation_state.h"

#include <utility>

void swap_simulation(SimulationState& other) {
    using std::swap;
    swap(other.progress, progress);
    swap(other.play, play);
    swap(other.controls, controls);
    swap(other.wood, wood);
    swap(other.tools, tools);
    swap(other.score_cache, score_cache);
    swap(other.particles, particles);
    swap(other.random, particle_random);
    swap(other.session, session);
    swap(other.frame_report, frame_report);
    swap(other.live_frame, live_frame);
    swap(other.hooks, turning_hooks);
    swap(other.left_pieces, left_pieces);
}

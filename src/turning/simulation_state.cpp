/*
 * Queues a step's effects in sim.report.events; each helper appends one SimEvent, in call order.
 */
#include "turning/simulation_state.h"

void sound_starts(SimulationState& sim, SimSound sound, int16_t loops) {
    sim.report.events.push_back(SimEvent{SimEvent::play_sound, sound, loops});
}

void sound_stops(SimulationState& sim, SimSound sound) {
    sim.report.events.push_back(SimEvent{SimEvent::stop_sound, sound, 0});
}

void effect(SimulationState& sim, SimEvent::Kind kind) {
    sim.report.events.push_back(SimEvent{kind, SimSound::motor, 0});
}

#pragma once

#include <cstdint>

// The sounds of the simulation, by what they are; the game maps them onto its loaded
// sounds.
enum class SimSound : uint8_t {
    motor,
    cutting,
    sanding,
    lightsaber_hit,
    lightsaber_always,
    coin,
    heat_warning,
    overheated,
    explosion,
};

// An effect of a step that leaves the simulation: a sound starts or stops, every sound
// stops (a shop visit), or the tool in hand changed (the HUD names it).
struct SimEvent {
    enum Kind : uint8_t { play_sound, stop_sound, stop_all_sounds, tool_changed };
    Kind kind = play_sound;
    SimSound sound = SimSound::motor;
    int16_t loops = 0; // extra plays after the first; -1 for ever
};

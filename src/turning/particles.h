#pragma once

#include <cstdint>
#include <list>

struct SimulationState;

// A chip of wood or a puff of smoke.
struct Particle {
    uint8_t kind = 0; // 0 = chip, 1 = smoke puff
    float r = 0, g = 0, b = 0, a = 0;
    float age = 0; // seconds since the spawn
    float x = 0, y = 0, z = 0;
    float vx = 0, vy = 0, vz = 0;
};

constexpr uint8_t chip_kind = 0;
constexpr uint8_t smoke_kind = 1;

// Both lists in spawn order.
struct ParticleState {
    std::list<Particle> chip_particles;
    std::list<Particle> smoke_particles;
};

// Adds a jitter in [-2, 2) to each velocity component, sets the age to 0 and appends the
// particle to the list of its kind (any non-zero kind is smoke).
void spawn_particle(SimulationState& sim, Particle p);

// Chips fall with drag; smoke drifts up with drag and a small wander. A particle older
// than two seconds is removed.
void update_particles(SimulationState& sim, float dt);

void clear_particles(SimulationState& sim);

// A wood chip and a smoke puff in their colours.
Particle make_chip(float x, float y, float z, float vx, float vy, float vz);
Particle make_smoke(float x, float y, float z);

/*
 * Spawns, moves and removes wood chips and smoke puffs, which are kept in two lists in the
 * simulation. Every spawn and every smoke update draws from sim.random, so the order of spawns and
 * updates shapes the particles that come later.
 */
#include "turning/particles.h"

#include "turning/random.h"
#include "turning/simulation_state.h"

#include <iterator>

namespace {
// rand() * 2^-29 - 2: uniform in [-2, 2).
float jitter(SimulationState& sim) {
    return random_range(sim.random, -2.0f, 2.0f);
}
} // namespace

Particle make_chip(float x, float y, float z, float vx, float vy, float vz) {
    Particle p;
    p.kind = chip_kind;
    p.r = 0.6f, p.g = 0.3f, p.b = 0.1f, p.a = 1.0f;
    p.x = x, p.y = y, p.z = z;
    p.vx = vx, p.vy = vy, p.vz = vz;
    return p;
}

Particle make_smoke(float x, float y, float z) {
    Particle p;
    p.kind = smoke_kind;
    p.r = 0.2f, p.g = 0.2f, p.b = 0.2f, p.a = 1.0f;
    p.x = x, p.y = y, p.z = z;
    return p;
}

void spawn_particle(SimulationState& sim, Particle p) {
    // With effects off, nothing is stored and no random numbers are drawn.
    if (!sim.effects)
        return;
    p.vx += jitter(sim);
    p.vy += jitter(sim);
    p.vz += jitter(sim);
    p.age = 0;
    if (p.kind == chip_kind) {
        sim.particles.chip_particles.push_back(p);
    } else {
        // Any kind other than chip is stored as smoke, so a particle's kind always matches the
        // list that holds it.
        p.kind = smoke_kind;
        sim.particles.smoke_particles.push_back(p);
    }
}

void update_particles(SimulationState& sim, float dt) {
    // Chips: drag 0.1 and gravity 50, midpoint step.
    for (auto it = sim.particles.chip_particles.begin();
         it != sim.particles.chip_particles.end();) {
        Particle& p = *it;
        float dvx = -0.1f * p.vx * dt;
        float dvy = -0.1f * p.vy * dt;
        float dvz = (-0.1f * p.vz - 50) * dt;
        // Position moves by the mean of the old and new velocity. Example: with vz 0 and dt 0.1,
        // dvz is -5, so z falls by 0.25.
        p.x += (p.vx + dvx / 2) * dt;
        p.y += (p.vy + dvy / 2) * dt;
        p.z += (p.vz + dvz / 2) * dt;
        p.age += dt;
        p.vx += dvx;
        p.vy += dvy;
        p.vz += dvz;
        // erase returns the next element, so the loop advances without touching a removed node.
        it = p.age > 2 ? sim.particles.chip_particles.erase(it) : std::next(it);
    }
    // Smoke: drag 0.1, buoyancy 20 and a random wander, explicit step.
    for (auto it = sim.particles.smoke_particles.begin();
         it != sim.particles.smoke_particles.end();) {
        Particle& p = *it;
        float ux = jitter(sim);
        float uy = jitter(sim);
        float uz = jitter(sim);
        // New velocities are worked out first, while the position below still moves by the old
        // ones. The wander enters scaled by dt squared.
        float vx = p.vx + (-0.1f * p.vx + ux * dt) * dt;
        float vy = p.vy + (-0.1f * p.vy + uy * dt) * dt;
        float vz = p.vz + (20 - 0.1f * p.vz + uz * dt) * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.z += p.vz * dt;
        p.vx = vx, p.vy = vy, p.vz = vz;
        p.age += dt;
        it = p.age > 2 ? sim.particles.smoke_particles.erase(it) : std::next(it);
    }
}

void clear_particles(SimulationState& sim) {
    sim.particles.chip_particles.clear();
    sim.particles.smoke_particles.clear();
}

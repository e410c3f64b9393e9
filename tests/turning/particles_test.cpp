/*
 * Checks particle spawning, stepping, expiry and clearing on the fixture's simulation.
 * spawn_particle resets a particle's age, jitters its velocity and files it into the chip list or
 * the smoke list by kind. update_particles then moves, ages and expires both lists, and
 * clear_particles empties them. The helper below zeroes the jittered velocity so the stepping
 * tests can expect exact positions.
 */
#include "turning_fixture.h"

namespace {

class ParticlesTest : public TurningTest {
  protected:
    // A particle spawned and then stopped dead.
    Particle& still(std::list<Particle>& list) {
        // Spawns append, so back() is the particle just added, and a std::list reference stays
        // valid while other nodes are removed.
        Particle& p = list.back();
        p.vx = p.vy = p.vz = 0;
        return p;
    }
};

TEST_F(ParticlesTest, SpawnJittersTheVelocityAndSortsByKind) {
    for (int n = 0; n < 200; ++n) {
        // With a zero velocity, every velocity component seen below comes from the jitter alone,
        // which must stay within [-2, 2).
        Particle chip = make_chip(1, 2, 3, 0, 0, 0);
        chip.age = 5;
        spawn_particle(sim, chip);
        Particle odd = make_smoke(0, 0, 0);
        // An unknown kind 7 goes to the smoke list and comes out with kind 1.
        odd.kind = 7;
        spawn_particle(sim, odd);
    }
    ASSERT_EQ(particles.chip_particles.size(), 200u);
    ASSERT_EQ(particles.smoke_particles.size(), 200u);
    for (const Particle& p : particles.chip_particles) {
        EXPECT_EQ(p.age, 0.0f);
        EXPECT_EQ(p.x, 1.0f);
        for (float v : {p.vx, p.vy, p.vz}) {
            EXPECT_GE(v, -2.0f);
            EXPECT_LT(v, 2.0f);
        }
    }
    for (const Particle& p : particles.smoke_particles)
        EXPECT_EQ(p.kind, 1);
}

TEST_F(ParticlesTest, AChipFallsWithAMidpointStep) {
    spawn_particle(sim, make_chip(0, 0, 10, 0, 0, 0));
    Particle& p = still(particles.chip_particles);
    // With gravity 5, vz goes from 0 to -5, and z moves by the mean of the two velocities times
    // dt.
    update_particles(sim, 0.1f);
    EXPECT_FLOAT_EQ(p.z, 10 - 0.25f); // (0 - 5 / 2) * 0.1
    EXPECT_FLOAT_EQ(p.vz, -5.0f);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.age, 0.1f);

    // Drag slows a moving chip: dvx = -0.1 * 10 * 0.1 = -0.1.
    p.vx = 10;
    float x = p.x;
    update_particles(sim, 0.1f);
    EXPECT_FLOAT_EQ(p.vx, 9.9f);
    // x moves by the mean of 10 and 9.9 times 0.1, which is 0.995.
    EXPECT_FLOAT_EQ(p.x, x + (10 - 0.05f) * 0.1f);
}

TEST_F(ParticlesTest, SmokeRisesFromStandingStill) {
    spawn_particle(sim, make_smoke(1, 2, 3));
    Particle& p = still(particles.smoke_particles);
    update_particles(sim, 0.1f);
    // Position moves with the old (zero) velocity; buoyancy 20 adds about 2 upwards,
    // the wander at most 0.02.
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 2.0f);
    EXPECT_EQ(p.z, 3.0f);
    EXPECT_NEAR(p.vz, 2.0f, 0.0201f);
    EXPECT_NEAR(p.vx, 0.0f, 0.0201f);
    update_particles(sim, 0.1f);
    // The second step moves z with the vz of about 2 gained in the first step, so z rises by about
    // 0.2.
    EXPECT_NEAR(p.z, 3.2f, 0.003f);
}

TEST_F(ParticlesTest, ExpireOnlyOnceOlderThanTwoSeconds) {
    spawn_particle(sim, make_chip(0, 0, 0, 0, 0, 0));
    spawn_particle(sim, make_smoke(0, 0, 0));
    for (int n = 0; n < 4; ++n)
        update_particles(sim, 0.5f); // age exactly 2.0
    EXPECT_EQ(particles.chip_particles.size(), 1u);
    EXPECT_EQ(particles.smoke_particles.size(), 1u);
    // The extra step takes the age just past 2, and only then are both particles removed, so
    // expiry is a strict comparison.
    update_particles(sim, 0.001f);
    EXPECT_TRUE(particles.chip_particles.empty());
    EXPECT_TRUE(particles.smoke_particles.empty());
}

TEST_F(ParticlesTest, ExpiryKeepsTheOthersInOrder) {
    auto marked = [](float mark) {
        Particle p = make_chip(0, 0, 0, 0, 0, 0);
        p.a = mark; // the chip's own alpha is never used: it marks the chip here
        return p;
    };
    spawn_particle(sim, marked(1));
    // The first chip reaches 2.1 and is removed, while the two later chips, at 0.6, stay in their
    // spawn order.
    update_particles(sim, 1.5f);
    spawn_particle(sim, marked(2));
    spawn_particle(sim, marked(3));
    update_particles(sim, 0.6f);
    ASSERT_EQ(particles.chip_particles.size(), 2u);
    EXPECT_EQ(particles.chip_particles.front().a, 2.0f);
    EXPECT_EQ(particles.chip_particles.back().a, 3.0f);
}

TEST_F(ParticlesTest, ClearEmptiesBothLists) {
    clear_particles(sim); // nothing there: nothing happens
    spawn_particle(sim, make_chip(0, 0, 0, 0, 0, 0));
    spawn_particle(sim, make_smoke(0, 0, 0));
    clear_particles(sim);
    EXPECT_TRUE(particles.chip_particles.empty());
    EXPECT_TRUE(particles.smoke_particles.empty());
}

} // namespace

#pragma once

#include "graphics/gl.h"
#include "turning/simulation_state.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// One real window (offscreen driver) of 1024 x 768 for the whole test program, with the
// game's fixed GL state and its font.
class SceneEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
void PrintTo(const Rgb& c, std::ostream* out);
// Whether two colours differ by at most `tolerance` in every channel.
bool near(const Rgb& a, const Rgb& b, int tolerance = 3);

// The bytes of an opaque picture of one colour.
std::string solid_png(int width, int height, Rgb colour);

// Makes the game's pack of the build tree the open pack.
void use_real_pack();
// Makes a pack of these assets the open pack.
void use_test_pack(const std::vector<std::pair<std::string, std::string>>& assets);

// Every test starts from a fresh simulation (a new game on the first level, with the
// basic chisel in hand, its view the window's), fresh scene modules, the real pack, the
// game's fixed GL state with only light 0 on, a cleared frame and the 2-D projection. The
// simulation is the test's own, or the one handed in (the screens show the game's); the
// tests reach its parts under their usual names.
class SceneTest : public ::testing::Test {
  private:
    SimulationState own_sim_;

  protected:
    SceneTest() : SceneTest(own_sim_) {}
    explicit SceneTest(SimulationState& simulation) : sim(simulation) {}

    SimulationState& sim;
    ProgressState& progress = sim.progress;
    PlayState& play = sim.play;
    PlayControls& controls = sim.controls;
    WoodState& wood = sim.wood;
    ToolState& tools = sim.tools;
    ParticleState& particles = sim.particles;

    void SetUp() override;
    void TearDown() override;

    // The colour drawn at (x, y), origin top left.
    static Rgb pixel(int x, int y);
    // The whole frame, rows top down.
    static std::vector<Rgb> frame();
    // Puts a tool of the table into its slot and selects it.
    void hold_tool(int32_t row);
};

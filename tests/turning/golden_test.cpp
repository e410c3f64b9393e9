#include "turning_fixture.h"

#include <utility>

namespace {

// A scripted session at the lathe: fixed seed, fixed frame time, several tools on three
// targets. The figures were recorded once from this run and checked against what the
// cutting rules give by hand (see the comments); any silent drift in the cutting, the
// blades, the sanding, the randomness or the score shows up here.
class GoldenRun : public TurningTest {
  protected:
    static constexpr float dt = 0.02f;

    void mount(int32_t level, int32_t piece) {
        progress.current_level = &level_table[level];
        play.piece_index = piece;
        start_piece(sim);
    }
    // Holds the tool with its first blade slice over `left` for a number of frames.
    void cut(int32_t tool_row, int32_t left, int32_t frames) {
        if (progress.tool_slots[tool_table[tool_row].slot] != &tool_table[tool_row])
            hold_tool(tool_row);
        else
            select_slot(sim, tool_table[tool_row].slot);
        const int32_t width = blade_shapes[tool_table[tool_row].slot].width;
        engage_at(static_cast<float>(left - 0.5 + 0.5 * width - 256) / 10 + 0.02f);
        EXPECT_EQ(blade_left_slice(sim), left);
        start_cutting(sim);
        for (int32_t f = 0; f < frames && wood.cutting; ++f)
            cutting_step(sim, dt);
        stop_cutting(sim);
    }
    struct Expected {
        int32_t score;
        int32_t slot;
        float heat;
        size_t chips, smoke;
        std::initializer_list<std::pair<int32_t, float>> profile;
    };
    void check(const char* stage, const Expected& e) {
        SCOPED_TRACE(stage);
        EXPECT_EQ(progress.piece_scores[play.piece_index], e.score);
        EXPECT_FLOAT_EQ(tools.tool_heat[e.slot], e.heat);
        EXPECT_EQ(particles.chip_particles.size(), e.chips);
        EXPECT_EQ(particles.smoke_particles.size(), e.smoke);
        for (auto [slice, value] : e.profile)
            EXPECT_FLOAT_EQ(wood.wood_profile[slice], value) << "slice " << slice;
        // Wherever the score stands, it is the formula's.
        if (!play.piece_exploded) {
            int32_t stored = progress.piece_scores[play.piece_index];
            score_piece(sim);
            EXPECT_EQ(progress.piece_scores[play.piece_index], stored);
        }
    }
};

TEST_F(GoldenRun, ScriptedCutsOnThreeTargets) {
    seed_particle_random(sim.random, 20111216);

    // Target 1 (level 1, first piece): three grooves of 0.3 on a 0.5 blank. The flat
    // chisel steps along the middle groove, 100 frames at each of 7 places: 100 x 0.002
    // takes 0.2 off slices 204..308, and 700 frames heat it by 700 x 0.06 = 42.
    mount(0, 0);
    for (int32_t left = 204; left <= 294; left += 15)
        cut(0, left, 100);
    check("flat steps", {255,
                         0,
                         42.0001335f,
                         5948,
                         3809,
                         {{203, 0.5f},
                          {204, 0.299999595f},
                          {250, 0.299999595f},
                          {308, 0.299999595f},
                          {309, 0.5f}}});
    // The wide chisel takes the left groove's floor, 51..102, in two overlapping places;
    // the groove's ramps are left. 200 frames: heat 12.
    cut(2, 51, 100);
    cut(2, 73, 100);
    check("wide",
          {319,
           3,
           12.000021f,
           7364,
           4137,
           {{50, 0.5f}, {51, 0.299999595f}, {80, 0.299999595f}, {102, 0.299999595f}, {103, 0.5f}}});
    // The sanding hand over both ends of the middle groove softens the steps towards the
    // target's ramps (never below the floor) and the score rises. 300 frames: heat 18.
    cut(4, 190, 150);
    cut(4, 292, 150);
    check("sanded", {443,
                     5,
                     18.0000305f,
                     8651,
                     4646,
                     {{190, 0.474397987f},
                      {200, 0.409998477f},
                      {204, 0.299999595f},
                      {210, 0.299999595f},
                      {300, 0.299999595f},
                      {310, 0.409998477f},
                      {321, 0.472333789f}}});

    // Target 4 (level 2, first piece): three notches down to 0.1. The sharp chisel's point
    // (blade slice 8) goes 0.2 into the first notch at 128; its flanks follow the edge:
    // 127 is 0.0125 higher, 129 is 0.1/7 higher, 120 (blade slice 0) 0.1 higher. A V that
    // narrow against the wide notch has too much relief to score yet.
    mount(1, 0);
    cut(5, 120, 100);
    check("sharp", {0,
                    4,
                    5.99999523f,
                    8881,
                    4664,
                    {{120, 0.400001109f},
                     {127, 0.312501103f},
                     {128, 0.300001115f},
                     {129, 0.314286828f},
                     {134, 0.385715395f}}});
    // The lightsaber (0.0005: 0.01 a frame) sinks its dip at blade slice 15 into 256 for
    // 35 frames: 0.15 there, 0.35 under the edge's ends, 0.15 + 0.2 - 0.2 sin(0.3 pi) at
    // 250 and 262.
    cut(10, 241, 35);
    check("saber", {0,
                    6,
                    2.09999895f,
                    9042,
                    4664,
                    {{241, 0.350000322f},
                     {250, 0.188196912f},
                     {256, 0.150000319f},
                     {262, 0.188196912f},
                     {270, 0.329094619f}}});

    // Target 2 (level 1, second piece): the chainsaw (0.01 a frame, 5 wide) goes through.
    // After 45 frames 404..408 stand at 0.05; in frame 46 slice 404 drops to 0.04 and the
    // piece explodes before 405..408 are cut. 46 frames: heat 2.76; 15 puffs of smoke.
    mount(0, 1);
    cut(11, 404, 300);
    EXPECT_TRUE(play.piece_exploded);
    check("chainsaw", {0,
                       7,
                       2.75999832f,
                       9104,
                       4679,
                       {{403, 0.5f}, {404, 0.0400001816f}, {408, 0.0500001833f}, {409, 0.5f}}});
}

} // namespace

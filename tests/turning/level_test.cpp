#include "turning_fixture.h"

#include <functional>

namespace {

// A player at the lathe, through the same calls the input handlers make: Space for the
// motor, a click on the wood to engage the tool, the release to disengage it, the mouse
// to move it. Every frame runs the whole play update.
class LevelPlaythrough : public TurningTest {
  protected:
    static constexpr float dt = 0.02f;
    int32_t frames = 0;
    int32_t coins = 0;

    void frame() {
        size_t before = count_playing(SimSound::coin);
        play_update(sim, dt);
        ++frames;
        coins += static_cast<int32_t>(count_playing(SimSound::coin) - before);
    }
    bool wait_until(const std::function<bool()>& done) {
        while (!done()) {
            if (progress.level_over)
                return false;
            frame();
        }
        return true;
    }
    void press_space() {
        if (play.lift.value < 0.1f && !play.piece_exploded && !tools.tool_overheated &&
            !wood.cutting)
            toggle_motor(sim);
    }
    void click_wood() {
        if (play.motor_on && !play.piece_exploded && !tools.tool_overheated)
            start_cutting(sim);
    }
    // Cuts a flat floor under the flat chisel at blade slices left..left+14 down to
    // `depth`, letting the chisel cool whenever it gets hot.
    void cut_floor(int32_t left, float depth) {
        point_at((left - 249 + 0.5f) / 10);
        frame();
        EXPECT_EQ(blade_left_slice(sim), left);
        const int32_t middle = left + 7;
        while (!progress.level_over) {
            float advance = dt * play.spin.value * selected_tool(sim).cut_rate;
            if (wood.wood_profile[middle] - advance < depth)
                break;
            if (tools.tool_heat[progress.selected_slot] > 3.5f) {
                stop_cutting(sim);
                wait_until([&] { return tools.tool_heat[progress.selected_slot] < 0.5f; });
            }
            if (!wood.cutting)
                click_wood();
            frame();
        }
        stop_cutting(sim);
    }
    // Stops the motor and waits for the piece to be lifted off and paid.
    void finish_piece() {
        const int32_t index = play.piece_index;
        wait_until([&] { return play.lift.value < 0.1f; });
        press_space();
        ASSERT_FALSE(play.motor_on);
        wait_until([&] { return play.piece_index != index; });
    }
    void start_motor() {
        wait_until([&] { return play.lift.value < 0.1f; });
        press_space();
        ASSERT_TRUE(play.motor_on);
        wait_until([&] { return play.spin.value > 990; });
    }
};

TEST_F(LevelPlaythrough, LevelOneFromFirstPieceToTheTimeLimit) {
    ASSERT_EQ(progress.current_level, &level_table[0]);

    // Piece 1, three grooves of 0.3: the floors of all three, one blade width at a time.
    start_motor();
    for (int32_t left = 204; left <= 294; left += 15)
        cut_floor(left, 0.3f);
    for (int32_t left : {51, 66, 81, 88, 409, 424, 439, 446})
        cut_floor(left, 0.3f);
    const int32_t first = progress.piece_scores[0];
    EXPECT_GT(first, 300);
    EXPECT_LT(first, 1000);
    finish_piece();
    EXPECT_EQ(play.piece_index, 1);
    EXPECT_EQ(progress.money, first);
    EXPECT_EQ(coins, 1);

    // Piece 2 is a ramp, a bead and a ramp; the player only roughs out its bead's floor
    // and moves on. Whatever it scores is paid.
    start_motor();
    for (int32_t left = 240; left <= 255; left += 15)
        cut_floor(left, 0.31f);
    const int32_t second = progress.piece_scores[1];
    finish_piece();
    EXPECT_EQ(play.piece_index, 2);
    EXPECT_EQ(progress.money, first + second);

    // Piece 3, a bump on a 1.0 blank: the player takes off the shoulders by the ends of
    // the bump and is still at it when the time runs out.
    start_motor();
    for (int32_t left : {128, 143, 354, 369})
        cut_floor(left, 0.72f);
    const int32_t third = progress.piece_scores[2];
    EXPECT_GT(third, 0);
    EXPECT_FALSE(progress.level_over);
    wait_until([&] { return false; });

    // The level ends at 210 seconds with the third piece paid as it stands.
    EXPECT_TRUE(progress.level_over);
    EXPECT_NEAR(frames * dt, 210.0f, 0.1f);
    EXPECT_EQ(play.piece_index, 2);
    EXPECT_EQ(progress.piece_scores[0], first);
    EXPECT_EQ(progress.piece_scores[1], second);
    EXPECT_EQ(progress.piece_scores[2], third);
    EXPECT_EQ(progress.money, first + second + third);
    EXPECT_EQ(coins, 1 + (second > 0) + 1);
    // Passing level 1 takes 1000 in total.
    EXPECT_EQ(first + second + third >= level_table[0].min_score, progress.money >= 1000);
    // What this run earns, recorded once: the floors of piece 1 without their ramps are a
    // third of the piece; piece 2's lone flat cut in a bead scores nothing; the shoulders
    // of piece 3 earn a little. Not enough to pass the level.
    EXPECT_EQ(first, 316);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(third, 181);
}

TEST_F(LevelPlaythrough, BreakingTheOnlyToolEndsTheLevel) {
    // A player who never lets go: the basic flat overheats, flies off for three seconds
    // and breaks; with nothing left the level ends and the piece scores nothing.
    progress.money = 250;
    play.piece_index = 2; // the 1.0 blank, thick enough to outlast the chisel
    start_piece(sim);
    start_motor();
    point_at(0);
    frame();
    click_wood();
    ASSERT_TRUE(wait_until([&] { return tools.tool_overheated; }));
    EXPECT_FALSE(wood.cutting);
    EXPECT_FALSE(play.piece_exploded);
    progress.piece_scores[2] = 400; // whatever it had earned is lost with the tool
    wait_until([&] { return false; });
    EXPECT_TRUE(progress.level_over);
    EXPECT_EQ(progress.piece_scores[2], 0);
    EXPECT_EQ(progress.tool_slots[0], &tool_table[0]);
    EXPECT_EQ(progress.money, 250);
    // Lowering, spinning up, five seconds of cutting and three of flight: about 12 s.
    EXPECT_NEAR(progress.time_left, 210 - 12.4f, 1.0f);
}

} // namespace

#include "turning_fixture.h"

#include <cmath>

namespace {

class PlayUpdateTest : public TurningTest {
  protected:
    // Steps that ended at the shop door.
    int door_visits = 0;
    // One play update by dt, counting a walk into the shop door.
    void update(float dt) {
        sim.report.door_visit = false;
        play_update(sim, dt);
        if (sim.report.door_visit)
            ++door_visits;
    }
    // Runs frames of dt until the condition holds; returns the seconds it took, or -1.
    template <typename Done> float run_until(Done done, float dt = 0.02f, float limit = 60) {
        float t = 0;
        while (!done()) {
            if (t > limit || progress.level_over)
                return -1;
            update(dt);
            t += dt;
        }
        return t;
    }
    void run_for(float seconds, float dt = 0.02f) {
        for (float t = 0; t < seconds - dt / 2; t += dt)
            update(dt);
    }
    // Lowered onto the lathe, the motor up to speed.
    void mounted_and_spinning() {
        ASSERT_GT(run_until([&] { return play.lift.value < 0.1f; }), 0);
        toggle_motor(sim);
        ASSERT_GT(run_until([&] { return play.spin.value > 999; }), 0);
    }
};

TEST_F(PlayUpdateTest, ALevelStartsFromItsResetState) {
    progress.money = 1234;
    play.look_x = 7;
    tools.tool_heat[3] = 9;
    progress.piece_scores[4] = 99;
    controls.quit_requested = true;
    controls.hands.held_keys |= held_a_bit;
    play.walking = true;
    start_level(1);
    EXPECT_EQ(play.piece_index, 0);
    EXPECT_EQ(progress.time_left, 180.0f);
    EXPECT_EQ(tools.tool_heat[3], 0.0f);
    EXPECT_EQ(progress.piece_scores[4], 0);
    EXPECT_FALSE(controls.quit_requested || (controls.hands.held_keys & held_a_bit) ||
                 play.walking);
    EXPECT_EQ(play.camera_eye.value, (vec3{50, -150, 0}));
    EXPECT_EQ(play.camera_eye.target, (vec3{50, -150, 0}));
    EXPECT_EQ(play.lift.value, 20.0f);
    EXPECT_EQ(play.hud_slide.value, 74.0f);
    EXPECT_EQ(play.camera_stiffness.target, 100.0f);
    EXPECT_EQ(play.tool_reach.value, 10.0f);
    // Level 2's first target is shape 4: a notch bottom at slice 128.
    EXPECT_NEAR(wood.target_profile[128], 0.1f, 1e-6);
    EXPECT_EQ(wood.wood_profile[128], 0.5f);
    // Carried over.
    EXPECT_EQ(progress.money, 1234);
    EXPECT_EQ(play.look_x, 7.0f);
}

TEST_F(PlayUpdateTest, AStalledFrameCountsAtMostAFifthOfASecond) {
    update(5);
    EXPECT_FLOAT_EQ(progress.time_left, 210 - 0.2f);
    update(-1);
    EXPECT_FLOAT_EQ(progress.time_left, 210 - 0.2f);
}

TEST_F(PlayUpdateTest, TheMotorSpinsThePieceUpAndDown) {
    run_until([&] { return play.lift.value < 0.1f; });
    toggle_motor(sim);
    ASSERT_NE(find_playing(SimSound::motor), nullptr);
    EXPECT_EQ(find_playing(SimSound::motor)->loops, -1);
    EXPECT_EQ(play.spin.target, 1000.0f);
    float t = run_until([&] { return play.spin.value > 990; });
    EXPECT_GT(t, 1.0f);
    EXPECT_LT(t, 3.0f);
    float angle = play.spin_angle;
    update(0.02f);
    EXPECT_NEAR(play.spin_angle - angle, 0.02f * play.spin.value, 0.5f);

    toggle_motor(sim);
    EXPECT_EQ(count_playing(SimSound::motor), 0);
    EXPECT_TRUE(play.motor_stopped);
    EXPECT_EQ(play.spin.target, 0.0f);
}

TEST_F(PlayUpdateTest, AStoppedPieceRisesOnceStillAndIsPaidAtTheTop) {
    mounted_and_spinning();
    engage_at(0, play.spin.value);
    point_at(0);
    start_cutting(sim);
    run_for(1);
    stop_cutting(sim);
    // Finished to perfection by hand.
    std::copy(std::begin(wood.target_profile), std::end(wood.target_profile), wood.wood_profile);
    score_piece(sim);
    const int32_t score = progress.piece_scores[0];
    ASSERT_EQ(score, 1000);

    toggle_motor(sim);
    // While the lathe still turns the piece stays down.
    run_until([&] { return play.spin.value < 1.5f; });
    EXPECT_EQ(play.lift.target, 0.0f);
    run_until([&] { return play.spin.value < 1; });
    update(0.02f);
    EXPECT_EQ(play.lift.target, 20.0f);
    EXPECT_EQ(progress.money, 0);

    // Paid once the lift passes 19, then the next blank comes down.
    run_until([&] { return play.piece_index == 1; });
    EXPECT_EQ(progress.money, score);
    const SimEvent* coin = find_playing(SimSound::coin);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->loops, score / 200);
    EXPECT_EQ(play.lift.value, 20.0f);
    EXPECT_FALSE(play.motor_stopped);
    EXPECT_EQ(wood.wood_profile[256], 0.5f);
    EXPECT_NEAR(wood.target_profile[255], 0.30002f, 1e-4); // shape 2
}

TEST_F(PlayUpdateTest, RestartingTheMotorAsThePieceRisesLeavesNoHumBehind) {
    mounted_and_spinning();
    toggle_motor(sim);
    run_until([&] { return play.lift.target == 20; });
    // The piece has only just begun to rise: Space still works and starts the motor.
    ASSERT_LT(play.lift.value, 0.1f);
    toggle_motor(sim);
    ASSERT_TRUE(play.motor_on);
    run_until([&] { return play.piece_index == 1; });
    // The new blank arrives with the motor off, and so silent.
    EXPECT_FALSE(play.motor_on);
    EXPECT_EQ(count_playing(SimSound::motor), 0);
}

TEST_F(PlayUpdateTest, FinishingTheLastPieceEndsTheLevelWithoutMountingAnother) {
    start_level(5); // one piece
    mounted_and_spinning();
    std::copy(std::begin(wood.target_profile), std::end(wood.target_profile), wood.wood_profile);
    score_piece(sim);
    ASSERT_EQ(progress.piece_scores[0], 10000);
    toggle_motor(sim);
    EXPECT_LT(run_until([&] { return false; }), 0); // runs until the level is over
    EXPECT_TRUE(progress.level_over);
    EXPECT_EQ(progress.money, 10000);
    EXPECT_EQ(progress.piece_scores[0], 10000);
    EXPECT_EQ(play.piece_index, 1);
    // Nothing is mounted from the list's end row: the finished piece stays as it was.
    EXPECT_EQ(wood.wood_profile[256], wood.target_profile[256]);
    EXPECT_TRUE(play.motor_stopped);
    EXPECT_EQ(count_playing(SimSound::coin), 1);
}

TEST_F(PlayUpdateTest, TimeRunningOutWhileAPieceRisesPaysItOnce) {
    mounted_and_spinning();
    progress.piece_scores[0] = 600;
    toggle_motor(sim);
    ASSERT_GT(run_until([&] { return play.lift.target == 20; }), 0);
    // The piece is on its way up when the clock runs out.
    progress.time_left = 0.1f;
    run_until([&] { return false; });
    EXPECT_TRUE(progress.level_over);
    EXPECT_LT(play.lift.value, 19.0f);
    EXPECT_EQ(play.piece_index, 0);
    EXPECT_EQ(progress.money, 600);
    EXPECT_EQ(count_playing(SimSound::coin), 1);
}

TEST_F(PlayUpdateTest, PayingACoinPerTwoHundredPoints) {
    struct Case {
        int32_t score;
        bool rings;
        int32_t repeats;
    };
    const Case cases[] = {{0, false, 0},  {1, true, 0},   {199, true, 0},
                          {200, true, 1}, {999, true, 4}, {1000, true, 5}};
    int32_t money = 0;
    for (const Case& c : cases) {
        sim.report.events.clear();
        progress.piece_scores[0] = c.score;
        pay_piece(sim);
        money += c.score;
        EXPECT_EQ(progress.money, money);
        const SimEvent* coin = find_playing(SimSound::coin);
        EXPECT_EQ(coin != nullptr, c.rings) << c.score;
        if (coin) {
            EXPECT_EQ(coin->loops, c.repeats) << c.score;
        }
    }
}

TEST_F(PlayUpdateTest, PayingNearTheTopOfTheMoneyRangeHoldsAtTheTop) {
    progress.money = 2147483000;
    progress.piece_scores[0] = 1000;
    pay_piece(sim);
    EXPECT_EQ(progress.money, 2147483647);
    pay_piece(sim);
    EXPECT_EQ(progress.money, 2147483647);

    // A purchase takes it down again; the bottom holds as well.
    add_money(progress, -2147483647);
    EXPECT_EQ(progress.money, 0);
    progress.money = -2147483600;
    add_money(progress, -1000);
    EXPECT_EQ(progress.money, -2147483647 - 1);
}

TEST_F(PlayUpdateTest, TimeRunningOutPaysTheCurrentPiece) {
    progress.time_left = 0.05f;
    play.piece_index = 1;
    progress.piece_scores[1] = 450;
    update(0.02f);
    update(0.02f);
    EXPECT_FALSE(progress.level_over);
    update(0.02f);
    EXPECT_TRUE(progress.level_over);
    EXPECT_EQ(progress.money, 450);
    EXPECT_EQ(progress.piece_scores[2], 0);
    EXPECT_EQ(find_playing(SimSound::coin)->loops, 2);
}

TEST_F(PlayUpdateTest, AnExplodedPieceIsNeverPaid) {
    mounted_and_spinning();
    point_at(0);
    update(0.02f);
    engage_at(0, play.spin.value);
    start_cutting(sim);
    float t = run_until([&] { return play.piece_exploded; });
    ASSERT_GT(t, 0);
    EXPECT_EQ(progress.piece_scores[0], 0);
    // The tool stays where it was while the halves fly.
    point_at(10);
    update(0.02f);
    EXPECT_NEAR(wood.tool_x, 0, 0.05f);

    // Three seconds later the next blank comes down and the motor falls silent.
    t = run_until([&] { return play.piece_index == 1; });
    EXPECT_NEAR(t, 3.0f, 0.05f);
    EXPECT_FALSE(play.piece_exploded);
    EXPECT_FALSE(play.motor_on);
    EXPECT_EQ(count_playing(SimSound::motor), 0);
    EXPECT_EQ(progress.money, 0);
    update(0.02f);
    EXPECT_NEAR(wood.tool_x, 10, 0.05f); // following the mouse again
}

TEST_F(PlayUpdateTest, AnExplosionOnTheLastPieceEndsTheLevel) {
    start_level(5); // one piece
    play.piece_exploded = true;
    run_for(3.0f);
    EXPECT_FALSE(progress.level_over);
    update(0.02f);
    update(0.02f);
    EXPECT_TRUE(progress.level_over);
    EXPECT_EQ(progress.money, 0);
}

TEST_F(PlayUpdateTest, TheToolFollowsTheMouseAlongThePiece) {
    for (float x : {-20.0f, 0.0f, 12.5f}) {
        point_at(x);
        update(0.02f);
        EXPECT_NEAR(wood.tool_x, x, 0.01f);
    }
    point_at(40);
    update(0.02f);
    EXPECT_EQ(wood.tool_x, 25.6f);
    point_at(-40);
    update(0.02f);
    EXPECT_EQ(wood.tool_x, -25.6f);
}

TEST_F(PlayUpdateTest, ToolReachRestsOnTheWoodOnlyWhileCutting) {
    wood.tool_x = 0;
    point_at(0);
    update(0.02f);
    EXPECT_FLOAT_EQ(play.tool_reach.target, 6 * (0.5f + 0.2f));
    wood.cutting = true;
    update(0.02f);
    EXPECT_FLOAT_EQ(play.tool_reach.target, 6 * 0.5f);
}

TEST_F(PlayUpdateTest, ContinuousCuttingOverheatsABasicToolAfterAboutFiveSeconds) {
    start_level(0);
    play.piece_index = 2; // the 1.0 blank: room for five seconds of cutting
    start_piece(sim);
    mounted_and_spinning();
    point_at(0);
    update(0.02f);
    engage_at(0, play.spin.value);
    start_cutting(sim);
    const float t = run_until([&] { return tools.tool_overheated; });
    // The first frame's cooling finds a cold tool: 0.06 then 0.02 net per frame, so the
    // 249th frame passes 5.
    EXPECT_NEAR(t, 4.98f, 0.001f);
    EXPECT_GT(tools.tool_heat[0], 5.0f);
    EXPECT_FALSE(wood.cutting);
    EXPECT_EQ(count_playing(SimSound::cutting), 0);
    ASSERT_NE(find_playing(SimSound::overheated), nullptr);
    EXPECT_EQ(find_playing(SimSound::overheated)->loops, 0);
    EXPECT_FALSE(play.piece_exploded);
}

// The warning sounds once, the frame the heat passes 80 % of the limit (4 of a basic tool's
// 5), not again while the tool stays hot, and again after it has cooled below 70 %.
TEST_F(PlayUpdateTest, TheHeatWarningSoundsOnceFromEightyPercent) {
    start_level(0);
    play.piece_index = 2;
    start_piece(sim);
    mounted_and_spinning();
    point_at(0);
    update(0.02f);
    engage_at(0, play.spin.value);
    start_cutting(sim);
    const float t = run_until([&] { return find_playing(SimSound::heat_warning) != nullptr; });
    ASSERT_GT(t, 0);
    EXPECT_GE(tools.tool_heat[0], 4.0f);
    EXPECT_LT(tools.tool_heat[0], 4.03f);
    EXPECT_TRUE(heat_warning_due(tools.tool_heat[0], 5));
    EXPECT_FALSE(heat_warning_due(3.99f, 5));
    run_for(0.5f);
    EXPECT_EQ(count_playing(SimSound::heat_warning), 1);
    EXPECT_FALSE(tools.tool_overheated);

    // Let go, cooled below the mark, then hot again: a second warning.
    stop_cutting(sim);
    stop_all_sounds();
    ASSERT_GT(run_until([&] { return tools.tool_heat[0] < 3.5f; }), 0);
    engage_at(0, play.spin.value);
    start_cutting(sim);
    EXPECT_GT(run_until([&] { return find_playing(SimSound::heat_warning) != nullptr; }), 0);
}

TEST_F(PlayUpdateTest, AThrownOffToolDoesNotCoolAndBreaksAfterThreeSeconds) {
    progress.tool_slots[2] = &tool_table[1];
    tools.tool_heat[0] = 5.5f;
    tools.tool_heat[2] = 3;
    tools.tool_overheated = true;
    wood.tool_x = 1;
    point_at(-10);
    run_for(3.0f);
    EXPECT_EQ(tools.tool_heat[0], 5.5f); // the thrown-off tool keeps its heat
    EXPECT_EQ(tools.tool_heat[2], 0.0f); // the others cool, down to 0 and no further
    EXPECT_EQ(wood.tool_x, 1.0f);        // and it does not follow the mouse
    EXPECT_TRUE(tools.tool_overheated);
    EXPECT_EQ(progress.tool_slots[0], &tool_table[0]);
    update(0.02f);
    update(0.02f);
    EXPECT_FALSE(tools.tool_overheated);
    EXPECT_EQ(progress.tool_slots[0], nullptr);
    EXPECT_EQ(progress.selected_slot, 2);
    EXPECT_FALSE(progress.level_over);
}

TEST_F(PlayUpdateTest, OverheatingNeedsMoreThanTheLimit) {
    // dt = 0.125 cools by exactly 0.25, and with no spin the cut adds no heat.
    for (float before : {5.25f, std::nextafter(5.25f, 6.0f)}) {
        SetUp();
        tools.tool_heat[0] = before;
        wood.cutting = true;
        update(0.125f);
        EXPECT_EQ(tools.tool_overheated, before > 5.25f) << before;
    }
}

TEST_F(PlayUpdateTest, ToolsCoolByTwoPerSecond) {
    tools.tool_heat[0] = 1;
    tools.tool_heat[7] = 0.01f;
    update(0.125f);
    EXPECT_EQ(tools.tool_heat[0], 0.75f);
    EXPECT_EQ(tools.tool_heat[7], 0.0f);
}

TEST_F(PlayUpdateTest, CuttingAtFullSpinHeatsByOnePerSecondNet) {
    mounted_and_spinning();
    point_at(-20);
    update(0.02f);
    engage_at(-20, play.spin.value);
    play.spin.value = play.spin.target = 1000;
    start_cutting(sim);
    run_for(2.0f);
    EXPECT_NEAR(tools.tool_heat[0], 2.0f, 0.05f);
}

TEST_F(PlayUpdateTest, TheRoomPuffsSmokeAboutOnceASecond) {
    room_smoke_point = {-100, 50, 40};
    int puffs = 0;
    for (int frame = 0; frame < 3000; ++frame) { // one minute
        size_t before = particles.smoke_particles.size();
        update(0.02f);
        if (particles.smoke_particles.size() > before) {
            ++puffs;
            const Particle& p = particles.smoke_particles.back();
            EXPECT_EQ(p.x, -100.0f);
            EXPECT_EQ(p.z, 40.0f);
        }
    }
    EXPECT_GT(puffs, 40);
    EXPECT_LT(puffs, 80);
}

TEST_F(PlayUpdateTest, TheOrbitingEyeFollowsTheCameraAngles) {
    controls.hands.camera_yaw = 0;
    controls.hands.camera_pitch = 0;
    controls.hands.camera_distance = 30;
    update(0.02f);
    EXPECT_NEAR(play.camera_eye.target.x, 30, 1e-4);
    EXPECT_NEAR(play.camera_eye.target.y, 0, 1e-4);
    // The eye target stays inside the room.
    controls.hands.camera_yaw = -1.5707964f;
    controls.hands.camera_distance = 300;
    update(0.02f);
    EXPECT_EQ(play.camera_eye.target.y, -215.0f);
    // The camera stiffens from 0: early on the eye barely moves, later it arrives.
    run_for(10);
    EXPECT_NEAR(play.camera_eye.value.y, -215.0f, 0.5f);
}

TEST_F(PlayUpdateTest, DraggingPansAlongTheAxisTowardsTheViewersRight) {
    play.camera_eye.value = {0, -30, 10}; // in front of the lathe
    play.pan_velocity = Spring{-50, 0, 0};
    run_for(2);
    EXPECT_LT(play.look_x, -2.0f);
    play.look_x = 0;
    play.camera_eye.value = {0, 30, 10}; // behind it: the same drag goes the other way
    play.pan_velocity = Spring{-50, 0, 0};
    controls.hands.camera_yaw = 1.5707964f;
    run_for(0.02f);
    EXPECT_GT(play.look_x, 0.0f);
    play.pan_velocity = Spring{1e6f, 0, 0};
    update(0.02f);
    EXPECT_LE(play.look_x, 25.6f);
}

TEST_F(PlayUpdateTest, WalkingStaysInsideTheRoom) {
    play.walking = true;
    play.walker_pos = {100, 80, 0};
    controls.hands.held_keys |= held_w_bit; // yaw -pi/2: w walks towards +y
    controls.hands.held_keys |= held_d_bit; // and d towards +x
    run_for(2);
    EXPECT_EQ(play.walker_pos.x, 110.0f);
    EXPECT_EQ(play.walker_pos.y, 90.0f);
    EXPECT_TRUE(play.walking);
}

TEST_F(PlayUpdateTest, WalkingBackToTheLatheReturnsToTheOrbit) {
    play.walking = true;
    play.walker_pos = {-150, 0, 0};
    controls.hands.held_keys |= held_d_bit;
    run_until([&] { return !play.walking; });
    EXPECT_FALSE(play.walking);
    EXPECT_GT(play.camera_eye.value.x, -50.0f);
    EXPECT_LT(play.camera_eye.value.x, -40.0f);
    EXPECT_EQ(play.camera_eye.velocity, vec3{});
}

TEST_F(PlayUpdateTest, WalkingIntoTheDoorOpensTheShop) {
    play.walking = true;
    play.walker_pos = {-200, -100, 0};
    controls.hands.held_keys |= held_a_bit; // towards -x
    run_until([&] { return door_visits > 0; });
    EXPECT_EQ(door_visits, 1);
    // The step ends with the shop open and the keys let go; the way out is the next action,
    // and the walker comes back in just inside the door, standing still.
    EXPECT_TRUE(session.shop_open);
    EXPECT_TRUE(session.door_visit);
    EXPECT_EQ(controls.hands.held_keys, 0);
    EXPECT_NE(apply_action(sim, PlayAction{ActionKind::motor}), nullptr)
        << "only purchases in the shop";
    EXPECT_EQ(apply_action(sim, PlayAction{ActionKind::shop_close}), nullptr);
    EXPECT_FALSE(session.shop_open);
    EXPECT_FALSE(session.door_visit);
    EXPECT_EQ(play.walker_pos.x, -220.0f);
    EXPECT_EQ(play.walk_velocity.value, vec3{});
    EXPECT_EQ(play.walk_velocity.target, vec3{});
    controls.hands.held_keys = 0;
    run_for(1);
    EXPECT_EQ(door_visits, 1);
    EXPECT_EQ(play.walker_pos.x, -220.0f);
}

// Every part of a game lives in its value: a second simulation is untouched while the first
// is stepped, and stepped the same way from where it stood it reaches the same state.
TEST_F(PlayUpdateTest, ASecondSimulationIsItsOwnGame) {
    mounted_and_spinning();
    point_at(0);
    const SimulationState before = sim;
    SimulationState other = sim;
    const uint64_t other_hash = score_state_hash(other);
    engage_at(0, play.spin.value);
    start_cutting(sim);
    run_for(2);
    ASSERT_NE(score_state_hash(sim), other_hash);
    ASSERT_LT(wood.wood_profile[256], before.wood.wood_profile[256]);
    EXPECT_EQ(score_state_hash(other), other_hash);
    EXPECT_EQ(other.wood.wood_profile[256], before.wood.wood_profile[256]);
    EXPECT_EQ(other.tools.tool_heat[0], before.tools.tool_heat[0]);
    EXPECT_FALSE(other.wood.cutting);
    EXPECT_EQ(other.report.events.size(), before.report.events.size());
    EXPECT_EQ(other.particles.chip_particles.size(), before.particles.chip_particles.size());

    // The same cut in the second game, as the first was made.
    other = before;
    other.wood.tool_x = 0;
    other.wood.cutting = true;
    start_cutting(other);
    for (float t = 0; t < 2 - 0.01f; t += 0.02f)
        play_update(other, 0.02f);
    EXPECT_EQ(score_state_hash(other), score_state_hash(sim));
}

} // namespace

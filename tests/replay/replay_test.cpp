/*
 * Tests the replay format, the verifier and the recorder. The two golden replays verify to known
 * money per level and are written back byte for byte. Cut, damaged, oversized or impossible
 * replays are refused with a named fault and message. Small one-level replays built from hand-made
 * steps (one_level, step, seal) test the checks made at each step. Recording a live game, closed
 * partway through, must give a file that verifies.
 */
#include "replay/recorder.h"
#include "replay/replay_format.h"
#include "replay/verifier.h"
#include "support/temp_dir.h"
#include "turning/live_game.h"
#include "turning/play_frame.h"
#include "turning/simulation_state.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <zlib.h>

namespace {

// A file that cannot be opened gives an empty vector, which verify refuses like any file cut
// short.
std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The automated player's game with seed 1, recorded before steps were fixed (format 1,
// frames of 20 ms each) and recorded again in steps (format 2).
std::vector<uint8_t> golden() {
    return read_bytes(KARVELON_GOLDEN_REPLAY);
}
std::vector<uint8_t> golden_steps() {
    return read_bytes(KARVELON_GOLDEN_STEPS_REPLAY);
}

// Default limits, so only the bytes decide the result.
VerifyResult verify(const std::vector<uint8_t>& bytes, const VerifyLimits& limits = {}) {
    return verify_replay(bytes.data(), bytes.size(), limits);
}

// A replay of a game of one level whose steps are given: level 1 from seed 7, recorded
// as closed in the middle unless it says otherwise.
std::vector<uint8_t> one_level(const std::vector<StepInput>& steps,
                               LevelEnd end = LevelEnd::closed) {
    // Money and state hash are left at their defaults, so the level's end fails to check out
    // unless seal rewrites them. The step-fault cases still work without seal, because their fault
    // at step 3 is reported first.
    ReplayFile r;
    r.game_version = "test";
    r.tables_hash = tables_hash();
    r.seed = 7;
    LevelSection level;
    StepInput previous;
    for (const StepInput& f : steps)
        encode_step(level.data, f, previous);
    // The section's step count is the number of steps encoded into its data.
    level.steps = static_cast<uint32_t>(steps.size());
    level.end = end;
    r.levels.push_back(level);
    r.end = GameEnd::closed;
    return write_replay(r);
}

// A step with the window of -window.
StepInput step(std::vector<PlayAction> actions = {}) {
    // The pointer sits at the centre of a 1024 by 768 window, and the step has no actions unless
    // some are given.
    StepInput f;
    f.hands.view_width = 1024;
    f.hands.view_height = 768;
    f.hands.pointer[0] = 512, f.hands.pointer[1] = 384;
    f.actions = std::move(actions);
    return f;
}

// The money and state hash that a level of these steps really ends with, so that a
// hand-made replay can be made to check out up to the fault it is about.
void seal(std::vector<uint8_t>& bytes, const std::vector<StepInput>& steps) {
    // Plays the same steps on a fresh game from seed 7, applying each step's actions before the
    // step is played. It then stores the resulting money and hash as the level's and the game's,
    // and writes the file back in full.
    SimulationState sim;
    begin_game(sim, 7);
    begin_level(sim);
    for (const StepInput& f : steps) {
        for (const PlayAction& a : f.actions)
            apply_action(sim, a);
        play_step(sim, f);
    }
    ReplayFile r = read_replay(bytes.data(), bytes.size());
    r.levels[0].money = sim.progress.money;
    r.levels[0].state_hash = score_state_hash(sim);
    r.final_money = sim.progress.money;
    bytes = write_replay(r);
}

TEST(GoldenReplay, VerifiesToItsKnownMoney) {
    const VerifyResult r = verify(golden());
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.levels.size(), 6u);
    // The money after each of the six levels of the frames-format game; the last level's single
    // piece scored 9560.
    const int32_t money_after[6] = {2236, 1552, 5843, 5828, 26588, 36148};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(r.levels[i].money, money_after[i]) << "level " << i + 1;
        EXPECT_TRUE(r.levels[i].passed);
    }
    EXPECT_EQ(r.levels[5].piece_scores, std::vector<int32_t>{9560});
    EXPECT_EQ(r.final_money, 36148);
    EXPECT_FALSE(r.cheat_used);
    EXPECT_TRUE(r.shop_used);
    // Only the first 46 characters of the report are compared: level 1's three piece scores, its
    // money, and that it passed.
    EXPECT_EQ(verify_report(r).substr(0, 46), "level 1: pieces 562 724 1950, money 2236, pass");
}

// The same player's game in steps: the fixed step changes the cut a little, and the game
// is passed as before.
TEST(GoldenReplay, TheGameInStepsVerifiesToItsKnownMoney) {
    // Format 2 replays carry fixed steps, so their money differs slightly from the frames game's;
    // 167844 steps cover all six levels.
    const VerifyResult r = verify(golden_steps());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.format_version, 2);
    EXPECT_FALSE(r.paced);
    ASSERT_EQ(r.levels.size(), 6u);
    const int32_t money_after[6] = {2234, 1538, 5748, 10815, 26496, 36055};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(r.levels[i].money, money_after[i]) << "level " << i + 1;
        EXPECT_TRUE(r.levels[i].passed);
    }
    EXPECT_EQ(r.final_money, 36055);
    EXPECT_EQ(r.steps, 167844u);
}

TEST(GoldenReplay, WrittenBackByteForByte) {
    for (const std::vector<uint8_t>& bytes : {golden(), golden_steps()}) {
        // Reading then writing must give the same bytes, so the writer lays out every field
        // exactly as the reader took it in, for both formats.
        const ReplayFile r = read_replay(bytes.data(), bytes.size());
        EXPECT_EQ(write_replay(r), bytes);
    }
}

// A step record holds no time: whatever a maker puts in its dt, the step that comes back
// is a step, so no replay can choose how long its steps are.
TEST(GoldenReplay, NoReplayCanChooseItsSteps) {
    StepInput slow = step();
    // A dt far smaller than a real step, which the encoder must not carry over into the record.
    slow.dt = 0.00001f;
    std::vector<uint8_t> data;
    StepInput previous;
    encode_step(data, slow, previous);
    // Told the current format version, the decoder gives every step the fixed step_seconds and
    // marks it as not from before fixed steps.
    StepDecoder decoder(data.data(), data.size(), replay_format_version);
    StepInput back;
    decoder.next(back);
    EXPECT_EQ(back.dt, step_seconds);
    EXPECT_FALSE(back.before_fixed_steps);
    EXPECT_TRUE(decoder.at_end());
    // A record of the current format that claims a length of its own is no player's.
    EXPECT_NE(step_input_fault(slow), nullptr);
}

TEST(BadReplays, TruncatedAnywhereIsAnErrorNeverACrash) {
    const std::vector<uint8_t> bytes = golden();
    // Every prefix of the file, from zero bytes up to one byte short of the whole, must fail with
    // a message.
    for (size_t n = 0; n < bytes.size(); ++n) {
        const VerifyResult r = verify_replay(bytes.data(), n);
        ASSERT_FALSE(r.ok) << n;
        ASSERT_FALSE(r.message.empty()) << n;
    }
}

TEST(BadReplays, EachFaultIsNamed) {
    const std::vector<uint8_t> good = golden();
    auto changed = [&](auto change) {
        ReplayFile r = read_replay(good.data(), good.size());
        change(r);
        return write_replay(r);
    };
    std::vector<uint8_t> wrong_magic = good;
    // Byte 0 lies within the magic.
    wrong_magic[0] = 'X';
    std::vector<uint8_t> wrong_version = good;
    // Byte 8 holds the format version, which the message then quotes as 9.
    wrong_version[8] = 9;
    std::vector<uint8_t> one_byte = good;
    // One bit flipped in the middle of the file is caught as damage.
    one_byte[good.size() / 2] ^= 0x20;

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expected; // in the message
    };
    // The "changed" cases pass through read_replay and write_replay, so each file is well formed
    // and differs only in the field named.
    const Case cases[] = {
        {"wrong magic", wrong_magic, "wrong magic"},
        {"another format version", wrong_version, "format version 9"},
        {"one byte changed", one_byte, "damaged"},
        {"tables of another build", changed([](ReplayFile& r) { r.tables_hash ^= 1; }),
         "other level and tool tables"},
        {"state hash", changed([](ReplayFile& r) { r.levels[2].state_hash ^= 1; }),
         "the state at the level's end differs"},
        {"money after a level", changed([](ReplayFile& r) { r.levels[0].money += 1; }),
         "money 2236 after the level, the replay says 2237"},
        {"final money", changed([](ReplayFile& r) { r.final_money += 1; }), "final money"},
        {"a level missing", changed([](ReplayFile& r) { r.levels.erase(r.levels.begin() + 1); }),
         "level 3 where level 2 comes"},
        {"stops before the game ends", changed([](ReplayFile& r) { r.levels.pop_back(); }),
         "stops before this level"},
        {"a level after the last", changed([](ReplayFile& r) { r.levels.push_back(r.levels[5]); }),
         "a level after the game ended"},
    };
    for (const Case& c : cases) {
        const VerifyResult r = verify(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        // A changed state hash for levels[2] (level 3) is found by replaying, so it is reported as
        // a divergence at a step of level 3.
        if (std::string(c.name) == "state hash") {
            EXPECT_EQ(r.message.rfind("level 3 step ", 0), 0u) << r.message;
            EXPECT_EQ(r.fault, ReplayFault::diverges);
        }
        EXPECT_NE(r.message.find(c.expected), std::string::npos) << c.name << ": " << r.message;
    }
}

TEST(BadReplays, ImpossibleStepsAreCaughtAtTheirStep) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto with = [](auto change) {
        // Five steps that are all alike, with only steps[3] changed. Each case expects the fault
        // at step 3 of level 1, so step numbers count from zero.
        std::vector<StepInput> steps(5, step());
        change(steps[3]);
        return steps;
    };
    struct Case {
        const char* name;
        std::vector<StepInput> steps;
        const char* expected;
        ReplayFault fault;
    };
    // Values no input could produce are "damaged"; actions the simulation refuses at that moment
    // are "diverges".
    const Case cases[] = {
        {"NaN pointer", with([&](StepInput& f) { f.hands.pointer[0] = nan; }), "pointer",
         ReplayFault::damaged},
        {"infinite pointer", with([&](StepInput& f) { f.hands.pointer[1] = inf; }), "pointer",
         ReplayFault::damaged},
        {"NaN cut press", with([&](StepInput& f) {
             f.actions = {PlayAction{ActionKind::cut_press, 0, nan, 0}};
         }),
         "position", ReplayFault::damaged},
        {"camera too steep", with([](StepInput& f) { f.hands.camera_pitch = 1.6f; }),
         "camera pitch", ReplayFault::damaged},
        {"camera too far", with([](StepInput& f) { f.hands.camera_distance = 301; }),
         "camera distance", ReplayFault::damaged},
        {"a held key the game does not know", with([](StepInput& f) { f.hands.held_keys = 16; }),
         "held key", ReplayFault::damaged},
        // The leave question's answers were never the simulation's.
        {"the answer to the leave question", with([](StepInput& f) {
             f.actions = {PlayAction{ActionKind(10), 0, 0, 0}};
         }),
         "an action the game does not know", ReplayFault::damaged},
        {"a step while the shop is open", with([](StepInput& f) {
             // Opening the shop leaves it open, so the steps that follow are played in the middle
             // of a shop visit.
             f.actions = {PlayAction{ActionKind::shop_open, 0, 0, 0}};
         }),
         "in the middle of a shop visit", ReplayFault::diverges},
        {"purchase outside the shop", with([](StepInput& f) {
             f.actions = {PlayAction{ActionKind::shop_buy, 0, 0, 0}};
         }),
         "outside the shop", ReplayFault::diverges},
        {"purchase not on sale", with([](StepInput& f) {
             // Item 40 is not among those on sale.
             f.actions = {PlayAction{ActionKind::shop_open, 0, 0, 0},
                          PlayAction{ActionKind::shop_buy, 40, 0, 0}};
         }),
         "not on sale", ReplayFault::diverges},
        {"purchase not affordable", with([](StepInput& f) {
             // The game's starting money does not pay for item 0.
             f.actions = {PlayAction{ActionKind::shop_open, 0, 0, 0},
                          PlayAction{ActionKind::shop_buy, 0, 0, 0}};
         }),
         "does not pay for", ReplayFault::diverges},
        {"motor while the piece comes down", with([](StepInput& f) {
             // In the recording test below, the motor is only started at step 600, once the piece
             // is down; at step 3 it is still coming down.
             f.actions = {PlayAction{ActionKind::motor, 0, 0, 0}};
         }),
         "motor cannot be switched", ReplayFault::diverges},
        {"a piece paid that was not", with([](StepInput& f) {
             // The simulation paid nothing at this step, so any claimed payment differs from it.
             f.paid = {PiecePaid{0, 100}};
         }),
         "pieces paid differ", ReplayFault::diverges},
        {"a piece paid twice", with([](StepInput& f) {
             // The piece at index 0 is named "piece 1" in the message, so piece numbers there
             // count from one.
             f.paid = {PiecePaid{0, 0}, PiecePaid{0, 0}};
         }),
         "piece 1 paid twice", ReplayFault::diverges},
        {"a visit at the door that never was", with([](StepInput& f) { f.door_visit = true; }),
         "shop door", ReplayFault::diverges},
    };
    for (const Case& c : cases) {
        const VerifyResult r = verify(one_level(c.steps));
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.level, 1) << c.name;
        EXPECT_EQ(r.step, 3) << c.name << ": " << r.message;
        EXPECT_EQ(r.fault, c.fault) << c.name << ": " << r.message;
        EXPECT_NE(r.message.find(c.expected), std::string::npos) << c.name << ": " << r.message;
    }
}

TEST(BadReplays, LimitsStopTheWorkEarly) {
    const std::vector<uint8_t> bytes = golden();
    VerifyLimits few_steps;
    // The golden game has far more than 1000 steps, so the limit stops the reading.
    few_steps.read.max_steps = 1000;
    EXPECT_NE(verify(bytes, few_steps).message.find("more than 1000 steps"), std::string::npos);

    VerifyLimits small;
    // Unpacked level data beyond 1000 bytes is refused as too_large before it is played.
    small.read.max_unpacked_bytes = 1000;
    const VerifyResult too_large = verify(bytes, small);
    EXPECT_NE(too_large.message.find("beyond 1000 bytes"), std::string::npos);
    EXPECT_EQ(too_large.fault, ReplayFault::too_large);

    // The stop flag is already set when verification starts, so it stops at its first check.
    std::atomic<bool> stop{true};
    VerifyLimits stopped;
    stopped.stop = &stop;
    EXPECT_NE(verify(bytes, stopped).message.find("stopped"), std::string::npos);

    VerifyLimits no_time;
    // A CPU budget of a nanosecond runs out at once and gives too_slow.
    no_time.max_cpu_seconds = 1e-9;
    const VerifyResult slow = verify(bytes, no_time);
    EXPECT_FALSE(slow.ok);
    EXPECT_NE(slow.message.find("CPU"), std::string::npos) << slow.message;
    EXPECT_EQ(slow.fault, ReplayFault::too_slow);
}

TEST(BadReplays, ACompressionBombIsRefusedUnpacked) {
    // 40 MiB of zeros pack into some 40 KiB.
    std::vector<uint8_t> zeros(40u << 20, 0);
    uLongf packed_size = compressBound(static_cast<uLong>(zeros.size()));
    std::vector<uint8_t> packed(packed_size);
    ASSERT_EQ(compress2(packed.data(), &packed_size, zeros.data(), zeros.size(), 9), Z_OK);
    packed.resize(packed_size);
    auto bomb = [&](uint32_t said) {
        // A real replay supplies the header bytes, so only the level section is forged.
        std::vector<uint8_t> bytes = one_level({step()});
        ReplayFile r = read_replay(bytes.data(), bytes.size());
        // The header (with its flags byte) and the level's head as write_replay lays them
        // out, with the bomb.
        std::vector<uint8_t> out(bytes.begin(),
                                 bytes.begin() + 8 + 2 + 1 + r.game_version.size() + 24 + 1);
        // The level's head follows: 'L', 0, then three 32-bit values written low byte first: 1,
        // the unpacked size the level claims, and the packed size.
        out.push_back('L');
        out.push_back(0);
        for (uint32_t v : {uint32_t(1), said, uint32_t(packed.size())})
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        out.insert(out.end(), packed.begin(), packed.end());
        return out;
    };
    // Claiming the full 40 MiB meets the unpacked limit. Claiming only 4096 bytes fails once
    // inflating goes past the claim, so the claim bounds the unpacking in both cases.
    EXPECT_NE(verify(bomb(40u << 20)).message.find("beyond"), std::string::npos);
    EXPECT_NE(verify(bomb(4096)).message.find("more than the level says"), std::string::npos);
}

TEST(Recording, AGameClosedInTheMiddleOfALevelVerifies) {
    TempDir dir;
    // Uses the global game and live_step that the live game plays through, because the recorder
    // reads them.
    SimulationState& sim = game;
    begin_game(sim, 99);
    start_game_recording(99, 1234, true);
    begin_level(sim);
    start_level_recording(sim);
    clear_step_input(live_step);
    for (int n = 0; n < 800; ++n) {
        if (n == 600) // the piece is down: the motor starts
            take_action(PlayAction{ActionKind::motor, 0, 0, 0});
        StepInput& f = live_step;
        f.hands = step().hands;
        // Order per step: play the step, copy what the simulation paid into it, record it, then
        // clear it for the next step.
        play_step(sim, f);
        f.paid = sim.report.paid;
        record_step(f);
        clear_step_input(f);
    }
    ASSERT_TRUE(sim.play.motor_on);
    // Closed while the next step's events were handled: the motor went off again.
    take_action(PlayAction{ActionKind::motor, 0, 0, 0});
    std::string error;
    ASSERT_TRUE(finish_game_recording(sim, dir.file("game.kvr"), true, &live_step, error)) << error;
    clear_step_input(live_step);
    // The file is written under a .partial name first, and none is left behind after finishing.
    EXPECT_FALSE(std::filesystem::exists(dir.file("game.kvr.partial")));

    const VerifyResult r = verify(read_bytes(dir.file("game.kvr")));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.closed);
    EXPECT_TRUE(r.paced); // the recording said its time came from the test seam
    ASSERT_EQ(r.levels.size(), 1u);
    EXPECT_TRUE(r.levels[0].closed);
    EXPECT_EQ(r.start_time, 1234);
    EXPECT_EQ(r.seed, 99u);
    EXPECT_EQ(r.steps, 801u);
}

TEST(Recording, AFolderThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
    TempDir dir;
    SimulationState sim;
    begin_game(sim, 1);
    start_game_recording(1, 0, false);
    std::string error;
    // The folder does not exist, so writing fails; the error names the path, and the recording is
    // no longer running.
    EXPECT_FALSE(finish_game_recording(sim, dir.file("missing/game.kvr"), false, nullptr, error));
    EXPECT_NE(error.find("missing/game.kvr"), std::string::npos) << error;
    EXPECT_FALSE(recording_game());
}

TEST(Recording, AHandMadeLevelChecksOutUpToItsFault) {
    // The cheat passes level 1 at once; the verifier says it was used.
    std::vector<StepInput> steps = {step({PlayAction{ActionKind::cheat_money, 0, 0, 0},
                                          PlayAction{ActionKind::cheat_pass, 0, 0, 0}})};
    std::vector<uint8_t> bytes = one_level(steps, LevelEnd::over);
    seal(bytes, steps);
    const VerifyResult r = verify(bytes);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.cheat_used);
    EXPECT_TRUE(r.levels[0].passed);
    EXPECT_EQ(r.final_money, 5000);
}

} // namespace

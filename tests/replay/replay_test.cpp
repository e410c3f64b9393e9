#include "replay/recorder.h"
#include "replay/replay_format.h"
#include "replay/verifier.h"
#include "support/temp_dir.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/progress.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <zlib.h>

namespace {

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> golden() {
    return read_bytes(KARVELON_GOLDEN_REPLAY);
}

VerifyResult verify(const std::vector<uint8_t>& bytes, const VerifyLimits& limits = {}) {
    return verify_replay(bytes.data(), bytes.size(), limits);
}

// A replay of a game of one level whose frames are given: level 1 from seed 7, recorded
// as closed in the middle unless it says otherwise.
std::vector<uint8_t> one_level(const std::vector<FrameInput>& frames, LevelEnd end = LevelEnd::closed) {
    ReplayFile r;
    r.game_version = "test";
    r.tables_hash = tables_hash();
    r.seed = 7;
    LevelSection level;
    FrameInput previous;
    for (const FrameInput& f : frames)
        encode_frame(level.data, f, previous);
    level.frames = static_cast<uint32_t>(frames.size());
    level.end = end;
    r.levels.push_back(level);
    r.end = GameEnd::closed;
    return write_replay(r);
}

// A frame of 20 ms with the window of -window.
FrameInput frame(std::vector<PlayAction> actions = {}) {
    FrameInput f;
    f.dt = 0.02f;
    f.view_width = 1024;
    f.view_height = 768;
    f.pointer[0] = 512, f.pointer[1] = 384;
    f.actions = std::move(actions);
    return f;
}

// The money and state hash that a level of these frames really ends with, so that a
// hand-made replay can be made to check out up to the fault it is about.
void seal(std::vector<uint8_t>& bytes, const std::vector<FrameInput>& frames) {
    begin_game(7);
    begin_level();
    for (const FrameInput& f : frames) {
        for (const PlayAction& a : f.actions)
            apply_action(a);
        play_frame(f);
    }
    ReplayFile r = read_replay(bytes.data(), bytes.size());
    r.levels[0].money = progress.money;
    r.levels[0].state_hash = score_state_hash();
    r.final_money = progress.money;
    bytes = write_replay(r);
}

TEST(GoldenReplay, VerifiesToItsKnownMoney) {
    const VerifyResult r = verify(golden());
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.levels.size(), 6u);
    const int32_t money_after[6] = {2236, 1552, 5843, 5828, 26588, 36148};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(r.levels[i].money, money_after[i]) << "level " << i + 1;
        EXPECT_TRUE(r.levels[i].passed);
    }
    EXPECT_EQ(r.levels[5].piece_scores, std::vector<int32_t>{9560});
    EXPECT_EQ(r.final_money, 36148);
    EXPECT_FALSE(r.cheat_used);
    EXPECT_TRUE(r.shop_used);
    EXPECT_EQ(verify_report(r).substr(0, 46), "level 1: pieces 562 724 1950, money 2236, pass");
}

TEST(GoldenReplay, WrittenBackByteForByte) {
    const std::vector<uint8_t> bytes = golden();
    const ReplayFile r = read_replay(bytes.data(), bytes.size());
    EXPECT_EQ(write_replay(r), bytes);
}

TEST(BadReplays, TruncatedAnywhereIsAnErrorNeverACrash) {
    const std::vector<uint8_t> bytes = golden();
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
    wrong_magic[0] = 'X';
    std::vector<uint8_t> wrong_version = good;
    wrong_version[8] = 9;
    std::vector<uint8_t> one_byte = good;
    one_byte[good.size() / 2] ^= 0x20;

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expected; // in the message
    };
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
        if (std::string(c.name) == "state hash") {
            EXPECT_EQ(r.message.rfind("level 3 frame ", 0), 0u) << r.message;
        }
        EXPECT_NE(r.message.find(c.expected), std::string::npos) << c.name << ": " << r.message;
    }
}

TEST(BadReplays, ImpossibleFramesAreCaughtAtTheirFrame) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto with = [](auto change) {
        std::vector<FrameInput> frames(5, frame());
        change(frames[3]);
        return frames;
    };
    struct Case {
        const char* name;
        std::vector<FrameInput> frames;
        const char* expected;
    };
    const Case cases[] = {
        {"dt beyond 0.2 s", with([](FrameInput& f) { f.dt = 0.25f; }), "time step"},
        {"negative dt", with([](FrameInput& f) { f.dt = -0.01f; }), "time step"},
        {"NaN pointer", with([&](FrameInput& f) { f.pointer[0] = nan; }), "pointer"},
        {"infinite pointer", with([&](FrameInput& f) { f.pointer[1] = inf; }), "pointer"},
        {"NaN cut press",
         with([&](FrameInput& f) { f.actions = {PlayAction{ActionKind::cut_press, 0, nan, 0}}; }),
         "position"},
        {"camera too steep", with([](FrameInput& f) { f.camera_pitch = 1.6f; }), "camera"},
        {"purchase outside the shop",
         with([](FrameInput& f) { f.actions = {PlayAction{ActionKind::shop_buy, 0, 0, 0}}; }),
         "outside the shop"},
        {"purchase not on sale",
         with([](FrameInput& f) {
             f.actions = {PlayAction{ActionKind::shop_open, 0, 0, 0},
                          PlayAction{ActionKind::shop_buy, 40, 0, 0}};
         }),
         "not on sale"},
        {"purchase not affordable",
         with([](FrameInput& f) {
             f.actions = {PlayAction{ActionKind::shop_open, 0, 0, 0},
                          PlayAction{ActionKind::shop_buy, 0, 0, 0}};
         }),
         "does not pay for"},
        {"motor while the piece comes down",
         with([](FrameInput& f) { f.actions = {PlayAction{ActionKind::motor, 0, 0, 0}}; }),
         "motor cannot be switched"},
        {"a piece paid that was not",
         with([](FrameInput& f) { f.paid = {PiecePaid{0, 100}}; }), "pieces paid differ"},
        {"a piece paid twice",
         with([](FrameInput& f) { f.paid = {PiecePaid{0, 0}, PiecePaid{0, 0}}; }),
         "piece 1 paid twice"},
        {"a visit at the door that never was", with([](FrameInput& f) { f.door_visit = true; }),
         "shop door"},
    };
    for (const Case& c : cases) {
        const VerifyResult r = verify(one_level(c.frames));
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.level, 1) << c.name;
        EXPECT_EQ(r.frame, 3) << c.name << ": " << r.message;
        EXPECT_NE(r.message.find(c.expected), std::string::npos) << c.name << ": " << r.message;
    }
}

TEST(BadReplays, LimitsStopTheWorkEarly) {
    const std::vector<uint8_t> bytes = golden();
    VerifyLimits few_frames;
    few_frames.read.max_frames = 1000;
    EXPECT_NE(verify(bytes, few_frames).message.find("more than 1000 frames"), std::string::npos);

    VerifyLimits small;
    small.read.max_unpacked_bytes = 1000;
    EXPECT_NE(verify(bytes, small).message.find("beyond 1000 bytes"), std::string::npos);

    std::atomic<bool> stop{true};
    VerifyLimits stopped;
    stopped.stop = &stop;
    EXPECT_NE(verify(bytes, stopped).message.find("stopped"), std::string::npos);

    VerifyLimits no_time;
    no_time.max_cpu_seconds = 1e-9;
    const VerifyResult slow = verify(bytes, no_time);
    EXPECT_FALSE(slow.ok);
    EXPECT_NE(slow.message.find("CPU"), std::string::npos) << slow.message;
}

TEST(BadReplays, ACompressionBombIsRefusedUnpacked) {
    // 40 MiB of zeros pack into some 40 KiB.
    std::vector<uint8_t> zeros(40u << 20, 0);
    uLongf packed_size = compressBound(static_cast<uLong>(zeros.size()));
    std::vector<uint8_t> packed(packed_size);
    ASSERT_EQ(compress2(packed.data(), &packed_size, zeros.data(), zeros.size(), 9), Z_OK);
    packed.resize(packed_size);
    auto bomb = [&](uint32_t said) {
        std::vector<uint8_t> bytes = one_level({frame()});
        ReplayFile r = read_replay(bytes.data(), bytes.size());
        // The header and the level's head as write_replay lays them out, with the bomb.
        std::vector<uint8_t> out(bytes.begin(), bytes.begin() + 8 + 2 + 1 + r.game_version.size() + 24);
        out.push_back('L');
        out.push_back(0);
        for (uint32_t v : {uint32_t(1), said, uint32_t(packed.size())})
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        out.insert(out.end(), packed.begin(), packed.end());
        return out;
    };
    EXPECT_NE(verify(bomb(40u << 20)).message.find("beyond"), std::string::npos);
    EXPECT_NE(verify(bomb(4096)).message.find("more than the level says"), std::string::npos);
}

TEST(Recording, AGameClosedInTheMiddleOfALevelVerifies) {
    TempDir dir;
    begin_game(99);
    start_game_recording(99, 1234);
    begin_level();
    start_level_recording();
    FrameInput f = frame();
    for (int n = 0; n < 200; ++n) {
        if (n == 150) // the piece is down: the motor starts
            take_action(PlayAction{ActionKind::motor, 0, 0, 0});
        f.actions = live_frame.actions;
        clear_frame_input(live_frame);
        play_frame(f);
        f.paid = frame_report.paid;
        record_frame(f);
        f.actions.clear();
    }
    ASSERT_TRUE(play.motor_on);
    // Closed while the next frame's events were handled: the motor went off again.
    take_action(PlayAction{ActionKind::motor, 0, 0, 0});
    std::string error;
    ASSERT_TRUE(finish_game_recording(dir.file("game.kvr"), true, &live_frame, error)) << error;
    clear_frame_input(live_frame);
    EXPECT_FALSE(std::filesystem::exists(dir.file("game.kvr.partial")));

    const VerifyResult r = verify(read_bytes(dir.file("game.kvr")));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.closed);
    ASSERT_EQ(r.levels.size(), 1u);
    EXPECT_TRUE(r.levels[0].closed);
    EXPECT_EQ(r.start_time, 1234);
    EXPECT_EQ(r.seed, 99u);
}

TEST(Recording, AFolderThatCannotBeWrittenIsAnErrorAndLeavesNothing) {
    TempDir dir;
    begin_game(1);
    start_game_recording(1, 0);
    std::string error;
    EXPECT_FALSE(finish_game_recording(dir.file("missing/game.kvr"), false, nullptr, error));
    EXPECT_NE(error.find("missing/game.kvr"), std::string::npos) << error;
    EXPECT_FALSE(recording_game());
}

TEST(Recording, AHandMadeLevelChecksOutUpToItsFault) {
    // The cheat passes level 1 at once; the verifier says it was used.
    std::vector<FrameInput> frames = {frame({PlayAction{ActionKind::cheat_money, 0, 0, 0},
                                             PlayAction{ActionKind::cheat_pass, 0, 0, 0}})};
    std::vector<uint8_t> bytes = one_level(frames, LevelEnd::over);
    seal(bytes, frames);
    const VerifyResult r = verify(bytes);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.cheat_used);
    EXPECT_TRUE(r.levels[0].passed);
    EXPECT_EQ(r.final_money, 5000);
}

} // namespace

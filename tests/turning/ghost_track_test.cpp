#include "turning/ghost_track.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <vector>

namespace {

// A profile whose first slice says which frame it was fed in: what a look-up returns
// names the frame it comes from.
std::vector<float> marked_profile(float mark) {
    std::vector<float> profile(slice_count, 0.5f);
    profile[0] = mark;
    return profile;
}

// A run of two pieces at 25 frames a second: piece 0 from 0 to 0.96 s, piece 1 from 1.0 s
// to 2.0 s; frame n's profile is marked n.
GhostTrack two_piece_run(int32_t last_frame = 50, bool finished = true) {
    GhostTrack track;
    for (int32_t n = 0; n <= last_frame; ++n) {
        const std::vector<float> profile = marked_profile(static_cast<float>(n));
        ghost_record(track, static_cast<float>(n) * 0.04f, n < 25 ? 0 : 1, profile.data());
    }
    if (finished)
        ghost_finish(track);
    return track;
}

std::optional<int> frame_at(const GhostTrack& track, float time, int32_t piece) {
    const float* profile = ghost_profile_at(track, time, piece);
    if (!profile)
        return std::nullopt;
    return static_cast<int>(std::lround(profile[0]));
}

} // namespace

TEST(GhostTrack, AnswersWithThePieceAtTheSameMoment) {
    const GhostTrack track = two_piece_run();
    struct Case {
        const char* what;
        float time;
        int32_t piece;
        std::optional<int> frame; // whose profile comes back; none for null
    };
    const Case cases[] = {
        {"the start", 0, 0, 0},
        {"before the start", -1, 0, 0},
        {"on a kept moment: the first frame at or after it", 0.05f, 0, 2},
        {"between two kept moments: the earlier", 0.14f, 0, 3},
        {"the last moment of the first piece", 0.97f, 0, 24},
        {"the second piece on the lathe", 1.52f, 1, 38},
        {"the run had gone past the piece: as it finished it", 1.52f, 0, 24},
        {"the run had not reached the piece: as it was mounted", 0.5f, 1, 25},
        {"a piece beyond the run's pieces", 0.5f, 2, std::nullopt},
        {"a piece beyond the run's pieces, after its end", 9, 2, std::nullopt},
        {"the run ended before now: how it left the piece on the lathe", 9, 1, 50},
        {"the run ended before now: how it left an earlier piece", 9, 0, 24},
        {"no such piece", 0.5f, max_pieces, std::nullopt},
        {"a negative piece", 0.5f, -1, std::nullopt},
        {"a time that is not a number", std::nanf(""), 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame_at(track, c.time, c.piece), c.frame) << c.what;
}

TEST(GhostTrack, KnowsNothingBeyondWhatIsFedIn) {
    EXPECT_EQ(ghost_profile_at(GhostTrack{}, 0, 0), nullptr);
    // Half the run is in: its moments answer, the later ones wait.
    const GhostTrack half = two_piece_run(30, false);
    EXPECT_EQ(frame_at(half, 1.1f, 1), 28);
    EXPECT_EQ(frame_at(half, 1.5f, 1), std::nullopt);
    EXPECT_EQ(frame_at(half, 1.5f, 0), std::nullopt);
}

TEST(GhostTrack, SlowFramesFillEveryMomentTheyPass) {
    // Two frames a fifth of a second apart: the moments in between take the later frame.
    GhostTrack track;
    ghost_record(track, 0, 0, marked_profile(1).data());
    ghost_record(track, 0.2f, 0, marked_profile(2).data());
    ghost_record(track, 0.2f, 0, marked_profile(3).data()); // a frame that took no time
    ghost_finish(track);
    EXPECT_EQ(frame_at(track, 0.01f, 0), 1);
    EXPECT_EQ(frame_at(track, 0.06f, 0), 2);
    EXPECT_EQ(frame_at(track, 0.16f, 0), 2);
    EXPECT_EQ(frame_at(track, 0.2f, 0), 2);
    EXPECT_EQ(frame_at(track, 0.3f, 0), 3); // after the end: the piece as it was left
    // Only changed profiles are kept again.
    EXPECT_LE(track.profiles.size(), 3u);
}

TEST(GhostTrack, TimesNoLevelCanReachAreLeftOut) {
    GhostTrack track;
    ghost_record(track, 0, 0, marked_profile(1).data());
    ghost_record(track, std::numeric_limits<float>::infinity(), 0, marked_profile(2).data());
    ghost_record(track, 1e9f, 0, marked_profile(3).data());
    ghost_record(track, std::nanf(""), 0, marked_profile(4).data());
    EXPECT_EQ(track.samples.size(), 1u);
    EXPECT_EQ(frame_at(track, 0, 0), 1);
}

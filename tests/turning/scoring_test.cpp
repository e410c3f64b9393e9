#include "turning_fixture.h"

#include <cmath>
#include <cstring>

namespace {

// The score exactly as the formula reads, slice by slice, with nothing cached.
struct Reference {
    float sum = 0, best = 0, raw = 0;
    int32_t score = 0;
};
float reference_mean(const float* p, int32_t i) {
    float sum = 0, weight = 0;
    for (int32_t k = -9; k <= 9; ++k) {
        if (i + k < 0 || i + k >= slice_count)
            continue;
        float w = static_cast<float>(1.0 - (0.1 * k) * (0.1 * k));
        sum += w * p[i + k];
        weight += w;
    }
    return weight < 0.0001f ? 0 : sum / weight;
}
Reference reference_score(const float* w, const float* t, float r, int32_t max_score) {
    Reference ref;
    for (int32_t i = 0; i < slice_count; ++i) {
        float removed = r - w[i], needed = r - t[i];
        float a = removed < needed ? removed : needed - 2 * (removed - needed);
        float rw = std::fabs(reference_mean(w, i) - w[i]);
        float rt = std::fabs(reference_mean(t, i) - t[i]);
        float b = rw < rt ? rw : rt - 2 * (rw - rt);
        ref.sum += a + 3 * b;
        ref.best += needed + 3 * rt;
    }
    if (ref.best == 0)
        return ref;
    ref.raw = ref.sum * static_cast<float>(max_score) / ref.best;
    ref.score = ref.raw > 0 ? static_cast<int32_t>(ref.raw) : 0;
    return ref;
}

class ScoreTest : public TurningTest {
  protected:
    // Mounts piece n of level l.
    void mount(int32_t level, int32_t piece) {
        progress.current_level = &level_table[level];
        play.piece_index = piece;
        start_piece(sim);
    }
    int32_t score() {
        score_piece(sim);
        return progress.piece_scores[play.piece_index];
    }
};

TEST_F(ScoreTest, CutExactlyToTheTargetGivesMaxScoreOnEveryPiece) {
    for (int32_t l = 0; l < level_count; ++l) {
        for (int32_t n = 0; level_table[l].pieces[n].segments; ++n) {
            mount(l, n);
            std::memcpy(wood.wood_profile, wood.target_profile, sizeof wood.wood_profile);
            EXPECT_EQ(score(), level_table[l].pieces[n].max_score)
                << "level " << l + 1 << " piece " << n;
        }
    }
}

TEST_F(ScoreTest, AnUntouchedBlankScoresNothing) {
    for (int32_t l = 0; l < level_count; ++l) {
        for (int32_t n = 0; level_table[l].pieces[n].segments; ++n) {
            mount(l, n);
            progress.piece_scores[n] = 55;
            EXPECT_EQ(score(), 0) << "level " << l + 1 << " piece " << n;
        }
    }
}

TEST_F(ScoreTest, OverCuttingLowersTheScoreButNeverBelowZero) {
    mount(0, 0);
    std::memcpy(wood.wood_profile, wood.target_profile, sizeof wood.wood_profile);
    // Shape 1 wants 0.3 from slice 204 to 306: cut a stretch there deeper.
    int32_t previous = score();
    for (float depth : {0.01f, 0.05f, 0.1f, 0.2f}) {
        for (int32_t i = 230; i < 280; ++i)
            wood.wood_profile[i] = wood.target_profile[i] - depth;
        int32_t s = score();
        EXPECT_LT(s, previous) << "depth " << depth;
        previous = s;
    }
    // Everything down to a thin rod: far too much removed, and the score stops at 0.
    for (float& v : wood.wood_profile)
        v = 0.06f;
    Reference ref = reference_score(wood.wood_profile, wood.target_profile, 0.5f, 1000);
    EXPECT_LT(ref.raw, 0);
    EXPECT_EQ(score(), 0);
}

TEST_F(ScoreTest, EqualsTheFormulaOnCutProfiles) {
    // Many different profiles: partial cuts, over-cuts and grooves on several targets.
    for (int32_t l = 0; l < level_count; ++l) {
        for (int32_t n = 0; level_table[l].pieces[n].segments; ++n) {
            mount(l, n);
            const float r = level_table[l].pieces[n].start_radius;
            for (int32_t variant = 0; variant < 4; ++variant) {
                for (int32_t i = 0; i < slice_count; ++i) {
                    float t = wood.target_profile[i];
                    float wobble = 0.05f * std::sin(0.13f * i * (variant + 1));
                    wood.wood_profile[i] = std::min(r, std::max(0.05f, t + wobble));
                }
                Reference ref = reference_score(wood.wood_profile, wood.target_profile, r,
                                                level_table[l].pieces[n].max_score);
                ASSERT_EQ(score(), ref.score) << "level " << l + 1 << " piece " << n;
            }
        }
    }
}

TEST_F(ScoreTest, TruncatesRatherThanRounds) {
    mount(0, 0);
    // Over-cut one slice of a perfect piece by growing amounts until the exact score has
    // a fraction of more than a half: the stored score is its whole part.
    std::memcpy(wood.wood_profile, wood.target_profile, sizeof wood.wood_profile);
    bool found = false;
    for (int32_t step = 1; step < 2000 && !found; ++step) {
        wood.wood_profile[250] = wood.target_profile[250] - 0.00002f * step;
        Reference ref = reference_score(wood.wood_profile, wood.target_profile, 0.5f, 1000);
        float fraction = ref.raw - std::floor(ref.raw);
        if (fraction > 0.5f) {
            EXPECT_EQ(score(), static_cast<int32_t>(std::floor(ref.raw)));
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(ScoreTest, NothingToRemoveAndNoReliefScoresZero) {
    static const ProfileSegment none[] = {end_of_segments};
    static const PieceSpec plain[] = {{none, 1000, 0.5f, wood_heat_rate}, {}};
    static const LevelSpec level{plain, "Plain", "x.ogg", 10, 0};
    progress.current_level = &level;
    play.piece_index = 0;
    start_piece(sim);
    EXPECT_EQ(score_cache.best, 0.0f);
    wood.wood_profile[100] = 0.3f;
    EXPECT_EQ(score(), 0);
}

TEST_F(ScoreTest, ReliefWhereTheTargetIsSmoothCosts) {
    // Shape 2 between slices 150 and 160 is a plain slope: cutting it to the target depth
    // but with a groove adds relief the target has not got.
    mount(0, 1);
    std::memcpy(wood.wood_profile, wood.target_profile, sizeof wood.wood_profile);
    wood.wood_profile[155] -= 0.02f;
    const int32_t grooved = score();
    std::memcpy(wood.wood_profile, wood.target_profile, sizeof wood.wood_profile);
    for (int32_t i = 150; i < 160; ++i)
        wood.wood_profile[i] -= 0.002f; // the same wood, spread out
    EXPECT_LT(grooved, score());
}

} // namespace

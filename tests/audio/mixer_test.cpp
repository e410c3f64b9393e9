/*
 * Drives the mixer through its free functions and checks the interleaved 16-bit stereo that
 * mix_audio writes. Each test starts from a fresh global MixerState and queues sounds with
 * play_sound. It may also point mixer.music at a CountingMusic, whose frames are (n, -n), so the
 * music's share of every sum is known; frames are then read back through the mix helper. Each
 * output frame is one music frame with the playing sounds summed on top, and repeats, stops,
 * clipping, volumes, holds, the audio lock and lazy loading are all checked by exact sample
 * values.
 */
#include "audio/game_sounds.h"
#include "audio/mixer.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {
using Frames = std::vector<std::pair<int, int>>;

class MixerTest : public ::testing::Test {
  protected:
    // Resetting both before and after each test keeps global mixer state from leaking between
    // tests, including a music pointer to a CountingMusic that lived only inside the last test.
    void SetUp() override { mixer = MixerState(); }
    void TearDown() override { mixer = MixerState(); }

    // Mixes n frames into a buffer prefilled with garbage, returns (left, right) pairs.
    static Frames mix(uint32_t n) {
        // Prefilling with 12345 makes any frame that mix_audio left unwritten show up, so expected
        // zeros prove that silence is written, not skipped.
        std::vector<int16_t> buffer(2 * n, 12345);
        mix_audio(buffer.data(), n);
        Frames out;
        // The buffer is interleaved: the left sample sits at 2i and the right one at 2i+1.
        for (uint32_t i = 0; i < n; ++i)
            out.emplace_back(buffer[2 * i], buffer[2 * i + 1]);
        return out;
    }

    static Frames mono(std::initializer_list<int> values) {
        Frames f;
        for (int v : values)
            f.emplace_back(v, v);
        return f;
    }
};

Sound mono_sound(std::vector<int16_t> samples) {
    return Sound{std::move(samples), 1};
}

// Music that counts up from `start`, or throws once `fail_at` frames are taken.
class CountingMusic : public MusicSource {
  public:
    int next = 0;
    // Since next starts at 0 or above and only grows, -1 is never reached and such a source never
    // throws.
    int fail_at = -1;
    bool open = true;
    bool music_open() const override { return open; }
    void next_music_frame(int16_t& left, int16_t& right) override {
        if (next == fail_at) {
            // The failed frame is counted too, so the next read carries on at fail_at + 1, as the
            // failing-read test expects.
            ++next;
            throw std::runtime_error("Unable to read from pack file");
        }
        left = static_cast<int16_t>(next);
        right = static_cast<int16_t>(-next);
        ++next;
    }
};
} // namespace

TEST_F(MixerTest, IdleGivesExactZeros) {
    EXPECT_EQ(mix(6), mono({0, 0, 0, 0, 0, 0}));
    CountingMusic closed;
    closed.open = false;
    mixer.music = &closed;
    EXPECT_EQ(mix(3), mono({0, 0, 0}));
    // A closed source is never asked for frames.
    EXPECT_EQ(closed.next, 0);
}

TEST_F(MixerTest, MonoFeedsBothSidesStereoKeepsItsSides) {
    Sound m = mono_sound({100, -200});
    Sound s{{1, 2, 3, 4}, 2};
    play_sound(m, 0);
    play_sound(s, 0);
    // Frame 0 is 100+1 and 100+2, frame 1 is -200+3 and -200+4, and by frame 2 both sounds are
    // done.
    EXPECT_EQ(mix(3), (Frames{{101, 102}, {-197, -196}, {0, 0}}));
    EXPECT_TRUE(mixer.playing_sounds.empty());
}

TEST_F(MixerTest, SoundOfMoreChannelsPlaysItsFirstOnBothSidesFrameByFrame) {
    // Four channels, two frames: as long as two frames, whatever the channel count.
    Sound quad{{1, 2, 3, 4, 5, 6, 7, 8}, 4};
    play_sound(quad, 1);
    // A repeat count of 1 plays the two frames twice: 1, 5, 1, 5, then silence.
    EXPECT_EQ(mix(5), mono({1, 5, 1, 5, 0}));
    EXPECT_TRUE(mixer.playing_sounds.empty());
}

TEST_F(MixerTest, RepeatsPlayBackToBackWithoutGaps) {
    Sound s = mono_sound({1, 2, 3});
    struct Case {
        int repeats;
        Frames expected;
    };
    // The repeat count is the number of extra plays: 0 plays once, 2 plays three times, and -1
    // loops, staying queued after the buffer is full.
    const Case cases[] = {
        {0, mono({1, 2, 3, 0, 0, 0, 0, 0, 0, 0})},
        {2, mono({1, 2, 3, 1, 2, 3, 1, 2, 3, 0})},
        {-1, mono({1, 2, 3, 1, 2, 3, 1, 2, 3, 1})},
    };
    for (const Case& c : cases) {
        mixer = MixerState();
        play_sound(s, c.repeats);
        EXPECT_EQ(mix(10), c.expected) << "repeats " << c.repeats;
        EXPECT_EQ(mixer.playing_sounds.size(), c.repeats == -1 ? 1u : 0u);
    }
}

TEST_F(MixerTest, LoopsCarryOnAcrossBuffers) {
    Sound s = mono_sound({1, 2, 3});
    play_sound(s, -1);
    EXPECT_EQ(mix(2), mono({1, 2}));
    EXPECT_EQ(mix(4), mono({3, 1, 2, 3}));
    stop_sound(s);
    EXPECT_EQ(mix(2), mono({0, 0}));
}

TEST_F(MixerTest, SumsClipAtBothEndsOnEachSide) {
    Sound loud{{30000, -30000, -30000, 30000}, 2};
    play_sound(loud, 0);
    play_sound(loud, 0);
    // Each side is clamped on its own: 30000 + 30000 clamps to 32767, and -60000 clamps to -32768.
    EXPECT_EQ(mix(3), (Frames{{32767, -32768}, {-32768, 32767}, {0, 0}}));
}

TEST_F(MixerTest, StopSoundLeavesOthersPlaying) {
    Sound a = mono_sound({10}), b = mono_sound({1});
    play_sound(a, -1);
    play_sound(b, -1);
    play_sound(a, -1);
    // Sound a is queued twice and b once, so the frame is 10 + 10 + 1.
    EXPECT_EQ(mix(1), mono({21}));
    // Stopping a removes both of its entries, and stopping a sound that was never played changes
    // nothing.
    stop_sound(a);
    EXPECT_EQ(mix(2), mono({1, 1}));
    Sound never = mono_sound({5});
    stop_sound(never);
    EXPECT_EQ(mix(1), mono({1}));
    stop_all_sounds();
    EXPECT_TRUE(mixer.playing_sounds.empty());
    EXPECT_EQ(mix(1), mono({0}));
}

TEST_F(MixerTest, EmptySoundEndsAtOnceWhateverItsRepeats) {
    Sound empty;
    Sound one = mono_sound({7, 7});
    play_sound(empty, -1);
    play_sound(one, 0);
    play_sound(empty, 3);
    // The empty sound, even when looping, ends without giving a frame and without stalling the
    // mixer.
    EXPECT_EQ(mix(3), mono({7, 7, 0}));
    EXPECT_TRUE(mixer.playing_sounds.empty());
}

TEST_F(MixerTest, MusicStartsEachFrameUnderTheSounds) {
    CountingMusic music;
    mixer.music = &music;
    Sound s = mono_sound({100, 100});
    play_sound(s, 0);
    // The music gives (0,0), (1,-1) and (2,-2), and the sound adds 100 to the first two frames.
    EXPECT_EQ(mix(3), (Frames{{100, 100}, {101, 99}, {2, -2}}));
    EXPECT_EQ(music.next, 3);
}

TEST_F(MixerTest, AFailingMusicReadLeavesTheRestOfTheBufferSilent) {
    CountingMusic music;
    music.fail_at = 2;
    mixer.music = &music;
    Sound s = mono_sound({5, 5, 5, 5, 5, 5});
    play_sound(s, 0);
    ::testing::internal::CaptureStdout();
    Frames first = mix(4);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "ERROR in audio fill: Unable to read from pack file\n");
    // Frames 0 and 1 are music (0,0) and (1,-1) plus 5. The read at frame 2 throws, the error is
    // printed once, and frames 2 and 3 stay zero. In the next buffer the music resumes at 3,
    // giving (3+5, -3+5), because the sound did not advance at the failing frame.
    EXPECT_EQ(first, (Frames{{5, 5}, {6, 4}, {0, 0}, {0, 0}}));
    // The next buffer carries on where the sound was.
    EXPECT_EQ(mix(2), (Frames{{8, 2}, {9, 1}}));
}

namespace {
int locks = 0, unlocks = 0;
}

TEST_F(MixerTest, PlayAndStopHoldTheAudioLock) {
    locks = unlocks = 0;
    // Each of play_sound, stop_sound and stop_all_sounds must take the lock once and give it back
    // once.
    mixer.audio_lock = {[] { ++locks; }, [] { ++unlocks; }};
    Sound s = mono_sound({1});
    play_sound(s, 0);
    stop_sound(s);
    stop_all_sounds();
    EXPECT_EQ(locks, 3);
    EXPECT_EQ(unlocks, 3);
}

TEST_F(MixerTest, LazySoundsLoadOnceThroughTheLoader) {
    static int loads = 0;
    loads = 0;
    LazySound lazy{"coin.ogg", {}};
    sound_hooks = SoundHooks{};
    EXPECT_TRUE(lazy_sound(lazy).samples.empty()); // nothing to decode with yet
    // The empty result above was not cached, since installing a loader now still triggers exactly
    // one load.
    sound_hooks.load_sound = [](Sound& sound, const char* name) {
        ++loads;
        EXPECT_STREQ(name, "coin.ogg");
        sound = Sound{{1, 2}, 1};
    };
    EXPECT_EQ(lazy_sound(lazy).samples.size(), 2u);
    EXPECT_EQ(lazy_sound(lazy).samples.size(), 2u);
    EXPECT_EQ(loads, 1);
    sound_hooks = SoundHooks{};
}

// Each volume scales its own part of the mix, and full volume changes no sample; the
// lowered music plays at a fifth.
TEST_F(MixerTest, VolumesScaleTheMusicAndTheEffectsApart) {
    struct Case {
        int32_t effects, music;
        bool lowered;
        int left, right; // of the frame where music gives (1000, -1000) and the effect 400
    };
    // With music at (1000, -1000): effects at 50 add 200, and music at 50 gives (500, -500).
    // Lowered music comes to about a fifth of 1000. The values 150 and -20 are held to 100 and 0,
    // so only the effect is left.
    const Case cases[] = {
        {100, 100, false, 1400, -600}, {50, 100, false, 1200, -800}, {100, 50, false, 900, -100},
        {0, 100, false, 1000, -1000},  {100, 0, false, 400, 400},    {100, 100, true, 599, 200},
        {0, 0, false, 0, 0},           {150, -20, false, 400, 400}, // held to 0..100
    };
    const Sound effect = mono_sound({400, 400});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effects << " " << c.music << " " << c.lowered);
        mixer = MixerState();
        CountingMusic music;
        music.next = 1000;
        mixer.music = &music;
        set_volumes(c.effects, c.music);
        lower_music(c.lowered);
        play_sound(effect, 0);
        EXPECT_EQ(mix(1), (Frames{{c.left, c.right}}));
    }
}

// Held effects are silent and stay where they were; let go, they play on from there.
TEST_F(MixerTest, HeldEffectsWaitWhereTheyAre) {
    const Sound effect = mono_sound({1, 2, 3, 4});
    play_sound(effect, 0);
    EXPECT_EQ(mix(1), mono({1}));
    hold_effects(true);
    // While held, the effect does not advance, so its frame 2 waits for the release.
    EXPECT_EQ(mix(3), mono({0, 0, 0}));
    hold_effects(false);
    EXPECT_EQ(mix(4), mono({2, 3, 4, 0}));
}

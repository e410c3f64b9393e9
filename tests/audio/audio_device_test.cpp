// The audio device end to end: SDL's disk driver runs the real callback in real time and
// writes the mixed stream to a file, which the tests then read back.

#include "audio/audio_device.h"
#include "audio/game_sounds.h"
#include "audio/load_sound.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "audio_fixtures.h"
#include "resources/pack.h"
#include "resources/settings.h"
#include "support/test_time.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>

namespace {
// One callback buffer in frames: at 44100 Hz that is 0.1 s. The tests expect sounds to start, and
// stops to take effect, on multiples of this.
constexpr size_t buffer_frames = 4410;
// Sentinel (the largest size_t) that first_sounding and last_sounding return when the stream has
// no sounding frame at all.
constexpr size_t none = static_cast<size_t>(-1);

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Up to five seconds (after the time factor) for the callback to get there.
bool callback_reaches(const std::function<bool()>& done) {
    return wait_until(done, std::chrono::seconds(5));
}

bool no_sound_playing() {
    // The callback thread changes the playing list while the tests run, so the list is read under
    // the audio lock.
    AudioLockGuard guard;
    return mixer.playing_sounds.empty();
}

size_t sounds_playing() {
    AudioLockGuard guard;
    return mixer.playing_sounds.size();
}

bool music_is_open() {
    AudioLockGuard guard;
    // The music state is read under the same lock, because the callback can close the track on its
    // own thread.
    return music_state.track != nullptr;
}

// The mixed output as stereo frames.
struct Stream {
    // Interleaved left/right 16-bit samples, read straight from the disk driver's raw output file.
    std::vector<int16_t> samples;
    size_t frames() const { return samples.size() / 2; }
    // noise() never yields a zero sample, so a frame where one test sound plays is never silent,
    // and a silent frame marks where nothing was mixed.
    bool silent(size_t frame) const {
        return samples[2 * frame] == 0 && samples[2 * frame + 1] == 0;
    }
    size_t first_sounding() const {
        for (size_t f = 0; f < frames(); ++f)
            if (!silent(f))
                return f;
        return none;
    }
    size_t last_sounding() const {
        // The test `f-- > 0` runs before the decrement, so f goes from frames()-1 down to 0
        // without an unsigned wrap. An empty stream returns none.
        for (size_t f = frames(); f-- > 0;)
            if (!silent(f))
                return f;
        return none;
    }
    // How many frames from `start` follow `pcm` (interleaved stereo, or mono heard on both
    // sides) round and round, looking at no more than `count` frames.
    size_t follows(size_t start, size_t count, const std::vector<int16_t>& pcm,
                   int channels = 2) const {
        // Frames in the reference PCM: 3000 for both 6000 stereo samples and 3000 mono samples.
        const size_t length = pcm.size() / channels;
        for (size_t i = 0; i < count; ++i) {
            // Running past the end of the output counts as the match stopping there, so a stream
            // cut short never reads out of range.
            if (start + i >= frames())
                return i;
            // Wrapping to the start of the PCM lets one call check several passes or a loop. With
            // length 3000, output frame start+4500 is compared with PCM frame 1500.
            size_t k = i % length;
            int16_t left = pcm[k * channels];
            // Index channels-1 picks the right sample for stereo (k*2+1) and the same sample again
            // for mono, which the mixer plays on both sides.
            int16_t right = pcm[k * channels + channels - 1];
            if (samples[2 * (start + i)] != left || samples[2 * (start + i) + 1] != right)
                return i;
        }
        return count;
    }
};

size_t buffer_start(size_t frame) {
    // Rounds down to a buffer boundary: frame 9000 gives 8820.
    return frame - frame % buffer_frames;
}

size_t buffer_end(size_t frame) {
    // Rounds up to a buffer boundary: frame 9000 gives buffer_start(13409), which is 13230, and
    // frame 8820 stays 8820.
    return buffer_start(frame + buffer_frames - 1);
}

class AudioDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The environment must be set before init_sound opens the device. The disk driver then
        // writes each callback buffer to mixed.raw at real-time pace.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", dir.file("mixed.raw").c_str(), 1);
        music_enabled = true;
        // What the game wires at start-up: lazy sounds decode from the pack, and the
        // music setting stops the music.
        sound_hooks.load_sound = load_sound;
        settings_hooks.stop_music = stop_music;
    }
    void TearDown() override {
        // The device is closed first, so no callback runs while the mixer, music and pack state
        // are replaced with defaults for the next test.
        close_sound();
        sound_hooks = SoundHooks{};
        settings_hooks = SettingsHooks{};
        mixer = MixerState{};
        music_state = MusicState{};
        pack = PackState{};
        music_enabled = true;
    }

    // Opens the device and lets the callback run.
    void start() {
        // init_sound's standard output is captured so that tests can check its start-up lines.
        testing::internal::CaptureStdout();
        init_sound();
        startup_lines = testing::internal::GetCapturedStdout();
        ASSERT_NE(audio_device.device, 0u) << "no disk audio device";
        unpause_audio();
    }
    // Lets the device write that many more callback buffers (real time: 0.1 s each).
    void play_for(size_t buffers) {
        auto written = [this] {
            std::error_code ignored;
            // The file holds 4 bytes per frame (two 16-bit channels). The error_code overload does
            // not throw if the file does not exist yet.
            return std::filesystem::file_size(dir.file("mixed.raw"), ignored) / 4;
        };
        // The target counts from what is already written. With 8820 frames written and buffers 2,
        // the wait ends at 17640 frames.
        const size_t target = written() + buffers * buffer_frames;
        ASSERT_TRUE(wait_until([&] { return written() >= target; }, std::chrono::seconds(10)))
            << "the device stopped writing";
    }
    // Closes the device (the callback has finished then) and reads what it wrote.
    Stream finish() {
        close_sound();
        Stream s;
        std::string bytes = read_file(dir.file("mixed.raw"));
        // Two bytes per sample; a trailing odd byte is dropped.
        s.samples.resize(bytes.size() / 2);
        std::memcpy(s.samples.data(), bytes.data(), s.samples.size() * 2);
        return s;
    }

    // A track made here, and the reference decoder's PCM of it.
    Pcm make_track(const std::string& name, uint32_t frames, uint32_t seed) {
        std::string ogg = encode_vorbis(noise(frames, seed), 2, 44100);
        write_file(dir.file(name), ogg);
        // Every track made is kept, so write_test_pack packs all of them. It must therefore be
        // called after the last make_track.
        tracks.emplace_back(name, ogg);
        // Vorbis is lossy, so the output is compared with oggdec's decoding of the file rather
        // than with the noise that went in.
        return oggdec(dir.file(name), dir.file("reference.wav"));
    }
    void write_test_pack() { write_pack(dir.file("test.dat"), tracks); }

    TempDir dir;
    std::string startup_lines;
    std::vector<std::pair<std::string, std::string>> tracks;
};

struct PlayCase {
    const char* name;
    int channels;
    int32_t repeats;
    size_t passes;
};

// Gives gtest the case name to print instead of the struct's raw bytes.
void PrintTo(const PlayCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundPlaysTest : public AudioDeviceTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(SoundPlaysTest, EveryPassFollowsTheLastWithoutAGap) {
    const PlayCase& c = GetParam();
    // 3000 frames: passes end inside a callback buffer and run across buffer ends.
    std::vector<int16_t> pcm = noise(3000, 11);
    // For mono, the first 3000 interleaved samples serve as 3000 mono frames.
    if (c.channels == 1)
        pcm.resize(3000);
    Sound sound{pcm, c.channels};
    const size_t length = pcm.size() / c.channels;

    start();
    EXPECT_EQ(startup_lines, "init_sound()\n  sound ready, 44100 Hz\n");
    play_sound(sound, c.repeats);
    // Waiting until the list is empty, then for two more buffers, makes sure the silence after the
    // last pass is in the file.
    ASSERT_TRUE(callback_reaches(no_sound_playing)) << "the sound never finished";
    play_for(2);
    Stream out = finish();

    size_t first = out.first_sounding();
    ASSERT_NE(first, none);
    EXPECT_EQ(first % buffer_frames, 0u) << "a sound starts with a callback buffer";
    // Because follows wraps at each pass, passes*length matching frames (9000 for three passes)
    // means the passes run back to back with no gap.
    EXPECT_EQ(out.follows(first, c.passes * length, pcm, c.channels), c.passes * length);
    EXPECT_EQ(out.last_sounding(), first + c.passes * length - 1) << "sound after the last pass";
}

// repeats counts extra plays: 0 gives one pass and 2 gives three, matching passes.
INSTANTIATE_TEST_SUITE_P(Passes, SoundPlaysTest,
                         ::testing::Values(PlayCase{"StereoOnce", 2, 0, 1},
                                           PlayCase{"StereoThreeTimes", 2, 2, 3},
                                           PlayCase{"MonoThreeTimes", 1, 2, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StopCase {
    const char* name;
    std::function<void(const Sound&)> stop;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class LoopedSoundTest : public AudioDeviceTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(LoopedSoundTest, PlaysUntilStopped) {
    std::vector<int16_t> pcm = noise(3000, 12);
    Sound sound{pcm, 2};
    start();
    // A repeat count of -1 loops until stopped.
    play_sound(sound, -1);
    play_for(4);
    GetParam().stop(sound);
    // The stop removes the sound from the playing list at once; the callback only notices it at
    // its next buffer.
    EXPECT_EQ(sounds_playing(), 0u);
    play_for(2);
    Stream out = finish();

    size_t first = out.first_sounding();
    size_t last = out.last_sounding();
    ASSERT_NE(first, none);
    EXPECT_EQ(first % buffer_frames, 0u);
    EXPECT_EQ((last + 1) % buffer_frames, 0u) << "a stop takes effect between callback buffers";
    // pcm has 6000 samples, so 3*6000/2 = 9000 frames, or three passes of 3000 frames.
    EXPECT_GE(last + 1 - first, 3 * pcm.size() / 2) << "fewer than three passes in 0.45 s";
    // Because follows wraps, every frame from first to last must be the loop played pass after
    // pass.
    EXPECT_EQ(out.follows(first, last + 1 - first, pcm), last + 1 - first);
    EXPECT_GE(out.frames() - last - 1, buffer_frames) << "no silence after the stop";
}

INSTANTIATE_TEST_SUITE_P(
    Stops, LoopedSoundTest,
    ::testing::Values(StopCase{"StopSound", [](const Sound& s) { stop_sound(s); }},
                      StopCase{"StopAllSounds", [](const Sound&) { stop_all_sounds(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioDeviceTest, MusicShorterThanABufferLoopsWithinItWithoutAGap) {
    // 1000 stereo frames (2000 samples) is less than one 4410-frame buffer, so the track must wrap
    // several times inside each buffer.
    Pcm track = make_track("short.ogg", 1000, 21);
    ASSERT_EQ(track.channels, 2);
    ASSERT_EQ(track.samples.size(), 2000u);
    write_test_pack();

    start();
    testing::internal::CaptureStdout();
    play_music("short.ogg");
    play_for(4);
    // A null name stops the music and prints "(null)".
    play_music(nullptr);
    std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(music_is_open());
    play_for(2);
    Stream out = finish();

    EXPECT_EQ(lines, "playing: short.ogg\nplaying: (null)\n");
    ASSERT_NE(out.first_sounding(), none);
    // The decoded track may hold zero samples, so the first and last sounding frames are widened
    // to the buffers that contain them.
    size_t begin = buffer_start(out.first_sounding());
    size_t end = buffer_end(out.last_sounding() + 1);
    // Two buffers are at least 8820 frames, or more than eight loops of the 1000-frame track.
    EXPECT_GE(end - begin, 2 * buffer_frames);
    // follows wraps every 1000 frames, so any gap or jump at a loop seam ends the match.
    EXPECT_EQ(out.follows(begin, end - begin, track.samples), end - begin)
        << "the music breaks off at frame "
        << begin + out.follows(begin, end - begin, track.samples);
    EXPECT_GE(out.frames() - end, buffer_frames) << "the music went on after it was stopped";
}

TEST_F(AudioDeviceTest, StartingThePlayingTrackAgainRestartsIt) {
    Pcm track = make_track("level1.ogg", 2 * 44100, 22);
    write_test_pack();

    start();
    testing::internal::CaptureStdout();
    play_music("level1.ogg");
    play_for(3);
    play_music("level1.ogg");
    play_for(3);
    play_music(nullptr);
    testing::internal::GetCapturedStdout();
    play_for(2);
    Stream out = finish();

    ASSERT_NE(out.first_sounding(), none);
    size_t begin = buffer_start(out.first_sounding());
    size_t end = buffer_end(out.last_sounding() + 1);
    // Matching from the top breaks off where the second play_music restarted the track; rounding
    // down gives the buffer where the restart began.
    size_t restart = buffer_start(begin + out.follows(begin, end - begin, track.samples));
    ASSERT_GT(restart, begin) << "the first start did not play from the top";
    ASSERT_LT(restart, end) << "the track did not restart";
    // The break must come before one whole pass (88200 frames), so it cannot be the track simply
    // looping.
    EXPECT_LT(restart - begin, track.samples.size() / 2);
    EXPECT_GE(end - restart, 2 * buffer_frames);
    EXPECT_EQ(out.follows(restart, end - restart, track.samples), end - restart)
        << "the second start did not play from the top";
}

TEST_F(AudioDeviceTest, MusicSwitchedOffOpensNothing) {
    make_track("lobby.ogg", 44100, 23);
    write_test_pack();
    // Music is switched off before the device starts, so no play_music call in this test may open
    // a track.
    music_enabled = false;

    start();
    testing::internal::CaptureStdout();
    play_music("lobby.ogg");
    EXPECT_FALSE(music_is_open());
    // Not even the name is looked up.
    EXPECT_NO_THROW(play_music("missing.ogg"));
    EXPECT_FALSE(music_is_open());
    std::string lines = testing::internal::GetCapturedStdout();
    play_for(3);
    Stream out = finish();

    // The name is still printed while music is off.
    EXPECT_EQ(lines, "playing: lobby.ogg\nplaying: missing.ogg\n");
    EXPECT_GE(out.frames(), buffer_frames);
    EXPECT_EQ(out.first_sounding(), none);
}

TEST_F(AudioDeviceTest, SwitchingMusicOffStopsTheTrack) {
    make_track("lobby.ogg", 44100, 24);
    write_test_pack();

    start();
    testing::internal::CaptureStdout();
    play_music("lobby.ogg");
    play_for(3);
    // setting_table[0] is applied as the music setting here. Switching it off reaches stop_music
    // through the hook wired in SetUp.
    apply_setting(setting_table[0], false);
    EXPECT_FALSE(music_is_open());
    // Switching it on again is silent until the next track starts.
    apply_setting(setting_table[0], true);
    EXPECT_FALSE(music_is_open());
    testing::internal::GetCapturedStdout();
    play_for(2);
    Stream out = finish();

    ASSERT_NE(out.first_sounding(), none);
    // At least two buffers of silence follow the stop and the second apply_setting call.
    EXPECT_GE(out.frames() - out.last_sounding() - 1, 2 * buffer_frames);
}

TEST_F(AudioDeviceTest, MusicThatIsNotVorbisRaisesAndLeavesTheLockFree) {
    make_track("lobby.ogg", 44100, 25);
    // A pack entry that is plain text, so the Vorbis open fails.
    tracks.emplace_back("readme.ogg", "Plain text, not an Ogg stream.\n");
    write_test_pack();
    std::vector<int16_t> pcm = noise(2000, 13);
    Sound sound{pcm, 2};

    start();
    testing::internal::CaptureStdout();
    play_music("lobby.ogg");
    play_for(2);
    try {
        play_music("readme.ogg");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Not a vorbis file readme.ogg");
    }
    testing::internal::GetCapturedStdout();
    // The old track is closed even though the new one failed to open.
    EXPECT_FALSE(music_is_open()) << "the old track plays on";
    // The callback still runs: a sound played now is mixed and finishes.
    play_sound(sound, 0);
    // If the failed play_music had left the audio lock held, the callback could not run and the
    // sound would never finish.
    ASSERT_TRUE(callback_reaches(no_sound_playing)) << "the callback is stuck";
    play_for(2);
    Stream out = finish();

    size_t last = out.last_sounding();
    ASSERT_NE(last, none);
    // The music is stopped before the sound plays, so the last sounding frames are the 2000-frame
    // sound. It started at last+1-2000.
    size_t sound_start = last + 1 - pcm.size() / 2;
    EXPECT_EQ(sound_start % buffer_frames, 0u);
    EXPECT_EQ(out.follows(sound_start, pcm.size() / 2, pcm), pcm.size() / 2);
}

TEST_F(AudioDeviceTest, TrackThatYieldsNothingIsClosed) {
    // A valid stream with no audio in it, and one whose audio pages are damaged.
    tracks.emplace_back("empty.ogg", encode_vorbis({}, 2, 44100));
    std::string damaged = encode_vorbis(noise(44100, 26), 2, 44100);
    // Flipping every 97th byte from byte 6000 on leaves the start of the stream alone and damages
    // the pages that follow.
    for (size_t at = 6000; at < damaged.size(); at += 97)
        damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
    tracks.emplace_back("damaged.ogg", damaged);
    write_test_pack();
    std::vector<int16_t> pcm = noise(2000, 14);
    Sound sound{pcm, 2};

    start();
    for (const char* name : {"empty.ogg", "damaged.ogg"}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Opening succeeds; it is the callback that finds no audio and closes the track.
        ASSERT_NO_THROW(play_music(name));
        EXPECT_TRUE(callback_reaches([] { return !music_is_open(); })) << "the track is still open";
        testing::internal::GetCapturedStdout();
        std::string warning = testing::internal::GetCapturedStderr();
        // The warning goes to standard error and names the track.
        EXPECT_NE(warning.find(std::string("WARNING: Music track ") + name), std::string::npos);
        play_sound(sound, 0);
        EXPECT_TRUE(callback_reaches(no_sound_playing)) << "the callback is stuck";
    }
    Stream out = finish();
    size_t first = out.first_sounding();
    ASSERT_NE(first, none);
    // The first sounding frame must be the start of the sound, whole for all 2000 frames, so
    // neither track put out any audio.
    EXPECT_EQ(out.follows(first, pcm.size() / 2, pcm), pcm.size() / 2);
}

TEST_F(AudioDeviceTest, PackReadErrorWhileStreamingIsReportedAndPlayGoesOn) {
    make_track("level2.ogg", 4 * 44100, 27);
    write_test_pack();
    std::vector<int16_t> pcm = noise(2000, 15);
    Sound sound{pcm, 2};

    start();
    testing::internal::CaptureStdout();
    play_music("level2.ogg");
    play_for(2);
    // The pack loses its data under the running track.
    std::filesystem::resize_file(dir.file("test.dat"), 200);
    play_for(8);
    play_music(nullptr);
    std::string lines = testing::internal::GetCapturedStdout();
    play_sound(sound, 0);
    EXPECT_TRUE(callback_reaches(no_sound_playing)) << "the callback is stuck";
    play_for(2);
    Stream out = finish();

    // The callback reports the read error on standard output with this prefix instead of throwing.
    EXPECT_NE(lines.find("ERROR in audio fill: Unable to read from pack file " +
                         dir.file("test.dat") + ": level2.ogg needs bytes "),
              std::string::npos)
        << lines;
    size_t last = out.last_sounding();
    ASSERT_NE(last, none);
    size_t sound_start = last + 1 - pcm.size() / 2;
    EXPECT_EQ(out.follows(sound_start, pcm.size() / 2, pcm), pcm.size() / 2);
}

TEST_F(AudioDeviceTest, SwitchingMusicAndSoundsRapidlyWhileTheCallbackRuns) {
    make_track("lobby.ogg", 3000, 31);
    make_track("level1.ogg", 44100, 32);
    tracks.emplace_back("readme.ogg", "Plain text, not an Ogg stream.\n");
    write_test_pack();
    // a is 500 stereo frames. b is 300 mono frames of a constant 1000.
    Sound a{noise(500, 17), 2};
    Sound b{std::vector<int16_t>(300, 1000), 1};

    start();
    testing::internal::CaptureStdout();
    // The cycle includes a stop (nullptr) and an asset that is not Vorbis.
    const char* names[] = {"lobby.ogg", "level1.ogg", nullptr, "readme.ogg", "level1.ogg"};
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        try {
            play_music(names[i % 5]);
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Not a vorbis file readme.ogg");
        }
        // Odd i plays a and even i plays b. i%3-1 gives repeats of -1, 0 and 1, so some plays loop
        // until stopped.
        play_sound(i % 2 ? a : b, i % 3 - 1);
        if (i % 4 == 0)
            stop_sound(a);
        if (i % 7 == 0)
            stop_all_sounds();
        if (i % 11 == 0)
            apply_setting(setting_table[0], i % 22 == 0);
        // Sleeps of 0, 1 and 2 ms vary the timing against the callback.
        sleep_ms(i % 3);
    }
    play_music(nullptr);
    std::string lines = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lines.find("ERROR"), std::string::npos);
    // Clears any loops left from the loop above, so the final sound can finish.
    stop_all_sounds();
    // The device keeps running: a sound played now is heard whole.
    play_sound(a, 0);
    ASSERT_TRUE(callback_reaches(no_sound_playing)) << "the callback is stuck";
    play_for(2);
    Stream out = finish();
    size_t last = out.last_sounding();
    ASSERT_NE(last, none);
    // The final sound is the last thing heard, so its 500 frames end at the last sounding frame.
    EXPECT_EQ(out.follows(last + 1 - 500, 500, a.samples), 500u);
}

// Stands for the objects made before start-up (the playing list, the music, the pack):
// when it goes at exit, the device must already be closed.
struct DeviceClosedAtExit {
    // A function-local static is destroyed at exit after everything registered later, so a device
    // still open here outlives state made before it.
    ~DeviceClosedAtExit() {
        if (audio_device.device != 0) {
            std::fputs("the device still runs while the lists go\n", stderr);
            // _Exit ends the process at once with code 3, skipping other exit handlers, so
            // EXPECT_EXIT sees a code other than 0.
            std::_Exit(3);
        }
    }
};

// Plays a looped sound and a track, then leaves the process while the callback runs.
void play_then_exit() {
    // Constructed before init_sound, so its check runs after whatever start-up registers.
    static DeviceClosedAtExit check;
    // Made before the device opens, like every sound of the game, so it outlives it.
    static Sound loop{noise(3000, 18), 2};
    init_sound();
    unpause_audio();
    play_sound(loop, -1);
    play_music("level1.ogg");
    sleep_ms(250);
    // std::exit runs the static destructors while the callback is still playing the loop and the
    // track.
    std::exit(0);
}

TEST_F(AudioDeviceTest, ExitWhilePlayingClosesTheDeviceFirst) {
    // At exit the device stops before the playing list, the music and the pack go.
    make_track("level1.ogg", 44100, 33);
    write_test_pack();
    // EXPECT_EXIT runs play_then_exit in a child process, so its exit does not end the test
    // program.
    EXPECT_EXIT(play_then_exit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(AudioDeviceTest, WithoutADevicePlayAndStopStillWorkOnTheList) {
    // An unknown driver name makes opening the device fail.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    make_track("lobby.ogg", 44100, 28);
    write_test_pack();
    Sound sound{noise(100, 16), 2};

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    init_sound();
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "init_sound()\n");
    // rfind(..., 0) == 0 means err starts with the warning.
    EXPECT_EQ(err.rfind("WARNING: Unable to open audio: ", 0), 0u) << err;
    EXPECT_EQ(audio_device.device, 0u);

    play_sound(sound, -1);
    play_sound(sound, 0);
    // Even with no device, every play adds to the playing list.
    EXPECT_EQ(sounds_playing(), 2u);
    stop_sound(sound);
    EXPECT_EQ(sounds_playing(), 0u);
    play_sound(sound, 3);
    stop_all_sounds();
    EXPECT_EQ(sounds_playing(), 0u);

    testing::internal::CaptureStdout();
    play_music("lobby.ogg");
    // With no device the track still opens, and the music setting still closes it.
    EXPECT_TRUE(music_is_open());
    apply_setting(setting_table[0], false);
    EXPECT_FALSE(music_is_open());
    testing::internal::GetCapturedStdout();
}
} // namespace

// Whole-file decoding of sound effects from the pack, checked against the reference
// decoder on the sound files that Debian ships.

#include "audio/game_sounds.h"
#include "audio/load_sound.h"
#include "audio/vorbis_stream.h"
#include "audio_fixtures.h"
#include "base/format.h"
#include "resources/pack.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {
const std::string theme_dir = "/usr/share/sounds/freedesktop/stereo/";

struct ThemeSound {
    const char* file;
    int channels; // what the file holds, to be sure the table covers mono and stereo
};

// Mono and stereo, short and long, and one made at 48000 Hz (decoded as it is).
constexpr ThemeSound theme_sounds[] = {
    {"suspend-error.oga", 1},
    {"complete.oga", 2},
    {"bell.oga", 2},
    {"audio-volume-change.oga", 2},
    {"audio-channel-front-left.oga", 1},
};

std::string expected_lines(const std::string& name, const Pcm& pcm) {
    uint32_t frames = static_cast<uint32_t>(pcm.samples.size()) / pcm.channels;
    float seconds = static_cast<float>(frames) * (1.0f / 44100.0f);
    return format_string("loading %s\n  %d channels\n  %d samples, %.1f sec\n", name.c_str(),
                         pcm.channels, static_cast<int>(pcm.samples.size()),
                         static_cast<double>(seconds));
}

class LoadSoundTest : public ::testing::Test {
  protected:
    void TearDown() override { pack = PackState{}; }
    TempDir dir;
};

TEST_F(LoadSoundTest, DecodesDebianSoundFilesExactlyAsOggdecDoes) {
    std::vector<std::pair<std::string, std::string>> assets;
    for (const ThemeSound& t : theme_sounds) {
        ASSERT_NE(ogginfo(theme_dir + t.file).find("Vorbis headers parsed"), std::string::npos)
            << t.file << " is not an Ogg Vorbis file";
        assets.emplace_back(t.file, read_file(theme_dir + t.file));
    }
    // Something in front, so the assets do not start at the pack's index.
    assets.insert(assets.begin(), {"readme.txt", "padding"});
    write_pack(dir.file("test.dat"), assets);

    for (const ThemeSound& t : theme_sounds) {
        SCOPED_TRACE(t.file);
        Pcm reference = oggdec(theme_dir + t.file, dir.file("reference.wav"));
        ASSERT_EQ(reference.channels, t.channels);
        ASSERT_FALSE(reference.samples.empty());

        Sound sound;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        load_sound(sound, t.file);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();

        EXPECT_EQ(sound.channels, reference.channels);
        ASSERT_EQ(sound.samples.size(), reference.samples.size());
        EXPECT_TRUE(sound.samples == reference.samples) << "decoded samples differ";
        EXPECT_EQ(out, expected_lines(t.file, reference));
        // A file made at another rate is played as it is, and the asset's maker is told.
        if (reference.rate != 44100)
            EXPECT_NE(err.find(std::string("WARNING: ") + t.file), std::string::npos);
        else
            EXPECT_EQ(err, "");
    }
}

TEST_F(LoadSoundTest, StreamCallbacksReadSeekAndTellWithinTheEntry) {
    write_pack(dir.file("test.dat"), {{"before", "xx"}, {"a.ogg", "0123456789"}, {"after", "yy"}});
    PackEntry entry = pack_open("a.ogg");
    char buf[16] = {};
    // Reads count whole items and never pass the entry's end.
    EXPECT_EQ(pack_read_callback(buf, 4, 2, &entry), 2u);
    EXPECT_EQ(std::string(buf, 8), "01234567");
    EXPECT_EQ(pack_read_callback(buf, 1, 16, &entry), 2u);
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_EQ(pack_read_callback(buf, 1, 16, &entry), 0u);
    EXPECT_EQ(pack_tell_callback(&entry), 10);

    struct Case {
        uint32_t from;
        ogg_int64_t offset;
        int whence;
        int position; // returned, and where the entry then stands
    };
    const Case cases[] = {
        {5, 3, SEEK_SET, 3},
        {5, 2, SEEK_CUR, 7},
        {5, -2, SEEK_CUR, 3},
        {5, -4, SEEK_END, 6},
        {5, 0, SEEK_END, 10},
        {5, 50, SEEK_SET, 10},
        {5, 50, SEEK_CUR, 10},
        {5, 50, SEEK_END, 10},
        {5, 3, 7, 5},
        // A position before the start, taken as a 32-bit value, clamps to the end.
        {5, -9, SEEK_CUR, 10},
    };
    for (const Case& c : cases) {
        entry.position = c.from;
        EXPECT_EQ(pack_seek_callback(&entry, c.offset, c.whence), c.position)
            << "from " << c.from << " by " << c.offset << " whence " << c.whence;
        EXPECT_EQ(pack_tell_callback(&entry), c.position);
    }
    pack_seek_callback(&entry, -3, SEEK_END);
    EXPECT_EQ(pack_read_callback(buf, 1, 16, &entry), 3u);
    EXPECT_EQ(std::string(buf, 3), "789");
}

TEST_F(LoadSoundTest, ShortSoundOfKnownLengthPrintsItsDuration) {
    // 2 seconds of stereo: 88200 frames, 176400 samples.
    write_pack(dir.file("test.dat"), {{"two.ogg", encode_vorbis(noise(88200, 3), 2, 44100)}});
    Sound sound;
    testing::internal::CaptureStdout();
    load_sound(sound, "two.ogg");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "loading two.ogg\n  2 channels\n  176400 samples, 2.0 sec\n");
    EXPECT_EQ(sound.channels, 2);
    EXPECT_EQ(sound.samples.size(), 176400u);
}

TEST_F(LoadSoundTest, AssetThatIsNotVorbisRaisesAndLeavesTheSoundAlone) {
    write_pack(dir.file("test.dat"),
               {{"coin.ogg", "RIFF....WAVEfmt this is no Ogg stream"}, {"empty.ogg", ""}});
    for (const char* name : {"coin.ogg", "empty.ogg"}) {
        Sound sound;
        sound.samples = {1, 2, 3};
        sound.channels = 1;
        testing::internal::CaptureStdout();
        try {
            load_sound(sound, name);
            ADD_FAILURE() << "no error for " << name;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Not a vorbis file ") + name);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), format_string("loading %s\n", name));
        EXPECT_EQ(sound.samples, (std::vector<int16_t>{1, 2, 3}));
    }
}

TEST_F(LoadSoundTest, SoundLongerThanTenMinutesOfStereoIsRefused) {
    // Silence packs small: a few dozen kilobytes hold more than ten minutes of it.
    std::string longer = encode_silence(10 * 60 * 44100 + 4096, 2, 44100);
    ASSERT_LT(longer.size(), 100000u);
    write_pack(dir.file("test.dat"), {{"longer.ogg", longer}});

    Sound sound;
    sound.samples = {1, 2};
    sound.channels = 2;
    testing::internal::CaptureStdout();
    try {
        load_sound(sound, "longer.ogg");
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Sound too long (more than 10 minutes of stereo): longer.ogg");
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(sound.samples, (std::vector<int16_t>{1, 2}));
}

TEST_F(LoadSoundTest, PackThatEndsEarlyRaisesTheReadError) {
    // The index promises more bytes than the file holds: the decoder's reads fail, and
    // the pack's error reaches the caller through the decoding library.
    std::string ogg = encode_vorbis(noise(44100, 5), 2, 44100);
    write_pack(dir.file("test.dat"), {{"cut.ogg", ogg}});
    std::string whole = read_file(dir.file("test.dat"));
    write_file(dir.file("test.dat"), whole.substr(0, whole.size() - ogg.size() / 2));
    load_pack_index(dir.file("test.dat"));

    Sound sound;
    testing::internal::CaptureStdout();
    EXPECT_THROW(
        {
            try {
                load_sound(sound, "cut.ogg");
            } catch (const std::runtime_error& e) {
                // It names the pack and the asset whose bytes are missing.
                EXPECT_EQ(std::string(e.what()).rfind("Unable to read from pack file " +
                                                          dir.file("test.dat") +
                                                          ": cut.ogg needs bytes ",
                                                      0),
                          0u)
                    << e.what();
                throw;
            }
        },
        std::runtime_error);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(sound.samples.empty());
}

TEST_F(LoadSoundTest, LazySoundsDecodeOnceThroughLoadSound) {
    write_pack(dir.file("test.dat"), {{"coin.ogg", read_file(theme_dir + "bell.oga")}});
    Pcm reference = oggdec(theme_dir + "bell.oga", dir.file("reference.wav"));
    // The loader the game installs at start-up.
    sound_hooks.load_sound = load_sound;
    testing::internal::CaptureStdout();
    coin_sound = LazySound{"coin.ogg", {}};
    const Sound& first = lazy_sound(coin_sound);
    const Sound& again = lazy_sound(coin_sound);
    std::string out = testing::internal::GetCapturedStdout();
    sound_hooks = SoundHooks{};

    EXPECT_EQ(&first, &again);
    EXPECT_TRUE(first.samples == reference.samples);
    EXPECT_EQ(first.channels, 2);
    size_t loads = 0;
    for (size_t at = 0; (at = out.find("loading coin.ogg\n", at)) != std::string::npos; ++at)
        ++loads;
    EXPECT_EQ(loads, 1u);
}
} // namespace

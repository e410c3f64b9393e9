// Damaged Ogg Vorbis assets: cut short or with bytes changed in the middle, loaded as
// sound effects and streamed as music. Whatever the damage, nothing may crash, read
// outside its buffers or keep the audio callback busy for ever.

#include "audio/load_sound.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "audio_fixtures.h"
#include "resources/pack.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
class DamagedOggTest : public ::testing::Test {
  protected:
    void TearDown() override {
        mixer = MixerState{};
        music_state = MusicState{};
        pack = PackState{};
    }
    TempDir dir;
};

// The same track cut at many places, and with a run of bytes changed at many places.
std::vector<std::pair<std::string, std::string>> damaged_copies(const std::string& ogg) {
    std::vector<std::pair<std::string, std::string>> out;
    for (size_t cut = 0; cut < ogg.size(); cut += ogg.size() / 40 + 1)
        out.emplace_back("cut" + std::to_string(cut) + ".ogg", ogg.substr(0, cut));
    for (size_t at = 0; at < ogg.size(); at += ogg.size() / 40 + 1) {
        std::string bad = ogg;
        for (size_t i = at; i < std::min(bad.size(), at + 40); ++i)
            bad[i] = static_cast<char>(bad[i] ^ (0x35 + i));
        out.emplace_back("bad" + std::to_string(at) + ".ogg", bad);
    }
    return out;
}

TEST_F(DamagedOggTest, DamagedSoundsLoadWhatIsGoodOrRaise) {
    std::string ogg = encode_vorbis(noise(30000, 41), 2, 44100);
    auto assets = damaged_copies(ogg);
    write_pack(dir.file("test.dat"), assets);
    for (const auto& [name, bytes] : assets) {
        SCOPED_TRACE(name);
        Sound sound;
        testing::internal::CaptureStdout();
        try {
            load_sound(sound, name.c_str());
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Not a vorbis file " + name);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_LE(sound.samples.size(), 60000u + 4096u);
        if (!sound.samples.empty()) {
            EXPECT_EQ(sound.channels, 2);
            EXPECT_EQ(sound.samples.size() % 2, 0u);
        }
    }
}

TEST_F(DamagedOggTest, DamagedMusicPlaysOnOrIsClosed) {
    std::string ogg = encode_vorbis(noise(30000, 42), 2, 44100);
    auto assets = damaged_copies(ogg);
    write_pack(dir.file("test.dat"), assets);
    std::vector<int16_t> buffer(2 * 4410);
    for (const auto& [name, bytes] : assets) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        try {
            play_music(name.c_str());
            // Two seconds of output: the damage is met, and the track loops past it.
            for (int i = 0; i < 20; ++i)
                mix_audio(buffer.data(), 4410);
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Not a vorbis file " + name);
            EXPECT_EQ(music_state.track, nullptr);
        }
        play_music(nullptr);
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    }
}
TEST_F(DamagedOggTest, AssetPromisingMoreThanThePackHoldsRaisesTheReadError) {
    // The index claims almost 4 GiB for a real track: the decoder looks for the end of
    // the stream past the end of the file.
    std::string ogg = encode_vorbis(noise(4000, 43), 2, 44100);
    std::string index = "huge.ogg 30 4294967295\nEND\n";
    write_file(dir.file("test.dat"), index + std::string(30 - index.size(), ' ') + ogg);
    load_pack_index(dir.file("test.dat"));

    Sound sound;
    testing::internal::CaptureStdout();
    try {
        load_sound(sound, "huge.ogg");
        ADD_FAILURE() << "no error from load_sound";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(
            std::string(e.what()).rfind("Unable to read from pack file " + dir.file("test.dat") +
                                            ": huge.ogg needs bytes 30 to 4294967325, but the "
                                            "file ends at byte ",
                                        0),
            0u)
            << e.what();
    }
    try {
        play_music("huge.ogg");
        ADD_FAILURE() << "no error from play_music";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(
            std::string(e.what()).rfind("Unable to read from pack file " + dir.file("test.dat") +
                                            ": huge.ogg needs bytes 30 to 4294967325, but the "
                                            "file ends at byte ",
                                        0),
            0u)
            << e.what();
    }
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(sound.samples.empty());
    EXPECT_EQ(music_state.track, nullptr);
}
} // namespace

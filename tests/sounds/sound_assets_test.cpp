// Decodes every generated sound the way the game does (vorbisfile, 16-bit PCM) and
// checks what a player would hear: the rate and channels the mixer expects, sensible
// lengths and levels, loops that join without a click, one-shots that start and stop
// cleanly, and a generator that gives the same bytes on every run.

#include "support/files.h"
#include "support/full_disk.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>
#include <vorbis/vorbisfile.h>

namespace {

namespace fs = std::filesystem;

enum class Kind { loop, one_shot, music };

struct Expected {
    const char* name;
    int channels;
    Kind kind;
    double min_seconds, max_seconds;
};

constexpr Expected expected_sounds[] = {
    {"motor.ogg", 1, Kind::loop, 1.0, 8.0},
    {"cutting.ogg", 1, Kind::loop, 1.0, 8.0},
    {"sanding.ogg", 1, Kind::loop, 1.0, 8.0},
    {"lightsaberhit.ogg", 1, Kind::loop, 1.0, 8.0},
    {"lightsaberalways.ogg", 1, Kind::loop, 1.0, 8.0},
    {"overheated.ogg", 1, Kind::one_shot, 0.3, 4.0},
    {"explosion.ogg", 2, Kind::one_shot, 1.0, 5.0},
    {"buy.ogg", 1, Kind::one_shot, 0.2, 2.0},
    // Rung up to dozens of times back to back: it must be short.
    {"coin.ogg", 1, Kind::one_shot, 0.05, 0.3},
    {"awwyeah.ogg", 1, Kind::one_shot, 0.5, 2.0},
    {"hayjoo.ogg", 1, Kind::one_shot, 0.5, 2.0},
    {"lobby.ogg", 2, Kind::music, 30.0, 60.0},
    {"trelkpop.ogg", 2, Kind::music, 30.0, 60.0},
    {"talttapop.ogg", 2, Kind::music, 30.0, 60.0},
    {"lightsaberpop.ogg", 2, Kind::music, 30.0, 60.0},
};
static_assert(std::size(expected_sounds) == 15);

void PrintTo(const Expected& e, std::ostream* out) {
    *out << e.name;
}

struct Decoded {
    long rate = 0;
    int channels = 0;
    int64_t declared_frames = 0;
    std::vector<int16_t> samples;
    size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
    int sample(size_t frame, int channel) const { return samples[frame * channels + channel]; }
};

// Decodes a whole file as the game's sound loader does.
Decoded decode(const fs::path& path) {
    Decoded d;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        ADD_FAILURE() << path << " is not an Ogg Vorbis file";
        return d;
    }
    const vorbis_info* info = ov_info(&file, -1);
    d.rate = info->rate;
    d.channels = info->channels;
    d.declared_frames = ov_pcm_total(&file, -1);
    char buffer[8192];
    int section = 0;
    for (;;) {
        const long n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (n == OV_HOLE) {
            continue;
        }
        if (n <= 0) {
            EXPECT_EQ(n, 0) << path << ": decoding error";
            break;
        }
        const auto* p = reinterpret_cast<const int16_t*>(buffer);
        d.samples.insert(d.samples.end(), p, p + n / 2);
    }
    ov_clear(&file);
    return d;
}

fs::path staged(const char* name) {
    return fs::path(KARVELON_ASSET_STAGING) / name;
}

// The step from one frame to the next, going round the end of the sound to its start.
int step_at(const Decoded& d, size_t frame, int channel) {
    const size_t next = (frame + 1) % d.frames();
    return std::abs(d.sample(next, channel) - d.sample(frame, channel));
}

class EverySound : public testing::TestWithParam<Expected> {};

TEST_P(EverySound, DecodesAt44100HzWithItsChannelsAndLength) {
    const Expected& e = GetParam();
    const Decoded d = decode(staged(e.name));
    EXPECT_EQ(d.rate, 44100);
    EXPECT_EQ(d.channels, e.channels);
    // Every frame that was encoded comes back, no more: a loop's length is exact.
    EXPECT_EQ(static_cast<int64_t>(d.frames()), d.declared_frames);
    const double length = static_cast<double>(d.frames()) / 44100.0;
    EXPECT_GE(length, e.min_seconds);
    EXPECT_LE(length, e.max_seconds);
}

TEST_P(EverySound, IsAudibleAndDoesNotClip) {
    const Expected& e = GetParam();
    const Decoded d = decode(staged(e.name));
    ASSERT_FALSE(d.samples.empty());
    int peak = 0;
    for (int16_t s : d.samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_GT(peak, 32768 / 10) << "quieter than -20 dBFS";
    // Music and effects add up in the mixer: none of them may reach full scale alone.
    EXPECT_LT(peak, 32767 * 0.9) << "peak above -1 dBFS";
}

TEST_P(EverySound, JoinsOrEndsWithoutAClick) {
    const Expected& e = GetParam();
    const Decoded d = decode(staged(e.name));
    ASSERT_GT(d.frames(), 2 * 441u);
    const bool repeats = e.kind != Kind::one_shot || std::string(e.name) == "coin.ogg";
    for (int c = 0; c < d.channels; ++c) {
        if (repeats) {
            // The jump from the last frame back to the first is no bigger than the steps
            // around it (the largest of the 10 ms either side).
            int neighbours = 0;
            const size_t span = 441;
            for (size_t i = d.frames() - span; i < d.frames() - 1; ++i) {
                neighbours = std::max(neighbours, step_at(d, i, c));
            }
            for (size_t i = 0; i < span; ++i) {
                neighbours = std::max(neighbours, step_at(d, i, c));
            }
            EXPECT_LE(step_at(d, d.frames() - 1, c), neighbours + 16)
                << e.name << " channel " << c << " clicks where it loops";
        }
        if (e.kind == Kind::one_shot) {
            // Starts from and fades back to silence.
            EXPECT_LT(std::abs(d.sample(0, c)), 300) << e.name << " starts with a click";
            EXPECT_LT(std::abs(d.sample(d.frames() - 1, c)), 300) << e.name << " ends with a click";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, EverySound, testing::ValuesIn(expected_sounds),
                         [](const testing::TestParamInfo<Expected>& info) {
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

TEST(SoundLoops, EffectLoopsKeepTheirLevelAcrossTheJoin) {
    // A steady loop that only avoids a step could still jump in level: the frames just
    // before the end must be as loud as the frames just after the start. (Music may
    // rightly come back in with a downbeat.)
    for (const Expected& e : expected_sounds) {
        if (e.kind != Kind::loop) {
            continue;
        }
        const Decoded d = decode(staged(e.name));
        const size_t window = 2205;
        auto rms = [&](size_t from) {
            double sum = 0.0;
            for (size_t i = 0; i < window; ++i) {
                for (int c = 0; c < d.channels; ++c) {
                    const double s = d.sample((from + i) % d.frames(), c);
                    sum += s * s;
                }
            }
            return std::sqrt(sum / (window * d.channels));
        };
        const double before = rms(d.frames() - window);
        const double after = rms(0);
        EXPECT_LT(std::abs(20.0 * std::log10((after + 1.0) / (before + 1.0))), 3.0)
            << e.name << ": " << before << " before the join, " << after << " after it";
    }
}

TEST(SoundGenerator, TwoRunsGiveIdenticalFiles) {
    const TempDir dir;
    const std::string command =
        std::string("\"") + KARVELON_SOUNDGEN + "\" \"" + dir.path() + "\" > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const Expected& e : expected_sounds) {
        const std::string fresh = read_file(dir.file(e.name));
        EXPECT_FALSE(fresh.empty()) << e.name;
        EXPECT_TRUE(fresh == read_file(staged(e.name))) << e.name << " differs between runs";
    }
}

TEST(SoundGenerator, FailsLoudlyWhenItCannotWrite) {
    // A build must stop rather than pack a missing sound.
    const fs::path missing = fs::temp_directory_path() / "karvelon-no-such-dir" / "deeper";
    const std::string command = std::string("\"") + KARVELON_SOUNDGEN + "\" \"" + missing.string() +
                                "\" coin.ogg > /dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_FALSE(fs::exists(missing / "coin.ogg"));
}

TEST(SoundGenerator, RefusesANameThatIsNoSound) {
    const TempDir dir;
    const std::string command = std::string("\"") + KARVELON_SOUNDGEN + "\" \"" + dir.path() +
                                "\" coin.ogg no-such-sound.ogg > /dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_TRUE(fs::is_empty(dir.path())) << "a sound was made before the bad name was seen";
}

TEST(SoundGenerator, DiskFillingUpMidSoundFailsAndLeavesNoPartFile) {
    const TempDir dir;
    const std::string command =
        std::string("\"") + KARVELON_SOUNDGEN + "\" \"" + dir.path() + "\" hayjoo.ogg";
    EXPECT_NE(run_on_a_nearly_full_disk(command), 0) << "the build would go on";
    EXPECT_FALSE(fs::exists(dir.file("hayjoo.ogg")));
    EXPECT_FALSE(fs::exists(dir.file("hayjoo.ogg.tmp")));
}

} // namespace

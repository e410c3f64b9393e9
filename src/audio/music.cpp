#include "audio/music.h"

#include "audio/mixer.h"
#include "resources/settings.h"

#include <cstdio>
#include <exception>
#include <iterator>
#include <stdexcept>

MusicState music_state;

namespace {
// What the mixer sees of the music.
class VorbisMusic final : public MusicSource {
  public:
    bool music_open() const override { return music_state.track != nullptr; }
    void next_music_frame(int16_t& left, int16_t& right) override {
        ::next_music_frame(left, right);
    }
};

VorbisMusic vorbis_music;

std::unique_ptr<MusicTrack> open_track(const char* name) {
    auto track = std::make_unique<MusicTrack>();
    track->name = name;
    track->music_entry = pack_open(name);
    if (!track->music_stream.open(track->music_entry))
        throw std::runtime_error(std::string("Not a vorbis file ") + name);
    // The mixer takes music as 44100 Hz stereo; anything else plays wrongly, so say so
    // to whoever made the track.
    const vorbis_info* info = ov_info(track->music_stream.get(), -1);
    if (info && (info->channels != 2 || info->rate != mixer_rate))
        std::fprintf(stderr,
                     "WARNING: %s is %d channels at %ld Hz; music plays as 44100 Hz stereo\n", name,
                     info->channels, info->rate);
    return track;
}

// Puts `next` in place of the current track under the lock and hands back the old one,
// to be closed once the lock is released. What is left of the old track's last block is
// dropped, so a new track (or the same one again) starts at its first sample.
std::unique_ptr<MusicTrack> swap_track(std::unique_ptr<MusicTrack> next) {
    AudioLockGuard guard;
    mixer.music = &vorbis_music;
    std::swap(music_state.track, next);
    music_state.music_buffer_len = 0;
    music_state.music_buffer_pos = 0;
    return next;
}
} // namespace

void play_music(const char* name) {
    std::printf("playing: %s\n", name ? name : "(null)");
    std::unique_ptr<MusicTrack> next;
    std::exception_ptr error;
    if (name && music_enabled) {
        try {
            next = open_track(name);
        } catch (...) {
            error = std::current_exception();
        }
    }
    // The current track stops in every case, also when the new one cannot be opened.
    swap_track(std::move(next)).reset();
    if (error)
        std::rethrow_exception(error);
}

void reset_music() {
    swap_track(nullptr).reset();
}

void next_music_frame(int16_t& left, int16_t& right) {
    MusicState& m = music_state;
    bool rewound = false;
    while (m.music_buffer_pos >= m.music_buffer_len) {
        VorbisStream& stream = m.track->music_stream;
        long got = stream.read(m.music_buffer, std::size(m.music_buffer));
        if (got > 0) {
            m.music_buffer_len = static_cast<uint32_t>(got);
            m.music_buffer_pos = 0;
            continue;
        }
        // The end of the track, or damage: start again from the top, with no pause.
        if (!rewound) {
            ov_time_seek(stream.get(), 0.0);
            rethrow_pack_error();
            rewound = true;
            continue;
        }
        // Nothing comes even from the top: decoding on would hold the audio thread for
        // ever, so the track is closed here.
        std::fprintf(stderr, "WARNING: Music track %s yields no audio; it is stopped\n",
                     m.track->name.c_str());
        m.track.reset();
        left = 0;
        right = 0;
        return;
    }
    left = m.music_buffer[m.music_buffer_pos];
    right = m.music_buffer[m.music_buffer_pos + 1];
    m.music_buffer_pos += 2;
}

void stop_music() {
    play_music(nullptr);
}

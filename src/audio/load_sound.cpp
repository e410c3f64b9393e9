#include "audio/load_sound.h"

#include "audio/vorbis_stream.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
constexpr uint32_t block_samples = 4096; // one decode step: 8192 bytes
} // namespace

void load_sound(Sound& sound, const char* name) {
    PackEntry entry = pack_open(name);
    std::printf("loading %s\n", name);
    VorbisStream stream;
    if (!stream.open(entry))
        throw std::runtime_error(std::string("Not a vorbis file ") + name);

    // Decode into a fresh buffer, so an error while reading leaves the sound as it was.
    std::vector<int16_t> samples;
    int32_t channels = 0;
    for (;;) {
        size_t n = samples.size();
        samples.resize(n + block_samples);
        long got = stream.read(samples.data() + n, block_samples);
        // The end of the stream, or a damaged one: the sound ends at the last good block.
        if (got <= 0) {
            samples.resize(n);
            break;
        }
        samples.resize(n + static_cast<size_t>(got));
        if (samples.size() > longest_sound_samples)
            throw std::runtime_error(
                std::string("Sound too long (more than 10 minutes of stereo): ") + name);
        if (channels < 1) {
            const vorbis_info* info = ov_info(stream.get(), -1);
            channels = info->channels;
            // The mixer plays every sound at its own rate; a file made at another rate
            // sounds too high or too low, so say so to whoever made the asset.
            if (info->rate != mixer_rate)
                std::fprintf(stderr, "WARNING: %s is %ld Hz; it plays as %d Hz\n", name, info->rate,
                             mixer_rate);
        }
    }
    stream.close();

    uint32_t count = static_cast<uint32_t>(samples.size());
    float seconds = 0.0f;
    if (channels > 0)
        seconds = static_cast<float>(count / static_cast<uint32_t>(channels)) *
                  (1.0f / static_cast<float>(mixer_rate));
    std::printf("  %d channels\n", channels);
    std::printf("  %d samples, %.1f sec\n", static_cast<int>(count), static_cast<double>(seconds));

    sound.samples = std::move(samples);
    sound.samples.shrink_to_fit();
    sound.channels = channels;
}

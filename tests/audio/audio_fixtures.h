#pragma once

#include "support/files.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Small helpers for the audio tests and the audio benchmark: packs, Ogg Vorbis
// fixtures, and reference decoding with the vorbis-tools.

// Writes a pack with the assets in order and loads its index.
void write_pack(const std::string& path,
                const std::vector<std::pair<std::string, std::string>>& assets);

// Encodes interleaved 16-bit PCM as an Ogg Vorbis file (libvorbisenc, VBR quality 0..1).
std::string encode_vorbis(const std::vector<int16_t>& samples, int channels, long rate,
                          float quality = 0.4f);

// Encodes that many frames of silence without holding them in memory: a long sound in a
// small file.
std::string encode_silence(uint32_t frames, int channels, long rate);

// Interleaved stereo test signals that never hold a zero sample.
std::vector<int16_t> noise(uint32_t frames, uint32_t seed, int16_t amplitude = 9000);

// PCM as the reference decoder (oggdec) writes it.
struct Pcm {
    int channels = 0;
    long rate = 0;
    std::vector<int16_t> samples;
};
Pcm oggdec(const std::string& ogg_path, const std::string& scratch_wav);

// What ogginfo says about a file.
std::string ogginfo(const std::string& ogg_path);

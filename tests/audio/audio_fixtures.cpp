/*
 * Builds audio fixtures: writes a pack and loads its index, encodes PCM or silence to Ogg Vorbis
 * with libvorbisenc, makes reproducible noise, and runs the vorbis-tools to decode or describe a
 * file. encode_vorbis and encode_silence share one encoder template that pulls each sample from a
 * callback, so silence needs no sample buffer. oggdec decodes into a scratch WAV file, then walks
 * its RIFF chunks to return the channel count, rate and samples.
 */
#include "audio_fixtures.h"

#include "resources/pack.h"
#include "support/child_process.h"
#include "support/pack_file.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vorbis/vorbisenc.h>

void write_pack(const std::string& path,
                const std::vector<std::pair<std::string, std::string>>& assets) {
    write_file(path, pack_file_bytes(assets));
    // The index is loaded right after writing, so later lookups go to this pack.
    load_pack_index(path);
}

namespace {
// Encodes `frames` frames whose samples `sample(frame, channel)` gives, in [-1, 1].
template <typename SampleAt>
std::string encode_frames(size_t frames, int channels, long rate, float quality,
                          const SampleAt& sample) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
        throw std::runtime_error("vorbis_encode_init_vbr failed");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed stream serial number means the same input always encodes to the same bytes.
    ogg_stream_init(&stream, 1);

    std::string out;
    ogg_page page;
    auto append_page = [&] {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    // Flushing here puts the three header packets on their own pages, ahead of any audio, as Ogg
    // Vorbis requires.
    while (ogg_stream_flush(&stream, &page) != 0)
        append_page();

    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // Input is fed in chunks of at most 1024 frames: 3000 frames go in as 1024, 1024 and 952,
        // then a final 0.
        size_t chunk = std::min<size_t>(1024, frames - done);
        if (chunk == 0) {
            // Writing 0 frames marks the end of input, so the encoder emits its last blocks and an
            // end-of-stream page.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (size_t i = 0; i < chunk; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = sample(done + i, c);
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append_page();
                    if (ogg_page_eos(&page))
                        eos = true;
                }
            }
        }
        // The end-of-input pass has drained the encoder, so the loop ends even if no end-of-stream
        // page was seen.
        if (chunk == 0)
            break;
    }
    // Writes out any packets still waiting for a page.
    while (ogg_stream_flush(&stream, &page) != 0)
        append_page();

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
} // namespace

std::string encode_vorbis(const std::vector<int16_t>& samples, int channels, long rate,
                          float quality) {
    return encode_frames(
        samples.size() / channels, channels, rate, quality,
        [&](size_t frame, int c) { return samples[frame * channels + c] / 32768.0f; });
}

std::string encode_silence(uint32_t frames, int channels, long rate) {
    return encode_frames(frames, channels, rate, 0.0f, [](size_t, int) { return 0.0f; });
}

std::vector<int16_t> noise(uint32_t frames, uint32_t seed, int16_t amplitude) {
    std::vector<int16_t> out(2 * size_t(frames));
    // The same seed always gives the same samples, and different seeds start from different
    // states.
    uint32_t state = seed * 2654435761u + 12345u;
    for (auto& s : out) {
        state = state * 1664525u + 1013904223u;
        // The upper 16 bits of the state are reduced into [-amplitude, amplitude): with 9000 that
        // is -9000 to 8999.
        int v = static_cast<int>((state >> 16) % (2u * amplitude)) - amplitude;
        // Zero is replaced by 1, so a sounding test signal never has a silent sample.
        s = static_cast<int16_t>(v == 0 ? 1 : v);
    }
    return out;
}

namespace {
// Runs a tool of the system by name (no shell), its standard output into `output` if given.
int run(const std::vector<std::string>& args, std::string* output) {
    TempDir dir;
    // The tool runs in a fresh temporary directory as its working directory, with no shell.
    ChildResult result = run_child(args[0], {args.begin() + 1, args.end()}, {}, dir.path(), 120);
    if (output)
        *output = result.out;
    return result.exit_status;
}

uint32_t le32(const std::string& b, size_t at) {
    // Reads a little-endian 32-bit value, as RIFF headers store them.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
           uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
} // namespace

Pcm oggdec(const std::string& ogg_path, const std::string& scratch_wav) {
    if (run({"oggdec", "--quiet", "-o", scratch_wav, ogg_path}, nullptr) != 0)
        throw std::runtime_error("oggdec failed on " + ogg_path);
    std::string wav = read_file(scratch_wav);
    // A WAV file starts with "RIFF", a 4-byte size, then "WAVE"; the chunks begin at byte 12.
    if (wav.size() < 12 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0)
        throw std::runtime_error("oggdec wrote no WAV file");
    Pcm pcm;
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        std::string id = wav.substr(at, 4);
        uint32_t size = le32(wav, at + 4);
        size_t body = at + 8;
        if (id == "fmt ") {
            // In the fmt chunk, the channel count is at offset 2 and the sample rate at offset 4.
            pcm.channels = uint8_t(wav[body + 2]) | uint8_t(wav[body + 3]) << 8;
            pcm.rate = static_cast<long>(le32(wav, body + 4));
        } else if (id == "data") {
            // The data size is clamped to the bytes actually in the file, so the copy never reads
            // past the end.
            size = static_cast<uint32_t>(std::min<size_t>(size, wav.size() - body));
            pcm.samples.resize(size / 2);
            std::memcpy(pcm.samples.data(), wav.data() + body, pcm.samples.size() * 2);
        }
        // RIFF pads chunks to even length: a 7-byte chunk puts the next header at body+8.
        at = body + size + (size & 1);
    }
    return pcm;
}

std::string ogginfo(const std::string& ogg_path) {
    std::string text;
    // The exit status is ignored, and whatever ogginfo printed is returned.
    run({"ogginfo", ogg_path}, &text);
    return text;
}

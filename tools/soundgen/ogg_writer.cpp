/*
 * Encodes interleaved float audio to an Ogg Vorbis file with libvorbis and libogg.
 * write_ogg_vorbis has encode_to write a temporary file beside the target and renames it only once
 * encoding succeeds. encode_to sets up an Encoder, writes the three header packets on pages of
 * their own, then feeds samples in chunks and drains finished packets into pages after each chunk.
 * Failures to open, write, close, configure the encoder or rename throw std::runtime_error naming
 * the path.
 */
#include "ogg_writer.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vorbis/vorbisenc.h>

namespace soundgen {

namespace {

// Closes the file when encode_to throws; on success the pointer is released and closed by hand so
// the fclose result can be checked.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The libvorbis encoder state, released in reverse order of creation.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // Only info and comment are set up here; encode_to initialises the dsp, block and stream once
    // the settings are accepted.
    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        ogg_stream_clear(&stream);
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
};

void write_page(std::FILE* file, const ogg_page& page, const std::string& path) {
    if (std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) !=
            static_cast<size_t>(page.header_len) ||
        std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) !=
            static_cast<size_t>(page.body_len)) {
        throw std::runtime_error("Unable to write " + path);
    }
}

} // namespace

namespace {

void encode_to(const std::string& temporary, const Audio& audio, float quality, int serial_number,
               const std::string& title) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
    if (!file) {
        throw std::runtime_error("Unable to write " + temporary);
    }

    Encoder enc;
    // quality is the VBR scale, 0.4 for effects and 0.3 for music in the sound table; a nonzero
    // return aborts before any page is written.
    if (vorbis_encode_init_vbr(&enc.info, audio.channels, sample_rate, quality) != 0) {
        throw std::runtime_error("Vorbis encoder refused the settings for " + temporary);
    }
    vorbis_comment_add_tag(&enc.comment, "TITLE", title.c_str());
    vorbis_comment_add_tag(&enc.comment, "ARTIST", "Karvelon");
    vorbis_analysis_init(&enc.dsp, &enc.info);
    vorbis_block_init(&enc.dsp, &enc.block);
    ogg_stream_init(&enc.stream, serial_number);

    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&enc.dsp, &enc.comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&enc.stream, &identification);
    ogg_stream_packetin(&enc.stream, &comments);
    ogg_stream_packetin(&enc.stream, &codebooks);
    ogg_page page;
    // Flushing forces the headers onto pages of their own, so audio packets start on a fresh page.
    while (ogg_stream_flush(&enc.stream, &page) != 0) {
        write_page(file.get(), page, temporary);
    }

    // Takes every block the analyser has ready, passes it through bitrate management and writes
    // each page the stream completes; pageout holds partial pages back for the final flush.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&enc.dsp, &enc.block) == 1) {
            vorbis_analysis(&enc.block, nullptr);
            vorbis_bitrate_addblock(&enc.block);
            while (vorbis_bitrate_flushpacket(&enc.dsp, &packet) != 0) {
                ogg_stream_packetin(&enc.stream, &packet);
                while (ogg_stream_pageout(&enc.stream, &page) != 0) {
                    write_page(file.get(), page, temporary);
                }
            }
        }
    };

    const size_t frames = audio.frames();
    constexpr size_t chunk = 4096;
    // Works in chunks of 4096 frames: 10000 frames feed 4096, 4096 and 1808; with no frames the
    // loop is skipped and only the end of stream is sent.
    for (size_t start = 0; start < frames; start += chunk) {
        const size_t n = std::min(chunk, frames - start);
        float** buffer = vorbis_analysis_buffer(&enc.dsp, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i) {
            for (int c = 0; c < audio.channels; ++c) {
                buffer[c][i] = audio.samples[(start + i) * audio.channels + c];
            }
        }
        vorbis_analysis_wrote(&enc.dsp, static_cast<int>(n));
        drain();
    }
    // Writing zero frames marks the end of the stream, so this drain emits the last blocks and the
    // flush writes the last partial page.
    vorbis_analysis_wrote(&enc.dsp, 0);
    drain();
    while (ogg_stream_flush(&enc.stream, &page) != 0) {
        write_page(file.get(), page, temporary);
    }

    // Released first so the deleter does not close the file twice; a failing fclose can mean
    // buffered pages never reached the disk.
    if (std::fclose(file.release()) != 0) {
        throw std::runtime_error("Unable to write " + temporary);
    }
}

} // namespace

void write_ogg_vorbis(const std::string& path, const Audio& audio, float quality, int serial_number,
                      const std::string& title) {
    // Written aside and renamed into place: a failed run never leaves a truncated sound.
    const std::string temporary = path + ".tmp";
    try {
        encode_to(temporary, audio, quality, serial_number, title);
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            throw std::runtime_error("Unable to write " + path);
        }
    } catch (...) {
        // Any failure, the rename included, removes the temporary file before rethrowing the same
        // exception to the caller.
        std::remove(temporary.c_str());
        throw;
    }
}

} // namespace soundgen

#include "audio/vorbis_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <stdexcept>

namespace {
// The message of the last pack error seen by a read callback on this thread. Plain
// storage: the audio thread must not allocate while it decodes.
thread_local bool pack_error_pending = false;
thread_local char pack_error_message[256];
} // namespace

size_t pack_read_callback(void* destination, size_t item_size, size_t item_count, void* entry) {
    if (item_size == 0)
        return 0;
    size_t bytes = item_size * item_count;
    uint32_t count = bytes > std::numeric_limits<uint32_t>::max()
                         ? std::numeric_limits<uint32_t>::max()
                         : static_cast<uint32_t>(bytes);
    try {
        return pack_read(*static_cast<PackEntry*>(entry), destination, count) / item_size;
    } catch (const std::exception& e) {
        pack_error_pending = true;
        std::snprintf(pack_error_message, sizeof pack_error_message, "%s", e.what());
        // vorbisfile reads "no bytes and errno set" as a read error.
        errno = EIO;
        return 0;
    }
}

int pack_seek_callback(void* source, ogg_int64_t offset, int whence) {
    auto& entry = *static_cast<PackEntry*>(source);
    // Offsets are 32-bit, like the pack itself; the result is clamped to the asset.
    uint32_t delta = static_cast<uint32_t>(offset);
    uint32_t position = entry.position;
    switch (whence) {
    case SEEK_SET:
        position = delta;
        break;
    case SEEK_CUR:
        position = entry.position + delta;
        break;
    case SEEK_END:
        position = entry.size + delta;
        break;
    default:
        break;
    }
    pack_seek(entry, position);
    // Never -1: every pack entry is seekable.
    return static_cast<int>(std::min<uint32_t>(entry.position, std::numeric_limits<int>::max()));
}

long pack_tell_callback(void* entry) {
    return static_cast<long>(pack_tell(*static_cast<PackEntry*>(entry)));
}

const ov_callbacks pack_callbacks = {pack_read_callback, pack_seek_callback, nullptr,
                                     pack_tell_callback};

void rethrow_pack_error() {
    if (!pack_error_pending)
        return;
    pack_error_pending = false;
    throw std::runtime_error(pack_error_message);
}

bool VorbisStream::open(PackEntry& entry) {
    close();
    // On failure vorbisfile clears the stream again and leaves the data source null.
    int result = ov_open_callbacks(&entry, &file_, nullptr, 0, pack_callbacks);
    if (result != 0)
        file_.datasource = nullptr;
    rethrow_pack_error();
    return result == 0;
}

long VorbisStream::read(int16_t* samples, uint32_t count) {
    for (;;) {
        int bitstream = 0;
        // Little-endian, 16-bit, signed.
        long result = ov_read(&file_, reinterpret_cast<char*>(samples),
                              static_cast<int>(count * sizeof(int16_t)), 0, 2, 1, &bitstream);
        rethrow_pack_error();
        if (result != OV_HOLE)
            return result > 0 ? result / 2 : result;
    }
}

void VorbisStream::close() {
    if (is_open())
        ov_clear(&file_);
    file_.datasource = nullptr;
}

#pragma once

#include "resources/pack.h"

#include <cstdint>
#include <vorbis/vorbisfile.h>

// The stream callbacks that let vorbisfile read an asset straight out of the pack. The
// data source is a pointer to the asset's PackEntry.
size_t pack_read_callback(void* destination, size_t item_size, size_t item_count, void* entry);
int pack_seek_callback(void* entry, ogg_int64_t offset, int whence);
long pack_tell_callback(void* entry);

// read, seek, no close (the pack stays open), tell.
extern const ov_callbacks pack_callbacks;

// A pack read that fails inside vorbisfile cannot travel through the C library as an
// exception; the read callback keeps its message and reports a read error instead.
// This raises the kept error, if any, on the calling thread.
void rethrow_pack_error();

// One open Ogg Vorbis decoder over a pack entry. The entry must outlive the stream.
// Neither copyable nor movable: the decoder points into itself.
class VorbisStream {
  public:
    VorbisStream() = default;
    ~VorbisStream() { close(); }
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    // Returns false (and stays closed) when the asset is not an Ogg Vorbis stream.
    // Raises the pack's read error if the pack could not deliver the headers.
    bool open(PackEntry& entry);
    void close();
    // Decodes the next block as interleaved 16-bit samples, at most `count` of them:
    // returns how many came, 0 at the end of the stream, or vorbisfile's negative code for
    // damage. Holes in the stream are passed over; a failed pack read is raised.
    long read(int16_t* samples, uint32_t count);
    // A null data source means that no stream is open.
    bool is_open() const { return file_.datasource != nullptr; }
    OggVorbis_File* get() { return &file_; }

  private:
    OggVorbis_File file_{};
};

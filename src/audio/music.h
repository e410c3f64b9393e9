#pragma once

#include "audio/vorbis_stream.h"

#include <cstdint>
#include <memory>
#include <string>

// The one track that streams, with the pack cursor it reads through.
struct MusicTrack {
    std::string name;
    PackEntry music_entry;
    VorbisStream music_stream; // reads through music_entry
};

// The music stream. Everything here is guarded by the audio lock.
struct MusicState {
    std::unique_ptr<MusicTrack> track; // null: no track open
    int16_t music_buffer[4096] = {};   // one decoded block, interleaved stereo
    uint32_t music_buffer_len = 0;     // valid samples in music_buffer
    uint32_t music_buffer_pos = 0;     // next sample to hand out
};

extern MusicState music_state;

// Stops the current track and, when a name is given and music is enabled, starts that
// track from its beginning, looping for ever. A null name only stops the music.
// The new track is opened before the audio lock is taken; the lock covers only the
// swap. Raises "Not a vorbis file <name>" (the music then stays off).
void play_music(const char* name);

// Stops the music that is playing now (play_music with no name).
void stop_music();

// Closes the current track without a word, and makes the mixer pull its music from
// here. Used when the audio device opens.
void reset_music();

// The next stereo frame of the open track, decoding the next block when the last one
// is used up, and rewinding at the end. Called by the mixer with the audio lock held,
// only while a track is open. A track that yields nothing even right after a rewind is
// closed (the frame is then silence).
void next_music_frame(int16_t& left, int16_t& right);

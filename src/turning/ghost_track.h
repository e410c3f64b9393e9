#pragma once

#include "turning/profile.h"
#include "turning/progress.h"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

// The wood of an earlier run of a level, kept at fixed steps of the level's time, so that
// the run can be shown beside the one being played: at the same moment, the same piece.
//
// The run is fed in frame by frame (ghost_record) with the level's time, the piece on the
// lathe and its profile; a look-up (ghost_profile_at) answers with the profile that piece
// had in the run at that moment.

// Seconds of level time between two kept moments.
constexpr float ghost_sample_step = 0.05f;
// Frames later than this in a level are not kept.
constexpr float max_ghost_time = 3600;

using GhostProfile = std::array<float, slice_count>;

struct GhostSample {
    int32_t piece = 0;   // the piece on the lathe then
    int32_t profile = 0; // its profile, in GhostTrack::profiles
};

struct GhostTrack {
    // The moment k * ghost_sample_step is samples[k] (the first frame at or after it).
    std::vector<GhostSample> samples;
    // Profiles kept by the samples and the pieces' ends; a profile that did not change
    // since the last one kept is kept once. A deque: a long level's megabytes are never
    // copied to grow, and a profile handed out stays where it is.
    std::deque<GhostProfile> profiles;
    // Per piece: its profile when it came onto the lathe, and its last (-1: never seen).
    int32_t first_profile[max_pieces];
    int32_t last_profile[max_pieces];
    float end_time = 0; // the level time of the last frame fed in

    // Where the feed stands: the last frame's piece and profile.
    int32_t feed_piece = -1;
    GhostProfile feed_profile{};
    bool finished = false; // ghost_finish ran: the whole level is in

    GhostTrack();
};

// Feeds one frame of the run: its level time (not decreasing from frame to frame), the
// piece on the lathe and that piece's profile (slice_count values).
void ghost_record(GhostTrack& track, float time, int32_t piece, const float* profile);

// The level is over: the last piece's end is kept; a look-up after the run's end answers
// with how it left each piece.
void ghost_finish(GhostTrack& track);

// The profile of `piece` in the run at level time `time`: the piece as it was then when
// the run had it on the lathe; as the run finished it when the run had gone past it; as
// it was mounted when the run had not reached it yet. Null when the run never had that
// piece, or nothing of the run is known yet. Moments before the run's end that are not yet
// fed in answer null too.
const float* ghost_profile_at(const GhostTrack& track, float time, int32_t piece);

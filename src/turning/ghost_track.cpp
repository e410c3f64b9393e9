#include "turning/ghost_track.h"

#include <algorithm>
#include <cmath>
#include <cstring>

GhostTrack::GhostTrack() {
    std::fill(std::begin(first_profile), std::end(first_profile), -1);
    std::fill(std::begin(last_profile), std::end(last_profile), -1);
}

namespace {

bool valid_piece(int32_t piece) {
    return piece >= 0 && piece < max_pieces;
}

// The index of `profile` among the kept profiles: the last one kept when it is the same.
int32_t keep_profile(GhostTrack& track, const GhostProfile& profile) {
    if (!track.profiles.empty() &&
        std::memcmp(track.profiles.back().data(), profile.data(), sizeof profile) == 0)
        return static_cast<int32_t>(track.profiles.size() - 1);
    track.profiles.push_back(profile);
    return static_cast<int32_t>(track.profiles.size() - 1);
}

// The piece of the feed is done with (the next came, or the level ended): its last profile.
void close_feed_piece(GhostTrack& track) {
    if (valid_piece(track.feed_piece))
        track.last_profile[track.feed_piece] = keep_profile(track, track.feed_profile);
}

} // namespace

void ghost_record(GhostTrack& track, float time, int32_t piece, const float* profile) {
    // A level lasts minutes: a time beyond an hour cannot come from one.
    if (track.finished || !valid_piece(piece) || !(time >= 0 && time <= max_ghost_time))
        return;
    if (piece != track.feed_piece) {
        close_feed_piece(track);
        track.feed_piece = piece;
        std::memcpy(track.feed_profile.data(), profile, sizeof track.feed_profile);
        if (track.first_profile[piece] < 0)
            track.first_profile[piece] = keep_profile(track, track.feed_profile);
    } else {
        std::memcpy(track.feed_profile.data(), profile, sizeof track.feed_profile);
    }
    track.end_time = std::max(track.end_time, time);
    // Every moment reached by this frame that has no sample yet takes this frame's state.
    int32_t kept = -1;
    while (static_cast<double>(track.samples.size()) * ghost_sample_step <= time) {
        if (kept < 0)
            kept = keep_profile(track, track.feed_profile);
        track.samples.push_back(GhostSample{piece, kept});
    }
}

void ghost_finish(GhostTrack& track) {
    if (track.finished)
        return;
    close_feed_piece(track);
    track.finished = true;
}

const float* ghost_profile_at(const GhostTrack& track, float time, int32_t piece) {
    if (track.samples.empty() || !valid_piece(piece) || !std::isfinite(time))
        return nullptr;
    const bool past_end = time > track.end_time;
    if (past_end && !track.finished)
        return nullptr; // not fed in yet
    const double moment = std::max(0.0, std::floor(static_cast<double>(time) / ghost_sample_step));
    const size_t k = std::min(track.samples.size() - 1, static_cast<size_t>(moment));
    const GhostSample& sample = track.samples[k];

    int32_t index = -1;
    if (sample.piece == piece && !past_end)
        index = sample.profile;
    else if (sample.piece >= piece)
        index = track.last_profile[piece]; // gone past it, or the run ended on it
    else
        index = track.first_profile[piece]; // not reached yet
    if (index < 0)
        return nullptr;
    return track.profiles[static_cast<size_t>(index)].data();
}

#pragma once

#include "replay/replay_format.h"
#include "turning/ghost_track.h"
#include "turning/simulation_state.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Plays a recorded game over again beside the game being played, a slice at a time, up
// to the end of one of its levels, and keeps the wood of that level's pieces as a
// GhostTrack. It plays on a simulation state of its own, swapped in for each slice and
// out again afterwards, silently: the game being played goes on exactly as without it.
//
// A replay that cannot be read, was played with other tables, does not reach the level or
// does not play out as recorded gives no track (failed()).
class GhostRun {
  public:
    // The replay's bytes (read at once) and the level, by its index in the level table.
    GhostRun(const uint8_t* data, size_t size, int32_t level);
    ~GhostRun();
    GhostRun(const GhostRun&) = delete;
    GhostRun& operator=(const GhostRun&) = delete;

    // Plays on for at most `max_frames` recorded frames. Returns whether the run is over:
    // the level is in whole, or the replay failed.
    bool advance(int64_t max_frames);

    bool done() const { return done_; }
    bool failed() const { return !error_.empty(); }
    // Why the replay gives no track.
    const std::string& error() const { return error_; }
    // The level's wood as far as it is played; whole once done().
    const GhostTrack& track() const { return track_; }
    int32_t level() const { return level_; }

  private:
    void play_slice(int64_t& budget);
    bool start_section();
    void end_section();

    ReplayFile replay_;
    int32_t level_ = 0;
    size_t section_ = 0;
    std::unique_ptr<FrameDecoder> decoder_; // the frames of the section being played
    uint32_t frame_ = 0;
    FrameInput input_;
    std::unique_ptr<SimulationState> state_; // the replay's simulation while swapped out
    bool started_ = false;
    bool done_ = false;
    std::string error_;
    GhostTrack track_;
};

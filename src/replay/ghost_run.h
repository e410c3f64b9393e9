#pragma once

#include "replay/replay_runner.h"
#include "turning/ghost_track.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Plays a recorded game over again beside the game being played, a slice at a time, up
// to the end of one of its levels, and keeps the wood of that level's pieces as a
// GhostTrack. It plays on a simulation of its own, silently: the game being played goes
// on exactly as without it.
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

    // Plays on for at most `max_steps` recorded steps. Returns whether the run is over:
    // the level is in whole, or the replay failed.
    bool advance(int64_t max_steps);

    bool done() const { return done_; }
    bool failed() const { return !error_.empty(); }
    // Why the replay gives no track.
    const std::string& error() const { return error_; }
    // The level's wood as far as it is played; whole once done().
    const GhostTrack& track() const { return track_; }
    int32_t level() const { return level_; }

  private:
    void record_moment();
    void give_up(const std::string& reason);

    int32_t level_ = 0;
    // The replay being played; let go once the level is in, so that only the track stays.
    std::unique_ptr<ReplayRunner> run_;
    bool done_ = false;
    std::string error_;
    GhostTrack track_;
};

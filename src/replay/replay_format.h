#pragma once

#include "turning/step_input.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// The replay file: a game recorded as its step records, level by level.
//
//   header   "KVREPLAY", format version (u16), game version (u8 length + bytes), tables
//            hash (u64), seed (u64), start time (i64, seconds since 1970 UTC), and from
//            version 2 on a flags byte (1: the game's time was paced by KARVELON_FIXED_DT)
//   levels   'L', level index (u8), steps (u32), data size (u32), packed size (u32),
//            the steps delta-coded and packed with zlib, how the level ended (u8: 0 over,
//            1 the game was closed in it), money after it (i32), score state hash (u64)
//   end      'E', how the game ended (u8: 0 at its end, 1 closed), final money (i32),
//            CRC-32 of every byte before it (u32)
//
// Integers are little-endian. Version 1 recorded frames, each with its own time; version 2
// records fixed steps and no time at all, so no replay can choose its steps. README.md
// describes the step coding.

constexpr char replay_magic[8] = {'K', 'V', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr uint16_t replay_format_version = 2;
// The header flag of a game whose time was paced by the test seam, not by a clock.
constexpr uint8_t replay_paced = 0x01;

// A damaged or impossible replay. The message says what and, where it can, at which
// level and step.
class ReplayError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Appends one step to a level's data, coded against the step before it (`previous`,
// updated to this one). The first step of a level is coded against a default record.
void encode_step(std::vector<uint8_t>& out, const StepInput& step, StepInput& previous);

// Reads steps back from a level's data, in order, in the file's format version.
class StepDecoder {
  public:
    StepDecoder(const uint8_t* data, size_t size, uint16_t format_version);
    // Decodes the next step into `step` (against the one before); throws ReplayError on a
    // step that is cut short or cannot come from a player.
    void next(StepInput& step);
    bool at_end() const { return p_ == end_; }
    // Bytes of the data not yet decoded.
    size_t remaining() const { return static_cast<size_t>(end_ - p_); }

  private:
    const uint8_t* p_;
    const uint8_t* end_;
    uint16_t version_;
    StepInput previous_;
};

enum class LevelEnd : uint8_t { over = 0, closed = 1 };
enum class GameEnd : uint8_t { finished = 0, closed = 1 };

struct LevelSection {
    int32_t level = 0;         // index in the level table
    uint32_t steps = 0;        // steps (frames, in version 1)
    std::vector<uint8_t> data; // the steps, unpacked
    LevelEnd end = LevelEnd::over;
    int32_t money = 0;
    uint64_t state_hash = 0;
};

struct ReplayFile {
    uint16_t format_version = replay_format_version;
    std::string game_version;
    uint64_t tables_hash = 0;
    uint64_t seed = 0;
    int64_t start_time = 0;
    bool paced = false; // the game's time was paced by KARVELON_FIXED_DT
    std::vector<LevelSection> levels;
    GameEnd end = GameEnd::finished;
    int32_t final_money = 0;
};

// What a reader accepts at most, so that no file can make it allocate or work without end.
struct ReplayReadLimits {
    size_t max_unpacked_bytes = 32u << 20; // all levels' step data together
    uint64_t max_steps = 1u << 22;         // the whole game: almost six hours of steps
};

// The file's bytes. Levels' step data are packed with zlib here.
std::vector<uint8_t> write_replay(const ReplayFile& replay);

// Reads a whole file from its bytes; throws ReplayError naming what is wrong. Checks the
// structure and the limits; whether the game plays out as recorded is the runner's.
ReplayFile read_replay(const uint8_t* data, size_t size, const ReplayReadLimits& limits = {});

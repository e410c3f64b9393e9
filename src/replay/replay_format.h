#pragma once

#include "turning/frame_input.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// The replay file: a game recorded as its input records, level by level.
//
//   header   "KVREPLAY", format version (u16), game version (u8 length + bytes), tables
//            hash (u64), seed (u64), start time (i64, seconds since 1970 UTC)
//   levels   'L', level index (u8), frames (u32), data size (u32), packed size (u32),
//            the frames delta-coded and packed with zlib, how the level ended (u8: 0 over,
//            1 the game was closed in it), money after it (i32), score state hash (u64)
//   end      'E', how the game ended (u8: 0 at its end, 1 closed), final money (i32),
//            CRC-32 of every byte before it (u32)
//
// Integers are little-endian. README.md describes the frame coding.

constexpr char replay_magic[8] = {'K', 'V', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr uint16_t replay_format_version = 1;

// A damaged or impossible replay. The message says what and, where it can, at which
// level and frame.
class ReplayError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Appends one frame to a level's data, coded against the frame before it (`previous`,
// updated to this one). The first frame of a level is coded against a default record.
void encode_frame(std::vector<uint8_t>& out, const FrameInput& frame, FrameInput& previous);

// Reads frames back from a level's data, in order.
class FrameDecoder {
  public:
    FrameDecoder(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    // Decodes the next frame into `frame` (against the one before); throws ReplayError on a
    // frame that is cut short or cannot come from a player.
    void next(FrameInput& frame);
    bool at_end() const { return p_ == end_; }
    // Bytes of the data not yet decoded.
    size_t remaining() const { return static_cast<size_t>(end_ - p_); }

  private:
    const uint8_t* p_;
    const uint8_t* end_;
    FrameInput previous_;
};

enum class LevelEnd : uint8_t { over = 0, closed = 1 };
enum class GameEnd : uint8_t { finished = 0, closed = 1 };

struct LevelSection {
    int32_t level = 0;          // index in the level table
    uint32_t frames = 0;
    std::vector<uint8_t> data;  // the frames, unpacked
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
    std::vector<LevelSection> levels;
    GameEnd end = GameEnd::finished;
    int32_t final_money = 0;
};

// What a reader accepts at most, so that no file can make it allocate or work without end.
struct ReplayReadLimits {
    size_t max_unpacked_bytes = 32u << 20; // all levels' frame data together
    uint64_t max_frames = 1u << 20;        // the whole game
};

// The file's bytes. Levels' frame data are packed with zlib here.
std::vector<uint8_t> write_replay(const ReplayFile& replay);

// Reads a whole file from its bytes; throws ReplayError naming what is wrong. Checks the
// structure and the limits; whether the game plays out as recorded is the verifier's.
ReplayFile read_replay(const uint8_t* data, size_t size, const ReplayReadLimits& limits = {});

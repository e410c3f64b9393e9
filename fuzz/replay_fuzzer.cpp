// A replay file, read and re-run by the verifier with small limits. The first byte picks
// the form: 0, the rest is a whole file (of either format); otherwise the rest is the step
// data of level 1, cut at its last whole step and wrapped into a file with a true
// checksum, so that the step decoder and the simulation behind it are reached.
#include "fuzz_support.h"
#include "replay/replay_format.h"
#include "replay/verifier.h"
#include "turning/play_frame.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    VerifyLimits limits;
    limits.read.max_steps = 16384;
    limits.read.max_unpacked_bytes = 1 << 20;
    limits.max_cpu_seconds = 5;
    std::vector<uint8_t> file;
    if (data[0] == 0) {
        file.assign(data + 1, data + size);
    } else {
        LevelSection level;
        level.level = data[0] == 1 ? 0 : data[0] % 7;
        level.end = (data[0] & 0x80) ? LevelEnd::over : LevelEnd::closed;
        StepDecoder decoder(data + 1, size - 1, replay_format_version);
        StepInput step;
        size_t whole = 0;
        try {
            while (!decoder.at_end() && level.steps < limits.read.max_steps) {
                decoder.next(step);
                whole = size - 1 - decoder.remaining();
                ++level.steps;
            }
        } catch (const ReplayError&) {
        }
        level.data.assign(data + 1, data + 1 + whole);
        ReplayFile replay;
        replay.game_version = "fuzz";
        replay.tables_hash = tables_hash();
        replay.seed = data[0];
        replay.levels.push_back(level);
        replay.end = GameEnd::closed;
        file = write_replay(replay);
    }
    const VerifyResult result = verify_replay(file.data(), file.size(), limits);
    FUZZ_EXPECT(result.ok || !result.message.empty());
    FUZZ_EXPECT(!result.ok || result.message.empty());
    FUZZ_EXPECT(result.ok == (result.fault == ReplayFault::none));
    return 0;
}

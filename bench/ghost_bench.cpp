// The best run played over again beside a level: the whole of the automated player's game
// up to the end of a level, in the slices the game plays each frame (256 recorded steps,
// then a look at the clock), against verifying the whole game in the same run. The game
// gives the ghost 3 ms a frame; the longest slice says whether one slice can overrun it.
#include "replay/ghost_run.h"
#include "replay/verifier.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace {

std::vector<uint8_t> golden() {
    std::ifstream in(KARVELON_GOLDEN_REPLAY, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    if (bytes.empty())
        throw std::runtime_error("no golden replay at " KARVELON_GOLDEN_REPLAY);
    return bytes;
}

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// The yardstick: the verifier plays the same game whole.
void BM_VerifyWholeGame(benchmark::State& state) {
    const std::vector<uint8_t> bytes = golden();
    for (auto _ : state) {
        const VerifyResult r = verify_replay(bytes.data(), bytes.size());
        if (!r.ok)
            state.SkipWithError(r.message.c_str());
    }
}
BENCHMARK(BM_VerifyWholeGame)->Unit(benchmark::kMillisecond);

// The ghost of a level (0: the first, 5: the last, which plays the whole game), slice by
// slice as the game plays it.
void BM_GhostOfLevel(benchmark::State& state) {
    const std::vector<uint8_t> bytes = golden();
    const int32_t level = static_cast<int32_t>(state.range(0));
    double longest_slice = 0;
    int64_t slices = 0, longest_at = 0;
    size_t profiles = 0;
    for (auto _ : state) {
        GhostRun ghost(bytes.data(), bytes.size(), level);
        slices = 0;
        for (bool over = false; !over; ++slices) {
            // CPU time of this thread: the machine's other work does not count.
            const double start = thread_cpu_ms();
            over = ghost.advance(256); // the game's steps between looks at the clock
            const double took = thread_cpu_ms() - start;
            if (took > longest_slice) {
                longest_slice = took;
                longest_at = slices;
            }
        }
        if (!ghost.done())
            state.SkipWithError(ghost.error().c_str());
        profiles = ghost.track().profiles.size();
    }
    state.counters["slices"] = static_cast<double>(slices);
    state.counters["longest_slice_cpu_ms"] = longest_slice;
    state.counters["longest_slice_at"] = static_cast<double>(longest_at);
    state.counters["kept_profiles_kB"] =
        static_cast<double>(profiles * sizeof(GhostProfile)) / 1024;
}
BENCHMARK(BM_GhostOfLevel)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);

} // namespace

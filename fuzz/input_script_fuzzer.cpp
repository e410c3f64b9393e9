// Timed input scripts (KARVELON_SCRIPT): read from a file by start_input_script, then every
// event pushed into SDL's queue as the frames pass, and drained again.
#include "fuzz_support.h"
#include "platform/input_script.h"

#include <SDL.h>
#include <stdexcept>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Events only: the script's screenshots are never taken here, and no window is opened.
    FUZZ_EXPECT(SDL_Init(SDL_INIT_EVENTS) == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryFile file("script.txt");
    file.write(as_text(data, size));
    try {
        start_input_script(file.path());
        // Frame 0's events went with the start; jump to the last frame for all the others.
        input_script.frame = UINT32_MAX - 1;
        advance_input_script();
    } catch (const std::runtime_error&) {
        // A line that does not read, or more events at once than SDL's queue holds.
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (size_t i = 1; i < input_script.events.size(); ++i)
        FUZZ_EXPECT(input_script.events[i - 1].frame <= input_script.events[i].frame);
    input_script = InputScriptState{};
    return 0;
}

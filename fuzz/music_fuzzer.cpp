// Music: an Ogg Vorbis track streamed by play_music and pulled frame by frame through the
// mixer, as the audio callback does, long enough for a short track to loop many times.
#include "audio/mixer.h"
#include "audio/music.h"
#include "fuzz_support.h"
#include "resources/settings.h"
#include "vorbisfile_leak.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    load_pack_of({{"music.ogg", std::string(as_text(data, size))}});
    music_enabled = true;
    try {
        play_music("music.ogg");
    } catch (const std::runtime_error&) {
        FUZZ_EXPECT(!music_state.track);
        return 0;
    }
    int16_t stream[2 * 1024];
    for (int buffer = 0; buffer < 4 && music_state.track; ++buffer)
        mix_audio(stream, 1024);
    stop_music();
    FUZZ_EXPECT(!music_state.track);
    return 0;
}

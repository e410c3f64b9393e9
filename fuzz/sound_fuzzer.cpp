// Sound effects: a whole Ogg Vorbis asset decoded by load_sound from a one-asset pack, then
// mixed the way the audio callback mixes it.
#include "audio/load_sound.h"
#include "audio/mixer.h"
#include "fuzz_support.h"
#include "vorbisfile_leak.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    load_pack_of({{"sound.ogg", std::string(as_text(data, size))}});
    Sound sound;
    try {
        load_sound(sound, "sound.ogg");
    } catch (const std::runtime_error&) {
        FUZZ_EXPECT(sound.samples.empty() && sound.channels == 0);
        return 0;
    }
    FUZZ_EXPECT(sound.samples.empty() ? sound.channels == 0 : sound.channels > 0);

    // Twice through the sound, whatever its channels and length.
    mixer = MixerState{};
    play_sound(sound, 1);
    int16_t stream[2 * 1024];
    mix_audio(stream, 1024);
    stop_all_sounds();
    return 0;
}

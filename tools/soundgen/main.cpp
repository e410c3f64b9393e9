// soundgen: synthesises every sound effect and music track of the game and writes them
// as Ogg Vorbis files. Usage: soundgen OUTPUT_DIR [NAME...] (all sounds when no name).

#include "effects.h"
#include "music.h"
#include "ogg_writer.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <string>

namespace {

using namespace soundgen;

struct SoundSpec {
    const char* name;
    Audio (*make)();
    float quality;
};

// Music at a lower quality: it is long, and the pack must stay small.
constexpr SoundSpec sound_table[] = {
    {"motor.ogg", motor_loop, 0.4f},
    {"cutting.ogg", cutting_loop, 0.4f},
    {"sanding.ogg", sanding_loop, 0.4f},
    {"lightsaberhit.ogg", lightsaber_hit_loop, 0.4f},
    {"lightsaberalways.ogg", lightsaber_always_loop, 0.4f},
    {"overheated.ogg", overheated_sound, 0.4f},
    {"heatwarning.ogg", heat_warning_sound, 0.4f},
    {"explosion.ogg", explosion_sound, 0.4f},
    {"buy.ogg", buy_sound, 0.4f},
    {"coin.ogg", coin_sound, 0.4f},
    {"awwyeah.ogg", awwyeah_sound, 0.4f},
    {"hayjoo.ogg", hayjoo_sound, 0.4f},
    {"lobby.ogg", lobby_music, 0.3f},
    {"trelkpop.ogg", trelkpop_music, 0.3f},
    {"talttapop.ogg", talttapop_music, 0.3f},
    {"lightsaberpop.ogg", lightsaberpop_music, 0.3f},
};
static_assert(std::size(sound_table) == 16, "12 effects and 4 music tracks");

// A fixed serial number per file, taken from its name.
int serial_for(const char* name) {
    uint32_t hash = 2166136261u;
    for (const char* p = name; *p != '\0'; ++p) {
        hash = (hash ^ static_cast<uint8_t>(*p)) * 16777619u;
    }
    return static_cast<int>(hash & 0x7fffffff);
}

bool in_table(const char* name) {
    for (const SoundSpec& spec : sound_table) {
        if (std::strcmp(spec.name, name) == 0) {
            return true;
        }
    }
    return false;
}

bool wanted(const char* name, int argc, char** argv) {
    if (argc <= 2) {
        return true;
    }
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: soundgen OUTPUT_DIR [NAME...]\n");
        return 2;
    }
    // A name that is no sound would otherwise make a run that writes nothing and succeeds.
    for (int i = 2; i < argc; ++i) {
        if (!in_table(argv[i])) {
            std::fprintf(stderr, "soundgen: no sound is named %s\n", argv[i]);
            return 2;
        }
    }
    try {
        const std::string dir = argv[1];
        for (const SoundSpec& spec : sound_table) {
            if (!wanted(spec.name, argc, argv)) {
                continue;
            }
            const Audio audio = spec.make();
            write_ogg_vorbis(dir + "/" + spec.name, audio, spec.quality, serial_for(spec.name),
                             spec.name);
            std::printf("soundgen: %s, %d channel(s), %.2f s\n", spec.name, audio.channels,
                        static_cast<double>(audio.frames()) / sample_rate);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soundgen: %s\n", e.what());
        return 1;
    }
    return 0;
}

// The settings file in the player's home: read, written back and read again.
#include "fuzz_support.h"
#include "resources/settings.h"

#include <filesystem>
#include <fstream>

namespace {
std::string home;

void remove_home() {
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

void write_settings_file(std::string_view bytes) {
    std::ofstream out(home + "/.trelk.cfg", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    FUZZ_EXPECT(out.good());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A home of the harness's own, in memory where the machine has a tmpfs for it.
    std::string pattern = std::filesystem::is_directory("/dev/shm")
                              ? "/dev/shm/karvelon-fuzz-XXXXXX"
                              : "/tmp/karvelon-fuzz-XXXXXX";
    FUZZ_EXPECT(::mkdtemp(pattern.data()) != nullptr);
    home = pattern;
    std::atexit(remove_home);
    ::setenv("HOME", home.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    write_settings_file(as_text(data, size));
    music_enabled = true;
    load_settings();
    bool loaded = music_enabled;

    // What was read is what is written: saved and read again, the setting stays.
    save_settings();
    music_enabled = !loaded;
    load_settings();
    FUZZ_EXPECT(music_enabled == loaded);
    return 0;
}

// The pack file as a whole: its text index, then every asset the index names, read through
// the same cursor calls the game's loaders use.
#include "fuzz_support.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryFile file("Karvelon.dat");
    file.write(as_text(data, size));
    try {
        load_pack_index(file.path());
    } catch (const std::runtime_error& e) {
        // Only an index without a single asset is refused.
        FUZZ_EXPECT(std::string(e.what()) == "The pack file " + file.path() + " holds no index" ||
                    std::string(e.what()) ==
                        "The pack file " + file.path() + " holds no index (it is empty)");
        return 0;
    }

    char chunk[4096];
    for (const auto& [name, location] : pack.pack_index) {
        PackEntry entry = pack_open(name);
        FUZZ_EXPECT(entry.offset == location.offset && entry.size == location.size);
        try {
            // An index may claim up to 4 GiB past the end of a small file: the read that
            // reaches the end of the file fails, so this loop ends with the file.
            uint32_t total = 0;
            while (uint32_t n = pack_read(entry, chunk, sizeof chunk)) {
                total += n;
                FUZZ_EXPECT(n <= sizeof chunk && pack_tell(entry) == total);
            }
            FUZZ_EXPECT(total == entry.size);
            pack_seek(entry, entry.size / 2);
            pack_read(entry, chunk, 1);
        } catch (const std::runtime_error& e) {
            // The error names the pack and the asset.
            FUZZ_EXPECT(std::string(e.what()).rfind(
                            "Unable to read from pack file " + file.path() + ": " + name, 0) == 0);
        }
        pack_seek(entry, UINT32_MAX);
        FUZZ_EXPECT(pack_tell(entry) == entry.size);
        FUZZ_EXPECT(pack_read(entry, chunk, sizeof chunk) == 0);
    }
    return 0;
}

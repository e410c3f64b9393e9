// PNG pictures, decoded into memory by the game's own decoder from a one-asset pack.
#include "fuzz_support.h"
#include "graphics/png_image.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    load_pack_of({{"picture.png", std::string(as_text(data, size))}});
    Image image;
    try {
        load_image(image, "picture.png");
    } catch (const std::runtime_error&) {
        FUZZ_EXPECT(image.pixels.empty());
        return 0;
    }
    FUZZ_EXPECT(image.channels == 1 || image.channels == 3 || image.channels == 4);
    FUZZ_EXPECT(image.width > 0 && image.height > 0);
    FUZZ_EXPECT(image.pixels.size() ==
                size_t(image.width) * size_t(image.height) * size_t(image.channels));
    return 0;
}

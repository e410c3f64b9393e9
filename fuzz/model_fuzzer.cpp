// OBJ models and their MTL material libraries, read by the game's own model reader (the
// half of loading that comes before the GL). The input is the OBJ text, then a NUL byte,
// then the text of the material library "model.mtl" that the OBJ may name.
#include "fuzz_support.h"
#include "graphics/model_reader.h"

#include <cmath>
#include <stdexcept>

namespace {
// Stands in for load_texture: the name of a texture is all the reader hands on (a name
// that holds a NUL byte reaches the pack cut short, and the pack does not find it).
GLuint texture_stand_in(const char* name) {
    FUZZ_EXPECT(name != nullptr);
    return 7;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input = as_text(data, size);
    size_t split = input.find('\0');
    std::string obj(input.substr(0, split));
    std::string mtl(split == std::string_view::npos ? "" : input.substr(split + 1));
    load_pack_of({{"model.obj", obj}, {"model.mtl", mtl}});

    Model model;
    try {
        read_model(model, "model.obj", texture_stand_in);
    } catch (const std::runtime_error&) {
        // Only the pack can fail the reader: a library the pack does not hold.
        return 0;
    }
    for (const auto& [name, group] : model.groups) {
        FUZZ_EXPECT(!name.empty() && name == group.name);
        FUZZ_EXPECT(group.triangle_count == int(group.triangles.size()));
        FUZZ_EXPECT(group.texture == no_texture || group.texture == 7);
        int clustered = 0;
        for (const GroupLight& light : group.lights) {
            FUZZ_EXPECT(light.count > 0);
            clustered += light.count;
        }
        FUZZ_EXPECT(group.lights.empty() || clustered == group.triangle_count);
    }
    return 0;
}

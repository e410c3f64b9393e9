/*
 * Loads a model through the reader, then finishes each group. It uploads the group's triangles
 * into its vertex buffer and keeps an x, y, z, u, v copy of the corners of textured groups for
 * choosing the filter. It then frees the triangles and turns the summed light data into averages.
 * All of this is done on a local model that is moved in at the end.
 */
#include "graphics/model_reader.h"

#include <cstdio>
#include <utility>

void load_material_library(Model& model, const char* name) {
    read_material_library(model, name, load_texture);
}

void load_model(Model& model, const char* name) {
    // Built aside and swapped in whole: a missing or damaged asset leaves the old model as
    // it was.
    Model loaded;
    read_model(loaded, name, load_texture);

    // The triangles go to the GL once and are dropped.
    for (auto& [material, group] : loaded.groups) {
        if (group.triangle_count == 0)
            continue;
        group.buffer.upload(group.triangles.data(), group.triangles.size() * sizeof(ModelTriangle));
        if (group.texture != no_texture) {
            // Three corners of five floats each: 15 floats per triangle.
            group.texel_corners.reserve(group.triangles.size() * 15);
            for (const ModelTriangle& t : group.triangles)
                for (const ModelVertex& c : t.corners)
                    group.texel_corners.insert(
                        group.texel_corners.end(),
                        {c.position.x, c.position.y, c.position.z, c.u, c.v});
        }
        group.triangles.clear();
        group.triangles.shrink_to_fit();
    }
    // upload leaves each group's buffer bound, so the array buffer is unbound before anything else
    // draws.
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    std::printf("loaded %s\n", name);
    std::printf("  %d groups\n", static_cast<int>(loaded.groups.size()));
    for (auto& [material, group] : loaded.groups) {
        if (group.lights.empty())
            continue;
        int n = static_cast<int>(group.lights.size());
        // bloom becomes the strength per light: for example 2.0 over 4 lights gives 0.5, and each
        // light's RGB is then the diffuse colour times 0.5, with the diffuse alpha kept.
        group.bloom /= float(n);
        std::printf("  %s: %d lights, %.2f\n", material.c_str(), n, double(group.bloom));
        for (GroupLight& light : group.lights) {
            light.colour[0] = group.bloom * group.diffuse[0];
            light.colour[1] = group.bloom * group.diffuse[1];
            light.colour[2] = group.bloom * group.diffuse[2];
            light.colour[3] = group.diffuse[3];
            // Turns the sum of centroids into their mean: three summed centroids are scaled by
            // 1/3.
            light.position = light.position * (1.0f / float(light.count));
        }
    }
    model = std::move(loaded);
}

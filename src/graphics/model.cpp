/*
 * Draws loaded models, with one vertex buffer per group holding its triangles as 32-byte
 * ModelVertex records. draw_model takes the screen view once and hands it to every group. Each
 * group picks lighting, texture and material by whether it is textured or glowing, then binds its
 * buffer and draws through byte offsets into it. The array buffer is unbound at the end, because
 * the client-array routines in draw.cpp need no buffer bound.
 */
#include "graphics/model.h"

#include "graphics/gl_scope.h"
#include "graphics/texture_filter.h"

#include <cstddef>
#include <stdexcept>
#include <utility>

void VertexBuffer::upload(const void* bytes, size_t size) {
    // The first upload generates the name; later ones reuse it and replace the data.
    if (!name_.valid()) {
        GLuint name = 0;
        glGenBuffers(1, &name);
        name_.reset(name);
    }
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), bytes, GL_STATIC_DRAW);
}

namespace {

constexpr float grey_specular[4] = {0.4f, 0.4f, 0.4f, 1};
constexpr float no_specular[4] = {0, 0, 0, 1};

// The triangles of the bound buffer through the 32-byte layout.
void draw_bound_triangles(int triangle_count) {
    constexpr GLsizei stride = sizeof(ModelVertex);
    // While a buffer is bound the pointer arguments are byte offsets into it, so a null base turns
    // offsetof values into such offsets.
    const char* base = nullptr; // offsets into the bound buffer
    ClientArrays arrays;
    arrays.enable(GL_VERTEX_ARRAY);
    arrays.enable(GL_NORMAL_ARRAY);
    arrays.enable(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, base + offsetof(ModelVertex, position));
    glNormalPointer(GL_FLOAT, stride, base + offsetof(ModelVertex, normal));
    glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(ModelVertex, u));
    glDrawArrays(GL_TRIANGLES, 0, 3 * triangle_count);
}

void draw_group(const Group& group, const ScreenView& view) {
    EnabledCaps caps;
    if (group.texture != no_texture) {
        caps.enable(GL_LIGHTING);
        caps.enable(GL_TEXTURE_2D);
        // texel_corners holds x, y, z, u, v per corner, so the stride is 5 with u at 3; the filter
        // chosen is kept per group.
        filter_for_view(group.texture, view, group.texel_corners.data(), 5, 3,
                        static_cast<int>(group.texel_corners.size() / 5), &group.filter_choice);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, default_diffuse);
    } else if (group.bloom <= bloom_threshold) {
        caps.enable(GL_LIGHTING);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, group.diffuse);
    }
    // A glowing group switches nothing on: unlit, in the current colour.
    if (group.spec)
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, grey_specular);
    glBindBuffer(GL_ARRAY_BUFFER, group.buffer.name());
    draw_bound_triangles(group.triangle_count);
    // Setting the specular back to black keeps later groups without spec from inheriting the
    // highlight.
    if (group.spec)
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, no_specular);
}

} // namespace

void draw_model(const Model& model) {
    const ScreenView view = current_screen_view();
    for (const auto& [name, group] : model.groups)
        if (group.triangle_count != 0)
            draw_group(group, view);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

Group* find_group(Model& model, const std::string& name) {
    auto it = model.groups.find(name);
    if (it == model.groups.end())
        throw std::runtime_error("Model " + model.name + " has no group " + name);
    return &it->second;
}

void set_model_alpha(Model& model, float alpha) {
    for (auto& [name, group] : model.groups)
        group.diffuse[3] = alpha;
}

void destroy_model(Model& model) {
    model.groups.clear(); // each group's buffer deletes itself
}

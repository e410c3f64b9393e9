#pragma once

#include "graphics/init_gl.h"
#include "graphics/lights.h"
#include "graphics/model.h"
#include "graphics_fixture.h"
#include "platform/window.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// The fixed GL state the game sets at start-up for lit drawing: light 0 on, no ambient
// light anywhere, normals normalised, a shininess of 70.
inline void set_start_up_lighting() {
    keep_gl_libraries_loaded(); // no driver leaks reported at exit
    set_fixed_gl_state();
    for (int i = 1; i < 8; ++i)
        glDisable(GL_LIGHT0 + GLenum(i));
    light_state = LightState{};
}

// Installs a pack with the model "m.obj" and the other assets, and loads the model.
inline void load_fixture_model(Model& model, const std::string& obj,
                               std::vector<std::pair<std::string, std::string>> assets = {}) {
    assets.emplace_back("m.obj", obj);
    install_pack(assets);
    load_model(model, "m.obj");
}

// The vertices a group's buffer holds.
inline std::vector<ModelVertex> buffer_vertices(const Group& group) {
    std::vector<ModelVertex> vertices(size_t(group.triangle_count) * 3);
    glBindBuffer(GL_ARRAY_BUFFER, group.buffer.name());
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertices.size() * sizeof(ModelVertex)),
                       vertices.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return vertices;
}

#pragma once

#include "base/unique_handle.h"
#include "base/vec3.h"
#include "graphics/gl.h"
#include "graphics/texture.h"
#include "graphics/texture_filter.h"

#include <map>
#include <string>
#include <vector>

// One corner of a model triangle: the 32-byte layout of the lit vertex arrays.
struct ModelVertex {
    vec3 position;
    vec3 normal; // as the file gives it; GL_NORMALIZE is on
    float u = 0, v = 0;
};
static_assert(sizeof(ModelVertex) == 32);

struct ModelTriangle {
    ModelVertex corners[3];
};
static_assert(sizeof(ModelTriangle) == 96);

// One point light of a glowing group.
struct GroupLight {
    float colour[4] = {0, 0, 0, 0};
    vec3 position; // while loading the sum of the cluster's centroids, then their mean
    int count = 0; // triangles in the cluster
};

// A GL buffer name, deleted with its owner.
struct GlBufferTraits {
    using Value = GLuint;
    static constexpr GLuint empty = 0;
    static void release(GLuint name) { glDeleteBuffers(1, &name); }
};

// A GL vertex buffer object, deleted with its owner.
class VertexBuffer {
  public:
    // Generates the buffer if needed, binds it as GL_ARRAY_BUFFER and uploads the bytes.
    void upload(const void* bytes, size_t size);
    GLuint name() const { return name_; }

  private:
    UniqueHandle<GlBufferTraits> name_;
};

constexpr float default_diffuse[4] = {1, 1, 1, 1};

// A group whose bloom is above this glows (drawn unlit); from this strength on its faces
// gather into lights.
constexpr float bloom_threshold = 0.001f;

// The triangles of one material, with the material itself.
struct Group {
    float diffuse[4] = {1, 1, 1, 1}; // "Kd" with alpha 1; set_model_alpha changes the alpha
    VertexBuffer buffer;             // the triangles; valid when triangle_count > 0
    GLuint texture = no_texture;     // "map_Kd"; not owned (textures live as long as the process)
    int triangle_count = 0;
    std::string name;
    float bloom = 0;                      // glow strength; after loading the strength per light
    bool spec = false;                    // a grey specular highlight
    std::vector<ModelTriangle> triangles; // only while loading
    // A textured group's corners as x, y, z, u, v, for choosing its texture's filter, and
    // the filter chosen for the last view it was drawn in.
    std::vector<float> texel_corners;
    mutable FilterChoice filter_choice;
    vec3 centre; // 0.3333 x the sum of the face corners / triangle count
    std::vector<GroupLight> lights;
};

// A model: its groups by material name, drawn and lit in that (byte-wise) order.
struct Model {
    std::string name; // the asset it was loaded from
    std::map<std::string, Group> groups;
};

// Reads the OBJ asset `name` from the pack into the model, replacing what it held.
// Prints "loaded <name>", the group count and one line per glowing group.
void load_model(Model& model, const char* name);

// Reads the MTL asset `name` and adds each material the model has no group for yet.
void load_material_library(Model& model, const char* name);

// Draws every group with triangles at the current modelview matrix: textured and lit,
// lit in its diffuse colour, or (glowing) unlit in the current colour. A texture is
// minified trilinearly only where the view shrinks it (see texture_filter.h).
void draw_model(const Model& model);

// The group of that material. Raises "Model <model> has no group <name>" when there is none.
Group* find_group(Model& model, const std::string& name);

// The diffuse alpha of every group (shows on untextured, non-glowing groups when blending).
void set_model_alpha(Model& model, float alpha);

// Deletes the model's buffers and empties it.
void destroy_model(Model& model);

#pragma once

#include <map>
#include <string>
#include <vector>

// Models are built from triangles grouped by material and written as OBJ + MTL in the
// game's dialect: triangles only, one "usemtl" run per material, "Kd", "map_Kd", "spec"
// and "bloom".
struct V3 {
    float x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 operator*(V3 a, float k) {
    return {a.x * k, a.y * k, a.z * k};
}
float dot(V3 a, V3 b);
V3 cross3(V3 a, V3 b);
V3 unit(V3 a);

struct Vertex {
    V3 p;
    V3 n;
    float u = 0, t = 0; // texture coordinates; t runs down the picture
};

struct Material {
    float r = 1, g = 1, b = 1;
    std::string texture; // "map_Kd" picture, empty for none
    bool spec = false;
    float bloom = 0;
};

inline Material plain(float r, float g, float b) {
    return {r, g, b, "", false, 0};
}
inline Material shiny(float r, float g, float b) {
    return {r, g, b, "", true, 0};
}
inline Material glowing(float r, float g, float b, float bloom) {
    return {r, g, b, "", false, bloom};
}
inline Material textured(const char* picture) {
    return {1, 1, 1, picture, false, 0};
}

class Mesh {
  public:
    void material(const std::string& name, const Material& m);
    // Triangle with per-vertex normals; the winding is made to agree with the normals,
    // so the face is seen from the side they point to (back faces are culled).
    void triangle(const std::string& mat, Vertex a, Vertex b, Vertex c);
    // Quad a b c d (in order around it), flat normal n; uv of the corners given.
    void quad(const std::string& mat, V3 a, V3 b, V3 c, V3 d, V3 n, const float uv[8]);
    // A flat rectangle origin + s*du + t*dv (s, t in 0..1) split into nu x nv cells,
    // facing n, textured in world units: u = s*|du|/scale, t = t*|dv|/scale.
    void panel(const std::string& mat, V3 origin, V3 du, V3 dv, V3 n, int nu, int nv, float scale);
    // A box with bevelled edges (bevel 0: sharp), faces outwards; textured per face in
    // world units of the given scale.
    void box(const std::string& mat, V3 lo, V3 hi, float bevel = 0, float scale = 50);
    // A body of revolution about the line through origin along axis; profile holds
    // (distance along the axis, radius) pairs; segments around. Normals smooth around
    // and along, except at creases sharper than 40 degrees.
    void lathe(const std::string& mat, V3 origin, V3 axis, const std::vector<float>& profile,
               int segments, float tex_scale = 10, float phase = 0);
    // A cylinder from a to b.
    void tube(const std::string& mat, V3 a, V3 b, float radius, int segments, bool caps = true);

    size_t triangle_count() const;
    // Writes name.obj (with "mtllib name.mtl") and name.mtl into dir.
    void write(const std::string& dir, const std::string& name) const;

  private:
    std::map<std::string, Material> materials_;
    std::map<std::string, std::vector<Vertex>> triangles_;
};

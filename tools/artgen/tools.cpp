// The seven tool models, each in the tool's own frame: the cutting edge lies along x at
// y = 10 (the game draws the steel wedge from y = 0 to the edge for the chisels), the
// handle reaches back towards negative y, z is up.
#include "artgen.h"
#include "mesh.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float pi = std::numbers::pi_v<float>;
const V3 back{0, -1, 0}; // along the handle

void common(Mesh& m) {
    m.material("steel", shiny(0.72f, 0.74f, 0.78f));
    m.material("brass", shiny(0.90f, 0.68f, 0.30f));
}

// A chisel: a tang behind the wedge, a ferrule, and a turned handle of the given wood.
void chisel(Mesh& m, float tang, float ferrule, float length, float girth, const char* wood,
            const char* ring) {
    m.box("steel", {-0.6f, -tang - 0.5f, -0.22f}, {0.6f, 0.2f, 0.22f}, 0.08f);
    m.lathe(ring, {0, -tang, 0}, back,
            {0, 0, 0, 0.8f * girth, 0.3f, 0.85f * girth, ferrule - 0.3f, 0.85f * girth, ferrule,
             0.8f * girth, ferrule, 0},
            14);
    float s = tang + ferrule;
    std::vector<float> p = {0, 0, 0, 0.75f * girth};
    // Swelling grip, a waist, and a rounded butt.
    const float shape[][2] = {{0.08f, 0.9f},  {0.25f, 1.0f},  {0.45f, 1.08f}, {0.62f, 1.02f},
                              {0.75f, 0.92f}, {0.86f, 0.96f}, {0.94f, 0.86f}, {0.985f, 0.6f}};
    for (auto& q : shape) {
        p.push_back(q[0] * length);
        p.push_back(q[1] * girth);
    }
    p.push_back(length);
    p.push_back(0);
    m.lathe(wood, {0, -s, 0}, back, p, 14, 8);
}

// A ring band on a handle at distance d from the origin along the handle.
void band(Mesh& m, const char* mat, float d, float width, float radius) {
    m.lathe(mat, {0, -d, 0}, back, {0, 0, 0, radius, width, radius, width, 0}, 14);
}

} // namespace

void make_tools(const std::string& dir) {
    {
        Mesh m;
        common(m);
        m.material("beech", textured("beech.png"));
        chisel(m, 3.5f, 1.6f, 16, 1.1f, "beech", "brass");
        m.write(dir, "basic");
    }
    {
        Mesh m;
        common(m);
        m.material("walnut", textured("walnut.png"));
        chisel(m, 4.5f, 2.2f, 18, 1.12f, "walnut", "brass");
        band(m, "brass", 4.5f + 2.2f + 15, 0.8f, 1.16f);
        m.write(dir, "pro");
    }
    {
        Mesh m;
        common(m);
        m.material("ebony", shiny(0.09f, 0.08f, 0.08f));
        m.material("gold", shiny(1.0f, 0.80f, 0.32f));
        chisel(m, 5, 2.6f, 19, 1.15f, "ebony", "gold");
        band(m, "gold", 5 + 2.6f + 6, 0.7f, 1.25f);
        band(m, "gold", 5 + 2.6f + 17.8f, 0.9f, 0.98f);
        m.write(dir, "ultimate");
    }
    {
        // Samurai's revenge: a round guard, a wrapped grip and a pommel.
        Mesh m;
        common(m);
        m.material("gold", shiny(1.0f, 0.78f, 0.30f));
        m.material("wrap", plain(0.14f, 0.10f, 0.22f));
        m.material("silk", plain(0.90f, 0.86f, 0.74f));
        m.box("steel", {-0.6f, -1.5f, -0.22f}, {0.6f, 0.2f, 0.22f}, 0.08f);
        m.lathe("gold", {0, -1.5f, 0}, back,
                {0, 0, 0, 2.0f, 0.2f, 2.2f, 0.7f, 2.2f, 0.9f, 2.0f, 0.9f, 0}, 16);
        m.lathe("gold", {0, -2.4f, 0}, back, {0, 0, 0, 1.3f, 1.2f, 1.3f, 1.2f, 0}, 12);
        m.lathe("wrap", {0, -3.6f, 0}, back, {0, 0, 0, 1.05f, 16, 1.15f, 16, 0}, 12);
        for (int i = 0; i < 8; ++i) {
            float d = 4.4f + i * 1.9f;
            m.lathe("silk", {0, -d, 0}, back,
                    {0, 0, 0, 1.12f + 0.0065f * d, 0.8f, 1.12f + 0.0065f * d, 0.8f, 0}, 12);
        }
        m.lathe("gold", {0, -19.6f, 0}, back, {0, 0, 0, 1.25f, 1.2f, 1.3f, 1.8f, 0.6f, 2.0f, 0},
                12);
        m.write(dir, "scifi");
    }
    {
        // The lightsaber: a ridged hilt and a glowing blade that is also a light.
        Mesh m;
        common(m);
        m.material("grip", plain(0.10f, 0.10f, 0.11f));
        m.material("saber", glowing(0.45f, 0.85f, 1.0f, 1.2f));
        m.lathe("steel", {0, 0.5f, 0}, back,
                {0, 0, 0, 1.4f, 2.5f, 1.4f, 3, 1.1f, 19, 1.1f, 19.5f, 1.3f, 21, 1.3f, 21.5f, 0},
                14);
        for (int i = 0; i < 6; ++i) {
            band(m, "grip", 6 + i * 2.0f, 1.2f, 1.22f);
        }
        m.box("grip", {-1.6f, -4, 0.6f}, {-0.6f, -2.8f, 1.6f}, 0.2f);
        m.lathe("saber", {0, 0.5f, 0}, {0, 1, 0},
                {0, 0, 0, 0.9f, 13.5f, 0.9f, 14.3f, 0.6f, 14.7f, 0}, 12);
        m.write(dir, "lightsaber");
    }
    {
        // The sanding hand: palm down over the wood, fingers reaching forward, a pad of
        // sandpaper under the palm. The game draws it shifted to y = 10, so its origin is
        // the edge line: the fingertips end there and touch the wood, as a chisel's edge
        // does, and the rest of the hand stays behind it.
        Mesh m;
        m.material("skin", plain(0.92f, 0.76f, 0.60f));
        m.material("sleeve", plain(0.30f, 0.36f, 0.55f));
        m.material("sandpaper", plain(0.70f, 0.50f, 0.28f));
        const V3 o{0, -4.5f, 0}; // the longest finger ends at y = 0
        m.box("skin", o + V3{-3.7f, -8, -1.1f}, o + V3{3.7f, -1, 1.1f}, 1.3f);
        const float fx[] = {-2.7f, -0.9f, 0.9f, 2.7f}, fl[] = {4.0f, 5.2f, 5.4f, 4.6f};
        for (int i = 0; i < 4; ++i) {
            m.lathe("skin", o + V3{fx[i], -1.6f, 0}, {0, 1, 0},
                    {0, 0, 0, 0.82f, fl[i] * 0.5f, 0.76f, fl[i], 0.68f, fl[i] + 0.45f, 0.45f,
                     fl[i] + 0.7f, 0},
                    8);
        }
        m.lathe("skin", o + V3{2.8f, -6.5f, 0}, V3{0.25f, 1, -0.15f},
                {0, 0, 0, 0.9f, 3.5f, 0.75f, 4.2f, 0.45f, 4.4f, 0}, 8);
        m.box("sandpaper", o + V3{-3.3f, -7.6f, -1.5f}, o + V3{3.3f, -1.4f, -0.9f}, 0.1f);
        m.lathe("skin", o + V3{0, -8, 0}, back, {0, 2.4f, 2, 2.1f}, 12);
        m.lathe("sleeve", o + V3{0, -9.5f, 0}, back, {0, 0, 0, 2.9f, 7, 3.2f, 7, 0}, 12);
        m.write(dir, "deadhand");
    }
    {
        // The chainsaw: an orange body with handles, and a guide bar whose lower edge cuts
        // along the edge line.
        Mesh m;
        common(m);
        m.material("body", plain(0.95f, 0.45f, 0.10f));
        m.material("dark", plain(0.12f, 0.12f, 0.13f));
        m.box("body", {-3, -26, -1}, {3, -8, 7}, 1.5f);
        m.box("dark", {-3.3f, -24, -1.5f}, {3.3f, -10, -0.5f}, 0.3f);
        m.tube("dark", {0, -24, 7}, {0, -24, 11}, 0.9f, 8);
        m.tube("dark", {0, -24, 11}, {0, -11, 11}, 0.9f, 8);
        m.tube("dark", {0, -11, 11}, {0, -9, 7}, 0.9f, 8);
        m.tube("dark", {0, -30, 2}, {0, -26, 2}, 1.2f, 8);
        m.box("steel", {-0.3f, -8, 0}, {0.3f, 14, 3.2f}, 0.3f);
        m.lathe("steel", {-0.3f, 14, 1.6f}, {1, 0, 0}, {0, 0, 0, 1.6f, 0.6f, 1.6f, 0.6f, 0}, 12);
        for (int i = 0; i < 12; ++i) {
            float y = -7 + i * 1.8f;
            m.box("dark", {-0.45f, y, -0.35f}, {0.45f, y + 0.9f, 0.15f}, 0.1f);
            m.box("dark", {-0.45f, y, 3.05f}, {0.45f, y + 0.9f, 3.55f}, 0.1f);
        }
        m.write(dir, "chainsaw");
    }
    (void)pi;
}

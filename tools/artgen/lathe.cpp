// The lathe ("trelk"), its turning centres ("akseli") and the tool rest ("support"), in
// the world frame: the lathe axis is the x axis, the piece spans x = -25.6 .. 25.6.
#include "artgen.h"
#include "mesh.h"
#include "shapes.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float bed_top = -22;

void lathe_materials(Mesh& m) {
    m.material("paint", shiny(0.20f, 0.38f, 0.33f)); // green enamel casting
    m.material("steel", shiny(0.66f, 0.68f, 0.71f));
    m.material("iron", shiny(0.16f, 0.16f, 0.17f));
    m.material("brass", shiny(0.88f, 0.66f, 0.30f));
    m.material("switch", plain(0.80f, 0.18f, 0.12f));
    m.material("rubber", plain(0.06f, 0.06f, 0.06f));
}

// A handwheel about the x axis at x, with a rim, three spokes and a knob.
void handwheel(Mesh& m, float x, float radius) {
    std::vector<float> rim;
    const int steps = 8;
    for (int i = 0; i <= steps; ++i) {
        float a = 2 * pi * i / steps;
        rim.push_back(x + 0.9f * std::sin(a));
        rim.push_back(radius + 0.9f * std::cos(a));
    }
    m.lathe("steel", {0, 0, 0}, {1, 0, 0}, rim, 20);
    m.lathe("steel", {x - 1.5f, 0, 0}, {1, 0, 0}, {0, 0, 0, 2.2f, 3, 2.2f, 3, 0}, 12);
    for (int i = 0; i < 3; ++i) {
        float a = 2 * pi * i / 3 + 0.3f;
        m.tube("steel", {x, 1.5f * std::cos(a), 1.5f * std::sin(a)},
               {x, radius * std::cos(a), radius * std::sin(a)}, 0.55f, 6, false);
    }
    float a = 0.3f;
    V3 knob{x, radius * std::cos(a), radius * std::sin(a)};
    m.tube("iron", knob, knob + V3{5, 0, 0}, 0.9f, 8);
}

} // namespace

void make_lathe(const std::string& dir) {
    {
        Mesh m;
        lathe_materials(m);
        // The bed: two ways on cross ribs.
        m.box("paint", {-80, -10, bed_top - 9}, {80, -3, bed_top}, 1, 40);
        m.box("paint", {-80, 3, bed_top - 9}, {80, 10, bed_top}, 1, 40);
        m.box("steel", {-80, -9.5f, bed_top - 0.6f}, {80, -3.5f, bed_top + 1}, 0.3f, 40);
        m.box("steel", {-80, 3.5f, bed_top - 0.6f}, {80, 9.5f, bed_top + 1}, 0.3f, 40);
        for (float x : {-40.0f, 0.0f, 40.0f}) {
            m.box("paint", {x - 2, -4, bed_top - 8}, {x + 2, 4, bed_top - 2}, 0.5f);
        }
        // Two legs down to the floor, with feet, and a shelf between them.
        for (float x : {-66.0f, 62.0f}) {
            m.box("paint", {x - 6, -16, -94}, {x + 6, 16, bed_top - 9}, 2, 40);
            m.box("paint", {x - 9, -22, -100}, {x + 9, 22, -94}, 1.5f, 40);
            m.box("rubber", {x - 8, -21, -100.6f}, {x + 8, 21, -99.5f}, 0.3f);
        }
        m.box("iron", {-60, -14, -72}, {56, 14, -69}, 0.5f, 40);
        // The headstock, its belt cover, the spindle and the switch.
        m.box("paint", {-72, -15, bed_top}, {-32, 15, 12}, 3, 40);
        // The belt guard: a drum over the pulleys, with a brass oil cap.
        m.lathe("paint", {-70, 2, 19}, {1, 0, 0},
                {0, 0, 0, 7.5f, 1.2f, 8.5f, 23, 8.5f, 24.2f, 7.5f, 24.2f, 0}, 18);
        m.lathe("brass", {-40, -8, 5}, {0, 0, 1}, {0, 0, 0, 1.6f, 1.5f, 1.6f, 2, 0}, 10);
        m.lathe("steel", {-34, 0, 0}, {1, 0, 0}, {0, 0, 0, 5.5f, 1.5f, 5.5f, 1.5f, 4, 4, 4, 4, 0},
                18);
        m.lathe("steel", {-75, 0, 0}, {1, 0, 0}, {0, 0, 0, 4, 3, 4, 3, 0}, 14);
        m.box("iron", {-62, -19, -12}, {-50, -15, 2}, 1);
        m.box("switch", {-58, -20.5f, -4}, {-54, -18.5f, 0}, 0.6f);
        m.box("brass", {-46, -15.6f, -2}, {-36, -14.8f, 4}, 0.3f);
        // The motor behind the headstock.
        m.lathe("iron", {-76, 12, -52}, {1, 0, 0}, {0, 0, 0, 8, 2, 9, 26, 9, 28, 8, 28, 0}, 16);
        // The mount plate starts inside the leg, so no face of it lies on the leg's face.
        m.box("iron", {-71, 5, -62}, {-52, 19, -60}, 0.5f);
        // The tailstock: body, quill and handwheel.
        m.box("paint", {34, -11, bed_top}, {58, 11, 5}, 3, 40);
        m.box("paint", {32, -14, bed_top - 2}, {60, 14, bed_top + 3}, 1, 40);
        // The quill ends inside the body; a screw runs from there out to the handwheel's
        // hub, so the wheel is held and no disc lies on the body's end face.
        m.lathe("steel", {30, 0, 0}, {1, 0, 0}, {0, 0, 0, 3, 27.5f, 3, 27.5f, 0}, 14);
        m.lathe("steel", {57, 0, 0}, {1, 0, 0}, {0, 0, 0, 1.2f, 4.5f, 1.2f, 4.5f, 0}, 12);
        m.lathe("iron", {46, 0, 5}, {0, 0, 1}, {0, 0, 0, 1.8f, 5, 1.8f, 5, 0}, 8);
        handwheel(m, 62, 7);
        m.write(dir, "trelk");
    }
    {
        // The centres that hold the piece; they turn with it, so each carries a bright mark.
        Mesh m;
        m.material("steel", shiny(0.74f, 0.76f, 0.79f));
        m.material("brass", shiny(0.90f, 0.68f, 0.30f));
        m.material("mark", plain(0.95f, 0.45f, 0.10f));
        // Drive side: a faceplate with bolts and a spur centre into the left end.
        m.lathe("steel", {-31, 0, 0}, {1, 0, 0}, {0, 0, 0, 7, 0.4f, 7.4f, 2.6f, 7.4f, 3, 7, 3, 0},
                24);
        for (int i = 0; i < 3; ++i) {
            float a = 2 * pi * i / 3;
            m.lathe("brass", {-28, 5 * std::cos(a), 5 * std::sin(a)}, {1, 0, 0},
                    {0, 0, 0, 1.1f, 0.8f, 1.1f, 1.2f, 0}, 6);
        }
        // Standing well proud of the faceplate, which the menu's far camera also sees.
        m.box("mark", {-28.2f, -0.8f, 2.2f}, {-27.4f, 0.8f, 6.8f}, 0.1f);
        m.box("mark", {-31.3f, -1.2f, 6.2f}, {-28.5f, 1.2f, 7.6f}, 0.2f);
        m.lathe("steel", {-28, 0, 0}, {1, 0, 0}, {0, 0, 0, 1.8f, 1.2f, 1.6f, 2.0f, 0.6f, 2.4f, 0},
                12);
        for (int i = 0; i < 4; ++i) {
            float a = pi * i / 2 + pi / 4;
            V3 c{-26.2f, 1.1f * std::cos(a), 1.1f * std::sin(a)};
            m.box("steel", c - V3{0.6f, 0.3f, 0.3f}, c + V3{0.6f, 0.3f, 0.3f}, 0.05f);
        }
        // Tail side: a live centre whose cone rides in a bearing housing.
        m.lathe("steel", {25.6f, 0, 0}, {1, 0, 0},
                {0, 0, 1.6f, 1.4f, 1.8f, 2.2f, 4.4f, 2.4f, 4.6f, 2.1f, 4.6f, 0}, 16);
        m.box("mark", {28.0f, -0.5f, 2.1f}, {29.5f, 0.5f, 2.5f}, 0.1f);
        m.write(dir, "akseli");
    }
    {
        // The tool rest: a bar just under the chisel's path, on a post and a clamp.
        Mesh m;
        m.material("rest", shiny(0.55f, 0.58f, 0.62f));
        m.box("rest", {-27, -10.2f, -2.2f}, {27, -7.2f, 0.2f}, 0.6f);
        m.box("rest", {-2, -10, -18}, {2, -7.5f, -2.2f}, 0.5f);
        m.box("rest", {-7, -24, -22}, {7, -4, -18}, 1);
        m.write(dir, "support");
    }
}

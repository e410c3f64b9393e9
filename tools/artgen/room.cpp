// The workshop: plank floor and walls, beams, the window, a workbench with its lamp,
// shelves of turned work, a pile of blanks, the lamp over the lathe, and through a
// doorway in the left wall the shop alcove with its counter, lamp and little stove.
#include "artgen.h"
#include "mesh.h"
#include "noise.h"
#include "shapes.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float floor_z = -100;
constexpr float ceiling_z = 330;
// Walls stand just outside the walking box x -230..110, y -215..90.
constexpr float wall_x0 = -240, wall_x1 = 120, wall_y0 = -225, wall_y1 = 100;
// The shop alcove beyond the left wall, and the doorway into it.
constexpr float alcove_x0 = -380, alcove_y0 = -190, alcove_y1 = -10, alcove_top = 80;
constexpr float door_y0 = -170, door_y1 = -30, door_top = 60;
// The counter on which the tools for sale lie (their centres are at z = -41).
constexpr float counter_top = -42.0f, counter_x0 = -345, counter_x1 = -295;

int cells(float length, float size) {
    return std::max(1, static_cast<int>(std::ceil(length / size)));
}

// A wall rectangle from (x0, y0) to (x1, y1) in plan, from z0 to z1, facing n.
void wall(Mesh& m, V3 a, V3 b, float z0, float z1, V3 n, const char* mat = "wall") {
    V3 along = b - a;
    float len = std::sqrt(dot(along, along));
    m.panel(mat, {a.x, a.y, z0}, along, {0, 0, z1 - z0}, n, cells(len, 40), cells(z1 - z0, 40),
            100);
}

void materials(Mesh& m) {
    m.material("floor", textured("floor.png"));
    m.material("wall", textured("wall.png"));
    m.material("oak", textured("oak.png"));
    m.material("beech", textured("beech.png"));
    m.material("walnut", textured("walnut.png"));
    m.material("sign", textured("sign.png"));
    m.material("ceiling", plain(0.42f, 0.28f, 0.17f));
    m.material("beam", plain(0.36f, 0.22f, 0.12f));
    m.material("trim", plain(0.26f, 0.15f, 0.08f));
    m.material("paint", plain(0.86f, 0.80f, 0.66f)); // window frame, cream paint
    m.material("iron", shiny(0.17f, 0.17f, 0.18f));
    m.material("brass", shiny(0.85f, 0.63f, 0.30f));
    m.material("shade", shiny(0.20f, 0.36f, 0.30f));
    m.material("cord", plain(0.08f, 0.07f, 0.07f));
    m.material("clay", plain(0.70f, 0.36f, 0.22f));
    m.material("smoke", plain(0.05f, 0.05f, 0.05f));
    // The lights of the room: each glowing material becomes one light.
    m.material("lamp_lathe", glowing(1.0f, 0.86f, 0.62f, 1.0f));
    m.material("lamp_bench", glowing(1.0f, 0.78f, 0.50f, 0.55f));
    m.material("lamp_shop", glowing(1.0f, 0.84f, 0.60f, 0.9f));
    m.material("window_light", glowing(0.62f, 0.72f, 0.95f, 0.45f));
    m.material("window_front", glowing(0.70f, 0.76f, 0.92f, 0.5f));
}

void shell(Mesh& m) {
    // Floors of the room and of the alcove.
    m.panel("floor", {wall_x0, wall_y0, floor_z}, {wall_x1 - wall_x0, 0, 0},
            {0, wall_y1 - wall_y0, 0}, {0, 0, 1}, 12, 11, 100);
    m.panel("floor", {alcove_x0, alcove_y0, floor_z}, {wall_x0 - alcove_x0, 0, 0},
            {0, alcove_y1 - alcove_y0, 0}, {0, 0, 1}, 5, 6, 100);
    // Ceilings.
    m.panel("ceiling", {wall_x0, wall_y0, ceiling_z}, {wall_x1 - wall_x0, 0, 0},
            {0, wall_y1 - wall_y0, 0}, {0, 0, -1}, 6, 6, 100);
    m.panel("ceiling", {alcove_x0, alcove_y0, alcove_top}, {wall_x0 - alcove_x0, 0, 0},
            {0, alcove_y1 - alcove_y0, 0}, {0, 0, -1}, 3, 3, 100);
    // The four walls of the room; the left one has the doorway.
    wall(m, {wall_x1, wall_y0}, {wall_x1, wall_y1}, floor_z, ceiling_z, {-1, 0, 0});
    wall(m, {wall_x0, wall_y1}, {wall_x1, wall_y1}, floor_z, ceiling_z, {0, -1, 0});
    wall(m, {wall_x0, wall_y0}, {wall_x1, wall_y0}, floor_z, ceiling_z, {0, 1, 0});
    wall(m, {wall_x0, wall_y0}, {wall_x0, door_y0}, floor_z, ceiling_z, {1, 0, 0});
    wall(m, {wall_x0, door_y1}, {wall_x0, wall_y1}, floor_z, ceiling_z, {1, 0, 0});
    wall(m, {wall_x0, door_y0}, {wall_x0, door_y1}, door_top, ceiling_z, {1, 0, 0});
    // The alcove's own walls.
    wall(m, {alcove_x0, alcove_y0}, {alcove_x0, alcove_y1}, floor_z, alcove_top, {1, 0, 0});
    wall(m, {alcove_x0, alcove_y0}, {wall_x0, alcove_y0}, floor_z, alcove_top, {0, 1, 0});
    wall(m, {alcove_x0, alcove_y1}, {wall_x0, alcove_y1}, floor_z, alcove_top, {0, -1, 0});
    // The doorway's frame and the sign above it.
    m.box("trim", {wall_x0 - 4, door_y0 - 8, floor_z}, {wall_x0 + 3, door_y0, door_top + 8}, 1);
    m.box("trim", {wall_x0 - 4, door_y1, floor_z}, {wall_x0 + 3, door_y1 + 8, door_top + 8}, 1);
    m.box("trim", {wall_x0 - 4, door_y0 - 8, door_top}, {wall_x0 + 3, door_y1 + 8, door_top + 8},
          1);
    const float sign_uv[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    // The sign stands off the wall on a frame, so no face lies right behind it.
    m.quad("sign", {wall_x0 + 2.5f, -160, 70}, {wall_x0 + 2.5f, -40, 70},
           {wall_x0 + 2.5f, -40, 100}, {wall_x0 + 2.5f, -160, 100}, {1, 0, 0}, sign_uv);
    m.box("trim", {wall_x0, -163, 67}, {wall_x0 + 3.5f, -40, 70}, 0.5f);
    m.box("trim", {wall_x0, -160, 100}, {wall_x0 + 3.5f, -37, 103}, 0.5f);
    m.box("trim", {wall_x0, -163, 70}, {wall_x0 + 3.5f, -160, 103}, 0.5f);
    m.box("trim", {wall_x0, -40, 67}, {wall_x0 + 3.5f, -37, 100}, 0.5f);
    // Skirting boards.
    m.box("trim", {wall_x0, wall_y1 - 2, floor_z}, {wall_x1, wall_y1, floor_z + 10}, 0.5f);
    m.box("trim", {wall_x0, wall_y0, floor_z}, {wall_x1, wall_y0 + 2, floor_z + 10}, 0.5f);
    m.box("trim", {wall_x1 - 2, wall_y0, floor_z}, {wall_x1, wall_y1, floor_z + 10}, 0.5f);
    // Beams across the ceiling, and a post in the corner.
    for (float x : {-170.0f, -60.0f, 50.0f}) {
        m.box("beam", {x - 10, wall_y0, ceiling_z - 24}, {x + 10, wall_y1, ceiling_z}, 1.5f, 80);
    }
    m.box("beam", {wall_x0, -70, ceiling_z - 24}, {wall_x1, -55, ceiling_z}, 1.5f, 80);
    // The post stays in the corner outside the walking box, where the camera may stand.
    m.box("beam", {wall_x1 - 9, wall_y1 - 9, floor_z}, {wall_x1, wall_y1, ceiling_z}, 1.5f, 80);
}

// A four-paned window in a wall, from (x0, z0) to (x1, z1); y is the wall's plane and
// inward says which way the room lies (+1 or -1 in y). Its panes are the daylight.
void window(Mesh& m, const char* light, float x0, float x1, float z0, float z1, float y,
            float inward) {
    const float mid_x = (x0 + x1) / 2, mid_z = (z0 + z1) / 2;
    const float uv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const float glass = y + 2.0f * inward; // well off the wall: the depth buffer is coarse far away
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            float a = i ? mid_x : x0, b = i ? x1 : mid_x, c = j ? mid_z : z0, d = j ? z1 : mid_z;
            m.quad(light, {a, glass, c}, {b, glass, c}, {b, glass, d}, {a, glass, d},
                   {0, inward, 0}, uv);
        }
    }
    auto frame = [&](float xa, float za, float xb, float zb, float depth, float bevel) {
        float ya = y, yb = y + depth * inward;
        m.box("paint", {xa, std::min(ya, yb), za}, {xb, std::max(ya, yb), zb}, bevel);
    };
    frame(x0 - 5, z0 - 5, x1 + 5, z0, 4, 0.8f);
    frame(x0 - 5, z1, x1 + 5, z1 + 5, 4, 0.8f);
    frame(x0 - 5, z0, x0, z1, 4, 0.8f);
    frame(x1, z0, x1 + 5, z1, 4, 0.8f);
    frame(mid_x - 1.5f, z0, mid_x + 1.5f, z1, 3, 0.5f);
    frame(x0, mid_z - 1.5f, x1, mid_z + 1.5f, 3, 0.5f);
    frame(x0 - 8, z0 - 8, x1 + 8, z0 - 5, 10, 1); // sill
}

void windows(Mesh& m) {
    window(m, "window_light", 20, 100, 10, 110, wall_y1, -1);
    window(m, "window_front", -130, -50, 10, 110, wall_y0, 1);
    // A bowl and a candlestick on the back window's sill.
    const float y = wall_y1, x0 = 20, x1 = 100, z0 = 10;
    turned(m, "walnut", {x0 + 10, y - 6, z0 - 5},
           {0, 0, 0, 3, 1, 3.5f, 3, 6, 6, 8, 6.2f, 7.5f, 6.2f, 0});
    turned(m, "beech", {x1 - 8, y - 6, z0 - 5},
           {0,    0,  0,    3.5f, 1.5f, 3.5f, 2,    1.5f, 8,    1.2f,  12,
            2.2f, 13, 1.2f, 20,   1.4f, 22,   2.4f, 23,   2.4f, 23.5f, 0});
    // A clock on the front wall, its face turned from beech.
    V3 c{10, wall_y0, 70};
    m.lathe("walnut", c, {0, 1, 0}, {0, 0, 0, 13, 2, 13, 2.5f, 12, 2.5f, 0}, 24);
    m.lathe("paint", c + V3{0, 2.5f, 0}, {0, 1, 0}, {0, 10.5f, 1, 10.5f, 1, 0}, 24);
    m.box("cord", {9.3f, wall_y0 + 3.5f, 70}, {10.7f, wall_y0 + 4.5f, 77}, 0.2f);
    m.box("cord", {10, wall_y0 + 3.5f, 69.3f}, {15, wall_y0 + 4.5f, 70.7f}, 0.2f);
}

void workbench(Mesh& m) {
    const float x0 = -205, x1 = -60, y0 = 58, y1 = 97, top = -8;
    m.box("oak", {x0, y0, top - 6}, {x1, y1, top}, 1, 80);
    for (float x : {x0 + 5, x1 - 11}) {
        for (float y : {y0 + 4, y1 - 10}) {
            m.box("oak", {x, y, floor_z}, {x + 6, y + 6, top - 6}, 0.8f, 60);
        }
    }
    m.box("oak", {x0 + 5, y0 + 4, floor_z + 12}, {x1 - 5, y1 - 4, floor_z + 16}, 0.8f, 80);
    // A shelf above the bench with turned work on it.
    m.box("oak", {x0, 80, 45}, {x1, wall_y1, 48}, 0.6f, 80);
    for (float x : {x0 + 20, x1 - 20}) {
        m.box("trim", {x - 1.5f, 94, 30}, {x + 1.5f, wall_y1, 45}, 0.4f);
    }
    turned(m, "beech", {-190, 89, 48},
           {0, 0, 0, 4, 2, 5, 8, 7, 14, 5, 18, 2.5f, 22, 2.5f, 23, 3.2f, 24, 0});
    turned(m, "walnut", {-165, 89, 48}, {0, 0, 0, 4, 2, 4.5f, 6, 8, 9, 9.5f, 10, 9.5f, 10.5f, 0});
    turned(m, "beech", {-140, 89, 48},
           {0, 0, 0, 2.5f, 3, 2.5f, 4, 1.4f, 15, 1.2f, 25, 1.8f, 27, 2.6f, 28, 0});
    turned(m, "clay", {-115, 89, 48}, {0, 0, 0, 5, 8, 8, 14, 6, 17, 4, 19, 4.5f, 19.5f, 0});
    turned(m, "walnut", {-88, 89, 48}, {0, 0, 0, 3, 1, 3, 6, 5.5f, 13, 6, 16, 4.5f, 17, 0});
    // On the bench: a mallet, a few blanks, a finished bowl.
    m.tube("beech", {-180, 70, top + 3}, {-160, 74, top + 3}, 3, 10);
    m.tube("walnut", {-160, 74, top + 3}, {-150, 76, top + 3}, 1, 6);
    turned(m, "walnut", {-135, 75, top}, {0, 0, 0, 3, 1, 3.5f, 3, 7, 6, 10, 6.5f, 10, 6.5f, 0});
    m.box("beech", {-120, 66, top}, {-112, 74, top + 30}, 0.6f, 30);
    m.box("walnut", {-110, 68, top}, {-103, 75, top + 24}, 0.6f, 30);
    // The bench lamp: a weighted foot, a bent arm, a shade over the bulb.
    V3 foot{-82, 84, top}, knee{-86, 80, top + 34}, head{-100, 70, top + 40};
    m.lathe("iron", foot, {0, 0, 1}, {0, 0, 0, 6, 2, 5.5f, 2.5f, 0}, 12);
    m.tube("iron", foot, knee, 0.8f, 6);
    m.tube("iron", knee, head, 0.8f, 6);
    m.lathe("shade", head, {-0.3f, -0.3f, -1}, {0, 0, 0, 2, 3, 3, 9, 7, 9, 6.5f, 3, 2.5f, 0.2f, 0},
            12);
    bulb(m, "lamp_bench", head + V3{-2.2f, -2.2f, -6}, 2.4f);
}

void lathe_corner(Mesh& m) {
    // The lamp that hangs over the lathe.
    pendant_lamp(m, {0, -22, 122}, ceiling_z, 14, "lamp_lathe");
    // A pile of blanks waiting by the right wall, end grain out.
    Rng rng(7);
    const float xs[] = {60, 60, 60, 60, 60};
    const float ys[] = {-200, -186, -172, -193, -179};
    const float zs[] = {floor_z + 7, floor_z + 7, floor_z + 7, floor_z + 19, floor_z + 19};
    for (int i = 0; i < 5; ++i) {
        float len = rng.range(40, 52);
        const char* mat = i % 2 ? "walnut" : "beech";
        m.tube(mat, {xs[i], ys[i], zs[i]}, {xs[i] + len, ys[i], zs[i]}, 6.8f, 10);
    }
    // A tool rack on the right wall with chisels hanging in it.
    m.box("oak", {wall_x1 - 4, -120, 20}, {wall_x1, -40, 26}, 0.6f, 60);
    for (int i = 0; i < 7; ++i) {
        float y = -112 + i * 11.0f;
        m.tube(i % 2 ? "walnut" : "beech", {wall_x1 - 6, y, 32}, {wall_x1 - 6, y, 18}, 1.4f, 8);
        m.tube("brass", {wall_x1 - 6, y, 18}, {wall_x1 - 6, y, 16}, 1.2f, 8);
        m.box("iron", {wall_x1 - 6.8f, y - 0.7f, 2}, {wall_x1 - 5.2f, y + 0.7f, 16}, 0.2f);
    }
    // A stool by the lathe.
    turned(m, "oak", {80, -120, floor_z + 55}, {0, 0, 0, 17, 2, 18, 5, 17, 6, 0});
    for (int i = 0; i < 3; ++i) {
        float a = 2 * std::numbers::pi_v<float> * i / 3 + 0.4f;
        m.tube("oak", {80 + 11 * std::cos(a), -120 + 11 * std::sin(a), floor_z + 55},
               {80 + 17 * std::cos(a), -120 + 17 * std::sin(a), floor_z}, 1.8f, 8);
    }
}

void shop_alcove(Mesh& m) {
    // The counter whose top holds the tools for sale.
    m.box("oak", {counter_x0 + 3, alcove_y0 + 9, floor_z},
          {counter_x1 - 3, alcove_y1 - 9, counter_top - 3}, 1, 80);
    m.box("walnut", {counter_x0, alcove_y0 + 6, counter_top - 3},
          {counter_x1, alcove_y1 - 6, counter_top}, 0.8f, 60);
    m.box("trim", {counter_x1 - 3.5f, alcove_y0 + 9, floor_z},
          {counter_x1 - 2, alcove_y1 - 9, floor_z + 8}, 0.4f);
    // Shelves of turned work on the back wall.
    const float shelf_z[] = {-26, 12};
    for (float z : shelf_z) {
        m.box("oak", {alcove_x0, alcove_y0 + 4, z - 3}, {alcove_x0 + 18, alcove_y1 - 4, z}, 0.6f,
              60);
        for (int i = 0; i < 7; ++i) {
            float y = alcove_y0 + 20 + i * 23.0f;
            const char* mat =
                (i + static_cast<int>(z)) % 3 == 0 ? "walnut" : ((i % 3 == 1) ? "beech" : "clay");
            float h = 10 + 4 * static_cast<float>((i * 7 + static_cast<int>(z)) % 3);
            if (i % 2 == 0) {
                turned(m, mat, {alcove_x0 + 9, y, z},
                       {0, 0, 0, 3, 1, 3.5f, h * 0.5f, 6, h * 0.85f, 4, h, 2.5f, h + 0.5f, 0});
            } else {
                turned(m, mat, {alcove_x0 + 9, y, z},
                       {0, 0, 0, 3, 1, 3.5f, 3, 6.5f, 5.5f, 7.5f, 6, 7.5f, 6.5f, 0});
            }
        }
    }
    // The shop's lamp.
    pendant_lamp(m, {-320, -100, 32}, alcove_top, 12, "lamp_shop");
    // The keeper's little stove behind the counter; its vent is where the smoke rises.
    V3 stove{-364, -62, floor_z};
    m.lathe("iron", stove, {0, 0, 1}, {0,    0,  0, 7,  4,    7,  5,    6,  12,   8.5f, 36,
                                       9.5f, 48, 8, 52, 6.5f, 54, 7.5f, 55, 7.5f, 55,   0},
            14);
    m.tube("iron", {stove.x, stove.y + 2, floor_z + 55}, {stove.x, stove.y + 2, alcove_top}, 2.6f,
           10, false);
    m.lathe("brass", {stove.x + 4, stove.y - 3, floor_z + 55}, {0, 0, 1},
            {0, 0, 0, 2.4f, 2, 2.4f, 2, 0}, 10);
    m.lathe("smoke", {stove.x + 4, stove.y - 3, floor_z + 57}, {0, 0, 1}, {0, 1.8f, 1, 1.8f, 1, 0},
            10);
}

} // namespace

void make_room(const std::string& dir) {
    Mesh m;
    materials(m);
    shell(m);
    windows(m);
    workbench(m);
    lathe_corner(m);
    shop_alcove(m);
    m.write(dir, "room");
}

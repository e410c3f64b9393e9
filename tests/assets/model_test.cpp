// Every model in the pack is in the loader's dialect and fits the scene it is drawn in.
#include "asset_names.h"
#include "asset_reader.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Point {
    float x, y, z;
};

struct MaterialInfo {
    bool bloom = false;
    bool spec = false;
    std::string texture;
};

struct ParsedModel {
    std::map<std::string, MaterialInfo> materials;
    std::map<std::string, std::vector<Point>> faces; // three points per triangle, by material
    std::vector<std::string> problems;
};

// Reads an OBJ and its MTL libraries from the pack by the rules the game's loader uses,
// noting everything the loader would get wrong or silently drop.
ParsedModel parse_model(const std::string& name) {
    ParsedModel m;
    std::string text = pack_bytes(name);
    if (text.empty() || text.back() != '\n') {
        m.problems.push_back("the last line has no line feed and would be lost");
    }
    std::vector<Point> v;
    size_t vt = 0, vn = 0;
    std::string current;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream t(line);
        std::string key;
        if (!(t >> key) || key[0] == '#') {
            continue;
        }
        std::string where = name + ":" + std::to_string(number) + ": ";
        if (key == "v") {
            Point p{};
            t >> p.x >> p.y >> p.z;
            v.push_back(p);
        } else if (key == "vt") {
            ++vt;
        } else if (key == "vn") {
            ++vn;
        } else if (key == "mtllib") {
            std::string lib;
            t >> lib;
            if (!pack_has(lib)) {
                m.problems.push_back(where + "missing library " + lib);
                continue;
            }
            std::string library = pack_bytes(lib);
            if (library.empty() || library.back() != '\n') {
                m.problems.push_back(lib + ": the last line has no line feed and would be lost");
            }
            std::istringstream mtl(library);
            std::string mline, mname;
            while (std::getline(mtl, mline)) {
                std::istringstream mt(mline);
                std::string mkey;
                if (!(mt >> mkey)) {
                    continue;
                }
                if (mkey == "newmtl") {
                    mt >> mname;
                    m.materials.emplace(mname, MaterialInfo{});
                } else if (mkey == "map_Kd") {
                    mt >> m.materials[mname].texture;
                } else if (mkey == "bloom") {
                    float b = 0;
                    mt >> b;
                    m.materials[mname].bloom = b >= 0.001f;
                } else if (mkey == "spec") {
                    m.materials[mname].spec = true;
                }
            }
        } else if (key == "usemtl") {
            t >> current;
            if (!m.materials.count(current)) {
                m.problems.push_back(where + "usemtl names undefined material " + current);
            }
        } else if (key == "f") {
            std::vector<std::string> refs;
            std::string r;
            while (t >> r) {
                refs.push_back(r);
            }
            if (refs.size() != 3) {
                m.problems.push_back(where + "face is not a triangle");
                continue;
            }
            if (current.empty()) {
                m.problems.push_back(where + "face before the first usemtl");
                continue;
            }
            for (const std::string& ref : refs) {
                long p = 0, tx = 0, n = 0;
                char slash = 0;
                std::istringstream rs(ref);
                rs >> p;
                if (rs >> slash) {
                    if (rs.peek() != '/') {
                        rs >> tx;
                    }
                    if (rs >> slash) {
                        rs >> n;
                    }
                }
                if (p < 1 || p > static_cast<long>(v.size()) || tx < 0 ||
                    tx > static_cast<long>(vt) || n < 0 || n > static_cast<long>(vn)) {
                    m.problems.push_back(where + "index out of range in " + ref);
                    continue;
                }
                m.faces[current].push_back(v[p - 1]);
            }
        }
    }
    return m;
}

struct Box {
    Point lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    void add(const Point& p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
};

Box bounds(const ParsedModel& m) {
    Box b;
    for (const auto& [name, points] : m.faces) {
        for (const Point& p : points) {
            b.add(p);
        }
    }
    return b;
}

Point centre(const std::vector<Point>& points) {
    Point c{0, 0, 0};
    for (const Point& p : points) {
        c = {c.x + p.x, c.y + p.y, c.z + p.z};
    }
    float k = 1.0f / points.size();
    return {c.x * k, c.y * k, c.z * k};
}

TEST(Models, ParseIntoTrianglesWithDefinedMaterialsAndTextures) {
    for (auto name : game_models) {
        SCOPED_TRACE(std::string(name));
        ParsedModel m = parse_model(std::string(name));
        for (const std::string& p : m.problems) {
            ADD_FAILURE() << p;
        }
        EXPECT_FALSE(m.faces.empty());
        for (const auto& [mat, info] : m.materials) {
            if (info.texture.empty()) {
                continue;
            }
            SCOPED_TRACE(info.texture);
            ASSERT_TRUE(pack_has(info.texture));
            DecodedPng p = decode_png(pack_bytes(info.texture));
            EXPECT_TRUE(power_of_two(p.width) && power_of_two(p.height));
            EXPECT_EQ(p.bit_depth, 8);
            EXPECT_TRUE(p.colour_type == 0 || p.colour_type == 2 || p.colour_type == 6);
        }
    }
}

TEST(Models, RoomHasItsSmokeOutletAndThreeToFiveLamps) {
    ParsedModel room = parse_model("room.obj");
    ASSERT_TRUE(room.faces.count("smoke"));
    EXPECT_FALSE(room.faces["smoke"].empty());
    int lamps = 0;
    for (const auto& [mat, info] : room.materials) {
        if (info.bloom) {
            ++lamps;
            EXPECT_FALSE(room.faces[mat].empty()) << mat << " glows but has no faces";
        }
    }
    EXPECT_GE(lamps, 3);
    EXPECT_LE(lamps, 5);
}

TEST(Models, RoomEnclosesTheWalkingBoxAndTheOrbitingCamera) {
    ParsedModel room = parse_model("room.obj");
    Box b = bounds(room);
    EXPECT_LT(b.lo.x, -230);
    EXPECT_GT(b.hi.x, 110);
    EXPECT_LT(b.lo.y, -215);
    EXPECT_GT(b.hi.y, 90);
    EXPECT_NEAR(b.lo.z, -100, 2);
    EXPECT_GT(b.hi.z, 300) << "the camera orbits up to 300 units from the lathe";
    // The shop's tools lie at z = -41 around (-315, -100): something must be under them,
    // and the smoke must start where the shop's camera can see it.
    bool shelf = false;
    for (const auto& [mat, points] : room.faces) {
        for (size_t i = 0; i + 2 < points.size(); i += 3) {
            Box t;
            for (size_t k = 0; k < 3; ++k) {
                t.add(points[i + k]);
            }
            shelf = shelf || (t.lo.x <= -315 && t.hi.x >= -315 && t.lo.y <= -100 &&
                              t.hi.y >= -100 && t.lo.z > -43 && t.hi.z < -41);
        }
    }
    EXPECT_TRUE(shelf) << "no shelf top just under z = -41 at the shop";
    Point smoke = centre(room.faces["smoke"]);
    EXPECT_LT(smoke.x, -240) << "the smoke outlet belongs to the shop alcove";
    EXPECT_NEAR(smoke.y, -100, 60);
}

// Whether the segment from a to b passes through the triangle t[0..2].
bool crosses(const Point& a, const Point& b, const Point* t) {
    auto sub = [](Point p, Point q) { return Point{p.x - q.x, p.y - q.y, p.z - q.z}; };
    auto cross = [](Point p, Point q) {
        return Point{p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
    };
    auto dot = [](Point p, Point q) { return p.x * q.x + p.y * q.y + p.z * q.z; };
    Point d = sub(b, a), e1 = sub(t[1], t[0]), e2 = sub(t[2], t[0]);
    Point h = cross(d, e2);
    float det = dot(e1, h);
    if (std::fabs(det) < 1e-9f) {
        return false;
    }
    Point s = sub(a, t[0]);
    float u = dot(s, h) / det;
    Point q = cross(s, e1);
    float v = dot(d, q) / det;
    float k = dot(e2, q) / det;
    return u >= 0 && v >= 0 && u + v <= 1 && k >= 0 && k <= 1;
}

TEST(Models, WalkingBoxSidesAtEyeHeightAreClear) {
    // The walker's eye (z = 0) and the orbiting camera are held inside x -230..110,
    // y -215..90; walls and posts stand outside that box, so the camera never ends up
    // inside one where it is stopped.
    const Point corners[] = {{-230, -215, 0}, {110, -215, 0}, {110, 90, 0}, {-230, 90, 0}};
    ParsedModel room = parse_model("room.obj");
    for (const auto& [mat, points] : room.faces) {
        for (size_t i = 0; i + 2 < points.size(); i += 3) {
            for (int k = 0; k < 4; ++k) {
                EXPECT_FALSE(crosses(corners[k], corners[(k + 1) % 4], &points[i]))
                    << mat << " stands on the side from " << corners[k].x << " " << corners[k].y;
            }
        }
    }
}

TEST(Models, ShopCameraFliesThroughTheDoorwayWithAClearView) {
    // The shop's camera flies from 200 units in front of the tool row (inside the
    // workshop) to 30 units in front of it, looking at the row all the way.
    const Point centre{-315, -100, -40};
    const Point far_eye{centre.x + 200, centre.y, centre.z + 20};
    const Point near_eye{centre.x + 30, centre.y, centre.z + 10};
    const Point look{centre.x, centre.y, centre.z + 5};
    ParsedModel room = parse_model("room.obj");
    for (const auto& [mat, points] : room.faces) {
        for (size_t i = 0; i + 2 < points.size(); i += 3) {
            for (int step = 0; step <= 20; ++step) {
                float f = step / 20.0f;
                Point eye{far_eye.x + f * (near_eye.x - far_eye.x), far_eye.y,
                          far_eye.z + f * (near_eye.z - far_eye.z)};
                ASSERT_FALSE(crosses(eye, look, &points[i]))
                    << mat << " blocks the view from x = " << eye.x;
            }
            ASSERT_FALSE(crosses(far_eye, near_eye, &points[i])) << mat << " is in the way";
        }
    }
}

TEST(Models, LatheAndCentresLeaveThePieceFree) {
    // The piece spans x = -25.6 .. 25.6 with a radius up to 6 about the x axis.
    for (const char* name : {"trelk.obj", "akseli.obj"}) {
        SCOPED_TRACE(name);
        ParsedModel m = parse_model(name);
        for (const auto& [mat, points] : m.faces) {
            for (const Point& p : points) {
                bool inside = std::fabs(p.x) < 25.5f && std::hypot(p.y, p.z) < 6.5f;
                EXPECT_FALSE(inside) << mat << " at " << p.x << " " << p.y << " " << p.z;
            }
        }
    }
    ParsedModel lathe = parse_model("trelk.obj");
    bool shiny = false;
    for (const auto& [mat, info] : lathe.materials) {
        shiny = shiny || info.spec;
    }
    EXPECT_TRUE(shiny);
    EXPECT_NEAR(bounds(lathe).lo.z, -100, 2) << "the legs reach the floor";
}

// The plane of a triangle as its winding shows it (back faces are culled by winding).
struct Plane {
    Point normal;
    float distance;
};

Plane plane_of(const Point* t) {
    Point e1{t[1].x - t[0].x, t[1].y - t[0].y, t[1].z - t[0].z};
    Point e2{t[2].x - t[0].x, t[2].y - t[0].y, t[2].z - t[0].z};
    Point n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length < 1e-12f) {
        return {{0, 0, 0}, 0};
    }
    n = {n.x / length, n.y / length, n.z / length};
    return {n, n.x * t[0].x + n.y * t[0].y + n.z * t[0].z};
}

// Whether p, lying in the triangle's plane, is inside the triangle.
bool inside(const Point& p, const Point* t, const Point& n) {
    for (int k = 0; k < 3; ++k) {
        const Point& a = t[k];
        const Point& b = t[(k + 1) % 3];
        Point e{b.x - a.x, b.y - a.y, b.z - a.z};
        Point f{p.x - a.x, p.y - a.y, p.z - a.z};
        Point c{e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
        if (c.x * n.x + c.y * n.y + c.z * n.z < -1e-4f) {
            return false;
        }
    }
    return true;
}

TEST(Models, LatheAndToolsHaveNoFacesFightingForTheSamePlace) {
    // Two faces of different colours lying in one plane and facing the same way flicker
    // as the depth buffer picks one or the other. These models are seen up close.
    for (const char* name :
         {"trelk.obj", "akseli.obj", "support.obj", "basic.obj", "pro.obj", "ultimate.obj",
          "scifi.obj", "lightsaber.obj", "deadhand.obj", "chainsaw.obj"}) {
        SCOPED_TRACE(name);
        ParsedModel m = parse_model(name);
        struct Face {
            const std::string* material;
            const Point* corners;
            Plane plane;
        };
        std::vector<Face> faces;
        for (const auto& [mat, points] : m.faces) {
            for (size_t i = 0; i + 2 < points.size(); i += 3) {
                Plane p = plane_of(&points[i]);
                if (p.normal.x != 0 || p.normal.y != 0 || p.normal.z != 0) {
                    faces.push_back({&mat, &points[i], p});
                }
            }
        }
        int fights = 0;
        for (size_t i = 0; i < faces.size(); ++i) {
            for (size_t j = i + 1; j < faces.size(); ++j) {
                const Face& a = faces[i];
                const Face& b = faces[j];
                if (*a.material == *b.material ||
                    std::fabs(a.plane.distance - b.plane.distance) > 0.01f) {
                    continue;
                }
                const Point& na = a.plane.normal;
                const Point& nb = b.plane.normal;
                if (na.x * nb.x + na.y * nb.y + na.z * nb.z < 0.9999f) {
                    continue;
                }
                auto centroid = [](const Point* t) {
                    return Point{(t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3,
                                 (t[0].z + t[1].z + t[2].z) / 3};
                };
                if (inside(centroid(a.corners), b.corners, nb) ||
                    inside(centroid(b.corners), a.corners, na)) {
                    if (++fights <= 3) {
                        ADD_FAILURE()
                            << *a.material << " and " << *b.material << " share the plane near "
                            << a.corners[0].x << " " << a.corners[0].y << " " << a.corners[0].z;
                    }
                }
            }
        }
        EXPECT_EQ(fights, 0);
    }
}

TEST(Models, SupportStaysUnderTheChiselsPath) {
    // The blade lies level at z = 0.7 r (0.2 thick) for r from 1 up: nothing may reach it.
    ParsedModel support = parse_model("support.obj");
    Box b = bounds(support);
    EXPECT_LT(b.hi.z, 0.5f);
    EXPECT_LT(b.hi.y, -0.7f) << "the rest stays in front of the piece";
    // It is drawn see-through by giving its materials alpha 0.6, which only shows on
    // groups lit in their own colour: no texture, no glow.
    for (const auto& [mat, info] : support.materials) {
        EXPECT_TRUE(info.texture.empty()) << mat;
        EXPECT_FALSE(info.bloom) << mat;
    }
}

TEST(Models, ToolsFitTheirFrameAndTheShopRow) {
    // On the shop counter the tools lie 10 units apart across their x axis. In play the
    // cutting edge lies along x at y = 10: the chisels' steel wedge from y = 0 to the edge
    // is drawn by the game, so their models end at the wedge's back; the hand is drawn
    // shifted by 10 along y, so it must end at its own y = 0 or its fingers would reach
    // past the edge into the wood. The saber and the chainsaw sit on top of the piece and
    // reach across it.
    struct ToolFrame {
        const char* name;
        float forward_limit; // furthest y the model may reach, in its own frame
    };
    constexpr ToolFrame frames[] = {
        {"basic.obj", 0.5f},     {"pro.obj", 0.5f},      {"ultimate.obj", 0.5f},
        {"scifi.obj", 0.5f},     {"deadhand.obj", 0.0f}, {"lightsaber.obj", 20.0f},
        {"chainsaw.obj", 20.0f},
    };
    for (const ToolFrame& frame : frames) {
        SCOPED_TRACE(frame.name);
        ParsedModel m = parse_model(frame.name);
        Box b = bounds(m);
        EXPECT_GT(b.lo.x, -5);
        EXPECT_LT(b.hi.x, 5);
        EXPECT_LT(b.lo.y, -8) << "the handle reaches back";
        EXPECT_LE(b.hi.y, frame.forward_limit + 0.001f) << "reaches past the edge line";
    }
    ParsedModel saber = parse_model("lightsaber.obj");
    int glowing = 0;
    for (const auto& [mat, info] : saber.materials) {
        glowing += info.bloom && !saber.faces[mat].empty();
    }
    EXPECT_EQ(glowing, 1) << "the blade is the saber's one light";
}

} // namespace

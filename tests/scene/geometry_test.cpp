#include "scene/lathe_scene.h"
#include "scene/wood_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

using ::testing::ElementsAreArray;

namespace {

// Profiles built slice by slice.
template <typename F> std::vector<float> profile_of(F value, int32_t n = slice_count) {
    std::vector<float> p(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j)
        p[j] = value(j);
    return p;
}

std::vector<float> cylinder(float r = 1) {
    return profile_of([=](int32_t) { return r; });
}
// Level up to slice 200, then falling by 0.01 per slice: the slope around slice 200 is
// half way, so the kink changes the slope at slices 200 and 201.
std::vector<float> kink_at_200() {
    return profile_of([](int32_t j) { return j <= 200 ? 1.0f : 1.0f - 0.01f * (j - 200); });
}
// The slope around every slice is 0 up to slice 199 and 0.002 from slice 200 on: the
// profile falls in steps of two slices.
std::vector<float> slope_change_at_200() {
    std::vector<float> p(slice_count, 1.0f);
    for (int32_t j = 200; j + 1 < slice_count; ++j)
        p[j + 1] = p[j - 1] - 2 * 0.002f;
    return p;
}
// The slope changes at every slice: it swings between 0.002 and -0.002 around every
// other slice, and the one-sided slope at the right end differs again.
std::vector<float> zigzag() {
    std::vector<float> p(slice_count);
    p[0] = 1.202f;
    p[1] = 1.2f;
    for (int32_t j = 1; j + 1 < slice_count; ++j)
        p[j + 1] = p[j - 1] - 2 * (j % 2 ? -0.002f : 0.002f);
    return p;
}
std::vector<float> carved() {
    return profile_of([](int32_t j) {
        return 0.6f + 0.3f * std::sin(static_cast<float>(j) * 0.05f) *
                          std::sin(static_cast<float>(j) * 0.013f);
    });
}

std::vector<WoodBand> bands_of(const std::vector<float>& p, int32_t n) {
    std::vector<WoodBand> out(slice_count);
    out.resize(static_cast<size_t>(wood_bands(p.data(), n, out.data())));
    return out;
}

std::vector<LitVertex> wood_of(const std::vector<float>& p, int32_t n) {
    static std::vector<LitVertex> buffer(max_wood_vertices);
    int32_t count = build_wood_vertices(p.data(), n, buffer.data());
    return {buffer.begin(), buffer.begin() + count};
}

vec3 position(const LitVertex& v) {
    return {v.x, v.y, v.z};
}
vec3 normal(const LitVertex& v) {
    return {v.nx, v.ny, v.nz};
}
// The face normal of a triangle wound counter-clockwise seen from its front.
vec3 face_normal(const LitVertex* t) {
    return cross(position(t[1]) - position(t[0]), position(t[2]) - position(t[0]));
}

} // namespace

void PrintTo(const vec3& v, std::ostream* out) {
    *out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
bool operator==(const WoodBand& a, const WoodBand& b) {
    return a.a == b.a && a.b == b.b;
}
void PrintTo(const WoodBand& band, std::ostream* out) {
    *out << "(" << band.a << ", " << band.b << ")";
}

TEST(WoodGeometry, SlopeIsTheFallPerSliceAroundASlice) {
    const float p[5] = {1.0f, 0.9f, 0.7f, 0.7f, 0.8f};
    EXPECT_FLOAT_EQ(profile_slope(p, 5, 0), 0.1f);  // one-sided at the left end
    EXPECT_FLOAT_EQ(profile_slope(p, 5, 1), 0.15f); // (1.0 - 0.7) / 2
    EXPECT_FLOAT_EQ(profile_slope(p, 5, 4), -0.1f); // one-sided at the right end
    EXPECT_FLOAT_EQ(profile_slope(p, 3, 2), 0.2f);  // n ends the profile early
    EXPECT_EQ(profile_slope(p, 1, 0), 0.0f);        // one slice has no slope
}

TEST(WoodGeometry, BandsFollowTheChangesOfSlope) {
    struct Case {
        const char* name;
        std::vector<float> profile;
        int32_t n;
        std::vector<WoodBand> bands;
    };
    const Case cases[] = {
        {"cylinder", cylinder(), 512, {{0, 511}}},
        {"straight cone", profile_of([](int32_t j) { return 1 - 0.001f * j; }), 512, {{0, 511}}},
        {"slope change at 200", slope_change_at_200(), 512, {{0, 199}, {199, 200}, {200, 511}}},
        {"kink at 200", kink_at_200(), 512, {{0, 199}, {199, 200}, {200, 201}, {201, 511}}},
        {"two slices", cylinder(), 2, {{0, 1}}},
        {"one slice", cylinder(), 1, {}},
        {"nothing", cylinder(), 0, {}},
        {"slope change just inside a short piece",
         slope_change_at_200(),
         202,
         {{0, 199}, {199, 200}, {200, 201}}},
        {"small wobble ignored",
         profile_of([](int32_t j) { return 1 + 0.0004f * (j % 2); }),
         512,
         {{0, 511}}},
    };
    for (const Case& c : cases)
        EXPECT_THAT(bands_of(c.profile, c.n), ElementsAreArray(c.bands)) << c.name;
}

TEST(WoodGeometry, ASlopeChangeAtEverySliceGivesABandPerSlice) {
    auto bands = bands_of(zigzag(), slice_count);
    ASSERT_EQ(bands.size(), 511u);
    for (int32_t i = 0; i < 511; ++i)
        EXPECT_EQ(bands[i], (WoodBand{i, i + 1}));
}

TEST(WoodGeometry, VertexCountsAreCapsPlusABandEach) {
    struct Case {
        const char* name;
        std::vector<float> profile;
        int32_t n;
        int32_t vertices;
    };
    const Case cases[] = {
        {"cylinder", cylinder(), 512, 192 + 192},
        {"slope change at 200", slope_change_at_200(), 512, 192 + 3 * 192},
        {"kink at 200", kink_at_200(), 512, 192 + 4 * 192},
        {"zigzag, the worst case", zigzag(), 512, 192 + 511 * 192},
        {"one slice: caps only", cylinder(), 1, 192},
        {"nothing", cylinder(), 0, 0},
        {"negative count: nothing", cylinder(), -5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wood_of(c.profile, c.n).size(), size_t(c.vertices)) << c.name;
    EXPECT_LE(192 + 511 * 192, max_wood_vertices);
}

// The indexed piece is the same triangle list: every index leads to the very vertex
// (bit for bit) that the plain list holds at that place, and each ring is stored once.
TEST(WoodGeometry, TheIndexedPieceIsTheSameTrianglesWithEachRingOnce) {
    struct Case {
        const char* name;
        std::vector<float> profile;
        int32_t offset, n;
        int32_t rings; // slices that a cap or a band ends at
    };
    const Case cases[] = {
        {"cylinder", cylinder(), 0, 512, 2},
        {"slope change at 200", slope_change_at_200(), 0, 512, 4},
        {"zigzag, the worst case", zigzag(), 0, 512, 512},
        {"carved", carved(), 0, 512, -1},
        {"left half of a broken piece", carved(), 0, 300, -1},
        {"right half of a broken piece", carved(), 300, 212, -1},
        {"two slices", zigzag(), 0, 2, 2},
        {"one slice: caps only", cylinder(), 0, 1, 1},
        {"nothing", cylinder(), 0, 0, 0},
        {"beyond the piece", cylinder(), 0, 1000, 2},
    };
    static std::vector<LitVertex> vertices(max_wood_mesh_vertices);
    static std::vector<uint16_t> indices(max_wood_vertices);
    for (const Case& c : cases) {
        std::vector<float> p(c.profile.begin() + c.offset, c.profile.end());
        p.resize(std::max<size_t>(p.size(), 1000), 123.0f); // beyond n: never read
        const WoodMesh mesh = build_wood_mesh(p.data(), c.n, vertices.data(), indices.data());
        const std::vector<LitVertex> plain = wood_of(p, c.n);
        ASSERT_EQ(mesh.index_count, int32_t(plain.size())) << c.name;
        for (int32_t i = 0; i < mesh.index_count; ++i) {
            ASSERT_LT(indices[size_t(i)], mesh.vertex_count) << c.name;
            ASSERT_EQ(
                std::memcmp(&vertices[indices[size_t(i)]], &plain[size_t(i)], sizeof(LitVertex)), 0)
                << c.name << ", index " << i;
        }
        const int32_t rings = c.rings >= 0 ? c.rings : int32_t(bands_of(p, c.n).size()) + 1;
        EXPECT_EQ(mesh.vertex_count, c.n > 0 ? 2 + rings * 33 : 0) << c.name;
    }
}

TEST(WoodGeometry, ACountBeyondThePieceIsHeldTo512Slices) {
    std::vector<float> p = carved();
    p.resize(1000, 123.0f); // never read
    EXPECT_EQ(wood_of(p, 1000).size(), wood_of(p, 512).size());
    for (const LitVertex& v : wood_of(p, 1000))
        ASSERT_LT(std::hypot(v.y, v.z), 6 * 1.0f);
}

TEST(WoodGeometry, RingVerticesSitOnTheProfileWithTheWoodPictureAlongTheAxis) {
    std::vector<float> p = kink_at_200();
    auto v = wood_of(p, slice_count);
    // The left cap's first wedge: slice 0 at angle steps 1 and 0, then the centre.
    const float a = static_cast<float>(2 * std::numbers::pi / 32);
    EXPECT_FLOAT_EQ(v[0].x, 0);
    EXPECT_FLOAT_EQ(v[0].y, 6 * std::cos(a));
    EXPECT_FLOAT_EQ(v[0].z, 6 * std::sin(a));
    EXPECT_FLOAT_EQ(v[0].u, 0.6f * std::cos(a));
    EXPECT_FLOAT_EQ(v[0].v, 0.6f * std::sin(a));
    EXPECT_EQ(position(v[1]), (vec3{0, 6, 0}));
    EXPECT_EQ(position(v[2]), (vec3{0, 0, 0}));
    EXPECT_EQ(normal(v[2]), (vec3{-1, 0, 0}));
    // The right cap: the last slice, angle steps 0 and 1, then its centre.
    EXPECT_FLOAT_EQ(v[3].x, 51.1f);
    EXPECT_FLOAT_EQ(v[3].y, 6 * p[511]);
    EXPECT_FLOAT_EQ(v[5].x, 51.1f);
    EXPECT_EQ(v[5].y, 0);
    EXPECT_EQ(v[5].z, 0);
    EXPECT_EQ(normal(v[5]), (vec3{1, 0, 0}));
    // The first side band runs from slice 0 to 199: its normal does not lean (level there);
    // the band at the kink leans by the fall of the profile around slice 200.
    const LitVertex& band0 = v[192];
    EXPECT_EQ(position(band0), (vec3{0, 6, 0}));
    EXPECT_EQ(normal(band0), (vec3{0, 1, 0}));
    EXPECT_FLOAT_EQ(v[192 + 2].x, 19.9f);
    const LitVertex& bend = v[192 + 192 + 2]; // band (199, 200), its slice-200 corner
    EXPECT_FLOAT_EQ(bend.x, 20.0f);
    EXPECT_FLOAT_EQ(bend.nx, 6 * (p[199] - p[201]));
    EXPECT_FLOAT_EQ(bend.ny, 2);
}

TEST(WoodGeometry, EveryTriangleFacesOutwardsAndAgreesWithItsNormals) {
    struct Case {
        const char* name;
        std::vector<float> profile;
        int32_t n;
    };
    const Case cases[] = {{"cylinder", cylinder(), 512},
                          {"carved", carved(), 512},
                          {"zigzag", zigzag(), 512},
                          {"short", carved(), 7}};
    for (const Case& c : cases) {
        auto v = wood_of(c.profile, c.n);
        for (size_t t = 0; t < v.size(); t += 3) {
            const vec3 face = face_normal(&v[t]);
            // Back faces are culled: the front must face away from the axis (or out of
            // the ends for the caps).
            vec3 centre = (position(v[t]) + position(v[t + 1]) + position(v[t + 2])) * (1 / 3.0f);
            vec3 outward =
                t < 192 ? vec3{(t / 3) % 2 ? 1.0f : -1.0f, 0, 0} : vec3{0, centre.y, centre.z};
            ASSERT_GT(dot(face, outward), 0) << c.name << " triangle " << t / 3;
            // The caps' rims share the side's normals; only their centres face along x.
            for (int k = t < 192 ? 2 : 0; k < 3; ++k)
                ASSERT_GT(dot(normal(v[t + k]), outward), 0) << c.name << " triangle " << t / 3;
        }
    }
}

TEST(WoodGeometry, AOneSlicePieceHasFiniteNormals) {
    // What is left of a piece that blew up at its very end.
    auto v = wood_of(carved(), 1);
    ASSERT_EQ(v.size(), 192u);
    for (const LitVertex& vertex : v) {
        const vec3 n = normal(vertex);
        ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
        ASSERT_GT(length(n), 0.5f);
    }
}

TEST(BladeGeometry, WedgesPerBladeShape) {
    for (int32_t slot = 0; slot < slot_count; ++slot) {
        const BladeShape& shape = blade_shapes[slot];
        float edge[max_blade_width];
        build_blade_edge(shape, edge);
        LitVertex v[max_wedge_vertices];
        const int32_t count = build_blade_wedge(edge, shape.width, v);
        ASSERT_EQ(count, 6 + 12 * (shape.width - 1)) << "slot " << slot;

        // The ends, then the faces: edge points at y = 10 down the carved edge, the back
        // at y = 0 and 0.2 either side.
        const float x1 = 0.1f * static_cast<float>(shape.width - 1);
        EXPECT_EQ(position(v[0]), (vec3{0, 10, 6 * edge[0]}));
        EXPECT_FLOAT_EQ(v[3].x, x1);
        EXPECT_EQ(normal(v[0]), (vec3{-1, 0, 0}));
        EXPECT_EQ(normal(v[3]), (vec3{1, 0, 0}));
        for (int32_t t = 0; t < count; t += 3) {
            const vec3 face = face_normal(&v[t]);
            for (int k = 0; k < 3; ++k) {
                const LitVertex& c = v[t + k];
                ASSERT_TRUE(c.y == 10 || c.y == 0);
                if (c.y == 10) {
                    const int32_t j = static_cast<int32_t>(std::lround(c.x * 10));
                    ASSERT_FLOAT_EQ(c.z, 6 * edge[j]);
                } else {
                    ASSERT_FLOAT_EQ(std::fabs(c.z), 0.2f);
                }
                // Every corner's normal leans the way its face looks.
                ASSERT_GT(dot(normal(c), face), 0) << "slot " << slot << " triangle " << t / 3;
            }
        }
    }
}

TEST(BladeGeometry, AFlatBladeOfWidth15Has174Vertices) {
    const float edge[15] = {};
    LitVertex v[max_wedge_vertices];
    EXPECT_EQ(build_blade_wedge(edge, 15, v), 6 + 168);
}

TEST(BladeGeometry, TheLightsaberAndTheHandsHaveNoBlade) {
    for (const ToolSpec* t = tool_table; t->description != nullptr; ++t)
        EXPECT_EQ(tool_has_blade(*t), t->model != 4 && t->model != 5) << t->name;
    EXPECT_FALSE(tool_has_blade(tool_table[10])); // "Lightsaber"
    EXPECT_FALSE(tool_has_blade(tool_table[4]));  // "Sanding hand"
    EXPECT_TRUE(tool_has_blade(tool_table[11]));  // "Chainsaw"
}

TEST(OutlineGeometry, PointsAtTheEndsAndWhereverTheSlopeChanges) {
    const float white[4] = {1, 1, 1, 1};
    ColouredVertex v[max_outline_points];

    auto c = cylinder(0.8f);
    ASSERT_EQ(build_profile_outline(c.data(), white, v), 2);
    EXPECT_EQ((vec3{v[0].x, v[0].y, v[0].z}), (vec3{0, 0, 6 * 0.8f}));
    EXPECT_EQ((vec3{v[1].x, v[1].y, v[1].z}), (vec3{51.1f, 0, 6 * 0.8f}));

    auto b = kink_at_200();
    const float blue[4] = {0.2f, 0.7f, 1.0f, 1.0f};
    ASSERT_EQ(build_profile_outline(b.data(), blue, v), 4);
    EXPECT_FLOAT_EQ(v[1].x, 20.0f);
    EXPECT_FLOAT_EQ(v[1].z, 6.0f);
    EXPECT_FLOAT_EQ(v[2].x, 20.1f);
    EXPECT_FLOAT_EQ(v[2].z, 6 * 0.99f);
    EXPECT_FLOAT_EQ(v[3].x, 51.1f);
    EXPECT_FLOAT_EQ(v[3].z, 6 * b[511]);
    for (int i = 0; i < 4; ++i)
        EXPECT_THAT((std::vector<float>{v[i].r, v[i].g, v[i].b, v[i].a}), ElementsAreArray(blue));

    auto z = zigzag();
    EXPECT_EQ(build_profile_outline(z.data(), white, v), 513);
}

TEST(ExplosionGeometry, ThePieceBreaksAtTheSliceUnderTheTool) {
    const struct {
        float tool_x;
        int32_t slice;
    } cases[] = {{0, 256},       {-25.6f, 0}, {25.6f, 512}, {12.85f, 384},
                 {-12.75f, 128}, {40, 512},   {-40, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(explosion_slice(c.tool_x), c.slice) << "tool at " << c.tool_x;
}

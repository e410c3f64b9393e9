/*
 * Checks how load_model turns OBJ and MTL text from an installed pack into groups. The tests cover
 * which corners face references put in a group's vertex buffer, and how line endings, long lines
 * and chunk boundaries are read. They also cover which bad faces and materials are skipped with a
 * warning, which material definition wins, how a group's centre and glow lights are derived, and
 * what reloading or a failed load leaves behind. Each test loads with load_fixture_model, picks a
 * group with find_group, and checks its fields or reads its vertices back from GL with
 * buffer_vertices. Warnings are compared from captured stderr and the load summary from captured
 * stdout.
 */
#include "model_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

using ::testing::HasSubstr;

namespace {

class ModelTest : public GlTest {
  protected:
    // Loaded by each test, sometimes several times over, and destroyed in TearDown before the base
    // fixture's teardown.
    Model model;
    void SetUp() override {
        GlTest::SetUp();
        keep_gl_libraries_loaded(); // no driver leaks reported at exit
    }
    void TearDown() override {
        destroy_model(model);
        GlTest::TearDown();
    }
};

constexpr const char* plain_mtl = "newmtl wood\nKd 0.5 0.25 1\n";

// Both overloads print eight floats in the same format, so a mismatch shows every field of the
// corner.
std::string vertex(const ModelVertex& v) {
    return ::testing::PrintToString(std::vector<float>{
        v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.u, v.v});
}
std::string vertex(std::vector<float> f) {
    return ::testing::PrintToString(f);
}

// What a face's references give: the three corners as the buffer holds them.
TEST_F(ModelTest, FaceReferencesFillPositionsNormalsAndTextureCoordinates) {
    struct Case {
        const char* face;
        std::vector<std::vector<float>> corners; // x y z nx ny nz u v
    };
    // With vt 1 = (0.25, 0.75), vt 2 = (0.5, 1), vn 1 = (0, 0, 1) and vn 2 = (0, 1, 0) as loaded
    // below, each case lists its expected corners in buffer order.
    const Case cases[] = {
        // p/t/n; "vt 0.25 0.75" is stored as (0.25, -0.75).
        {"f 1/1/1 2/2/2 3/1/1",
         {{0, 0, 0, 0, 0, 1, 0.25f, -0.75f},
          {1, 0, 0, 0, 1, 0, 0.5f, -1},
          {0, 1, 0, 0, 0, 1, 0.25f, -0.75f}}},
        // p//n: the referenced normals, texture coordinates (0, 0).
        {"f 1//2 2//1 3//2",
         {{0, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0, 0, 0}}},
        // p/t: no normal.
        {"f 3/2 2/1 1/2",
         {{0, 1, 0, 0, 0, 0, 0.5f, -1},
          {1, 0, 0, 0, 0, 0, 0.25f, -0.75f},
          {0, 0, 0, 0, 0, 0, 0.5f, -1}}},
        // Bare positions: zero normals and texture coordinates.
        {"f 1 2 3", {{0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}}},
        // Four references make one triangle of the first three.
        {"f 3 2 1 2",
         {{0, 1, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        // Each case reloads into the same model, which replaces the previous load.
        load_fixture_model(model,
                           "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.75\nvt 0.5 1\n"
                           "vn 0 0 1\nvn 0 1 0\nusemtl wood\n" +
                               std::string(c.face) + "\n",
                           {{"m.mtl", plain_mtl}});
        const Group& wood = *find_group(model, "wood");
        // Stops the case before buffer_vertices reads three corners from a buffer of another size.
        ASSERT_EQ(wood.triangle_count, 1);
        std::vector<ModelVertex> got = buffer_vertices(wood);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(vertex(got[size_t(i)]), vertex(c.corners[size_t(i)])) << "corner " << i;
    }
}

// Files from other modelling tools often end without a line feed, in the model and in its
// material library alike: the last line counts all the same.
TEST_F(ModelTest, LastLineWithoutLineFeedIsRead) {
    std::string obj = "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl wood\nf 1 2 3\nf 3 2 1";
    // Each run appends a different ending; the MTL's last line also lacks a line feed, and its Kd
    // still yields alpha 1.
    for (const char* ending : {"", "\n", "\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(ending));
        load_fixture_model(model, obj + ending, {{"m.mtl", "newmtl wood\nKd 0.5 0.25 1"}});
        const Group& wood = *find_group(model, "wood");
        EXPECT_EQ(wood.triangle_count, 2);
        EXPECT_EQ(std::vector<float>(wood.diffuse, wood.diffuse + 4),
                  (std::vector<float>{0.5f, 0.25f, 1, 1}));
    }
}

TEST_F(ModelTest, PolygonKeepsItsFirstTriangleAndWarnsOnce) {
    testing::internal::CaptureStderr();
    load_fixture_model(model,
                       "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nusemtl wood\n"
                       "f 1 2 4 3\nf 1 2 3\nf 1 2 4 3 1\n",
                       {{"m.mtl", plain_mtl}});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: m.obj line 7: face has 4 corners, only its first triangle is kept\n"
              "WARNING: m.obj line 9: face has 5 corners, only its first triangle is kept\n");
    EXPECT_EQ(find_group(model, "wood")->triangle_count, 3);
}

TEST_F(ModelTest, LongFilesAreReadAcrossChunks) {
    // Lines that straddle the reader's 256-byte chunks, with comments and CR LF endings.
    std::string obj = "# exported\r\nmtllib m.mtl\r\n";
    // Each vertex line is about 25 bytes, so many of them cross a 256-byte boundary.
    for (int i = 0; i < 300; ++i)
        obj += "v " + std::to_string(i) + ".000000 0.000000 " + std::to_string(i % 7) + "\r\n";
    obj += "o ignored\r\ng ignored\r\ns off\r\nusemtl wood\r\n";
    // i runs 1, 4, ..., 298, making 100 faces; the last uses vertices 298 to 300, so buffer corner
    // 299 is vertex 300, which is (299, 0, 299 % 7).
    for (int i = 1; i + 2 <= 300; i += 3)
        obj += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " +
               std::to_string(i + 2) + "\r\n";
    load_fixture_model(model, obj, {{"m.mtl", plain_mtl}});
    const Group& wood = *find_group(model, "wood");
    ASSERT_EQ(wood.triangle_count, 100);
    EXPECT_EQ(buffer_vertices(wood)[299].position, vec3(299, 0, 299 % 7));
}

TEST_F(ModelTest, MaterialsBecomeGroupsInNameOrderAndTheFirstDefinitionWins) {
    testing::internal::CaptureStdout();
    // "a" is defined in both libraries and "b" twice in one.mtl; only the first definition of each
    // is kept, so "a" stays green with bloom 0 despite the later bloom 3.
    load_fixture_model(model,
                       "mtllib one.mtl\nmtllib two.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                       "f 1 2 3\n" // before any usemtl: dropped
                       "usemtl b\nf 1 2 3\nusemtl a\nf 1 2 3\nf 1 2 3\n",
                       {{"one.mtl", "Kd 9 9 9\nnewmtl b\nKd 1 0 0\nnewmtl a\nKd 0 1 0\n"
                                    "newmtl b\nKd 0 0 1\nnewmtl empty\nspec\n"},
                        {"two.mtl", "newmtl a\nKd 0.5 0.5 0.5\nbloom 3\nnewmtl c\n"}});
    std::string log = testing::internal::GetCapturedStdout();

    std::vector<std::string> names;
    for (const auto& [name, group] : model.groups)
        names.push_back(name);
    // Names come out sorted whatever their order in the files; "c" and "empty" are kept though no
    // face uses them.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "empty"}));
    EXPECT_EQ(log, "loaded m.obj\n  4 groups\n");

    const Group& a = *find_group(model, "a");
    EXPECT_EQ(std::vector<float>(a.diffuse, a.diffuse + 4), (std::vector<float>{0, 1, 0, 1}));
    EXPECT_EQ(a.bloom, 0.0f);
    EXPECT_EQ(a.triangle_count, 2);
    const Group& b = *find_group(model, "b");
    EXPECT_EQ(std::vector<float>(b.diffuse, b.diffuse + 4), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(b.triangle_count, 1);
    const Group& empty = *find_group(model, "empty");
    EXPECT_TRUE(empty.spec);
    EXPECT_EQ(empty.triangle_count, 0);
    // A group without faces gets no buffer, name 0, and without a Kd its diffuse is white.
    EXPECT_EQ(empty.buffer.name(), 0u);
    EXPECT_EQ(std::vector<float>(empty.diffuse, empty.diffuse + 4),
              (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(find_group(model, "c")->texture, no_texture);
}

TEST_F(ModelTest, CentreIsNineTenThousandthsShortOfTheMeanCorner) {
    load_fixture_model(model,
                       "mtllib m.mtl\nv 0 0 0\nv 3 0 0\nv 0 3 6\nv 30 30 30\nusemtl wood\n"
                       "f 1 2 3\nf 4 4 4\n",
                       {{"m.mtl", plain_mtl}});
    // Corner sum (93, 93, 96) over 2 triangles, times 0.3333.
    const vec3 centre = find_group(model, "wood")->centre;
    // 93 x 0.3333 / 2 = 15.498, just under 15.5, the mean of the two triangle centroids.
    EXPECT_FLOAT_EQ(centre.x, float(93 * 0.3333 / 2));
    EXPECT_FLOAT_EQ(centre.y, float(93 * 0.3333 / 2));
    EXPECT_FLOAT_EQ(centre.z, float(96 * 0.3333 / 2));
}

TEST_F(ModelTest, FacesWithMissingVerticesAreSkippedWithAWarning) {
    const char* bad_faces[] = {
        "f 0 1 2",          // indices start at 1
        "f 1 2 4",          // v 4 comes later in the file
        "f -1 -2 -3",       // relative indices are not part of the dialect
        "f 1/3 2/1 3/1",    // only two texture coordinates so far
        "f 1//1 2//2 3//1", // only one normal so far
        "f 1 2",            // not a triangle
    };
    for (const char* face : bad_faces) {
        SCOPED_TRACE(face);
        testing::internal::CaptureStderr();
        load_fixture_model(model,
                           "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\n"
                           "usemtl wood\nf 1 2 3\n" +
                               std::string(face) + "\nv 5 5 5\nf 3 2 1\n",
                           {{"m.mtl", plain_mtl}});
        std::string warnings = testing::internal::GetCapturedStderr();
        EXPECT_EQ(warnings, "WARNING: m.obj line 10: face refers to a vertex that is not there, "
                            "skipped\n");
        const Group& wood = *find_group(model, "wood");
        EXPECT_EQ(wood.triangle_count, 2);
        // The skipped face adds nothing to the centre either: (2, 2, 0) x 0.3333 / 2.
        EXPECT_FLOAT_EQ(wood.centre.x, float(2 * 0.3333 / 2));
    }
}

TEST_F(ModelTest, UnknownMaterialDropsItsFacesWithAWarning) {
    testing::internal::CaptureStderr();
    load_fixture_model(model,
                       "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl wood\nf 1 2 3\n"
                       "usemtl steel\nf 1 2 3\n",
                       {{"m.mtl", plain_mtl}});
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr("WARNING: m.obj line 7: no material steel"));
    // Faces after an unknown usemtl are not given to the group that was current before it.
    EXPECT_EQ(find_group(model, "wood")->triangle_count, 1);
}

TEST_F(ModelTest, FindGroupOfAMissingNameNamesTheModelAndTheGroup) {
    load_fixture_model(model, "mtllib m.mtl\n", {{"m.mtl", plain_mtl}});
    EXPECT_EQ(find_group(model, "wood"), &model.groups.at("wood"));
    try {
        // find_group throws std::runtime_error; ADD_FAILURE marks the case where it returns
        // instead.
        find_group(model, "smoke");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Model m.obj has no group smoke");
    }
}

TEST_F(ModelTest, LoadingAgainReplacesTheModelAndAMissingAssetLeavesItAlone) {
    load_fixture_model(model, "mtllib m.mtl\nv 0 0 0\nusemtl wood\nf 1 1 1\n",
                       {{"m.mtl", plain_mtl},
                        {"n.obj", "mtllib n.mtl\n"},
                        {"n.mtl", "newmtl n\n"},
                        {"broken.obj", "mtllib nothing.mtl\n"}});
    // Kept to check that the reload below deletes the old group's buffer.
    GLuint old_buffer = model.groups.at("wood").buffer.name();
    ASSERT_TRUE(glIsBuffer(old_buffer));
    load_model(model, "n.obj");
    EXPECT_EQ(model.groups.size(), 1u);
    EXPECT_EQ(model.groups.count("n"), 1u);
    EXPECT_FALSE(glIsBuffer(old_buffer)); // the old group's buffer is gone

    // Neither a missing model nor one whose library is missing changes what is loaded, so "n"
    // stays.
    EXPECT_THROW(load_model(model, "absent.obj"), std::runtime_error);
    EXPECT_EQ(model.groups.count("n"), 1u);
    EXPECT_THROW(load_model(model, "broken.obj"), std::runtime_error); // its library is missing
    EXPECT_EQ(model.groups.count("n"), 1u);
}

TEST_F(ModelTest, MapKdLoadsATextureForEachMaterial) {
    std::string red = make_png(2, 2, 3, [](int, int, int c) { return c == 0 ? 255 : 0; });
    load_fixture_model(
        model, "mtllib m.mtl\n",
        {{"m.mtl", "newmtl a\nmap_Kd red.png\nnewmtl b\nmap_Kd red.png\n"}, {"red.png", red}});
    GLuint a = find_group(model, "a")->texture, b = find_group(model, "b")->texture;
    EXPECT_NE(a, no_texture);
    EXPECT_NE(b, no_texture);
    // The same PNG named by two materials gives two separate texture objects.
    EXPECT_NE(a, b);
    EXPECT_TRUE(glIsTexture(a));
}

// Glowing groups: triangles gather into lights; the strength is shared among them.
TEST_F(ModelTest, GlowingGroupClustersIntoOneLight) {
    testing::internal::CaptureStdout();
    // The two triangles lie 600 apart, close enough to share one light.
    load_fixture_model(model,
                       "mtllib m.mtl\nv 0 0 0\nv 3 0 0\nv 0 3 0\nv 600 0 0\nv 603 0 0\n"
                       "v 600 3 0\nusemtl glow\nf 1 2 3\nf 4 5 6\n",
                       {{"m.mtl", "newmtl glow\nKd 0.5 0.25 1\nbloom 2\n"}});
    // The strength 2.00 is the bloom of 2 over one light; it scales Kd (0.5, 0.25, 1) to (1, 0.5,
    // 2) and leaves alpha at 1.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "loaded m.obj\n  1 groups\n  glow: 1 lights, 2.00\n");
    const Group& glow = *find_group(model, "glow");
    ASSERT_EQ(glow.lights.size(), 1u);
    const GroupLight& light = glow.lights[0];
    EXPECT_EQ(std::vector<float>(light.colour, light.colour + 4),
              (std::vector<float>{1, 0.5f, 2, 1}));
    EXPECT_EQ(light.count, 2);
    // The mean of the two centroids (1, 1, 0) x 0.3333 x 3 and (601, 1, 0) x 0.3333 x 3.
    EXPECT_NEAR(light.position.x, 0.3333 * 1806 / 2, 1e-3);
    EXPECT_NEAR(light.position.y, 0.3333 * 3, 1e-4);
    EXPECT_FLOAT_EQ(glow.bloom, 2);
}

TEST_F(ModelTest, GlowingPartsMoreThanAThousandUnitsApartMakeTwoLights) {
    testing::internal::CaptureStdout();
    // The triangles near z 0 and z 1500 are each listed twice with both windings, so each of the
    // two lights gathers two triangles.
    load_fixture_model(model,
                       "mtllib m.mtl\nv 0 0 0\nv 3 0 0\nv 0 3 0\nv 0 0 1500\nv 3 0 1500\n"
                       "v 0 3 1500\nusemtl glow\nf 1 2 3\nf 4 5 6\nf 3 2 1\nf 6 5 4\n",
                       {{"m.mtl", "newmtl glow\nKd 1 1 0.5\nbloom 2\nnewmtl dim\nbloom 0.0009\n"}});
    // A bloom of 2 shared between two lights gives 1.00 each, leaving Kd unscaled.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "loaded m.obj\n  2 groups\n  glow: 2 lights, 1.00\n");
    const Group& glow = *find_group(model, "glow");
    ASSERT_EQ(glow.lights.size(), 2u);
    for (const GroupLight& light : glow.lights) {
        EXPECT_EQ(light.count, 2);
        EXPECT_EQ(std::vector<float>(light.colour, light.colour + 4),
                  (std::vector<float>{1, 1, 0.5f, 1}));
    }
    EXPECT_NEAR(glow.lights[0].position.z, 0, 1e-4);
    EXPECT_NEAR(glow.lights[1].position.z, 1500 * 0.9999, 1e-2);
    // "dim" has no faces, so it gives no light.
    EXPECT_TRUE(find_group(model, "dim")->lights.empty());
}

} // namespace

// Damaged files load what they can: keys without their numbers read zeros, faces that do
// not read are skipped, and lines far longer than a read chunk are taken whole.
TEST_F(ModelTest, MalformedLinesNeitherStopNorUpsetTheLoad) {
    // A comment line and an "o" line of 600000 characters each, far past one 256-byte chunk.
    const std::string long_comment = "# " + std::string(600000, 'x') + "\n";
    const std::string long_blank = "o" + std::string(600000, ' ') + "\n";
    std::string obj = "mtllib m.mtl\nmtllib\nv\nvn\nvt\nv 1\nv 0 2 0\n" + long_comment +
                      "usemtl\nf 1 2 3\nusemtl wood\nf a b c\nf 1/ 2/ 1\n"
                      "f 99999999999999999999 1 2\nf 1// 2// 1//\nf 1/1/1 2/1/1 1/1/1\n" +
                      long_blank + "f 1 2 " + std::string(600000, '0') + "3\n\n\r\n#\n";
    testing::internal::CaptureStderr();
    // A Kd before any newmtl and the nameless material are dropped; "Kd 0.5" fills only red, and
    // the bare "bloom" reads 0.
    load_fixture_model(model, obj,
                       {{"m.mtl", "Kd\nbloom\nnewmtl\nKd 1\nnewmtl wood\nKd 0.5\nbloom\n"}});
    std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(model.groups.size(), 1u) << "a nameless material is never kept";
    const Group& wood = *find_group(model, "wood");
    EXPECT_EQ(std::vector<float>(wood.diffuse, wood.diffuse + 4),
              (std::vector<float>{0.5f, 0, 0, 1}));
    EXPECT_EQ(wood.bloom, 0.0f);
    // "f 1/ 2/ 1", "f 1/1/1 2/1/1 1/1/1" (the bare "vt" and "vn" made one entry each) and
    // the face with the long last reference; "v" alone is the origin, "v 1" is (1, 0, 0).
    ASSERT_EQ(wood.triangle_count, 3);
    std::vector<ModelVertex> corners = buffer_vertices(wood);
    EXPECT_EQ(corners[0].position, vec3(0, 0, 0));
    EXPECT_EQ(corners[1].position, vec3(1, 0, 0));
    EXPECT_EQ(corners[4].position, vec3(1, 0, 0));
    EXPECT_EQ(corners[8].position, vec3(0, 2, 0));
    EXPECT_THAT(warnings, HasSubstr("m.obj line 9: no material"));
    for (int line : {12, 14, 15})
        EXPECT_THAT(warnings, HasSubstr("m.obj line " + std::to_string(line) + ": face"));
    draw_model(model);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

/*
 * Drives the karvelon_preview tool as a child process against a data pack built fresh for each
 * test, then checks the pictures it writes pixel by pixel. The pack holds a cube in three forms,
 * its materials and four PNG entries, one of them not a picture, so the model, picture, sheet and
 * list commands each have something to draw, frame, name or refuse. Every run goes through
 * preview(), which names the test's pack and runs in the test's temporary folder; results are read
 * back with read_png.
 */
#include "support/child_process.h"
#include "support/files.h"
#include "support/pack_file.h"
#include "support/picture.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

using ::testing::HasSubstr;

namespace {

// A PNG file's bytes, each channel of each pixel from sample(x, y, channel).
template <typename F> std::string png_bytes(int width, int height, int channels, F sample) {
    // Pixels go row by row from the top, each pixel's channels side by side, the layout
    // png_file_bytes is given.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                pixels.push_back(uint8_t(sample(x, y, c)));
    return png_file_bytes(width, height, channels, pixels);
}

// A cube of side 2 x scale around the origin: painted sides, a textured top, and (when
// asked) a glowing lamp hovering above it.
std::string cube_obj(float scale, bool lamp) {
    std::string obj = "mtllib cube.mtl\n";
    // Corners 1 to 8 are the cube and 9 to 12 a small square at height 1.8, above the cube's top
    // at 1, for the lamp; OBJ numbers vertices from 1.
    const float corners[12][3] = {
        {-1, -1, -1},         {1, -1, -1},         {1, 1, -1},         {-1, 1, -1},
        {-1, -1, 1},          {1, -1, 1},          {1, 1, 1},          {-1, 1, 1},
        {-0.3f, -0.3f, 1.8f}, {0.3f, -0.3f, 1.8f}, {0.3f, 0.3f, 1.8f}, {-0.3f, 0.3f, 1.8f},
    };
    for (const auto& c : corners)
        obj += "v " + std::to_string(c[0] * scale) + " " + std::to_string(c[1] * scale) + " " +
               std::to_string(c[2] * scale) + "\n";
    // The painted sides give vertex//normal; the top faces +z (normal 2) and also gives texture
    // corners, so the striped picture covers it.
    obj += "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 0 1 0\nvn -1 0 0\nvn 1 0 0\n"
           "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
           "usemtl paint\n"
           "f 1//1 4//1 3//1\nf 1//1 3//1 2//1\n"
           "f 1//3 2//3 6//3\nf 1//3 6//3 5//3\n"
           "f 4//4 8//4 7//4\nf 4//4 7//4 3//4\n"
           "f 1//5 5//5 8//5\nf 1//5 8//5 4//5\n"
           "f 2//6 3//6 7//6\nf 2//6 7//6 6//6\n"
           "usemtl label\n"
           "f 5/1/2 6/2/2 7/3/2\nf 5/1/2 7/3/2 8/4/2\n";
    // Each lamp triangle appears in both windings, so the square has a front face seen from above
    // and from below.
    if (lamp)
        obj += "usemtl lamp\nf 9 10 11\nf 9 11 12\nf 11 10 9\nf 12 11 9\n";
    return obj;
}

// Only the lamp material has bloom; the model test expects its report line to read 1 lights, 2.00.
constexpr const char* cube_mtl = "newmtl paint\nKd 0.8 0.3 0.1\nspec\n"
                                 "newmtl label\nmap_Kd stripes.png\n"
                                 "newmtl lamp\nKd 1 1 0.5\nbloom 2\n";

class PreviewTest : public ::testing::Test {
  protected:
    TempDir dir;
    std::string pack_path;

    void SetUp() override {
        // stripes.png alternates pairs of columns between (0, 100, 200) and white; grey.png has
        // one channel whose (x + y) * 8 peaks at 240, within a byte; huge.obj is the same cube 300
        // times larger.
        std::vector<std::pair<std::string, std::string>> assets = {
            {"cube.obj", cube_obj(1, true)},
            {"plain.obj", cube_obj(1, false)},
            {"huge.obj", cube_obj(300, false)},
            {"cube.mtl", cube_mtl},
            {"stripes.png",
             png_bytes(8, 8, 3, [](int x, int, int c) { return (x / 2) % 2 ? 255 : c * 100; })},
            // Left half opaque red, right half transparent.
            {"icon.png", png_bytes(40, 20, 4,
                                   [](int x, int, int c) {
                                       return x < 20 ? (c == 0 || c == 3 ? 255 : 0) : 0;
                                   })},
            {"grey.png", png_bytes(16, 16, 1, [](int x, int y, int) { return (x + y) * 8; })},
            {"broken.png", "this is not a picture"},
        };
        pack_path = dir.file("Karvelon.dat");
        write_pack(pack_path, assets);
    }

    // KARVELON_TEST_KEEP=DIR keeps the rendered pictures there, for a person to look at.
    void TearDown() override {
        const char* keep = std::getenv("KARVELON_TEST_KEEP");
        if (!keep)
            return;
        // Only .png files are copied, overwriting any file of the same name already in the keep
        // folder.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().extension() == ".png")
                std::filesystem::copy_file(entry.path(),
                                           std::filesystem::path(keep) / entry.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
    }

    static void write_pack(const std::string& path,
                           const std::vector<std::pair<std::string, std::string>>& assets) {
        write_file(path, pack_file_bytes(assets));
    }

    ChildResult preview(std::vector<std::string> args) {
        // --pack and the test's pack go first, ahead of whatever options and command the test
        // passes.
        args.insert(args.begin(), {"--pack", pack_path});
        return run_child(KARVELON_PREVIEW, args, {}, dir.path(), 120);
    }
};

using Colour = std::vector<int>;
Colour colour(const Picture& p, int x, int y) {
    const uint8_t* c = p.at(x, y);
    return {c[0], c[1], c[2]};
}
// The backdrop colour the tool paints wherever nothing is drawn.
const Colour ground = {56, 59, 66};

TEST_F(PreviewTest, ModelIsFramedLitAndGlowing) {
    std::string out = dir.file("cube.png");
    ChildResult run = preview({"--size", "200x150", "model", "cube.obj", out});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("  lamp: 1 lights, 2.00"));
    Picture picture = read_png(out);
    ASSERT_EQ(picture.width, 200);
    ASSERT_EQ(picture.height, 150);

    // The ground at the corners, the cube in the middle, lit in its paint.
    EXPECT_EQ(colour(picture, 1, 1), ground);
    EXPECT_EQ(colour(picture, 198, 148), ground);
    Colour middle = colour(picture, 100, 90);
    EXPECT_NE(middle, ground);
    // Red above blue follows from the paint's Kd of 0.8 0.3 0.1 coming through the lighting.
    EXPECT_GT(middle[0], middle[2]);

    // The glowing lamp is drawn unlit, in white; the framing keeps the whole model inside.
    int white = 0;
    std::set<int> rows_used;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // The lamp counts as exact white because it is drawn without lighting.
            if (colour(picture, x, y) == Colour{255, 255, 255})
                ++white;
            if (colour(picture, x, y) != ground)
                rows_used.insert(y);
        }
    EXPECT_GT(white, 10);
    // Rows holding anything but ground start below row 0 and end above row 149, so the framing
    // leaves a margin; a span over 75 rows is more than half the 150-pixel height.
    EXPECT_GT(*rows_used.begin(), 0);
    EXPECT_LT(*rows_used.rbegin(), 149);
    EXPECT_GT(*rows_used.rbegin() - *rows_used.begin(), 75); // and fills the frame
}

TEST_F(PreviewTest, ModelsOfAnySizeAreFramedAndLitAlike) {
    ASSERT_EQ(preview({"--size", "96x96", "model", "plain.obj", dir.file("plain.png")}).exit_status,
              0);
    ASSERT_EQ(preview({"--size", "96x96", "model", "huge.obj", dir.file("huge.png")}).exit_status,
              0);
    Picture plain = read_png(dir.file("plain.png"));
    Picture huge = read_png(dir.file("huge.png"));
    // The framing follows the model's size, so the small and the 300-times-larger cube must agree
    // within 3 per channel at these points, each of which lies on the cube, not the ground.
    for (auto [x, y] : {std::pair{40, 60}, std::pair{60, 55}, std::pair{48, 30}}) {
        SCOPED_TRACE(::testing::Message() << x << ", " << y);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(colour(plain, x, y)[size_t(c)], colour(huge, x, y)[size_t(c)], 3);
        EXPECT_NE(colour(huge, x, y), ground);
    }
}

TEST_F(PreviewTest, CameraAngleChangesTheView) {
    ASSERT_EQ(preview({"--size", "64x64", "model", "cube.obj", dir.file("a.png")}).exit_status, 0);
    ASSERT_EQ(preview({"--size", "64x64", "--yaw", "120", "--pitch", "-30", "model", "cube.obj",
                       dir.file("b.png")})
                  .exit_status,
              0);
    // A yaw of 120 and a pitch of -30 must change at least one pixel of the 64 by 64 picture.
    EXPECT_NE(read_png(dir.file("a.png")).pixels, read_png(dir.file("b.png")).pixels);
}

TEST_F(PreviewTest, ViewsGoAroundTheModelSideBySide) {
    ASSERT_EQ(preview({"--size", "64x48", "model", "cube.obj", dir.file("one.png")}).exit_status,
              0);
    ASSERT_EQ(
        preview({"--size", "64x48", "--views", "4", "model", "cube.obj", dir.file("four.png")})
            .exit_status,
        0);
    Picture one = read_png(dir.file("one.png")), four = read_png(dir.file("four.png"));
    ASSERT_EQ(four.width, 4 * 64);
    ASSERT_EQ(four.height, 48);
    // The first view is the single one; the others are turned.
    auto view = [](const Picture& p, int i) {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < p.height; ++y)
            pixels.insert(pixels.end(), p.at(i * 64, y), p.at(i * 64, y) + 64 * 3);
        return pixels;
    };
    // With --views 4 the first tile matches the single default view byte for byte, and each later
    // tile differs from the one before it.
    EXPECT_EQ(view(four, 0), view(one, 0));
    EXPECT_NE(view(four, 1), view(four, 0));
    EXPECT_NE(view(four, 2), view(four, 1));
}

TEST_F(PreviewTest, PictureShowsTheCheckerboardThroughItsTransparentPart) {
    std::string out = dir.file("icon-preview.png");
    ChildResult run = preview({"picture", "icon.png", out});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    Picture picture = read_png(out);
    // 40 x 20 magnified six times to reach 256 pixels at most.
    ASSERT_EQ(picture.width, 240);
    ASSERT_EQ(picture.height, 120);
    // Magnified six times, the opaque left half covers columns 0 to 119, so (30, 60) is pure red.
    EXPECT_EQ(colour(picture, 30, 60), (Colour{255, 0, 0}));
    // Two greys alternating in cells of 8 pixels where the picture is transparent.
    Colour a = colour(picture, 204, 4), b = colour(picture, 212, 4);
    // Columns 204 and 212 lie 8 apart in the transparent right half, and (204, 12) is one cell
    // lower, so the cells alternate across and down; matching channels mark each colour as a grey.
    EXPECT_NE(a, b);
    EXPECT_EQ(a[0], a[1]);
    EXPECT_EQ(b[0], b[2]);
    EXPECT_EQ(colour(picture, 204, 12), b);
}

TEST_F(PreviewTest, SheetHoldsEveryModelAndPictureAndMarksTheBrokenOne) {
    std::string out = dir.file("sheet.png");
    ChildResult run = preview({"--tile", "64", "--columns", "3", "sheet", out});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("WARNING: broken.png: not a PNG: broken.png"));
    // Seven entries fill three columns: the three models make the first row, and broken.png, first
    // of the pictures by name, opens the second, drawn in dark red.
    EXPECT_THAT(run.out, HasSubstr("(3 models, 4 pictures, 1 could not be drawn)"));
    Picture sheet = read_png(out);
    // Three columns and three rows of 64-pixel tiles with captions.
    EXPECT_EQ(sheet.width, 8 + 3 * 72);
    // After an 8-pixel margin each column takes a 64-pixel tile plus 8 of spacing, and each row
    // adds an 18-pixel caption, so rows lie 90 apart and the broken tile's centre is 8 + 90 + 32
    // down.
    EXPECT_EQ(sheet.height, 8 + 3 * (64 + 18 + 8));
    // Models first, then pictures, each in name order: broken.png opens the second row,
    // drawn in red.
    EXPECT_EQ(colour(sheet, 8 + 32, 8 + 90 + 32), (Colour{140, 20, 20}));
    // (2, 2) lies in the sheet's margin; the centre of the first tile, the cube, must differ from
    // it.
    EXPECT_NE(colour(sheet, 8 + 32, 8 + 32), colour(sheet, 2, 2)); // the cube
}

TEST_F(PreviewTest, ListNamesTheModelsAndPictures) {
    ChildResult run = preview({"list"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    // Only .obj and .png entries are listed, models first, each group in name order; cube.mtl is
    // left out.
    EXPECT_EQ(run.out,
              "cube.obj\nhuge.obj\nplain.obj\nbroken.png\ngrey.png\nicon.png\nstripes.png\n");
}

TEST_F(PreviewTest, MistakesGiveUsageOrAnError) {
    ChildResult unknown = preview({"explode"});
    // An unknown command or an option value that cannot be read gives status 2 with the usage
    // text; an entry absent from the pack gives status 1 and a single ERROR line.
    EXPECT_EQ(unknown.exit_status, 2);
    EXPECT_THAT(unknown.err, HasSubstr("unknown command explode"));
    EXPECT_THAT(unknown.err, HasSubstr("Usage: karvelon_preview"));
    EXPECT_EQ(preview({"--zoom", "lots", "list"}).exit_status, 2);
    ChildResult missing = preview({"model", "nothing.obj", dir.file("x.png")});
    EXPECT_EQ(missing.exit_status, 1);
    EXPECT_EQ(missing.err, "ERROR: Unable to find nothing.obj\n");
}

} // namespace

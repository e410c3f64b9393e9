// Compares two screenshots of the same frame, the way a change to the drawing is checked
// for visible differences: the share of pixels whose red, green or blue differ by more
// than a tolerance (8 levels unless given), and the largest difference.
//
//   frame_diff BEFORE.png AFTER.png [TOLERANCE [MAP.png]]
//
// MAP.png, when named, shows where: the pixels more than the tolerance apart in white over
// the darkened BEFORE picture.
// Prints "<differing> of <pixels> pixels (<percent> %) more than <tolerance> levels apart,
// largest <n>" and exits 0; 1 when a file cannot be read or the sizes differ.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <vector>

namespace {

bool read_rgb(const char* path, png_image& image, std::vector<png_byte>& pixels) {
    image = png_image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "ERROR: %s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "ERROR: %s: %s\n", path, image.message);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: frame_diff BEFORE.png AFTER.png [TOLERANCE]\n");
        return 1;
    }
    const int tolerance = argc > 3 ? std::atoi(argv[3]) : 8;
    png_image a, b;
    std::vector<png_byte> pa, pb;
    if (!read_rgb(argv[1], a, pa) || !read_rgb(argv[2], b, pb))
        return 1;
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "ERROR: %ux%u against %ux%u\n", a.width, a.height, b.width, b.height);
        return 1;
    }
    const size_t count = size_t(a.width) * a.height;
    size_t differing = 0;
    int largest = 0;
    for (size_t i = 0; i < count; ++i) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c)
            d = std::max(d, std::abs(int(pa[3 * i + c]) - int(pb[3 * i + c])));
        largest = std::max(largest, d);
        if (d > tolerance)
            ++differing;
    }
    if (argc > 4) {
        std::vector<png_byte> map(pa.size());
        for (size_t i = 0; i < count; ++i) {
            int d = 0;
            for (size_t c = 0; c < 3; ++c)
                d = std::max(d, std::abs(int(pa[3 * i + c]) - int(pb[3 * i + c])));
            for (size_t c = 0; c < 3; ++c)
                map[3 * i + c] = d > tolerance ? 255 : png_byte(pa[3 * i + c] / 4);
        }
        png_image out = a;
        out.format = PNG_FORMAT_RGB;
        if (!png_image_write_to_file(&out, argv[4], 0, map.data(), 0, nullptr)) {
            std::fprintf(stderr, "ERROR: %s: %s\n", argv[4], out.message);
            return 1;
        }
    }
    std::printf("%zu of %zu pixels (%.4f %%) more than %d levels apart, largest %d\n", differing,
                count, 100.0 * double(differing) / double(count), tolerance, largest);
    return 0;
}

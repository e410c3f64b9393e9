/*
 * Gives tests access to the asset pack built for them and decodes PNG bytes taken from it with
 * libpng. pack_has and pack_bytes both call open_built_pack first, so either one may be the first
 * call. decode_png reads from memory through a callback, and a libpng error jumps to its setjmp
 * handler, which turns the error into an exception.
 */
#include "asset_reader.h"

#include "resources/pack.h"

#include <cstring>
#include <png.h>
#include <stdexcept>

void open_built_pack() {
    // Set only after load_pack_index returns, so if the load throws, the next call tries again.
    static bool opened = false;
    if (!opened) {
        pack = PackState{};
        load_pack_index(KARVELON_TEST_PACK);
        opened = true;
    }
}

bool pack_has(const std::string& name) {
    open_built_pack();
    return pack.pack_index.count(name) != 0;
}

std::string pack_bytes(const std::string& name) {
    open_built_pack();
    PackEntry e = pack_open(name);
    std::string out(e.size, '\0');
    uint32_t n = pack_read(e, out.data(), e.size);
    // Shrinks the string to the count pack_read reports, so a short read gives a shorter string
    // instead of trailing zeros.
    out.resize(n);
    return out;
}

namespace {
struct MemoryReader {
    const std::string* bytes;
    size_t position;
};

void read_memory(png_structp png, png_bytep out, png_size_t count) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // A read past the end calls png_error, which does not return and jumps to the setjmp in
    // decode_png.
    if (r->position + count > r->bytes->size()) {
        png_error(png, "truncated");
    }
    std::memcpy(out, r->bytes->data() + r->position, count);
    r->position += count;
}
} // namespace

DecodedPng decode_png(const std::string& bytes) {
    // The signature check runs before any libpng struct exists, so non-PNG input throws with
    // nothing to free.
    if (bytes.size() < 8 ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
        throw std::runtime_error("not a PNG");
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    DecodedPng out;
    std::vector<png_bytep> rows;
    // A png_error lands here with a nonzero result, and the structs are freed before throwing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("broken PNG");
    }
    MemoryReader reader{&bytes, 0};
    png_set_read_fn(png, &reader, read_memory);
    png_read_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.bit_depth = png_get_bit_depth(png, info);
    out.colour_type = png_get_color_type(png, info);
    out.channels = png_get_channels(png, info);
    size_t row_bytes = png_get_rowbytes(png, info);
    // Rows lie back to back, row_bytes apart. For example, 4 channels of 8 bits at a width of 10
    // gives 40 bytes per row.
    out.pixels.resize(row_bytes * out.height);
    rows.resize(out.height);
    for (int y = 0; y < out.height; ++y) {
        rows[y] = out.pixels.data() + y * row_bytes;
    }
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

bool power_of_two(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

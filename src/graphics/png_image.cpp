#include "graphics/png_image.h"

#include "resources/pack.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <png.h>
#include <stdexcept>

namespace {

constexpr uint32_t max_deflate_ratio = 1032;

// What libpng's callbacks share with the decoder. It lives in load_image's frame, which
// libpng's longjmp never skips.
struct PngSource {
    PackEntry* entry;
    const char* name;
    bool partial;                  // the asset ended before the picture did
    std::exception_ptr pack_error; // the pack file itself failed
    char message[256];             // why decoding stopped
};

// The header facts the decoder needs, read before any buffer is allocated.
struct PngHeader {
    png_uint_32 width;
    png_uint_32 height;
    int bit_depth;
    int color_type;
};

PngSource* source_of(png_structp png) {
    return static_cast<PngSource*>(png_get_io_ptr(png));
}

void store_message(PngSource* source, const char* text) {
    std::snprintf(source->message, sizeof source->message, "%s", text);
}

// The PNG library's read function: bytes of the asset being decoded.
void png_pack_read(png_structp png, png_bytep destination, png_size_t count) {
    PngSource* source = source_of(png);
    bool failed = false;
    try {
        uint32_t n = pack_read(*source->entry, destination, static_cast<uint32_t>(count));
        if (n < count) {
            source->partial = true;
            failed = true;
        }
    } catch (...) {
        // The pack file itself failed; its error is raised again once past libpng.
        source->pack_error = std::current_exception();
        failed = true;
    }
    if (failed)
        png_error(png, source->partial ? "Partial PNG" : "pack read failed");
}

// libpng's errors (damaged data, a bad checksum) end the decode with a message instead
// of printing and aborting.
void png_error_to_message(png_structp png, png_const_charp text) {
    PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
    if (source->message[0] == '\0')
        store_message(source, text);
    png_longjmp(png, 1);
}

void png_warning_to_stderr(png_structp png, png_const_charp text) {
    PngSource* source = static_cast<PngSource*>(png_get_error_ptr(png));
    std::fprintf(stderr, "WARNING: %s: %s\n", source->name, text);
}

// Owns libpng's read and info structures.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;

    explicit PngReader(PngSource* source) {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, source, png_error_to_message,
                                     png_warning_to_stderr);
        if (png != nullptr)
            info = png_create_info_struct(png);
        if (png == nullptr || info == nullptr) {
            png_destroy_read_struct(png != nullptr ? &png : nullptr, nullptr, nullptr);
            throw std::runtime_error(std::string("Unable to decode ") + source->name);
        }
    }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

// The setjmp frames: nothing in them has a destructor, so libpng may jump out anywhere.
// Each returns false when libpng stopped with an error.
bool read_png_header(png_structp png, png_infop info, PngSource* source, PngHeader* header) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, source, png_pack_read);
    png_set_sig_bytes(png, 8);
    // Larger than any texture the GL takes; keeps a damaged header from asking for gigabytes.
    png_set_user_limits(png, 16384, 16384);
    // The pictures need no chunk beyond the header, palette, transparency and image data.
    // Skipping every other one unread also keeps a damaged text or colour-profile chunk from
    // setting aside the memory its length claims (up to 2 GiB) before the file ends.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->bit_depth = png_get_bit_depth(png, info);
    header->color_type = png_get_color_type(png, info);
    return true;
}

bool read_png_rows(png_structp png, png_infop info, png_bytepp rows, png_size_t row_bytes) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Every picture arrives as one byte per sample.
    if (png_get_bit_depth(png, info) == 16)
        png_set_strip_16(png);
    if (png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != row_bytes)
        png_error(png, "unexpected row size");
    png_read_image(png, rows);
    return true;
}

[[noreturn]] void raise_decode_error(const PngSource& source) {
    if (source.pack_error)
        std::rethrow_exception(source.pack_error);
    if (source.partial)
        throw std::runtime_error("Partial PNG");
    throw std::runtime_error(std::string("Damaged PNG ") + source.name + ": " + source.message);
}

} // namespace

void load_image(Image& out, const char* name) {
    PackEntry entry = pack_open(name);
    std::printf("loading %s\n", name);

    png_byte signature[8] = {};
    uint32_t got = pack_read(entry, signature, sizeof signature);
    if (got < sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0)
        throw std::runtime_error(std::string("not a PNG: ") + name);

    PngSource source{&entry, name, false, nullptr, {}};
    PngReader reader(&source);
    PngHeader header{};
    if (!read_png_header(reader.png, reader.info, &source, &header))
        raise_decode_error(source);

    int channels = 0;
    switch (header.color_type) {
    case PNG_COLOR_TYPE_RGB:
        channels = 3;
        break;
    case PNG_COLOR_TYPE_RGBA:
        channels = 4;
        break;
    case PNG_COLOR_TYPE_GRAY:
        channels = 1;
        break;
    default:
        throw std::runtime_error(std::string("invalid color type: ") + name);
    }
    std::printf("  %d x %d x %d\n", static_cast<int>(header.width), static_cast<int>(header.height),
                channels);

    // Deflate packs at most 1032 bytes into one, so an asset this short ends before its
    // picture does, whatever its header claims: said before a gigabyte is set aside for it.
    uint64_t stored_bytes =
        uint64_t(header.height) *
        (1 + (uint64_t(header.width) * uint64_t(header.bit_depth) * uint64_t(channels) + 7) / 8);
    if (stored_bytes > uint64_t(max_deflate_ratio) * entry.size)
        throw std::runtime_error("Partial PNG");

    Image image;
    image.width = static_cast<int>(header.width);
    image.height = static_cast<int>(header.height);
    image.channels = channels;
    size_t row_bytes = static_cast<size_t>(channels) * header.width;
    image.pixels.assign(row_bytes * header.height, 0);
    std::vector<png_bytep> rows(header.height);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = image.pixels.data() + i * row_bytes;
    if (!read_png_rows(reader.png, reader.info, rows.data(), row_bytes))
        raise_decode_error(source);
    out = std::move(image);
}

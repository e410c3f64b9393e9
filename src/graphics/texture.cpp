#include "graphics/texture.h"

#include "graphics/png_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

int next_power_of_two(int side) {
    int p = 1;
    while (p < side)
        p *= 2;
    return p;
}

namespace {
// The GL pixel format of a picture with 1 (grey: alpha only), 3 or 4 channels.
GLenum texture_format(int channels) {
    switch (channels) {
    case 1:
        return GL_ALPHA;
    case 3:
        return GL_RGB;
    default:
        return GL_RGBA;
    }
}

// One level of the bound texture. Rows are handed over tightly packed; the default
// alignment of 4 would misread RGB and alpha rows whose length is not a multiple of 4.
void upload_texels(GLenum format, int width, int height, const void* texels, GLint level = 0) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(format), width, height, 0, format,
                 GL_UNSIGNED_BYTE, texels);
}

// The next smaller mipmap level of a power-of-two picture: each texel the rounded mean of
// the 2 x 2 texels under it (of the 2 x 1 or 1 x 2 once a side is down to one).
std::vector<uint8_t> half_level(const std::vector<uint8_t>& level, int width, int height,
                                int channels) {
    const int w = std::max(width / 2, 1), h = std::max(height / 2, 1);
    const int dx = width > 1 ? 1 : 0, dy = height > 1 ? 1 : 0;
    std::vector<uint8_t> half(size_t(w) * size_t(h) * size_t(channels));
    auto at = [&](int x, int y, int c) {
        return unsigned(
            level[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels) + size_t(c)]);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const int x0 = x * 2, y0 = y * 2;
                const unsigned sum = at(x0, y0, c) + at(x0 + dx, y0, c) + at(x0, y0 + dy, c) +
                                     at(x0 + dx, y0 + dy, c);
                half[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels) + size_t(c)] =
                    static_cast<uint8_t>((sum + 2) / 4);
            }
    return half;
}
} // namespace

void fill_texture(GlTexture& texture, GLint filter, GLenum format, int width, int height,
                  const void* texels) {
    if (!texture.valid()) {
        GLuint name = 0;
        glGenTextures(1, &name);
        texture.reset(name);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    upload_texels(format, width, height, texels);
}

GLuint load_texture(const char* name) {
    Image image;
    load_image(image, name);
    GLenum format = texture_format(image.channels);
    if (next_power_of_two(image.width) != image.width ||
        next_power_of_two(image.height) != image.height)
        throw std::runtime_error(std::string("Non power-of-two texture: ") + name);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // The smaller levels are box-filtered here rather than by GL_GENERATE_MIPMAP: the same
    // pictures, but a software GL driver compiles its mipmap pipeline on first use, which
    // made that first texture cost more than everything else start-up loads.
    int width = image.width, height = image.height;
    std::vector<uint8_t> level = std::move(image.pixels);
    for (GLint n = 0;; ++n) {
        upload_texels(format, width, height, level.data(), n);
        if (width == 1 && height == 1)
            break;
        level = half_level(level, width, height, image.channels);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return texture;
}

void load_sprite(Sprite& sprite, const char* name) {
    Image image;
    load_image(image, name);
    int pw = next_power_of_two(image.width);
    int ph = next_power_of_two(image.height);

    // The picture in the top-left corner, zeros to its right and below it.
    size_t row_bytes = static_cast<size_t>(image.channels) * image.width;
    size_t padded_row_bytes = static_cast<size_t>(image.channels) * pw;
    std::vector<uint8_t> padded(padded_row_bytes * ph, 0);
    for (int i = 0; i < image.height; ++i)
        std::memcpy(padded.data() + i * padded_row_bytes, image.pixels.data() + i * row_bytes,
                    row_bytes);

    sprite.channels = image.channels;
    sprite.width = pw;
    sprite.height = ph;
    fill_texture(sprite.texture, GL_LINEAR, texture_format(image.channels), pw, ph, padded.data());
}

void scale_sprite(Sprite& sprite, float factor) {
    sprite.width = static_cast<int>(factor * static_cast<float>(sprite.width));
    sprite.height = static_cast<int>(factor * static_cast<float>(sprite.height));
}

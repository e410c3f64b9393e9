#include "graphics/texture.h"

#include "graphics/png_image.h"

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

// Level 0 of the bound texture. Rows are handed over tightly packed; the default
// alignment of 4 would misread RGB and alpha rows whose length is not a multiple of 4.
void upload_texels(GLenum format, int width, int height, const void* texels) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format,
                 GL_UNSIGNED_BYTE, texels);
}
} // namespace

void fill_texture(GLuint& texture, GLint filter, GLenum format, int width, int height,
                  const void* texels) {
    if (texture == no_texture)
        glGenTextures(1, &texture);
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
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    upload_texels(format, image.width, image.height, image.pixels.data());
    return texture;
}

Sprite::Sprite(Sprite&& other) noexcept
    : texture(std::exchange(other.texture, no_texture)), channels(other.channels),
      width(other.width), height(other.height) {}

Sprite& Sprite::operator=(Sprite&& other) noexcept {
    if (this != &other) {
        if (texture != no_texture)
            glDeleteTextures(1, &texture);
        texture = std::exchange(other.texture, no_texture);
        channels = other.channels;
        width = other.width;
        height = other.height;
    }
    return *this;
}

Sprite::~Sprite() {
    if (texture != no_texture)
        glDeleteTextures(1, &texture);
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

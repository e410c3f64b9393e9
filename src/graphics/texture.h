#pragma once

#include "base/unique_handle.h"
#include "graphics/gl.h"

// A texture slot that holds no GL texture yet.
constexpr GLuint no_texture = 0xFFFFFFFFu;

// A GL texture name, deleted with its owner.
struct GlTextureTraits {
    using Value = GLuint;
    static constexpr GLuint empty = no_texture;
    static void release(GLuint name) { glDeleteTextures(1, &name); }
};
using GlTexture = UniqueHandle<GlTextureTraits>;

// The smallest power of two not smaller than `side` (1 for sides of 1 or less).
int next_power_of_two(int side);

// Makes `texture` when it holds no GL texture yet, binds it and uploads the texels
// (tightly packed rows of bytes) as its only level, filtered by `filter` both ways: a
// sprite or label keeps its texture name when it is filled again.
void fill_texture(GlTexture& texture, GLint filter, GLenum format, int width, int height,
                  const void* texels);

// Decodes the power-of-two PNG asset `name` and uploads it as a mipmapped texture; the
// texture stays bound. Raises "Non power-of-two texture: <name>" besides the decoding
// errors. Textures made here live as long as the process.
GLuint load_texture(const char* name);

// A 2-D picture of any size, padded into a power-of-two texture it owns.
struct Sprite {
    GlTexture texture;
    int channels = 0;
    int width = 0;  // drawing width in pixels
    int height = 0; // drawing height in pixels
};

// Decodes `name` into the sprite: the picture sits in the top-left corner of a texture
// whose sides are the next powers of two, zeros elsewhere. A sprite loaded before keeps
// its texture name and has its picture replaced.
void load_sprite(Sprite& sprite, const char* name);

// Changes the drawing size only (truncated towards zero); the texture is untouched.
void scale_sprite(Sprite& sprite, float factor);

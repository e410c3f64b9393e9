#pragma once

// The one way into the GL headers: fixed-function GL with the buffer-object and
// mipmap-generation entry points declared (the game calls them directly).
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

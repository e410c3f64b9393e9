#pragma once

#include "graphics/model.h"

// The half of model loading that only reads: the OBJ and MTL text of an asset turned into
// groups of triangles, with their centres and gathered lights, before anything goes to the
// GL. load_model runs it and then uploads; the reader itself needs no GL context.

// Makes the texture that a material's "map_Kd" names (load_texture in the game).
using MaterialTextureLoader = GLuint (*)(const char* name);

// Reads the OBJ asset `name`, and the material libraries it names, into the empty `model`.
// Every group gets its triangles, their count and its centre; a glowing group also its
// lights, each holding the sum of its triangles' centroids and their count. Faces that
// cannot be used are dropped with a warning on standard error.
void read_model(Model& model, const char* name, MaterialTextureLoader texture_for);

// Adds each material of the MTL asset `name` that the model has no group for yet.
void read_material_library(Model& model, const char* name, MaterialTextureLoader texture_for);

#pragma once

#include "mesh.h"

#include <vector>

// Turned objects and lamps shared by the room and the lathe.
// A bulb (a small sphere) at centre.
void bulb(Mesh& m, const char* mat, V3 centre, float radius);
// A hanging lamp: cord from the ceiling, a conical shade, a glowing bulb under it.
void pendant_lamp(Mesh& m, V3 bulb_centre, float ceiling_z, float shade_radius,
                  const char* bulb_mat);
// A turned piece standing on a surface at base, profile as (height, radius) pairs.
void turned(Mesh& m, const char* mat, V3 base, const std::vector<float>& profile,
            int segments = 16);

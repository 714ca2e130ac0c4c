#pragma once
// [SECTION] PerlinNoise2D: improved gradient noise in the plane (the 3D reference form at
// z = 0 on |x|, |y|), about -1..1 and symmetric about both axes. Detail objects and tree
// drawing use it for their wobble and colour variation.

#include <stdint.h>

float PerlinNoise2D(float x, float y);

// The reference permutation, its 256 entries repeated to 512.
extern const uint8_t kPerlinPermutation[512];

#pragma once
// [SECTION] PerlinNoise2D: improved gradient noise in the plane (the 3D reference form at
// z = 0 on |x|, |y|), about -1..1 and symmetric about both axes. Detail objects and tree
// drawing use it for their wobble and colour variation. It reads the reference permutation
// of the particle noise field (kNoisePermutation, stored twice), not a copy of its own.

float PerlinNoise2D(float x, float y);

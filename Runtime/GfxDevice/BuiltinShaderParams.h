#pragma once
// [SECTION] The value block of the built-in shader parameters (first cut).
// Every device carries one block of the values shaders read without a material setting
// them: 114 four-float vectors, 19 matrices and 23 texture bindings, at fixed positions
// that compiled shaders rely on. Renderers write most of them; the device itself writes
// the transform matrices, "_ProjectionParams".x and the stereo values. The name registry
// that maps uniform names onto these positions comes with the GPU programs.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"

enum
{
    kBuiltinVectorCount = 114,
    kBuiltinMatrixCount = 19,
    kBuiltinTextureCount = 23,
};

// The positions the device writes itself.
enum BuiltinVectorParam
{
    kShaderVecLightPosition0 = 8,   // ... kShaderVecLightPosition0 + 7
    kShaderVecProjectionParams = 38,  // "_ProjectionParams"
    kShaderVecStereoEyeIndex = 111,   // "morva_StereoEyeIndex"
    kShaderVecStereoScaleOffset = 112,  // "morva_StereoScaleOffset"
};

enum BuiltinMatrixParam
{
    kShaderMatProjection = 0,   // the device projection
    kShaderMatView = 1,
    kShaderMatInverseView = 2,
    kShaderMatViewProjection = 3,
};

struct BuiltinVector
{
    float x, y, z, w;
};

// Five 32-bit fields; the GPU programs give them their meaning.
struct BuiltinTextureBinding
{
    int32_t fields[5];
};

struct BuiltinShaderParamValues
{
    BuiltinVector vectors[kBuiltinVectorCount];
    Matrix4x4f matrices[kBuiltinMatrixCount];
    BuiltinTextureBinding textures[kBuiltinTextureCount];

    BuiltinVector& GetVector(BuiltinVectorParam param) { return vectors[param]; }
    const BuiltinVector& GetVector(BuiltinVectorParam param) const { return vectors[param]; }
    Matrix4x4f& GetMatrix(BuiltinMatrixParam param) { return matrices[param]; }
    const Matrix4x4f& GetMatrix(BuiltinMatrixParam param) const { return matrices[param]; }
};

// Compiled shaders address the block by offset.
static_assert(sizeof(BuiltinVector) == 16);
static_assert(sizeof(BuiltinTextureBinding) == 20);
static_assert(offsetof(BuiltinShaderParamValues, matrices) == 1824);
static_assert(offsetof(BuiltinShaderParamValues, textures) == 3040);
static_assert(sizeof(BuiltinShaderParamValues) == 3500);

// The initial values: all zero but the light positions' x (1) and the stereo scale-offset
// (1, 1, 0, 0); every texture binding 0, 0, 1, 0, -1.
void InitBuiltinParamValues(BuiltinShaderParamValues& values);

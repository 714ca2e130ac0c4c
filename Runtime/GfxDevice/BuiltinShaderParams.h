#pragma once
// [SECTION] Built-in shader parameters: the value block and the name registry.
// Every device carries one block of the values shaders read without a material setting
// them: 114 four-float vectors, 19 matrices and 23 texture bindings, at fixed positions
// that compiled shaders rely on. Renderers write most of them; the device itself writes
// the transform matrices, "_ProjectionParams".x and the stereo values.
//
// The registry maps the uniform names compiled shaders use (older spellings and array
// names included) onto those positions, in four groups: the object and camera matrices a
// GPU program binds itself, the vectors, the matrices and the textures. The shader system
// builds it at start-up and frees it at shut-down; lookups are exact (case matters) and
// may come from any thread while it exists.
//
//   int index;
//   if (FindBuiltinVectorParam("morva_LightColor", index))   // index 0
//       arraySize = GetBuiltinVectorArraySize(index);         // 8
//
// Index: [SECTION] Value block, Name registry.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"

enum
{
    kBuiltinVectorCount = 114,
    kBuiltinMatrixCount = 19,
    kBuiltinTextureCount = 23,
    kBuiltinObjectMatrixCount = 6,  // the object and camera matrices of a GPU program
};

// The positions the device and camera setup write.
enum BuiltinVectorParam
{
    kShaderVecLightColor0 = 0,      // "morva_LightColor0" ... + 7
    kShaderVecLightPosition0 = 8,   // ... kShaderVecLightPosition0 + 7
    kShaderVecSpotDirection0 = 16,  // "morva_SpotDirection0" ... + 7
    kShaderVecLightAtten0 = 24,     // "morva_LightAtten0" ... + 7
    kShaderVecVertexLightParams = 32,  // "morva_VertexLightParams"
    kShaderVecLightModelAmbient = 33,  // "glstate_lightmodel_ambient"
    kShaderVecWorldSpaceLightPos0 = 34,  // "_WorldSpaceLightPos0"
    kShaderVecPassLightColor0 = 35,   // "_LightColor0"
    kShaderVecWorldSpaceCameraPos = 36,  // "_WorldSpaceCameraPos"
    kShaderVecProjectionParams = 38,  // "_ProjectionParams"
    kShaderVecScreenParams = 39,      // "_ScreenParams"
    kShaderVecZBufferParams = 40,     // "_ZBufferParams"
    kShaderVecOrthoParams = 41,       // "morva_OrthoParams"
    kShaderVecLightPositionRange = 42,  // "_LightPositionRange"
    kShaderVecProbesOcclusion = 46,   // "morva_ProbesOcclusion"
    kShaderVecLightShadowData = 51,   // "_LightShadowData"
    kShaderVecLightShadowBias = 52,   // "morva_LightShadowBias"
    kShaderVecLightSplitsNear = 53,   // "_LightSplitsNear"
    kShaderVecLightSplitsFar = 54,    // "_LightSplitsFar"
    kShaderVecShadowSplitSpheres0 = 55,  // ... + 3
    kShaderVecShadowSplitSqRadii = 59,   // "morva_ShadowSplitSqRadii"
    kShaderVecShadowCascadeScales = 60,  // "morva_ShadowCascadeScales"
    kShaderVecShadowFadeCenterAndType = 61,  // "morva_ShadowFadeCenterAndType"
    kShaderVecShadowColor = 62,       // "morva_ShadowColor"
    kShaderVecSHAr = 66,              // "morva_SHAr" ... "morva_SHC" (+ 6)
    kShaderVecTime = 73,              // "_Time", "_SinTime", "_CosTime", "_PiTime", "morva_DeltaTime"
    kShaderVecSinTime = 74,
    kShaderVecCosTime = 75,
    kShaderVecPiTime = 76,
    kShaderVecDeltaTime = 77,
    kShaderVec4LightPosX0 = 78,       // "morva_4LightPosX0", Y0, Z0, "morva_4LightAtten0"
    kShaderVec4LightPosY0 = 79,
    kShaderVec4LightPosZ0 = 80,
    kShaderVec4LightAtten0 = 81,
    kShaderVecFogStart = 82,          // "morva_FogStart", End, Density, Color, Params
    kShaderVecFogEnd = 83,
    kShaderVecFogDensity = 84,
    kShaderVecFogColor = 85,
    kShaderVecFogParams = 86,
    kShaderVecCameraWorldClipPlanes0 = 87,  // ... + 5
    kShaderVecAmbientSky = 93,        // "morva_AmbientSky", Equator, Ground
    kShaderVecAmbientEquator = 94,
    kShaderVecAmbientGround = 95,
    kShaderVecIndirectSpecColor = 96,  // "morva_IndirectSpecColor"
    kShaderVecSpecCube0HDR = 97,      // then BoxMax, BoxMin, ProbePosition; SpecCube1's at 101
    kShaderVecSpecCube1HDR = 101,
    kShaderVecBillboardNormal = 105,
    kShaderVecBillboardTangent = 106,
    kShaderVecBillboardCameraParams = 107,
    kShaderVecStereoEyeIndex = 111,   // "morva_StereoEyeIndex"
    kShaderVecStereoScaleOffset = 112,  // "morva_StereoScaleOffset"
};

// Texture positions of the reflection probes' cubes.
enum BuiltinTextureParam
{
    kShaderTexSpecCube0 = 20,  // "morva_SpecCube0"
    kShaderTexSpecCube1 = 21,
};

enum BuiltinMatrixParam
{
    kShaderMatProjection = 0,   // the device projection
    kShaderMatView = 1,
    kShaderMatInverseView = 2,
    kShaderMatViewProjection = 3,
    kShaderMatWorldToCamera = 4,
    kShaderMatCameraToWorld = 5,
    kShaderMatWorldToShadow0 = 6,  // ... + 3
    kShaderMatProjector = 11,      // "morva_Projector", then its distance and clip matrices
    kShaderMatProjectorDistance = 12,
    kShaderMatProjectorClip = 13,
    kShaderMatWorldToLight = 15,   // "morva_WorldToLight"
    kShaderMatCameraProjection = 16,
    kShaderMatCameraInvProjection = 17,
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

// [SECTION] Value block
// The initial values: all zero but the light positions' x (1) and the stereo scale-offset
// (1, 1, 0, 0); every texture binding 0, 0, 1, 0, -1.
void InitBuiltinParamValues(BuiltinShaderParamValues& values);

// [SECTION] Name registry
// The object and camera matrices, in the order of GpuProgramParameters' built-in entries.
enum BuiltinObjectMatrixParam
{
    kShaderObjectMatObjectToWorld = 0,  // "morva_ObjectToWorld"
    kShaderObjectMatWorldToObject = 1,  // "morva_WorldToObject"
    kShaderObjectMatView = 2,           // "morva_MatrixV"
    kShaderObjectMatInverseView = 3,    // "morva_MatrixInvV"
    kShaderObjectMatProjection = 4,     // "glstate_matrix_projection"
    kShaderObjectMatViewProjection = 5, // "morva_MatrixVP"
};

// Builds the four groups once; a second call does nothing. Main thread, before other
// threads look names up.
void InitBuiltinShaderParamNames();
// Frees them: lookups fail until the next InitBuiltinShaderParamNames.
void CleanupBuiltinShaderParamNames();
bool AreBuiltinShaderParamNamesInitialized();

// Bisection in one group; on success index is the position the name stands for.
bool FindBuiltinObjectMatrixParam(const char* name, int& index);
bool FindBuiltinVectorParam(const char* name, int& index);
bool FindBuiltinMatrixParam(const char* name, int& index);
bool FindBuiltinTextureParam(const char* name, int& index);

// How many consecutive positions the name at index spans (8 for "morva_LightColor" at 0,
// 1 for plain parameters); 0 outside the group.
int GetBuiltinVectorArraySize(int index);
int GetBuiltinMatrixArraySize(int index);

// The name of a position; "<noninit>" outside 0..113, 0..18 and 0..22.
const char* GetBuiltinVectorName(int index);
const char* GetBuiltinMatrixName(int index);
const char* GetBuiltinTextureName(int index);

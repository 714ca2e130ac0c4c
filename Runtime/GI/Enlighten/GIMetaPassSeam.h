#pragma once
// [SECTION] The seam to the meta pass: the runtime renders a system's albedo and emission
// and captures the sky environment through the meta pass's RenderGIAlbedo,
// RenderGIEmission and CaptureEnvironment. The meta pass installs them here
// (SetGIMetaPassFunctions) when it is part of the build; without them each call fails and
// the runtime keeps the kit's previous albedo, emission and environment. Main thread.

#include <stdint.h>

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

// One renderer of a system as the meta pass draws it.
struct MetaPassObject
{
    int32_t rendererInstanceID;
    Vector4f lightmapST;  // the renderer's realtime lightmap scale (x, y) and offset (z, w) in its system
    Vector4f terrainST;   // terrain texture scale and offset; (1, 1, 0, 0) otherwise
};

enum GIMetaPassFlags : int32_t
{
    kGIMetaPassAlbedo = 1,
    kGIMetaPassRealtimeEmission = 2,
};

// width x height is the render size; the result (width / 2^downsample squared texels of
// 4 bytes) lands in out.
typedef bool (*GIMetaPassRenderFunction)(int width, int height, const dynamic_array<MetaPassObject>& objects, uint8_t* out,
                                         int downsampleCount, int dilatePasses, int flags, bool postProcess,
                                         const int32_t* chartMap);
// 6 x resolution^2 values of four floats.
typedef bool (*GIEnvironmentCaptureFunction)(int resolution, float* values);

struct GIMetaPassFunctions
{
    GIMetaPassRenderFunction renderAlbedo;    // RenderGIAlbedo
    GIMetaPassRenderFunction renderEmission;  // RenderGIEmission
    GIEnvironmentCaptureFunction captureEnvironment;  // CaptureEnvironment
};
// Null removes them.
void SetGIMetaPassFunctions(const GIMetaPassFunctions* functions);

bool CallRenderGIAlbedo(int width, int height, const dynamic_array<MetaPassObject>& objects, uint8_t* out, int downsampleCount,
                        int dilatePasses, int flags, bool postProcess, const int32_t* chartMap);
bool CallRenderGIEmission(int width, int height, const dynamic_array<MetaPassObject>& objects, uint8_t* out, int downsampleCount,
                          int dilatePasses, int flags, bool postProcess, const int32_t* chartMap);
bool CallCaptureEnvironment(int resolution, float* values);

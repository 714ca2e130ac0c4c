#pragma once
// [SECTION] The seam to the meta pass: the runtime renders a system's albedo and emission
// and captures the sky environment through the meta pass's RenderGIAlbedo,
// RenderGIEmission and CaptureEnvironment (GIMetaPass.h, GIEnvironmentCapture.h), which
// are the defaults; tests without a graphics device install stand-ins
// (SetGIMetaPassFunctions). A call that fails leaves the kit's previous albedo, emission and
// environment. Main thread.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GI/Enlighten/GIMetaPass.h"

// width x height is the render size; the result (width / 2^downsample squared texels of
// 4 bytes) lands in out.
// flags: GIMetaPassFlags.
typedef bool (*GIMetaPassRenderFunction)(int width, int height, const dynamic_array<MetaPassObject>& objects, uint8_t* out,
                                         int downsampleCount, int dilatePasses, uint32_t flags, bool postProcess,
                                         const int32_t* chartMap);
// 6 x resolution^2 values of four floats.
typedef bool (*GIEnvironmentCaptureFunction)(int resolution, float* values);

struct GIMetaPassFunctions
{
    GIMetaPassRenderFunction renderAlbedo;    // RenderGIAlbedo
    GIMetaPassRenderFunction renderEmission;  // RenderGIEmission
    GIEnvironmentCaptureFunction captureEnvironment;  // CaptureEnvironment
};
// Null restores the meta pass's own.
void SetGIMetaPassFunctions(const GIMetaPassFunctions* functions);

bool CallRenderGIAlbedo(int width, int height, const dynamic_array<MetaPassObject>& objects, uint8_t* out, int downsampleCount,
                        int dilatePasses, uint32_t flags, bool postProcess, const int32_t* chartMap);
bool CallRenderGIEmission(int width, int height, const dynamic_array<MetaPassObject>& objects, uint8_t* out, int downsampleCount,
                          int dilatePasses, uint32_t flags, bool postProcess, const int32_t* chartMap);
bool CallCaptureEnvironment(int resolution, float* values);

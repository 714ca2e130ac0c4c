#pragma once
// [SECTION] Shadow maps: the size and format of a light's map, the shadow shader keywords,
// the cascades' shader values, the light events around a map, the point and spot matrices
// and the projection flip of reversed-depth devices. The job that draws a map is
// ShadowMapJob.h.

#include <stdint.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class RenderNodeQueue;
class SharedLightData;
struct CameraShadowCullState;
struct ShaderPassContext;
struct Vector2f;
struct Vector4f;

// Built-in keyword indices the shadow code switches.
enum ShadowKeyword
{
    kShadowKeywordDepth = 5,         // "SHADOWS_DEPTH"
    kShadowKeywordScreen = 6,        // "SHADOWS_SCREEN"
    kShadowKeywordCube = 7,          // "SHADOWS_CUBE"
    kShadowKeywordSoft = 8,          // "SHADOWS_SOFT"
    kShadowKeywordSplitSpheres = 9,  // "SHADOWS_SPLIT_SPHERES"
    kShadowKeywordSingleCascade = 10 // "SHADOWS_SINGLE_CASCADE"
};

// The map's size in texels. lightScreenSize is the light's projected size as a fraction of
// the viewport; resolutionShift is 3 minus the resolution level; a custom resolution above
// 0 stands for the viewport-derived size (unshifted). Each light type has its floor and a
// cap from the video memory and the device's maximum target size.
int CalculateShadowMapSize(const CameraShadowCullState& state, int lightType, const Vector2f& lightScreenSize,
                           int resolutionShift, int customResolution);

// The map's render-texture colour format: point lights a cube map (format 0 on OpenGL ES,
// else 14, 12 or 15, the first the device renders to), others format 3 with native
// shadow-map comparison, else 1. False: the light gets no map (no cube render targets or
// no usable format) and draws unshadowed.
bool ChooseShadowMapFormat(int lightType, int& colorFormat, bool& cubeMap);

// Soft, split-sphere and exactly one of screen-space, cube or depth. Callers pass the shadow
// type lowered to hard when the quality level allows only hard shadows.
void SetShadowKeywords(ShaderPassContext& context, int lightType, int shadowType, int shadowProjection,
                       bool screenSpace, bool softAllowed);
// Bits 5 to 10 off.
void ClearShadowKeywords(ShaderPassContext& context);

// The cascades' values for the shaders: world-to-shadow matrices 1 to 3 (the caller sets
// cascade 0's), the split distances as near (0-3) and far (1-4) ends, the split spheres
// (centre, squared radius) with their squared radii, and each cascade's texel scale
// against cascade 0. Below two cascades "SHADOWS_SINGLE_CASCADE" is on.
void SetCascadeShaderParams(const Matrix4x4f worldToShadow[4], int cascadeCount, const float splitDistances[5],
                            const Vector4f splitSpheres[4], ShaderPassContext& context);

// The pass mask the light's command buffers run with around the whole map (light events 0
// and 1): every pass of its type.
uint32_t GetShadowMapEventMask(int lightType);
// Around one pass (light events 4 and 5): cube face or cascade index, ignored for spots.
uint32_t GetShadowMapPassMask(int lightType, int pass);

// Runs the light's command buffers of a light event where the shadow code reaches it, with
// the mask the event carries: 0 and 1 around the whole map every pass of the light's type,
// 4 and 5 around one pass that pass's bit (pass: cube face or cascade index, ignored for
// spots), 2 and 3 around the screen-space mask every buffer, with the context's
// command-buffer flag set throughout. What the buffers take is kept until the camera's
// clean-up after its render. Another event runs nothing.
void ExecuteLightCommandBuffers(const SharedLightData& light, int event, int pass, ShaderPassContext& context,
                                RenderNodeQueue& queue);

// A point light's six cube faces in the order +X, -X, +Y, -Y, +Z, -Z: view (face basis
// after the light's translation), 90-degree projection from max(shadowNearPlane,
// min(0.1, range / 100)) to range × 1.01, and the direction each face looks.
struct PointLightShadowFaces
{
    Matrix4x4f views[6];
    Matrix4x4f projections[6];
    Vector3f directions[6];
};
void CalculatePointLightShadowFaces(const Vector3f& position, float range, float shadowNearPlane,
                                    PointLightShadowFaces& out);

// A spot light's view (its world-to-local looking down its -z), projection out to its range
// and biased world-to-shadow matrix (texture space 0..1, depth flipped when reversed).
void CalculateSpotLightShadowMatrices(const SharedLightData& light, bool reversedDepth, Matrix4x4f& view,
                                      Matrix4x4f& projection, Matrix4x4f& worldToShadow);
// Scales x, y and z by 0.5 and adds 0.5: clip space to texture space.
void GetShadowBiasMatrix(Matrix4x4f& out);

// destination = source, its third row negated when the device's depth is reversed.
void ApplyReversedDepth(bool reversed, const Matrix4x4f& source, Matrix4x4f& destination);

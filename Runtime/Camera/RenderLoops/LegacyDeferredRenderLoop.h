#pragma once
// [SECTION] Legacy deferred lighting (rendering path 2, a light pre-pass): a base pass writes
// the normals and specular power of every object that has one into "Deferred NormalsSpec"
// and marks its pixels in the stencil; each light is added into the light buffer through the
// graphics settings' legacy deferred material over the light's shape; a final pass draws the
// objects again, reading "_LightBuffer". Objects without a base pass come back as leftovers
// for the forward path.
//
//   dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
//   RenderLegacyDeferred(context, context.opaqueObjects, leftovers, results, depth, depthNormals, ownDepth);
//   RenderForwardLeftovers(2, context, results, ownDepth, depth, depthNormals, leftovers);
//
// Base-pass stencil reference: bit 7 always, bit 6 neither lightmapped nor probe-lit, bit 5
// beyond the shadow distance, bits 0-3 the object's light layer (the first four layers some
// light excludes). Everything runs on the main thread; the objects are sorted there too.
//
// Index: [SECTION] Loop state, Passes.

#include <stdint.h>

#include "Runtime/Camera/Deferred/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class CullResults;
class Material;
class RenderTexture;

// [SECTION] Loop state
// What the three steps share: the sorted objects, the index list the final pass walks, and
// the light side's record (context, layer map, receivers) the deferred light drawing reads.
struct LegacyDeferredState
{
    RenderLoopContext* context = nullptr;
    dynamic_array<RenderObjectData>* objects = nullptr;  // sorted
    dynamic_array<int32_t>* indices = nullptr;
    DeferredRenderLoop* lights = nullptr;                // one reference
    float shadowDistance = 0.0f;
    bool hdr = false;
};

// The base pass's stencil reference of an object.
uint32_t GetLegacyDeferredStencilRef(bool withinShadowDistance, bool lightmappedOrProbeLit, uint32_t layerBit);
// The sub-shader an object's base and final passes come from: its own when chosen, else its
// shader's legacy deferred one; 0x7FFF when there is none.
int GetLegacyDeferredSubShader(const RenderObjectData& object);
// The graphics settings' legacy deferred material (passes 0 LDR, 1 HDR), made once; null
// without its shader. Forgotten at shut-down.
Material* GetLegacyDeferredMaterial();
void ForgetLegacyDeferredMaterial();

// [SECTION] Passes
// The whole path. Out: the depth texture (the normals texture, "Deferred BasePassDepth" on
// OpenGL ES 2 or "Deferred Depth" on OpenGL ES 3 with ownDepth set), the depth-normals
// texture when the camera asks for one (null otherwise); leftovers gets the objects
// without a base pass.
void RenderLegacyDeferred(RenderLoopContext& context, dynamic_array<RenderObjectData>& opaqueObjects,
                          dynamic_array<RenderObjectData>& leftovers, CullResults& results,
                          RenderTexture*& outDepthTexture, RenderTexture*& outDepthNormalsTexture,
                          bool& outOwnDepthTexture);
// Returns "Deferred NormalsSpec" (null when it cannot be made); between camera events 4 and 5.
RenderTexture* RenderNormalsSpecPass(LegacyDeferredState& state, const DeferredTargets& cameraTarget,
                                     const LightLayerMap& layers, dynamic_array<RenderObjectData>& leftovers,
                                     bool& outReceivers, MinMaxAABB& receiverBounds);
// Every light, then the main light, into lightBuffer (made on first use; "Fake Light Buffer"
// when no light drew), between camera events 6 and 7.
void RenderLightBuffer(LegacyDeferredState& state, Material& material, dynamic_array<DeferredLightEntry>& lights,
                       DeferredLightEntry* mainLight, const DeferredTargets& cameraTarget, RenderTexture* depthTexture,
                       RenderTexture* normals, RenderTexture*& lightBuffer, const Vector4f& lightmapFade,
                       CullResults& results);
// One light: the light buffer made and cleared on first use, then the light's shape.
void RenderLightIntoBuffer(LegacyDeferredState& state, Material& material, DeferredLightEntry& entry,
                           RenderTexture* normals, RenderTexture*& lightBuffer, const Vector4f& lightmapFade,
                           CullResults& results);
// The objects' final passes into the camera's target, between camera events 8 and 9.
void RenderFinalPass(LegacyDeferredState& state, const DeferredTargets& cameraTarget, RenderTexture* lightBuffer,
                     bool hdr);

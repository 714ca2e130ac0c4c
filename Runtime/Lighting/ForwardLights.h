#pragma once
// [SECTION] Forward lights per object: for one object and its importance-sorted light list,
// which light is the main light, which are per-pixel, which per-vertex and which fold into
// its spherical harmonics, with the fades that hide a light crossing a category boundary
// and the light-probe occlusion of each. The forward loop appends one ForwardLightsBlock
// per object (RenderLoops/DrawKey.h):
//
//   const size_t offset = FindForwardLightsForObject(buffer, list, count, activeLights, node,
//                                                    filterOffScreen, params, shadowFade);
//
// In the loop's preparation; reads the active lights, the light records and the probes.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class SharedLightData;
struct ActiveLights;
struct AABB;
struct ForwardLightEntry;
struct ForwardLightsBlock;
struct ForwardLightsParams;
struct RenderNode;
struct SphericalHarmonicsL2;

// Appends the object's block; answers its offset in out. filterOffScreen: leave out the
// fade band's lights (ignored in vertex-lit mode). shadowFade: 0 at the camera to 1 past
// the shadow distance.
size_t FindForwardLightsForObject(dynamic_array<uint8_t>& out, const ForwardLightEntry* list, int count,
                                  const ActiveLights& lights, const RenderNode& node, bool filterOffScreen,
                                  const ForwardLightsParams& params, float shadowFade);
// The light as seen from a box (centre, extent), weighted, into sh.
void AddLightToSH(const AABB& bounds, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight);
// The block's main light occlusion and light occlusion array from the node's probes.
void CalculateLightOcclusion(ForwardLightsBlock& block, int lightCount, const RenderNode& node,
                             const ForwardLightsParams& params, float shadowFade);
// 0 automatic, +1000 important, -1000 not important.
float GetLightImportanceOffset(int renderMode);

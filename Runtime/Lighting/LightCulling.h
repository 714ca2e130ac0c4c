#pragma once
// [SECTION] Light culling: which lights matter for one camera's view, as active-light
// records (Runtime/Camera/Lighting.h). The camera's culling calls, in order:
//
//   GatherLightsForCulling(context, directional);   // main thread
//   AddDirectionalLights(directional.data(), n, out);
//   SetupLightCullingPlane(context);
//   InvokeAdditionalLightCallbacks(context);
//   ScheduleLightCullingJob(context);               // ranges of >= 16 lights, then a combine
//   ... after context.cullingFence, in a job:
//   BuildLocalActiveLights(context, out);
//
// The order of the records is the main directional light, the other directional lights in
// list order, on-screen spot lights, the callbacks' spot lights, on-screen point lights,
// the callbacks' point lights, then the fade band's spot and point lights (a found light
// without a rectangle among them at full weight). The range jobs measure the rectangles and
// make each light's active-light record (context.records), where the work is spread; the
// last step only puts them in their groups. The jobs only read the lights' records, each
// held by a reference while the view culls.
//
// Index: [SECTION] Gathering, Culling job, Active lights.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class Light;
class SharedLightData;
struct ActiveLight;
struct ActiveLights;
struct LightCullingContext;
struct LightCullingParameters;
struct Vector4f;

enum { kMinLightsPerCullingJob = 16 };

// [SECTION] Gathering
// False for baked lights, lights sharing no layer with the mask and intensities below
// 0.001; point lights need a range of 1e-8, spot lights a range and angle of 0.001.
bool IsLightValidForCulling(const SharedLightData& light, uint32_t layerMask);
// The light manager's lights the camera's culling mask takes: directional ones into
// directional, spot and point ones into the context's positional arrays (one reference
// each) with their culling spheres and shadow flags; context.lightCount is their number.
void GatherLightsForCulling(LightCullingContext& context, dynamic_array<Light*>& directional);
// The main directional light first, then the others in list order; the directional flags
// and count.
void AddDirectionalLights(Light* const* directional, int count, ActiveLights& out);
// The eye plane, the far distance and whether shadows are possible.
void SetupLightCullingPlane(LightCullingContext& context);
// The engine's additional-light callbacks, for spot and then point lights, into the
// context's extra list.
void InvokeAdditionalLightCallbacks(LightCullingContext& context);

// [SECTION] Culling job
// Nothing without positional lights; otherwise the range jobs and their combine into
// context.cullingFence, after context.dependsOn. Job data lives in job-temporary memory
// until the combine.
void ScheduleLightCullingJob(LightCullingContext& context);
// The light's screen rectangle per eye (normalised x, y, width, height) and the mask of
// eyes it covers (zero rectangles for the others).
void ComputeLightScreenRect(const LightCullingParameters& parameters, const SharedLightData& light, float rects[2][4],
                            uint8_t& eyeMask);

// [SECTION] Active lights
// The positional records the culling job made, in their groups after the directional
// ones, with the callbacks' records (a reference each).
void BuildLocalActiveLights(LightCullingContext& context, ActiveLights& out);
void SetupDirectionalActiveLight(SharedLightData& light, ActiveLight& out);
void SetupLocalActiveLight(const LightCullingContext& context, SharedLightData& light, const Vector4f& cullingSphere,
                           const float rects[2][4], bool twoEyes, bool onScreen, float fade, ActiveLight& out);
// The references GatherLightsForCulling took.
void ReleaseGatheredLights(LightCullingContext& context);

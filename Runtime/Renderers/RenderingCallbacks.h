#pragma once
// [SECTION] The rendering library's callback arrays: a camera's scene culling is done, and
// the visible renderers of one type are about to be drawn. Kept apart from the engine
// callback record so the core's header names no rendering class (the managed API names
// its own Camera). Main thread only.

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Renderers/RenderingConstants.h"

class BaseRenderer;
class Camera;
class CullResults;
struct LightCullingContext;
struct Matrix4x4f;

struct RendererSceneVisibleNodes;  // a camera's visible renderer-scene nodes

struct RenderingCallbacks
{
    // A camera's scene culling is done (its visible renderer-scene nodes).
    CallbackArray<const RendererSceneVisibleNodes&> afterCulling;
    // Per renderer type: visible renderers of that type are about to be drawn (list, count,
    // the camera or null, its world-to-camera matrix).
    CallbackArray<BaseRenderer* const*, int, Camera*, const Matrix4x4f&> willRenderCallbacks[kRendererTypeCount];
    // A light's shadow casters are final, before its shadow map is drawn (the casters of the
    // static and dynamic lists, as the visible nodes above).
    CallbackArray<const RendererSceneVisibleNodes&> afterShadowCasterCulling;
    // Per renderer type: a light's casters of that type are about to be drawn into its
    // shadow map (list, count, the current camera or null, the light's world-to-local matrix).
    CallbackArray<BaseRenderer* const*, int, Camera*, const Matrix4x4f&> shadowCasterCallbacks[kRendererTypeCount];
    // Lights that come from renderers (particle lights): once per light culling and light
    // type (spot, then point), on the main thread, with the view's light culling data, the
    // camera's culling results (the visible renderers, the per-type lists), the list to
    // append ready records of that type to (one reference each) and the count to add them
    // to.
    CallbackArray<LightCullingContext&, CullResults&, dynamic_array<ActiveLight>&, int&, int> additionalLights;
};

// The process record, empty at load.
RenderingCallbacks& GetRenderingCallbacks();

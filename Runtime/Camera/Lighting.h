#pragma once
// [SECTION] ILighting: what the renderers and cameras ask of the lighting area (lights,
// probes, render settings, projectors, realtime GI). The lighting area stores its object
// with SetILighting when it starts and null when it stops, like the slots of
// ModuleInterfaces.h. Without one there are no lights, probes, proxy volumes, reflection
// probes, projector nodes or realtime GI, and the ambient probe is all zeros (what the
// render settings hold before anything sets it); every operation below answers that when
// it is not overridden. Main thread, unless an operation says it runs in a job.
//
// Index: [SECTION] Light probes, Visible lights, Light culling, Proxy volumes, Deferred
// reflections, ILighting (Realtime GI, Render settings, Lights, Forward lights, Probes,
// Deferred shading, Projectors).

#include <stdint.h>

#include "Runtime/Camera/RenderLoops/DrawKey.h"
#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

typedef int32_t InstanceID;
class BaseRenderer;
class CullResults;
class GameObject;
class Object;
class Material;
class Renderer;
class RenderNodeQueue;
class SharedLightData;
class Texture;
struct AABB;
struct ColorRGBAf;
struct ForwardLightEntry;
struct ReflectionProbeRecord;
struct ShaderPassContext;
struct SceneCullingInput;
struct Vector4f;

// [SECTION] Light probes: a scene's baked probe set as rendering reads it.
// Per probe: the lights its occlusion values belong to, the values and the shadow-mask
// channel of each (-1 none).
struct LightProbeOcclusion
{
    int32_t lightIDs[4];
    float occlusion[4];
    int8_t shadowMaskChannels[4];
};

struct LightProbeData
{
    int32_t positionCount;
    int32_t tetrahedronCount;
    const void* tetrahedra;                    // the lighting area's records
    const float* coefficients;                 // 27 floats per probe
    const LightProbeOcclusion* occlusion;      // one per probe
    const float* realtimeCoefficients;         // 27 floats per probe, or null
};

// [SECTION] Visible lights: a camera's lights, as light culling leaves them.
// The records come in five consecutive groups; groupCounts says how many each holds.
enum VisibleLightGroup
{
    kVisibleLightsDirectional = 0,
    kVisibleLightsSpot,
    kVisibleLightsPoint,
    kVisibleLightsSpotSecond,   // lights the forward set-up treats apart (the offsets' bit 31)
    kVisibleLightsPointSecond,
    kVisibleLightGroupCount
};

enum LightRenderMode
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2,
};

struct VisibleLight
{
    const SharedLightData* lightData;  // the light's shared render data
    int32_t lightType;          // 0 spot, 1 directional, 2 point, 3 area
    uint32_t cullingMask;
    bool bakedForLightmapped;   // lightmapped renderers skip it
    int32_t shadowType;         // 0 none
    int32_t renderMode;         // LightRenderMode
    int32_t lightmapMode;       // the light's mixed-lighting mode
    float importance;           // the base importance
    float range;
    float areaSize;             // what an area light's importance falls off with
    float spotAngle;            // degrees
    Vector3f position;
    Vector3f sphereCenter;      // the bounding sphere
    float sphereRadius;
    Matrix4x4f localToWorld;    // places the spot frustum (the light looks down +z)
    // LightAffectsBox: a light that is not spherical tests its culling plane; a spherical
    // one affects a point within innerRadius of its position, else one its sphere reaches.
    bool sphericalCulling;
    Plane cullingPlane;
    float innerRadius;
    // What the deferred path reads: the light is drawn by the deferred light passes, its
    // volume crosses the near (0) and far (1) clip planes, and its screen rectangle per eye
    // (x, y, width, height in viewport units).
    bool deferredShading = false;
    bool volumeCrossesPlane[2] = {false, false};
    float screenRect[2][4] = {{0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
};

struct VisibleLights
{
    VisibleLights() : lights(kMemTempJobAlloc), groupCounts() {}
    // Empty: no lights, all groups 0, the memory given back.
    void Clear();
    int GetGroupStart(int group) const;

    dynamic_array<VisibleLight> lights;
    int32_t groupCounts[kVisibleLightGroupCount];
};

// [SECTION] Light culling: the per-cull block the lighting area gathers into (job-temporary).
struct LightCullingContext
{
    int32_t lightCount;               // gathered
    const void** lights;              // per light: the light object
    float* boundingSpheres;           // per light: centre and radius
    VisibleLight* perEyeLights;       // per light, twice for stereo culling
    int32_t* indices[2];              // the lighting area's two index arrays
    bool hasPixelLights;              // the quality level's pixelLightCount is not 0
    const SceneCullingInput* input;
    CullResults* results;
};

// [SECTION] Proxy volumes: one light-probe proxy volume as the batcher applies it.
struct LightProbeProxyVolumeRecord
{
    int32_t textureID;   // the 3D texture
    float value;
    Vector3f center;
    Vector3f extent;
    Matrix4x4f worldToObject;
    bool enabled;
};

// [SECTION] Deferred reflections: one reflection probe as the deferred reflections draw it.
struct DeferredReflectionProbe
{
    Vector3f center;      // of its box
    Vector3f extent;      // the box's half size
    Vector3f position;    // the probe's
    float blendDistance;
    bool boxProjection;
    int32_t textureID;    // the probe's current cube; 0 none
    float hdrDecode[4];
};

// [SECTION] ILighting
class ILighting
{
public:
    virtual ~ILighting() {}

    // [SECTION] Realtime GI
    virtual bool HasRealtimeGI() const = 0;
    // An animated emission colour of the renderer reached its property block.
    virtual void DynamicEmissionChanged(Renderer& renderer, const ColorRGBAf& emission) = 0;
    // A scene's lightmap settings were set up after its load; an unload changed the systems.
    virtual void OnSceneLightingLoaded(int /*sceneHandle*/) {}
    virtual void OnRealtimeSystemsChanged() {}
    // The texture format of the realtime lightmaps the runtime writes; 0 without one.
    virtual int GetRealtimeLightmapFormat() const { return 0; }

    // [SECTION] Render settings: the ambient probe (third-order spherical harmonics), fog.
    virtual void GetAmbientProbe(float coefficients[27]) const;
    // The render settings' fog switch; setting it re-applies fog.
    virtual bool GetFog() const { return false; }
    virtual void SetFog(bool /*enabled*/) {}
    // The render settings' fog density (the exponential fogs'); 0.01 by default.
    virtual float GetFogDensity() const { return 0.01f; }
    // The fog and ambient values into context, before a forward pass draws.
    virtual void SetFogAndAmbientValues(ShaderPassContext& /*context*/) const {}
    // The scene's sky material; null: none.
    virtual Material* GetSkyboxMaterial() const { return nullptr; }
    // The sun the sky is lit by (the render settings' sun, else the light the lighting code
    // picks): its world direction towards the light (w 0) and final colour, black while a
    // reflection probe renders. False without one.
    virtual bool GetSun(Vector4f& /*direction*/, ColorRGBAf& /*color*/) const { return false; }

    // [SECTION] Lights
    // The scene's active lights; 0: light culling gathers nothing.
    virtual int GetActiveLightCount() const { return 0; }
    // Fills the context's per-light arrays (room for GetActiveLightCount lights) with the
    // lights of the camera's culling input; answers how many it gathered. More lights may
    // come from elsewhere: additional answers how many the visible lights must leave room for.
    virtual int GatherLights(LightCullingContext& context, int& additional);
    // In the light culling job: the visible lights of the gathered ones, in their groups.
    virtual void CullLights(LightCullingContext& context, VisibleLights& out);
    // A point light's finer bounds test (the per-object light lists), in jobs.
    virtual bool PointLightAffectsBox(const VisibleLight& light, const AABB& box) const;

    // [SECTION] Forward lights: what the forward loop draws an object with.
    // The object's lights from its light list (count entries into visible, most important
    // first): the main light, then out.counts[0] vertex lights and out.counts[1] additional
    // pixel lights appended to entries (the caller points out.lights at them);
    // pixelLightCount is the quality level's. Main thread. Default: no lights.
    virtual void AssignForwardLights(const VisibleLights& visible, const ForwardLightEntry* list, int count,
                                     int pixelLightCount, bool lightmapped, ForwardObjectLights& out,
                                     dynamic_array<ForwardObjectLight>& entries) const;
    // A forward pass's light values and keywords into context before the pass is applied:
    // pass type 4 (forward base) the main and vertex lights, 5 (forward add) the one
    // additional light, 1-3 (vertex lit) the vertex lights, 0 (unlit) none. In the render
    // jobs, each on its own context. Default: nothing.
    virtual void SetForwardLights(ShaderPassContext& /*context*/, int /*passType*/,
                                  const ForwardObjectLights& /*lights*/, const ForwardObjectLight* /*additional*/) const
    {
    }

    // [SECTION] Probes
    // The probe set of a LightProbes object; null when none.
    virtual const LightProbeData* GetLightProbeData(InstanceID /*lightProbes*/) const { return nullptr; }
    // The tetrahedron holding the position, searched from hint, with its weights; -1
    // outside. In jobs.
    virtual int FindLightProbeTetrahedron(const LightProbeData& probes, const Vector3f& position, int hint,
                                          float weights[4]) const;
    // The four probes at the corners of a tetrahedron (the fourth negative for an outer
    // cell); false when it is not in the set. In jobs.
    virtual bool GetTetrahedronProbes(const LightProbeData& /*probes*/, int /*tetrahedron*/,
                                      int32_t /*probeIndices*/[4]) const
    {
        return false;
    }
    // A reflection probe on the anchor's game object that the reflection-probe code
    // accepts and that has a probe index: its two indices.
    virtual bool GetAnchorReflectionProbeIndices(GameObject& /*anchor*/, int16_t /*indices*/[2]) const { return false; }
    virtual bool HasProxyVolumes() const { return false; }
    // The renderer's proxy volume (its own game object's, else its override's); -1 none.
    virtual int GetProxyVolumeIndex(const BaseRenderer& /*renderer*/) const { return -1; }
    virtual void CopyProxyVolumeRecords(dynamic_array<LightProbeProxyVolumeRecord>& out) const { out.clear(); }
    // The camera's reflection-probe blending data, as the render jobs read it.
    virtual void CopyReflectionProbeData(dynamic_array<uint8_t>& out) const { out.clear(); }
    // The record a node draws with: its two probes (indices, -1 none) of the camera's
    // blending data, blended for its probe bounds. In jobs. Without probes: no probe (all
    // zeros, what the render loops start from).
    virtual void GetReflectionProbeRecord(const dynamic_array<uint8_t>& cameraData, const int16_t indices[2],
                                          const AABB& probeBounds, ReflectionProbeRecord& out) const;

    // [SECTION] Deferred shading
    // The render settings' ambient sky colour (gamma space); its reset value by default.
    virtual ColorRGBAf GetAmbientSkyColor() const;
    // The light's mixed-lighting keywords for the lightmap settings' shadow-mask mode,
    // into context. Default: nothing.
    virtual void SetMixedLightingKeywords(ShaderPassContext& /*context*/, const VisibleLight& /*light*/,
                                          int /*shadowMaskMode*/) const
    {
    }
    // The render settings' default spot cookie and the built-in attenuation texture; null
    // without them.
    virtual Texture* GetDefaultSpotCookie() const { return nullptr; }
    virtual Texture* GetLightAttenuationTexture() const { return nullptr; }
    // The default (sky) reflection's cube and decode values; false without one.
    virtual bool GetDefaultReflection(int32_t& /*textureID*/, Vector4f& /*hdrDecode*/) const { return false; }
    // The scene's reflection probes in the order they are drawn. Default: none.
    virtual void GetSortedReflectionProbes(dynamic_array<DeferredReflectionProbe>& out) const { out.clear(); }

    // [SECTION] Projectors: one node after the scene nodes, at nodeIndex; -1 for none.
    virtual int AddProjectorRenderNode(Object& /*projector*/, RenderNodeQueue& /*queue*/, int /*nodeIndex*/,
                                       const CullResults& /*results*/)
    {
        return -1;
    }
};

ILighting* GetILighting();
void SetILighting(ILighting* lighting);

// The light affects a box (the deferred and light code's test).
bool LightAffectsBox(const VisibleLight& light, const AABB& box);

// No vertex lights for what draws next: the device's eight vertex-light positions
// (0, 0, 1, 0) and colours 0, "morva_VertexLightParams" (0, 0, 1, 0), and the five light
// keywords off in context. Nothing on the device without one.
void ClearVertexLights(ShaderPassContext& context);

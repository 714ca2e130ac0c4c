#pragma once
// [SECTION] ILighting: what the renderers and cameras ask of the lighting area (lights,
// probes, render settings, projectors, realtime GI). The lighting area stores its object
// with SetILighting when it starts and null when it stops, like the slots of
// ModuleInterfaces.h. Without one there are no lights, probes, proxy volumes, reflection
// probes, projector nodes or realtime GI, and the ambient probe is all zeros (what the
// render settings hold before anything sets it); every operation below answers that when
// it is not overridden. Main thread, unless an operation says it runs in a job.
//
// Index: [SECTION] Light probes, Active lights, Light culling, Proxy volumes, Deferred
// reflections, ILighting (Realtime GI, Render settings, Lights, Forward lights, Probes,
// Deferred shading, Projectors).

#include <stdint.h>

#include "Runtime/Camera/RenderLoops/DrawKey.h"
#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Textures/TextureSamplingData.h"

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
struct ColorRGBAf;
struct ForwardLightEntry;
struct LightingContext;
struct Rectf;
class GfxDevice;
struct RenderNode;
struct ReflectionProbeBlendData;
struct ShaderPassContext;
struct SceneCullingInput;

// [SECTION] Light probes: a scene's baked probe set as rendering reads it is the lighting
// area's LightProbeData and LightProbeOcclusion (Runtime/Lighting/LightProbeData.h).
struct LightProbeData;
struct LightProbeOcclusion;

// [SECTION] Active lights: a camera's lights, as light culling leaves them.
// The records come in five consecutive groups; groupCounts says how many each holds. The
// directional group starts with the main light when there is one; the on-screen spot and
// point groups end with the lights the additional-light callbacks added.
enum ActiveLightGroup
{
    kActiveLightsDirectional = 0,
    kActiveLightsSpot,
    kActiveLightsPoint,
    kActiveLightsOffScreenSpot,   // the fade band just outside the view
    kActiveLightsOffScreenPoint,
    kActiveLightGroupCount
};

// One light as one camera uses it. Every record holds one reference on its light's shared
// data, given back when the list is cleared.
struct ActiveLight
{
    SharedLightData* light = nullptr;
    int32_t probeOcclusionLightIndex = -1;   // from the light's baking output
    int32_t occlusionMaskChannel = -1;
    int32_t lightmappingMask = 0;
    int32_t shadowedLightIndex = -1;         // the camera's shadow selection sets it
    bool castsVisibleShadows = false;
    bool onScreen = true;                    // false for the fade band
    int32_t bakeMode = 0;                    // LightBakeMode
    uint32_t cullingMask = 0xFFFFFFFFu;
    // The light's volume reaches in front of the near plane / beyond the far plane.
    bool intersectsNearPlane = false;
    bool reachesFarPlane = false;
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));  // directional: infinite extents
    // Per eye: x, y, width, height in normalised view coordinates.
    float screenRects[2][4] = {{0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
    bool twoEyes = false;                    // both rectangles are valid (stereo)
    bool hasCookie = false;
    TextureSamplingData cookieData = {};
    int32_t renderMode = 0;                  // LightRenderMode
    int32_t type = 1;                        // LightType
    Vector4f cullingSphere = Vector4f(0, 0, 0, 0);  // positional lights: centre and radius
    Vector4f positionRange = Vector4f(0, 0, 0, 0);  // positional lights: position and range
    float luminance = 0.0f;                  // intensity x the colour's luminance
    bool offScreen = false;
    float fade = 1.0f;                       // below 1 for the fade band

    Vector3f GetPosition() const { return Vector3f(positionRange.x, positionRange.y, positionRange.z); }
    float GetRange() const { return positionRange.w; }
    Vector3f GetSphereCenter() const { return Vector3f(cullingSphere.x, cullingSphere.y, cullingSphere.z); }
    float GetSphereRadius() const { return cullingSphere.w; }
    // The light's shadow type; none without a record.
    int GetShadowType() const;
};

struct ActiveLights
{
    ActiveLights() : lights(kMemTempJobAlloc), groupCounts() {}
    ~ActiveLights() { Clear(); }
    ActiveLights(const ActiveLights&) = delete;
    ActiveLights& operator=(const ActiveLights&) = delete;

    // Empty: every reference given back, all groups 0, the flags cleared, the memory freed.
    void Clear();
    // The same records and counters, each record with a reference of its own.
    void CopyFrom(const ActiveLights& other);
    int GetGroupStart(int group) const;

    dynamic_array<ActiveLight> lights;
    int32_t groupCounts[kActiveLightGroupCount];
    bool hasMainLight = false;
    bool directionalCastsShadows = false;
    // A directional / on-screen positional light is mixed with shadow masks (bit 3 of its
    // lightmapping mask).
    bool directionalHasShadowmaskBit = false;
    bool onScreenLocalHasShadowmaskBit = false;
};

// [SECTION] Light culling: what the camera hands the lighting area for one view.
// What light culling reads of the camera.
struct LightCullingParameters
{
    Vector3f eyePosition;
    Vector3f viewDirection;         // unit
    float clippingDistance;         // what lies nearer than this is clipped away (the near plane)
    float nearClip;
    float farClip;
    float shadowDistance;
    bool stereo;
    Matrix4x4f worldToClip;         // the camera's
    Matrix4x4f eyeWorldToClip[2];   // stereo: each eye's
    uint32_t cullingMask;
    const Plane* cullingPlanes;
    int32_t cullingPlaneCount;
    // Stable-fit shadows cull casters against a sphere around the view.
    bool useShadowCullSphere;
    Vector3f shadowCullSphereCenter;
    float shadowCullSphereRadius;
};

// The per-view light culling data (job-temporary, filled by the camera's culling and the
// lighting area): room for lightCapacity positional lights in every per-light array.
struct LightCullingContext
{
    LightCullingParameters parameters;
    int32_t lightCapacity;
    int32_t lightCount;                  // gathered positional lights
    SharedLightData** lights;            // one reference each while the view culls
    Vector4f* cullingSpheres;            // centre, radius
    uint8_t* shadowFlags;                // 1: the light casts shadows
    int32_t* visibleIndices;             // found in view
    int32_t visibleCount;
    int32_t* fadeIndices;                // in the fade band, with fadeValues
    float* fadeValues;
    int32_t fadeCount;
    float (*screenRects)[2][4];          // per light, per eye
    uint8_t* eyeMasks;                   // per light: bit 0 left, bit 1 right
    ActiveLight* records;                // per listed light: its record, made by the culling job
    Vector4f eyePlane;                   // view direction, minus its dot with the eye
    float farDistance;
    bool shadowsPossible;                // the shadow distance lies beyond the near plane
    dynamic_array<ActiveLight>* extraLights;  // the additional-light callbacks' (references held)
    int32_t extraSpotCount;
    int32_t extraPointCount;
    JobFence cullingFence;               // the culling job and its combine
    const JobFence* dependsOn;           // what the culling job waits for
    // The shadow caster test over a light's bounds: may it shadow anything the view shows?
    bool (*acceptsShadowCasterBounds)(const LightCullingContext& context, const AABB& bounds);
    const void* shadowCullState;         // what that test reads
    const SceneCullingInput* input;
    CullResults* results;
};

// [SECTION] Forward lights: how the forward loop asks for one object's lights.
enum ForwardLightsFlags : uint8_t
{
    kForwardLightsPixelOnly = 1u << 0,      // lights that are not pixel lights are dropped
    kForwardLightsVertexLit = 1u << 1,      // up to eight vertex lights, nothing else
    kForwardLightsUseProbes = 1u << 2,      // SH from zero plus the probes', probe occlusion
    kForwardLightsNoPixelLights = 1u << 3,
    kForwardLightsMainLightOnly = 1u << 4,
};

struct ForwardLightsParams
{
    uint8_t flags;                          // ForwardLightsFlags
    int32_t maxPixelLights;                 // the budget of automatic pixel lights
    const LightingContext* probeContext;    // the ambient probe and the scene's probes
};

// [SECTION] Proxy volumes: one light-probe proxy volume as the batcher applies it.
struct LightProbeProxyVolumeRenderData
{
    int32_t textureID;        // the current 3D texture
    float texelWidth;         // 1 / its width
    Vector3f center;          // of the grid box, in sampling space
    Vector3f extent;
    Matrix4x4f worldToVolume;
    bool localSpace;          // sampled in the object's space (box modes 0 and 2)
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
    // How many lights the scene has (the room the camera gives light culling); 0: light
    // culling gathers nothing.
    virtual int GetActiveLightCount() const { return 0; }
    // Main thread, in the camera's culling: gathers the lights the view may see into the
    // context (room for GetActiveLightCount positional lights), appends the directional
    // ones to out, sets the culling plane, collects the additional-light callbacks' lights
    // into context.extraLights and schedules the culling job into context.cullingFence
    // after context.dependsOn. Answers how many positional lights it gathered. Default:
    // none.
    virtual int GatherLights(LightCullingContext& context, ActiveLights& out);
    // In a job after context.cullingFence: appends the positional lights the view keeps
    // (on screen, the callbacks' lights, then the fade band) and gives back the context's
    // references. Default: nothing.
    virtual void CullLights(LightCullingContext& context, ActiveLights& out);
    // A point light's finer bounds test (the per-object light lists), in jobs.
    virtual bool PointLightAffectsBox(const ActiveLight& light, const AABB& box) const;

    // [SECTION] Forward lights: what the forward loop draws an object with.
    // Appends the object's ForwardLightsBlock to out (its offset answered): its lights from
    // its light list (count entries into lights, most important first), the fades, its
    // spherical harmonics and light occlusion. filterOffScreen: the list holds fade-band
    // lights. shadowFade: 0 at the camera to 1 past the shadow distance. In the loop's
    // preparation. Default: no lights, the context's ambient probe.
    virtual size_t AssignForwardLights(dynamic_array<uint8_t>& out, const ActiveLights& lights,
                                       const ForwardLightEntry* list, int count, const RenderNode& node,
                                       bool filterOffScreen, const ForwardLightsParams& params, float shadowFade) const;
    // A forward pass's light values and keywords into context before the pass is applied:
    // pass type 4 (forward base) the main and vertex lights, 5 (forward add) the block's
    // pixel light additionalIndex, 1-3 (vertex lit) the vertex lights, 0 (unlit) none. In
    // the render jobs, each on its own context. Default: nothing.
    virtual void SetForwardLights(ShaderPassContext& /*context*/, int /*passType*/, const ForwardLightsBlock& /*block*/,
                                  int /*additionalIndex*/) const
    {
    }
    // The scissor rectangle of a non-directional additional light's pass (forward add),
    // from its screen rectangle (the device's stereo eye's) within the viewport (pixels;
    // addOrigin: offset by its corner). Default: nothing.
    virtual void SetLightScissorRect(GfxDevice& /*device*/, const ActiveLight& /*light*/, const Rectf& /*viewport*/,
                                     bool /*addOrigin*/) const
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
    // A cube reflection probe with a data slot on the anchor's game object: its slot and
    // importance.
    virtual bool GetAnchorReflectionProbeIndices(GameObject& /*anchor*/, int16_t /*indices*/[2]) const { return false; }
    virtual bool HasProxyVolumes() const { return false; }
    // Once a frame before the cameras render: the proxy volumes' boxes, textures and
    // records. Default: nothing.
    virtual void UpdateProxyVolumes() {}
    // The renderer's proxy volume (its own game object's, else its override's); -1 none.
    virtual int GetProxyVolumeIndex(const BaseRenderer& /*renderer*/) const { return -1; }
    virtual void CopyProxyVolumeRecords(dynamic_array<LightProbeProxyVolumeRenderData>& out) const { out.clear(); }
    // The camera's reflection-probe blending data, as the render jobs read it.
    virtual void CopyReflectionProbeData(dynamic_array<uint8_t>& out) const { out.clear(); }
    // The record a node draws with: the camera's blending data blended for its probe bounds,
    // its anchor probe (indices: slot and importance, -1 none) and its probe usage. In jobs.
    // Without probes: no probe (all zeros, what the render loops start from).
    virtual void GetReflectionProbeRecord(const dynamic_array<uint8_t>& cameraData, const int16_t indices[2],
                                          const AABB& probeBounds, int usage, ReflectionProbeBlendData& out) const;

    // [SECTION] Deferred shading
    // The render settings' ambient sky colour (gamma space); its reset value by default.
    virtual ColorRGBAf GetAmbientSkyColor() const;
    // The light's mixed-lighting keywords for the lightmap settings' shadow-mask mode,
    // into context. Default: nothing.
    virtual void SetMixedLightingKeywords(ShaderPassContext& /*context*/, const ActiveLight& /*light*/,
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
    // renderQueue: the projector's key in the render manager's list, the node's order.
    virtual int AddProjectorRenderNode(Object& /*projector*/, int /*renderQueue*/, RenderNodeQueue& /*queue*/,
                                       int /*nodeIndex*/, const CullResults& /*results*/)
    {
        return -1;
    }
};

ILighting* GetILighting();
void SetILighting(ILighting* lighting);

// A ForwardLightsBlock without lights appended to out (its offset answered): the ambient
// probe's harmonics (zero without one), occlusion and fades 1.
size_t AppendEmptyForwardLightsBlock(dynamic_array<uint8_t>& out, const float* ambientProbe);

// The light affects a box (the deferred and light code's test).
bool LightAffectsBox(const ActiveLight& light, const AABB& box);

// No vertex lights for what draws next: the device's eight vertex-light positions
// (0, 0, 1, 0) and colours 0, "morva_VertexLightParams" (0, 0, 1, 0), and the five light
// keywords off in context. Nothing on the device without one.
void ClearVertexLights(ShaderPassContext& context);

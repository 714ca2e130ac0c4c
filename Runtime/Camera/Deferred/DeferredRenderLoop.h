#pragma once
// [SECTION] Deferred shading: a camera's opaque objects drawn into the G-buffer, then lit
// light by light into the light buffer, then combined into the camera's target.
// DoDeferredRenderLoop sorts the objects front to back and classifies them in jobs (within
// the shadow distance, shadow receivers, drawn by the forward path too or only), fills the
// G-buffer with render jobs through the device's asynchronous execution, copies the depth,
// runs the reflections, the lights and the final pass; the objects it cannot draw come
// back for the forward path.
//
//   dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
//   DoDeferredRenderLoop(context, context.opaqueObjects, context.opaqueObjects, results,
//                        depth, depthNormals, depthCopied, leftovers);
//   RenderForwardLeftovers(3, context, results, depthCopied, depth, depthNormals, leftovers);
//
// The stencil of the camera's depth carries per pixel: bit 7 not background, bit 6 neither
// lightmapped nor probe-lit, bit 5 beyond the shadow distance, bits 0-3 the light layers
// (BuildLightLayerMap), bit 4 the light volume marking. Main thread but the jobs.
//
// Index: [SECTION] Records, Loop, G-buffer, Depth, Lights and reflections.

#include <stdint.h>

#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GlobalShaderState.h"

class Camera;
class CullResults;
class Material;
class Mesh;
struct RenderSurfaceBase;
class RenderTexture;
struct DeviceStencilState;
struct ShadowMapCacheValues;
struct ShadowMapJobHeader;

// [SECTION] Records
enum DeferredObjectFlags : uint8_t
{
    kDeferredObjectInShadowDistance = 1u << 0,
    kDeferredObjectAlsoForward = 1u << 1,
};

enum DeferredLoopFlags : uint8_t
{
    kDeferredReflectionsUsed = 1u << 0,
    kDeferredInstancingAllowed = 1u << 1,
};

enum DeferredStencilBits : uint32_t
{
    kDeferredStencilNotBackground = 0x80,
    kDeferredStencilNoLightmapOrProbes = 0x40,
    kDeferredStencilBeyondShadowDistance = 0x20,
    kDeferredStencilLightVolume = 0x10,
};

// The layers some visible light leaves unlit and the stencil bit each of the first four
// gets (3, 2, 1, 0 in ascending layer order; -1 none).
struct LightLayerMap
{
    uint32_t layers;
    int32_t stencilBits[32];
    int32_t count;
};

// The G-buffer of one render: targets 0-4 (3 is null for an HDR camera, whose own target
// takes the light; 4 only in shadow-mask mode 1), and the camera's target surfaces.
struct DeferredTargets
{
    RenderTexture* gbuffer[5];
    RenderTexture* cameraTarget;      // null: the back buffer
    RenderSurfaceBase* cameraColor;
    RenderSurfaceBase* cameraDepth;   // the depth override when there is one
    RenderSurfaceBase* depthOverride;
    bool hdr;
    int32_t lightPass;                // the pass of the lighting material each light draws with
    // The light buffer: target 3, or (none: an HDR camera) the camera's target.
    RenderSurfaceBase* GetLightBufferColor() const;
};

// A visible light the deferred passes draw, its shadow-map job (null: none) and the map the
// camera's cache already holds for it (null: none).
struct DeferredLightEntry
{
    const ActiveLight* light;
    int32_t activeLightIndex;
    ShadowMapJobHeader* job;
    RenderTexture* cachedShadowMap;
    const ShadowMapCacheValues* cachedValues;
};

// [SECTION] Loop
struct DeferredRenderLoop : public ThreadSharedObject
{
    explicit DeferredRenderLoop(MemLabelIdentifier label);
    // Releases the context and lightmap data references.
    ~DeferredRenderLoop() override;

    RenderLoopContext* context = nullptr;          // one reference
    ThreadSharedObject* lightmapData = nullptr;    // one reference; null without lightmap settings
    dynamic_array<RenderObjectData> objects;
    dynamic_array<int32_t> m_SortedIndices;
    dynamic_array<RenderObjectData> m_ForwardObjects;
    Vector3f receiverMin, receiverMax;             // all infinite without receivers
    bool hasReceivers = false;
    LightLayerMap m_LightLayerMap = {};
    dynamic_array<uint8_t> m_ObjectFlags;          // DeferredObjectFlags per object
    LightingContext lighting = {};
    uint8_t flags = 0;                             // DeferredLoopFlags

    // What the classification reads, filled before it runs.
    Vector3f cameraForward = Vector3f(0.0f, 0.0f, 1.0f);
    float shadowDistance = 0.0f;
    int32_t mainLightMode = 0;                     // the main light's mixed-lighting mode
    int32_t shadowMaskMode = 0;
};

// One G-buffer job's share: its pass-context copy and range of sorted objects.
struct DeferredRenderLoopScratch : public GfxDeviceAsyncCommand::ArgScratch
{
    DeferredRenderLoopScratch() = default;
    ~DeferredRenderLoopScratch() override;
    // Drops the context reference.
    void ReleaseResources() override;

    ShaderPassContext passContext;
    RenderLoopContext* contextRef = nullptr;
    const DeviceStencilState* stencilState = nullptr;
    int32_t start = 0, end = 0;
    int32_t shadowMaskMode = 0;
    uint8_t mainLightModeIsOne = 0;
    int drawCalls = 0;
};

// The deferred path of a camera: objects are the opaque ones; receiverObjects those the
// receivers' depth is drawn from. Out: the depth and depth-normals textures it made (null:
// none) and whether the depth is a copy of its own; leftovers gets the objects the forward
// path must draw. Without the deferred shading material nothing is drawn.
void DoDeferredRenderLoop(RenderLoopContext& context, const dynamic_array<RenderObjectData>& objects,
                          const dynamic_array<RenderObjectData>& receiverObjects, CullResults& results,
                          RenderTexture*& outDepthTexture, RenderTexture*& outDepthNormalsTexture,
                          bool& outDepthCopied, dynamic_array<RenderObjectData>& leftovers);

// The classification of the sorted objects (the job's body): flags, forward objects and
// receiver bounds.
void ClassifyDeferredObjects(DeferredRenderLoop& loop);

// The shadow-mask mode of the render: 0 without shadow-mask lighting, else 2 below shader
// level 50, 1 from it on.
int GetDeferredShadowMaskMode(const CullResults& results);

// The stencil layer map of mask (BuildLightLayerMap) and the visible lights' mask: the
// complement of the AND of their non-zero culling masks.
void BuildLightLayerMap(LightLayerMap& map, uint32_t mask);
uint32_t GetLightLayerMask(const ActiveLights& lights);
// The stencil bits of the layers in layers.
uint32_t GetLightLayerStencilBits(const LightLayerMap& map, uint32_t layers);

// [SECTION] G-buffer
// Makes and clears the targets, runs the G-buffer jobs (one scratch per job over
// max(count / jobs + 1, minimum) sorted objects) after classification, between camera
// events 4 and 5. Out: the targets and their count.
void RenderGBuffer(DeferredRenderLoop& loop, DeferredTargets& targets, bool hdr, JobFence& classification,
                   const DeferredRenderLoopScratch& scratchTemplate, int& outTargetCount);
// "_CameraGBufferTexture0" .. "_CameraGBufferTexture4" for the targets that exist.
void PublishGBufferTextures(ShaderPassContext& context, const DeferredTargets& targets);
// One job: every object of its range with a deferred pass and without flag bit 1, each
// deferred pass the material keeps, with the object's stencil reference.
void RenderGBufferJob(DeferredRenderLoopScratch& scratch, const DeferredRenderLoop& loop);
// The reference an object's G-buffer passes write.
uint32_t GetGBufferStencilRef(const RenderNode& node, uint8_t objectFlags, const LightLayerMap& map, int stencilBase);
// The number of render jobs for count objects and the objects each takes.
int CountGBufferJobs(int count, int deviceJobs, int minimumPerJob, int& perJob);
// The sub-shader an object draws into the G-buffer with; -1: none.
int GetDeferredSubShader(const RenderObjectData& object);

// [SECTION] Depth
// OpenGL ES 3 (renderers 11 and 17) only: "Deferred Depth" made and given a copy of the current depth; false (and
// nothing made) elsewhere.
bool CopyDeferredDepth(GfxDevice& device, int depthFormat, RenderTexture*& outTexture, int& outTextureID,
                       bool& outCopied);
// "Camera DepthNormals" cleared to (0.5, 0.5, 1, 1) and combined by pass 0 of
// "Hidden/Internal-CombineDepthNormals"; null without that shader or a texture.
RenderTexture* RenderCombinedDepthNormals(Camera& camera, ShaderPassContext& context);
// "Deferred BasePassDepth" drawn from the objects' shadow-caster passes.
RenderTexture* RenderBasePassDepth(RenderLoopContext& context, const dynamic_array<RenderObjectData>& objects,
                                   const dynamic_array<int32_t>& sortedIndices, ShaderPassContext& passContext);
// The objects' shadow-caster passes into the given surfaces: all of them, or only shadow
// receivers that have one.
void RenderReceiverDepth(RenderLoopContext& context, const dynamic_array<RenderObjectData>& objects,
                         RenderSurfaceBase* color, RenderSurfaceBase* depth, bool allObjects);
// Non-HDR cameras: the light buffer combined into the camera's target by pass 1 of the
// deferred shading material, between camera events 8 and 9.
void RenderDeferredFinalPass(DeferredRenderLoop& loop, Material& material, const DeferredTargets& targets,
                             RenderTexture* lightBuffer);

// [SECTION] Lights and reflections
// The lights the deferred passes draw (the on-screen ones): every one but the
// main light (the first visible one) in lights, the main one apart; each with its cached
// map or, with receivers and shadows on, a started shadow-map job.
void BuildDeferredLightList(DeferredRenderLoop& loop, CullResults& results, dynamic_array<DeferredLightEntry>& lights,
                            DeferredLightEntry& main, bool& hasMain);
// morva_ShadowFadeCenterAndType from the results' shadow culling; answers the fade values
// (zero without shadow culling).
struct BuiltinShaderParamValues;
Vector4f SetDeferredShadowFade(BuiltinShaderParamValues& builtins, const CullResults& results, const Camera& camera);
// morva_Ambient: the ambient colour, linear in linear colour space.
void SetDeferredAmbient(BuiltinShaderParamValues& builtins);
// _ShadowOffsets0 to 3 of a shadow map: (-u, -v), (u, -v), (-u, v), (u, v) with u and v half
// a texel.
void SetShadowMapOffsets(BuiltinShaderParamValues& builtins, int width, int height);
// The five light-type keywords off.
void ClearDeferredLightKeywords(ShaderPassContext& context);
// "Deferred Reflections": the default reflection and every probe box, between camera
// events 21 and 22; null without the reflections material.
RenderTexture* RenderDeferredReflections(DeferredRenderLoop& loop, Material& material, const DeferredTargets& targets);
// Pass 1 of the reflections material adds them to the light buffer (only with a second pass).
void BlendDeferredReflections(DeferredRenderLoop& loop, Material& material, RenderTexture* reflections,
                              const DeferredTargets& targets);
// Every entry, then the main light's, between camera events 6 and 7.
void RenderDeferredLights(DeferredRenderLoop& loop, Material& material, dynamic_array<DeferredLightEntry>& lights,
                          DeferredLightEntry* mainLight, const DeferredTargets& targets, const Vector4f& shadowFade,
                          CullResults& results);
// One light: keywords, matrices, cookie, its shadow, then its passes through its volume.
void RenderDeferredLight(DeferredRenderLoop& loop, Material& material, DeferredLightEntry& entry, int qualityShadows,
                         int shadowProjection, const DeferredTargets& targets, const DeviceStencilState* disabledStencil,
                         const Vector4f& shadowFade, ShaderPassContext& passContext, CullResults& results);
// The light's volume: a quad per eye over its screen rectangle for directional and area
// lights or asQuad, the pyramid for spots, the icosphere (screen height above 0.25) or the
// icosahedron for point lights.
void DrawLightVolume(GfxDevice& device, Camera& camera, const ActiveLight& light, const Vector3f& position,
                     const Matrix4x4f& lightMatrix, bool asQuad, int channels);
// A quad over rect (viewport units) at view depth, each corner's camera-space ray in its
// first texture coordinate. The caller sets orthographic matrices over 0..1.
void DrawViewportQuad(GfxDevice& device, Camera& camera, int channels, const Rectf& rect, float depth);
// Colour writes off, culling off, depth less-or-equal without writes, and the stencil
// state that inverts bit 4 where the volume's back faces fail the depth test.
void SetStencilMarkingStates(GfxDevice& device, ShaderPassContext& context, uint32_t stencilBits, uint32_t baseRef);
void RestoreColorWrites(GfxDevice& device);
// "_LightTexture0": the light's cookie, else the default spot cookie.
void SetLightCookie(const ActiveLight& light, Material& material);
// The light volume meshes by name ("icosahedron.fbx", "icosphere.fbx", "pyramid.fbx",
// "Cube.fbx"), looked up in the built-in resources once and then kept by instance ID;
// null when a row or its mesh is missing.
struct LightVolumeMeshes
{
    Mesh* icosahedron;
    Mesh* icosphere;
    Mesh* pyramid;
    Mesh* cube;
};
LightVolumeMeshes GetLightVolumeMeshes();
// The mesh of a spot or point light's volume; null for the lights drawn as quads.
Mesh* ChooseLightVolumeMesh(const ActiveLight& light, const LightVolumeMeshes& meshes);
// Forgets the kept meshes and materials (engine shut-down, tests between scenes).
void ForgetDeferredResources();

// The stencil read mask and reference of a light's pass i (m: its mixed-lighting mode).
struct DeferredLightStencil
{
    uint32_t readMask;
    uint32_t ref;
    uint32_t writeMask;
    bool clearsVolumeBit;
};
int GetDeferredLightPassCount(int mixedMode);
DeferredLightStencil GetDeferredLightStencil(int mixedMode, int pass, uint32_t layerBits, bool volumeMarked);

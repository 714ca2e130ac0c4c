/*
 * Renders one camera's view from its culled nodes, stage by stage. PrepareRenderLoop attaches a
 * context holding the scene; DoRenderLoop fills it with sort settings and the opaque and
 * transparent lists, then draws opaque objects, skybox, motion vectors, opaque image effects and
 * transparent objects in that order; CleanupAfterRenderLoop gives the context and its temporary
 * textures back. The deferred paths hand what they did not draw to the forward path, and those
 * objects are then added to the camera's depth textures. The stages share the context, so
 * DoRenderLoop does nothing until one is attached.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <math.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Deferred/DeferredRenderLoop.h"
#include "Runtime/Camera/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/LegacyDeferredRenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/GrabPasses.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"

RenderLoop* CreateRenderLoop(Camera& camera)
{
    RenderLoop* loop = MORVA_NEW(RenderLoop, kMemRenderer)();
    loop->camera = &camera;
    return loop;
}

// Accepts null. A context is still attached here only when CleanupAfterRenderLoop has not run
// since the last PrepareRenderLoop; cleanup clears the pointer, so the reference is not dropped
// twice.
void DeleteRenderLoop(RenderLoop* loop)
{
    if (loop == nullptr)
        return;
    if (loop->context != nullptr)
        loop->context->Release();
    MORVA_DELETE(loop, kMemRenderer);
}

// [SECTION] Context
RenderLoopContext::RenderLoopContext()
    : ThreadSharedObject(kMemTempJobAlloc), opaqueObjects(kMemTempJobAlloc), transparentObjects(kMemTempJobAlloc),
      temporaries(kMemTempJobAlloc)
{
    worldToCamera.SetIdentity();
}

// Gives back the reference PrepareRenderLoop took. It is tied to the context's lifetime, not to
// cleanup, because another holder such as MotionVectorRenderLoop can keep the context after the
// loop has let go.
RenderLoopContext::~RenderLoopContext()
{
    if (scene != nullptr)
        scene->Release();
}

// The node queues are members of the scene, so the pointers stored here rely on the scene
// reference retained with them. loop.context is overwritten without a release, so an earlier
// context must have gone through CleanupAfterRenderLoop first.
void PrepareRenderLoop(Camera& camera, SharedRendererScene& scene, RenderLoop& loop)
{
    RenderLoopContext* context = MORVA_NEW(RenderLoopContext, kMemTempJobAlloc)();
    scene.Retain();
    context->camera = &camera;
    context->owner = &loop;
    context->scene = &scene;
    context->renderNodes = &scene.renderNodeQueue;
    context->secondaryNodes = &scene.commandBufferNodeQueue;
    loop.context = context;
}

void CleanupAfterRenderLoop(RenderLoop& loop)
{
    ReleaseGrabTextures();
    if (loop.context != nullptr)
    {
        // The textures go back to the pool here, not in the context's destructor, and the list is
        // emptied, so another holder of the context finds no texture that has already been handed
        // back.
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            for (RenderTexture* texture : loop.context->temporaries)
                pool->ReleaseTempBuffer(texture);
        loop.context->temporaries.clear();
        loop.context->Release();
    }
    loop.context = nullptr;
}

// The caller must not release the result: a texture from the current camera stack is left to the
// stack, and one from the pool is noted in temporaries for CleanupAfterRenderLoop. The answer is
// null when there is neither a stack nor a pool.
RenderTexture* GetRenderLoopBuiltinTexture(RenderLoopContext& context, int type, int width, int height,
                                           int depthFormat, int colorFormat, int readWrite)
{
    const RenderManager* manager = GetRenderManagerPtr();
    if (CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentCameraStack() : nullptr)
        return stack->GetTemporaryBuiltinRenderTexture(type, width, height, depthFormat, colorFormat, 0, readWrite, 1, 0);
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* texture =
        pool != nullptr ? pool->GetTempBuffer(width, height, depthFormat, colorFormat, 0, readWrite, 0, 1) : nullptr;
    if (texture != nullptr)
        context.temporaries.push_back(texture);
    return texture;
}

// [SECTION] Sort parameters and distances
void SetupRenderLoopSortParameters(RenderLoopContext& context, bool nodesComplete, bool hasReplacementShader)
{
    Camera& camera = *context.camera;
    context.worldToCamera = camera.GetWorldToCameraMatrix();
    context.cameraPosition = camera.GetPosition();
    context.renderRect = camera.GetRenderRectangle();
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (camera.GetImplicitTransparencySortSettings() && settings != nullptr)
    {
        context.sortMode = settings->GetTransparencySortMode();
        context.sortAxis = settings->GetTransparencySortAxis();
    }
    else
    {
        context.sortMode = camera.GetTransparencySortMode();
        context.sortAxis = camera.GetTransparencySortAxis();
    }
    // Mode 0 leaves the choice to the projection: 2, depth along the view, for an orthographic
    // camera and 1, distance from the camera, for a perspective one.
    if (context.sortMode == 0)
        context.sortMode = camera.GetOrthographic() ? 2 : 1;
    context.nodesComplete = nodesComplete;
    context.hasReplacementShader = hasReplacementShader;
}

// A larger fudge lowers sortDistance in each mode, as if the object lay further along the sort
// direction. viewZ is left without the fudge.
void CalculateSortDistances(const RenderLoopContext& context, const Vector3f& center, float fudge, float& sortDistance,
                            float& viewZ)
{
    const Matrix4x4f& m = context.worldToCamera;
    viewZ = m.m_Data[2] * center.x + m.m_Data[6] * center.y + m.m_Data[10] * center.z + m.m_Data[14];
    switch (context.sortMode)
    {
        case 2:
            sortDistance = viewZ - fudge;
            break;
        case 3:
            sortDistance = -(center.x * context.sortAxis.x + center.y * context.sortAxis.y +
                             center.z * context.sortAxis.z + fudge);
            break;
        default:
        {
            const Vector3f d = center - context.cameraPosition;
            const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
            if (fudge == 0.0f)
                sortDistance = -squared;
            else
            {
                // The fudge is a length, so it is added to the plain distance and the sum squared
                // again to stay comparable with objects that have none. The sign survives the
                // squaring: at distance 3, fudge 1 gives -16, while fudge -5 gives s = -2 and a
                // result of 4, not -4.
                const float s = sqrtf(squared) + fudge;
                sortDistance = -(s * s * (s < 0.0f ? -1.0f : 1.0f));
            }
            break;
        }
    }
}

// [SECTION] Lists
namespace
{
    int ShaderQueue(const Shader* shader, int subShader)
    {
        const Pictrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        if (runtime == nullptr)
            return 2000;
        return subShader >= 0 ? Pictrix::GetSubShaderQueue(*runtime, subShader) : runtime->renderQueue;
    }
}

// Answers which sub-shader to draw with, or -1 for none. Without a replacement it is the shader's
// active one; without a tag name, the replacement's first; otherwise the one whose tag matches
// tagValue, which is read from the object's own shader when the caller passes 0 or less.
int GetReplacementSubShaderIndex(const Shader* shader, const Shader* replacement, int32_t tagName, int32_t tagValue)
{
    if (replacement == nullptr)
        return shader != nullptr ? shader->GetActiveSubShaderIndex() : -1;
    if (tagName <= 0)
        return 0;
    if (tagValue <= 0)
    {
        const Pictrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        tagValue = runtime != nullptr ? Pictrix::GetShaderTagValue(*runtime, tagName, true) : 0;
        if (tagValue <= 0)
            return -1;
    }
    return replacement->FindSubShaderWithTag(tagName, tagValue);
}

int GetReplacementSubShaderIndexForMaterial(const Shader* shader, const ReplacementShaderRecord& replacement,
                                            const SharedMaterialData& material)
{
    const int32_t value = replacement.tagNameID > 0 ? material.FindTagOverride(replacement.tagNameID) : 0;
    return GetReplacementSubShaderIndex(shader, replacement.shader, replacement.tagNameID, value);
}

void BuildRenderObjectLists(RenderLoopContext& context, Shader* replacementShader, int32_t replacementTag)
{
    context.opaqueObjects.clear();
    context.transparentObjects.clear();
    if (context.renderNodes == nullptr)
        return;
    const RenderNode* nodes = context.renderNodes->GetNodes();
    const int count = context.renderNodes->GetNodeCount();
    const SharedRendererScene* scene = context.scene;
    const uint32_t groupCount = scene != nullptr ? (uint32_t)scene->sortingGroups.size() : 0u;
    for (int i = 0; i < count; ++i)
    {
        const RenderNode& node = nodes[i];
        // Only the value 3 in bits 6 and 7 drops a node: flags of 0xC0 skip it, 0x40 or 0x80 alone
        // do not.
        if (((node.rendererFlags >> 6) & 3u) == 3u)
            continue;
        Vector3f center = node.worldAABB.GetCenter();
        int32_t sortingKey = (int32_t)node.sortingKey;
        // The upper 20 bits index the scene's sorting groups: a key of 0x3005 gives group 3.
        // Members take the group's centre and sorting key, so they sort as one body apart from
        // their own fudge; an index outside the table leaves the node its own values.
        const uint32_t group = (uint32_t)node.sortingGroupKey >> 12;
        if (group != kNoSortingGroup && group < groupCount)
        {
            const SortingGroupEntry& entry = scene->sortingGroups[group];
            center = entry.bounds.GetCenter();
            sortingKey = (int32_t)entry.sortingKey;
        }
        float sortDistance = 0.0f;
        float viewZ = 0.0f;
        CalculateSortDistances(context, center, node.sortingFudge, sortDistance, viewZ);
        const uint32_t staticCount = node.staticBatchInfo.subMeshCount;
        for (int j = 0; j < node.materialCount; ++j)
        {
            const RenderNodeMaterial& slot = node.materials[j];
            const SharedMaterialData* material = slot.sharedData;
            if (material == nullptr)
                continue;
            Shader* shader = material->shader;
            int subShader = -1;
            if (replacementShader != nullptr)
            {
                subShader = GetReplacementSubShaderIndexForMaterial(shader, ReplacementShaderRecord{replacementShader, replacementTag}, *material);
                // No sub-shader of the replacement fits this material, so the slot is left out of
                // the view and not drawn with its own shader.
                if (subShader < 0)
                    continue;
            }
            // A custom queue on the slot wins even under a replacement shader. Otherwise the queue
            // comes from the shader that will draw, which decides the list the object lands in.
            const int queue = slot.customRenderQueue >= 0
                                  ? slot.customRenderQueue
                                  : ShaderQueue(replacementShader != nullptr ? replacementShader : shader, subShader);
            RenderObjectData object;
            object.shader = replacementShader != nullptr ? replacementShader : shader;
            // Only the low 12 bits of the owner and the low 20 of the mesh handle fit, so
            // different pairs can share a key; equal keys do not prove equal material and mesh.
            object.batchKey = ((uint32_t)material->owner << 20) | ((uint32_t)node.meshHandle & 0xFFFFFu);
            object.nodeIndex = (uint32_t)i;
            object.queue = (int16_t)queue;
            // Material slots past the static batch's last sub-mesh repeat that sub-mesh. With
            // firstSubMesh 5 and a count of 2, slots 0, 1 and 2 give 5, 6 and 6; with a count of 0
            // the slot number is added as it is.
            const uint32_t offset = (staticCount == 0 || (uint32_t)j < staticCount) ? (uint32_t)j : staticCount - 1;
            object.subMeshIndex = (uint16_t)(node.staticBatchInfo.firstSubMesh + offset);
            object.subShaderIndex = (int16_t)subShader;
            object.materialIndex = (uint16_t)j;
            object.sortDistance = sortDistance;
            object.viewDepth = -viewZ;
            object.meshSortKey = ((uint32_t)node.meshHandle << 16) | object.subMeshIndex;
            object.sortingKey = sortingKey;
            object.sortingGroupKey = (uint32_t)node.sortingGroupKey;
            (queue < kRenderQueueFirstTransparent ? context.opaqueObjects : context.transparentObjects)
                .push_back(object);
        }
    }
}

// [SECTION] Stages
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, ShadowMapCache* shadowMapCache,
                  bool nodesComplete)
{
    Camera* camera = loop.camera;
    RenderLoopContext* context = loop.context;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (camera == nullptr || context == nullptr || device == nullptr)
        return;
    context->cullingParameters = results.sceneCullingInput.parameters;
    context->shadowMapCache = shadowMapCache;
    const bool wireframe = device->GetWireframe();
    // Has to come before the lists are built, because their sort distances use the matrix, camera
    // position and sort mode set here.
    SetupRenderLoopSortParameters(*context, nodesComplete, results.replacementShader != nullptr);
    BuildRenderObjectLists(*context, results.replacementShader, results.replacementTag);
    device->SetSRGBWrite(GetActiveColorSpace() == 1);

    // The deferred paths draw what they can and leave the rest to the forward path.
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    bool ownDepthTexture = false;
    if (renderingPath == 3 || renderingPath == 2)
    {
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        if (renderingPath == 3)
            DoDeferredRenderLoop(*context, context->opaqueObjects, context->opaqueObjects, results, depthTexture,
                                 depthNormalsTexture, ownDepthTexture, leftovers);
        else
            RenderLegacyDeferred(*context, context->opaqueObjects, leftovers, results, depthTexture,
                                 depthNormalsTexture, ownDepthTexture);
        RenderForwardLeftovers(renderingPath, *context, results, ownDepthTexture, depthTexture, depthNormalsTexture,
                               leftovers);
    }
    else
        DoForwardShaderRenderLoop(*context, context->opaqueObjects, results, true, false, true, 0);

    camera->RenderSkybox();
    RenderMotionVectors(*context);
    RenderImageEffects(loop, true);
    // The image effects set the camera up again, possibly on another target, so the matrices for
    // the transparent objects have to be set after them.
    SetupCameraMatricesForPass(*camera, camera->GetRegularProjectionForTransparent());
    DoForwardShaderRenderLoop(*context, context->transparentObjects, results, false, false, false, 0);
    // On the forward path depthTexture is still null here, and the call returns at once.
    if (ShaderPassContext* passContext = GetGlobalShaderState())
        AddForwardObjectsToDepthTextures(*context, depthTexture, depthNormalsTexture, context->transparentObjects,
                                         ownDepthTexture, 0, false, *passContext);
    SetupCameraMatricesForPass(*camera, true);
    // Scripts draw their own geometry once the scene is in, with the camera's matrices.
    GetRenderManager().InvokeOnRenderObject();
    device->SetWireframe(wireframe);
}

void RenderForwardLeftovers(int renderingPath, RenderLoopContext& context, CullResults& results, bool ownDepthTexture,
                            RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                            dynamic_array<RenderObjectData>& leftovers)
{
    if (leftovers.empty())
        return;
    // Deferred shading fogged the scene already: its leftovers draw without fog.
    ILighting* lighting = renderingPath == 3 ? GetILighting() : nullptr;
    // Stays false for path 2, where lighting is null, so legacy deferred leftovers are drawn with
    // the fog setting as it is.
    const bool fog = lighting != nullptr && lighting->GetFog();
    if (fog)
        lighting->SetFog(false);
    DoForwardShaderRenderLoop(context, leftovers, results, true, true, false, kForwardLoopSkipEyeSetup);
    if (ShaderPassContext* passContext = GetGlobalShaderState())
        AddForwardObjectsToDepthTextures(context, depthTexture, depthNormalsTexture, leftovers, ownDepthTexture, 1,
                                         true, *passContext);
    // Fog has to be back on before DoRenderLoop goes on to the transparent objects, which are
    // drawn with the scene's own setting.
    if (fog)
        lighting->SetFog(true);
}

namespace
{
    // The camera's current depth surface: its depth override, its target's, or the back buffer's.
    RenderSurfaceBase* CameraDepthSurface(Camera& camera, GfxDevice& device)
    {
        if (RenderSurfaceBase* depth = camera.GetTargetDepthBuffer())
            return depth;
        RenderTexture* target = camera.GetCurrentTargetTexture();
        if (target != nullptr && target->EnsureSurfaces())
            return target->GetDepthSurface();
        return device.GetBackBufferDepthSurface();
    }

    void BindColorWithCameraDepth(RenderTexture& texture, Camera& camera, GfxDevice& device)
    {
        if (!texture.EnsureSurfaces())
            return;
        // Colour goes to the texture while depth stays the camera's own, so the objects meet the
        // depth the scene has already laid down.
        RenderSurfaceBase* color = texture.GetColorSurface();
        RenderTexture::SetActiveTargets(1, &color, CameraDepthSurface(camera, device), 0, -1, 0, 0);
    }

    void SetupCameraAgain(Camera& camera, ShaderPassContext& passContext, bool keepTarget)
    {
        CameraRenderingParams params;
        camera.CalculateRenderingParams(params);
        camera.SetupRender(passContext, params, keepTarget ? kCameraRenderSetTargets : (kCameraRenderSetTargets | 32u));
    }
}

void AddForwardObjectsToDepthTextures(RenderLoopContext& context, RenderTexture* depthTexture,
                                      RenderTexture* depthNormalsTexture, const dynamic_array<RenderObjectData>& objects,
                                      bool ownDepthTexture, int options, bool keepTarget, ShaderPassContext& passContext)
{
    if (depthTexture == nullptr || objects.empty() || context.camera == nullptr || context.scene == nullptr)
        return;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    Camera& camera = *context.camera;
    const uint32_t mode = camera.GetDepthTextureMode();
    // Bit 0 of options turns this pass off, as for the deferred leftovers, while the depth-normals
    // pass below ignores it: with a mode of 3, options 0 allows both passes and options 1 only the
    // second.
    if ((options & 1) == 0 && GetGraphicsCaps().hasDepthTextures && (mode & 1u) != 0)
    {
        if (ownDepthTexture)
            RenderTexture::SetActive(depthTexture);
        else
            BindColorWithCameraDepth(*depthTexture, camera, *device);
        RenderDepthPassForObjects(objects, *context.scene, context.replacementShader, options, passContext);
        // The pass was drawn into other render targets, so the camera is set up again before the
        // next stage draws.
        SetupCameraAgain(camera, passContext, keepTarget);
    }
    if (depthNormalsTexture != nullptr && (mode & 2u) != 0)
    {
        const GraphicsSettings* settings = GetGraphicsSettingsPtr();
        Shader* shader = settings != nullptr
                             ? settings->GetBuiltinShaderSettings(kBuiltinShaderDepthNormals).m_Shader.Get()
                             : nullptr;
        if (shader != nullptr)
        {
            BindColorWithCameraDepth(*depthNormalsTexture, camera, *device);
            const ReplacementShaderRecord replacement = {shader, (int32_t)Pictrix::GetShaderTagID("RenderType")};
            RenderReplacementPassForObjects(objects, *context.scene, replacement, passContext);
            SetupCameraAgain(camera, passContext, keepTarget);
        }
    }
}

void RenderImageEffects(RenderLoop& loop, bool opaqueOnly)
{
    Camera* camera = loop.camera;
    if (camera == nullptr)
        return;
    camera->FireEvent(opaqueOnly ? 12 : 18);
    // The filters may answer a different texture, which becomes the camera's target; SetupRender
    // has to follow so that later draws go there.
    camera->SetCurrentTargetTexture(camera->RenderImageFilters(opaqueOnly));
    if (ShaderPassContext* context = GetGlobalShaderState())
    {
        CameraRenderingParams params;
        camera->CalculateRenderingParams(params);
        camera->SetupRender(*context, params, kCameraRenderSetTargets);
    }
    camera->FireEvent(opaqueOnly ? 13 : 19);
}

// Transparent objects may need another projection than the rest of the view. DoRenderLoop calls
// this again with true after them, so that geometry drawn by scripts gets the regular one.
void SetupCameraMatricesForPass(Camera& camera, bool regularProjection)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    // The view's product takes the projection already set.
    device->SetProjectionMatrix(regularProjection ? camera.GetProjectionMatrix() : camera.GetRenderProjectionMatrix());
    device->SetViewMatrix(camera.GetWorldToCameraMatrix());
}

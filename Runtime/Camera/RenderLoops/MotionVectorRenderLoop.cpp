/*
 * Draws per-pixel motion for a camera into a motion vector texture, first for the camera's own
 * movement and then for objects that need more than that. RenderMotionVectors checks support,
 * draws a viewport quad with the previous and the non-jittered view-projection, then fills a
 * MotionVectorRenderLoop with entries for the opaque objects that qualify. The entries are sorted
 * by a job, split into ranges and drawn through ExecuteAsync, with a scratch and a copied shader
 * state for each range. The loop holds references on the context and the built-in material's data
 * until it is destroyed. At the end the camera's target is bound again and the texture is
 * published as a global property.
 */
#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"

#include <math.h>

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Deferred/DeferredRenderLoop.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoopPropertyNames.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Camera/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    enum
    {
        // Floor for a range, so that small scenes are not split into many tiny jobs.
        kMinimumObjectsPerJob = 128,
        kMotionVectorFormat = 13,
        kPassTypeMotionVectors = 12,
        kMotionVectorTexture = 15,
    };

    // Kept as an ID and resolved at each call of GetMotionVectorMaterial, which stores back the ID
    // of whatever material it ends up with.
    InstanceID s_MotionVectorMaterial = kInstanceIDNone;

    // The commands handed to ExecuteAsync are the scratches themselves, so the cast goes back to
    // the derived type. The second argument is unused because each scratch already points to its
    // loop.
    void Job(GfxDeviceAsyncCommand::ArgScratch* command, void*)
    {
        RenderMotionVectorJob(*static_cast<MotionVectorRenderLoopScratch*>(command));
    }

}

MotionVectorRenderLoop::MotionVectorRenderLoop(MemLabelIdentifier label)
    : ThreadSharedObject(label), renderObjects(label), objects(label)
{
}

// Gives back the two references RenderMotionVectors put in: the material data it acquired and the
// context it retained. Either may be null if the loop was never filled.
MotionVectorRenderLoop::~MotionVectorRenderLoop()
{
    if (material != nullptr)
        material->Release();
    if (context != nullptr)
        context->Release();
}

MotionVectorRenderLoopScratch::~MotionVectorRenderLoopScratch()
{
    ReleaseResources();
}

// Clears the pointer after the release, so a later call, such as the destructor's, does not
// release the context twice.
void MotionVectorRenderLoopScratch::ReleaseResources()
{
    if (contextRef != nullptr)
        contextRef->Release();
    contextRef = nullptr;
}

// True only with settings present, a mode other than 0, a supported shader and a device that can
// render to the texture format. RenderMotionVectors relies on this to use the settings and shader
// without null checks.
bool MotionVectorsSupported()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return false;
    const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors);
    Shader* shader = setting.m_Mode != 0 ? setting.m_Shader.Get() : nullptr;
    return shader != nullptr && shader->IsSupported() && GetGraphicsCaps().supportsRenderTextureFormat[kMotionVectorFormat];
}

// Projection times view, without the jitter. The projection is first converted to the device's
// conventions, which has to happen before the view matrix is multiplied in; without a device it
// stays unconverted.
Matrix4x4f GetNonJitteredViewProjection(const Camera& camera)
{
    Matrix4x4f projection = camera.GetNonJitteredProjectionMatrix();
    if (const GfxDevice* device = GetUncheckedGraphicsDevice())
        device->CalculateDeviceProjectionMatrix(projection, GetGraphicsCaps().glStyleClipDepth,
                                                device->GetInvertProjectionMatrix());
    projection *= camera.GetWorldToCameraMatrix();
    return projection;
}

// The + 1 makes perJob times jobs exceed the object count, so no object is left over. With 1000
// objects and 4 workers, perJob is 251 and 4 jobs run. With 300 objects and 8 workers, 38 is
// raised to 128, and 3 jobs cover 0-128, 128-256 and 256-300. The result is never below 1, even
// for no objects.
int CountMotionVectorJobs(int objectCount, int workerCount, int& perJob)
{
    const int jobs = workerCount >= 2 ? workerCount : 1;
    perJob = std::max(objectCount / jobs + 1, (int)kMinimumObjectsPerJob);
    const int needed = (objectCount + perJob - 1) / perJob;
    return std::max(1, std::min(jobs, needed));
}

void RenderMotionVectorObjects(MotionVectorRenderLoop& loop, const JobFence& dependency)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    ShaderPassContext* global = GetGlobalShaderState();
    if (device == nullptr || global == nullptr || loop.context == nullptr || loop.objects.empty())
        return;
    const int count = (int)loop.objects.size();
    int perJob = 0;
    const int jobs = CountMotionVectorJobs(count, GetJobQueueThreadCount(), perJob);
    dynamic_array<MotionVectorRenderLoopScratch*> scratches(kMemTempAlloc);
    dynamic_array<GfxDeviceAsyncCommand::ArgScratch*> commands(kMemTempAlloc);
    for (int j = 0; j < jobs; ++j)
    {
        MotionVectorRenderLoopScratch* scratch = MORVA_NEW(MotionVectorRenderLoopScratch, kMemTempJobAlloc)();
        // Each range writes its own properties and keywords for every object, so it works on a
        // copy and leaves the global state alone.
        global->CopyTo(scratch->passContext);
        scratch->start = std::min(j * perJob, count);
        scratch->end = std::min((j + 1) * perJob, count);
        // One reference for each scratch, given back by ReleaseResources.
        loop.context->Retain();
        scratch->contextRef = loop.context;
        scratch->loop = &loop;
        scratches.push_back(scratch);
        commands.push_back(scratch);
    }
    // The dependency is the sort: the jobs read loop.objects by position, so the order has to be
    // final before they start.
    device->ExecuteAsync(jobs, &Job, commands.data(), &loop, dependency);
    for (MotionVectorRenderLoopScratch* scratch : scratches)
        MORVA_DELETE(scratch, kMemTempJobAlloc);
}

// Draws the entries from start up to, but not including, end. The loop is read only; what changes
// from object to object goes into the scratch's own shader state.
void RenderMotionVectorJob(MotionVectorRenderLoopScratch& scratch)
{
    const MotionVectorRenderLoop& loop = *scratch.loop;
    const RenderNodeQueue& queue = *loop.context->renderNodes;
    const RenderNode* nodes = queue.GetNodes();
    RenderNodeBatcher batcher(&queue, nodes, false);
    batcher.SetInstancing(false, false);
    batcher.End();
    const RenderLoopPropertyNames& names = GetRenderLoopPropertyNames();
    const int kHasLastPosition = names.hasLastPositionData;
    const int kForceNoMotion = names.forceNoMotion;
    const int kDepthBias = names.motionVectorDepthBias;
    const int kNonJitteredVP = names.nonJitteredVP;
    const int kPreviousVP = names.previousVP;
    const int kPreviousM = names.previousM;
    ShaderPropertySheet& properties = scratch.passContext.properties;
    for (int32_t i = scratch.start; i < scratch.end; ++i)
    {
        const MotionVectorObject& object = loop.objects[(size_t)i];
        // Flushed before the writes below, since the matrices and flags belong to this object
        // alone.
        batcher.Flush(kBatchFlushDrawnAlone);
        if (object.material == nullptr || object.shader == nullptr)
            continue;
        // Sorting reorders the entries but not renderObjects, so the stored index still finds the
        // right object.
        const RenderObjectData& renderObject = loop.renderObjects[object.renderObjectIndex];
        const RenderNode& node = nodes[renderObject.nodeIndex];
        // The motion pass sees only the fade's sign: 1 or -1 while fading, 0 when not.
        const float fadeSign = node.lodFade > 0.0f ? 1.0f : (node.lodFade < 0.0f ? -1.0f : 0.0f);
        LODFadeTracker::SetLODFadeParameters(scratch.passContext, fadeSign);
        LODFadeTracker::SetLODFadeKeywords(scratch.passContext, fadeSign);
        const bool lastFrame = (node.rendererFlags & kRendererHasLastPositionData) != 0;
        // The renderer's motion mode, shifted down from its flag bits. Mode 0 never gets here, as
        // RenderMotionVectors drops it; mode 2 is drawn with the force-no-motion value at 1.
        const uint32_t mode = (node.rendererFlags & kRendererMotionVectorsMask) >> kRendererMotionVectorsShift;
        properties.SetFloat(kHasLastPosition, 0, lastFrame ? 1.0f : 0.0f);
        properties.SetFloat(kForceNoMotion, 0, mode == 2 ? 1.0f : 0.0f);
        properties.SetFloat(kDepthBias, 0, -0.001f);
        properties.SetMatrix(kNonJitteredVP, object.nonJitteredViewProjection.GetPtr(), 0);
        properties.SetMatrix(kPreviousVP, object.previousViewProjection.GetPtr(), 0);
        properties.SetMatrix(kPreviousM, object.previousWorld.GetPtr(), 0);
        const int subShader = renderObject.subShaderIndex >= 0 ? renderObject.subShaderIndex
                                                               : object.shader->GetActiveSubShaderIndex();
        // An object whose pass cannot be applied is skipped and the range goes on.
        if (batcher.ApplyPass(scratch.passContext, *object.material, *object.shader, subShader, object.passIndex,
                              node.batchKeys[0], true))
            batcher.DrawSingle(renderObject.nodeIndex, renderObject.subMeshIndex, lastFrame, 0);
    }
    // Ended before the count is read, so that it covers the whole range.
    batcher.End();
    scratch.drawCalls = batcher.GetDrawCallCount();
}

// [SECTION] The camera's stage
Material* GetMotionVectorMaterial()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    Material* material = static_cast<Material*>(Object::IDToPointer(s_MotionVectorMaterial));
    settings->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors).CreateMaterialIfNeeded(material, 3);
    s_MotionVectorMaterial = material != nullptr ? material->GetInstanceID() : kInstanceIDNone;
    return material;
}

// Looks only in the active sub-shader and returns the first pass of the motion vector type, or -1
// when there is no runtime shader, active sub-shader or such pass.
int FindMotionVectorPass(const Shader& shader)
{
    const Pictrix::RuntimeShader* runtime = shader.GetRuntimeShader();
    const Pictrix::SubShader* active = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    if (active == nullptr)
        return -1;
    for (int p = 0; p < active->GetPassCount(); ++p)
        if (active->GetPass(p)->GetPassType() == kPassTypeMotionVectors)
            return p;
    return -1;
}

// Compares the matrices element by element, so rotation and scale count as well as position. A
// shift of 0.00002 on one axis is movement, one of 0.000005 is not.
bool RenderNodeMoved(const RenderNode& node)
{
    for (int i = 0; i < 16; ++i)
        if (fabsf(node.worldMatrix.m_Data[i] - node.previousWorldMatrix.m_Data[i]) > 1e-5f)
            return true;
    return false;
}

namespace
{
    void DrawCameraMotion(GfxDevice& device, Camera& camera, Material& material, int pass, ShaderPassContext& passContext,
                          const Matrix4x4f& previous, const Matrix4x4f& nonJittered)
    {
        const RenderLoopPropertyNames& names = GetRenderLoopPropertyNames();
        const int kPreviousVP = names.previousVP;
        const int kNonJitteredVP = names.nonJitteredVP;
        DeviceMatricesScope saved(device);
        // The quad lies at the far end of the projection's depth range (the camera's near plane).
        const float far = camera.GetNear();
        SetupOrthoMatrices(device, 0.0f, far);
        // Set on the material before its shared data is acquired, because the pass is applied from
        // that data.
        material.SetMatrix(kPreviousVP, previous.GetPtr());
        material.SetMatrix(kNonJitteredVP, nonJittered.GetPtr());
        Shader* shader = material.GetShader();
        SharedMaterialData* data = shader != nullptr ? material.AcquireSharedData() : nullptr;
        if (data == nullptr)
            return;
        const int channels =
            SharedMaterialData::ApplyPass(*data, passContext, *shader, shader->GetActiveSubShaderIndex(), pass, 0);
        data->Release();
        // A negative result means there is nothing to draw with. The factor keeps the quad just
        // inside the depth range: a near plane of 0.3 puts it at 0.2997.
        if (channels >= 0)
            DrawViewportQuad(device, camera, channels, Rectf(0.0f, 0.0f, 1.0f, 1.0f), far * 0.999f);
    }

    // Binds again what the camera was drawing to: its explicit buffers, at most eight colours with
    // their depth, or else its current target texture.
    void RestoreCameraTarget(Camera& camera)
    {
        if (camera.GetExplicitTargetBuffers() && camera.GetTargetColorBufferCount() > 0)
        {
            RenderSurfaceBase* colors[8] = {};
            const int count = std::min(camera.GetTargetColorBufferCount(), 8);
            for (int i = 0; i < count; ++i)
                colors[i] = camera.GetTargetColorBuffer(i);
            RenderTexture::SetActiveTargets(count, colors, camera.GetTargetDepthBuffer(), 0, -1, 0, 0);
        }
        else
            RenderTexture::SetActive(camera.GetCurrentTargetTexture());
    }
}

// Every false return comes before the render target is switched, so the caller's target is
// untouched on failure. True means the texture is drawn and published.
bool RenderMotionVectors(RenderLoopContext& context)
{
    Camera* cameraPtr = context.camera;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    ShaderPassContext* passContext = GetGlobalShaderState();
    if (cameraPtr == nullptr || device == nullptr || passContext == nullptr || context.renderNodes == nullptr)
        return false;
    Camera& camera = *cameraPtr;
    const uint32_t mode = camera.GetDepthTextureMode();
    // Both bit 0 and bit 2 of the mode are required: 5 and 7 pass, 4 alone does not.
    if ((mode & 1u) == 0 || (mode & 4u) == 0 || !MotionVectorsSupported())
        return false;
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    Shader* shader = settings->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors).m_Shader.Get();
    const Pictrix::RuntimeShader* runtime = shader->GetRuntimeShader();
    const Pictrix::SubShader* active = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    // The camera quad uses pass 1 or 2, so fewer than three passes cannot work.
    if (active == nullptr || active->GetPassCount() < 3)
        return false;
    Material* material = GetMotionVectorMaterial();
    Shader* materialShader = material != nullptr ? material->GetShader() : nullptr;
    if (materialShader == nullptr)
        return false;
    // This reference must be released on each early return below, until the loop takes it over.
    SharedMaterialData* data = material->AcquireSharedData();
    if (data == nullptr)
        return false;
    const int objectPass = FindMotionVectorPass(*materialShader);
    if (objectPass < 0)
    {
        data->Release();
        return false;
    }

    const Matrix4x4f previous = camera.GetPreviousViewProjectionMatrix();
    const Matrix4x4f nonJittered = GetNonJitteredViewProjection(camera);

    // A single-sampled target shares its depth; otherwise the texture has its own.
    RenderTexture* target = camera.GetCurrentTargetTexture();
    const bool sharesDepth = target != nullptr && target->GetAntiAliasing() < 2;
    RectInt rect;
    if (sharesDepth)
        rect = RectInt{ 0, 0, target->GetWidth(), target->GetHeight() };
    else
    {
        // Only the size is used, with fractions cut off: a width of 1279.5 gives 1279. The origin
        // is 0 because the texture holds just this camera's view.
        const Rectf pixels = camera.GetPixelRect();
        rect = RectInt{ 0, 0, (int)pixels.width, (int)pixels.height };
    }
    const int cameraPass = sharesDepth ? 1 : 2;
    // Sharing the target's depth takes the target's size.
    RenderTexture* texture = GetRenderLoopBuiltinTexture(context, kMotionVectorTexture, rect.width, rect.height,
                                                         sharesDepth ? 0 : 2, kMotionVectorFormat, 0);
    if (texture == nullptr || !texture->EnsureSurfaces())
    {
        data->Release();
        return false;
    }
    RenderSurfaceBase* color = texture->GetColorSurface();
    RenderSurfaceBase* depth = nullptr;
    // Explicit buffers win over both other choices. If the target's surfaces cannot be made, depth
    // stays null.
    if (camera.GetExplicitTargetBuffers())
        depth = camera.GetTargetDepthBuffer();
    else if (!sharesDepth)
        depth = texture->GetDepthSurface();
    else if (target->EnsureSurfaces())
        depth = target->GetDepthSurface();
    RenderTexture::SetActiveTargets(1, &color, depth, 0, -1, 0, 0);
    device->SetViewport(rect);

    // Drawn before the objects, so that pixels no object entry covers keep the camera's motion.
    DrawCameraMotion(*device, camera, *material, cameraPass, *passContext, previous, nonJittered);

    MotionVectorRenderLoop* loop = MORVA_NEW(MotionVectorRenderLoop, kMemTempJobAlloc)(kMemTempJobAlloc);
    context.Retain();
    loop->context = &context;
    // Ownership of the acquired reference passes to the loop here; its destructor releases it.
    loop->material = data;
    // Entries refer to this list by position, so it must keep its order once they are being added.
    loop->renderObjects = context.opaqueObjects;
    loop->objects.reserve(loop->renderObjects.size());
    const RenderNode* nodes = context.renderNodes->GetNodes();
    Pictrix::Pass* builtinPass = materialShader->GetRuntimeShader()->GetActiveSubShader()->GetPass(objectPass);
    for (size_t i = 0; i < loop->renderObjects.size(); ++i)
    {
        const RenderObjectData& object = loop->renderObjects[i];
        const RenderNode& node = nodes[object.nodeIndex];
        const uint32_t motion = (node.rendererFlags & kRendererMotionVectorsMask) >> kRendererMotionVectorsShift;
        if (motion == 0)
            continue;
        const int ownPass = object.shader != nullptr ? FindMotionVectorPass(*object.shader) : -1;
        // A mode 1 object that stands still, has no last position data and no motion pass of its
        // own adds nothing to the camera quad, so it is left out. Mode 2 stays in even when still,
        // because its pixels must be marked as having no motion.
        if ((node.rendererFlags & kRendererHasLastPositionData) == 0 && ownPass < 0 && motion != 2 &&
            !RenderNodeMoved(node))
            continue;
        MotionVectorObject entry;
        // The object's own pass needs its material's shared data too; without it the entry falls
        // back to the built-in material. No reference is taken on the object's data here.
        if (ownPass >= 0 && node.materials != nullptr && node.materials[object.materialIndex].sharedData != nullptr)
        {
            entry.material = node.materials[object.materialIndex].sharedData;
            entry.shader = object.shader;
            entry.pass = object.shader->GetRuntimeShader()->GetActiveSubShader()->GetPass(ownPass);
            entry.passIndex = ownPass;
        }
        else
        {
            entry.material = data;
            entry.shader = materialShader;
            entry.pass = builtinPass;
            entry.passIndex = objectPass;
        }
        entry.renderObjectIndex = (int32_t)i;
        entry.previousViewProjection = previous;
        entry.previousWorld = node.previousWorldMatrix;
        entry.nonJitteredViewProjection = nonJittered;
        loop->objects.push_back(entry);
    }
    JobFence sorted;
    // With one entry or none there is nothing to sort, and the fence stays as constructed.
    if (loop->objects.size() > 1)
        ScheduleSortMotionVectors(loop->objects.data(), (int)loop->objects.size(), loop->renderObjects.data(), nodes,
                                  sorted);
    RenderMotionVectorObjects(*loop, sorted);
    // The sort works directly on the loop's arrays, so it has to be finished before the loop's
    // reference is dropped, even if no drawing was started.
    SyncFence(sorted);
    loop->Release();

    RestoreCameraTarget(camera);
    passContext->properties.SetTexture(GetRenderLoopPropertyNames().cameraMotionVectorsTexture, texture);
    return true;
}

#include "Runtime/Camera/RenderLoops/MotionVectorRenderLoop.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    enum { kMinimumObjectsPerJob = 128, kMotionVectorFormat = 13 };

    void Job(GfxDeviceAsyncCommand::ArgScratch* command, void*)
    {
        RenderMotionVectorJob(*static_cast<MotionVectorRenderLoopScratch*>(command));
    }

    int Property(const char* name) { return PropertyNameToIndex(name); }
}

MotionVectorRenderLoop::MotionVectorRenderLoop(MemLabelIdentifier label) : ThreadSharedObject(label), objects(label)
{
}

MotionVectorRenderLoop::~MotionVectorRenderLoop()
{
    if (context != nullptr)
        context->Release();
}

MotionVectorRenderLoopScratch::~MotionVectorRenderLoopScratch()
{
    ReleaseResources();
}

void MotionVectorRenderLoopScratch::ReleaseResources()
{
    if (contextRef != nullptr)
        contextRef->Release();
    contextRef = nullptr;
}

bool MotionVectorsSupported()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return false;
    const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors);
    Shader* shader = setting.m_Mode != 0 ? setting.m_Shader.Get() : nullptr;
    return shader != nullptr && shader->IsSupported() && GetGraphicsCaps().supportsRenderTextureFormat[kMotionVectorFormat];
}

Matrix4x4f GetNonJitteredViewProjection(const Camera& camera)
{
    Matrix4x4f projection = camera.GetNonJitteredProjectionMatrix();
    if (const GfxDevice* device = GetUncheckedGraphicsDevice())
        device->CalculateDeviceProjectionMatrix(projection, GetGraphicsCaps().glStyleClipDepth,
                                                device->GetInvertProjectionMatrix());
    projection *= camera.GetWorldToCameraMatrix();
    return projection;
}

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
        global->CopyTo(scratch->passContext);
        scratch->start = std::min(j * perJob, count);
        scratch->end = std::min((j + 1) * perJob, count);
        loop.context->Retain();
        scratch->contextRef = loop.context;
        scratch->loop = &loop;
        scratches.push_back(scratch);
        commands.push_back(scratch);
    }
    device->ExecuteAsync(jobs, &Job, commands.data(), &loop, dependency);
    for (MotionVectorRenderLoopScratch* scratch : scratches)
        MORVA_DELETE(scratch, kMemTempJobAlloc);
}

void RenderMotionVectorJob(MotionVectorRenderLoopScratch& scratch)
{
    const MotionVectorRenderLoop& loop = *scratch.loop;
    const RenderNodeQueue& queue = *loop.context->renderNodes;
    const RenderNode* nodes = queue.GetNodes();
    RenderNodeBatcher batcher(&queue, nodes, false);
    batcher.SetInstancing(false, false);
    batcher.End();
    static const int kHasLastPosition = Property("_HasLastPositionData");
    static const int kForceNoMotion = Property("_ForceNoMotion");
    static const int kDepthBias = Property("_MotionVectorDepthBias");
    static const int kNonJitteredVP = Property("_NonJitteredVP");
    static const int kPreviousVP = Property("_PreviousVP");
    static const int kPreviousM = Property("_PreviousM");
    ShaderPropertySheet& properties = scratch.passContext.properties;
    for (int32_t i = scratch.start; i < scratch.end; ++i)
    {
        const MotionVectorObject& object = loop.objects[(size_t)i];
        batcher.Flush(kBatchFlushDrawnAlone);
        if (object.material == nullptr || object.shader == nullptr)
            continue;
        const RenderObjectData& renderObject = loop.renderObjects[object.renderObjectIndex];
        const RenderNode& node = nodes[renderObject.nodeIndex];
        LODFadeTracker::SetLODFadeParameters(scratch.passContext, node.lodFade);
        LODFadeTracker::SetLODFadeKeywords(scratch.passContext, node.lodFade);
        const bool lastFrame = (node.rendererFlags & kRendererHasLastPositionData) != 0;
        const uint32_t mode = (node.rendererFlags & kRendererMotionVectorsMask) >> kRendererMotionVectorsShift;
        properties.SetFloat(kHasLastPosition, 0, lastFrame ? 1.0f : 0.0f);
        properties.SetFloat(kForceNoMotion, 0, mode == 2 ? 1.0f : 0.0f);
        properties.SetFloat(kDepthBias, 0, -0.001f);
        properties.SetMatrix(kNonJitteredVP, object.nonJitteredViewProjection.GetPtr(), 0);
        properties.SetMatrix(kPreviousVP, object.previousViewProjection.GetPtr(), 0);
        properties.SetMatrix(kPreviousM, object.previousWorld.GetPtr(), 0);
        const int subShader = renderObject.subShaderIndex >= 0 ? renderObject.subShaderIndex
                                                               : object.shader->GetActiveSubShaderIndex();
        if (batcher.ApplyPass(scratch.passContext, *object.material, *object.shader, subShader, object.passIndex,
                              node.batchKeys[0], true))
            batcher.DrawSingle(renderObject.nodeIndex, renderObject.subMeshIndex, lastFrame, 0);
    }
    batcher.End();
    scratch.drawCalls = batcher.GetDrawCallCount();
}

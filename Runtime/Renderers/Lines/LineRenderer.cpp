#include "Runtime/Renderers/Lines/LineRenderer.h"

#include <math.h>
#include <new>

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/GenericPropertyBinding.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Lines/LineGeometry.h"
#include "Runtime/Renderers/Lines/LineParameters.h"
#include "Runtime/Renderers/RendererUpdater.h"
#include "Runtime/Renderers/RenderingCallbacks.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(LineRenderer, 120, &LineRenderer::InitializeClass, nullptr, &LineRenderer::CleanupClass);

namespace
{
    GenericPropertyBinding* s_WidthBinding = nullptr;

    float GetWidthMultiplier(Object* target, const BoundCurve&)
    {
        return static_cast<LineRenderer*>(target)->GetParameters().widthMultiplier;
    }

    void SetWidthMultiplier(Object* target, float value)
    {
        static_cast<LineRenderer*>(target)->GetParametersForWrite().widthMultiplier = value;
    }

    // [SECTION] Geometry jobs: one block holds the header, the device's job records and
    // the line records, in that order.
    struct LineJobRecord
    {
        LineParameters* parameters;      // one reference held
        ThreadSharedObject* pointsOwner; // one reference held
        const Vector3f* points;
        Matrix4x4f toAlignment;
        Matrix4x4f fromAlignment;
        int32_t count;  // the points, plus one for a closed line
        bool loop;
        bool released;
    };

    // The header, then the device's job records, then the line records.
    struct alignas(16) LineJobBlock
    {
        int32_t count;
        LineJobRecord* lines;
        DynamicVBOGeometryJobInstruction* Jobs() { return reinterpret_cast<DynamicVBOGeometryJobInstruction*>(this + 1); }
    };
    static_assert(sizeof(LineJobBlock) == 16 && sizeof(DynamicVBOGeometryJobInstruction) % 16 == 0);

    LineJobBlock* AllocateLineJobs(int count)
    {
        const size_t bytes = sizeof(LineJobBlock) + (size_t)count * (sizeof(DynamicVBOGeometryJobInstruction) +
                                                                   sizeof(LineJobRecord));
        void* memory = MORVA_MALLOC(kMemTempJobAlloc, bytes);
        if (memory == nullptr)
            return nullptr;
        LineJobBlock* block = new (memory) LineJobBlock();
        block->count = count;
        block->lines = reinterpret_cast<LineJobRecord*>(block->Jobs() + count);
        return block;
    }

    // A job's own value is its index.
    LineJobBlock& BlockOf(DynamicVBOGeometryJobInstruction* firstJob)
    {
        return reinterpret_cast<LineJobBlock*>(firstJob)[-1];
    }

    void ReleaseLineRecord(LineJobRecord& line)
    {
        if (line.released)
            return;
        line.pointsOwner->Release();
        line.parameters->Release();
        line.released = true;
    }

    void RunLineJob(void* data)
    {
        DynamicVBOGeometryJobInstruction* job = static_cast<DynamicVBOGeometryJobInstruction*>(data);
        LineJobBlock& block = BlockOf(job - job->jobValue);
        LineJobRecord& line = block.lines[job->jobValue];
        if (job->vertexPointer != nullptr)
            BuildLineGeometry(static_cast<LineVertex*>(job->vertexPointer), *line.parameters, line.toAlignment,
                              line.fromAlignment, line.points, line.count, line.loop);
        ReleaseLineRecord(line);
    }

    // After every job; jobs the device did not run (no chunk) give their references back here.
    void CombineLineJobs(void* data)
    {
        LineJobBlock& block = BlockOf(static_cast<DynamicVBOGeometryJobInstruction*>(data));
        for (int i = 0; i < block.count; ++i)
            ReleaseLineRecord(block.lines[i]);
        MORVA_FREE(kMemTempJobAlloc, &block);
    }

    void AlignmentMatrices(const LineParameters& parameters, const Matrix4x4f& worldToCamera,
                           const Matrix4x4f& cameraToWorld, const Matrix4x4f& world, bool useWorldSpace,
                           Matrix4x4f& to, Matrix4x4f& from)
    {
        if (parameters.alignment == LineParameters::kAlignView)
        {
            to = worldToCamera;
            from = cameraToWorld;
        }
        else
        {
            from = world;
            if (!Matrix4x4f::InvertGeneral3D(world, to))
                to = Matrix4x4f::identity;
        }
        if (!useWorldSpace)
            to *= world;  // local points go to world space first
    }

    // The box of the points grown by half the multiplier; false without points.
    bool PointBounds(const Vector3f* points, int count, float widthMultiplier, AABB& box)
    {
        if (count <= 0)
            return false;
        Vector3f low = points[0], high = points[0];
        for (int i = 1; i < count; ++i)
        {
            low = Vector3f(fminf(low.x, points[i].x), fminf(low.y, points[i].y), fminf(low.z, points[i].z));
            high = Vector3f(fmaxf(high.x, points[i].x), fmaxf(high.y, points[i].y), fmaxf(high.z, points[i].z));
        }
        const float grow = widthMultiplier * 0.5f;
        box = AABB((low + high) * 0.5f, (high - low) * 0.5f + Vector3f(grow, grow, grow));
        return true;
    }

    // The inverse of the world matrix's 3x3 part with the translation kept inverted, or the
    // identity for a (near) singular one.
    Matrix4x4f InverseForBounds(const Matrix4x4f& world)
    {
        const float det = world.Get(0, 0) * (world.Get(1, 1) * world.Get(2, 2) - world.Get(1, 2) * world.Get(2, 1)) -
                          world.Get(0, 1) * (world.Get(1, 0) * world.Get(2, 2) - world.Get(1, 2) * world.Get(2, 0)) +
                          world.Get(0, 2) * (world.Get(1, 0) * world.Get(2, 1) - world.Get(1, 1) * world.Get(2, 0));
        Matrix4x4f inverse;
        if (!(fabsf(det) > 1e-30f) || !Matrix4x4f::InvertGeneral3D(world, inverse))
            return Matrix4x4f::identity;
        return inverse;
    }
}

// [SECTION] Shared with the trail renderer
bool AttachDynamicGeometryNode(RenderNode* nodes, uint32_t nodeIndex, PagedLinearBuffer& buffer,
                               const DynamicGeometryNodeData& geometry, uint32_t batchKey)
{
    void* memory = AllocateFromRenderNodeBuffer(buffer, sizeof(DynamicGeometryNodeData));
    if (memory == nullptr)
    {
        ReleaseRenderNode(nodes, nodeIndex);
        return false;
    }
    RenderNode& node = nodes[nodeIndex];
    node.customData = new (memory) DynamicGeometryNodeData(geometry);
    node.draw = &DynamicGeometryNodeDraw;
    node.drawBatch = &DynamicGeometryNodeDrawBatch;
    node.cleanup = nullptr;
    node.batchKeys[0] = 1;
    node.batchKeys[1] = batchKey;
    return true;
}

LineRenderer::LinePoints& LineRenderer::LinePoints::MakeUnique(LinePoints*& shared)
{
    if (shared->GetReferenceCount() != 1)
    {
        const MemLabelIdentifier label = shared->GetMemoryLabel();
        LinePoints* copy = MORVA_NEW(LinePoints, label)(label);
        copy->points = shared->points;
        shared->Release();
        shared = copy;
    }
    return *shared;
}

// [SECTION] Construction
LineRenderer::LineRenderer(MemLabelIdentifier label, CreationMode mode)
    : Renderer(label, mode, kRendererLine), m_UseWorldSpace(true), m_Loop(false),
      m_Parameters(MORVA_NEW(LineParameters, label)(label)), m_Points(MORVA_NEW(LinePoints, label)(label)),
      m_Geometry{DynamicChunkHandle(), 0, 0}
{
    SetRendererFlagField(kRendererMotionVectorsMask, kRendererMotionVectorsShift, 0);
    SetLightProbeUsage(0);
    SetReflectionProbeUsage(0);
}

LineRenderer::~LineRenderer()
{
    m_Parameters->Release();
    m_Points->Release();
}

// [SECTION] Class hooks
void LineRenderer::InitializeClass()
{
    RegisterRenderNodeType(kRendererLine, &FlattenLinesMainThread, &FlattenLinesJob, nullptr, nullptr);
    GetRendererUpdater().RegisterRendererType(kRendererLine, &UpdateBoundsJob, &RendererUpdater::CreateJobData,
                                              &RendererUpdater::CreateJobDataForRenderer,
                                              &RendererUpdater::DestroyJobData);
    GetRenderingCallbacks().willRenderCallbacks[kRendererLine].Register(&PrepareLines);
    RegisterAnimationBinding();
}

void LineRenderer::CleanupClass()
{
    GetRenderingCallbacks().willRenderCallbacks[kRendererLine].Unregister(&PrepareLines);
    RegisterRenderNodeType(kRendererLine, nullptr, nullptr, nullptr, nullptr);
    CleanupAnimationBinding();
}

void LineRenderer::RegisterAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_WidthBinding != nullptr)
        return;
    s_WidthBinding = new GenericPropertyBinding();
    s_WidthBinding->RegisterProperty("m_Parameters.widthMultiplier", TypeOf<float>(), &GetWidthMultiplier,
                                     &SetWidthMultiplier);
    animation->RegisterBinding(*TypeOf<LineRenderer>(), kWidthMultiplierBinding, *s_WidthBinding);
}

void LineRenderer::CleanupAnimationBinding()
{
    delete s_WidthBinding;
    s_WidthBinding = nullptr;
}

// [SECTION] Transfers
template<class TransferFunction>
void LineRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsReading())
    {
        LinePoints::MakeUnique(m_Points);
        LineParameters::MakeUnique(m_Parameters);
    }
    transfer.Transfer(m_Points->points, "m_Positions");
    transfer.Transfer(*m_Parameters, "m_Parameters");
    transfer.Transfer(m_UseWorldSpace, "m_UseWorldSpace");
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Align();
}

MORVA_IMPLEMENT_TRANSFERS(LineRenderer)

// [SECTION] Object overrides
void LineRenderer::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    MarkChangedIfInScene();
}

void LineRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    LineParameters::MakeUnique(m_Parameters).CheckConsistency();
}

void LineRenderer::Reset()
{
    Super::Reset();
    m_UseWorldSpace = true;
    LinePoints& points = LinePoints::MakeUnique(m_Points);
    dynamic_array<Vector3f>(points.points.get_memory_label()).swap(points.points);
    points.points.reserve(2);
    points.points.push_back(Vector3f(0, 0, 0));
    points.points.push_back(Vector3f(0, 0, 1));
    LineParameters::MakeUnique(m_Parameters).Reset();
    MarkChangedIfInScene();
}

void LineRenderer::MarkChangedIfInScene()
{
    if (IsInScene())
        GetRendererUpdater().MarkChanged(*this);
}

// [SECTION] Points and settings
int LineRenderer::GetPositionCount() const
{
    return (int)m_Points->points.size();
}

const Vector3f* LineRenderer::GetPositions() const
{
    return m_Points->points.data();
}

void LineRenderer::SetPositions(const Vector3f* positions, int count)
{
    LinePoints& points = LinePoints::MakeUnique(m_Points);
    if (count < 0 || positions == nullptr)
        count = 0;
    points.points.resize_without_fill((size_t)count);
    for (int i = 0; i < count; ++i)
        points.points[i] = positions[i];
    MarkChangedIfInScene();
}

void LineRenderer::SetUseWorldSpace(bool on)
{
    m_UseWorldSpace = on;
    MarkChangedIfInScene();
}

LineParameters& LineRenderer::GetParametersForWrite()
{
    LineParameters& parameters = LineParameters::MakeUnique(m_Parameters);
    MarkChangedIfInScene();
    return parameters;
}

int64_t LineRenderer::ComputeVertexCount() const
{
    return GetLineVertexCount(GetPositionCount(), m_Loop, m_Parameters->numCornerVertices,
                              m_Parameters->numCapVertices);
}

// [SECTION] Prepare step
void LineRenderer::PrepareLines(BaseRenderer* const* renderers, int count, Camera*, const Matrix4x4f& worldToCamera)
{
    // Lines that fit, in list order; the others get no geometry and so no node.
    int64_t total = 0;
    int scheduled = 0;
    for (int i = 0; i < count; ++i)
    {
        LineRenderer& line = *static_cast<LineRenderer*>(renderers[i]->GetRendererComponent());
        line.m_Geometry = DynamicGeometryNodeData{DynamicChunkHandle(), 0, 0};
        const int64_t vertices = line.GetPositionCount() >= 2 ? line.ComputeVertexCount() : 0;
        if (vertices == 0 || total + vertices > kMaxLineChunkVertices)
            continue;
        line.m_Geometry.firstVertex = (uint32_t)total;
        line.m_Geometry.vertexCount = (uint32_t)vertices;
        total += vertices;
        ++scheduled;
    }
    GfxDevice* device = GetUncheckedGraphicsDevice();
    LineJobBlock* block = scheduled != 0 && device != nullptr ? AllocateLineJobs(scheduled) : nullptr;
    if (block == nullptr)
    {
        // Nothing is built: no line may draw a range of a chunk it never got.
        for (int i = 0; i < count; ++i)
            static_cast<LineRenderer*>(renderers[i]->GetRendererComponent())->m_Geometry.vertexCount = 0;
        return;
    }

    Matrix4x4f cameraToWorld;
    if (!Matrix4x4f::InvertFull(worldToCamera, cameraToWorld))
        cameraToWorld = Matrix4x4f::identity;
    int k = 0;
    for (int i = 0; i < count && k < scheduled; ++i)
    {
        LineRenderer& line = *static_cast<LineRenderer*>(renderers[i]->GetRendererComponent());
        if (line.m_Geometry.vertexCount == 0)
            continue;
        LineJobRecord& record = block->lines[k];
        line.m_Points->Retain();
        line.m_Parameters->Retain();
        record.parameters = line.m_Parameters;
        record.pointsOwner = line.m_Points;
        record.points = line.m_Points->points.data();
        record.count = line.GetPositionCount() + (line.m_Loop ? 1 : 0);
        record.loop = line.m_Loop;
        record.released = false;
        AlignmentMatrices(*line.m_Parameters, worldToCamera, cameraToWorld, line.GetWorldMatrix(),
                          line.m_UseWorldSpace, record.toAlignment, record.fromAlignment);
        DynamicVBOGeometryJobInstruction& job = block->Jobs()[k];
        job = DynamicVBOGeometryJobInstruction{nullptr, nullptr, line.m_Geometry.vertexCount, 0,
                                               kDynamicGeometryStride, (uint32_t)k};
        ++k;
    }

    DynamicChunkHandle chunk;
    device->ScheduleDynamicVBOGeometryJobs(&RunLineJob, &CombineLineJobs, nullptr, block->Jobs(), scheduled,
                                           kGfxTopologyStrip, &chunk);
    for (int i = 0; i < count; ++i)
    {
        LineRenderer& line = *static_cast<LineRenderer*>(renderers[i]->GetRendererComponent());
        if (line.m_Geometry.vertexCount != 0)
            line.m_Geometry.chunk = chunk;
    }
}

// [SECTION] Render nodes
int LineRenderer::FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    if (GetPositionCount() < 2 || m_Geometry.vertexCount == 0)
        return -1;
    if (Renderer::FlattenToRenderNode(queue, record) == -1)
        return -1;
    if (!AttachDynamicGeometryNode(queue.GetNodes(), record.nodeIndex, *record.buffer, m_Geometry, 6))
        return -1;
    return (int)record.nodeIndex;
}

template<bool kJob>
void LineRenderer::FlattenLines(RenderNodeQueueJob& job)
{
    for (; job.position < job.endPosition; ++job.position)
    {
        const SceneNode& sceneNode = job.GetSceneNode();
        if (sceneNode.renderer == nullptr || sceneNode.renderer->GetRendererType() != kRendererLine)
            return;
        if ((sceneNode.flags & kSceneNodeRemovalPending) != 0)
            continue;
        LineRenderer& line = *static_cast<LineRenderer*>(sceneNode.renderer->GetRendererComponent());
        if (line.GetPositionCount() < 2 || line.m_Geometry.vertexCount == 0)
            continue;
        const uint32_t nodeIndex = (uint32_t)job.outputIndex;
        if (StartRenderNode(line, job, sceneNode, kJob) == nullptr)
            continue;
        if (!AttachDynamicGeometryNode(job.nodes, nodeIndex, job.customDataBuffer, line.m_Geometry, 6))
            continue;
        ++job.outputIndex;
    }
}

void LineRenderer::FlattenLinesJob(RenderNodeQueueJob& job)
{
    FlattenLines<true>(job);
}

void LineRenderer::FlattenLinesMainThread(RenderNodeQueueJob& job)
{
    FlattenLines<false>(job);
}

// [SECTION] Bounds
void LineRenderer::UpdateBoundsJob(RendererUpdateJobData* data, int, const TransformHierarchyHandle* accesses,
                                   int count)
{
    for (int i = 0; i < count; ++i)
    {
        LineRenderer* line = static_cast<LineRenderer*>(FindSceneRenderer(accesses[i], kRendererLine));
        if (line == nullptr)
            continue;
        Matrix4x4f world;
        Transform::GetLocalToWorldMatrix(accesses[i], world);
        const uint32_t transformType = Transform::GetTransformType(accesses[i]);
        AABB box(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        const bool any = PointBounds(line->GetPositions(), line->GetPositionCount(),
                                     line->m_Parameters->widthMultiplier, box);
        if (!any || !line->m_UseWorldSpace)
        {
            StoreRendererTransformInfo(*data, *line, world, transformType, box);
            continue;
        }
        // The points' box is the world box; the local one is only derived from it.
        AABB local;
        TransformAABB(box, InverseForBounds(world), local);
        StoreRendererTransformInfo(*data, *line, world, transformType, local);
        line->GetTransformCache().worldAABB = box;
        if (data->sceneBounds != nullptr && line->IsInScene())
            data->sceneBounds[line->GetSceneHandle()] = box;
    }
}

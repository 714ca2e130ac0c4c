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
#include "Runtime/Renderers/Lines/RibbonJobs.h"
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
    s_WidthBinding->RegisterProperty("m_Parameters.widthMultiplier", ::TypeOf<float>(), &GetWidthMultiplier,
                                     &SetWidthMultiplier);
    animation->RegisterBinding(*::TypeOf<LineRenderer>(), kWidthMultiplierBinding, *s_WidthBinding);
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
    RibbonJobBlock* block = scheduled != 0 && device != nullptr ? AllocateRibbonJobs(scheduled) : nullptr;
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
        RibbonJobRecord& record = block->ribbons[k];
        line.m_Points->Retain();
        line.m_Parameters->Retain();
        record.parameters = line.m_Parameters;
        record.pointsOwner = line.m_Points;
        record.points = line.m_Points->points.data();
        record.count = line.GetPositionCount() + (line.m_Loop ? 1 : 0);
        record.loop = line.m_Loop;
        record.released = false;
        record.ring = nullptr;
        RibbonAlignmentMatrices(*line.m_Parameters, worldToCamera, cameraToWorld, line.GetWorldMatrix(),
                          line.m_UseWorldSpace, record.toAlignment, record.fromAlignment);
        DynamicVBOGeometryJobInstruction& job = block->Jobs()[k];
        job = DynamicVBOGeometryJobInstruction{nullptr, nullptr, line.m_Geometry.vertexCount, 0,
                                               kDynamicGeometryStride, (uint32_t)k};
        ++k;
    }

    ScheduleRibbonJobs<LineRenderer>(*device, *block, renderers, count);
}

// [SECTION] Render nodes
int LineRenderer::FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    return FlattenRibbonNode(*this, queue, record, 6);
}

void LineRenderer::FlattenLinesJob(RenderNodeQueueJob& job)
{
    FlattenRibbons<LineRenderer, true>(job, kRendererLine, 6);
}

void LineRenderer::FlattenLinesMainThread(RenderNodeQueueJob& job)
{
    FlattenRibbons<LineRenderer, false>(job, kRendererLine, 6);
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
        StoreRibbonWorldBounds(*data, *line, world, transformType, box);
    }
}

/*
 * Records where a transform has been as timed points and turns them into a ribbon for each camera.
 * Transform changes are collected on the main thread before the updater's job data is created, and
 * each one adds a point, expires old ones and updates the points' box, which the bounds job then
 * reads. Before a camera renders, the prepare step expires points again, reserves vertex ranges
 * and hands the ring and settings to jobs by reference. Since jobs may still be reading them, each
 * write to either goes through MakeUnique first.
 */
#include "Runtime/Renderers/Lines/TrailRenderer.h"

#include <math.h>
#include <string.h>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/GenericPropertyBinding.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Renderers/Lines/LineGeometry.h"
#include "Runtime/Renderers/Lines/LineParameters.h"
#include "Runtime/Renderers/Lines/RibbonJobs.h"
#include "Runtime/Renderers/RendererUpdater.h"
#include "Runtime/Renderers/RenderingCallbacks.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(TrailRenderer, 96, &TrailRenderer::InitializeClass, nullptr, &TrailRenderer::CleanupClass);

static_assert(sizeof(TrailRenderer::TrailPoint) == 16, "the jobs read the ring as 16-byte entries");

namespace
{
    // Position, rotation and scale changes.
    const uint32_t kTrailChangeInterest = TransformChangeDispatch::kInterestedInPosition |
                                          TransformChangeDispatch::kInterestedInRotation |
                                          TransformChangeDispatch::kInterestedInScale;
    // Index of the change system, also used as a bit position in the hierarchy's change masks. It
    // is therefore tested against -1 before use.
    int s_ChangeSystem = -1;
    GenericPropertyBinding* s_TrailWidthBinding = nullptr;

    float GetTrailWidthMultiplier(Object* target, const BoundCurve&)
    {
        return static_cast<TrailRenderer*>(target)->GetParameters().widthMultiplier;
    }

    void SetTrailWidthMultiplier(Object* target, float value)
    {
        // Goes through the write accessor, so an animated width never alters settings a job is
        // reading, and the bounds follow the new width.
        static_cast<TrailRenderer*>(target)->GetParametersForWrite().widthMultiplier = value;
    }

    float CurrentGameTime()
    {
        // Without a time manager the clock reads 0, so points are stamped 0 and do not expire
        // while m_Time is not negative.
        TimeManager* time = GetTimeManagerIfExists();
        return time != nullptr ? (float)time->GetTime() : 0.0f;
    }

    // The changed transforms the collection jobs hand over, for the main thread.
    struct CollectedChanges
    {
        Mutex mutex;
        dynamic_array<TransformHierarchyHandle> handles{kMemTempJobAlloc};
    };

    void CollectChanges(void* userData, int, const TransformHierarchyHandle* list, int count)
    {
        CollectedChanges& collected = *static_cast<CollectedChanges*>(userData);
        // The callback can run on several collection jobs at once, and they all append to the same
        // array.
        Mutex::AutoLock lock(collected.mutex);
        for (int i = 0; i < count; ++i)
            collected.handles.push_back(list[i]);
    }

    // Five colours of the first version, "m_Color0" to "m_Color4".
    struct DeprecatedColors
    {
        ColorRGBA32 colors[5];
        static const char* GetTypeString() { return "DeprecatedColors"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            static const char* const kNames[5] = {"m_Color0", "m_Color1", "m_Color2", "m_Color3", "m_Color4"};
            for (int i = 0; i < 5; ++i)
                transfer.Transfer(colors[i], kNames[i]);
        }
    };
}

TrailRenderer::TrailPoints& TrailRenderer::TrailPoints::MakeUnique(TrailPoints*& shared)
{
    // A count of 1 means no job holds the block, so it can be written in place. After the prepare
    // step has retained it the count is at least 2, and the next write makes a copy while the jobs
    // go on reading the old block.
    if (shared->GetReferenceCount() != 1)
    {
        const MemLabelIdentifier label = shared->GetMemoryLabel();
        TrailPoints* copy = MORVA_NEW(TrailPoints, label)(label);
        copy->points = shared->points;
        // Dropped only after the copy is made, because a job may have let go meanwhile and this
        // could be the last reference.
        shared->Release();
        shared = copy;
    }
    return *shared;
}

// [SECTION] Construction
TrailRenderer::TrailRenderer(MemLabelIdentifier label, CreationMode mode)
    : Renderer(label, mode, kRendererTrail), m_BoundsDirty(true), m_HadLivePoints(false),
      m_Points(MORVA_NEW(TrailPoints, label)(label)), m_Head(0), m_Start(0), m_Count(0),
      m_PointsMin(INFINITY, INFINITY, INFINITY), m_PointsMax(-INFINITY, -INFINITY, -INFINITY),
      m_Parameters(MORVA_NEW(LineParameters, label)(label)), m_Time(0.0f), m_MinVertexDistance(0.0f),
      m_Autodestruct(false), m_Geometry{DynamicChunkHandle(), 0, 0}
{
    SetLightProbeUsage(0);
    SetReflectionProbeUsage(0);
}

TrailRenderer::~TrailRenderer()
{
    // Only the trail's own references are dropped. Scheduled jobs hold their own, so a trail can
    // be destroyed while its geometry is still being built.
    m_Parameters->Release();
    m_Points->Release();
}

// [SECTION] Class hooks
void TrailRenderer::InitializeClass()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    // Registers once; a later call keeps the index it already has.
    if (dispatch != nullptr && s_ChangeSystem == -1)
        s_ChangeSystem = dispatch->RegisterSystem(kTrailChangeInterest);
    RegisterRenderNodeType(kRendererTrail, &FlattenTrailsMainThread, &FlattenTrailsJob, nullptr, nullptr);
    // The two creation hooks are the trail's own because they record pending transform changes
    // before the updater gathers its data.
    GetRendererUpdater().RegisterRendererType(kRendererTrail, &UpdateBoundsJob, &TrailRenderer::CreateJobData,
                                              &TrailRenderer::CreateJobDataForRenderer,
                                              &RendererUpdater::DestroyJobData);
    GetRenderingCallbacks().willRenderCallbacks[kRendererTrail].Register(&PrepareTrails);
    RegisterAnimationBinding();
}

void TrailRenderer::CleanupClass()
{
    GetRenderingCallbacks().willRenderCallbacks[kRendererTrail].Unregister(&PrepareTrails);
    RegisterRenderNodeType(kRendererTrail, nullptr, nullptr, nullptr, nullptr);
    CleanupAnimationBinding();
    // The dispatcher goes with the transforms; its systems with it.
    s_ChangeSystem = -1;
}

int TrailRenderer::GetChangeSystem()
{
    return s_ChangeSystem;
}

void TrailRenderer::RegisterAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    // Does nothing without the animation module or when already bound, so it can be called again
    // once the module is present.
    if (animation == nullptr || s_TrailWidthBinding != nullptr)
        return;
    s_TrailWidthBinding = new GenericPropertyBinding();
    s_TrailWidthBinding->RegisterProperty("m_Parameters.widthMultiplier", ::TypeOf<float>(), &GetTrailWidthMultiplier,
                                     &SetTrailWidthMultiplier);
    animation->RegisterBinding(*::TypeOf<TrailRenderer>(), kWidthMultiplierBinding, *s_TrailWidthBinding);
}

void TrailRenderer::CleanupAnimationBinding()
{
    delete s_TrailWidthBinding;
    // Cleared so that a later registration creates a new binding.
    s_TrailWidthBinding = nullptr;
}

// [SECTION] Transfers
template<class TransferFunction>
void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Reading writes into the settings, so they are made unique first. Writing them out leaves
    // them shared.
    if constexpr (TransferFunction::IsReading())
        LineParameters::MakeUnique(m_Parameters);
    transfer.Transfer(m_Time, "m_Time");
    transfer.Transfer(*m_Parameters, "m_Parameters");
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(1))
        {
            // The first version kept two widths and five colours beside the settings.
            float startWidth = 1.0f, endWidth = 1.0f;
            transfer.Transfer(startWidth, "m_StartWidth");
            // Both widths must have been present in the data; with only one of them the settings
            // read above stay as they are.
            bool widths = transfer.DidReadLastField();
            transfer.Transfer(endWidth, "m_EndWidth");
            widths = widths && transfer.DidReadLastField();
            DeprecatedColors colors;
            transfer.Transfer(colors, "m_Colors");
            const bool readColors = transfer.DidReadLastField();
            LineParameters& parameters = *m_Parameters;
            if (widths)
            {
                const float larger = startWidth > endWidth ? startWidth : endWidth;
                // The multiplier is at least 1, so the divisions below never divide by zero.
                // Widths 0.5 and 3 give multiplier 3 and keys of about 0.167 and 1; widths 0.2 and
                // 0.5 give multiplier 1 and keep their values as keys.
                parameters.widthMultiplier = larger > 1.0f ? larger : 1.0f;
                const AnimationCurve<float>::KeyframeType keys[2] = {
                    AnimationCurve<float>::KeyframeType(0.0f, startWidth / parameters.widthMultiplier),
                    AnimationCurve<float>::KeyframeType(1.0f, endWidth / parameters.widthMultiplier)};
                parameters.widthCurve.AssignSorted(keys, 2);
            }
            if (readColors)
            {
                GradientColorKey colorKeys[5];
                GradientAlphaKey alphaKeys[5];
                for (int i = 0; i < 5; ++i)
                {
                    const ColorRGBA32 c = colors.colors[i];
                    // The five colours are spread evenly at 0, 0.25, 0.5, 0.75 and 1. Alpha goes
                    // into keys of its own, so the colour keys carry 1 there.
                    colorKeys[i] = {ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f), i * 0.25f};
                    alphaKeys[i] = {c.a / 255.0f, i * 0.25f};
                }
                parameters.colorGradient.SetColorKeys(colorKeys, 5);
                parameters.colorGradient.SetAlphaKeys(alphaKeys, 5);
            }
        }
    }
    if constexpr (TransferFunction::IsReading())
    {
        // The flag matters only for self-destruction. Clearing it here means a trail that gets the
        // option later must first be seen with a live point again.
        if (!m_Autodestruct)
            m_HadLivePoints = false;
    }
}

MORVA_IMPLEMENT_TRANSFERS(TrailRenderer)

// [SECTION] Object overrides
void TrailRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // The check may correct values in place, so it works on unique settings.
    LineParameters::MakeUnique(m_Parameters).CheckConsistency();
}

void TrailRenderer::Reset()
{
    Super::Reset();
    m_Time = 5.0f;
    m_MinVertexDistance = 0.1f;
    LineParameters::MakeUnique(m_Parameters).Reset();
    ClearPoints();
}

void TrailRenderer::ClearPoints()
{
    // Jobs that still hold the old ring keep it; only the trail's own copy is emptied.
    TrailPoints& points = TrailPoints::MakeUnique(m_Points);
    // Swapping with an empty array gives the memory back. The ring then has size 0, equal to the
    // count, so the next AddPosition takes the growing path and never divides by that size.
    dynamic_array<TrailPoint>(points.points.get_memory_label()).swap(points.points);
    m_Head = m_Start = m_Count = 0;
    // An inverted box stands for no points: the first fminf and fmaxf against a real position
    // replace both corners.
    m_PointsMin = Vector3f(INFINITY, INFINITY, INFINITY);
    m_PointsMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
}

void TrailRenderer::OnAddedToScene()
{
    SetChangeInterest(true);
}

void TrailRenderer::OnRemovedFromScene()
{
    // Interest ends with the scene membership, so a trail outside the scene no longer asks for its
    // transform's changes.
    SetChangeInterest(false);
}

void TrailRenderer::SetChangeInterest(bool on)
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    Transform* transform = GetTransformForRendering();
    // Also returns quietly when the class hook has not registered a system, since there would be
    // no valid index to pass.
    if (dispatch == nullptr || transform == nullptr || s_ChangeSystem == -1)
        return;
    const TransformHierarchyHandle handle = transform->GetHierarchyHandle();
    if (handle.hierarchy != nullptr)
        dispatch->SetSystemInterest(*handle.hierarchy, handle.index, s_ChangeSystem, on);
}

LineParameters& TrailRenderer::GetParametersForWrite()
{
    // Fetch the reference anew for each round of writes. Once a prepare step has shared the
    // settings with jobs, writing through an old reference would change what they read.
    LineParameters& parameters = LineParameters::MakeUnique(m_Parameters);
    // The width multiplier widens the bounds, so a registered renderer has to be updated again.
    if (IsInScene())
        GetRendererUpdater().MarkChanged(*this);
    return parameters;
}

// [SECTION] Points
const TrailRenderer::TrailPoint& TrailRenderer::GetPoint(int index) const
{
    // The index must lie in [0, m_Count), which also rules out an empty ring and a modulo by zero.
    // With m_Start 2 and ring size 4, index 3 is slot 5 % 4 = 1.
    return m_Points->points[(size_t)((m_Start + index) % GetRingSize())];
}

void TrailRenderer::AddPosition(const Vector3f& p)
{
    // Compares squares to avoid a root. A move of exactly the minimum distance is not recorded, so
    // with a distance of 0 a resting transform adds nothing. An empty trail takes any position.
    if (m_Count > 0 && !(SqrMagnitude(p - m_Points->points[m_Head].position) > m_MinVertexDistance * m_MinVertexDistance))
        return;
    dynamic_array<TrailPoint>& ring = TrailPoints::MakeUnique(m_Points).points;
    const int32_t size = (int32_t)ring.size();
    // Between calls the newest point sits at (m_Start + m_Count - 1) modulo the ring size. With a
    // free slot only the head moves on: size 4, start 3 and count 2 have the head in slot 0, and
    // the new point goes to slot 1.
    if (m_Count != size)
    {
        m_Head = (m_Head + 1) % size;
    }
    else
    {
        // Full: the live points in age order at the front, one more entry behind them.
        dynamic_array<TrailPoint> ordered(kMemTempJobAlloc);
        ordered.resize_without_fill((size_t)m_Count);
        // Gathered in a separate array because the wrapped ranges would overwrite each other in
        // place. For size 3 and start 2, slots 2, 0, 1 become 0, 1, 2 and the new point goes to
        // slot 3.
        for (int32_t i = 0; i < m_Count; ++i)
            ordered[i] = ring[(size_t)((m_Start + i) % size)];
        ring.push_back(TrailPoint{Vector3f(0, 0, 0), 0.0f});
        // The ring's address is taken after push_back, which may have moved its storage.
        if (m_Count != 0)
            memcpy(ring.data(), ordered.data(), (size_t)m_Count * sizeof(TrailPoint));
        m_Start = 0;
        m_Head = m_Count;
    }
    ++m_Count;
    // Stamped with the time of recording, which RemoveExpiredPoints compares later. Points are
    // added in time order, so the oldest is at m_Start.
    ring[(size_t)m_Head] = TrailPoint{p, CurrentGameTime()};
}

void TrailRenderer::RemoveExpiredPoints(bool fromRendering)
{
    const float now = CurrentGameTime();
    const int32_t size = GetRingSize();
    // Starts at the oldest point and stops at the first live one. Dropping a point only moves the
    // start, so a ring shared with jobs needs no copy here.
    while (m_Count > 0)
    {
        // With m_Time 5, a point recorded at 2 is still alive at 7 and goes at the first time
        // after that.
        if (!(now > m_Points->points[(size_t)m_Start].time + m_Time))
        {
            // Set only when a call meets a live point. A trail that never recorded anything
            // therefore does not destroy itself for being empty.
            m_HadLivePoints = true;
            return;
        }
        m_Start = (m_Start + 1) % size;
        --m_Count;
        // A box can be grown by one point but not shrunk, so losing a point calls for a full
        // recomputation at the next processed change.
        m_BoundsDirty = true;
    }
    // Reached only with no points left, since a live point returns from the loop above.
    if (fromRendering && m_Autodestruct && m_HadLivePoints && IsWorldPlaying())
    {
        GameObject* gameObject = GetGameObjectPtr();
        // Scheduled by instance ID instead of destroyed on the spot, because PrepareTrails is
        // still walking its list of renderers.
        if (gameObject != nullptr)
            ScheduleDestroyObject(gameObject->GetInstanceID(), -100.0f);
    }
}

void TrailRenderer::RecomputePointsBox(const Vector3f& fallback)
{
    if (m_Count == 0)
    {
        // Without points the box shrinks to the single given position, which keeps min <= max.
        m_PointsMin = m_PointsMax = fallback;
        return;
    }
    // Starts from the oldest point, not from infinities, so a single point gives a box of zero
    // size around it.
    m_PointsMin = m_PointsMax = GetPoint(0).position;
    for (int32_t i = 1; i < m_Count; ++i)
    {
        const Vector3f& p = GetPoint(i).position;
        m_PointsMin = Vector3f(fminf(m_PointsMin.x, p.x), fminf(m_PointsMin.y, p.y), fminf(m_PointsMin.z, p.z));
        m_PointsMax = Vector3f(fmaxf(m_PointsMax.x, p.x), fmaxf(m_PointsMax.y, p.y), fmaxf(m_PointsMax.z, p.z));
    }
}

void TrailRenderer::ProcessTransformChange(const Vector3f& position)
{
    // The point is added before the expiry and the box update, so both already take it into
    // account.
    AddPosition(position);
    RemoveExpiredPoints(false);
    // The flag may also have been left by an expiry during rendering, which does not touch the box
    // itself.
    if (m_BoundsDirty)
    {
        RecomputePointsBox(position);
        m_BoundsDirty = false;
    }
    else if (m_Count > 0)
    {
        // Nothing was dropped, so the old box still holds and needs only the newest point. If
        // AddPosition rejected the position, this merges a point already inside and changes
        // nothing.
        const Vector3f& p = m_Points->points[(size_t)m_Head].position;
        m_PointsMin = Vector3f(fminf(m_PointsMin.x, p.x), fminf(m_PointsMin.y, p.y), fminf(m_PointsMin.z, p.z));
        m_PointsMax = Vector3f(fmaxf(m_PointsMax.x, p.x), fmaxf(m_PointsMax.y, p.y), fmaxf(m_PointsMax.z, p.z));
    }
}

void ProcessTrailTransformChange(const TransformHierarchyHandle& handle)
{
    // A slot without a transform or without a game object has no trails to record for and is
    // skipped.
    Transform* transform = handle.hierarchy->transforms[handle.index];
    GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return;
    const Vector3f position = Transform::GetPosition(handle);
    // Goes through all components, since one game object can carry several trails, each with its
    // own distance and lifetime.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Morva::Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component != nullptr && component->Is<TrailRenderer>())
            static_cast<TrailRenderer*>(component)->ProcessTransformChange(position);
    }
}

RendererUpdateJobData* TrailRenderer::CreateJobData(RendererScene& scene, MemLabelIdentifier label)
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch != nullptr && s_ChangeSystem != -1)
    {
        CollectedChanges collected;
        dispatch->GetAndClearChangedTransforms(s_ChangeSystem, &CollectChanges, &collected, nullptr);
        // The jobs only gather handles. Recording happens here because it changes rings, heads and
        // boxes that take no lock.
        for (const TransformHierarchyHandle& handle : collected.handles)
            ProcessTrailTransformChange(handle);
    }
    // Called last, so the bounds jobs that use this data see the points just recorded.
    return RendererUpdater::CreateJobData(scene, label);
}

RendererUpdateJobData* TrailRenderer::CreateJobDataForRenderer(RendererScene& scene, Renderer& renderer,
                                                               MemLabelIdentifier label)
{
    // The single-renderer counterpart of CreateJobData: it looks only at this renderer's transform
    // instead of collecting every change of the system.
    Transform* transform = renderer.GetTransformForRendering();
    const TransformHierarchyHandle handle =
        transform != nullptr ? transform->GetHierarchyHandle() : TransformHierarchyHandle{nullptr, -1};
    if (handle.hierarchy != nullptr && s_ChangeSystem != -1)
    {
        const uint32_t bit = 1u << s_ChangeSystem;
        // Without a pending change there is nothing to record, and the points and their box stay
        // as they are.
        if ((handle.hierarchy->systemChanged[handle.index] & bit) != 0)
        {
            // Taken here: the next collection of the system does not record it again.
            handle.hierarchy->systemChanged[handle.index] &= ~bit;
            handle.hierarchy->markedSystems &= ~bit;
            ProcessTrailTransformChange(handle);
        }
    }
    return RendererUpdater::CreateJobDataForRenderer(scene, renderer, label);
}

// [SECTION] Prepare step
int64_t TrailRenderer::ComputeVertexCount() const
{
    // One more than the recorded points, because the ribbon begins at the transform's current
    // position. It must agree with the count given to the job record, or the reserved range would
    // not fit the vertices built.
    return GetLineVertexCount(m_Count + 1, false, m_Parameters->numCornerVertices, m_Parameters->numCapVertices);
}

void TrailRenderer::PrepareTrails(BaseRenderer* const* renderers, int count, Camera*, const Matrix4x4f& worldToCamera)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    // Sized for the whole list, though fewer may be used. When it is null the loop below still
    // runs, so that old geometry is cleared and points expire.
    RibbonJobBlock* block = count > 0 && device != nullptr ? AllocateRibbonJobs(count) : nullptr;
    Matrix4x4f cameraToWorld;
    // A camera matrix without an inverse gives the identity, so the alignment below always has
    // defined values.
    if (!Matrix4x4f::InvertFull(worldToCamera, cameraToWorld))
        cameraToWorld = Matrix4x4f::identity;

    // Trails that fit, in list order; the others get no geometry and so no node.
    int64_t total = 0;
    int scheduled = 0;
    for (int i = 0; i < count; ++i)
    {
        TrailRenderer& trail = *static_cast<TrailRenderer*>(renderers[i]->GetRendererComponent());
        // Cleared for each trail up front. One that is skipped below keeps a vertex count of 0,
        // which HasDrawableGeometry reads as nothing to draw.
        trail.m_Geometry = DynamicGeometryNodeData{DynamicChunkHandle(), 0, 0};
        // Brought up to date first: that may still record the transform's last move.
        const Matrix4x4f world = trail.GetWorldMatrix();
        // A resting transform reports no changes, so this is where its points still run out. It
        // comes before the count is read, since it may empty the trail.
        trail.RemoveExpiredPoints(true);
        if (trail.m_Count == 0 || block == nullptr)
            continue;
        const int64_t vertices = trail.ComputeVertexCount();
        // Goes on instead of stopping, so a later, smaller trail can still fit. With room for 100
        // vertices, one needing 150 is passed over and a following one of 80 is taken.
        if (total + vertices > kMaxLineChunkVertices)
            continue;
        // Ranges follow one another in the shared chunk, each starting at the sum of those before
        // it. Three trails of 10, 20 and 30 vertices start at 0, 10 and 30.
        trail.m_Geometry.firstVertex = (uint32_t)total;
        trail.m_Geometry.vertexCount = (uint32_t)vertices;
        total += vertices;

        RibbonJobRecord& record = block->ribbons[scheduled];
        // Taken before the raw pointers are stored. They keep the ring and settings alive and make
        // the next write on the main thread copy them; the job or the combine step gives them
        // back.
        trail.m_Points->Retain();
        trail.m_Parameters->Retain();
        record.parameters = trail.m_Parameters;
        record.pointsOwner = trail.m_Points;
        record.points = nullptr;
        record.count = trail.m_Count + 1;
        record.loop = false;
        record.released = false;
        // Stays valid for the job because a block with more than one reference is not written or
        // resized.
        record.ring = reinterpret_cast<const uint8_t*>(trail.m_Points->points.data());
        record.ringSize = trail.GetRingSize();
        record.ringStart = trail.m_Start;
        record.head = Vector3f(world.Get(0, 3), world.Get(1, 3), world.Get(2, 3));
        // The recorded points and the head are already in world space, so no local matrix is
        // applied.
        RibbonAlignmentMatrices(*trail.m_Parameters, worldToCamera, cameraToWorld, world, true, record.toAlignment,
                                record.fromAlignment);
        // The last value is the job's index in the block, by which the job finds its record.
        // Because skipped trails do not advance it, jobs and records stay dense.
        block->Jobs()[scheduled] = DynamicVBOGeometryJobInstruction{nullptr, nullptr, trail.m_Geometry.vertexCount, 0,
                                                                    kDynamicGeometryStride, (uint32_t)scheduled};
        ++scheduled;
    }
    if (block == nullptr)
        return;
    if (scheduled == 0)
    {
        // No record was filled, so no reference is held and the memory can be freed directly.
        MORVA_FREE(kMemTempJobAlloc, block);
        return;
    }
    // Lowered from the capacity to the filled jobs before scheduling, because both the device and
    // the combine step go by this number.
    block->count = scheduled;
    // The whole list is passed, but SetGeometryChunk ignores trails without a vertex range. The
    // block belongs to the jobs from here on.
    ScheduleRibbonJobs<TrailRenderer>(*device, *block, renderers, count);
}

// [SECTION] Render nodes
int TrailRenderer::FlattenToRenderNode(RenderNodeQueue& queue, const RenderNodeFlattenRecord& record)
{
    return FlattenRibbonNode(*this, queue, record, 5);
}

void TrailRenderer::FlattenTrailsJob(RenderNodeQueueJob& job)
{
    // Differs from the main-thread pass only in the flag handed to StartRenderNode; the selection
    // of trails is the same.
    FlattenRibbons<TrailRenderer, true>(job, kRendererTrail, 5);
}

void TrailRenderer::FlattenTrailsMainThread(RenderNodeQueueJob& job)
{
    FlattenRibbons<TrailRenderer, false>(job, kRendererTrail, 5);
}

// [SECTION] Bounds
void TrailRenderer::UpdateBoundsJob(RendererUpdateJobData* data, int, const TransformHierarchyHandle* accesses,
                                    int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Looks the trail up from the transform access; an access without a trail in the scene is
        // passed over.
        TrailRenderer* trail = static_cast<TrailRenderer*>(FindSceneRenderer(accesses[i], kRendererTrail));
        if (trail == nullptr)
            continue;
        Matrix4x4f world;
        Transform::GetLocalToWorldMatrix(accesses[i], world);
        const uint32_t transformType = Transform::GetTransformType(accesses[i]);
        const Vector3f position(world.Get(0, 3), world.Get(1, 3), world.Get(2, 3));
        // Copied to locals, so the points' box stays free of the position and the width added
        // below.
        Vector3f low = trail->m_PointsMin, high = trail->m_PointsMax;
        if (!(low.x <= high.x))
            low = high = Vector3f(0, 0, 0);
        // The ribbon begins at the transform, which can lie outside the recorded points after a
        // move too short to be recorded.
        low = Vector3f(fminf(low.x, position.x), fminf(low.y, position.y), fminf(low.z, position.z));
        high = Vector3f(fmaxf(high.x, position.x), fmaxf(high.y, position.y), fmaxf(high.z, position.z));
        // Half the multiplier on every axis, since the ribbon spreads to both sides of its path.
        // Points from x = 0 to 4 with multiplier 1 give centre 2 and extent 2.5, which covers -0.5
        // to 4.5.
        const float grow = trail->m_Parameters->widthMultiplier * 0.5f;
        const AABB box((low + high) * 0.5f, (high - low) * 0.5f + Vector3f(grow, grow, grow));
        StoreRibbonWorldBounds(*data, *trail, world, transformType, box);
    }
}

/*
 * Recomputes the cached matrices and bounds of renderers whose transforms changed. Registration
 * gives a renderer type its callbacks and a change system; Attach then subscribes a transform to
 * that system, so a type has to be registered before its renderers attach. UpdateAll builds job
 * records, has the dispatcher run the jobs over changed transforms and destroys the records, while
 * UpdateRenderer takes the same steps for one renderer directly. Both stamp the record with the
 * motion frame, which StoreRendererTransformInfo compares with the renderer's tag to decide when
 * the previous matrix moves on.
 */
#include "Runtime/Renderers/RendererUpdater.h"

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Renderers/Renderer.h"

namespace
{
    // Position, rotation, scale and other changes.
    constexpr uint32_t kRendererSystemInterest =
        TransformChangeDispatch::kInterestedInPosition | TransformChangeDispatch::kInterestedInRotation |
        TransformChangeDispatch::kInterestedInScale | TransformChangeDispatch::kInterestedInOther;

    constinit RegisteredStatic<RendererUpdater> s_RendererUpdater(kMemRenderer, 16, "RendererUpdater", "Renderers");
    RegisteredStaticRegistrar s_RendererUpdaterRegistrar(s_RendererUpdater, kRegisteredStaticCreateAtInitialize, 0);

    // Carries a type's job and record through the dispatcher's single user pointer. It lives on
    // the stack of UpdateAll and is valid only during that loop step.
    struct JobContext
    {
        RendererUpdater::UpdateJobFunction job;
        RendererUpdateJobData* data;
    };

    void RunUpdateJob(void* userData, int jobIndex, const TransformHierarchyHandle* list, int count)
    {
        const JobContext& context = *static_cast<const JobContext*>(userData);
        context.job(context.data, jobIndex, list, count);
    }

    // The game object's transform with its hierarchy, or null.
    Transform* AttachedTransform(const Renderer& renderer)
    {
        GameObject* gameObject = renderer.GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
        // Has to come before the handle is read, as the test below refuses a transform whose
        // handle has no hierarchy.
        if (transform != nullptr)
            transform->EnsureHierarchy();
        return transform != nullptr && transform->GetHierarchyHandle().hierarchy != nullptr ? transform : nullptr;
    }
}

RendererUpdater& GetRendererUpdater()
{
    return *s_RendererUpdater.Get();
}

RendererUpdater::RendererUpdater(TransformChangeDispatch* dispatch)
    : m_Dispatch(dispatch), m_SystemsMask(0), m_LastMotionFrame(0), m_MotionFrame(0)
{
    // No system is -1 and not 0, because 0 is a usable index: the change bits are formed as 1u <<
    // systemIndex.
    for (Entry& entry : m_Entries)
        entry = Entry{nullptr, -1, nullptr, nullptr, nullptr, nullptr, false};
}

TransformChangeDispatch* RendererUpdater::Dispatch() const
{
    // The process dispatcher is fetched at each use and not stored, so an updater made before it
    // exists still finds it later. The result can be null, and callers test for that.
    return m_Dispatch != nullptr ? m_Dispatch : GetTransformChangeDispatch();
}

const RendererUpdater::Entry* RendererUpdater::EntryOf(const Renderer& renderer) const
{
    const int type = renderer.GetRendererType();
    return type < kRendererTypeCount ? &m_Entries[type] : nullptr;
}

// [SECTION] Registration
void RendererUpdater::RegisterRendererType(int type, UpdateJobFunction job, CreateAllFunction createAll,
                                           CreateOneFunction createOne, DestroyFunction destroy)
{
    // A negative type turns into a huge unsigned number, so one comparison refuses both ends of
    // the range.
    if ((unsigned)type >= (unsigned)kRendererTypeCount)
        return;
    const Entry* sharing = nullptr;
    // createOne is left out of the match because it plays no part in the frame pass;
    // UpdateRenderer takes it from the renderer's own entry.
    for (const Entry& other : m_Entries)
        if (&other != &m_Entries[type] && other.systemIndex != -1 && other.job == job && other.createAll == createAll &&
            other.destroy == destroy)
        {
            sharing = &other;
            break;
        }
    Entry& entry = m_Entries[type];
    // frameHook is not touched here, so SetFrameHook may be called before or after registration.
    entry.job = job;
    entry.createAll = createAll;
    entry.createOne = createOne;
    entry.destroy = destroy;
    if (sharing != nullptr)
    {
        // The index is borrowed without ownership, so UpdateAll runs a shared job once. If type 2
        // owns system 7 and type 5 shares it, only type 2 gets a record, and its job receives the
        // changed transforms of both.
        entry.systemIndex = sharing->systemIndex;
        entry.ownsSystem = false;
        return;
    }
    TransformChangeDispatch* dispatch = Dispatch();
    // Without a dispatcher the index stays -1 and the frame pass skips the type. UpdateRenderer
    // can still run the job, and does so at every call, since IsUpToDate is then false.
    entry.systemIndex = dispatch != nullptr ? dispatch->RegisterSystem(kRendererSystemInterest) : -1;
    entry.ownsSystem = entry.systemIndex != -1;
    // Read again after each new system so that MarkChanged covers it. A sharing type returned
    // earlier, its system having been counted when the owner registered.
    if (dispatch != nullptr)
        m_SystemsMask = dispatch->GetSystemsForCategories(TransformChangeDispatch::kInterestedInOther);
}

void RendererUpdater::SetFrameHook(int type, FrameHook hook)
{
    if ((unsigned)type < (unsigned)kRendererTypeCount)
        m_Entries[type].frameHook = hook;
}

int RendererUpdater::GetSystemIndex(int type) const
{
    return (unsigned)type < (unsigned)kRendererTypeCount ? m_Entries[type].systemIndex : -1;
}

bool RendererUpdater::OwnsSystem(int type) const
{
    return (unsigned)type < (unsigned)kRendererTypeCount && m_Entries[type].ownsSystem;
}

// [SECTION] Frame passes
void RendererUpdater::InvokeFrameHooks(RendererScene& scene)
{
    // A hook needs no job or system: it is called even for a type that was never registered.
    for (const Entry& entry : m_Entries)
        if (entry.frameHook != nullptr)
            entry.frameHook(scene, m_MotionFrame);
}

void RendererUpdater::UpdateAll(RendererScene& scene)
{
    TransformChangeDispatch* dispatch = Dispatch();
    if (dispatch != nullptr)
    {
        // An entry left null marks a type the next two loops pass over.
        RendererUpdateJobData* records[kRendererTypeCount] = {};
        for (int type = 0; type < kRendererTypeCount; ++type)
            if (m_Entries[type].ownsSystem && m_Entries[type].createAll != nullptr)
            {
                // createAll must return a record, as the stamp is written to it at once.
                records[type] = m_Entries[type].createAll(scene, kMemTempJobAlloc);
                records[type]->frameStamp = m_MotionFrame;
            }
        for (int type = 0; type < kRendererTypeCount; ++type)
            if (records[type] != nullptr)
            {
                // The jobs must have finished when the dispatcher returns, because the context
                // ends with this step and the records are destroyed in the next loop.
                JobContext context{m_Entries[type].job, records[type]};
                dispatch->GetAndClearChangedTransforms(m_Entries[type].systemIndex, &RunUpdateJob, &context, nullptr);
            }
        for (int type = 0; type < kRendererTypeCount; ++type)
            if (records[type] != nullptr)
                m_Entries[type].destroy(records[type], kMemTempJobAlloc);
    }
    // Refreshed in the last motion frame and not since: stopped moving, so the previous
    // matrix catches up and its motion vectors become zero.
    if (m_LastMotionFrame < m_MotionFrame)
    {
        // Must follow the jobs, which retag whatever they refresh. Going from frame 4 to 5, a
        // renderer that moved again now carries 5 and is passed over; one that stopped still
        // carries 4 and is visited.
        scene.ForEachRendererWithTag(m_LastMotionFrame);
        m_LastMotionFrame = m_MotionFrame;
    }
}

// [SECTION] Single renderers
bool RendererUpdater::IsUpToDate(const Renderer& renderer) const
{
    const Entry* entry = EntryOf(renderer);
    if (entry == nullptr || entry->systemIndex == -1)
        return false;
    const GameObject* gameObject = renderer.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return false;
    // Reads the handle without EnsureHierarchy, so the query leaves the transform as it is. Having
    // no hierarchy counts as not up to date.
    const TransformHierarchyHandle handle = transform->GetHierarchyHandle();
    if (handle.hierarchy == nullptr)
        return false;
    // Both words are needed: a transform that was never attached has no change bit either. For
    // system 3 the bit is 8, so interest 0x0A with changes 0x02 means up to date, and changes 0x08
    // means pending.
    const uint32_t bit = 1u << entry->systemIndex;
    return (handle.hierarchy->systemInterested[handle.index] & bit) != 0 &&
           (handle.hierarchy->systemChanged[handle.index] & bit) == 0;
}

void RendererUpdater::UpdateRenderer(Renderer& renderer, RendererScene& scene)
{
    if (IsUpToDate(renderer))
        return;
    const Entry* entry = EntryOf(renderer);
    if (entry == nullptr || entry->createOne == nullptr || entry->job == nullptr)
        return;
    Transform* transform = AttachedTransform(renderer);
    if (transform == nullptr)
        return;
    RendererUpdateJobData* data = entry->createOne(scene, renderer, kMemTempJobAlloc);
    // The same stamp as in the frame pass, so an update on demand and a later one in the same
    // motion frame count as one refresh for the previous matrix.
    data->frameStamp = m_MotionFrame;
    // Not in the scene: there is no bounds entry to write.
    if (!renderer.IsInScene())
        data->sceneBounds = nullptr;
    const TransformHierarchyHandle access = transform->GetHierarchyHandle();
    // Runs on the calling thread as a batch of one, without going through the dispatcher.
    entry->job(data, 0, &access, 1);
    entry->destroy(data, kMemTempJobAlloc);

    // The change is taken: the frame pass and a second call find nothing to do. Every node
    // of the hierarchy is no longer known to be marked for the system.
    if (entry->systemIndex != -1)
    {
        // Only this type's bit is cleared, so other systems still see the change.
        // combinedSystemChanged keeps its bit, as other transforms of the hierarchy may still be
        // pending.
        const uint32_t bit = 1u << entry->systemIndex;
        access.hierarchy->systemChanged[access.index] &= ~bit;
        access.hierarchy->markedSystems &= ~bit;
    }
}

// [SECTION] Attachment
void RendererUpdater::Attach(Renderer& renderer)
{
    const Entry* entry = EntryOf(renderer);
    TransformChangeDispatch* dispatch = Dispatch();
    if (entry == nullptr || entry->systemIndex == -1 || dispatch == nullptr)
        return;
    Transform* transform = AttachedTransform(renderer);
    if (transform == nullptr)
        return;
    const TransformHierarchyHandle handle = transform->GetHierarchyHandle();
    // Interest has to be set before MarkChanged, which filters by it; the other way round the
    // first update could be lost.
    dispatch->SetSystemInterest(*handle.hierarchy, handle.index, entry->systemIndex, true);
    MarkChanged(renderer);
}

void RendererUpdater::Detach(Renderer& renderer)
{
    const Entry* entry = EntryOf(renderer);
    TransformChangeDispatch* dispatch = Dispatch();
    if (entry == nullptr || entry->systemIndex == -1 || dispatch == nullptr)
        return;
    const GameObject* gameObject = renderer.GetGameObjectPtr();
    // Unlike Attach, this does not call EnsureHierarchy: without a hierarchy there is no interest
    // to remove.
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr || transform->GetHierarchyHandle().hierarchy == nullptr)
        return;
    const TransformHierarchyHandle handle = transform->GetHierarchyHandle();
    dispatch->SetSystemInterest(*handle.hierarchy, handle.index, entry->systemIndex, false);
}

void RendererUpdater::MarkChanged(Renderer& renderer)
{
    TransformChangeDispatch* dispatch = Dispatch();
    Transform* transform = AttachedTransform(renderer);
    if (dispatch == nullptr || transform == nullptr)
        return;
    const TransformHierarchyHandle handle = transform->GetHierarchyHandle();
    TransformHierarchy& hierarchy = *handle.hierarchy;
    // Limits the mark to systems that are in the updater's mask and that this transform reports
    // to: mask 0x6 with interest 0x3 leaves 0x2. A transform that was never attached gives zero
    // and is not queued.
    const uint32_t systems = m_SystemsMask & hierarchy.systemInterested[handle.index];
    if (systems == 0)
        return;
    // The change is recorded for the transform and again for its hierarchy, and then the hierarchy
    // is queued with the dispatcher.
    hierarchy.systemChanged[handle.index] |= systems;
    hierarchy.combinedSystemChanged |= systems;
    dispatch->QueueHierarchy(hierarchy);
}

// [SECTION] Default job records
RendererUpdateJobData* RendererUpdater::CreateJobData(RendererScene& scene, MemLabelIdentifier label)
{
    RendererUpdateJobData* data = MORVA_NEW(RendererUpdateJobData, label);
    data->sceneBounds = scene.GetBoundsArray();
    data->frameStamp = -1;
    return data;
}

RendererUpdateJobData* RendererUpdater::CreateJobDataForRenderer(RendererScene& scene, Renderer&,
                                                                 MemLabelIdentifier label)
{
    // The default record holds nothing specific to a renderer, so the one for a single renderer is
    // the same as for a whole pass.
    return CreateJobData(scene, label);
}

// Takes the label the record was created with. It deletes a plain RendererUpdateJobData, so a type
// with a larger record of its own needs its own destroy function.
void RendererUpdater::DestroyJobData(RendererUpdateJobData* data, MemLabelIdentifier label)
{
    MORVA_DELETE(data, label);
}

// [SECTION] Job helpers
void StoreRendererTransformInfo(const RendererUpdateJobData& data, Renderer& renderer, const Matrix4x4f& world,
                                uint32_t transformType, const AABB& localBounds)
{
    // The tag is compared and the old matrix saved before either is overwritten. With tag 4 and
    // stamp 5 the old world matrix becomes the previous one; a second refresh at stamp 5 finds tag
    // 5 and leaves it, so the motion still spans the whole frame.
    RendererTransformCache& cache = renderer.GetTransformCache();
    // The first refresh of a motion frame keeps the old matrix as the previous one; a
    // renderer just added to the scene has no motion yet.
    if (renderer.GetUpdateTag() != data.frameStamp)
        cache.previousWorldMatrix = renderer.GetUpdateTag() == -1 ? world : cache.worldMatrix;
    cache.worldMatrix = world;
    cache.transformType = (int32_t)transformType;
    cache.localAABB = localBounds;
    // Computed into the cache first, because the scene's bounds entry is copied from there.
    TransformAABB(localBounds, world, cache.worldAABB);
    if (data.sceneBounds != nullptr && renderer.IsInScene())
        data.sceneBounds[renderer.GetSceneHandle()] = cache.worldAABB;
    renderer.SetUpdateTag(data.frameStamp);
}

Renderer* FindSceneRenderer(const TransformHierarchyHandle& access, int rendererType)
{
    Transform* transform = access.hierarchy->transforms[access.index];
    GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return nullptr;
    // The access names a transform and not a renderer, so the components are searched. A renderer
    // of the right type outside the scene does not stop the search, and a later match can still be
    // returned.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Morva::Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component == nullptr || !component->Is<Renderer>())
            continue;
        Renderer* renderer = static_cast<Renderer*>(component);
        if (renderer->GetRendererType() == rendererType && renderer->IsInScene())
            return renderer;
    }
    return nullptr;
}

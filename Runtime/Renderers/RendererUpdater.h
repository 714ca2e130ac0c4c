#pragma once
// [SECTION] RendererUpdater: keeps the transform caches of registered renderers current.
// Each renderer type registers a job that recomputes world matrix and bounds from the
// transforms it is given; the updater gives each distinct set of callbacks one system in
// TransformChangeDispatch (types sharing their callbacks share it), attaches the
// transforms of registered renderers to their type's system and, once per frame before
// culling, runs every system's job over exactly the transforms that changed since the last
// run. Single renderers are brought up to date on demand. It also drives the previous
// world matrices of motion vectors: the render manager advances the motion frame in every
// frame some camera wants them, and a renderer refreshed in the last motion frame but not
// in this one gets previous = current.
//
//   GetRendererUpdater().RegisterRendererType(kRendererLine, &LineRendererUpdateJob,   // at class init
//       &RendererUpdater::CreateJobData, &RendererUpdater::CreateJobDataForRenderer,
//       &RendererUpdater::DestroyJobData);
//
// One instance from engine start-up (GetRendererUpdater); tests make their own over a
// dispatcher of their own. Main thread; the update jobs run on job workers, each over a
// disjoint batch of changed transforms, writing only those renderers' caches and bounds.
//
// Index: [SECTION] Job records, RendererUpdater (registration, frame passes, single
// renderers, attachment), job helpers.

#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Renderers/RenderingConstants.h"

struct AABB;
struct Matrix4x4f;
struct TransformHierarchyHandle;
class BaseRenderer;
class Renderer;
class RendererScene;
class TransformChangeDispatch;

// [SECTION] Job records
// The head of every job record: renderer kinds with their own callbacks put it first in
// theirs. Update jobs write each renderer's world bounds at its scene handle (nothing when
// sceneBounds is null) and the frame stamp into its update tag.
struct RendererUpdateJobData
{
    AABB* sceneBounds;
    int32_t frameStamp;  // -1 at creation; the motion frame before the job runs
};

// [SECTION] RendererUpdater
class RendererUpdater
{
public:
    typedef void (*FrameHook)(RendererScene& scene, int32_t motionFrame);
    typedef RendererUpdateJobData* (*CreateAllFunction)(RendererScene& scene, MemLabelIdentifier label);
    typedef RendererUpdateJobData* (*CreateOneFunction)(RendererScene& scene, Renderer& renderer,
                                                        MemLabelIdentifier label);
    typedef void (*DestroyFunction)(RendererUpdateJobData* data, MemLabelIdentifier label);
    // (record, first position of the batch, transform accesses, count): recomputes the
    // caches of the renderers of those transforms.
    typedef void (*UpdateJobFunction)(RendererUpdateJobData* data, int start, const TransformHierarchyHandle* accesses,
                                      int count);

    // Null: the process dispatcher at each use.
    explicit RendererUpdater(TransformChangeDispatch* dispatch = nullptr);
    RendererUpdater(const RendererUpdater&) = delete;
    RendererUpdater& operator=(const RendererUpdater&) = delete;

    // [SECTION] Registration (class initialisation)
    // A type whose job, create-all and destroy match another type's shares that type's
    // system; otherwise a new system for all change kinds (15). Without createOne the type
    // is not updated on demand. Types outside 0..9 are ignored.
    void RegisterRendererType(int type, UpdateJobFunction job, CreateAllFunction createAll, CreateOneFunction createOne,
                              DestroyFunction destroy);
    void SetFrameHook(int type, FrameHook hook);
    // The type's system; -1 while not registered (or when the dispatcher was full).
    int GetSystemIndex(int type) const;
    bool OwnsSystem(int type) const;
    // The OR of the dispatcher's systems interested in change kind 8.
    uint32_t GetSystemsMask() const { return m_SystemsMask; }

    // [SECTION] Frame passes
    // Every set frame hook in type order with the motion frame.
    void InvokeFrameHooks(RendererScene& scene);
    // Each system's job over its changed transforms; then, when the motion frame advanced,
    // previous = current for the renderers refreshed in the last motion frame only.
    void UpdateAll(RendererScene& scene);
    int32_t GetMotionFrame() const { return m_MotionFrame; }
    int32_t GetLastMotionFrame() const { return m_LastMotionFrame; }
    void AdvanceMotionFrame() { ++m_MotionFrame; }

    // [SECTION] Single renderers
    // The renderer's cache now, unless it is up to date; its transform's change is then
    // collected (the frame pass does not visit it again).
    void UpdateRenderer(Renderer& renderer, RendererScene& scene);
    // Its type has a system, the game object's transform is attached to it and has no
    // pending change for it.
    bool IsUpToDate(const Renderer& renderer) const;

    // [SECTION] Attachment
    // The game object's transform starts reporting changes to the type's system and is
    // marked changed.
    void Attach(Renderer& renderer);
    void Detach(Renderer& renderer);
    // Marks the transform changed for the updater's systems it reports to.
    void MarkChanged(Renderer& renderer);

    // [SECTION] Default job records: {the scene's bounds, -1} in the label.
    static RendererUpdateJobData* CreateJobData(RendererScene& scene, MemLabelIdentifier label);
    static RendererUpdateJobData* CreateJobDataForRenderer(RendererScene& scene, Renderer& renderer,
                                                           MemLabelIdentifier label);
    static void DestroyJobData(RendererUpdateJobData* data, MemLabelIdentifier label);

private:
    struct Entry
    {
        FrameHook frameHook;
        int32_t systemIndex;
        CreateAllFunction createAll;
        CreateOneFunction createOne;
        DestroyFunction destroy;
        UpdateJobFunction job;
        bool ownsSystem;
    };

    TransformChangeDispatch* Dispatch() const;
    const Entry* EntryOf(const Renderer& renderer) const;

    TransformChangeDispatch* m_Dispatch;
    Entry m_Entries[kRendererTypeCount];
    uint32_t m_SystemsMask;
    int32_t m_LastMotionFrame;
    int32_t m_MotionFrame;
};

RendererUpdater& GetRendererUpdater();

// [SECTION] Job helpers (for the update jobs of renderer kinds)
// The renderer's cache from a world matrix, its transform type and local bounds: world
// bounds, previous world matrix (the old world matrix at the first refresh of a motion
// frame; the new one for a renderer just added to the scene), the job's bounds entry and
// update tag.
void StoreRendererTransformInfo(const RendererUpdateJobData& data, Renderer& renderer, const Matrix4x4f& world,
                                uint32_t transformType, const AABB& localBounds);
// The renderer of the type on the access's game object that is registered in the scene
// (the first, by component order), or null.
Renderer* FindSceneRenderer(const TransformHierarchyHandle& access, int rendererType);

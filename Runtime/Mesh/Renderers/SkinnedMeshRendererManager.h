#pragma once
// [SECTION] SkinnedMeshRendererManager: the skinned renderers in the scene, each under an
// index of its own (freed indices are reused, most recent first), with per-index state bits
// (dirty, visible, update-when-offscreen, needs-update, pending) and a bone hierarchy cache:
// the flat numbering of the renderer's bones and their ancestors in the transform
// hierarchy, from which job threads compute bone matrices and bounds without touching
// Transform objects. It registers renderer type 2 with the renderer updater, whose five
// hooks refresh each skinned renderer's world matrix and bounds once a frame, and fixes how
// those bounds come about: from m_AABB, from the mesh's bounds, or from the mesh's per-bone
// boxes moved by the bones.
//
//   GetSkinnedMeshRendererManager().AddRenderer(renderer);   // entering the scene
//   GetSkinnedMeshRendererManager().MarkDirty(renderer);     // mesh, bones or hierarchy changed
//   UpdateSkinnedMeshes();                                    // the skinning phase, once a frame
//
// Caches are built and freed on the main thread only, before a frame's update jobs start
// or after they finish; the jobs only read them.

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class SkinnedMeshRenderer;
class Transform;
struct MinMaxAABB;
struct TransformHierarchy;
struct TransformHierarchyHandle;

// A bone box moved into the space of its entry's matrix.
struct BoneHierarchyCacheBox
{
    int32_t entry;
    Vector3f center;
    Vector3f extent;
};

// One block: this header, then the arrays it points into.
struct BoneHierarchyCache
{
    bool animatorDriven;      // bone poses come from an animator (no bones are listed)
    bool usesUnscaledMatrix;  // world matrix = the root's position and rotation only
    bool multiInfluence;      // more than one bone per vertex
    bool someBoneFound;
    bool boundsFromBones;
    int32_t key;  // instance ID of the lowest common ancestor of the root and every bone
    TransformHierarchy* hierarchy;
    int32_t rendererIndex;  // of the renderer's own transform in the hierarchy
    int32_t rootIndex;
    int32_t entryCount;  // entry 0, the root matrix slot, included
    int32_t boneCount;
    int32_t boxCount;
    int32_t* entryParents;     // per entry; parents precede their children
    int32_t* entryTransforms;  // per entry, the hierarchy index
    int32_t* boneEntries;      // per bone; 0 for a missing bone
    BoneHierarchyCacheBox* boxes;
    AABB localBounds;  // a copy of m_AABB
};

// A renderer's world matrix, transform type and bounds for one frame.
struct SkinnedTransformInfo
{
    Matrix4x4f world;
    uint32_t transformType;
    AABB localBounds;
    AABB worldBounds;
};

class SkinnedMeshRendererManager
{
public:
    enum { kBucketCount = 1024, kMaxJobs = 16 };

    SkinnedMeshRendererManager();
    ~SkinnedMeshRendererManager();
    SkinnedMeshRendererManager(const SkinnedMeshRendererManager&) = delete;
    SkinnedMeshRendererManager& operator=(const SkinnedMeshRendererManager&) = delete;

    // The transform hierarchy dispatch systems and renderer type 2 with the renderer
    // updater (module start); Cleanup frees every cache.
    void Initialize();
    void Cleanup();

    // [SECTION] Membership
    // Takes the most recently freed index (else the next), starts dirty.
    void AddRenderer(SkinnedMeshRenderer& renderer);
    // Frees its cache and index; its index becomes -1.
    void RemoveRenderer(SkinnedMeshRenderer& renderer);
    // Dirty again and its cache freed: mesh, bone, root and hierarchy changes.
    void MarkDirty(SkinnedMeshRenderer& renderer);
    // MarkDirty, then the update-when-offscreen bit from the renderer.
    void RefreshRenderer(SkinnedMeshRenderer& renderer);
    void SetVisible(const SkinnedMeshRenderer& renderer, bool visible);
    bool IsVisible(const SkinnedMeshRenderer& renderer) const;
    bool IsDirty(const SkinnedMeshRenderer& renderer) const;
    bool NeedsUpdate(const SkinnedMeshRenderer& renderer) const;
    size_t GetRendererCount() const { return m_RendererCount; }
    // Visible renderers and those that update while off screen, in index order.
    void CollectRenderersToSkin(dynamic_array<SkinnedMeshRenderer*>& out) const;

    // [SECTION] Caches
    const BoneHierarchyCache* GetCache(const SkinnedMeshRenderer& renderer) const;
    // New local bounds into a clean renderer's cache.
    void UpdateCachedBounds(const SkinnedMeshRenderer& renderer, const AABB& bounds);
    // Every dirty renderer whose cache can be built gets one and is clean.
    void RebuildDirtyCaches();
    void RebuildCache(int index);
    void DropCache(int index);

    // [SECTION] Transform info
    // World matrix, transform type and bounds on the main thread; may settle m_AABB.
    static void UpdateTransformInfo(SkinnedMeshRenderer& renderer, SkinnedTransformInfo& out);
    // The same from a clean renderer's cache, on any thread.
    static void UpdateTransformInfoFromCache(const BoneHierarchyCache& cache, SkinnedTransformInfo& out);

    // [SECTION] Renderer-updater hooks (renderer type 2): prepare, create job data, job,
    // single-renderer job data, finish.
    struct Hooks;
    // Renderers whose bones may have moved, refreshed by the next frame pass.
    int GetPendingCount() const { return (int)m_Pending.count; }

private:
    struct BitSet
    {
        dynamic_array<uint32_t> words;
        uint32_t count = 0;
        BitSet();
        bool Test(int index) const { return (words[(size_t)index >> 5] >> (index & 31)) & 1u; }
        void Set(int index, bool on);
        void Grow(size_t bits);
    };

    int FindChainedKey(int32_t key, int skip) const;
    void Publish(int index, BoneHierarchyCache* cache);
    void UpdateMembership(int index);
    void GrowIndexSpace();
    void SetCache(int index, BoneHierarchyCache* cache);

    static void OnRendererTransformsRebuilt(const TransformHierarchyHandle* list, int count);
    static void OnKeyHierarchyChanged(const TransformHierarchyHandle* list, int count);

    size_t m_Capacity;
    size_t m_RendererCount;
    int32_t m_NextNewIndex;
    dynamic_array<int32_t> m_FreeIndices;  // the most recently freed last
    BitSet m_Dirty, m_Visible, m_UpdateOffscreen, m_NeedsUpdate, m_Pending;
    dynamic_array<SkinnedMeshRenderer*> m_Renderers;
    dynamic_array<BoneHierarchyCache*> m_Caches;
    dynamic_array<int32_t> m_ChainNext;
    int32_t m_Buckets[kBucketCount];
    int m_RendererSystem;  // hierarchy rebuilds of the renderers' own transforms
    int m_KeySystem;       // any structural change under a cache's key
};

SkinnedMeshRendererManager& GetSkinnedMeshRendererManager();

// The hash of a key transform's instance ID (Robert Jenkins' integer mix); its low ten
// bits pick the bucket.
uint32_t SkinnedMeshKeyHash(uint32_t key);

// The union of the first boneCount bone boxes, each moved by its bone's matrix; a box whose
// minimum is all +infinity or whose maximum is all -infinity (a bone that moves no vertex)
// is skipped. False when no box counted.
bool ComputeBoundsFromBoneBoxes(const MinMaxAABB* boxes, int boneCount, const Matrix4x4f* matrices, MinMaxAABB& out);

// The skinning phase: each renderer to skin without a cloth, skinned into its skinned buffer.
void UpdateSkinnedMeshes();
// The rendering pass as above, or the cloth pass: each renderer to skin with a cloth skinned
// into its CPU array on the workers and handed to its cloth, its cloth records then freed.
// The renderers skinned go to skinned when given.
void UpdateSkinnedMeshes(bool clothPass, dynamic_array<SkinnedMeshRenderer*>* skinned);
// The cloth frame's three steps. Main thread: the renderers due for skinning that carry a
// cloth, each prepared (PrepareClothSkinning) and kept while it still carries one.
void CollectClothRenderers(dynamic_array<SkinnedMeshRenderer*>& renderers);
// The cloth job: each renderer's prepared record skinned into its CPU array on the workers
// and, in list order once its skinning finished, handed to its cloth; its cloth records then
// freed. A renderer without a prepared record is skipped.
void SkinClothRenderers(SkinnedMeshRenderer* const* renderers, size_t count);
// Main thread, after the job: each renderer's vertices uploaded and its bounds taken from
// its cloth (UploadClothVertices).
void UploadClothRenderers(SkinnedMeshRenderer* const* renderers, size_t count);

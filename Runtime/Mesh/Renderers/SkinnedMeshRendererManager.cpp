/*
 * Keeps world matrices and bounds of skinned mesh renderers current, and runs the skinning phase
 * for those that are visible or update offscreen. A registered renderer owns an index into
 * parallel arrays and bit sets. CreateAll and CreateOne rebuild the caches of dirty indices, jobs
 * then read the published caches, and Finish refreshes on the main thread what the jobs queued,
 * plus whatever pending work they did not reach. Hierarchy change callbacks drop caches and mark
 * their indices dirty again, finding them through hash buckets keyed by a transform's instance ID.
 * Initialize has to run before caches are published, because interest in a hierarchy is switched
 * on only for systems registered there.
 */
#include "Runtime/Mesh/Renderers/SkinnedMeshRendererManager.h"

#include <math.h>
#include <string.h>

#include <atomic>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Renderers/Skinning.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Renderers/RendererUpdater.h"

namespace
{
    // Up to this many matrices a job keeps on its stack.
    const int kStackMatrices = 31;

    // A box counts as absent when its minimum is +infinity on all three axes or its maximum is
    // -infinity on all three, the state OpenBounds produces. One or two open axes are not enough
    // to reject it.
    bool IsValidBoneBox(const MinMaxAABB& box)
    {
        // isinf accepts both signs, so the sign is tested as well: a minimum of -infinity is not
        // the mark of an empty box.
        const bool minOpen = isinf(box.m_Min.x) && box.m_Min.x > 0 && isinf(box.m_Min.y) && box.m_Min.y > 0 &&
                             isinf(box.m_Min.z) && box.m_Min.z > 0;
        const bool maxOpen = isinf(box.m_Max.x) && box.m_Max.x < 0 && isinf(box.m_Max.y) && box.m_Max.y < 0 &&
                             isinf(box.m_Max.z) && box.m_Max.z < 0;
        return !minOpen && !maxOpen;
    }

    // Grows bounds in place. Starting from OpenBounds, the first box simply replaces the
    // infinities, so no special case for it is needed.
    void Extend(MinMaxAABB& bounds, const AABB& box)
    {
        const Vector3f lo = box.GetMin(), hi = box.GetMax();
        bounds.m_Min = Vector3f(fminf(bounds.m_Min.x, lo.x), fminf(bounds.m_Min.y, lo.y), fminf(bounds.m_Min.z, lo.z));
        bounds.m_Max = Vector3f(fmaxf(bounds.m_Max.x, hi.x), fmaxf(bounds.m_Max.y, hi.y), fmaxf(bounds.m_Max.z, hi.z));
    }

    // The neutral start for Extend: a box from -1 to 2 on x gives fminf(INFINITY, -1) = -1 and
    // fmaxf(-INFINITY, 2) = 2. Callers convert the result to an AABB only once at least one box
    // went in, since infinities have no usable centre.
    MinMaxAABB OpenBounds()
    {
        return MinMaxAABB(Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY));
    }

    AABB ToAABB(const MinMaxAABB& box)
    {
        return AABB(box.GetCenter(), box.GetExtent());
    }

    // Gives null for a renderer without a game object; both RebuildCache and SetHierarchyInterest
    // accept that.
    Transform* RendererTransform(const SkinnedMeshRenderer& renderer)
    {
        GameObject* gameObject = renderer.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    }

    // The hierarchy is ensured before the handle is read, so this may change the transform's state
    // and is kept to the rebuild and main-thread paths; the cached path starts from a stored
    // handle instead.
    TransformHierarchyHandle HandleOf(Transform& transform)
    {
        transform.EnsureHierarchy();
        return transform.GetHierarchyHandle();
    }

    // Counts the steps up to the topmost transform, which itself has depth 0 because its parent
    // index is -1.
    int32_t Depth(const TransformHierarchy& hierarchy, int32_t slot)
    {
        int32_t depth = 0;
        for (int32_t s = hierarchy.parentIndices[slot]; s != -1; s = hierarchy.parentIndices[s])
            ++depth;
        return depth;
    }

    // Both slots must belong to the same hierarchy, so that the climbs meet at its top at the
    // latest. With a at depth 4 and b at depth 2, a first climbs two steps, then both climb
    // together until the slots match. If one slot is an ancestor of the other, the last loop does
    // not run and that ancestor is the result.
    int32_t CommonAncestor(const TransformHierarchy& hierarchy, int32_t a, int32_t b)
    {
        int32_t da = Depth(hierarchy, a), db = Depth(hierarchy, b);
        for (; da > db; --da)
            a = hierarchy.parentIndices[a];
        for (; db > da; --db)
            b = hierarchy.parentIndices[b];
        while (a != b)
        {
            a = hierarchy.parentIndices[a];
            b = hierarchy.parentIndices[b];
        }
        return a;
    }

    // Does nothing for a missing transform or for a system that is not registered yet (-1), so
    // callers can pass the result of a failed lookup straight in.
    void SetHierarchyInterest(Transform* transform, int system, bool on)
    {
        if (transform == nullptr || system < 0)
            return;
        // The handle is read without ensuring a hierarchy; a transform that has none is skipped.
        const TransformHierarchyHandle handle = transform->GetHierarchyHandle();
        if (handle.hierarchy != nullptr)
            TransformHierarchyChangeDispatch::SetSystemInterest(*handle.hierarchy, handle.index, system, on);
    }

    // The bounds of a renderer from its stored local bounds: moved by position and rotation
    // under an unscaled root, else by the full matrix; with an unscaled world matrix under a
    // scaled root the scale goes into the local bounds.
    void BoundsFromLocal(const AABB& local, const TransformHierarchyHandle& root, const Vector3f& position,
                         const Quaternionf& rotation, uint32_t classification, bool worldIsUnscaled,
                         SkinnedTransformInfo& out)
    {
        // This value stands unless the scale has to be folded into the local bounds further down.
        out.localBounds = local;
        if ((classification & (kUniformScaleTransform | kNonUniformScaleTransform)) == 0)
        {
            TransformAABBByPositionRotation(local, position, rotation, out.worldBounds);
            return;
        }
        // The root is scaled here, so position and rotation alone would give a world box of the
        // wrong size.
        Matrix4x4f full;
        Transform::GetLocalToWorldMatrix(root, full);
        TransformAABB(local, full, out.worldBounds);
        if (worldIsUnscaled)
        {
            // The inverse of translation and rotation times the full matrix leaves just the scale
            // part. With a uniform root scale of 2, a local extent of 1 becomes 2, and the
            // unscaled world matrix then maps these local bounds onto the scaled size.
            Matrix4x4f scaleOnly;
            scaleOnly.SetTRInverse(position, rotation);
            scaleOnly *= full;
            TransformAABB(local, scaleOnly, out.localBounds);
        }
    }

    // World matrix and transform type from the root (the shared start of both updates).
    bool SetWorldMatrix(bool usesUnscaledMatrix, bool multiInfluence, const TransformHierarchyHandle& root,
                        const Vector3f& position, const Quaternionf& rotation, uint32_t classification,
                        SkinnedTransformInfo& out)
    {
        // Uniform and non-uniform scale both count as scale; the odd-negative flag alone does not.
        const bool unscaledRoot = (classification & (kUniformScaleTransform | kNonUniformScaleTransform)) == 0;
        const bool worldIsUnscaled = usesUnscaledMatrix || unscaledRoot;
        if (worldIsUnscaled)
        {
            out.world.SetTR(position, rotation);
            // The matrix holds no scale, so the scale flags would misdescribe it. Just the
            // odd-negative flag is carried over from the root.
            out.transformType = classification & kOddNegativeScaleTransform;
        }
        else
        {
            Transform::GetLocalToWorldMatrix(root, out.world);
            out.transformType = classification;
        }
        // Any bones-per-vertex setting other than 1 reports non-uniform scale, even under an
        // unscaled root.
        if (multiInfluence)
            out.transformType |= kNonUniformScaleTransform;
        // BoundsFromLocal needs this answer: it tells whether a scale must go into the local
        // bounds because the matrix lacks it.
        return worldIsUnscaled;
    }

    // The world matrices of the renderer's bones (identity for a missing one).
    void BoneWorldMatrices(const SkinnedMeshRenderer& renderer, dynamic_array<Matrix4x4f>& out)
    {
        const std::vector<PPtr<Transform>>& bones = renderer.GetBones();
        // The elements start out unwritten, so the loop has to fill each one, including those of
        // missing bones.
        out.resize_without_fill(bones.size());
        for (size_t i = 0; i < bones.size(); ++i)
        {
            Transform* bone = PPtr<Transform>::FromInstanceID(bones[i].GetInstanceID()).Get();
            if (bone != nullptr)
                bone->GetLocalToWorldMatrix(out[i]);
            else
                out[i] = Matrix4x4f::identity;
        }
    }

    // The mesh can give a box for each of boneCount bones.
    bool HasBoneBoxesFor(Mesh& mesh, int boneCount)
    {
        // The count is tested first, so a renderer without bones does not reach the mesh checks.
        // More boxes than bones are accepted here, while RebuildCache asks for equal numbers; a
        // renderer that takes its bounds from such a mesh gets no cache and is updated on the main
        // thread.
        return boneCount > 0 && mesh.ValidateBoneIndices(boneCount) && (int)mesh.GetBonesBounds().size() >= boneCount;
    }
}

// Callers mask the result with kBucketCount - 1, so the low bits are the ones that pick the
// bucket. Everything that walks a chain must use this same hash and mask.
uint32_t SkinnedMeshKeyHash(uint32_t key)
{
    return JenkinsIntHash32(key);
}

// Needs boneCount elements in both boxes and matrices, paired by bone. Returns false when there
// was no valid box; out is then still the open box and must not be used as bounds.
bool ComputeBoundsFromBoneBoxes(const MinMaxAABB* boxes, int boneCount, const Matrix4x4f* matrices, MinMaxAABB& out)
{
    out = OpenBounds();
    bool any = false;
    for (int i = 0; i < boneCount; ++i)
    {
        // Transforming an infinite box would spoil the result, so a bone with an open box
        // contributes nothing.
        if (!IsValidBoneBox(boxes[i]))
            continue;
        AABB moved;
        TransformAABB(ToAABB(boxes[i]), matrices[i], moved);
        Extend(out, moved);
        any = true;
    }
    return any;
}

// [SECTION] Bit sets
SkinnedMeshRendererManager::BitSet::BitSet() : words(kMemRenderer) {}

// Keeps count equal to the number of set bits by changing it on real transitions alone; setting a
// bit twice counts once. Index 37 lands in word 1, bit 5. The write is not atomic and 32 indices
// share a word, which is why the jobs record their work in bit sets of their own.
void SkinnedMeshRendererManager::BitSet::Set(int index, bool on)
{
    uint32_t& word = words[(size_t)index >> 5];
    const uint32_t bit = 1u << (index & 31);
    if (on && (word & bit) == 0)
    {
        word |= bit;
        ++count;
    }
    else if (!on && (word & bit) != 0)
    {
        word &= ~bit;
        --count;
    }
}

// Rounds up to whole words: 32 bits take one word, 33 take two. New words are zero, so count stays
// right without being touched.
void SkinnedMeshRendererManager::BitSet::Grow(size_t bits)
{
    words.resize((bits + 31) / 32, 0u);
}

// [SECTION] Manager
SkinnedMeshRendererManager::SkinnedMeshRendererManager()
    : m_Capacity(0), m_RendererCount(0), m_NextNewIndex(0), m_FreeIndices(kMemRenderer), m_Renderers(kMemRenderer),
      m_Caches(kMemRenderer), m_ChainNext(kMemRenderer), m_RendererSystem(-1), m_KeySystem(-1)
{
    // -1 marks an empty chain, because 0 is a valid renderer index.
    for (int32_t& head : m_Buckets)
        head = -1;
}

SkinnedMeshRendererManager::~SkinnedMeshRendererManager()
{
    Cleanup();
}

SkinnedMeshRendererManager& GetSkinnedMeshRendererManager()
{
    // Built on the first call; the language makes that initialization thread-safe. Its destructor
    // at program exit drops the caches that are left.
    static SkinnedMeshRendererManager s_Manager;
    return s_Manager;
}

// Drops the caches and the hierarchy interest that goes with them. The renderers stay registered,
// and their dirty bits are not changed.
void SkinnedMeshRendererManager::Cleanup()
{
    for (size_t i = 0; i < m_Caches.size(); ++i)
        DropCache((int)i);
}

// Doubles the index space: 1, 2, 4, 8 and so on. The bit sets and arrays must grow together,
// because the other methods check an index against m_NextNewIndex and then use it on any of them.
// Growing can move the storage, so it must not happen while jobs read it.
void SkinnedMeshRendererManager::GrowIndexSpace()
{
    m_Capacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
    for (BitSet* set : {&m_Dirty, &m_Visible, &m_UpdateOffscreen, &m_NeedsUpdate, &m_Pending})
        set->Grow(m_Capacity);
    m_Renderers.resize(m_Capacity, nullptr);
    m_Caches.resize(m_Capacity, nullptr);
    m_ChainNext.resize(m_Capacity, -1);
}

void SkinnedMeshRendererManager::AddRenderer(SkinnedMeshRenderer& renderer)
{
    // An index other than -1 means the renderer is already registered; adding it again would give
    // it two slots.
    if (renderer.GetManagerIndex() != -1)
        return;
    int index;
    // Freed indices are used up first, the most recently freed one leading, which keeps the index
    // space dense.
    if (!m_FreeIndices.empty())
    {
        index = m_FreeIndices.back();
        m_FreeIndices.pop_back();
    }
    else
    {
        // m_NextNewIndex is one past the highest index handed out so far, so reaching the capacity
        // means there is no unused slot.
        if ((size_t)m_NextNewIndex == m_Capacity)
            GrowIndexSpace();
        index = m_NextNewIndex++;
    }
    m_Renderers[(size_t)index] = &renderer;
    m_ChainNext[(size_t)index] = -1;
    // A new renderer has no cache yet; the dirty bit makes the next pass build one.
    m_Dirty.Set(index, true);
    m_UpdateOffscreen.Set(index, renderer.GetUpdateWhenOffscreen());
    renderer.SetManagerIndex(index);
    ++m_RendererCount;
    // Comes last because it reads the renderer from its slot and the offscreen bit, both set
    // above.
    UpdateMembership(index);
}

// The comparison with the stored pointer rejects a renderer whose index now belongs to another one
// or to none.
void SkinnedMeshRendererManager::RemoveRenderer(SkinnedMeshRenderer& renderer)
{
    const int index = renderer.GetManagerIndex();
    if (index < 0 || index >= m_NextNewIndex || m_Renderers[(size_t)index] != &renderer)
        return;
    // Must happen while the slot still holds the renderer: DropCache reads it there to switch off
    // the interest in the renderer's transform.
    DropCache(index);
    // The index will be reused, and a leftover bit would pass on to its next owner.
    for (BitSet* set : {&m_Dirty, &m_Visible, &m_UpdateOffscreen, &m_NeedsUpdate, &m_Pending})
        set->Set(index, false);
    m_Renderers[(size_t)index] = nullptr;
    m_FreeIndices.push_back(index);
    --m_RendererCount;
    renderer.SetManagerIndex(-1);
}

// Derives the needs-update bit from its three inputs: visible, updating offscreen, or having a
// root bone set. Code that changes one of them has to call this, or the bit goes stale.
void SkinnedMeshRendererManager::UpdateMembership(int index)
{
    const SkinnedMeshRenderer& renderer = *m_Renderers[(size_t)index];
    m_NeedsUpdate.Set(index, m_Visible.Test(index) || m_UpdateOffscreen.Test(index) || renderer.GetRootBoneID() != 0);
}

void SkinnedMeshRendererManager::MarkDirty(SkinnedMeshRenderer& renderer)
{
    const int index = renderer.GetManagerIndex();
    if (index < 0 || index >= m_NextNewIndex || m_Renderers[(size_t)index] != &renderer)
        return;
    m_Dirty.Set(index, true);
    // Setting the bit alone would not be enough: RebuildCache takes an existing cache for current
    // and merely clears the bit.
    DropCache(index);
}

// For a renderer whose settings changed. Besides dropping the cache it reads the offscreen flag
// again, which MarkDirty does not do.
void SkinnedMeshRendererManager::RefreshRenderer(SkinnedMeshRenderer& renderer)
{
    MarkDirty(renderer);
    const int index = renderer.GetManagerIndex();
    // MarkDirty does not report whether it accepted the renderer, so the check is made again
    // before the slot is used.
    if (index < 0 || m_Renderers[(size_t)index] != &renderer)
        return;
    m_UpdateOffscreen.Set(index, renderer.GetUpdateWhenOffscreen());
    UpdateMembership(index);
}

// Visibility is not part of a cache, so the cache stays and just the membership is worked out
// again.
void SkinnedMeshRendererManager::SetVisible(const SkinnedMeshRenderer& renderer, bool visible)
{
    const int index = renderer.GetManagerIndex();
    if (index < 0 || index >= m_NextNewIndex || m_Renderers[(size_t)index] != &renderer)
        return;
    m_Visible.Set(index, visible);
    UpdateMembership(index);
}

bool SkinnedMeshRendererManager::IsVisible(const SkinnedMeshRenderer& renderer) const
{
    const int index = renderer.GetManagerIndex();
    return index >= 0 && index < m_NextNewIndex && m_Visible.Test(index);
}

bool SkinnedMeshRendererManager::IsDirty(const SkinnedMeshRenderer& renderer) const
{
    const int index = renderer.GetManagerIndex();
    return index >= 0 && index < m_NextNewIndex && m_Dirty.Test(index);
}

bool SkinnedMeshRendererManager::NeedsUpdate(const SkinnedMeshRenderer& renderer) const
{
    const int index = renderer.GetManagerIndex();
    return index >= 0 && index < m_NextNewIndex && m_NeedsUpdate.Test(index);
}

// Fills out in index order. The offscreen flag is asked from the renderer itself, not from the bit
// set. A hidden renderer that needs updates merely because of its root bone is not skinned.
void SkinnedMeshRendererManager::CollectRenderersToSkin(dynamic_array<SkinnedMeshRenderer*>& out) const
{
    out.clear();
    for (int i = 0; i < m_NextNewIndex; ++i)
    {
        SkinnedMeshRenderer* renderer = m_Renderers[(size_t)i];
        if (renderer != nullptr && (m_Visible.Test(i) || renderer->GetUpdateWhenOffscreen()))
            out.push_back(renderer);
    }
}

// [SECTION] Caches
const BoneHierarchyCache* SkinnedMeshRendererManager::GetCache(const SkinnedMeshRenderer& renderer) const
{
    const int index = renderer.GetManagerIndex();
    if (index < 0 || index >= m_NextNewIndex)
        return nullptr;
    // The acquire load pairs with the store in SetCache: a thread that sees the pointer also sees
    // the filled cache behind it. The pointer stays valid until DropCache frees it, so callers
    // must not keep it past that.
    return __atomic_load_n(&m_Caches[(size_t)index], __ATOMIC_ACQUIRE);
}

// Patches the stored bounds without a full rebuild. A dirty index is skipped because RebuildCache
// will read the bounds from the renderer anyway.
void SkinnedMeshRendererManager::UpdateCachedBounds(const SkinnedMeshRenderer& renderer, const AABB& bounds)
{
    const int index = renderer.GetManagerIndex();
    if (index < 0 || index >= m_NextNewIndex || m_Dirty.Test(index))
        return;
    if (BoneHierarchyCache* cache = m_Caches[(size_t)index])
        cache->localBounds = bounds;
}

void SkinnedMeshRendererManager::RebuildDirtyCaches()
{
    if (m_Dirty.count == 0)
        return;
    // Each word is copied into bits first, so the bits that RebuildCache clears in m_Dirty do not
    // disturb the walk. The step bits &= bits - 1 removes the lowest set bit: word 1 with bits 100
    // gives index 32 + 2 = 34. Indices that could not be rebuilt keep their bit and are tried
    // again next time.
    for (size_t w = 0; w < m_Dirty.words.size(); ++w)
        for (uint32_t bits = m_Dirty.words[w]; bits != 0; bits &= bits - 1)
            RebuildCache((int)(w * 32 + (size_t)__builtin_ctz(bits)));
}

void SkinnedMeshRendererManager::SetCache(int index, BoneHierarchyCache* cache)
{
    // The store also has release effect, so whatever was written to the cache before this point is
    // visible to a thread that loads the pointer in GetCache.
    __atomic_store_n(&m_Caches[(size_t)index], cache, __ATOMIC_SEQ_CST);
}

// Different keys can share a bucket, so the key itself is compared. Passing a renderer's own index
// as skip asks whether anybody else uses the same key.
int SkinnedMeshRendererManager::FindChainedKey(int32_t key, int skip) const
{
    for (int i = m_Buckets[SkinnedMeshKeyHash((uint32_t)key) & (kBucketCount - 1)]; i != -1; i = m_ChainNext[(size_t)i])
        if (i != skip && m_Caches[(size_t)i] != nullptr && m_Caches[(size_t)i]->key == key)
            return i;
    return -1;
}

// Builds and publishes the cache for one index. Every early return for a renderer that cannot be
// cached leaves the dirty bit set, and the jobs then hand that renderer to the main thread
// instead.
void SkinnedMeshRendererManager::RebuildCache(int index)
{
    SkinnedMeshRenderer* renderer = m_Renderers[(size_t)index];
    if (renderer == nullptr)
        return;
    // Whatever invalidates a cache also drops it, so one that still exists is current.
    if (m_Caches[(size_t)index] != nullptr)
    {
        m_Dirty.Set(index, false);
        return;
    }
    // Its bounds are still to be computed on the main thread.
    if (renderer->IsAABBDirty())
        return;
    Transform* own = RendererTransform(*renderer);
    Transform* root = renderer->GetActualRootBone();
    if (own == nullptr || root == nullptr)
        return;
    const TransformHierarchyHandle ownHandle = HandleOf(*own);
    const TransformHierarchyHandle rootHandle = HandleOf(*root);
    // The cache stores a single hierarchy pointer plus slot indices, so the renderer, its root and
    // its bones must all live in the same hierarchy.
    if (ownHandle.hierarchy == nullptr || ownHandle.hierarchy != rootHandle.hierarchy)
        return;
    TransformHierarchy& hierarchy = *ownHandle.hierarchy;

    Mesh* mesh = renderer->GetCachedMesh();
    const bool hasWeights = mesh != nullptr && !mesh->GetSharedMeshData().m_Skin.empty();
    const std::vector<PPtr<Transform>>& bones = renderer->GetBones();
    const int boneCount = (int)bones.size();
    // No bone list but a mesh with bind poses: such a cache stores no entries and takes its bounds
    // from the local bounds.
    const bool animatorDriven = bones.empty() && mesh != nullptr && !mesh->GetSharedMeshData().m_BindPose.empty();
    // The counterpart of the first bounds case in UpdateTransformInfo. Without a mesh this can
    // still be true, but then no boxes are stored and the local bounds are used.
    const bool boundsFromBones = renderer->GetUpdateWhenOffscreen() && (mesh == nullptr || hasWeights) && boneCount != 0;

    // Entries: for each bone its not yet numbered ancestors from the top down, then the bone.
    dynamic_array<int32_t> entryOf(kMemTempAlloc);
    // Maps a hierarchy slot to its entry number; 0 means not numbered yet, which works because
    // real transforms get numbers from 1 up.
    entryOf.resize(hierarchy.capacity, 0);
    dynamic_array<int32_t> order(kMemTempAlloc);
    // Entry 0 stands for world space. It gets the identity matrix and acts as parent of the
    // topmost transform.
    order.push_back(0);
    dynamic_array<int32_t> boneEntries(kMemTempAlloc);
    // A missing bone keeps entry 0 and so the identity matrix, the same as BoneWorldMatrices gives
    // it.
    boneEntries.resize((size_t)boneCount, 0);
    dynamic_array<int32_t> path(kMemTempAlloc);
    // Starts at the root bone and moves up until it covers all bones found, so one transform can
    // be watched for changes to any of them.
    int32_t keyIndex = rootHandle.index;
    bool someBoneFound = false;
    for (int b = 0; b < boneCount; ++b)
    {
        Transform* bone = PPtr<Transform>::FromInstanceID(bones[(size_t)b].GetInstanceID()).Get();
        if (bone == nullptr)
            continue;
        const TransformHierarchyHandle handle = HandleOf(*bone);
        if (handle.hierarchy != &hierarchy)
            return;
        path.clear();
        // Climbs until the top or an ancestor that has a number. A bone listed twice yields an
        // empty path and shares its entry.
        for (int32_t s = handle.index; s != -1 && entryOf[(size_t)s] == 0; s = hierarchy.parentIndices[s])
            path.push_back(s);
        // Numbering in reverse puts parents before children. If slot 7 lies under 3 and 3 under 0,
        // bone 7 collects 7, 3, 0 and numbers them 0 as 1, 3 as 2, 7 as 3. A later bone in slot 9
        // under 3 adds just itself as entry 4, with entry 2 as its parent.
        for (size_t k = path.size(); k-- > 0;)
        {
            entryOf[(size_t)path[k]] = (int32_t)order.size();
            order.push_back(path[k]);
        }
        boneEntries[(size_t)b] = entryOf[(size_t)handle.index];
        someBoneFound = true;
        keyIndex = CommonAncestor(hierarchy, keyIndex, handle.index);
    }

    const MinMaxAABB* boneBoxes = nullptr;
    int boxCount = 0;
    if (boundsFromBones && mesh != nullptr)
    {
        // Bone indices that do not fit the renderer's bones, or a box count that differs from the
        // bone count, mean no cache.
        if (!mesh->ValidateBoneIndices(boneCount))
            return;
        const dynamic_array<MinMaxAABB>& all = mesh->GetBonesBounds();
        if ((int)all.size() != boneCount)
            return;
        boneBoxes = all.data();
        // Counted ahead of time because the block is allocated in one piece and just the valid
        // boxes are stored.
        for (int b = 0; b < boneCount; ++b)
            if (IsValidBoneBox(boneBoxes[b]))
                ++boxCount;
    }

    const int entryCount = animatorDriven ? 0 : (int)order.size();
    // Rounds the header up to a multiple of 16; a size of 100 would become 112. The boxes
    // therefore start aligned, and the integer arrays follow them.
    const size_t header = (sizeof(BoneHierarchyCache) + 15) & ~(size_t)15;
    const size_t boxBytes = (size_t)boxCount * sizeof(BoneHierarchyCacheBox);
    // Two arrays per entry (parents and transforms) and one per bone: 5 entries and 3 bones make 5
    // * 2 + 3 = 13 integers.
    const size_t intBytes = ((size_t)entryCount * 2 + (animatorDriven ? 0 : (size_t)boneCount)) * sizeof(int32_t);
    uint8_t* block = static_cast<uint8_t*>(MORVA_MALLOC_ALIGNED(kMemRenderer, header + boxBytes + intBytes, 16));
    if (block == nullptr)
        return;
    // Built in place inside the block, so DropCache has to call the destructor itself and then
    // frees header and arrays with one call.
    BoneHierarchyCache* cache = new (block) BoneHierarchyCache();
    cache->boxes = reinterpret_cast<BoneHierarchyCacheBox*>(block + header);
    cache->entryParents = reinterpret_cast<int32_t*>(block + header + boxBytes);
    cache->entryTransforms = cache->entryParents + entryCount;
    cache->boneEntries = cache->entryTransforms + entryCount;
    cache->animatorDriven = animatorDriven;
    // Must give the same answer as the condition in UpdateTransformInfo, or a renderer would
    // change its matrix when it switches between the cached and uncached paths.
    cache->usesUnscaledMatrix = mesh == nullptr || hasWeights || renderer->GetCloth() != nullptr;
    cache->multiInfluence = renderer->GetBonesPerVertex() != 1;
    cache->someBoneFound = !animatorDriven && someBoneFound;
    cache->boundsFromBones = boundsFromBones;
    // The instance ID of the common ancestor. Renderers whose root and bones meet at the same
    // transform share this key and one interest in it.
    cache->key = hierarchy.transforms[keyIndex]->GetInstanceID();
    cache->hierarchy = &hierarchy;
    cache->rendererIndex = ownHandle.index;
    cache->rootIndex = rootHandle.index;
    cache->entryCount = entryCount;
    cache->boneCount = animatorDriven ? 0 : boneCount;
    cache->boxCount = boxCount;
    // Usable because renderers with dirty bounds were turned away above.
    cache->localBounds = renderer->GetLocalAABB();
    for (int k = 0; k < entryCount; ++k)
    {
        // The topmost transform has parent -1 and is attached to entry 0. Any other parent was
        // numbered earlier, so the stored parent number is lower than k.
        const int32_t parent = k == 0 ? -1 : hierarchy.parentIndices[order[(size_t)k]];
        cache->entryParents[k] = parent == -1 ? 0 : entryOf[(size_t)parent];
        cache->entryTransforms[k] = order[(size_t)k];
    }
    for (int b = 0; b < cache->boneCount; ++b)
        cache->boneEntries[b] = boneEntries[(size_t)b];
    // Packs the valid boxes without gaps while each keeps the entry of its bone. With bones 0, 1,
    // 2 and an open box at 1, boxes 0 and 1 come from bones 0 and 2.
    for (int b = 0, stored = 0; b < boneCount && boneBoxes != nullptr; ++b)
        if (IsValidBoneBox(boneBoxes[b]))
            cache->boxes[stored++] =
                BoneHierarchyCacheBox{boneEntries[(size_t)b], boneBoxes[b].GetCenter(), boneBoxes[b].GetExtent()};
    // Comes after the cache is completely filled, since from here on other threads can load it.
    Publish(index, cache);
    m_Dirty.Set(index, false);
}

// Makes the cache visible, switches on the hierarchy interest and links the index into its key's
// chain. The index must not be in a chain yet; DropCache undoes all three steps.
void SkinnedMeshRendererManager::Publish(int index, BoneHierarchyCache* cache)
{
    SetCache(index, cache);
    // The first cache of a key switches its interest on; the others share it.
    if (FindChainedKey(cache->key, index) == -1)
        SetHierarchyInterest(PPtr<Transform>::FromInstanceID(cache->key).Get(), m_KeySystem, true);
    SetHierarchyInterest(RendererTransform(*m_Renderers[(size_t)index]), m_RendererSystem, true);
    // Taken as a reference so that the assignment below changes the bucket itself; the new index
    // goes in at the front.
    int32_t& head = m_Buckets[SkinnedMeshKeyHash((uint32_t)cache->key) & (kBucketCount - 1)];
    m_ChainNext[(size_t)index] = head;
    head = index;
}

// Unlinks, switches off interest and frees the cache; without one it does nothing, so repeated
// calls are harmless. No job may be using the cache at that time, since its memory is released
// here.
void SkinnedMeshRendererManager::DropCache(int index)
{
    if (index < 0 || (size_t)index >= m_Caches.size())
        return;
    BoneHierarchyCache* cache = m_Caches[(size_t)index];
    if (cache == nullptr)
        return;
    // Walks the links rather than the indices, so that taking out the first element of a bucket
    // and one further down work the same way.
    for (int32_t* link = &m_Buckets[SkinnedMeshKeyHash((uint32_t)cache->key) & (kBucketCount - 1)]; *link != -1;
         link = &m_ChainNext[(size_t)*link])
        if (*link == index)
        {
            *link = m_ChainNext[(size_t)index];
            break;
        }
    m_ChainNext[(size_t)index] = -1;
    // The interest in the key is shared, so it goes off with the last cache that uses it. The
    // transform may no longer exist; a failed lookup is then ignored.
    if (FindChainedKey(cache->key, index) == -1)
        SetHierarchyInterest(PPtr<Transform>::FromInstanceID(cache->key).Get(), m_KeySystem, false);
    if (SkinnedMeshRenderer* renderer = m_Renderers[(size_t)index])
        SetHierarchyInterest(RendererTransform(*renderer), m_RendererSystem, false);
    // The slot is cleared before the memory goes, so later loads see null and not a freed cache.
    SetCache(index, nullptr);
    cache->~BoneHierarchyCache();
    MORVA_FREE(kMemRenderer, cache);
}

// [SECTION] Hierarchy changes
void SkinnedMeshRendererManager::OnRendererTransformsRebuilt(const TransformHierarchyHandle* list, int count)
{
    // The callback has no object of its own and goes through the single manager. The cast below
    // relies on FindSceneRenderer having been asked for skinned renderers.
    SkinnedMeshRendererManager& manager = GetSkinnedMeshRendererManager();
    for (int i = 0; i < count; ++i)
        if (Renderer* renderer = FindSceneRenderer(list[i], kRendererSkinnedMesh))
            manager.MarkDirty(static_cast<SkinnedMeshRenderer&>(*renderer));
}

// A change below a key can move or renumber any of the slots stored in the caches that share it,
// so all caches with that key are dropped and marked dirty.
void SkinnedMeshRendererManager::OnKeyHierarchyChanged(const TransformHierarchyHandle* list, int count)
{
    SkinnedMeshRendererManager& manager = GetSkinnedMeshRendererManager();
    dynamic_array<int32_t> keyed(kMemTempAlloc);
    for (int i = 0; i < count; ++i)
    {
        const Transform* transform = list[i].hierarchy->transforms[list[i].index];
        if (transform == nullptr)
            continue;
        const int32_t key = transform->GetInstanceID();
        // Collected first and dropped afterwards, because DropCache rewrites the very chain this
        // loop walks.
        keyed.clear();
        for (int k = manager.m_Buckets[SkinnedMeshKeyHash((uint32_t)key) & (kBucketCount - 1)]; k != -1;
             k = manager.m_ChainNext[(size_t)k])
            if (manager.m_Caches[(size_t)k] != nullptr && manager.m_Caches[(size_t)k]->key == key)
                keyed.push_back(k);
        for (int32_t index : keyed)
        {
            manager.DropCache(index);
            manager.m_Dirty.Set(index, true);
        }
    }
}

// [SECTION] Transform info
void SkinnedMeshRendererManager::UpdateTransformInfo(SkinnedMeshRenderer& renderer, SkinnedTransformInfo& out)
{
    // The uncached path, which reads the renderer, mesh and bones directly. It can also write the
    // renderer's stored local bounds, so it is used from the main thread, not from the jobs.
    Transform* root = renderer.GetActualRootBone();
    if (root == nullptr)
    {
        out.world = Matrix4x4f::identity;
        out.transformType = 0;
        out.localBounds = out.worldBounds = renderer.GetLocalAABB();
        return;
    }
    const TransformHierarchyHandle rootHandle = HandleOf(*root);
    const Vector3f position = Transform::GetPosition(rootHandle);
    const Quaternionf rotation = Transform::GetRotation(rootHandle);
    const uint32_t classification = Transform::GetTransformType(rootHandle);
    Mesh* mesh = renderer.GetCachedMesh();
    // Holds for a mesh with skin weights and also for no mesh at all; cache->usesUnscaledMatrix
    // starts from the same condition.
    const bool caseA = mesh == nullptr || !mesh->GetSharedMeshData().m_Skin.empty();
    // A cloth simulates in the root's unscaled space: the scale is in its vertices.
    const bool worldIsUnscaled = SetWorldMatrix(caseA || renderer.GetCloth() != nullptr, renderer.GetBonesPerVertex() != 1,
                                                rootHandle, position, rotation, classification, out);
    const int boneCount = (int)renderer.GetBones().size();

    // Offscreen-updating renderers get bounds from the current pose of their bones. If the mesh
    // has no valid box, control falls through to the stored local bounds.
    if (renderer.GetUpdateWhenOffscreen() && caseA && mesh != nullptr && HasBoneBoxesFor(*mesh, boneCount))
    {
        dynamic_array<Matrix4x4f> matrices(kMemTempAlloc);
        BoneWorldMatrices(renderer, matrices);
        MinMaxAABB bounds;
        if (ComputeBoundsFromBoneBoxes(mesh->GetBonesBounds().data(), boneCount, matrices.data(), bounds))
        {
            out.worldBounds = ToAABB(bounds);
            // The world matrix is unscaled in this case, so undoing position and rotation is
            // enough to get matching local bounds.
            InverseTransformAABBByPositionRotation(out.worldBounds, position, rotation, out.localBounds);
            return;
        }
    }
    // RebuildCache refuses a renderer in this state, so its local bounds are settled here first.
    if (renderer.IsAABBDirty())
    {
        if (caseA && boneCount != 0)
        {
            MinMaxAABB bounds;
            if (mesh == nullptr || !HasBoneBoxesFor(*mesh, boneCount))
                renderer.ResetLocalAABB();
            else
            {
                dynamic_array<Matrix4x4f> matrices(kMemTempAlloc);
                BoneWorldMatrices(renderer, matrices);
                // The boxes are wanted in the root's own space, scale removed too, because
                // BoundsFromLocal applies the root's full matrix afterwards.
                const Matrix4x4f worldToLocal = Transform::GetWorldToLocalMatrix(rootHandle);
                for (Matrix4x4f& m : matrices)
                {
                    // The product must be worldToLocal times bone, in that order; multiplying m in
                    // place would reverse it, hence the copy.
                    Matrix4x4f local = worldToLocal;
                    local *= m;
                    m = local;
                }
                // No bone moves a vertex: the mesh's own bounds stand in.
                if (ComputeBoundsFromBoneBoxes(mesh->GetBonesBounds().data(), boneCount, matrices.data(), bounds))
                    renderer.SetLocalAABB(ToAABB(bounds));
                else
                    renderer.SetLocalAABB(renderer.GetMeshLocalBounds());
            }
        }
        else
        {
            // Without bones nothing moves the vertices: the mesh's bounds hold.
            renderer.SetLocalAABB(renderer.GetMeshLocalBounds());
        }
    }
    BoundsFromLocal(renderer.GetLocalAABB(), rootHandle, position, rotation, classification, worldIsUnscaled, out);
}

// The counterpart of UpdateTransformInfo for jobs. It reads the cache and the hierarchy alone,
// without the renderer, mesh or bone lookups, and has to give the same kind of result as the
// uncached path.
void SkinnedMeshRendererManager::UpdateTransformInfoFromCache(const BoneHierarchyCache& cache,
                                                              SkinnedTransformInfo& out)
{
    const TransformHierarchyHandle rootHandle{cache.hierarchy, cache.rootIndex};
    const Vector3f position = Transform::GetPosition(rootHandle);
    const Quaternionf rotation = Transform::GetRotation(rootHandle);
    const uint32_t classification = Transform::GetTransformType(rootHandle);
    const bool worldIsUnscaled = SetWorldMatrix(cache.usesUnscaledMatrix, cache.multiInfluence, rootHandle, position,
                                                rotation, classification, out);
    // Requiring a stored box guarantees that the bounds below are extended at least once.
    if (cache.boundsFromBones && !cache.animatorDriven && cache.boxCount != 0)
    {
        // One forward pass: parents precede their children.
        Matrix4x4f stackMatrices[kStackMatrices];
        // Takes memory only when the entries outgrow the stack array: 31 entries still fit, 32 do
        // not.
        dynamic_array<Matrix4x4f> heapMatrices(kMemTempJobAlloc);
        Matrix4x4f* matrices = stackMatrices;
        if (cache.entryCount > kStackMatrices)
        {
            heapMatrices.resize_without_fill((size_t)cache.entryCount);
            matrices = heapMatrices.data();
        }
        const TransformTRS* local = cache.hierarchy->LocalTransforms();
        // Entry 0 is world space, so the topmost transform's matrix comes out as its own local
        // one.
        matrices[0] = Matrix4x4f::identity;
        for (int k = 1; k < cache.entryCount; ++k)
        {
            const TransformTRS& trs = local[cache.entryTransforms[k]];
            Matrix4x4f own;
            own.SetTRS(trs.t, trs.q, trs.s);
            // Parent matrix times own local matrix. The parent's entry is lower than k, so it is
            // already finished; an entry 4 under entry 2 uses matrices[2].
            matrices[k] = matrices[cache.entryParents[k]];
            matrices[k] *= own;
        }
        MinMaxAABB bounds = OpenBounds();
        for (int b = 0; b < cache.boxCount; ++b)
        {
            AABB moved;
            TransformAABB(AABB(cache.boxes[b].center, cache.boxes[b].extent), matrices[cache.boxes[b].entry], moved);
            Extend(bounds, moved);
        }
        out.worldBounds = ToAABB(bounds);
        // Only caches of renderers with an unscaled matrix get here, so position and rotation
        // suffice for the way back to local space.
        InverseTransformAABBByPositionRotation(out.worldBounds, position, rotation, out.localBounds);
        return;
    }
    BoundsFromLocal(cache.localBounds, rootHandle, position, rotation, classification, worldIsUnscaled, out);
}

// [SECTION] Renderer-updater hooks
struct SkinnedMeshRendererManager::Hooks
{
    // The working record of one pass: made by CreateAll or CreateOne, filled by the jobs, used up
    // and deleted by Finish.
    struct Data
    {
        explicit Data(MemLabelIdentifier label) : queue(label), jobBits(label) {}

        RendererUpdateJobData head;  // first: the updater holds the record by it
        dynamic_array<SkinnedMeshRenderer*> queue;  // for the main thread, sized up front
        // Counts the attempts to queue, which can exceed the queue's size; writer and reader both
        // check against the size as well.
        std::atomic<int> queued{0};
        dynamic_array<uint32_t> jobBits;  // kMaxJobs bit sets over the index space, or none
        // Words per bit set. Zero means this pass does not track pending renderers, and Job and
        // Finish then leave the bits alone.
        size_t words = 0;
    };

    // Lives on the stack of Finish, which waits for the range jobs before leaving its scope.
    struct RangeContext
    {
        Data* data;
        const int32_t* indices;
        JobRange ranges[kMaxJobRanges];
    };

    static void Register()
    {
        RendererUpdater& updater = GetRendererUpdater();
        updater.RegisterRendererType(kRendererSkinnedMesh, &Job, &CreateAll, &CreateOne, &Finish);
        updater.SetFrameHook(kRendererSkinnedMesh, &Prepare);
    }

    // Whatever needs updates is refreshed by this frame's pass even when its transform did
    // not change: its bones may have moved.
    static void Prepare(RendererScene&, int32_t)
    {
        SkinnedMeshRendererManager& manager = GetSkinnedMeshRendererManager();
        if (manager.m_NeedsUpdate.count == 0)
            return;
        // The words are merged directly, past BitSet::Set, so the count has to be worked out anew
        // from the bits.
        manager.m_Pending.count = 0;
        for (size_t w = 0; w < manager.m_Pending.words.size(); ++w)
        {
            manager.m_Pending.words[w] |= manager.m_NeedsUpdate.words[w];
            manager.m_Pending.count += (uint32_t)__builtin_popcount(manager.m_Pending.words[w]);
        }
    }

    // Tracking allocates one bit set per job slot, back to back. With 2 words per set, job 3
    // starts at word 6, so jobs can mark renderers without atomic writes.
    static Data* MakeData(RendererScene& scene, MemLabelIdentifier label, size_t queueSize, bool tracking)
    {
        Data* data = MORVA_NEW(Data, label)(label);
        data->head.sceneBounds = scene.GetBoundsArray();
        data->head.frameStamp = -1;
        data->queue.resize(queueSize, nullptr);
        if (tracking)
        {
            data->words = GetSkinnedMeshRendererManager().m_Pending.words.size();
            data->jobBits.resize(data->words * kMaxJobs, 0u);
        }
        return data;
    }

    static RendererUpdateJobData* CreateAll(RendererScene& scene, MemLabelIdentifier label)
    {
        // Dirty caches are rebuilt before any job starts, so the jobs only read them.
        SkinnedMeshRendererManager& manager = GetSkinnedMeshRendererManager();
        manager.RebuildDirtyCaches();
        // Any renderer the jobs are given may turn out dirty or unregistered.
        return &MakeData(scene, label, manager.m_RendererCount + 1, manager.m_Pending.count != 0)->head;
    }

    // Refreshes a single renderer: one queue slot is enough, and without tracking the pending set
    // is left for the full pass.
    static RendererUpdateJobData* CreateOne(RendererScene& scene, Renderer& renderer, MemLabelIdentifier label)
    {
        SkinnedMeshRendererManager& manager = GetSkinnedMeshRendererManager();
        const int index = static_cast<SkinnedMeshRenderer&>(renderer).GetManagerIndex();
        if (index >= 0 && index < manager.m_NextNewIndex && manager.m_Dirty.Test(index))
            manager.RebuildCache(index);
        return &MakeData(scene, label, 1, false)->head;
    }

    // Both the cached and the main-thread path end here. An update tag of -1 skips the buffer
    // swap, and a tag equal to the frame stamp keeps a second refresh in the same frame from
    // swapping again.
    static void Store(const RendererUpdateJobData& head, SkinnedMeshRenderer& renderer, const SkinnedTransformInfo& info)
    {
        // The first refresh of a motion frame: last frame's vertices become the previous ones.
        if (renderer.GetUpdateTag() != head.frameStamp && renderer.GetUpdateTag() != -1)
            renderer.SwapSkinnedBuffersForMotion();
        StoreRendererTransformInfo(head, renderer, info.world, info.transformType, info.localBounds);
        renderer.GetTransformCache().worldAABB = info.worldBounds;
        // The array is indexed by scene handle, which is used only while the renderer is in the
        // scene.
        if (head.sceneBounds != nullptr && renderer.IsInScene())
            head.sceneBounds[renderer.GetSceneHandle()] = info.worldBounds;
    }

    static void UpdateFromCache(const RendererUpdateJobData& head, SkinnedMeshRenderer& renderer,
                                const BoneHierarchyCache& cache)
    {
        SkinnedTransformInfo info;
        UpdateTransformInfoFromCache(cache, info);
        Store(head, renderer, info);
    }

    static void UpdateOnMainThread(const RendererUpdateJobData& head, SkinnedMeshRenderer& renderer)
    {
        SkinnedTransformInfo info;
        UpdateTransformInfo(renderer, info);
        Store(head, renderer, info);
    }

    // Can run in parallel for separate parts of the access list. What jobs share for writing is
    // the atomic queue counter; bits go to the job's own set, and renderers are written through
    // their own handles.
    static void Job(RendererUpdateJobData* record, int jobIndex, const TransformHierarchyHandle* accesses, int count)
    {
        Data& data = *reinterpret_cast<Data*>(record);
        const SkinnedMeshRendererManager& manager = GetSkinnedMeshRendererManager();
        uint32_t* bits = data.words != 0 ? data.jobBits.data() + (size_t)(jobIndex % kMaxJobs) * data.words : nullptr;
        for (int i = 0; i < count; ++i)
        {
            Renderer* found = FindSceneRenderer(accesses[i], kRendererSkinnedMesh);
            if (found == nullptr)
                continue;
            SkinnedMeshRenderer& renderer = static_cast<SkinnedMeshRenderer&>(*found);
            const int index = renderer.GetManagerIndex();
            const bool registered = index >= 0 && index < manager.m_NextNewIndex;
            const BoneHierarchyCache* cache = registered ? manager.GetCache(renderer) : nullptr;
            // An unregistered renderer has a null cache here, which stops the test before its
            // index could be used on the dirty bits.
            if (cache == nullptr || manager.m_Dirty.Test(index))
            {
                // fetch_add hands out distinct slots, so no two jobs write the same queue element;
                // relaxed order is enough for that.
                const int slot = data.queued.fetch_add(1, std::memory_order_relaxed);
                if ((size_t)slot < data.queue.size())
                    data.queue[(size_t)slot] = &renderer;
            }
            else
            {
                UpdateFromCache(data.head, renderer, *cache);
            }
            // Queued renderers are marked too. Finish refreshes them from the queue, so they must
            // not appear again among the pending ones.
            if (bits != nullptr && registered)
                bits[index >> 5] |= 1u << (index & 31);
        }
    }

    // Uses the slot and cache without checks, because Finish passes in only indices with a
    // renderer and a clean cache.
    static void RangeJob(void* userData, unsigned rangeIndex)
    {
        const RangeContext& context = *static_cast<const RangeContext*>(userData);
        const JobRange& range = context.ranges[rangeIndex];
        const SkinnedMeshRendererManager& manager = GetSkinnedMeshRendererManager();
        for (uint64_t i = range.firstItem; i < range.firstItem + range.itemCount; ++i)
        {
            SkinnedMeshRenderer& renderer = *manager.m_Renderers[(size_t)context.indices[i]];
            UpdateFromCache(context.data->head, renderer, *manager.GetCache(renderer));
        }
    }

    // Three steps: queued renderers, then pending ones no job touched, then the record is freed.
    static void Finish(RendererUpdateJobData* record, MemLabelIdentifier label)
    {
        Data* data = reinterpret_cast<Data*>(record);
        SkinnedMeshRendererManager& manager = GetSkinnedMeshRendererManager();
        const size_t queued = (size_t)data->queued.load();
        for (size_t i = 0; i < queued && i < data->queue.size(); ++i)
            UpdateOnMainThread(data->head, *data->queue[i]);

        if (data->words != 0)
        {
            // What no job refreshed this pass, refreshed now.
            dynamic_array<int32_t> onJobs(kMemTempJobAlloc);
            dynamic_array<SkinnedMeshRenderer*> onMain(kMemTempAlloc);
            for (size_t w = 0; w < data->words; ++w)
            {
                // Removes whatever any job marked. Pending bits 1110 with job bits 0010 and 1000
                // leave 0100, that is index w * 32 + 2.
                uint32_t remaining = manager.m_Pending.words[w];
                for (int j = 0; j < kMaxJobs; ++j)
                    remaining &= ~data->jobBits[(size_t)j * data->words + w];
                // Cleared as a whole, so pending work does not carry over into the next pass, not
                // even for indices without a renderer.
                manager.m_Pending.words[w] = 0;
                for (; remaining != 0; remaining &= remaining - 1)
                {
                    const int index = (int)(w * 32 + (size_t)__builtin_ctz(remaining));
                    SkinnedMeshRenderer* renderer = manager.m_Renderers[(size_t)index];
                    if (renderer == nullptr)
                        continue;
                    // The same split as in Job: without a clean cache the renderer needs the
                    // uncached path.
                    if (manager.m_Dirty.Test(index) || manager.m_Caches[(size_t)index] == nullptr)
                        onMain.push_back(renderer);
                    else
                        onJobs.push_back(index);
                }
            }
            manager.m_Pending.count = 0;
            // Done before the range jobs start, since this path may ensure hierarchies and write
            // bounds while the jobs only read hierarchies.
            for (SkinnedMeshRenderer* renderer : onMain)
                UpdateOnMainThread(data->head, *renderer);
            if (!onJobs.empty())
            {
                RangeContext context;
                context.data = data;
                context.indices = onJobs.data();
                const int ranges = ConfigureJobRanges(context.ranges, (int)onJobs.size(), 1);
                // A single range, or no job queue, is run directly on this thread.
                if (GetJobQueue() != nullptr && ranges > 1)
                {
                    JobFence fence;
                    ScheduleJobForEach(fence, &RangeJob, &context, ranges);
                    // The jobs read context and onJobs from this stack frame, so the wait cannot
                    // be moved past this scope.
                    SyncFence(fence);
                }
                else
                {
                    for (int r = 0; r < ranges; ++r)
                        RangeJob(&context, (unsigned)r);
                }
            }
        }
        MORVA_DELETE(data, label);
    }
};

// [SECTION] Start-up
void SkinnedMeshRendererManager::Initialize()
{
    // Registration with the dispatcher is skipped when there is none, and the -1 checks keep a
    // second call from registering the systems twice.
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
    {
        if (m_RendererSystem == -1)
            m_RendererSystem =
                dispatch->RegisterSystem(TransformHierarchyChangeDispatch::kEventRebuilt, &OnRendererTransformsRebuilt);
        // Watches for more kinds of change than the renderer system, because caches hold a raw
        // hierarchy pointer and slot numbers that are stale after a reparenting or destruction.
        if (m_KeySystem == -1)
            m_KeySystem = dispatch->RegisterSystem(TransformHierarchyChangeDispatch::kEventRebuilt |
                                                       TransformHierarchyChangeDispatch::kEventChildrenChanged |
                                                       TransformHierarchyChangeDispatch::kEventReparented |
                                                       TransformHierarchyChangeDispatch::kEventWillDestroy,
                                                   &OnKeyHierarchyChanged);
    }
    Hooks::Register();
}

// [SECTION] Skinning phase
void UpdateSkinnedMeshes()
{
    UpdateSkinnedMeshes(false, nullptr);
}

// The two passes split renderers by whether they have a cloth, so each renderer belongs to one of
// them. skinnedOut is optional and receives those for which a record was obtained.
void UpdateSkinnedMeshes(bool clothPass, dynamic_array<SkinnedMeshRenderer*>* skinnedOut)
{
    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    GetSkinnedMeshRendererManager().CollectRenderersToSkin(renderers);
    dynamic_array<SkinnedMeshRenderer*> skinned(kMemTempAlloc);
    skinned.reserve(renderers.size());
    if (clothPass)
    {
        // On this thread a renderer without a prepared record gets one now.
        for (SkinnedMeshRenderer* renderer : renderers)
            if (renderer->GetCloth() != nullptr && renderer->GetCachedMesh() != nullptr)
            {
                // Taken out, made if missing, and put back, because SkinClothRenderers takes the
                // record from the renderer again.
                SkinMeshInfo* record = renderer->TakeClothRecord();
                if (record == nullptr)
                    record = PrepareSkin(*renderer, kSkinNoOutputBuffer | kSkinIntoCPUArray);
                renderer->SetClothRecord(record);
                if (record != nullptr)
                    skinned.push_back(renderer);
            }
        SkinClothRenderers(skinned.data(), skinned.size());
    }
    else
    {
        // records and skinned are filled together, so element i of both belongs to the same
        // renderer; one size is passed for both.
        dynamic_array<SkinMeshInfo*> records(kMemTempAlloc);
        records.reserve(renderers.size());
        for (SkinnedMeshRenderer* renderer : renderers)
            if (renderer->GetCloth() == nullptr)
                if (SkinMeshInfo* info = PrepareSkin(*renderer, kSkinAllowGPU))
                {
                    records.push_back(info);
                    skinned.push_back(renderer);
                }
        RenderSkinnedMeshes(skinned.data(), records.data(), records.size());
    }
    if (skinnedOut != nullptr)
    {
        // Earlier contents are discarded, so the caller gets this pass's renderers alone.
        skinnedOut->clear();
        for (SkinnedMeshRenderer* renderer : skinned)
            skinnedOut->push_back(renderer);
    }
}

// Prepares the cloth records and lists the renderers, in the form SkinClothRenderers takes.
void CollectClothRenderers(dynamic_array<SkinnedMeshRenderer*>& out)
{
    out.clear();
    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    GetSkinnedMeshRendererManager().CollectRenderersToSkin(renderers);
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        if (renderer->GetCloth() == nullptr)
            continue;
        PrepareClothSkinning(*renderer);
        // Cloth and mesh are asked after the preparation, so the list reflects the state it leaves
        // behind.
        if (renderer->GetCloth() != nullptr && renderer->GetCachedMesh() != nullptr)
            out.push_back(renderer);
    }
}

// Consumes the record of each renderer: it is taken, skinned, handed to the cloth and released. A
// renderer without one just has its cloth records freed.
void SkinClothRenderers(SkinnedMeshRenderer* const* renderers, size_t count)
{
    dynamic_array<SkinMeshInfo*> records(kMemTempJobAlloc);
    dynamic_array<SkinnedMeshRenderer*> skinned(kMemTempJobAlloc);
    records.reserve(count);
    skinned.reserve(count);
    // Only the records prepared on the main thread: the job reads no transform itself.
    for (size_t i = 0; i < count; ++i)
        if (SkinMeshInfo* info = renderers[i]->TakeClothRecord())
        {
            records.push_back(info);
            skinned.push_back(renderers[i]);
        }
        else
            renderers[i]->FreeClothRecords();
    dynamic_array<JobFence> fences(kMemTempJobAlloc);
    // Sized up front, so the fences stay in place while jobs are scheduled against them. All jobs
    // are started before the first wait, which lets them run side by side.
    fences.resize(records.size(), JobFence());
    for (size_t i = 0; i < records.size(); ++i)
    {
        // The skinned vertices are still read after the job ends, so the job must not release the
        // record; the loop below does that.
        records[i]->releaseAfterSkinning = false;
        ScheduleJob(fences[i], &SkinMeshUploadJob, records[i]);
    }
    for (size_t i = 0; i < records.size(); ++i)
    {
        // The order matters: wait for the vertices, hand them over, and only then release the
        // record that holds them.
        SyncFence(fences[i]);
        HandSkinnedVerticesToCloth(*skinned[i], *records[i], false);
        ReleaseSkinMeshInfo(records[i]);
        skinned[i]->FreeClothRecords();
    }
}

void UploadClothRenderers(SkinnedMeshRenderer* const* renderers, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        UploadClothVertices(*renderers[i]);
}

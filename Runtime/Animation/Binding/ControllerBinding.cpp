/*
 * Connects a clip set's curves to the transforms and objects they animate, and moves values
 * between these and a value set. Both create functions resolve curve paths, may trim trailing
 * constant curves, allocate the binding, bind float and PPtr curves, and fill a new value set with
 * defaults. One keeps a record per transform curve; the other works through the avatar's nodes
 * instead. Transform values are found by counting curves of a kind, so record order and kinds must
 * not change. Targets hold events that point at the binding, so DestroyControllerBinding removes
 * these before it frees the memory.
 */
#include "Runtime/Animation/Binding/ControllerBinding.h"

#include <math.h>
#include <algorithm>
#include <string.h>

#include "Runtime/Animation/Avatar/AvatarBindings.h"
#include "Runtime/Animation/Binding/GenericBindingCache.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ClipBindingSet.h"
#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
    enum : int32_t
    {
        kSlotPosition = 0,
        kSlotRotation = 1,
        kSlotScale = 2,
        // Also the stride of the skeleton map: a node's three slots lie next to each other, at
        // node * 3 + slot.
        kSlotsPerNode = 3,
    };
    enum : size_t { kBindingBlockAlignment = 64 };
    enum : uint32_t { kExtraChangeAnimatePhysics = 64 };

    constexpr float kConstantCurveTolerance = 0.00001f;
    constexpr float kRadiansToDegrees = 57.295776f;

    // The value list and skeleton map slot a transform kind writes.
    int32_t SlotOfKind(uint32_t kind)
    {
        switch (kind)
        {
            case kTransformCurvePosition: return kSlotPosition;
            case kTransformCurveScale: return kSlotScale;
            // Quaternion and Euler curves share a slot and therefore one running count, because
            // both are stored as quaternions in the same value list.
            case kTransformCurveRotation:
            case kTransformCurveEuler: return kSlotRotation;
            default: return -1;
        }
    }

    // Running indices per slot, advanced for every curve of the kind.
    struct RunningIndices
    {
        int32_t next[kSlotsPerNode] = {0, 0, 0};
        // Kinds position, rotation, position, Euler give 0, 0, 1, 1. Each pass over the curves
        // needs a fresh instance and must call this for every curve, also for one it then skips;
        // otherwise all later curves of that slot would read a neighbour's value. An unknown kind
        // gives -1 and advances nothing.
        int32_t Take(uint32_t kind)
        {
            const int32_t slot = SlotOfKind(kind);
            return slot < 0 ? -1 : next[slot]++;
        }
    };

    // Works for powers of two only: 70 aligned to 64 gives 133 with the low six bits cleared,
    // which is 128.
    size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

    const kinetra::Skeleton* BindingSkeleton(const kinetra::AvatarConstant& avatar) { return avatar.m_AvatarSkeleton.Get(); }

    bool IsHumanAvatar(const kinetra::AvatarConstant& avatar)
    {
        const kinetra::Human* human = avatar.m_Human.Get();
        // A human whose skeleton has no nodes counts as no human, so its curves are bound like
        // those of a generic avatar.
        return human != nullptr && !human->m_Skeleton.IsNull() && human->m_Skeleton->m_Count != 0;
    }

    bool IsHumanBone(const kinetra::AvatarConstant& avatar, int32_t node)
    {
        // The reverse index array has an entry per avatar node, -1 where the node is not part of
        // the human skeleton. Nodes past its end count as not human.
        return node >= 0 && (uint32_t)node < avatar.m_HumanSkeletonReverseIndexCount &&
               avatar.m_HumanSkeletonReverseIndexArray[(uint32_t)node] != -1;
    }

    int32_t FindNodeByPath(const kinetra::AvatarConstant& avatar, uint32_t path)
    {
        const kinetra::Skeleton* skeleton = BindingSkeleton(avatar);
        return skeleton != nullptr ? kinetra::FindSkeletonNode(*skeleton, path) : -1;
    }

    // The hierarchy records by path hash: binary search for the first record of a hash.
    class PathIndex
    {
    public:
        explicit PathIndex(const dynamic_array<TransformPathRecord>& records) : m_Entries(kMemTempAlloc)
        {
            m_Entries.resize_without_fill(records.size());
            for (size_t i = 0; i < records.size(); ++i)
                m_Entries[i] = Entry{records[i].pathID, (int32_t)i};
            std::sort(m_Entries.begin(), m_Entries.end(), [](const Entry& a, const Entry& b) {
                // Equal hashes are ordered by record number, which is what lets the lower bound in
                // Find land on the earliest record in walk order.
                return a.path != b.path ? a.path < b.path : a.record < b.record;
            });
        }
        // The first record (in walk order) with the hash, -1 when none.
        int32_t Find(uint32_t path) const
        {
            const Entry* found = std::lower_bound(m_Entries.begin(), m_Entries.end(), path,
                                                  [](const Entry& e, uint32_t p) { return e.path < p; });
            return found != m_Entries.end() && found->path == path ? found->record : -1;
        }

    private:
        struct Entry
        {
            uint32_t path;
            int32_t record;
        };
        dynamic_array<Entry> m_Entries;
    };

    // Linear search, used for generic curves when the avatar's node is known but not its
    // transform. Gives the first record with the index, or -1.
    int32_t FindRecordByIndex(const dynamic_array<TransformPathRecord>& records, int32_t index)
    {
        for (size_t i = 0; i < records.size(); ++i)
        {
            if (records[i].index == index)
                return (int32_t)i;
        }
        return -1;
    }

    // Components of a curve's current value: 3 (position, scale, Euler degrees) or 4.
    int32_t CurrentValue(uint32_t kind, const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale,
                         float out[4])
    {
        switch (kind)
        {
            case kTransformCurvePosition: out[0] = position.x; out[1] = position.y; out[2] = position.z; return 3;
            case kTransformCurveScale: out[0] = scale.x; out[1] = scale.y; out[2] = scale.z; return 3;
            case kTransformCurveRotation:
                out[0] = rotation.x; out[1] = rotation.y; out[2] = rotation.z; out[3] = rotation.w;
                return 4;
            case kTransformCurveEuler:
            {
                // Euler curves hold degrees while the conversion gives radians, so the result is
                // scaled before it is compared with the curve's constants.
                const Vector3f euler = QuaternionToEuler(rotation, kRotationOrderZXY);
                out[0] = euler.x * kRadiansToDegrees;
                out[1] = euler.y * kRadiansToDegrees;
                out[2] = euler.z * kRadiansToDegrees;
                return 3;
            }
            default: return 0;
        }
    }

    // The kept transform curve count: trailing constant curves that hold their constant are
    // dropped. current(i, out) gives curve i's value components, or 0 when it has no target.
    template<class CurrentOf>
    int64_t TrimConstantCurves(const kinetra::ClipBindingSet& set, CurrentOf current)
    {
        // Only curves from the first constant one onwards can go. With 7 curves, the first
        // constant one at 4, and only curve 5 differing from its target, kept becomes 6: curve 6
        // is dropped, while curve 4 stays although it matches, because the kept curves must remain
        // an unbroken run from the start.
        const int64_t start = set.m_FirstConstantTransform;
        int64_t kept = start;
        int64_t offset = 0;
        for (int64_t i = start; i < set.m_TransformBindingCount; ++i)
        {
            const int32_t n = kinetra::GetTransformCurveCount(set.m_TransformBindings[i].m_Attribute);
            const int64_t at = offset;
            // The offset moves on before any check, since a skipped curve still takes up its n
            // constants; otherwise the curves after it would be compared with the wrong numbers.
            offset += n;
            float value[4];
            const int32_t components = current(i, value);
            // A curve without a target, with a different component count or with constants past
            // the end gives no reason to keep it. It still stays if a later curve has to be kept.
            if (components == 0 || components != n || at + n > set.m_ConstantValueCount)
                continue;
            for (int32_t c = 0; c < n; ++c)
            {
                // Components are compared one by one, so a rotation stored as the negated
                // quaternion counts as different and its curve is kept.
                if (fabsf(value[c] - set.m_ConstantValues[at + c]) > kConstantCurveTolerance)
                {
                    kept = i + 1;
                    break;
                }
            }
        }
        return kept;
    }

    // [SECTION] Watching targets
    void ClearRecordsOf(BoundCurve* records, uint32_t count, const Object* target)
    {
        // Goes through all records, because one object can be the target of several curves. Float
        // and PPtr values are found by the record's own position, so a whole record can be reset
        // without shifting the others.
        for (uint32_t i = 0; i < count; ++i)
        {
            if (records[i].target == target)
                records[i] = BoundCurve();
        }
    }

    void OnBindingTargetEvent(void* userData, Object* object, int eventKind)
    {
        if (eventKind != kObjectEventWillDestroy)
            return;
        // The user data is the binding given to AddEvent in WatchTargets, so the binding must not
        // be freed while a target still has this event.
        ControllerBinding* binding = static_cast<ControllerBinding*>(userData);
        // A transform record keeps its kind: the later records of the kind find their
        // values by counting it.
        for (uint32_t i = 0; i < binding->transformBindingCount; ++i)
        {
            if (binding->transformBindings[i].target == object)
                binding->transformBindings[i].target = nullptr;
        }
        ClearRecordsOf(binding->floatBindings, binding->floatBindingCount, object);
        ClearRecordsOf(binding->pptrBindings, binding->pptrBindingCount, object);
    }

    template<class Visit>
    void ForEachRecord(ControllerBinding& binding, Visit visit)
    {
        for (uint32_t i = 0; i < binding.transformBindingCount; ++i)
            visit(binding.transformBindings[i]);
        for (uint32_t i = 0; i < binding.floatBindingCount; ++i)
            visit(binding.floatBindings[i]);
        for (uint32_t i = 0; i < binding.pptrBindingCount; ++i)
            visit(binding.pptrBindings[i]);
    }

    void WatchTargets(ControllerBinding& binding)
    {
        ForEachRecord(binding, [&binding](BoundCurve& record) {
            // An object animated by several curves gets one registration only; the handler then
            // clears all of its records at once.
            if (record.target != nullptr && !record.target->HasEvent(OnBindingTargetEvent, &binding))
                record.target->AddEvent(OnBindingTargetEvent, &binding);
        });
    }

    // [SECTION] Creation
    ControllerBinding* AllocateBinding(uint32_t transformCount, uint32_t floatCount, uint32_t pptrCount,
                                       uint32_t scaleDrivenCount, kinetra::memory::Allocator& allocator)
    {
        // One block holds the binding, its transform, float and PPtr records, and last the
        // scale-driven flags, which are single bytes and need no alignment. With 2 transform and 1
        // float records, the floats start 2 records after the transforms and the PPtr records 1
        // record later. A single Deallocate thus frees the arrays too, but not the value set,
        // which is allocated separately.
        const size_t transformsAt = AlignUp(sizeof(ControllerBinding), alignof(BoundCurve));
        const size_t floatsAt = transformsAt + sizeof(BoundCurve) * transformCount;
        const size_t pptrsAt = floatsAt + sizeof(BoundCurve) * floatCount;
        const size_t flagsAt = pptrsAt + sizeof(BoundCurve) * pptrCount;
        const size_t total = flagsAt + scaleDrivenCount;
        uint8_t* block = static_cast<uint8_t*>(allocator.Allocate(total, kBindingBlockAlignment));
        if (block == nullptr)
            return nullptr;
        // Zeroing gives every record a null target, clears the change mask and flags, and leaves
        // the value set null until CreateValueSet runs.
        memset(block, 0, total);
        ControllerBinding* binding = reinterpret_cast<ControllerBinding*>(block);
        binding->transformBindingCount = transformCount;
        binding->transformBindings = transformCount != 0 ? reinterpret_cast<BoundCurve*>(block + transformsAt) : nullptr;
        binding->floatBindingCount = floatCount;
        binding->floatBindings = floatCount != 0 ? reinterpret_cast<BoundCurve*>(block + floatsAt) : nullptr;
        binding->pptrBindingCount = pptrCount;
        binding->pptrBindings = pptrCount != 0 ? reinterpret_cast<BoundCurve*>(block + pptrsAt) : nullptr;
        binding->scaleDrivenCount = scaleDrivenCount;
        binding->scaleDriven = scaleDrivenCount != 0 ? block + flagsAt : nullptr;
        // Index 0 is a valid value index, so "no root curve" has to be -1 instead of the zero left
        // by the fill.
        binding->rootPositionIndex = -1;
        binding->rootRotationIndex = -1;
        binding->rootScaleIndex = -1;
        return binding;
    }

    // The value set for the kept curves: the value constant without the dropped transforms.
    bool CreateValueSet(ControllerBinding& binding, const kinetra::ClipBindingSet& set, int64_t kept,
                        const kinetra::AvatarConstant& avatar, kinetra::memory::Allocator& allocator)
    {
        const kinetra::ClipSetBindings* inner = set.m_ClipBindings;
        if (inner == nullptr || inner->m_Values == nullptr)
            return false;
        const int64_t dropped = set.m_TransformBindingCount - kept;
        // The value constant counts all curves, including the dropped ones. With 50 values and 20
        // transform curves of which 15 are kept, the set is made for 45.
        const int64_t count = (int64_t)inner->m_Values->m_Count - dropped;
        binding.valueSet = CreateSkeletonValueOutput(inner, *inner->m_Values, count > 0 ? (uint32_t)count : 0u,
                                                     avatar.m_AvatarSkeleton, allocator);
        return binding.valueSet != nullptr;
    }

    // Each kept curve's running index in its node's slot; node(i) gives curve i's node or -1.
    template<class NodeOf>
    void FillSkeletonMap(ControllerBinding& binding, const kinetra::ClipBindingSet& set, int64_t kept,
                         const kinetra::AvatarConstant& avatar, NodeOf node)
    {
        const kinetra::Skeleton* skeleton = BindingSkeleton(avatar);
        int32_t* map = binding.valueSet->nodeValueIndices;
        RunningIndices running;
        for (int64_t i = 0; i < kept; ++i)
        {
            const uint32_t kind = set.m_TransformBindings[i].m_Attribute;
            // Taken before the checks below, so that a curve without a node still uses up its
            // index.
            const int32_t index = running.Take(kind);
            const int32_t n = node(i);
            if (index < 0 || n < 0 || map == nullptr || skeleton == nullptr || (uint32_t)n >= skeleton->m_Count)
                continue;
            // A rotation curve on node 4 writes entry 4 * 3 + 1 = 13. If two curves share a node
            // and slot, the later one wins.
            map[n * kSlotsPerNode + SlotOfKind(kind)] = index;
        }
    }

    // The lookup is passed in because the two create functions find transforms differently, by
    // path hash or through the avatar's nodes. A curve whose path leads to no transform keeps its
    // zeroed record, and without a cache all of them do.
    void BindGenericCurves(ControllerBinding& binding, const kinetra::ClipBindingSet& set,
                           Transform* (*transformFor)(const void* context, uint32_t path), const void* context)
    {
        GenericBindingCache* cache = GetGenericBindingCache();
        if (cache == nullptr)
            return;
        for (uint32_t i = 0; i < binding.floatBindingCount; ++i)
        {
            if (Transform* transform = transformFor(context, set.m_FloatBindings[i].path))
                cache->BindFloatCurve(set.m_FloatBindings[i], *transform, binding.floatBindings[i]);
        }
        for (uint32_t i = 0; i < binding.pptrBindingCount; ++i)
        {
            if (Transform* transform = transformFor(context, set.m_PPtrBindings[i].path))
                cache->BindPPtrCurve(set.m_PPtrBindings[i], *transform, binding.pptrBindings[i]);
        }
    }

    // Reads the present value of each bound target into the value set, so that a value no clip has
    // written yet equals what the object already has. Unbound curves keep the value already in the
    // set.
    void ReadGenericDefaults(const ControllerBinding& binding, kinetra::ValueArray& values)
    {
        for (uint32_t i = 0; i < binding.floatBindingCount && i < values.m_FloatCount; ++i)
        {
            if (binding.floatBindings[i].kind != kBoundNone)
                values.m_FloatValues[i] = GetBoundFloatValue(binding.floatBindings[i]);
        }
        for (uint32_t i = 0; i < binding.pptrBindingCount && i < values.m_IntCount; ++i)
        {
            if (binding.pptrBindings[i].kind != kBoundNone)
                values.m_IntValues[i] = GetBoundPPtrValue(binding.pptrBindings[i]);
        }
    }

    void StoreTransformValue(kinetra::ValueArray& values, int32_t slot, int32_t index, const Vector3f& position,
                             const Quaternionf& rotation, const Vector3f& scale)
    {
        // Map entries of slots without a curve come in as a negative index. Indices past the value
        // list are ignored as well.
        if (index < 0)
            return;
        if (slot == kSlotPosition && (uint32_t)index < values.m_PositionCount)
            values.m_PositionValues[(uint32_t)index] = kinetra::float4(position.x, position.y, position.z, 0.0f);
        else if (slot == kSlotRotation && (uint32_t)index < values.m_QuaternionCount)
            values.m_QuaternionValues[(uint32_t)index] = kinetra::float4(rotation.x, rotation.y, rotation.z, rotation.w);
        else if (slot == kSlotScale && (uint32_t)index < values.m_ScaleCount)
            values.m_ScaleValues[(uint32_t)index] = kinetra::float4(scale.x, scale.y, scale.z, 0.0f);
    }

    Vector3f ToVector(const kinetra::float4& v) { return Vector3f(v.x, v.y, v.z); }
    Vector3f ToVector(const kinetra::float3& v) { return Vector3f(v.x, v.y, v.z); }
    Quaternionf ToQuaternion(const kinetra::float4& q) { return Quaternionf(q.x, q.y, q.z, q.w); }

    // The node's transform in the avatar's stored pose, used in place of a live transform when the
    // hierarchy is not there. Null when the avatar has no pose or the node lies outside it.
    const kinetra::xform* AvatarPoseNode(const kinetra::AvatarConstant& avatar, int32_t node)
    {
        const kinetra::SkeletonPose* pose = avatar.m_AvatarSkeletonPose.Get();
        if (pose == nullptr || node < 0 || (uint32_t)node >= pose->m_Count)
            return nullptr;
        return &pose->m_X[(uint32_t)node];
    }

    struct HierarchyContext
    {
        const dynamic_array<TransformPathRecord>* records;
        // Read by TransformByPath only; it may be null when TransformByNode does the lookup, which
        // uses the avatar instead.
        const PathIndex* byPath;
        const kinetra::AvatarConstant* avatar;
    };

    Transform* TransformByPath(const void* context, uint32_t path)
    {
        const HierarchyContext& c = *static_cast<const HierarchyContext*>(context);
        const int32_t record = c.byPath->Find(path);
        return record >= 0 ? (*c.records)[(size_t)record].transform : nullptr;
    }

    // Goes from path to avatar node and from there to the record with that node index, so a path
    // the avatar does not know finds nothing even if a transform of that name exists.
    Transform* TransformByNode(const void* context, uint32_t path)
    {
        const HierarchyContext& c = *static_cast<const HierarchyContext*>(context);
        const int32_t node = FindNodeByPath(*c.avatar, path);
        if (node < 0)
            return nullptr;
        const int32_t record = FindRecordByIndex(*c.records, node);
        return record >= 0 ? (*c.records)[(size_t)record].transform : nullptr;
    }

    // For failures before WatchTargets has run: it removes no events, so a binding that is already
    // watched must go through DestroyControllerBinding.
    ControllerBinding* Abandon(ControllerBinding* binding, kinetra::memory::Allocator& allocator)
    {
        DestroySkeletonValueOutput(binding->valueSet, allocator);
        allocator.Deallocate(binding);
        return nullptr;
    }
}

ControllerBinding* CreateControllerBinding(const kinetra::ClipBindingSet& set, Transform& root,
                                           const kinetra::AvatarConstant& avatar, bool allowTrimming,
                                           kinetra::memory::Allocator& allocator)
{
    dynamic_array<TransformPathRecord> records(kMemTempAlloc);
    CollectTransformPathIDs(root, kPathHashStart, records, avatar, true);
    const PathIndex byPath(records);

    const bool human = IsHumanAvatar(avatar);
    const int64_t curveCount = set.m_TransformBindingCount;
    dynamic_array<int32_t> mapped(kMemTempAlloc);
    mapped.resize((size_t)curveCount, -1);
    // Resolves each curve to a record once; trimming, record filling and the skeleton map all
    // reuse the result. -1 stands for no target.
    for (int64_t i = 0; i < curveCount; ++i)
    {
        int32_t record = byPath.Find(set.m_TransformBindings[i].m_Path);
        // Transform curves on bones of the human skeleton are not bound, so this binding never
        // writes those transforms. Their curves still get records and indices. Float and PPtr
        // curves on the same objects are bound, as they are looked up without this test.
        if (record >= 0 && human && IsHumanBone(avatar, records[(size_t)record].index))
            record = -1;
        mapped[(size_t)i] = record;
    }

    int64_t kept = curveCount;
    if (allowTrimming)
    {
        kept = TrimConstantCurves(set, [&](int64_t i, float out[4]) -> int32_t {
            // Curves without a target report no components, so they never stop the trimming.
            if (mapped[(size_t)i] < 0)
                return 0;
            const Transform& t = *records[(size_t)mapped[(size_t)i]].transform;
            return CurrentValue(set.m_TransformBindings[i].m_Attribute, t.GetLocalPosition(), t.GetLocalRotation(),
                                t.GetLocalScale(), out);
        });
    }

    ControllerBinding* binding = AllocateBinding((uint32_t)kept, (uint32_t)set.m_FloatBindingCount,
                                                 (uint32_t)set.m_PPtrBindingCount, 0, allocator);
    if (binding == nullptr)
        return nullptr;

    RunningIndices running;
    for (int64_t i = 0; i < kept; ++i)
    {
        const uint32_t kind = set.m_TransformBindings[i].m_Attribute;
        // The index is taken and the kind stored also for curves without a target, because
        // WriteTransformValues repeats this count from the stored kinds. Were the kind missing on
        // one position curve, each later position would be written from the value before its own.
        const int32_t index = running.Take(kind);
        BoundCurve& record = binding->transformBindings[i];
        record.kind = (int32_t)kind;
        if (mapped[(size_t)i] < 0)
            continue;
        Transform* target = records[(size_t)mapped[(size_t)i]].transform;
        record.target = target;
        binding->transformChangeMask |= kControllerBindingTransformsBound;
        if (kind == kTransformCurveScale)
            binding->transformChangeMask |= kControllerBindingScaleBound;
        // The root's value indices are kept apart so that WriteRootTransformValues can write them
        // without a search, while WriteTransformValues can be told to skip the root. With several
        // curves for one slot the last index stays.
        if (target == &root)
        {
            const int32_t slot = SlotOfKind(kind);
            int32_t* rootIndex = slot == kSlotPosition   ? &binding->rootPositionIndex
                                 : slot == kSlotRotation ? &binding->rootRotationIndex
                                 : slot == kSlotScale    ? &binding->rootScaleIndex
                                                         : nullptr;
            if (rootIndex != nullptr)
                *rootIndex = index;
        }
    }

    const HierarchyContext context{&records, &byPath, &avatar};
    BindGenericCurves(*binding, set, TransformByPath, &context);

    if (!CreateValueSet(*binding, set, kept, avatar, allocator))
        return Abandon(binding, allocator);
    FillSkeletonMap(*binding, set, kept, avatar,
                    [&](int64_t i) { return mapped[(size_t)i] < 0 ? -1 : records[(size_t)mapped[(size_t)i]].index; });

    // Comes after the last step that can fail, since Abandon leaves events in place.
    WatchTargets(*binding);

    kinetra::ValueArray& values = *binding->valueSet->values;
    // Counts again from zero, in the same order as above, to give each target's present local
    // values the index its curve uses. An Euler curve stores its default as a quaternion here.
    RunningIndices defaults;
    for (uint32_t i = 0; i < binding->transformBindingCount; ++i)
    {
        const BoundCurve& record = binding->transformBindings[i];
        const int32_t index = defaults.Take((uint32_t)record.kind);
        if (record.target == nullptr)
            continue;
        const Transform& t = *static_cast<const Transform*>(record.target);
        StoreTransformValue(values, SlotOfKind((uint32_t)record.kind), index, t.GetLocalPosition(), t.GetLocalRotation(),
                            t.GetLocalScale());
    }
    ReadGenericDefaults(*binding, values);

    // True only when the whole constant tail went: with the first constant curve at 4, a kept
    // count of 4 gives true and 6 gives false. It is also true when trimming is allowed and there
    // are no constant transform curves at all.
    binding->constantCurvesDropped = allowTrimming && kept == set.m_FirstConstantTransform;
    return binding;
}

ControllerBinding* CreateControllerBindingNoHierarchy(const kinetra::ClipBindingSet& set, Transform& root,
                                                      const kinetra::AvatarConstant& avatar,
                                                      const AvatarTransformBinding& avatarBindings, bool allowTrimming,
                                                      kinetra::memory::Allocator& allocator)
{
    dynamic_array<TransformPathRecord> records(kMemTempAlloc);
    CollectTransformPathIDs(root, kPathHashStart, records, avatar, false);

    const int64_t curveCount = set.m_TransformBindingCount;
    int64_t kept = curveCount;
    if (allowTrimming)
    {
        kept = TrimConstantCurves(set, [&](int64_t i, float out[4]) -> int32_t {
            // With no transforms to read, constants are compared with the avatar's stored pose. A
            // path that is not in the skeleton reports no components.
            const kinetra::xform* x = AvatarPoseNode(avatar, FindNodeByPath(avatar, set.m_TransformBindings[i].m_Path));
            if (x == nullptr)
                return 0;
            return CurrentValue(set.m_TransformBindings[i].m_Attribute, ToVector(x->t), ToQuaternion(x->q), ToVector(x->s),
                                out);
        });
    }

    // No transform records are made, so WriteTransformValues does nothing for this binding and its
    // root indices stay -1. The flags get one entry per exposed transform.
    ControllerBinding* binding = AllocateBinding(0, (uint32_t)set.m_FloatBindingCount, (uint32_t)set.m_PPtrBindingCount,
                                                 avatarBindings.exposedCount, allocator);
    if (binding == nullptr)
        return nullptr;

    // Scale-driven nodes: those a scale curve targets, and their descendants up to the next
    // human bone (parents come before their children).
    const kinetra::Skeleton* skeleton = BindingSkeleton(avatar);
    const uint32_t nodeCount = skeleton != nullptr ? skeleton->m_Count : 0u;
    if (binding->scaleDrivenCount != 0 && nodeCount != 0)
    {
        dynamic_array<uint8_t> marked(kMemTempAlloc);
        marked.resize(nodeCount, 0);
        // Runs over all curves and not just the kept ones, so a trimmed scale curve still marks
        // its node.
        for (int64_t i = 0; i < curveCount; ++i)
        {
            if (set.m_TransformBindings[i].m_Attribute != kTransformCurveScale)
                continue;
            const int32_t node = FindNodeByPath(avatar, set.m_TransformBindings[i].m_Path);
            if (node >= 0)
                marked[(size_t)node] = 1;
        }
        const bool human = IsHumanAvatar(avatar);
        // One pass is enough because a parent's mark is final before its children are reached. If
        // node 2 has a scale curve, 3 is its child, 4 a human bone below 3 and 5 a child of 4,
        // then 2 and 3 stay marked while 4 and 5 do not. The bone is cleared even if a scale curve
        // targets it directly.
        for (uint32_t node = 1; node < nodeCount; ++node)
        {
            const int32_t parent = skeleton->m_Node[node].m_ParentId;
            if (human && IsHumanBone(avatar, (int32_t)node))
                marked[node] = 0;
            else if (parent >= 0 && (uint32_t)parent < nodeCount && marked[(size_t)parent])
                marked[node] = 1;
        }
        for (uint32_t i = 0; i < binding->scaleDrivenCount; ++i)
        {
            const int32_t node = avatarBindings.exposedTransforms[i].skeletonIndex;
            // An exposed transform that has no skeleton node is never scale-driven.
            binding->scaleDriven[i] = node >= 0 && (uint32_t)node < nodeCount ? marked[(size_t)node] : 0;
        }
    }

    const HierarchyContext context{&records, nullptr, &avatar};
    BindGenericCurves(*binding, set, TransformByNode, &context);

    if (!CreateValueSet(*binding, set, kept, avatar, allocator))
        return Abandon(binding, allocator);
    FillSkeletonMap(*binding, set, kept, avatar,
                    [&](int64_t i) { return FindNodeByPath(avatar, set.m_TransformBindings[i].m_Path); });

    WatchTargets(*binding);

    kinetra::ValueArray& values = *binding->valueSet->values;
    const int32_t* map = binding->valueSet->nodeValueIndices;
    // Defaults are stored by node, not by curve, as there are no transform records to count. A
    // slot without a curve has no index and is passed over.
    for (uint32_t node = 0; map != nullptr && node < nodeCount; ++node)
    {
        const kinetra::xform* x = AvatarPoseNode(avatar, (int32_t)node);
        if (x == nullptr)
            continue;
        for (int32_t slot = 0; slot < kSlotsPerNode; ++slot)
            StoreTransformValue(values, slot, map[node * kSlotsPerNode + slot], ToVector(x->t), ToQuaternion(x->q),
                                ToVector(x->s));
    }
    ReadGenericDefaults(*binding, values);

    binding->constantCurvesDropped = allowTrimming && kept == set.m_FirstConstantTransform;
    return binding;
}

void UnwatchControllerBindingTargets(ControllerBinding& binding)
{
    // Records whose target has been destroyed were cleared by OnBindingTargetEvent, so no dead
    // object is reached here.
    ForEachRecord(binding, [&binding](BoundCurve& record) {
        if (record.target != nullptr)
            record.target->RemoveEvent(OnBindingTargetEvent, &binding);
    });
}

void DestroyControllerBinding(ControllerBinding* binding, kinetra::memory::Allocator& allocator)
{
    if (binding == nullptr)
        return;
    // Events go first, as they carry a pointer to the block freed below. The allocator must be the
    // one that created the binding, since it made both the value set and the block.
    UnwatchControllerBindingTargets(*binding);
    DestroySkeletonValueOutput(binding->valueSet, allocator);
    allocator.Deallocate(binding);
}

// [SECTION] Writes
void WriteTransformValues(const ControllerBinding& binding, const kinetra::ValueArray& values, const Transform* skip)
{
    RunningIndices running;
    for (uint32_t i = 0; i < binding.transformBindingCount; ++i)
    {
        const BoundCurve& record = binding.transformBindings[i];
        // Counted before the target is tested, so destroyed, unbound and skipped targets still use
        // up their index. With three position curves and the second target gone, the third still
        // reads position 2.
        const uint32_t index = (uint32_t)running.Take((uint32_t)record.kind);
        if (record.target == nullptr || record.target == skip)
            continue;
        Transform& t = *static_cast<Transform*>(record.target);
        switch (SlotOfKind((uint32_t)record.kind))
        {
            case kSlotPosition:
                // A value array shorter than the binding leaves the remaining transforms as they
                // are.
                if (index < values.m_PositionCount)
                    t.SetLocalPositionDeferred(ToVector(values.m_PositionValues[index]));
                break;
            case kSlotRotation:
                if (index < values.m_QuaternionCount)
                    t.SetLocalRotationDeferred(ToQuaternion(values.m_QuaternionValues[index]));
                break;
            case kSlotScale:
                if (index < values.m_ScaleCount)
                    t.SetLocalScaleDeferred(ToVector(values.m_ScaleValues[index]));
                break;
            default: break;
        }
    }
}

bool HasRootTransformCurves(const ControllerBinding& binding, bool scaleOnly)
{
    // The indices are set only by CreateControllerBinding, for curves that target the root itself,
    // so a binding made without a hierarchy answers false.
    if (scaleOnly)
        return binding.rootScaleIndex != -1;
    return binding.rootPositionIndex != -1 || binding.rootRotationIndex != -1 || binding.rootScaleIndex != -1;
}

void WriteRootTransformValues(const ControllerBinding& binding, const kinetra::ValueArray& values, Transform& root,
                              bool skipPositionAndRotation, bool animatePhysics)
{
    // Scale is written even when position and rotation are skipped, for a caller that moves the
    // root by other means.
    if (!skipPositionAndRotation)
    {
        if (binding.rootPositionIndex >= 0 && (uint32_t)binding.rootPositionIndex < values.m_PositionCount)
            root.SetLocalPositionDeferred(ToVector(values.m_PositionValues[(uint32_t)binding.rootPositionIndex]));
        if (binding.rootRotationIndex >= 0 && (uint32_t)binding.rootRotationIndex < values.m_QuaternionCount)
            root.SetLocalRotationDeferred(ToQuaternion(values.m_QuaternionValues[(uint32_t)binding.rootRotationIndex]));
    }
    if (binding.rootScaleIndex >= 0 && (uint32_t)binding.rootScaleIndex < values.m_ScaleCount)
        root.SetLocalScaleDeferred(ToVector(values.m_ScaleValues[(uint32_t)binding.rootScaleIndex]));
    // Sent after all deferred writes so that one dispatch covers them, and also when no root curve
    // was written.
    DispatchRootTransformChange(root, animatePhysics);
}

void WriteSkeletonPoseToTransforms(const AvatarTransformBinding& avatarBindings, const kinetra::SkeletonPose& pose,
                                   uint32_t firstNode)
{
    // The binding and the pose may differ in size, so only nodes present in both are written. A
    // firstNode at or past the count writes nothing.
    const uint32_t count = avatarBindings.skeletonNodeCount < pose.m_Count ? avatarBindings.skeletonNodeCount : pose.m_Count;
    for (uint32_t node = firstNode; node < count; ++node)
    {
        Transform* t = avatarBindings.boundTransforms[node];
        if (t == nullptr)
            continue;
        // Only position and rotation are taken from the pose; the transform keeps its own scale.
        t->SetLocalPositionDeferred(ToVector(pose.m_X[node].t));
        t->SetLocalRotationDeferred(ToQuaternion(pose.m_X[node].q));
    }
}

namespace
{
    // Tells each changed target once per run of consecutive changed records.
    class ChangedTargets
    {
    public:
        ~ChangedTargets() { Flush(); }
        // The notice for a target goes out when a different target follows, so all its changed
        // values are in place by then. Changes on A, A, B, A notify A, B and A again: grouping
        // curves by target keeps the number of notices low.
        void Changed(Object* target)
        {
            if (target == m_Pending)
                return;
            Flush();
            m_Pending = target;
        }

    private:
        void Flush()
        {
            if (m_Pending != nullptr)
                m_Pending->AwakeAfterLoad(kAwakeModeAnimatedValueChanged);
            // Cleared so that the flush in the destructor does not notify the same target twice.
            m_Pending = nullptr;
        }
        Object* m_Pending = nullptr;
    };
}

namespace
{
    template<class Value, class Setter>
    void WriteBoundValues(const BoundCurve* records, uint32_t count, const Value* values, uint32_t valueCount, Setter set)
    {
        // Lives outside the loop, so that its destructor notifies the last changed target when the
        // function returns.
        ChangedTargets changed;
        for (uint32_t i = 0; i < count && i < valueCount; ++i)
        {
            // Record i reads value i directly, without counting by kind. The setter's result
            // decides on the notice, so a target for which it returns false gets none.
            if (records[i].kind != kBoundNone && set(records[i], values[i]))
                changed.Changed(records[i].target);
        }
    }
}

void WriteFloatValues(const ControllerBinding& binding, const kinetra::ValueArray& values)
{
    WriteBoundValues(binding.floatBindings, binding.floatBindingCount, values.m_FloatValues.Get(), values.m_FloatCount,
                     SetBoundFloatValue);
}

void WritePPtrValues(const ControllerBinding& binding, const kinetra::ValueArray& values)
{
    // PPtr curves keep their values in the integer list, so its count is the limit here.
    WriteBoundValues(binding.pptrBindings, binding.pptrBindingCount, values.m_IntValues.Get(), values.m_IntCount,
                     SetBoundPPtrValue);
}

void DispatchRootTransformChange(Transform& root, bool animatePhysics)
{
    root.SendPendingTransformChanged(animatePhysics ? (int)kExtraChangeAnimatePhysics : 0);
}

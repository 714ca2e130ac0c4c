/*
 * Matches transforms to avatar nodes by path hash and keeps the result in blocks of the caller's
 * allocator. Each binder walks the hierarchy into records, copies the fitting ones into slots, and
 * last registers a destruction callback with the binding's address as user data. Creation is all
 * or nothing: when an allocation is refused, the matching destroy function frees what exists and
 * null is returned, which works because new blocks start zeroed. Whatever is created here must go
 * back through its destroy function with the same allocator.
 */
#include "Runtime/Animation/Avatar/AvatarBindings.h"

#include <new>
#include <string.h>

#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Animation/Kinetra/SkeletonPose.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
    enum : int32_t { kValuesPerNode = 3 };  // position, rotation, scale

    const kinetra::Skeleton* AvatarSkeleton(const kinetra::AvatarConstant& avatar)
    {
        return avatar.m_AvatarSkeleton.Get();
    }

    template<class T>
    T* AllocateArray(kinetra::memory::Allocator& allocator, uint32_t count, size_t alignment)
    {
        // Null means either no elements or a refused allocation, so callers rule out a count of 0
        // before they take null as a failure.
        if (count == 0)
            return nullptr;
        void* storage = allocator.Allocate(sizeof(T) * count, alignment);
        if (storage != nullptr)
            memset(storage, 0, sizeof(T) * count);
        return static_cast<T*>(storage);
    }

    void Release(kinetra::memory::Allocator& allocator, void* pointer)
    {
        if (pointer != nullptr)
            allocator.Deallocate(pointer);
    }

    // A destroyed transform leaves every slot that holds it.
    void OnBoundObjectEvent(void* userData, Object* object, int eventKind)
    {
        if (eventKind != kObjectEventWillDestroy)
            return;
        AvatarTransformBinding* binding = static_cast<AvatarTransformBinding*>(userData);
        // Only addresses are compared; nothing is read through the dying object. The kind of slot
        // a binding does not use has a count of 0, so its null array is not touched.
        for (uint32_t i = 0; i < binding->skeletonNodeCount; ++i)
        {
            if ((Object*)binding->boundTransforms[i] == object)
                binding->boundTransforms[i] = nullptr;
        }
        for (uint32_t i = 0; i < binding->exposedCount; ++i)
        {
            if ((Object*)binding->exposedTransforms[i].transform == object)
                binding->exposedTransforms[i].transform = nullptr;
        }
    }

    void Watch(AvatarTransformBinding& binding, Transform* transform)
    {
        // Keeps it to one registration per transform and binding, even if the transform is watched
        // again.
        if (transform != nullptr && !transform->HasEvent(OnBoundObjectEvent, &binding))
            transform->AddEvent(OnBoundObjectEvent, &binding);
    }

    void Unwatch(AvatarTransformBinding& binding, Transform* transform)
    {
        // Slots of destroyed transforms were nulled by the callback, so they are passed over here.
        if (transform != nullptr)
            transform->RemoveEvent(OnBoundObjectEvent, &binding);
    }

    void RegisterCallbacks(AvatarTransformBinding& binding)
    {
        for (uint32_t i = 0; i < binding.skeletonNodeCount; ++i)
            Watch(binding, binding.boundTransforms[i]);
        for (uint32_t i = 0; i < binding.exposedCount; ++i)
            Watch(binding, binding.exposedTransforms[i].transform);
    }

    AvatarTransformBinding* NewBinding(kinetra::memory::Allocator& allocator)
    {
        void* storage = allocator.Allocate(sizeof(AvatarTransformBinding), alignof(AvatarTransformBinding));
        if (storage == nullptr)
            return nullptr;
        // Zero counts and null pointers make the binding destroyable from this moment, before any
        // array exists.
        memset(storage, 0, sizeof(AvatarTransformBinding));
        return static_cast<AvatarTransformBinding*>(storage);
    }

    // The nodes a skeleton binding wants: the first human bone with its ancestors, and every
    // human bone. Indices outside the skeleton are passed over.
    void MarkWantedNodes(const kinetra::AvatarConstant& avatar, const kinetra::Skeleton& skeleton,
                         dynamic_array<uint8_t>& wanted)
    {
        const uint32_t count = skeleton.m_Count;
        const uint32_t humanCount = avatar.m_HumanSkeletonIndexCount;
        if (count == 0 || humanCount == 0 || avatar.m_HumanSkeletonIndexArray.IsNull())
            return;
        const int32_t* human = avatar.m_HumanSkeletonIndexArray.Get();
        // A parent chain longer than the node count is a cycle.
        int32_t node = human[0];
        // With parents {-1, 0, 1, 1} and human bones {2, 3}, this walk marks 2, 1 and 0, and the
        // loop below adds 3. If the first human entry is -1, the walk marks nothing.
        for (uint32_t steps = 0; node >= 0 && (uint32_t)node < count && steps < count; ++steps)
        {
            wanted[(size_t)node] = 1;
            node = skeleton.m_Node[(uint32_t)node].m_ParentId;
        }
        // These bones are marked without their ancestors: a node between two bones stays unwanted
        // unless it is a bone itself or lies on the first bone's chain.
        for (uint32_t i = 0; i < humanCount; ++i)
        {
            if (human[i] >= 0 && (uint32_t)human[i] < count)
                wanted[(size_t)human[i]] = 1;
        }
    }

    // The skinned mesh root bone's skeleton node of a child, or -1.
    int32_t RootBoneNode(const Transform& child, const kinetra::Skeleton* skeleton)
    {
        const GameObject* gameObject = child.GetGameObjectPtr();
        if (skeleton == nullptr || gameObject == nullptr)
            return -1;
        const SkinnedMeshRenderer* renderer = gameObject->QueryComponent<SkinnedMeshRenderer>();
        const Mesh* mesh = renderer != nullptr ? renderer->GetSharedMesh() : nullptr;
        // A hash of 0 counts as no root bone. It is also the path ID of the hierarchy's root, so a
        // search for it could find the root node.
        if (mesh == nullptr || mesh->m_RootBoneNameHash == 0)
            return -1;
        return kinetra::FindSkeletonNode(*skeleton, mesh->m_RootBoneNameHash);
    }
}

// [SECTION] Path IDs
uint32_t AppendPathHash(uint32_t running, const char* name)
{
    // Below the root, "Hips" hashes as "Hips", and its child "Spine" continues that value as
    // "Hips/Spine". The result is still a running value, to be finished before it is compared with
    // stored IDs.
    if (running != kPathHashStart)
        running = CRC32Update(running, "/", 1);
    return CRC32Update(running, name, strlen(name));
}

void CollectTransformPathIDs(Transform& transform, uint32_t running, dynamic_array<TransformPathRecord>& records,
                             const kinetra::AvatarConstant& avatar, bool useSkeleton)
{
    // Only this copy is finished; the children continue from the unfinished running value.
    const uint32_t pathID = CRC32End(running);
    int32_t index = -1;
    if (useSkeleton)
    {
        if (const kinetra::Skeleton* skeleton = AvatarSkeleton(avatar))
            index = kinetra::FindSkeletonNode(*skeleton, pathID);
    }
    else if (!avatar.m_SkeletonNameIDArray.IsNull())
    {
        const uint32_t* ids = avatar.m_SkeletonNameIDArray.Get();
        for (uint32_t i = 0; i < avatar.m_SkeletonNameIDCount; ++i)
        {
            if (ids[i] == pathID)
            {
                index = (int32_t)i;
                break;
            }
        }
    }
    // Transforms without a match are recorded too, so users of the list must test the index.
    // Siblings of the same name share a path ID and therefore an index.
    records.push_back(TransformPathRecord{pathID, &transform, index});
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        CollectTransformPathIDs(child, AppendPathHash(running, child.GetName()), records, avatar, useSkeleton);
    }
}

// [SECTION] Bindings
AvatarTransformBinding* BindSkeletonTransforms(Transform& root, const kinetra::AvatarConstant& avatar,
                                               kinetra::memory::Allocator& allocator)
{
    const kinetra::Skeleton* skeleton = AvatarSkeleton(avatar);
    const uint32_t count = skeleton != nullptr ? skeleton->m_Count : 0;
    // An animated hierarchy has about one transform per skeleton node, and the root.
    dynamic_array<TransformPathRecord> records(kMemTempAlloc);
    records.reserve(count + 1);
    CollectTransformPathIDs(root, kPathHashStart, records, avatar, true);

    AvatarTransformBinding* binding = NewBinding(allocator);
    if (binding == nullptr)
        return nullptr;
    const GameObject* rootObject = root.GetGameObjectPtr();
    binding->rootObjectID = rootObject != nullptr ? rootObject->GetInstanceID() : 0;
    // An empty skeleton is a success with an empty binding. Returning here also keeps
    // AllocateArray's null for 0 elements from being taken as a failure below.
    if (count == 0)
        return binding;
    binding->boundTransforms = AllocateArray<Transform*>(allocator, count, alignof(Transform*));
    binding->skeletonPose = kinetra::CreateSkeletonPose(*skeleton, allocator);
    if (binding->boundTransforms == nullptr || binding->skeletonPose == nullptr)
    {
        DestroyAvatarTransformBinding(binding, allocator);
        return nullptr;
    }
    // Set only once the array exists. On the failure path above the count is still 0, so
    // destruction does not index an array that may be null.
    binding->skeletonNodeCount = count;

    dynamic_array<uint8_t> wanted(kMemTempAlloc);
    wanted.resize(count, 0);
    MarkWantedNodes(avatar, *skeleton, wanted);
    for (const TransformPathRecord& record : records)
    {
        // The first record to reach a slot keeps it. If two siblings named "Arm" both map to node
        // 4, the earlier in walk order is bound and the later is skipped.
        if (record.index < 0 || (uint32_t)record.index >= count || !wanted[(size_t)record.index] ||
            binding->boundTransforms[record.index] != nullptr)
            continue;
        binding->boundTransforms[record.index] = record.transform;
        binding->flags = kAvatarBindingBound;
    }
    kinetra::xform* pose = binding->skeletonPose->m_X.Get();
    // Unbound nodes, and the scale of every node, keep what CreateSkeletonPose gave them.
    for (uint32_t i = 0; i < count; ++i)
    {
        const Transform* bound = binding->boundTransforms[i];
        if (bound == nullptr)
            continue;
        const Vector3f position = bound->GetLocalPosition();
        const Quaternionf rotation = bound->GetLocalRotation();
        pose[i].t = kinetra::float3(position.x, position.y, position.z);
        pose[i].q = kinetra::float4(rotation.x, rotation.y, rotation.z, rotation.w);
    }
    // Comes after the last step that can fail, when the slots are final. The callbacks hold the
    // binding's address, so the binding must not be moved from here on.
    RegisterCallbacks(*binding);
    return binding;
}

AvatarTransformBinding* BindExposedTransforms(Transform& root, const kinetra::AvatarConstant& avatar,
                                              kinetra::memory::Allocator& allocator)
{
    dynamic_array<TransformPathRecord> records(kMemTempAlloc);
    CollectTransformPathIDs(root, kPathHashStart, records, avatar, false);

    AvatarTransformBinding* binding = NewBinding(allocator);
    if (binding == nullptr)
        return nullptr;
    const kinetra::Skeleton* skeleton = AvatarSkeleton(avatar);
    dynamic_array<ExposedTransformEntry> kept(kMemTempAlloc);
    for (const TransformPathRecord& record : records)
    {
        // The walk covers the whole hierarchy, so the root itself and everything deeper than its
        // children is dropped here.
        if (record.transform->GetParent() != &root)
            continue;
        ExposedTransformEntry entry{record.transform, record.index, record.index};
        const int32_t rootBone = RootBoneNode(*record.transform, skeleton);
        // With name index 2 and root bone node 7 the entry is {2, 7}; without a root bone it is
        // {2, 2}. A child whose name is absent is still kept as {-1, 7}, and one with neither is
        // dropped.
        if (rootBone != -1)
            entry.skeletonIndex = rootBone;
        if (entry.skeletonIndex != -1)
            kept.push_back(entry);
    }
    // The entries were gathered in a temporary list first, so one block of the exact size is
    // enough. With none kept, the binding is valid and empty.
    if (!kept.empty())
    {
        binding->exposedTransforms =
            AllocateArray<ExposedTransformEntry>(allocator, (uint32_t)kept.size(), alignof(ExposedTransformEntry));
        if (binding->exposedTransforms == nullptr)
        {
            DestroyAvatarTransformBinding(binding, allocator);
            return nullptr;
        }
        memcpy(binding->exposedTransforms, kept.data(), kept.size() * sizeof(ExposedTransformEntry));
        binding->exposedCount = (uint32_t)kept.size();
    }
    RegisterCallbacks(*binding);
    return binding;
}

void DestroyAvatarTransformBinding(AvatarTransformBinding* binding, kinetra::memory::Allocator& allocator)
{
    if (binding == nullptr)
        return;
    // The callbacks go first, while the slots can still be read. One left behind would later be
    // called with a freed binding.
    for (uint32_t i = 0; i < binding->skeletonNodeCount; ++i)
        Unwatch(*binding, binding->boundTransforms[i]);
    for (uint32_t i = 0; i < binding->exposedCount; ++i)
        Unwatch(*binding, binding->exposedTransforms[i].transform);
    Release(allocator, binding->boundTransforms);
    Release(allocator, binding->exposedTransforms);
    kinetra::DestroySkeletonPose(binding->skeletonPose, allocator);
    allocator.Deallocate(binding);
}

// [SECTION] Skeleton value output
SkeletonValueOutput* CreateSkeletonValueOutput(const void* bindingConstant, const kinetra::ValueArrayConstant& valueConstant,
                                               uint32_t valueCount, const kinetra::OffsetPtr<kinetra::Skeleton>& skeleton,
                                               kinetra::memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(SkeletonValueOutput), alignof(SkeletonValueOutput));
    if (storage == nullptr)
        return nullptr;
    memset(storage, 0, sizeof(SkeletonValueOutput));
    SkeletonValueOutput* output = static_cast<SkeletonValueOutput*>(storage);
    // Only the address is kept; the output does not own it, and destruction leaves it alone.
    output->bindingConstant = bindingConstant;
    const uint32_t nodes = skeleton.IsNull() ? 0u : skeleton->m_Count;
    if (nodes != 0)
    {
        // Node i owns entries 3i to 3i + 2, so node 4 has its position at 12, rotation at 13 and
        // scale at 14.
        output->nodeValueIndices = AllocateArray<int32_t>(allocator, nodes * kValuesPerNode, alignof(int32_t));
        if (output->nodeValueIndices == nullptr)
        {
            DestroySkeletonValueOutput(output, allocator);
            return nullptr;
        }
        // The zero fill is not enough here, because 0 is a valid value index; -1 marks a channel
        // without a value.
        for (uint32_t i = 0; i < nodes * kValuesPerNode; ++i)
            output->nodeValueIndices[i] = -1;
    }
    // Asking for 10 values of a constant that describes 6 gives 6, so the copy does not read past
    // the descriptions.
    const uint32_t count = valueCount < valueConstant.m_Count ? valueCount : valueConstant.m_Count;
    output->valueConstant = kinetra::CopyValueArrayConstant(valueConstant, count, allocator);
    // The values are laid out from the copied descriptions, not from the caller's. A failed copy
    // leaves values null as well, so the one test below catches both failures.
    output->values = output->valueConstant != nullptr ? kinetra::CreateValueArray(*output->valueConstant, allocator) : nullptr;
    if (output->values == nullptr)
    {
        DestroySkeletonValueOutput(output, allocator);
        return nullptr;
    }
    return output;
}

void DestroySkeletonValueOutput(SkeletonValueOutput* output, kinetra::memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    // The reverse of creation: the values go before the descriptions they were made from. An
    // output that failed halfway arrives here with null members.
    kinetra::DestroyValueArray(output->values, allocator);
    kinetra::DestroyValueArrayConstant(output->valueConstant, allocator);
    Release(allocator, output->nodeValueIndices);
    allocator.Deallocate(output);
}

// [SECTION] Generic transform output
void UnregisterGenericOutputCallbacks(GenericTransformOutput& output)
{
    // Callbacks are removed by the pair of function and output address, so the output must still
    // lie where it was registered, with callback unchanged. Entries and counts are left as they
    // are.
    for (int array = 0; array < GenericTransformOutput::kArrayCount; ++array)
    {
        for (uint32_t i = 0; i < output.counts[array]; ++i)
        {
            Transform* transform = output.entries[array][i].transform;
            if (transform != nullptr)
                transform->RemoveEvent(output.callback, &output);
        }
    }
}

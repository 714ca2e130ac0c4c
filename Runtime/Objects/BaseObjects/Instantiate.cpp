#include "Runtime/Objects/BaseObjects/Instantiate.h"

#include <algorithm>

#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Persistence/AwakeFromLoadQueue.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/TempMemoryHolder.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"

class ManagedBehaviour;

namespace
{
    const int kInstantiateAwakeFromCode = 4;
    // Beyond leaving out m_GameObject, the clone's read and remap carry 0x80 and the read
    // 0x10000000; no transfer of this engine gives them a meaning.
    const uint32_t kCloneWriteFlags = kSkipGameObjectReference;
    const uint32_t kCloneReadFlags = 0x10000000u | kSkipGameObjectReference | 0x80u;
    const uint32_t kCloneRemapFlags = kSkipGameObjectReference | 0x80u;
    const char kCloneSuffix[] = "(Clone)";

    // Scratch lists of CloneHierarchy stay on the stack below 2000 bytes.
    const size_t kInlineTransforms = 1999 / sizeof(Transform*);
    const size_t kInlineSlots = 1999 / sizeof(int32_t);

    // An empty object of the source's exact class; the caller holds the object lock.
    Object* ProduceCloneOf(const Object& source)
    {
        Object* clone = Object::CreateInstanceOfType(source.GetTypeRecord(), kInstanceIDNone, kMemBaseObject,
                                                     kCreateObjectDefaultNoLock);
        if (clone != nullptr && source.Is<ManagedBehaviour>())
            GetScriptingHooks().CopyScriptFrom(clone, const_cast<Object*>(&source));
        return clone;
    }

    // The game object with empty clones of its components, pairs added. Answers the clone
    // of transform (one of the components), or null without one.
    Transform* ProduceGameObjectClone(GameObject& source, const Transform* transform, RemapTable& table)
    {
        GameObject* clone = static_cast<GameObject*>(ProduceCloneOf(source));
        if (clone == nullptr)
            return nullptr;
        table.Add(source.GetInstanceID(), clone->GetInstanceID());
        source.CopyLayerTagActiveAndName(*clone);
        Transform* transformClone = nullptr;
        for (int i = 0; i < source.GetComponentCount(); ++i)
        {
            Morva::Component* component = source.GetComponentPtrAtIndex(i);
            if (component == nullptr)
                continue;
            Object* produced = ProduceCloneOf(*component);
            if (produced == nullptr)
                continue;
            Morva::Component& componentClone = *static_cast<Morva::Component*>(produced);
            clone->AppendComponentNoAwake(componentClone);
            table.Add(component->GetInstanceID(), componentClone.GetInstanceID());
            if (component == transform)
                transformClone = static_cast<Transform*>(&componentClone);
        }
        return transformClone;
    }

    // The clones of the source: its whole hierarchy for a game object or a component on
    // one, else the object alone.
    void CollectAndProduceClones(Object& source, Transform* parent, RemapTable& table)
    {
        {
            ObjectTableAutoLock lock;
            GameObject* gameObject = nullptr;
            if (source.Is<GameObject>())
                gameObject = static_cast<GameObject*>(&source);
            else if (source.Is<Morva::Component>())
                gameObject = static_cast<Morva::Component&>(source).GetGameObjectPtr();

            if (gameObject != nullptr)
            {
                if (Transform* transform = gameObject->QueryTransform())
                    CloneHierarchy(*transform, parent, table);
                else
                    ProduceGameObjectClone(*gameObject, nullptr, table);
            }
            else if (Object* clone = ProduceCloneOf(source))
            {
                table.Add(source.GetInstanceID(), clone->GetInstanceID());
            }
        }
        table.Sort();
    }

    // Every clone but those of game objects and plain transforms (their state came from
    // the hierarchy pass) takes its source's data, then its references are remapped.
    void CopyDataAndRemap(const RemapTable& table)
    {
        BlockMemoryCacheWriter blocks(kMemTempAlloc);
        RemapFunctorTempRemapTable functor(table);
        RemapPPtrTransfer remap(kCloneRemapFlags, true, &functor);
        for (size_t i = 0; i < table.size(); ++i)
        {
            Object* source = ResolveInstanceID(table[i].source);
            Object* clone = Object::IDToPointer(table[i].clone);
            if (source == nullptr || clone == nullptr)
                continue;
            const TypeRecord* type = source->GetTypeRecord();
            if (type == ::TypeOf<GameObject>() || type == ::TypeOf<Transform>())
                continue;

            BinaryWriteTransfer write(kCloneWriteFlags);
            write.GetCachedWriter().InitWrite(blocks);
            source->TransferBinaryWrite(write);
            write.GetCachedWriter().CompleteWriting();

            const size_t size = blocks.GetWrittenSize();
            MemoryCacherReadBlocks cacher(blocks.GetBlocks(), (int32_t)size, BlockMemoryCacheWriter::kCacheSize);
            BinaryReadTransfer read(kCloneReadFlags, nullptr, clone->GetMemoryLabel());
            read.GetCachedReader().InitRead(cacher, 0, size);
            clone->TransferBinaryRead(read);
            read.GetCachedReader().End();

            clone->TransferRemapPPtr(remap);
        }
    }

    Transform* TransformOf(Object& object)
    {
        if (object.Is<Transform>())
            return static_cast<Transform*>(&object);
        GameObject* gameObject = nullptr;
        if (object.Is<GameObject>())
            gameObject = static_cast<GameObject*>(&object);
        else if (object.Is<Morva::Component>())
            gameObject = static_cast<Morva::Component&>(object).GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    }

    void Rename(Object& clone)
    {
        core::string name(clone.GetName(), kMemTempAlloc);
        name.append(kCloneSuffix);
        clone.SetName(name.c_str());
    }

    Object* CloneAndRename(Object& source, Transform* parent, RemapTable& table)
    {
        Object* clone = CloneObjectImpl(source, parent, table);
        if (clone != nullptr)
            Rename(*clone);
        return clone;
    }

    Object* PlaceClone(Object* clone, const RemapTable& table, const Vector3f& position, const Quaternionf& rotation)
    {
        clone = AwakeClones(clone, table);
        if (clone == nullptr)
            return nullptr;
        if (Transform* transform = TransformOf(*clone))
        {
            transform->SetPosition(position);
            transform->SetRotation(rotation);
        }
        return clone;
    }

    void TellParentOfNewChild(Transform& parent)
    {
        if (GameObject* gameObject = parent.GetGameObjectPtr())
            gameObject->SendMessageToComponents(EngineMessages::OnTransformChildrenChanged);
    }
}

// [SECTION] The remap table
RemapTable::RemapTable(MemLabelIdentifier label) : m_Pairs(label)
{
    m_Pairs.reserve(64);
}

void RemapTable::Sort()
{
    std::sort(m_Pairs.begin(), m_Pairs.end(), [](const Pair& a, const Pair& b) { return a.source < b.source; });
}

InstanceID RemapTable::Find(InstanceID source) const
{
    const Pair* found = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), source,
                                         [](const Pair& pair, InstanceID id) { return pair.source < id; });
    return found != m_Pairs.end() && found->source == source ? found->clone : kInstanceIDNone;
}

InstanceID RemapFunctorTempRemapTable::GenerateInstanceID(InstanceID oldID, uint32_t)
{
    const InstanceID clone = m_Table.Find(oldID);
    return clone != kInstanceIDNone ? clone : oldID;
}

// [SECTION] Entry points
Object* CloneObject(Object& source)
{
    RemapTable table;
    Object* clone = CloneAndRename(source, nullptr, table);
    return clone != nullptr ? AwakeClones(clone, table) : nullptr;
}

Object* CloneObjectWithParent(Object& source, Transform& parent, bool worldPositionStays)
{
    RemapTable table;
    Object* clone = CloneAndRename(source, &parent, table);
    if (clone == nullptr)
        return nullptr;
    if (worldPositionStays)
        CopyWorldPose(source, *clone);
    clone = AwakeClones(clone, table);
    TellParentOfNewChild(parent);
    return clone;
}

Object* CloneObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    RemapTable table;
    Object* clone = CloneAndRename(source, nullptr, table);
    return clone != nullptr ? PlaceClone(clone, table, position, rotation) : nullptr;
}

Object* CloneObjectAtWithParent(Object& source, Transform& parent, const Vector3f& position,
                                const Quaternionf& rotation)
{
    RemapTable table;
    Object* clone = CloneAndRename(source, &parent, table);
    if (clone == nullptr)
        return nullptr;
    clone = PlaceClone(clone, table, position, rotation);
    TellParentOfNewChild(parent);
    return clone;
}

// [SECTION] The passes
Object* CloneObjectImpl(Object& source, Transform* parent, RemapTable& table)
{
    const InstanceID sourceID = source.GetInstanceID();
    CollectAndProduceClones(source, parent, table);
    CopyDataAndRemap(table);
    return Object::IDToPointer(table.Find(sourceID));
}

Transform* CloneHierarchy(Transform& root, Transform* parent, RemapTable& table)
{
    root.EnsureHierarchy();
    if (root.m_Hierarchy == nullptr)
        return nullptr;
    const uint32_t count = root.m_Hierarchy->deepChildCount[root.m_HierarchyIndex];
    const TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    const uint32_t reserved = dispatch != nullptr ? dispatch->GetReservedSystemMask() : 0;

    TransformHierarchy* destination = nullptr;
    TransformHierarchy::SlotRange range = {0, -1};
    if (parent != nullptr)
    {
        parent->EnsureHierarchy();
        if (parent->m_Hierarchy == nullptr)
            return nullptr;
        // May move the root's nodes too when it shares the parent's tree: read them after.
        TransformHierarchy::EnsureCapacity(*parent, count);
        destination = parent->m_Hierarchy;
        if (destination->capacity - destination->deepChildCount[0] < count)
            return nullptr;
        range = TransformHierarchy::CopySubtreeToFreeSlots(*root.m_Hierarchy, root.m_HierarchyIndex, *destination,
                                                           reserved, true);
    }
    else
    {
        destination = TransformHierarchy::Create(count);
        if (destination == nullptr)
            return nullptr;
        TransformHierarchy::CopySubtreeToNew(*root.m_Hierarchy, root.m_HierarchyIndex, *destination, reserved, true);
    }
    const TransformHierarchy& source = *root.m_Hierarchy;

    // The copied entries still name the source transforms.
    TempMemoryHolder<Transform*, kInlineTransforms> sourceBySlot(destination->capacity);
    TempMemoryHolder<int32_t, kInlineSlots> slotBySourceSlot(source.capacity);
    Transform* cloneRoot = nullptr;
    int32_t slot = range.first;
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* original = destination->transforms[slot];
        sourceBySlot[(size_t)slot] = original;
        slotBySourceSlot[(size_t)original->m_HierarchyIndex] = slot;
        Transform* clone = nullptr;
        if (GameObject* gameObject = original->GetGameObjectPtr())
            clone = ProduceGameObjectClone(*gameObject, original, table);
        else if (Object* produced = ProduceCloneOf(*original))
        {
            clone = static_cast<Transform*>(produced);
            table.Add(original->GetInstanceID(), clone->GetInstanceID());
        }
        if (clone == nullptr)
        {
            // Only a class without factory fails; the node still needs a transform.
            clone = static_cast<Transform*>(Object::CreateInstanceOfType(::TypeOf<Transform>(), kInstanceIDNone,
                                                                          kMemBaseObject, kCreateObjectDefaultNoLock));
            table.Add(original->GetInstanceID(), clone->GetInstanceID());
        }
        destination->transforms[slot] = clone;
        if (i == 0)
            cloneRoot = clone;
        slot = destination->nextIndices[slot];
    }

    slot = range.first;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Transform* original = sourceBySlot[(size_t)slot];
        if (i == 0)
            destination->parentIndices[slot] = parent != nullptr ? parent->m_HierarchyIndex : -1;
        else
            destination->parentIndices[slot] = slotBySourceSlot[(size_t)source.parentIndices[original->m_HierarchyIndex]];
        slot = destination->nextIndices[slot];
    }
    destination->InvalidateWorldCache();

    TransformHierarchy::FixClonedTransforms(*destination, sourceBySlot.data(), slotBySourceSlot.data(), range.first);

    if (parent != nullptr)
    {
        const int32_t insertAfter = parent->GetLastDescendantIndex();
        parent->m_Children.PushBack(cloneRoot);
        TransformHierarchy::LinkChainAfter(*destination, insertAfter, range.first, range.last);
        TransformHierarchy::AddToAncestorCounts(*destination, parent->m_HierarchyIndex, (int32_t)count);
    }
    return cloneRoot;
}

Object* AwakeClones(Object* clone, const RemapTable& table)
{
    if (clone == nullptr)
        return nullptr;
    const InstanceID cloneID = clone->GetInstanceID();
    InstanceID transformOwnerID = kInstanceIDNone;
    if (clone->Is<Transform>())
    {
        if (GameObject* owner = static_cast<Transform*>(clone)->GetGameObjectPtr())
            transformOwnerID = owner->GetInstanceID();
    }

    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Reserve(table.size());
    for (size_t i = 0; i < table.size(); ++i)
    {
        if (Object* object = Object::IDToPointer(table[i].clone))
        {
            object->SetHideFlags(0);
            queue.Add(*object);
        }
    }
    queue.PersistentManagerAwake(kInstantiateAwakeFromCode, false);

    if (transformOwnerID != kInstanceIDNone)
    {
        Object* owner = Object::IDToPointer(transformOwnerID);
        return owner != nullptr ? static_cast<GameObject*>(owner)->QueryTransform() : nullptr;
    }
    return Object::IDToPointer(cloneID);
}

void CopyWorldPose(Object& source, Object& clone)
{
    Transform* from = TransformOf(source);
    Transform* to = TransformOf(clone);
    if (from == nullptr || to == nullptr)
        return;
    to->EnsureHierarchy();
    if (to->GetHierarchy() == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    from->GetPositionAndRotation(position, rotation);
    const Matrix3x3f rotationAndScale = from->GetWorldRotationAndScale();
    TransformHierarchy::SetWorldTRS(*to->GetHierarchy(), to->GetHierarchyIndex(), position, rotation, rotationAndScale);

    const TypeRecord* rect = ::TypeOf<UI::RectTransform>();
    if (from->GetTypeRecord() == rect && to->GetTypeRecord() == rect)
    {
        Vector3f pivot;
        Vector2f size;
        static_cast<UI::RectTransform*>(from)->GetWorldPositionAndSize(pivot, size);
        // Not woken yet: the clone's components hear of nothing before their awake.
        static_cast<UI::RectTransform*>(to)->RestoreWorldPositionAndSize(pivot, size, false);
    }
}

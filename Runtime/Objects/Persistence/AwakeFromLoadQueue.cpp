#include "Runtime/Objects/Persistence/AwakeFromLoadQueue.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>

#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"
#include "Runtime/Objects/Persistence/ScriptingExecutionOrderFwd.h"

// The classes of the queue rules; only their type records are used here.
class Animator;
class Collider2D;
class CompositeCollider2D;
class GameManager;
class GameObject;
class ManagedBehaviour;
class Material;
class Rigidbody;
class Rigidbody2D;
class Shader;
class SortingGroup;
class TerrainData;
class Texture;
class Transform;
namespace Morva { class Component; }
namespace UI { class Canvas; }

namespace
{
const int kAwakeModeLoaded = 3;

// First match wins: exact-class rules sit before the family they belong to.
struct QueueRule
{
    const TypeRecord* type;
    bool withDerived;
    int queue;
};

const QueueRule kQueueRules[] = {
    {::TypeOf<Transform>(), true, AwakeFromLoadQueue::kTransformQueue},
    {::TypeOf<ManagedBehaviour>(), false, AwakeFromLoadQueue::kScriptQueue},
    {::TypeOf<GameObject>(), false, AwakeFromLoadQueue::kGameObjectQueue},
    {::TypeOf<TerrainData>(), false, AwakeFromLoadQueue::kTerrainDataQueue},
    {::TypeOf<Animator>(), false, AwakeFromLoadQueue::kAnimatorQueue},
    {::TypeOf<Rigidbody>(), false, AwakeFromLoadQueue::kRigidbodyQueue},
    {::TypeOf<Rigidbody2D>(), false, AwakeFromLoadQueue::kRigidbodyQueue},
    {::TypeOf<CompositeCollider2D>(), false, AwakeFromLoadQueue::kCompositeCollider2DQueue},
    {::TypeOf<Collider2D>(), true, AwakeFromLoadQueue::kCollider2DQueue},
    {::TypeOf<UI::Canvas>(), false, AwakeFromLoadQueue::kCanvasQueue},
    {::TypeOf<SortingGroup>(), false, AwakeFromLoadQueue::kSortingGroupQueue},
    {::TypeOf<Morva::Component>(), true, AwakeFromLoadQueue::kComponentQueue},
    {::TypeOf<GameManager>(), true, AwakeFromLoadQueue::kManagerQueue},
    {::TypeOf<Material>(), false, AwakeFromLoadQueue::kMaterialQueue},
    {::TypeOf<Shader>(), false, AwakeFromLoadQueue::kShaderQueue},
    {::TypeOf<Texture>(), true, AwakeFromLoadQueue::kTextureQueue},
};

bool RuleMatches(const QueueRule& rule, const TypeRecord& type)
{
    if (rule.withDerived)
        return type.IsDerivedFrom(rule.type);
    return &type == rule.type;
}

// A functor, not a function pointer: the sort then compares inline.
struct ByAscendingInstanceID
{
    bool operator()(const AwakeFromLoadQueue::Item& a, const AwakeFromLoadQueue::Item& b) const
    {
        return a.instanceID < b.instanceID;
    }
};

// Ascending instance ID. A queue of a whole file's objects is sorted by the bits of the IDs,
// 11 at a time from the lowest, skipping the digits every item shares: a few passes over
// the items instead of n log n comparisons. Equal IDs keep their order there.
void SortByInstanceID(AwakeFromLoadQueue::ItemArray& queue)
{
    typedef AwakeFromLoadQueue::Item Item;
    const size_t count = queue.size();
    if (count < 512 || count > UINT32_MAX)
    {
        std::sort(queue.begin(), queue.end(), ByAscendingInstanceID());
        return;
    }
    enum : uint32_t { kDigitBits = 11, kDigits = 3, kBuckets = 1u << kDigitBits };
    // Flipping the sign bit orders the signed IDs as unsigned keys.
    auto keyOf = [](const Item& item) { return (uint32_t)item.instanceID ^ 0x80000000u; };
    dynamic_array<uint32_t> counts(kMemTempAlloc);
    counts.resize(kDigits * kBuckets, 0, true);
    for (const Item& item : queue)
    {
        const uint32_t key = keyOf(item);
        ++counts[key & (kBuckets - 1)];
        ++counts[kBuckets + ((key >> kDigitBits) & (kBuckets - 1))];
        ++counts[2 * kBuckets + (key >> (2 * kDigitBits))];
    }
    dynamic_array<Item> scratch(kMemTempAlloc);
    scratch.resize_without_fill(count, true);
    Item* from = queue.data();
    Item* to = scratch.data();
    for (uint32_t digit = 0; digit < kDigits; ++digit)
    {
        uint32_t* start = counts.data() + digit * kBuckets;
        const uint32_t shift = digit * kDigitBits;
        if (start[(keyOf(from[0]) >> shift) & (kBuckets - 1)] == count)
            continue;
        uint32_t sum = 0;
        for (uint32_t b = 0; b < kBuckets; ++b)
        {
            const uint32_t n = start[b];
            start[b] = sum;
            sum += n;
        }
        for (size_t i = 0; i < count; ++i)
            to[start[(keyOf(from[i]) >> shift) & (kBuckets - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != queue.data())
        memcpy(static_cast<void*>(queue.data()), from, count * sizeof(Item));
}

int QueueOfRules(const TypeRecord& type)
{
    for (const QueueRule& rule : kQueueRules)
    {
        if (RuleMatches(rule, type))
            return rule.queue;
    }
    return AwakeFromLoadQueue::kDefaultQueue;
}

int QueueOfBridge(const TypeRecord* type)
{
    const int32_t bridgeQueue = GetTypeAwakeQueue(type);
    return bridgeQueue != AwakeFromLoadQueue::kNoQueueOverride && bridgeQueue >= 0 && bridgeQueue < AwakeFromLoadQueue::kQueueCount ? bridgeQueue : -1;
}

struct ScriptOrderedItem
{
    int32_t order;
    AwakeFromLoadQueue::Item item;
};

bool ByExecutionOrder(const ScriptOrderedItem& a, const ScriptOrderedItem& b)
{
    if (a.order != b.order)
        return a.order < b.order;
    return a.item.instanceID > b.item.instanceID;
}

void SortScriptsByExecutionOrder(AwakeFromLoadQueue::ItemArray& items)
{
    if (items.size() < 2)
        return;
    dynamic_array<ScriptOrderedItem> ordered(kMemTempAlloc);
    ordered.reserve(items.size());
    for (const AwakeFromLoadQueue::Item& item : items)
        ordered.PushBack(ScriptOrderedItem{GetExecutionOrder(item.instanceID, item.type), item});
    std::sort(ordered.begin(), ordered.end(), ByExecutionOrder);
    for (size_t i = 0; i < ordered.size(); ++i)
        items[i] = ordered[i].item;
}

// The object of an entry if it is still alive. Only the table is asked: an object destroyed
// meanwhile must not be loaded back just to be woken.
Object* FindAlive(const AwakeFromLoadQueue::Item& item)
{
    return Object::IDToPointer(item.instanceID);
}
}  // namespace

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelIdentifier label)
{
    for (ItemArray& queue : m_Queues)
    {
        ItemArray labelled(label);
        queue.swap(labelled);
    }
}

AwakeFromLoadQueue::~AwakeFromLoadQueue() = default;

int AwakeFromLoadQueue::QueueIndexForType(const TypeRecord* type)
{
    if (type == nullptr)
        return kDefaultQueue;
    const int bridgeQueue = QueueOfBridge(type);
    return bridgeQueue != -1 ? bridgeQueue : QueueOfRules(*type);
}

void AwakeFromLoadQueue::Reserve(size_t count)
{
    for (int i = 1; i < kQueueCount; ++i)
        m_Queues[i].reserve(m_Queues[i].size() + count);
}

void AwakeFromLoadQueue::Add(Object& object)
{
    Add(object, object.GetTypeRecord());
}

void AwakeFromLoadQueue::Add(Object& object, const TypeRecord* type)
{
    int queue = kDefaultQueue;
    if (type != nullptr)
    {
        queue = QueueOfBridge(type);
        if (queue == -1)
        {
            if (type != m_RuleType)
            {
                m_RuleQueue = QueueOfRules(*type);
                m_RuleType = type;
            }
            queue = m_RuleQueue;
        }
    }
    m_Queues[queue].PushBack(Item{&object, object.GetInstanceID(), type});
}

void AwakeFromLoadQueue::RegisterObjects()
{
    ObjectTableAutoLock lock;
    // A whole file's objects: the table grows once, not by doubling through them.
    if (InstanceIDTable* table = GetInstanceIDTable())
        table->Reserve(GetItemCount());
    for (ItemArray& queue : m_Queues)
    {
        for (Item& item : queue)
            item.object->RegisterLoadedObject();
    }
}

void AwakeFromLoadQueue::AwakeQueue(int queueIndex, int awakeMode, bool checkConsistency)
{
    ItemArray& queue = m_Queues[queueIndex];
    // Indexed, not iterated: an awake may queue more objects, which can move the storage.
    if (checkConsistency)
    {
        for (size_t i = 0; i < queue.size(); ++i)
        {
            if (Object* object = FindAlive(queue[i]))
                object->CheckConsistency();
        }
    }
    for (size_t i = 0; i < queue.size(); ++i)
    {
        if (Object* object = FindAlive(queue[i]))
            object->AwakeAfterLoad(awakeMode);
    }
}

void AwakeFromLoadQueue::AwakeAll()
{
    for (int i = 0; i < kQueueCount; ++i)
    {
        ItemArray& queue = m_Queues[i];
        SortByInstanceID(queue);
        if (i == kGameObjectQueue)
        {
            // Added, not replaced: an awake run from inside a physics callback keeps that
            // callback's restriction.
            const int previous = SetCallbackRestrictionFlags(GetCallbackRestrictionFlags() | kCallbackRestrictionAwakeFromLoad);
            AwakeQueue(i, kAwakeModeLoaded, false);
            SetCallbackRestrictionFlags(previous);
        }
        else
        {
            AwakeQueue(i, kAwakeModeLoaded, false);
        }
    }
}

void AwakeFromLoadQueue::PersistentManagerAwake(int awakeMode, bool checkConsistency)
{
    if (checkConsistency)
    {
        for (int i : {kGameObjectQueue, kTransformQueue})
        {
            for (size_t k = 0; k < m_Queues[i].size(); ++k)
            {
                if (Object* object = FindAlive(m_Queues[i][k]))
                    object->CheckConsistency();
            }
        }
    }
    for (int i = 0; i < kQueueCount; ++i)
    {
        if (i == kScriptQueue)
            SortScriptsByExecutionOrder(m_Queues[i]);
        const bool checkNow = checkConsistency && i != kGameObjectQueue && i != kTransformQueue;
        AwakeQueue(i, awakeMode, checkNow);
    }
}

void AwakeFromLoadQueue::Clear()
{
    for (ItemArray& queue : m_Queues)
        queue.free_memory();
}

bool AwakeFromLoadQueue::IsEmpty() const
{
    return GetItemCount() == 0;
}

size_t AwakeFromLoadQueue::GetItemCount() const
{
    size_t count = 0;
    for (const ItemArray& queue : m_Queues)
        count += queue.size();
    return count;
}

void AwakeFromLoadQueue::AwakeSingleObject(Object& object, int awakeMode)
{
    object.AwakeAfterLoad(awakeMode);
}

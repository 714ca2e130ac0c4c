#pragma once
// [SECTION] AwakeFromLoadQueue: objects that came into being together, woken in type order.
// A scene or asset file that was read, a prefab that was instantiated, a hierarchy that was
// activated: each of their objects must receive AwakeAfterLoad, and later objects rely on
// earlier ones. The queue sorts the objects into sixteen queues by engine type and wakes
// them queue by queue:
//
//   0 game managers          4 shaders          8 canvases           12 other components
//   1 game objects           5 materials        9 rigidbodies (2D)   13 animators
//   2 transforms             6 terrain data    10 composite 2D       14 sorting groups
//   3 textures               7 anything else       colliders         15 script components
//                                              11 other 2D colliders
//
// The scripting bridge's per-class table (GetTypeAwakeQueue) overrides the queue of a
// class whenever it answers something other than 16.
//
// Every entry keeps the object's instance ID from the moment it was added; the wake passes
// find the object again through it (instance-ID table only), so an object that an earlier
// awake destroyed is skipped without a message.
//
// Usage (loading path, main thread):
//   AwakeFromLoadQueue queue(kMemTempAlloc);
//   for each object read: queue.Add(*object);
//   queue.RegisterObjects();   // cache type indices, enter the instance-ID table
//   queue.AwakeAll();          // AwakeAfterLoad(3), queue by queue, ascending instance ID

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Object.h"

class AwakeFromLoadQueue
{
public:
    enum : int
    {
        kManagerQueue = 0,
        kGameObjectQueue = 1,
        kTransformQueue = 2,
        kTextureQueue = 3,
        kShaderQueue = 4,
        kMaterialQueue = 5,
        kTerrainDataQueue = 6,
        kDefaultQueue = 7,
        kCanvasQueue = 8,
        kRigidbodyQueue = 9,
        kCompositeCollider2DQueue = 10,
        kCollider2DQueue = 11,
        kComponentQueue = 12,
        kAnimatorQueue = 13,
        kSortingGroupQueue = 14,
        kScriptQueue = 15,
        kQueueCount = 16,
        // The scripting bridge's answer for "no override".
        kNoQueueOverride = 16,
    };

    struct Item
    {
        Object* object;
        InstanceID instanceID;
        const TypeRecord* type;
    };
    typedef dynamic_array<Item> ItemArray;

    // Sixteen empty queues, each allocating in label.
    explicit AwakeFromLoadQueue(MemLabelIdentifier label = kMemDynamicArray);
    ~AwakeFromLoadQueue();
    AwakeFromLoadQueue(const AwakeFromLoadQueue&) = delete;
    AwakeFromLoadQueue& operator=(const AwakeFromLoadQueue&) = delete;

    // The queue of a type (0 to 15); a null or unnumbered type goes to kDefaultQueue.
    static int QueueIndexForType(const TypeRecord* type);

    // Room for count more entries in each of queues 1 to 15.
    void Reserve(size_t count);
    // Appends (object, its instance ID, its type) to the queue of its type; the type is
    // object.GetTypeRecord() unless the caller gives it.
    void Add(Object& object);
    void Add(Object& object, const TypeRecord* type);

    // Under the object lock: every queued object caches its type index and enters the
    // instance-ID table under its ID.
    void RegisterObjects();

    // Loading path: queue by queue from 0 to 15, each sorted by ascending instance ID,
    // AwakeAfterLoad(3) on every object still alive. While queue 1 (game objects) wakes,
    // callback-restriction flag 4 is added to the current flags; they are restored after.
    void AwakeAll();

    // Instantiation (mode 4) and activation (mode 8) path: with checkConsistency,
    // CheckConsistency on queues 1 and 2 first and on every other queue just before it
    // wakes; queue 15 ordered by script execution order (smaller first, equal orders by
    // larger instance ID first), the other queues in insertion order; then
    // AwakeAfterLoad(awakeMode) on every object still alive.
    void PersistentManagerAwake(int awakeMode, bool checkConsistency);

    // Frees the sixteen arrays; the queue is empty and usable again.
    void Clear();

    bool IsEmpty() const;
    size_t GetItemCount() const;
    // The entries of one queue (0 to 15), in their current order.
    const ItemArray& GetQueue(int queueIndex) const { return m_Queues[queueIndex]; }

    // AwakeAfterLoad(awakeMode) on one object (an asset reloaded from disk).
    static void AwakeSingleObject(Object& object, int awakeMode);

private:
    void AwakeQueue(int queueIndex, int awakeMode, bool checkConsistency);

    ItemArray m_Queues[kQueueCount];
    // The rules' answer for the type last added: loads add runs of one type.
    const TypeRecord* m_RuleType = nullptr;
    int m_RuleQueue = 0;
};

#include "Runtime/Core/Objects/BatchDelete.h"

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Persistence/PersistentManagerFwd.h"

// Stream layout of one batch: int32 count n (0 = stop), padding to 8, n object pointers
// (null ones skipped).
namespace
{
    enum : size_t { kBatchDeleteStreamSize = 1024 * 1024 };
    // Objects and table buckets of a batch lie anywhere: each is asked for this many
    // entries before it is needed.
    enum : uint32_t { kLookAhead = 8 };

    struct BatchDeleteManager
    {
        Thread thread;
        ThreadedStreamBuffer stream;
        // Batches reserved in the stream and not yet committed. The stream publishes
        // everything written so far, so a batch reserved while another is open could hand
        // the open one to the thread before its objects were unregistered: such a nested
        // batch keeps slots of its own instead.
        int openBatches = 0;
    };

    BatchDeleteManager* s_BatchDelete = nullptr;

    void* BatchDeleteThreadMain(void* userData)
    {
        ThreadedStreamBuffer& stream = *static_cast<ThreadedStreamBuffer*>(userData);
        for (;;)
        {
            const int32_t count = stream.ReadValueType<int32_t>();
            if (count == 0)
                break;
            Object* const* slots = static_cast<Object* const*>(stream.GetReadDataPointer(sizeof(Object*) * (size_t)count, 8));
            for (int32_t i = 0; i < count; ++i)
            {
                if (slots[i] != nullptr)
                    Object::DestructAndFree(slots[i]);
            }
            stream.ReadReleaseData();
        }
        return nullptr;
    }

    // Orders slot positions by object so that repeats sit side by side.
    struct SlotRef
    {
        Object* object;
        uint32_t position;
    };
    // By object, then position: a total order, so the sort's result is the same whatever
    // its algorithm. Compared inline (a function-pointer sort costs a call per comparison).
    bool BySlotRef(const SlotRef& x, const SlotRef& y)
    {
        // Integer compare: pointers into different objects have no order in the language.
        const uintptr_t a = (uintptr_t)x.object, b = (uintptr_t)y.object;
        if (a != b)
            return a < b;
        return x.position < y.position;
    }

    // Keeps the first slot of each object; later repeats become null (one object, one free).
    void NullRepeatedSlots(Object** slots, uint32_t count)
    {
        SlotRef refs[kMaxBatchDeleteObjects];
        uint32_t n = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            if (slots[i] != nullptr)
                refs[n++] = {slots[i], i};
        }
        if (n < 2)
            return;
        std::sort(refs, refs + n, [](const SlotRef& x, const SlotRef& y) { return BySlotRef(x, y); });
        for (uint32_t i = 1; i < n; ++i)
        {
            if (refs[i].object == refs[i - 1].object)
                slots[refs[i].position] = nullptr;
        }
    }
}

void InitializeBatchDelete()
{
    if (s_BatchDelete != nullptr)
        return;
    // Over-aligned for the stream's cache-line members (at least 16).
    BatchDeleteManager* manager = MORVA_NEW(BatchDeleteManager, kMemGarbageCollector)();
    manager->stream.Create(ThreadedStreamBuffer::kModeThreaded, kBatchDeleteStreamSize, kMemGarbageCollector);
    manager->thread.SetName("BatchDeleteObjects");
    manager->thread.SetPriority(kThreadPriorityBelowNormal);
    if (!manager->thread.Run(&BatchDeleteThreadMain, &manager->stream, 0, -1))
    {
        // Logged by Run; commits then destroy on the calling thread.
        manager->stream.Destroy();
        MORVA_DELETE(manager, kMemGarbageCollector);
        return;
    }
    s_BatchDelete = manager;
}

void CleanupBatchDelete()
{
    BatchDeleteManager* manager = s_BatchDelete;
    if (manager == nullptr)
        return;
    manager->stream.WriteValueType<int32_t>(0);
    manager->stream.WriteSubmitData();
    manager->thread.WaitForExit(true);
    manager->stream.Destroy();
    s_BatchDelete = nullptr;
    MORVA_DELETE(manager, kMemGarbageCollector);
}

bool IsBatchDeleteRunning()
{
    return s_BatchDelete != nullptr;
}

BatchDelete CreateBatchDelete(size_t count)
{
    // A count of 0 in the stream stops the thread: an empty request still gets one slot.
    const uint64_t slots = count == 0 ? 1 : (count > kMaxBatchDeleteObjects ? kMaxBatchDeleteObjects : (uint64_t)count);
    BatchDelete batch;
    batch.reservedCount = slots;
    batch.objectCount = 0;
    if (s_BatchDelete != nullptr && s_BatchDelete->openBatches == 0)
    {
        ThreadedStreamBuffer& stream = s_BatchDelete->stream;
        stream.WriteValueType<int32_t>((int32_t)slots);
        batch.objects = static_cast<Object**>(stream.GetWriteDataPointer(sizeof(Object*) * slots, 8));
        ++s_BatchDelete->openBatches;
    }
    else
    {
        batch.objects = static_cast<Object**>(MORVA_MALLOC_ALIGNED(kMemGarbageCollector, sizeof(Object*) * slots, 8));
        batch.ownSlots = true;
    }
    return batch;
}

namespace
{
    uint64_t FilledSlots(const BatchDelete& batch)
    {
        return batch.objectCount < batch.reservedCount ? batch.objectCount : batch.reservedCount;
    }

    // Unregisters the filled slots' objects in slot order and nulls the unfilled slots.
    void PrepareBatch(BatchDelete& batch)
    {
        const uint64_t filled = FilledSlots(batch);
        ObjectTableAutoLock lock;
        for (uint64_t i = 0; i < filled; ++i)
        {
            if (i + kLookAhead < filled && batch.objects[i + kLookAhead] != nullptr)
                __builtin_prefetch(batch.objects[i + kLookAhead]);
            if (batch.objects[i] != nullptr)
                batch.objects[i]->PrepareForDelete();
        }
        for (uint64_t i = filled; i < batch.reservedCount; ++i)
            batch.objects[i] = nullptr;
    }

    // Destroys a batch of own slots here, or hands a stream batch to the deleter.
    void SubmitBatch(BatchDelete& batch)
    {
        if (batch.ownSlots)
        {
            const uint64_t filled = FilledSlots(batch);
            for (uint64_t i = 0; i < filled; ++i)
                Object::DestructAndFree(batch.objects[i]);
            MORVA_FREE(kMemGarbageCollector, batch.objects);
        }
        else
        {
            --s_BatchDelete->openBatches;
            s_BatchDelete->stream.WriteSubmitData();
        }
        batch = BatchDelete();
    }
}

void CommitBatchDelete(BatchDelete& batch)
{
    if (batch.objects == nullptr)
        return;
    PrepareBatch(batch);
    SubmitBatch(batch);
}

void BatchDeleteObjectInternal(Object* object, BatchDelete& batch)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
        PersistentManagerForgetInstanceID(object->GetInstanceID());
    if (batch.objects == nullptr || batch.objectCount >= batch.reservedCount)
    {
        CommitBatchDelete(batch);
        batch = CreateBatchDelete(kMaxBatchDeleteObjects);
    }
    batch.objects[batch.objectCount++] = object;
}

void BatchDeleteObjects(const int32_t* instanceIDs, size_t count)
{
    if (instanceIDs == nullptr)
        return;
    // Every round is prepared before any is submitted: a later round's clean-up may still read
    // an object of an earlier one (a behaviour its game object), which the deleter would be
    // freeing meanwhile. The first round keeps its slots in the stream; the later ones, reserved
    // while it is open, get slots of their own and are destroyed here.
    const size_t rounds = (count + kMaxBatchDeleteObjects - 1) / kMaxBatchDeleteObjects;
    if (rounds == 0)
        return;
    BatchDelete* batches = static_cast<BatchDelete*>(MORVA_MALLOC_ALIGNED(kMemGarbageCollector, sizeof(BatchDelete) * rounds, alignof(BatchDelete)));
    size_t done = 0;
    for (size_t r = 0; r < rounds; ++r)
    {
        const size_t remaining = count - done;
        const uint32_t round = (uint32_t)(remaining < kMaxBatchDeleteObjects ? remaining : kMaxBatchDeleteObjects);
        BatchDelete& batch = *new (&batches[r]) BatchDelete(CreateBatchDelete(round));
        const InstanceIDTable* table = GetInstanceIDTable();
        for (uint32_t i = 0; i < round; ++i)
        {
            if (table == nullptr)
            {
                batch.objects[i] = nullptr;
                continue;
            }
            if (i + kLookAhead < round)
                table->PrefetchBucket(instanceIDs[done + i + kLookAhead]);
            batch.objects[i] = table->Lookup(instanceIDs[done + i]);
        }
        NullRepeatedSlots(batch.objects, round);
        batch.objectCount = round;
        PrepareBatch(batch);
        done += round;
    }
    for (size_t r = 0; r < rounds; ++r)
        SubmitBatch(batches[r]);
    MORVA_FREE(kMemGarbageCollector, batches);
}

#include "Runtime/Core/Objects/BatchDelete.h"

#include <stdlib.h>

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
    int CompareSlotRefs(const void* a, const void* b)
    {
        const SlotRef& x = *static_cast<const SlotRef*>(a);
        const SlotRef& y = *static_cast<const SlotRef*>(b);
        if (x.object != y.object)
            return x.object < y.object ? -1 : 1;
        return x.position < y.position ? -1 : (x.position > y.position ? 1 : 0);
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
        qsort(refs, n, sizeof(SlotRef), &CompareSlotRefs);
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

void CommitBatchDelete(BatchDelete& batch)
{
    if (batch.objects == nullptr)
        return;
    const uint64_t filled = batch.objectCount < batch.reservedCount ? batch.objectCount : batch.reservedCount;
    {
        ObjectTableAutoLock lock;
        for (uint64_t i = 0; i < filled; ++i)
        {
            if (batch.objects[i] != nullptr)
                batch.objects[i]->PrepareForDelete();
        }
        for (uint64_t i = filled; i < batch.reservedCount; ++i)
            batch.objects[i] = nullptr;
    }

    if (batch.ownSlots)
    {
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
    size_t done = 0;
    while (done < count)
    {
        const size_t remaining = count - done;
        const uint32_t round = (uint32_t)(remaining < kMaxBatchDeleteObjects ? remaining : kMaxBatchDeleteObjects);
        BatchDelete batch = CreateBatchDelete(round);
        const InstanceIDTable* table = GetInstanceIDTable();
        for (uint32_t i = 0; i < round; ++i)
            batch.objects[i] = table != nullptr ? table->Lookup(instanceIDs[done + i]) : nullptr;
        NullRepeatedSlots(batch.objects, round);
        batch.objectCount = round;
        CommitBatchDelete(batch);
        done += round;
    }
}

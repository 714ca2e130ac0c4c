#pragma once
// [SECTION] LoadOperation: loads a list of objects on the loading thread.
// Its Perform reads the listed instance IDs; the textures, meshes and animation clips it
// produces are pushed to lock-free queues so the main thread integrates them a slice at a
// time while the thread still reads the rest. At the end every object still waiting for
// integration is queued as well.
//
//   LoadOperation* op = new LoadOperation();
//   op->GetInstanceIDs().push_back(id);
//   GetPreloadManager().Enqueue(op);
//   op->Release();

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Scenes/PreloadManager.h"

class Object;
struct TypeRecord;
typedef int32_t InstanceID;

// [SECTION] Single-producer, single-consumer block queue
// A chain of blocks (label Serialization). The producer writes into the tail block and,
// when it is full, links a block of twice the capacity; the consumer reads from the head
// block and frees each block it has emptied. No lock and no size limit. Push runs on the
// producer thread only; Front, PopFront and IsEmpty on the consumer thread only; FreeAll
// while no producer runs.
template<class T>
class SingleProducerBlockQueue
{
public:
    explicit SingleProducerBlockQueue(uint32_t firstBlockBytes) : m_FirstBlockBytes(firstBlockBytes) {}
    ~SingleProducerBlockQueue() { FreeAll(); }
    SingleProducerBlockQueue(const SingleProducerBlockQueue&) = delete;
    SingleProducerBlockQueue& operator=(const SingleProducerBlockQueue&) = delete;

    void Push(const T& value)
    {
        Block* tail = m_Tail;
        if (tail == nullptr)
        {
            tail = NewBlock(m_FirstBlockBytes);
            m_Tail = tail;
            __atomic_store_n(&m_Head, tail, __ATOMIC_RELEASE);
        }
        uint32_t written = __atomic_load_n(&tail->writtenBytes, __ATOMIC_RELAXED);
        if (written + sizeof(T) > tail->capacityBytes)
        {
            Block* next = NewBlock(tail->capacityBytes * 2);
            __atomic_store_n(&tail->next, next, __ATOMIC_RELEASE);
            m_Tail = tail = next;
            written = 0;
        }
        __builtin_memcpy(tail->Data() + written, &value, sizeof(T));
        __atomic_add_fetch(&tail->writtenBytes, (uint32_t)sizeof(T), __ATOMIC_RELEASE);
    }

    // The oldest entry, left in the queue; false when none is published yet.
    bool Front(T& out)
    {
        Block* head = __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE);
        while (head != nullptr)
        {
            if (head->readBytes < __atomic_load_n(&head->writtenBytes, __ATOMIC_ACQUIRE))
            {
                __builtin_memcpy(&out, head->Data() + head->readBytes, sizeof(T));
                return true;
            }
            Block* next = __atomic_load_n(&head->next, __ATOMIC_ACQUIRE);
            if (next == nullptr)
                return false;
            // The producer left this block for good; its last entries came before the link.
            if (head->readBytes < __atomic_load_n(&head->writtenBytes, __ATOMIC_ACQUIRE))
                continue;
            FreeWithLabel(head, kMemSerialization);
            __atomic_store_n(&m_Head, next, __ATOMIC_RELEASE);
            head = next;
        }
        return false;
    }

    // Drops the entry Front returned.
    void PopFront()
    {
        Block* head = __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE);
        if (head != nullptr && head->readBytes < __atomic_load_n(&head->writtenBytes, __ATOMIC_ACQUIRE))
            head->readBytes += (uint32_t)sizeof(T);
    }

    bool IsEmpty()
    {
        T unused;
        return !Front(unused);
    }

    void FreeAll()
    {
        Block* block = m_Head;
        while (block != nullptr)
        {
            Block* next = block->next;
            FreeWithLabel(block, kMemSerialization);
            block = next;
        }
        m_Head = nullptr;
        m_Tail = nullptr;
    }

    // Blocks in the chain (consumer side, for checks).
    int CountBlocks() const
    {
        int count = 0;
        for (Block* block = __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE); block != nullptr;
             block = __atomic_load_n(&block->next, __ATOMIC_ACQUIRE))
            ++count;
        return count;
    }

private:
    struct Block
    {
        Block* next;
        uint32_t capacityBytes;
        uint32_t writtenBytes;  // producer adds, consumer reads
        uint32_t readBytes;     // consumer only
        uint32_t padding;
        unsigned char* Data() { return reinterpret_cast<unsigned char*>(this + 1); }
    };

    static Block* NewBlock(uint32_t capacityBytes)
    {
        if (capacityBytes < sizeof(T))
            capacityBytes = sizeof(T);
        Block* block = static_cast<Block*>(AllocateWithLabel(sizeof(Block) + capacityBytes, alignof(Block) < 16 ? 16 : alignof(Block),
                                                             kMemSerialization, kAllocateOptionNone, __FILE__, __LINE__));
        block->next = nullptr;
        block->capacityBytes = capacityBytes;
        block->writtenBytes = 0;
        block->readBytes = 0;
        block->padding = 0;
        return block;
    }

    Block* m_Head = nullptr;  // consumer's; set by the producer only on the first push
    Block* m_Tail = nullptr;  // producer's
    uint32_t m_FirstBlockBytes;
};

// A texture whose asynchronous upload must pass its fence before it is integrated.
struct UploadWaitRecord
{
    void* fenceHolder;
    int32_t fenceValue;  // the value the upload moves the fence past
    InstanceID instanceID;
};

// [SECTION] ThreadedLoadQueues
// Written by the loading thread, read by the main thread.
class ThreadedLoadQueues
{
public:
    ThreadedLoadQueues();

    void PushInstanceID(InstanceID instanceID) { m_InstanceIDs.Push(instanceID); }
    void PushUploadWait(const UploadWaitRecord& record) { m_UploadWaits.Push(record); }

    // Main thread: integrates queued objects (upload waits first) while fewer whole
    // milliseconds than the budget have passed. False when a fence is not passed yet, when
    // the persistent manager's queue lock is busy, or when entries remain.
    bool IntegrateWithin(int budgetMs);
    bool IsEmpty() { return m_InstanceIDs.IsEmpty() && m_UploadWaits.IsEmpty(); }
    void FreeAll();

    // Blocks of both queues (for checks).
    int CountBlocks() const { return m_InstanceIDs.CountBlocks() + m_UploadWaits.CountBlocks(); }

private:
    SingleProducerBlockQueue<InstanceID> m_InstanceIDs;      // first block 4096 bytes
    SingleProducerBlockQueue<UploadWaitRecord> m_UploadWaits;  // first block 32768 bytes
};

// [SECTION] LoadOperation
class LoadOperation : public PreloadManagerOperation
{
public:
    LoadOperation();
    ~LoadOperation() override;

    void Perform() override;
    bool IntegrateIncrementally(int budgetMs) override;
    void IntegrateOnMainThread() override;

    // Filled by the creator before Enqueue (label Thread).
    dynamic_array<InstanceID>& GetInstanceIDs() { return m_InstanceIDs; }
    // 0 lets the persistent manager sort the requested objects by file and local ID.
    void SetKeepOrder(bool keepOrder) { m_KeepOrder = keepOrder ? 1 : 0; }
    bool GetKeepOrder() const { return m_KeepOrder != 0; }
    core::string& GetDescriptionPath() { return m_DescriptionPath; }
    ThreadedLoadQueues& GetQueues() { return m_Queues; }

    // Loading thread, once per produced object; userData is the ThreadedLoadQueues.
    static void QueueLoadedObject(Object* object, void* userData);

private:
    dynamic_array<InstanceID> m_InstanceIDs;
    uint8_t m_KeepOrder;
    ThreadedLoadQueues m_Queues;
    core::string m_DescriptionPath;
};

// Materials, sprites, animation clips, textures and meshes, and their derived classes:
// integrated while the loading thread still reads.
bool IsIncrementallyIntegratedClass(const TypeRecord* type);

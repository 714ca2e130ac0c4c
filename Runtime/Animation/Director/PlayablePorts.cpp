/*
 * Keeps port records in one lock-free stack per size class. Take pops a record or allocates one,
 * Grow trades it for one of the next class, and Give returns it to the stack its sizeClass names.
 * Allocate raises a flag that lets Refill skip its scan when no record was allocated since the
 * last one.
 */
#include "Runtime/Animation/Director/PlayablePorts.h"

#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    // The record, then the input room, then the output room.
    size_t PortStorageBytes(int sizeClass)
    {
        // Class 2 holds 16 ports per array, so its block is the record plus 32 ports.
        return sizeof(PortStorage) + 2 * (size_t)PortStoragePool::ClassCapacity(sizeClass) * sizeof(PlayablePort);
    }
    static_assert(sizeof(PortStorage) % 16 == 0, "the port room after a record stays 16-byte aligned");
}

PortStorage::PortStorage(int32_t storageClass)
    : AtomicNode(), inputs(kMemDirector), outputs(kMemDirector), sizeClass(storageClass)
{
    const int capacity = PortStoragePool::ClassCapacity(storageClass);
    PlayablePort* room = reinterpret_cast<PlayablePort*>(this + 1);
    inputs.assign_external(room, room + capacity);
    outputs.assign_external(room + capacity, room + 2 * capacity);
    inputs.clear();
    outputs.clear();
}

PortStorage* PortStorage::Create(int32_t storageClass)
{
    void* block = AllocateOrAbort(PortStorageBytes(storageClass), 16, kMemDirector, __FILE__, __LINE__);
    return new (block) PortStorage(storageClass);
}

void PortStorage::Destroy(PortStorage* storage)
{
    // The record was built by placement new in a raw block, so its destructor is run by hand
    // before the block is freed.
    storage->~PortStorage();
    FreeWithLabel(storage, kMemDirector);
}

PortStoragePool::~PortStoragePool()
{
    FreeAll();
}

PortStorage* PortStoragePool::Allocate(int sizeClass)
{
    PortStorage* storage = PortStorage::Create(sizeClass);
    __atomic_add_fetch(&m_Classes[sizeClass].allocated, 1, __ATOMIC_RELAXED);
    __atomic_store_n(&m_AllocatedSinceRefill, true, __ATOMIC_RELAXED);
    return storage;
}

PortStorage* PortStoragePool::Take(int sizeClass)
{
    if (sizeClass < 0)
        sizeClass = 0;
    if (sizeClass > kLargestClass)
        sizeClass = kLargestClass;
    SizeClass& pool = m_Classes[sizeClass];
    PortStorage* storage = static_cast<PortStorage*>(pool.free.Pop());
    if (storage == nullptr)
        storage = Allocate(sizeClass);
    // A pooled record still holds the ports of its last user, since Give does not empty it.
    storage->inputs.clear();
    storage->outputs.clear();
    __atomic_add_fetch(&pool.inUse, 1, __ATOMIC_RELAXED);
    return storage;
}

void PortStoragePool::Give(PortStorage* storage)
{
    if (storage == nullptr)
        return;
    SizeClass& pool = m_Classes[storage->sizeClass];
    __atomic_sub_fetch(&pool.inUse, 1, __ATOMIC_RELAXED);
    pool.free.Push(storage);
}

PortStorage* PortStoragePool::Grow(PortStorage* storage)
{
    // The last class has no successor, so its arrays go from 64 ports to 128 and the caller keeps
    // the same record.
    if (storage->sizeClass >= kLargestClass)
    {
        storage->inputs.reserve(storage->inputs.capacity() * 2);
        storage->outputs.reserve(storage->outputs.capacity() * 2);
        return storage;
    }
    PortStorage* larger = Take(storage->sizeClass + 1);
    // Copied before Give, after which another thread may take and clear the old record.
    larger->inputs = storage->inputs;
    larger->outputs = storage->outputs;
    Give(storage);
    return larger;
}

void PortStoragePool::Refill()
{
    if (!__atomic_exchange_n(&m_AllocatedSinceRefill, false, __ATOMIC_RELAXED))
        return;
    for (int c = 0; c < kClassCount; ++c)
    {
        SizeClass& pool = m_Classes[c];
        // Read once before the loop, since Allocate raises the count: with 3 allocated and none
        // pooled, 3 more are made and the count becomes 6.
        const int allocated = GetAllocatedCount(c);
        if (!pool.free.IsEmpty() || allocated == 0)
            continue;
        for (int i = 0; i < allocated; ++i)
            pool.free.Push(Allocate(c));
    }
    // The restocking itself is no reason for the next frame to look again.
    __atomic_store_n(&m_AllocatedSinceRefill, false, __ATOMIC_RELAXED);
}

void PortStoragePool::FreeAll()
{
    for (SizeClass& pool : m_Classes)
    {
        AtomicNode* node = pool.free.PopAll();
        while (node != nullptr)
        {
            AtomicNode* next = node->Next();
            PortStorage::Destroy(static_cast<PortStorage*>(node));
            node = next;
        }
    }
}

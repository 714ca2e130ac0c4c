#pragma once
// [SECTION] Ports of playables and their pooled storage.
// A port is a weight and a peer: an input's peer is the playable that feeds it, an
// output's the playable that consumes it. A peer is empty, a playable, or the output
// marker (an output port holding it counts as free for a new connection; an input port
// holding it refuses one).
//
// A playable's ports live in one PortStorage record of a size class c (room for 4 << c
// ports per array, inside the record itself). Records are pooled per class
// (PortStoragePool): taking one pops a
// pooled record or allocates a new one; outgrowing a class below 4 moves the ports into
// a record of the next class; a class-4 record doubles its arrays in place. Once per frame
// Refill restocks every class that ran dry, so steady frames allocate nothing. The stacks
// and counts are safe from any thread; one record is used by one thread at a time.

#include <stdint.h>

#include "Runtime/Core/Threads/AtomicContainers.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class Playable;

struct PlayablePort
{
    float weight;
    Playable* peer;
};

// The reserved peer value of the output marker: never a real playable.
inline Playable* PlayableOutputMarker()
{
    return reinterpret_cast<Playable*>(static_cast<uintptr_t>(2));
}

typedef dynamic_array<PlayablePort, 16> PlayablePortArray;

// The stack link comes first. Both arrays start on the room that follows the record (one
// block, so a walk reads the ports where it reads the record); a class-4 array that doubles
// moves to storage of its own in the Director label.
struct alignas(16) PortStorage : public AtomicNode
{
    PlayablePortArray inputs;
    PlayablePortArray outputs;
    int32_t sizeClass;

    static PortStorage* Create(int32_t storageClass);
    static void Destroy(PortStorage* storage);

private:
    explicit PortStorage(int32_t storageClass);
    ~PortStorage() = default;
};

class PortStoragePool
{
public:
    enum
    {
        kClassCount = 5,
        kLargestClass = kClassCount - 1,
    };
    static int ClassCapacity(int sizeClass) { return 4 << sizeClass; }

    constexpr PortStoragePool() = default;
    ~PortStoragePool();  // frees the pooled records
    PortStoragePool(const PortStoragePool&) = delete;
    PortStoragePool& operator=(const PortStoragePool&) = delete;

    // A record of the class with both arrays empty; null only when out of memory.
    PortStorage* Take(int sizeClass);
    // Back to its class's stack; null is ignored.
    void Give(PortStorage* storage);
    // The storage with room for at least one more port per array: a record of the next
    // class holding copies of both arrays (the old one is given back), or the class-4
    // record with its arrays doubled. Answers the record to use from now on.
    PortStorage* Grow(PortStorage* storage);
    // Restocks every class whose stack is empty and that has allocated records: as many new
    // ones as it has allocated so far. Only when something was allocated since the last call.
    void Refill();
    // Frees every pooled record (records in use stay their owners').
    void FreeAll();

    int GetAllocatedCount(int sizeClass) const { return __atomic_load_n(&m_Classes[sizeClass].allocated, __ATOMIC_RELAXED); }
    int GetInUseCount(int sizeClass) const { return __atomic_load_n(&m_Classes[sizeClass].inUse, __ATOMIC_RELAXED); }

private:
    struct alignas(16) SizeClass
    {
        AtomicStack free;
        int32_t allocated = 0;  // records ever allocated
        int32_t inUse = 0;
    };

    PortStorage* Allocate(int sizeClass);

    SizeClass m_Classes[kClassCount];
    bool m_AllocatedSinceRefill = false;
};

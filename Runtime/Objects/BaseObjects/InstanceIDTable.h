#pragma once
// [SECTION] The instance-ID table: every registered object by its instance ID.
// An open-addressing hash map (sparsehash's dense hash map) from int32 instance ID to
// object. -1 marks an empty bucket and -2 an erased one, so neither is ever an instance
// ID. Bucket counts are powers of two from 32; the table grows before an insertion would
// fill more than half of its buckets (erased ones count) and shrinks on the next insertion
// after an erase once fewer than a fifth hold live entries. Keys are hashed with Robert
// Jenkins' 32-bit integer mix.
//
// Positions are bucket indices: Find gives the ID's bucket or End(); SkipEmptyBuckets
// moves a position to the next live bucket (or End()), so Begin() / SkipEmptyBuckets(p +
// 1) walks the live entries in bucket order.
//
// The table itself has no lock: the process table is guarded by the object lock
// (LockObjectTable, Object.h) for writes; the main thread reads it without the lock.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"

class Object;

// Robert Jenkins' 32-bit integer mix: six add-shift-xor steps.
inline uint32_t JenkinsIntHash32(uint32_t a)
{
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

class InstanceIDTable
{
public:
    enum : int32_t
    {
        kEmptyKey = -1,
        kDeletedKey = -2,
    };
    // The expected element count the process table is made for: 131072 buckets.
    enum : size_t { kDefaultExpectedElements = 65535 };

    typedef size_t Position;

    // Sized so that expectedElements entries fit without growing.
    explicit InstanceIDTable(MemLabelIdentifier label, size_t expectedElements = kDefaultExpectedElements);
    ~InstanceIDTable();
    InstanceIDTable(const InstanceIDTable&) = delete;
    InstanceIDTable& operator=(const InstanceIDTable&) = delete;

    // Adds (id, object); an ID already present keeps its entry and answers false. The two
    // reserved keys are refused (logged).
    bool Insert(int32_t instanceID, Object* object);
    // Insert under the object lock.
    bool InsertLocked(int32_t instanceID, Object* object);
    // False when the ID is absent.
    bool Erase(int32_t instanceID);
    // Room for extra more entries: the insertions that follow never rebuild the buckets (one
    // rebuild here instead, after the shrink an earlier erase allows). Like Insert, a writer.
    void Reserve(size_t extra);

    // The object registered under the ID, or null.
    Object* Lookup(int32_t instanceID) const;
    // Asks the cache for the bucket where the ID's probe starts: a run of lookups of IDs
    // known ahead then waits less for the table's memory.
    void PrefetchBucket(int32_t instanceID) const
    {
        if (m_BucketCount != 0)
            __builtin_prefetch(m_Buckets + (JenkinsIntHash32((uint32_t)instanceID) & (m_BucketCount - 1)) * kBucketSize);
    }

    Position Find(int32_t instanceID) const;
    Position Begin() const { return SkipEmptyBuckets(0); }
    Position End() const { return m_BucketCount; }
    Position SkipEmptyBuckets(Position position) const
    {
        while (position < m_BucketCount)
        {
            const int32_t key = GetInstanceIDAt(position);
            if (key != kEmptyKey && key != kDeletedKey)
                return position;
            ++position;
        }
        return m_BucketCount;
    }
    // Positions below End(); the object only for live buckets.
    int32_t GetInstanceIDAt(Position position) const
    {
        int32_t key;
        __builtin_memcpy(&key, m_Buckets + position * kBucketSize, sizeof(key));
        return key;
    }
    Object* GetObjectAt(Position position) const
    {
        Object* object;
        __builtin_memcpy(&object, m_Buckets + position * kBucketSize + kBucketObjectOffset, sizeof(object));
        return object;
    }

    size_t Size() const;
    size_t BucketCount() const { return m_BucketCount; }

private:
    struct Map;  // the dense hash map, kept out of this header

    // A bucket is the map's (int32 ID, object pointer) pair.
    enum : size_t
    {
        kBucketSize = 16,
        kBucketObjectOffset = 8,
    };

    // Called after every change that may rebuild the buckets.
    void CacheBuckets();

    Map* m_Map;
    const unsigned char* m_Buckets;  // the first bucket
    size_t m_BucketCount;
    MemLabelIdentifier m_Label;
};

// The process table, made by the object model's set-up (null before and after).
InstanceIDTable* GetInstanceIDTable();

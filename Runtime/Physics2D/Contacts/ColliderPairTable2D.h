#pragma once
// [SECTION] ColliderPairTable2D: the open-addressing table keyed by a pair of colliders.
// The contact listener keeps its pair records in one and the manager its ignored pairs in
// another. A pair is ordered by instance ID, lower first (OrderColliderPair2D); the caller
// hashes the two IDs with HashColliderPair2D. Script messages are delivered in the table's
// bucket order, so its growth, shrinking and probing are fixed:
//   buckets      powers of two, never fewer than 32; home = hash AND (count - 1)
//   probing      home, +1, +2, +3 ... from the previous probe (triangular), wrapping
//   insertion    reuses the first deleted bucket of the probe path; before it, a table
//                whose used buckets (live + deleted) + 1 exceed half its count is rebuilt
//                at the smallest power of two (>= 32) whose half exceeds live + 1
//   shrinking    at the first insertion after an erasure, a table with fewer live entries
//                than 0.2 of its buckets is halved, and halved again while above 32 and
//                the live count stays below 0.2 of the halved count
//   rebuilds     re-insert the live entries in the old bucket order
// Erasure leaves a deleted marker; iteration is by bucket index and may erase the
// bucket it is on. The empty key is (null, null), the deleted key (all bits, all bits).
// Values are constructed in place on insertion and destroyed on erasure. Main thread only.

#include <stddef.h>
#include <stdint.h>

#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"

class Collider2D;

// The pair hash of instance IDs a (the lower) and b, 32-bit unsigned arithmetic.
inline uint32_t HashColliderPair2D(int32_t a, int32_t b)
{
    const uint32_t h = (uint32_t)a * 4097u + 0x7ED55D16u;
    const uint32_t x = (h ^ (uint32_t)b ^ 0xC761C23Cu) ^ (h >> 19);
    const uint32_t y = x * 33u;
    return (y + 0xE9F8CC1Du) ^ ((y << 9) + 0xACCF6200u);
}

template<class Value>
class ColliderPairTable2D
{
public:
    enum : uint32_t { kMinimumBuckets = 32 };

    struct Bucket
    {
        const Collider2D* a;
        const Collider2D* b;
        uint32_t hash;
        alignas(Value) unsigned char storage[sizeof(Value)];

        Value& GetValue() { return *reinterpret_cast<Value*>(storage); }
        const Value& GetValue() const { return *reinterpret_cast<const Value*>(storage); }
    };

    explicit ColliderPairTable2D(MemLabelIdentifier label) : m_Label(label) { Allocate(kMinimumBuckets); }
    ~ColliderPairTable2D() { Release(); }
    ColliderPairTable2D(const ColliderPairTable2D&) = delete;
    ColliderPairTable2D& operator=(const ColliderPairTable2D&) = delete;

    uint32_t GetBucketCount() const { return m_BucketCount; }
    uint32_t GetLiveCount() const { return m_LiveCount; }
    uint32_t GetDeletedCount() const { return m_DeletedCount; }
    bool IsLive(uint32_t index) const { return IsLiveKey(m_Buckets[index]); }
    Bucket& GetBucket(uint32_t index) { return m_Buckets[index]; }
    const Bucket& GetBucket(uint32_t index) const { return m_Buckets[index]; }

    // The index of the pair's live bucket, or -1.
    int64_t FindIndex(const Collider2D* a, const Collider2D* b, uint32_t hash) const
    {
        const uint32_t mask = m_BucketCount - 1;
        uint32_t index = hash & mask;
        for (uint32_t probe = 0; probe < m_BucketCount; ++probe)
        {
            const Bucket& bucket = m_Buckets[index];
            if (IsEmptyKey(bucket))
                return -1;
            if (bucket.a == a && bucket.b == b)
                return index;
            index = (index + probe + 1) & mask;
        }
        return -1;
    }

    // The live bucket of the pair, or null.
    Value* Find(const Collider2D* a, const Collider2D* b, uint32_t hash)
    {
        const int64_t index = FindIndex(a, b, hash);
        return index >= 0 ? &m_Buckets[index].GetValue() : nullptr;
    }

    // The pair's value; a new pair gets a value-initialised one and inserted set.
    Value& Insert(const Collider2D* a, const Collider2D* b, uint32_t hash, bool& inserted)
    {
        if (Value* found = Find(a, b, hash))
        {
            inserted = false;
            return *found;
        }
        PrepareInsertion();
        Bucket& bucket = m_Buckets[FindFreeBucket(hash)];
        if (IsDeletedKey(bucket))
            --m_DeletedCount;
        bucket.a = a;
        bucket.b = b;
        bucket.hash = hash;
        new (bucket.storage) Value();
        ++m_LiveCount;
        inserted = true;
        return bucket.GetValue();
    }

    // Destroys the value and marks the bucket deleted.
    void EraseAt(uint32_t index)
    {
        Bucket& bucket = m_Buckets[index];
        if (!IsLiveKey(bucket))
            return;
        bucket.GetValue().~Value();
        bucket.a = bucket.b = DeletedKey();
        --m_LiveCount;
        ++m_DeletedCount;
        m_ConsiderShrink = true;
    }

    bool Erase(const Collider2D* a, const Collider2D* b, uint32_t hash)
    {
        const int64_t index = FindIndex(a, b, hash);
        if (index < 0)
            return false;
        EraseAt((uint32_t)index);
        return true;
    }

    // Every live pair erased; the bucket count stays.
    void Clear()
    {
        for (uint32_t i = 0; i < m_BucketCount; ++i)
            EraseAt(i);
    }

private:
    static const Collider2D* DeletedKey() { return reinterpret_cast<const Collider2D*>(~(uintptr_t)0); }
    static bool IsEmptyKey(const Bucket& bucket) { return bucket.a == nullptr && bucket.b == nullptr; }
    static bool IsDeletedKey(const Bucket& bucket) { return bucket.a == DeletedKey() && bucket.b == DeletedKey(); }
    static bool IsLiveKey(const Bucket& bucket) { return !IsEmptyKey(bucket) && !IsDeletedKey(bucket); }

    void Allocate(uint32_t count)
    {
        m_Buckets = static_cast<Bucket*>(MORVA_MALLOC_ALIGNED(m_Label, sizeof(Bucket) * count, alignof(Bucket) < 16 ? 16 : alignof(Bucket)));
        for (uint32_t i = 0; i < count; ++i)
            m_Buckets[i].a = m_Buckets[i].b = nullptr;
        m_BucketCount = count;
        m_LiveCount = 0;
        m_DeletedCount = 0;
    }

    void Release()
    {
        if (m_Buckets == nullptr)
            return;
        for (uint32_t i = 0; i < m_BucketCount; ++i)
            if (IsLiveKey(m_Buckets[i]))
                m_Buckets[i].GetValue().~Value();
        MORVA_FREE(m_Label, m_Buckets);
        m_Buckets = nullptr;
    }

    // The first empty or deleted bucket of the hash's probe path.
    uint32_t FindFreeBucket(uint32_t hash) const
    {
        const uint32_t mask = m_BucketCount - 1;
        uint32_t index = hash & mask;
        for (uint32_t probe = 0; !IsEmptyKey(m_Buckets[index]) && !IsDeletedKey(m_Buckets[index]); ++probe)
            index = (index + probe + 1) & mask;
        return index;
    }

    void PrepareInsertion()
    {
        if (m_ConsiderShrink)
        {
            m_ConsiderShrink = false;
            if (m_BucketCount > kMinimumBuckets && (float)m_LiveCount < 0.2f * (float)m_BucketCount)
            {
                uint32_t count = m_BucketCount / 2;
                while (count > kMinimumBuckets && (float)m_LiveCount < 0.2f * (float)count)
                    count /= 2;
                Rebuild(count);
            }
        }
        if (m_LiveCount + m_DeletedCount + 1 > m_BucketCount / 2)
        {
            uint32_t count = kMinimumBuckets;
            while (!(count / 2 > m_LiveCount + 1))
                count *= 2;
            Rebuild(count);
        }
    }

    // Values move as bytes: the live entries go to a fresh table in old bucket order.
    void Rebuild(uint32_t count)
    {
        Bucket* old = m_Buckets;
        const uint32_t oldCount = m_BucketCount;
        Allocate(count);
        for (uint32_t i = 0; i < oldCount; ++i)
        {
            if (!IsLiveKey(old[i]))
                continue;
            Bucket& bucket = m_Buckets[FindFreeBucket(old[i].hash)];
            __builtin_memcpy(static_cast<void*>(&bucket), &old[i], sizeof(Bucket));
            ++m_LiveCount;
        }
        MORVA_FREE(m_Label, old);
    }

    Bucket* m_Buckets = nullptr;
    uint32_t m_BucketCount = 0;
    uint32_t m_LiveCount = 0;
    uint32_t m_DeletedCount = 0;
    bool m_ConsiderShrink = false;
    MemLabelIdentifier m_Label;
};

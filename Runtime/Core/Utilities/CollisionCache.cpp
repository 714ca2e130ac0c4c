/*
 * Remembers collision results by the grid cell of a position and the dominant axis of a direction,
 * so nearby queries pointing roughly the same way share one entry. Insert and Lookup both build
 * their 64-bit key through ComputeKey, which hashes the cell and mixes in the axis code, and then
 * go to the hash map owned by the cache. One key value is reserved to mark empty buckets, so both
 * methods test for it before they touch the map.
 */
#include "Runtime/Core/Utilities/CollisionCache.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include <functional>
#include <new>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CityHash.h"

namespace
{
    // The six direction codes of one cell differ only in the low bits, so they start their
    // probe at the same bucket.
    struct UpperWordHash
    {
        // Keys that share a starting bucket are still told apart, since the map compares the full
        // 64 bits.
        size_t operator()(uint64_t key) const { return static_cast<size_t>(key >> 32); }
    };

    // Bucket storage in label STL, alignment 16.
    template<class T>
    class BucketAllocator
    {
    public:
        typedef T value_type;
        typedef size_t size_type;
        typedef ptrdiff_t difference_type;
        typedef T* pointer;
        typedef const T* const_pointer;
        typedef T& reference;
        typedef const T& const_reference;
        template<class U> struct rebind { typedef BucketAllocator<U> other; };

        BucketAllocator() = default;
        template<class U> BucketAllocator(const BucketAllocator<U>&) {}

        pointer address(reference r) const { return &r; }
        const_pointer address(const_reference r) const { return &r; }
        // The table cannot go on without its buckets.
        pointer allocate(size_type n, const void* = nullptr)
        {
            return static_cast<pointer>(AllocateOrAbort(n * sizeof(T), alignof(T) < 16 ? 16 : alignof(T), kMemSTL, __FILE__, __LINE__));
        }
        void deallocate(pointer p, size_type) { FreeWithLabel(p, kMemSTL); }
        size_type max_size() const { return (size_type)-1 / sizeof(T); }
        void construct(pointer p, const T& value) { new (p) T(value); }
        void destroy(pointer p) { p->~T(); }
        // The allocator has no state, so storage taken through one instance may be freed through
        // another.
        bool operator==(const BucketAllocator&) const { return true; }
        bool operator!=(const BucketAllocator&) const { return false; }
    };

    typedef std::pair<const uint64_t, CollisionCacheEntry> Entry;
    typedef google::dense_hash_map<uint64_t, CollisionCacheEntry, UpperWordHash, std::equal_to<uint64_t>, BucketAllocator<Entry>> Buckets;

    // Floors rather than truncates, so -0.5 goes to cell -1 and does not share cell 0 with 0.5.
    // NaN and values outside the int32 range are handled first, because converting them to an
    // integer is undefined.
    int32_t FloorToInt32(float quotient)
    {
        if (quotient != quotient)
            return 0;
        if (quotient >= 2147483648.0f)
            return INT32_MAX;
        if (quotient <= -2147483648.0f)
            return INT32_MIN;
        return static_cast<int32_t>(floorf(quotient));
    }
}

struct CollisionCache::Map
{
    explicit Map(uint64_t emptyKey)
    {
        // dense_hash_map needs its empty key before the first insert, and no entry may ever use
        // that key.
        buckets.set_empty_key(emptyKey);
    }
    Buckets buckets;  // the library's default start: 32 buckets
};

CollisionCache::CollisionCache() : CollisionCache(kDefaultEmptyKey) {}

CollisionCache::CollisionCache(uint64_t emptyKey)
    : m_Map(MORVA_NEW(Map, kMemSTL)(emptyKey)), m_EmptyKey(emptyKey)
{
}

CollisionCache::~CollisionCache()
{
    MORVA_DELETE(m_Map, kMemSTL);
}

// Cells are four times as tall in y as they are wide. With cellSize 2, position (5, 5, -1) gives
// 5/2, 5/8 and -1/2, so cell (2, 0, -1).
void CollisionCache::ComputeCell(const Vector3f& position, float cellSize, int32_t cell[3])
{
    const float tallCell = cellSize * 4.0f;
    cell[0] = FloorToInt32(position.x / cellSize);
    cell[1] = FloorToInt32(position.y / tallCell);
    cell[2] = FloorToInt32(position.z / cellSize);
}

uint32_t CollisionCache::ComputeAxisCode(const Vector3f& d)
{
    const float ax = fabsf(d.x);
    const float ay = fabsf(d.y);
    const float az = fabsf(d.z);
    // Ties go to x, then to y. A zero vector therefore ends here with code 1, as its x is not
    // above zero.
    if (ax >= ay && ax >= az)
        return d.x > 0.0f ? 0 : 1;
    if (ay >= az)
        return d.y > 0.0f ? 2 : 3;
    return d.z > 0.0f ? 4 : 5;
}

// The key holds the cell indices but not cellSize: x = 5 at size 2 and x = 10 at size 4 both give
// index 2. Insert and Lookup must use the same size for entries to match.
uint64_t CollisionCache::ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize)
{
    int32_t cell[3];
    ComputeCell(position, cellSize, cell);
    unsigned char bytes[12];
    memcpy(bytes, cell, sizeof(bytes));  // little-endian int32s, x, y, z
    // The axis code is 0 to 5, so the XOR touches only the low three bits and leaves the upper
    // word, which picks the bucket, the same for all directions of a cell.
    return CityHash64(bytes, sizeof(bytes)) ^ ComputeAxisCode(direction);
}

bool CollisionCache::Insert(const Vector3f& position, const Vector3f& direction, const Vector3f& normal,
                            const Vector3f& point, int32_t colliderInstanceID, int32_t rigidbodyInstanceID, float cellSize)
{
    const uint64_t key = ComputeKey(position, direction, cellSize);
    // The map must never be handed its empty key; such a rare key is simply not cached.
    if (key == m_EmptyKey)
        return true;
    const CollisionCacheEntry value = {normal, point, colliderInstanceID, rigidbodyInstanceID};
    // Grows first when one more entry would pass half full; a present key keeps its slot.
    std::pair<Buckets::iterator, bool> result = m_Map->buckets.insert(Entry(key, value));
    // insert leaves the value of a present key as it was, so it is overwritten here and the latest
    // result wins.
    if (!result.second)
        result.first->second = value;
    return true;
}

bool CollisionCache::Lookup(const Vector3f& position, const Vector3f& direction, Vector3f& normal, Vector3f& point,
                            int32_t& colliderInstanceID, int32_t& rigidbodyInstanceID, float cellSize) const
{
    const uint64_t key = ComputeKey(position, direction, cellSize);
    // The key test must come before find, which may not be given the empty key either. On a miss
    // the output arguments keep their old values.
    if (key == m_EmptyKey || m_Map->buckets.empty())
        return false;
    Buckets::const_iterator it = m_Map->buckets.find(key);
    if (it == m_Map->buckets.end())
        return false;
    normal = it->second.normal;
    point = it->second.point;
    colliderInstanceID = it->second.colliderInstanceID;
    rigidbodyInstanceID = it->second.rigidbodyInstanceID;
    return true;
}

size_t CollisionCache::GetEntryCount() const
{
    return m_Map->buckets.size();
}

// Starts at 32; the 17th distinct key would pass half full, so the table doubles to 64.
size_t CollisionCache::GetBucketCount() const
{
    return m_Map->buckets.bucket_count();
}

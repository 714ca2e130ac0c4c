#pragma once
// [SECTION] The particle collision module's cache of world query results.
// A particle that starts a step in the same small cell of space as an earlier one, moving
// along the same principal direction, reuses the earlier hit instead of querying the
// physics scene again. Key = CityHash64 of the cell (x, y, z as little-endian int32) XOR the
// direction's axis code; cells are four times as tall along y as along x and z.
// Entries are never removed. One owner, no lock: never use one cache from two threads.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"

struct CollisionCacheEntry
{
    Vector3f normal;
    Vector3f point;
    int32_t colliderInstanceID;
    int32_t rigidbodyInstanceID;  // the collider's own when it has no rigid body
};

class CollisionCache
{
public:
    // Marks empty buckets: a computed key equal to it is never cached.
    static constexpr uint64_t kDefaultEmptyKey = 0xFFFFFFFFFFFFFFFFull;

    // 32 buckets, grown when an insertion would make the table more than half full; the
    // buckets live in label STL. The empty key can be chosen for tests.
    CollisionCache();
    explicit CollisionCache(uint64_t emptyKey);
    ~CollisionCache();
    CollisionCache(const CollisionCache&) = delete;
    CollisionCache& operator=(const CollisionCache&) = delete;

    // Adds the entry, or replaces the whole value of the entry with the same key. True.
    bool Insert(const Vector3f& position, const Vector3f& direction, const Vector3f& normal, const Vector3f& point,
                int32_t colliderInstanceID, int32_t rigidbodyInstanceID, float cellSize);
    // Copies the entry's values out; false, writing nothing, when there is none.
    bool Lookup(const Vector3f& position, const Vector3f& direction, Vector3f& normal, Vector3f& point,
                int32_t& colliderInstanceID, int32_t& rigidbodyInstanceID, float cellSize) const;

    size_t GetEntryCount() const;
    size_t GetBucketCount() const;

    // The key's parts. Cell: floor(p.x / s), floor(p.y / (4 s)), floor(p.z / s) in single
    // precision, beyond the int32 range the nearest limit, NaN 0. Axis code 0..5: the
    // dominant axis (ties go to x, then y, then z) times 2, plus 1 unless that component is
    // positive (zero and NaN count as negative).
    static void ComputeCell(const Vector3f& position, float cellSize, int32_t cell[3]);
    static uint32_t ComputeAxisCode(const Vector3f& direction);
    static uint64_t ComputeKey(const Vector3f& position, const Vector3f& direction, float cellSize);

private:
    struct Map;
    Map* m_Map;
    uint64_t m_EmptyKey;
};

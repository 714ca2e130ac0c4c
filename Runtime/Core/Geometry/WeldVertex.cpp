/*
 * Merges equal positions in one pass over a chained hash table whose entries are indices of kept
 * vertices. Each vertex is looked up among those kept so far: a match only fills its remap entry,
 * otherwise it moves down to the next free slot and joins its bucket's chain. Indices are
 * rewritten last, once remap is complete.
 */
#include "Runtime/Core/Geometry/WeldVertex.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
uint32_t FloatBits(float f)
{
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    return bits;
}

uint32_t PositionBucket(const Vector3f& p, uint32_t bucketMask)
{
    // Masking off the top bit lets 0.0 and -0.0, which compare equal, share a bucket: their bits
    // differ by 0x80000000, and an odd factor keeps that difference in bit 31 alone.
    const uint32_t h = (FloatBits(p.x) + 11u * FloatBits(p.y) - 17u * FloatBits(p.z)) & 0x7FFFFFFFu;
    return (h ^ (h >> 12) ^ (h >> 22)) & bucketMask;
}
}  // namespace

bool WeldVertexPositions(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices, dynamic_array<int>& remap)
{
    const size_t n = positions.size();
    FAIL_IF_RET(n > 0x7FFFFFFF, false, "WeldVertexPositions: too many vertices");
    // Mesh data is not trusted: an index past the vertices would read outside the remap.
    for (size_t i = 0; i < indices.size(); ++i)
        FAIL_IF_RET(indices[i] >= n, false, "WeldVertexPositions: vertex index out of range");

    // A power of two, so that bucketCount - 1 works as a mask: 5 vertices get 8 buckets, none get
    // 1.
    size_t bucketCount = 1;
    while (bucketCount < n)
        bucketCount <<= 1;
    int32_t* table = static_cast<int32_t*>(AllocateWithLabel((bucketCount + n) * sizeof(int32_t), alignof(int32_t), kMemTempAlloc,
                                                             kAllocateOptionNone, __FILE__, __LINE__));
    if (table == nullptr)
        return false;
    int32_t* heads = table;
    int32_t* next = table + bucketCount;
    for (size_t b = 0; b < bucketCount; ++b)
        heads[b] = -1;

    remap.resize_without_fill(n);
    const uint32_t mask = static_cast<uint32_t>(bucketCount - 1);
    int32_t kept = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f p = positions[i];
        const uint32_t bucket = PositionBucket(p, mask);
        int32_t match = -1;
        for (int32_t j = heads[bucket]; j != -1; j = next[j])
            if (positions[j] == p)
            {
                match = j;
                break;
            }
        if (match >= 0)
        {
            remap[i] = match;
            continue;
        }
        // kept never exceeds i, so no unread position is overwritten. A, B, A, C becomes A, B, C
        // with remap 0, 1, 0, 2.
        positions[kept] = p;
        remap[i] = kept;
        next[kept] = heads[bucket];
        heads[bucket] = kept;
        ++kept;
    }
    FreeWithLabel(table, kMemTempAlloc);

    if (static_cast<size_t>(kept) == n)
        return false;
    positions.resize_without_fill(kept);
    // A remapped index is never above the old one, so it still fits 16 bits.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint16_t>(remap[indices[i]]);
    return true;
}

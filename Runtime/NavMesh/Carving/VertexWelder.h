#pragma once
// VertexWelder<B>: the carving's point welder. Points go into a caller's vertex array; a
// hash grid of cells 10 x tolerance wide, B chain heads (a power of two, shared by every
// cell hashing to the bucket), finds the nearest earlier point closer than the tolerance.
// Not the mesh welder of Runtime/Core/Geometry/WeldVertex.h: that one merges a finished
// mesh's vertices, this one answers one point at a time while the carver cuts.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

namespace vertex_welder
{
    constexpr float kCellsPerTolerance = 10.0f;
    constexpr float kNegativeCellBias = 0.99999994f;  // the largest float below 1
    // Cell numbers are clamped here so that huge, infinite or NaN coordinates (tile bytes
    // and shapes come from outside) still name a cell.
    constexpr float kCellLimit = 1073741824.0f;  // 2^30
    constexpr uint32_t kHashX = 0x8DA6B343u;
    constexpr uint32_t kHashY = 0xD8163841u;
    constexpr uint32_t kHashZ = 0xCB1AB31Fu;

    inline int32_t Cell(float value, float cellSize)
    {
        float q = value / cellSize;
        if (!(q >= 0.0f))
            q = q - kNegativeCellBias;
        if (!(q > -kCellLimit))  // NaN too
            return -int32_t(kCellLimit);
        if (q > kCellLimit)
            return int32_t(kCellLimit);
        return int32_t(q);
    }
}  // namespace vertex_welder

template<int B>
class VertexWelder
{
    static_assert(B > 0 && (B & (B - 1)) == 0, "the bucket count is a power of two");

public:
    VertexWelder(dynamic_array<Vector3f>* vertices, float tolerance) : m_Tolerance(tolerance), m_Vertices(vertices), m_Next(kMemTempAlloc)
    {
        ClearBuckets();
    }
    VertexWelder(const VertexWelder&) = delete;
    VertexWelder& operator=(const VertexWelder&) = delete;

    float GetTolerance() const { return m_Tolerance; }

    // Empties the vertex array, the links and the buckets; tolerance as given.
    void Reset(float tolerance)
    {
        m_Tolerance = tolerance;
        m_Vertices->clear();
        m_Next.clear();
        ClearBuckets();
    }

    void Reserve(size_t count)
    {
        m_Vertices->reserve(count);
        m_Next.reserve(count);
    }

    // Links the vertex array's current points again (after its owner rewrote it), as if
    // each had been added with AddNew in order.
    void Relink()
    {
        const size_t count = m_Vertices->size();
        m_Next.clear();
        ClearBuckets();
        const float cellSize = vertex_welder::kCellsPerTolerance * m_Tolerance;
        for (size_t i = 0; i < count; ++i)
        {
            const Vector3f& p = (*m_Vertices)[i];
            const uint32_t bucket = Bucket(vertex_welder::Cell(p.x, cellSize), vertex_welder::Cell(p.y, cellSize), vertex_welder::Cell(p.z, cellSize));
            m_Next.push_back(m_Buckets[bucket]);
            m_Buckets[bucket] = int32_t(i);
        }
    }

    // Appends the point at the head of its cell's bucket, never merging it.
    int AddNew(const Vector3f& p)
    {
        const float cellSize = vertex_welder::kCellsPerTolerance * m_Tolerance;
        const uint32_t bucket = Bucket(vertex_welder::Cell(p.x, cellSize), vertex_welder::Cell(p.y, cellSize), vertex_welder::Cell(p.z, cellSize));
        const int index = int(m_Vertices->size());
        m_Vertices->push_back(p);
        m_Next.push_back(m_Buckets[bucket]);
        m_Buckets[bucket] = index;
        return index;
    }

    // The nearest earlier point whose squared distance is below tolerance squared, else a
    // new one.
    int AddUnique(const Vector3f& p)
    {
        using vertex_welder::Cell;
        const float cellSize = vertex_welder::kCellsPerTolerance * m_Tolerance;
        const int32_t x0 = Cell(p.x - m_Tolerance, cellSize), x1 = Cell(p.x + m_Tolerance, cellSize);
        const int32_t y0 = Cell(p.y - m_Tolerance, cellSize), y1 = Cell(p.y + m_Tolerance, cellSize);
        const int32_t z0 = Cell(p.z - m_Tolerance, cellSize), z1 = Cell(p.z + m_Tolerance, cellSize);
        float best = m_Tolerance * m_Tolerance;
        int found = -1;
        const Vector3f* vertices = m_Vertices->data();
        // The ranges are one or two cells wide: the tolerance is a tenth of a cell.
        for (int64_t z = z0; z <= z1; ++z)
            for (int64_t y = y0; y <= y1; ++y)
                for (int64_t x = x0; x <= x1; ++x)
                    for (int32_t i = m_Buckets[Bucket(int32_t(x), int32_t(y), int32_t(z))]; i >= 0; i = m_Next[size_t(i)])
                    {
                        const float d = SqrMagnitude(vertices[i] - p);
                        if (d < best)
                        {
                            best = d;
                            found = i;
                        }
                    }
        return found >= 0 ? found : AddNew(p);
    }

private:
    static uint32_t Bucket(int32_t x, int32_t y, int32_t z)
    {
        return (uint32_t(x) * vertex_welder::kHashX + uint32_t(y) * vertex_welder::kHashY + uint32_t(z) * vertex_welder::kHashZ) &
               uint32_t(B - 1);
    }

    void ClearBuckets()
    {
        for (int32_t& head : m_Buckets)
            head = -1;
    }

    float m_Tolerance;
    dynamic_array<Vector3f>* m_Vertices;  // not owned
    dynamic_array<int32_t> m_Next;  // parallel to the vertices; -1 ends a chain
    int32_t m_Buckets[B];
};

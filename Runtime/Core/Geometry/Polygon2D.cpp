/*
 * Manages the storage behind a list of 2D paths and fills the paths with supplied or generated
 * points. Changes of path count go through PathList::Resize, which constructs and destroys paths
 * and calls Reserve for room; only adopting a caller's block sets the size directly. The top bit
 * of capacity decides whether a block is freed, reallocated or left to its owner.
 */
#include "Runtime/Core/Geometry/Polygon2D.h"

#include <math.h>
#include <new>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"

void Polygon2D::PathList::Reserve(size_t n)
{
    if (Capacity() >= n)
        return;
    // A count too large to multiply asks for SIZE_MAX bytes; a wrapped product could yield a block
    // that is too small.
    const size_t bytes = n < (SIZE_MAX >> 1) / sizeof(Path) ? n * sizeof(Path) : SIZE_MAX;
    if (!OwnsStorage() || data == nullptr)
    {
        // A caller's block is never reallocated: the paths move into a block of our own.
        Path* block = static_cast<Path*>(AllocateOrAbort(bytes, 8, label, __FILE__, __LINE__));
        // The old bytes are abandoned without running destructors, since the moved paths now own
        // the same points.
        if (size != 0)
            memcpy(static_cast<void*>(block), static_cast<const void*>(data), size * sizeof(Path));
        data = block;
    }
    else
        data = static_cast<Path*>(ReallocateOrAbort(data, bytes, 8, label, __FILE__, __LINE__));
    // A plain n has the external bit clear, so a block that replaced a caller's counts as owned
    // from here on.
    capacity = n;
}

void Polygon2D::PathList::Resize(size_t n)
{
    for (size_t i = n; i < size; ++i)
        data[i].~Path();
    if (n > size)
    {
        // Must run while size still holds the old count, which tells Reserve how many paths to
        // move.
        Reserve(n);
        for (size_t i = size; i < n; ++i)
            new (&data[i]) Path(label);
    }
    size = n;
}

void Polygon2D::PathList::Release()
{
    // The paths are destroyed while their block still exists; an external block loses its paths
    // too but is not freed.
    Resize(0);
    if (OwnsStorage() && data != nullptr)
        FreeWithLabel(data, label);
    data = nullptr;
    capacity = 0;
}

Polygon2D::Polygon2D(MemLabelIdentifier label)
    : m_Paths{nullptr, label, 0, 0}
{
}

Polygon2D::~Polygon2D()
{
    m_Paths.Release();
}

void Polygon2D::Clear()
{
    m_Paths.Release();
}

void Polygon2D::SetPathCount(size_t n)
{
    m_Paths.Resize(n);
}

void Polygon2D::AssignExternalPaths(Path* begin, Path* end)
{
    // Destroys the current paths first, so the new range must not lie among them.
    m_Paths.Release();
    const size_t n = static_cast<size_t>(end - begin);
    m_Paths.data = begin;
    m_Paths.size = n;
    // Marked full as well as external: growing past n leaves the caller's block, while shrinking
    // stays in it.
    m_Paths.capacity = n | PathList::kExternalBit;
}

void Polygon2D::SetPath(int index, const Path& points)
{
    if (index < 0)
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    if (index == 0 && m_Paths.size == 0)
        SetPathCount(1);
    if (static_cast<size_t>(index) >= m_Paths.size)
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    Path& path = m_Paths.data[index];
    if (&path == &points)
        return;
    // A fresh array in the polygon's label takes the copy; the old points go with it.
    Path copy(m_Paths.label);
    copy.reserve(points.size());
    for (const Vector2f& p : points)
        copy.push_back(p);
    path.swap(copy);
}

void Polygon2D::MakeRegularPolygon(int pointCount, const Vector2f& radius, const Vector2f& centre)
{
    Clear();
    SetPathCount(1);
    if (pointCount < 1)
        return;
    Path& path = m_Paths.data[0];
    path.resize_without_fill(static_cast<size_t>(pointCount), true);
    const float step = 6.2831855f / static_cast<float>(pointCount);
    float angle = 0.0f;
    for (int i = 0; i < pointCount; ++i)
    {
        // Angle 0 gives the top point and the minus sign turns the walk counter-clockwise: 4
        // points with radii 1 around the origin give about (0, 1), (-1, 0), (0, -1), (1, 0).
        path[i] = Vector2f(centre.x - radius.x * sinf(angle), centre.y + radius.y * cosf(angle));
        angle += step;
    }
}

void Polygon2D::MakeDefaultSquare()
{
    SetPathCount(1);
    // The square replaces whatever the first path held.
    Path& path = m_Paths.data[0];
    path.clear();
    path.reserve(4);
    path.push_back(Vector2f(-1.0f, -1.0f));
    path.push_back(Vector2f(1.0f, -1.0f));
    path.push_back(Vector2f(1.0f, 1.0f));
    path.push_back(Vector2f(-1.0f, 1.0f));
}

void Polygon2D::RemoveNonFinitePoints()
{
    // Points are overwritten and not erased, so counts and indices stay the same; one bad
    // coordinate resets both, as (NaN, 3) becomes (0, 0).
    for (size_t i = 0; i < m_Paths.size; ++i)
        for (Vector2f& p : m_Paths.data[i])
            if (!isfinite(p.x) || !isfinite(p.y))
                p = Vector2f(0.0f, 0.0f);
}

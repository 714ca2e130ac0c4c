#pragma once
// [SECTION] Polygon2D: a set of closed 2D paths (the last point joins the first), as the 2D
// colliders and the sprite tiling code keep their shapes. Serialized as `m_Paths`, a
// "vector" of "vector" of Vector2f.
//
// The polygon owns its paths and every path owns its points; every path it creates gets
// the polygon's memory label. The path list can also sit in a caller's block (external
// storage): the polygon then neither frees nor reallocates that block, and the first growth
// moves the paths into a block of its own. The paths in such a block are the polygon's.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class Sprite;

class Polygon2D
{
public:
    typedef dynamic_array<Vector2f> Path;

    explicit Polygon2D(MemLabelIdentifier label = kMemDefault);
    ~Polygon2D();
    Polygon2D(const Polygon2D&) = delete;
    Polygon2D& operator=(const Polygon2D&) = delete;

    // Destroys every path and frees the path list when it is owned.
    void Clear();
    // Exactly n paths: new ones are empty, paths beyond n are destroyed; growth allocates
    // exactly n.
    void SetPathCount(size_t n);
    // Replaces path `index` by a copy of points; index 0 on an empty polygon creates it.
    // Any other index outside the paths logs an error and changes nothing.
    void SetPath(int index, const Path& points);

    // One path of pointCount points on the ellipse with the given radii, counter-clockwise
    // from straight above the centre; pointCount < 1 leaves the path empty.
    void MakeRegularPolygon(int pointCount, const Vector2f& radius, const Vector2f& centre);
    // One path: the square from (-1, -1) to (1, 1).
    void MakeDefaultSquare();
    // Every point with a NaN or infinite coordinate becomes (0, 0).
    void RemoveNonFinitePoints();
    // The sprite's outlines in units (traced with extrusion 0), each point moved by offset;
    // empty when the sprite yields none. Defined with the sprite (Runtime/Mesh, in the
    // rendering library): only code that links sprites calls it.
    void GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, uint8_t alphaTolerance, bool holeDetection,
                            float detail);

    size_t GetPathCount() const { return m_Paths.size; }
    size_t GetPathCapacity() const { return m_Paths.Capacity(); }
    bool OwnsPathStorage() const { return m_Paths.OwnsStorage(); }
    const Path& GetPath(size_t i) const { return m_Paths.data[i]; }
    MemLabelIdentifier GetMemoryLabel() const { return m_Paths.label; }

    // Makes [begin, end) the path list without copying: the paths there become the
    // polygon's, the block stays the caller's. Any previous paths are destroyed.
    void AssignExternalPaths(Path* begin, Path* end);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        PathSequence paths{m_Paths};
        transfer.Transfer(paths, "m_Paths");
    }
    static const char* GetTypeString() { return "Polygon2D"; }

private:
    // The serialized form of one path: an int32 count, then the points as "data".
    struct PathTransfer
    {
        Path& points;

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            int32_t count = static_cast<int32_t>(points.size());
            transfer.Transfer(count, "size");
            if (count < 0)
                count = 0;
            if (static_cast<size_t>(count) != points.size())
                points.resize_without_fill(static_cast<size_t>(count), true);
            for (Vector2f& p : points)
                transfer.Transfer(p, "data");
        }
        static const char* GetTypeString() { return "vector"; }
    };

    // The path list: data, label, size and capacity, whose top bit marks a block the
    // polygon does not own. Paths move as bytes when the list grows; they are never copied.
    struct PathList
    {
        static constexpr size_t kExternalBit = ~(~size_t(0) >> 1);

        Path* data;
        MemLabelIdentifier label;  // of the block and of every path it creates
        size_t size;
        size_t capacity;

        size_t Capacity() const { return capacity & ~kExternalBit; }
        bool OwnsStorage() const { return (capacity & kExternalBit) == 0; }
        void Reserve(size_t n);
        void Resize(size_t n);  // exact growth; new paths empty, removed ones destroyed
        void Release();         // destroys the paths, frees an owned block

        // A reader resizes the list to the count it finds, then reads every path.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            int32_t count = static_cast<int32_t>(size);
            transfer.Transfer(count, "size");
            if (count < 0)
                count = 0;
            if (static_cast<size_t>(count) != size)
                Resize(static_cast<size_t>(count));
            for (size_t i = 0; i < size; ++i)
            {
                PathTransfer path{data[i]};
                transfer.Transfer(path, "data");
            }
        }
        static const char* GetTypeString() { return "vector"; }
    };

    // The path list as a sequence of paths: the serializer's transfers see a vector of
    // vectors (so the type tree holds arrays whatever the counts); a plain transfer goes
    // through the list's own Transfer, with the same bytes.
    struct PathSequence
    {
        PathList& list;

        typedef Path value_type;
        size_t size() const { return list.size; }
        Path* data() { return list.data; }
        Path* begin() { return list.data; }
        Path* end() { return list.data + list.size; }
        const Path* begin() const { return list.data; }
        const Path* end() const { return list.data + list.size; }
        void resize(size_t n) { list.Resize(n); }

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            list.Transfer(transfer);
        }
        static const char* GetTypeString() { return "vector"; }
    };

    PathList m_Paths;
};

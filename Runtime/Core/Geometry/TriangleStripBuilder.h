#pragma once
// Turns an indexed triangle list into one triangle strip: triangles are linked to their
// edge neighbours, strips grow greedily from the least connected triangles with the
// winding kept, and all strips are joined into one with degenerate triangles. Decoding the
// strip (odd triangles with their first two indices swapped, degenerates dropped) gives
// back every input triangle once, wound as it was.

#include <stdint.h>

#include "Runtime/Core/Geometry/ChunkedIndexArray.h"
#include "Runtime/Core/Geometry/TriangleAdjacency.h"

struct TriangleStripInput
{
    uint32_t triangleCount;
    const uint16_t* indices16;  // three per triangle; used when not null
    const uint32_t* indices32;
};

// Both buffers belong to the builder and live until it is reset, recomputed or destroyed.
struct StripResult
{
    uint32_t stripCount;
    const uint32_t* stripLengths;
    const uint32_t* stripIndices;  // the strips one after another
};

class TriangleStripBuilder
{
public:
    explicit TriangleStripBuilder(MemLabelIdentifier label = kMemGeometry);
    ~TriangleStripBuilder();
    TriangleStripBuilder(const TriangleStripBuilder&) = delete;
    TriangleStripBuilder& operator=(const TriangleStripBuilder&) = delete;

    // Frees any previous state and links the triangles; false on a mesh that is not
    // manifold (an edge shared by more than two triangles): keep the triangle list then.
    bool Init(const TriangleStripInput& input);
    // False before a successful Init (or when storage fails); else one strip in result.
    bool Compute(StripResult& result);
    // Frees the strips, the flags and the adjacency.
    void Reset();

private:
    uint32_t BuildBestStrip(uint32_t triangle);
    uint32_t TrackStrip(uint32_t triangle, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces, int parity);
    bool IsUsedInTry(uint32_t triangle) const { return m_Used[triangle] != 0 || m_TryMarks[triangle] == m_Try; }
    bool JoinStrips();
    void FreeStrips();

    TriangleAdjacency m_Adjacency;
    bool m_Initialized;
    MemLabelIdentifier m_Label;

    // Compute's working storage, one block sized once for the worst case.
    void* m_Work;
    uint8_t* m_Used;
    uint32_t* m_TryMarks;  // a triangle is used within the current try when its mark is m_Try
    uint32_t m_Try;
    uint32_t* m_TryStrips[3];
    uint32_t* m_TryFaces[3];

    uint32_t m_StripCount;
    ChunkedIndexArray m_StripLengths;
    ChunkedIndexArray m_StripIndices;
    uint32_t m_JoinedLength;
    uint32_t* m_JoinedIndices;
};

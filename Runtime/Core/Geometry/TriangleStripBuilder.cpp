/*
 * Covers an indexed triangle list with strips and stitches them into one long strip that keeps the
 * winding of the source triangles. Init links the triangles; Compute then starts from the least
 * connected unused triangle, lets BuildBestStrip try its three edges and keep the longest result,
 * and repeats until every triangle is used. JoinStrips finally connects the strips with repeated
 * indices, which form triangles without area. Compute can be called again after one Init, since
 * the links survive it, but each call frees the strips that the previous result points to.
 */
#include "Runtime/Core/Geometry/TriangleStripBuilder.h"

#include <string.h>

#include "Runtime/Core/Geometry/RadixSorter.h"
#include "Runtime/Core/Memory/MemoryManager.h"

TriangleStripBuilder::TriangleStripBuilder(MemLabelIdentifier label)
    : m_Adjacency(label), m_Initialized(false), m_Label(label), m_Work(nullptr), m_Used(nullptr), m_TryMarks(nullptr),
      m_Try(0), m_TryStrips{}, m_TryFaces{}, m_StripCount(0), m_StripLengths(label), m_StripIndices(label),
      m_JoinedLength(0), m_JoinedIndices(nullptr)
{
}

TriangleStripBuilder::~TriangleStripBuilder()
{
    Reset();
}

// Drops what Compute produced and keeps the adjacency. The try buffers, marks and used flags all
// point into m_Work, so they are only cleared, never freed on their own.
void TriangleStripBuilder::FreeStrips()
{
    if (m_Work != nullptr)
        FreeWithLabel(m_Work, m_Label);
    m_Work = nullptr;
    m_Used = nullptr;
    m_TryMarks = nullptr;
    for (int j = 0; j < 3; ++j)
        m_TryStrips[j] = m_TryFaces[j] = nullptr;
    m_StripCount = 0;
    m_StripLengths.Clear();
    m_StripIndices.Clear();
    if (m_JoinedIndices != nullptr)
        FreeWithLabel(m_JoinedIndices, m_Label);
    m_JoinedIndices = nullptr;
    m_JoinedLength = 0;
}

void TriangleStripBuilder::Reset()
{
    FreeStrips();
    m_Adjacency.Reset();
    m_Initialized = false;
}

bool TriangleStripBuilder::Init(const TriangleStripInput& input)
{
    Reset();
    m_Initialized = m_Adjacency.Init(input.triangleCount, input.indices16, input.indices32);
    return m_Initialized;
}

// Walks from triangle to triangle, entering the first by the edge oldest-middle, and returns the
// number of indices written, which is the triangle count plus 2. The walk ends at a border, at a
// triangle already taken, or where the neighbour's winding does not fit. Parity is flipped before
// each triangle is handled, so passing 0 makes the first one odd.
uint32_t TriangleStripBuilder::TrackStrip(uint32_t triangle, uint32_t oldest, uint32_t middle, uint32_t* strip,
                                          uint32_t* faces, int parity)
{
    uint32_t length = 2;
    strip[0] = oldest;
    strip[1] = middle;
    int edge = m_Adjacency.GetTriangle(triangle).FindEdge(oldest, middle);
    for (;;)
    {
        parity ^= 1;
        const AdjacentTriangle& tri = m_Adjacency.GetTriangle(triangle);
        const uint32_t newest = tri.OppositeVertex(edge);
        strip[length++] = newest;
        *faces++ = triangle;
        m_TryMarks[triangle] = m_Try;

        // A strip continues across the edge formed by its last two indices.
        const uint32_t link = tri.links[tri.FindEdge(middle, newest)];
        if (link == kNoAdjacentTriangle)
            break;
        const uint32_t next = AdjacentTriangleIndex(link);
        if (IsUsedInTry(next))
            break;
        // Odd and even strip triangles run their shared edge in opposite directions.
        const AdjacentTriangle& neighbour = m_Adjacency.GetTriangle(next);
        if (!(parity ? neighbour.HasDirectedEdge(newest, middle) : neighbour.HasDirectedEdge(middle, newest)))
            break;
        triangle = next;
        // The link already names the shared edge inside the neighbour, so no search is needed on
        // entry.
        edge = AdjacentTriangleEdge(link);
        oldest = middle;
        middle = newest;
    }
    return length;
}

uint32_t TriangleStripBuilder::BuildBestStrip(uint32_t triangle)
{
    const uint32_t* v = m_Adjacency.GetTriangle(triangle).vertices;
    // All three edges follow the triangle's own winding, so the first triangle of each forward
    // walk is listed the right way round.
    const uint32_t starts[3][2] = {{v[0], v[1]}, {v[2], v[0]}, {v[1], v[2]}};
    uint32_t lengths[3];
    uint32_t firstLengths[3];

    for (int j = 0; j < 3; ++j)
    {
        ++m_Try;  // a fresh copy of the used flags
        uint32_t* strip = m_TryStrips[j];
        uint32_t* faces = m_TryFaces[j];

        // Forward from the triangle, then the reversed result extended from its other side.
        const uint32_t first = TrackStrip(triangle, starts[j][0], starts[j][1], strip, faces, 0);
        // Reversal puts the start triangle last, with its three indices at first - 3 onwards, so
        // the second walk can grow out of its other side.
        for (uint32_t i = 0; i < first / 2; ++i)
        {
            const uint32_t t = strip[i];
            strip[i] = strip[first - 1 - i];
            strip[first - 1 - i] = t;
        }
        const uint32_t firstTriangles = first - 2;
        for (uint32_t i = 0; i < firstTriangles / 2; ++i)
        {
            const uint32_t t = faces[i];
            faces[i] = faces[firstTriangles - 1 - i];
            faces[firstTriangles - 1 - i] = t;
        }
        // Rewrites the start triangle in place before going on, hence the 3 subtracted from the
        // sum: 5 indices forward and 4 backward make 6, or 4 triangles. The try number is
        // unchanged, so triangles taken by the forward walk stay blocked.
        const uint32_t second = TrackStrip(triangle, strip[first - 3], strip[first - 2], strip + first - 3, faces + first - 3, 1);
        firstLengths[j] = first;
        lengths[j] = first + second - 3;
    }

    // On equal lengths the earlier start wins.
    int best = 0;
    if (lengths[1] > lengths[best])
        best = 1;
    if (lengths[2] > lengths[best])
        best = 2;

    uint32_t* strip = m_TryStrips[best];
    const uint32_t length = lengths[best];
    const uint32_t* faces = m_TryFaces[best];
    // Only the winning try claims its triangles; those of the other two stay free for later
    // strips.
    for (uint32_t i = 0; i < length - 2; ++i)
        m_Used[faces[i]] = 1;

    // The reversed first part flips every triangle when it had an odd length: turn the
    // strip round, or shift it by one index.
    uint32_t finalLength = length;
    if (firstLengths[best] & 1)
    {
        // Swapping the middle indices flips every triangle here without an extra index: a b c d
        // becomes a c b d, which still covers the same two triangles.
        if (length == 3 || length == 4)
        {
            const uint32_t t = strip[1];
            strip[1] = strip[2];
            strip[2] = t;
        }
        else
        {
            for (uint32_t i = 0; i < length / 2; ++i)
            {
                const uint32_t t = strip[i];
                strip[i] = strip[length - 1 - i];
                strip[length - 1 - i] = t;
            }
            // Turning round an odd number of indices is enough to flip the winding. With an even
            // number each triangle also changes between odd and even position, which cancels the
            // flip, so the first index is doubled: 6 indices become 7.
            if ((length - firstLengths[best]) & 1)
            {
                memmove(strip + 1, strip, length * sizeof(uint32_t));
                ++finalLength;
            }
        }
    }

    for (uint32_t i = 0; i < finalLength; ++i)
        if (!m_StripIndices.PushBack(strip[i]))
            return 0;
    if (!m_StripLengths.PushBack(finalLength))
        return 0;
    // Counts real triangles, without the doubled index. A strip has at least one, which leaves 0
    // free to signal failed storage.
    return length - 2;
}

bool TriangleStripBuilder::JoinStrips()
{
    const uint32_t* lengths = m_StripLengths.Collapse();
    const uint32_t* indices = m_StripIndices.Collapse();
    if (lengths == nullptr || indices == nullptr)
        return false;

    // Each join adds at most 3 indices: the previous last, the new first, and one for parity.
    const size_t capacity = m_StripIndices.size() + 3 * static_cast<size_t>(m_StripCount);
    m_JoinedIndices = static_cast<uint32_t*>(AllocateWithLabel(capacity * sizeof(uint32_t), alignof(uint32_t), m_Label,
                                                               kAllocateOptionNone, __FILE__, __LINE__));
    if (m_JoinedIndices == nullptr)
        return false;

    uint32_t total = 0;
    uint32_t previousLast = 0;
    for (uint32_t k = 0; k < m_StripCount; ++k)
    {
        const uint32_t* strip = indices;
        uint32_t length = lengths[k];
        indices += length;
        const uint32_t last = strip[length - 1];
        if (k > 0)
        {
            m_JoinedIndices[total++] = previousLast;
            m_JoinedIndices[total++] = strip[0];
            // Each strip starts on an even index so that its winding holds.
            if (total & 1)
            {
                // A strip that opens with a doubled index can lose one copy instead of gaining
                // another, and its triangles still keep their parity. Otherwise one is added: 0 1
                // 2 and 3 4 5 join as 0 1 2 2 3 3 3 4 5, the second strip starting at index 6.
                if (length >= 2 && strip[0] == strip[1])
                {
                    ++strip;
                    --length;
                }
                else
                    m_JoinedIndices[total++] = strip[0];
            }
        }
        memcpy(m_JoinedIndices + total, strip, length * sizeof(uint32_t));
        total += length;
        previousLast = last;
    }
    m_JoinedLength = total;
    return true;
}

bool TriangleStripBuilder::Compute(StripResult& result)
{
    if (!m_Initialized)
        return false;
    FreeStrips();

    const uint32_t n = m_Adjacency.GetTriangleCount();
    if (n == 0)
    {
        // Reports one strip of length 0, since FreeStrips has just cleared m_JoinedLength.
        result.stripCount = 1;
        result.stripLengths = &m_JoinedLength;
        result.stripIndices = nullptr;
        return true;
    }

    // One block: three strip buffers (n + 5), three track buffers (n + 2), the try marks
    // and the used flags.
    const size_t stripWords = static_cast<size_t>(n) + 5;
    const size_t faceWords = static_cast<size_t>(n) + 2;
    const size_t words = 3 * stripWords + 3 * faceWords + n;
    // The byte flags come last, so every 32-bit array before them stays aligned.
    m_Work = AllocateWithLabel(words * sizeof(uint32_t) + n, alignof(uint32_t), m_Label, kAllocateOptionNone, __FILE__, __LINE__);
    if (m_Work == nullptr)
        return false;
    uint32_t* cursor = static_cast<uint32_t*>(m_Work);
    for (int j = 0; j < 3; ++j)
    {
        m_TryStrips[j] = cursor;
        cursor += stripWords;
        m_TryFaces[j] = cursor;
        cursor += faceWords;
    }
    m_TryMarks = cursor;
    cursor += n;
    m_Used = reinterpret_cast<uint8_t*>(cursor);
    memset(m_TryMarks, 0, n * sizeof(uint32_t));
    memset(m_Used, 0, n);
    // BuildBestStrip raises this before each walk, so the first try is number 1 and the zeroed
    // marks belong to no try.
    m_Try = 0;

    // Least connected first, ties by triangle index (the sort is stable).
    RadixSorter sorter(m_Label);
    {
        uint32_t* counts = m_TryStrips[0];  // free until the first strip is built
        for (uint32_t t = 0; t < n; ++t)
            counts[t] = static_cast<uint32_t>(m_Adjacency.GetTriangle(t).CountNeighbours());
        if (!sorter.Sort(counts, n))
        {
            FreeStrips();
            return false;
        }
    }
    // The counts may be overwritten from here on, but the sorter has to outlive the loop that
    // reads its ranks.
    const uint32_t* order = sorter.GetRanks();

    uint32_t usedCount = 0;
    for (uint32_t i = 0; i < n && usedCount < n; ++i)
    {
        const uint32_t t = order[i];
        if (m_Used[t])
            continue;
        const uint32_t added = BuildBestStrip(t);
        if (added == 0)
        {
            FreeStrips();
            return false;
        }
        usedCount += added;
        ++m_StripCount;
    }

    if (!JoinStrips())
    {
        FreeStrips();
        return false;
    }
    result.stripCount = 1;
    // The result borrows the builder's memory: it holds until the next Compute, Init or Reset, or
    // until the builder is destroyed.
    result.stripLengths = &m_JoinedLength;
    result.stripIndices = m_JoinedIndices;
    return true;
}

/*
 * Validates tile bytes and converts their byte order in place. A tile is one block, a header
 * followed by six arrays, and ComputeNavMeshTileLayout derives their offsets from the header's
 * counts for both tasks. NavMeshDataSwapEndian needs a native header to find the arrays, so a
 * foreign tile takes NavMeshHeaderSwapEndian first and the data second, while converting a native
 * tile to the other order takes the reverse. ValidateNavMeshTile accepts native order only, so it
 * comes after any conversion.
 */
#include "Runtime/NavMesh/Store/NavMeshTileFormat.h"

#include <string.h>

namespace
{
// Byte-order conversion reads and writes through memcpy: swapping runs before anything
// knows the bytes are aligned.
void SwapTileWords32(uint8_t* at, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i, at += 4)
    {
        uint32_t v;
        memcpy(&v, at, 4);
        v = __builtin_bswap32(v);
        memcpy(at, &v, 4);
    }
}

void SwapTileWords16(uint8_t* at, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i, at += 2)
    {
        uint16_t v;
        memcpy(&v, at, 2);
        v = __builtin_bswap16(v);
        memcpy(at, &v, 2);
    }
}

uint32_t ReadTileWord(const uint8_t* at)
{
    uint32_t v;
    memcpy(&v, at, 4);
    return v;
}

constexpr uint64_t kTileHeaderSize = sizeof(NavMeshHeader);

// Reads the arrays by the header's counts, so the layout must have been matched with the block's
// size before.
NavMeshStatus ValidateTilePolygons(const NavMeshHeader& header, const TilePolygon* polygons,
                                   const PolygonDetailRange* ranges, const DetailTriangle* triangles)
{
    for (int32_t i = 0; i < header.polygonCount; ++i)
    {
        const TilePolygon& polygon = polygons[i];
        const int vertexCount = polygon.vertexCount;
        // The upper limit also protects callers' fixed arrays of kNavMeshMaxPolygonVertices, such
        // as the one in OverlapQuery.
        if (vertexCount < 3 || vertexCount > kNavMeshMaxPolygonVertices || polygon.area >= kNavMeshAreaCount)
            return kNavMeshFailure;
        for (int j = 0; j < vertexCount; ++j)
        {
            if (polygon.vertexIndices[j] >= header.vertexCount)
                return kNavMeshFailure;
            const uint16_t entry = polygon.edgeNeighbours[j];
            // Entries in this range number polygons from 1: with 10 polygons, 10 passes and 11
            // fails. Zero and values above the range are not checked here.
            if (entry >= 1 && entry <= kNavMeshMaxInternalNeighbour && entry > header.polygonCount)
                return kNavMeshFailure;
        }
        const PolygonDetailRange& range = ranges[i];
        // Summed in 64 bits, because a first index near the 32-bit maximum would wrap to a small
        // number and pass.
        if (uint64_t(range.firstVertex) + range.extraVertexCount > uint64_t(header.detailVertexCount) ||
            uint64_t(range.firstTriangle) + range.triangleCount > uint64_t(header.detailTriangleCount))
            return kNavMeshFailure;
        // Corners and extra vertices share one numbering, as ClosestPointOnDetailSurface reads it:
        // 5 corners and 2 extras allow 0 to 6.
        const uint32_t vertexNumbers = uint32_t(vertexCount) + range.extraVertexCount;
        for (uint32_t t = 0; t < range.triangleCount; ++t)
        {
            const DetailTriangle& triangle = triangles[range.firstTriangle + t];
            for (int k = 0; k < 3; ++k)
                if (triangle.vertices[k] >= vertexNumbers)
                    return kNavMeshFailure;
        }
    }
    return kNavMeshSuccess;
}

NavMeshStatus ValidateTileNodes(const NavMeshHeader& header, const TileBVNode* nodes)
{
    // The walk never reads the trailing node, so only the others must hold.
    const int64_t nodeCount = header.nodeCount;
    for (int64_t i = 0; i + 1 < nodeCount; ++i)
    {
        // Widened to 64 bits so that subtracting the lowest int32 value cannot overflow. A jump
        // must land inside the array: from node 4 of 12, index -7 reaches 11 and passes, -8
        // reaches 12 and fails.
        const int64_t index = nodes[i].index;
        if (index >= 0)
        {
            if (index >= header.polygonCount)
                return kNavMeshFailure;
        }
        else if (i - index >= nodeCount)
            return kNavMeshFailure;
    }
    return kNavMeshSuccess;
}
}  // namespace

bool ComputeNavMeshTileLayout(const NavMeshHeader& header, NavMeshTileLayout& out)
{
    // A negative count would turn into a huge unsigned one below. On failure, out keeps its old
    // value.
    if (header.vertexCount < 0 || header.polygonCount < 0 || header.detailRangeCount < 0 || header.detailVertexCount < 0 ||
        header.detailTriangleCount < 0 || header.nodeCount < 0)
        return false;
    NavMeshTileLayout layout;
    layout.vertices = kTileHeaderSize;
    // The factors are the record sizes in bytes. With 4 vertices and 1 polygon, the polygons start
    // 48 bytes after the header and the detail ranges 80 bytes after it. Counts of 32 bits cannot
    // overflow these 64-bit sums.
    layout.polygons = layout.vertices + 12ull * uint64_t(header.vertexCount);
    layout.detailRanges = layout.polygons + 32ull * uint64_t(header.polygonCount);
    layout.detailVertices = layout.detailRanges + 12ull * uint64_t(header.detailRangeCount);
    layout.detailTriangles = layout.detailVertices + 12ull * uint64_t(header.detailVertexCount);
    layout.nodes = layout.detailTriangles + 8ull * uint64_t(header.detailTriangleCount);
    layout.total = layout.nodes + 16ull * uint64_t(header.nodeCount);
    out = layout;
    return true;
}

bool NavMeshHeaderSwapEndian(uint8_t* data, size_t size)
{
    if (data == nullptr || size < kTileHeaderSize)
        return false;
    const uint32_t signature = ReadTileWord(data);
    const int32_t version = int32_t(ReadTileWord(data + 4));
    const bool native = signature == kNavMeshTileMagic && version == kNavMeshTileVersion;
    const bool swapped = signature == kNavMeshTileMagicSwapped && version == kNavMeshTileVersionSwapped;
    if (!native && !swapped)
        return false;
    // The header is swapped as a run of 32-bit words, so a field of any other width would come out
    // scrambled.
    SwapTileWords32(data, kTileHeaderSize / 4);
    return true;
}

bool NavMeshDataSwapEndian(uint8_t* data, size_t size)
{
    if (data == nullptr || size < kTileHeaderSize)
        return false;
    NavMeshHeader header;
    memcpy(&header, data, sizeof(header));
    if (header.signature != kNavMeshTileMagic || header.formatVersion != kNavMeshTileVersion)
        return false;
    NavMeshTileLayout layout;
    // The exact size is required before the first swap, so the loops stay inside the block and a
    // refused tile is left unchanged.
    if (!ComputeNavMeshTileLayout(header, layout) || layout.total != size)
        return false;

    SwapTileWords32(data + layout.vertices, 3ull * uint64_t(header.vertexCount));
    for (int32_t i = 0; i < header.polygonCount; ++i)
    {
        uint8_t* polygon = data + layout.polygons + 32ull * uint64_t(i);
        SwapTileWords16(polygon, 12);  // vertex indices and edge neighbours
        SwapTileWords32(polygon + offsetof(TilePolygon, flags), 1);
        // vertexCount, area and the two unused bytes are single bytes.
    }
    for (int32_t i = 0; i < header.detailRangeCount; ++i)
    {
        uint8_t* range = data + layout.detailRanges + 12ull * uint64_t(i);
        // Two 32-bit starts followed by two 16-bit counts fill the 12-byte record; swapping all of
        // it at one width would mix the counts.
        SwapTileWords32(range, 2);
        SwapTileWords16(range + offsetof(PolygonDetailRange, extraVertexCount), 2);
    }
    SwapTileWords32(data + layout.detailVertices, 3ull * uint64_t(header.detailVertexCount));
    SwapTileWords16(data + layout.detailTriangles, 4ull * uint64_t(header.detailTriangleCount));
    for (int32_t i = 0; i < header.nodeCount; ++i)
    {
        uint8_t* node = data + layout.nodes + 16ull * uint64_t(i);
        SwapTileWords16(node, 6);
        SwapTileWords32(node + offsetof(TileBVNode, index), 1);
    }
    return true;
}

NavMeshStatus ValidateNavMeshTile(const uint8_t* data, size_t size)
{
    // The header and arrays are read in place below, which needs 4-byte alignment.
    if (data == nullptr || (reinterpret_cast<uintptr_t>(data) & 3) != 0)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // Signature and version are tested before the full size, so even a truncated block gets the
    // more precise status. A tile in the other byte order ends here as wrong magic.
    if (size >= 4 && ReadTileWord(data) != kNavMeshTileMagic)
        return kNavMeshFailure | kNavMeshWrongMagic;
    if (size >= 8 && int32_t(ReadTileWord(data + 4)) != kNavMeshTileVersion)
        return kNavMeshFailure | kNavMeshWrongVersion;
    if (size < kTileHeaderSize)
        return kNavMeshFailure;

    const NavMeshHeader& header = *reinterpret_cast<const NavMeshHeader*>(data);
    NavMeshTileLayout layout;
    if (!ComputeNavMeshTileLayout(header, layout) || layout.total != size)
        return kNavMeshFailure;
    // Detail ranges are looked up by polygon index, so there must be exactly one for each polygon.
    if (header.detailRangeCount != header.polygonCount || header.polygonCount > kNavMeshMaxTilePolygons)
        return kNavMeshFailure;

    const NavMeshStatus polygons = ValidateTilePolygons(header, reinterpret_cast<const TilePolygon*>(data + layout.polygons),
                                                        reinterpret_cast<const PolygonDetailRange*>(data + layout.detailRanges),
                                                        reinterpret_cast<const DetailTriangle*>(data + layout.detailTriangles));
    if (NavMeshStatusFailed(polygons))
        return polygons;
    return ValidateTileNodes(header, reinterpret_cast<const TileBVNode*>(data + layout.nodes));
}

// Navigation tiles (asset data and downloaded bundles, read on job threads) through both
// byte-order conversions and the tile store. The conversions either refuse without a
// change or round-trip; the store takes exactly what the check passes, and a tile it
// takes survives neighbours, off-mesh connections and every query (references valid,
// counts within their buffers, ranges within 0..1) and comes back out whole.
#include <string.h>

#include <vector>

#include "Runtime/NavMesh/Store/NavMesh.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
// Handed to CollectPolygonsInBox, which calls it back with batches of hits. Each reference is
// resolved again through the same store, and both the tile and the polygon pointer must match what
// the batch named. It keeps only a reference to the store, so it must not outlive it.
class CheckingCallback : public NavMeshProcessCallback
{
public:
    explicit CheckingCallback(const NavMesh& store) : m_Store(store) {}
    void ProcessPolygons(const NavMeshTile* tile, const PolygonRef* refs, const TilePolygon* const* polygons, int count) override
    {
        if (count <= 0 || count > kNavMeshQueryBatchSize)
            fuzz::Fail("navmesh: a batch of a size out of range");
        for (int i = 0; i < count; ++i)
        {
            const NavMeshTile* found;
            const TilePolygon* polygon;
            if (NavMeshStatusFailed(m_Store.GetTileAndPolygon(refs[i], &found, &polygon)) || found != tile || polygon != polygons[i])
                fuzz::Fail("navmesh: a box query reported a polygon that does not resolve to itself");
        }
    }

private:
    const NavMesh& m_Store;
};

// Works in place on the caller's bytes: a tile that arrives in the other byte order leaves here
// converted, so the store is then tried with the native form. The round-trip checks run on a copy
// and leave the bytes alone.
void CheckConversions(std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> copy = bytes;
    if (NavMeshHeaderSwapEndian(copy.data(), copy.size()))
    {
        if (!NavMeshHeaderSwapEndian(copy.data(), copy.size()) || copy != bytes)
            fuzz::Fail("navmesh: the header swap twice did not restore the bytes");
    }
    else if (copy != bytes)
        fuzz::Fail("navmesh: a refused header swap changed the bytes");

    // A tile in the other byte order becomes native: header first, then the sections.
    uint32_t signature = 0;
    if (bytes.size() >= 4)
        memcpy(&signature, bytes.data(), 4);
    if (signature == kNavMeshTileMagicSwapped && NavMeshHeaderSwapEndian(bytes.data(), bytes.size()))
    {
        // Taken after the header swap, so a refused data swap is measured against the bytes with
        // the header already turned, not against the raw input.
        copy = bytes;
        if (!NavMeshDataSwapEndian(bytes.data(), bytes.size()) && copy != bytes)
            fuzz::Fail("navmesh: a refused data swap changed the bytes");
    }

    copy = bytes;
    if (NavMeshDataSwapEndian(copy.data(), copy.size()))
    {
        if (!NavMeshDataSwapEndian(copy.data(), copy.size()) || copy != bytes)
            fuzz::Fail("navmesh: the data swap twice did not restore the bytes");
    }
    else if (copy != bytes)
        fuzz::Fail("navmesh: a refused data swap changed the bytes");
}

void CheckQueries(const NavMesh& store, const NavMeshHeader& header)
{
    const Vector3f center = (header.boundsMin + header.boundsMax) * 0.5f;
    // Half the tile's size plus one unit on each axis, so a flat tile still gets a box with
    // volume: bounds 0 to 4 give centre 2 and extent 3, a box from -1 to 5, and bounds 0 to 0 give
    // -1 to 1.
    const Vector3f extents = (header.boundsMax - header.boundsMin) * 0.5f + Vector3f(1, 1, 1);
    CheckingCallback callback(store);
    store.CollectPolygonsInBox(-1, center, extents, callback);

    Vector3f nearest;
    const PolygonRef ref = store.FindNearestPoly(-1, center, extents, &nearest);
    if (ref != 0 && !store.IsValidRef(ref))
        fuzz::Fail("navmesh: the nearest polygon does not resolve");

    PolygonRef refs[kNavMeshQueryBatchSize];
    // Two floats per polygon: entry i starts at ranges[i * 2] and ends at ranges[i * 2 + 1].
    float ranges[kNavMeshQueryBatchSize * 2];
    // Starts at -1 so that a query returning without writing its count is caught below.
    int count = -1;
    store.FindPolygonsOverlappingSegment(-1, header.boundsMin, header.boundsMax, 1.0f, refs, ranges, &count, kNavMeshQueryBatchSize);
    if (count < 0 || count > kNavMeshQueryBatchSize)
        fuzz::Fail("navmesh: a segment query counted past its buffer");
    for (int i = 0; i < count; ++i)
    {
        if (!store.IsValidRef(refs[i]))
            fuzz::Fail("navmesh: a segment query reported a reference that does not resolve");
        // Written as a negated "in range" test so that a NaN fails too, since every comparison
        // with NaN is false. An empty range such as 0.25 to 0.25 also fails.
        if (!(ranges[i * 2] >= 0.0f && ranges[i * 2] < ranges[i * 2 + 1] && ranges[i * 2 + 1] <= 1.0f))
            fuzz::Fail("navmesh: a segment range outside 0..1 or empty");
        Vector3f vertices[kNavMeshMaxPolygonVertices];
        PolygonRef neighbours[kNavMeshMaxPolygonVertices * 2];
        const int n = store.GetPolygonGeometry(refs[i], vertices, neighbours, 2);
        // Must come before the loop, which trusts n to stay within the neighbour buffer; a
        // triangle reads 3 * 2 = 6 entries, and 0 means no neighbour.
        if (n < 3 || n > kNavMeshMaxPolygonVertices)
            fuzz::Fail("navmesh: a polygon with a vertex count out of range");
        for (int k = 0; k < n * 2; ++k)
            if (neighbours[k] != 0 && !store.IsValidRef(neighbours[k]))
                fuzz::Fail("navmesh: a link to a polygon that does not resolve");
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    // The store works on this buffer itself and hands the same pointer back on removal, so the
    // vector must not be resized while the tile is in the store.
    std::vector<uint8_t> bytes(data, data + size);  // aligned, as tile bytes are
    CheckConversions(bytes);

    NavMesh store;
    NavMeshBuildSettings settings;
    settings.cellSize = 0.25f;
    settings.tileSize = 16;
    const int32_t surface = store.AddSurface(3, settings, Vector3f(0, 0, 0), Quaternionf::identity);
    // The verdict is taken before the store sees the bytes, and the two must agree both ways: a
    // refusal of a valid tile and an acceptance of an invalid one both fail.
    const bool valid = !NavMeshStatusFailed(ValidateNavMeshTile(bytes.data(), bytes.size()));
    PolygonRef tileRef = 0;
    const NavMeshStatus status = store.AddTile(bytes.data(), int32_t(bytes.size()), 0, surface, &tileRef);
    if (NavMeshStatusFailed(status))
    {
        if (valid)
            fuzz::Fail("navmesh: a tile that passes the check was refused");
        return 0;
    }
    if (!valid)
        fuzz::Fail("navmesh: a tile that fails the check was taken");
    NavMeshHeader header;
    memcpy(&header, bytes.data(), sizeof(header));

    // Neighbours on two sides: the same tile moved one column and one row on.
    std::vector<uint8_t> right = bytes, up = bytes;
    PolygonRef rightRef = 0, upRef = 0;
    // At INT32_MAX the next column would overflow a signed int, so that neighbour is left out and
    // its reference stays 0, which skips its removal later.
    if (header.tileX < INT32_MAX)
    {
        const int32_t x = header.tileX + 1;
        // Only the column number changes; bounds and vertices stay, so the neighbour's geometry
        // lies on top of the first tile's.
        memcpy(right.data() + offsetof(NavMeshHeader, tileX), &x, 4);
        store.AddTile(right.data(), int32_t(right.size()), 0, surface, &rightRef);
    }
    if (header.tileZ < INT32_MAX)
    {
        const int32_t z = header.tileZ + 1;
        memcpy(up.data() + offsetof(NavMeshHeader, tileZ), &z, 4);
        store.AddTile(up.data(), int32_t(up.size()), 0, surface, &upRef);
    }

    // A point and a segment connection across the tile.
    OffMeshRecordParams params{};
    params.start = header.boundsMin;
    params.end = header.boundsMax;
    params.up = Vector3f(0, 1, 0);
    params.costModifier = -1;
    params.direction = kOffMeshBidirectional;
    params.agentTypeID = header.agentType;
    const PolygonRef point = store.AddOffMeshConnection(params, 0.5f, 0.4f);
    // The same record is reused with a width and direction 0, so the second connection differs
    // from the first in just these two fields.
    params.width = 1.0f;
    params.direction = 0;
    const PolygonRef segment = store.AddOffMeshConnection(params, 0.5f, 0.4f);

    CheckQueries(store, header);

    uint8_t* back = nullptr;
    int32_t backSize = 0;
    // One neighbour leaves before the tile and the other after it, so unlinking is tried both with
    // the tile present and with it gone.
    if (rightRef != 0 && NavMeshStatusFailed(store.RemoveTile(rightRef, surface, nullptr, nullptr)))
        fuzz::Fail("navmesh: a neighbour could not be removed");
    if (NavMeshStatusFailed(store.RemoveTile(tileRef, surface, &back, &backSize)) || back != bytes.data() || backSize != int32_t(bytes.size()))
        fuzz::Fail("navmesh: the tile did not come back out whole");
    if (store.IsValidRef(tileRef))
        fuzz::Fail("navmesh: a removed tile's reference still resolves");
    // Runs again with the tile gone but the upper neighbour, if it was added, and both connections
    // still in: a link left pointing at the removed tile shows up as a reference that does not
    // resolve. The header is a local copy, so its bounds still serve.
    CheckQueries(store, header);
    if (NavMeshStatusFailed(store.RemoveOffMeshConnection(point)) || NavMeshStatusFailed(store.RemoveOffMeshConnection(segment)))
        fuzz::Fail("navmesh: a connection could not be removed");
    // The neighbour buffers are declared after the store and so are destroyed before it; both
    // tiles have to be out by then.
    if (upRef != 0 && NavMeshStatusFailed(store.RemoveTile(upRef, surface, nullptr, nullptr)))
        fuzz::Fail("navmesh: a neighbour could not be removed");
    fuzz::ReleaseFreedShadow();
    return 0;
}

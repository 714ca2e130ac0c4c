// Off-mesh connections: records in their pool, attached to the polygons under their ends
// and linked both ways (the reverse way only where the connection may be travelled), so
// that path searches step across them like across a polygon edge.
#include "Runtime/NavMesh/Store/NavMesh.h"

#include <math.h>
#include <string.h>

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/NavMesh/Store/NavMeshStoreInternal.h"

namespace
{
// Connection slots have 16 bits in a reference.
constexpr uint32_t kMaxConnectionSlots = 65536;
// Each end of a wide connection gathers its polygons in stack buffers of this size, so one end is
// linked to at most 32 of them.
constexpr int kMaxSegmentPolygons = 32;
constexpr float kOffMeshDirectionEpsilon = 1e-5f;

// Generation starts at 1 and inUse at 0, so ResolveConnection refuses the slot until
// AddOffMeshConnection takes it.
void InitFreeConnectionSlot(OffMeshRecord& record)
{
    memset(&record, 0, sizeof(record));
    record.generation = 1;
    const float inf = __builtin_inff();
    // Inverted on purpose: the first point passed to GrowConnectionBounds then sets both corners.
    record.bounds = MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    // Link lists end at a negative index. The 0 left by the memset would name the first link of
    // the pool.
    record.firstLink = -1;
}

// v normalised, or zero when its length is at most the epsilon.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    // A NaN length fails the comparison as well and gives zero.
    const float length = Magnitude(v);
    return length > kOffMeshDirectionEpsilon ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

void GrowConnectionBounds(MinMaxAABB& box, const Vector3f& p)
{
    box.m_Min = Vector3f(fminf(box.m_Min.x, p.x), fminf(box.m_Min.y, p.y), fminf(box.m_Min.z, p.z));
    box.m_Max = Vector3f(fmaxf(box.m_Max.x, p.x), fmaxf(box.m_Max.y, p.y), fmaxf(box.m_Max.z, p.z));
}

// The parameter of the point of segment a-b nearest to p in x and z, clamped to 0..1.
float NearestSegmentParameter2D(const Vector3f& a, const Vector3f& b, const Vector3f& p)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float lengthSq = dx * dx + dz * dz;
    // Covers a segment with no extent in x and z, which would otherwise divide by zero, and NaN
    // input.
    if (!(lengthSq > 0.0f))
        return 0.0f;
    return navmesh_store::Clamp01(((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSq);
}

// Link ranges are stored as bytes. With rangeMin 63 and rangeMax 191 the range is about 0.247 to
// 0.749, so t = 0.9 comes back as 0.749 and t = 0.5 is unchanged.
float ClampToLinkRange(float t, const PolyLink& link)
{
    const float lo = link.rangeMin / 255.0f;
    const float hi = fminf(link.rangeMax / 255.0f, 1.0f);
    return t < lo ? lo : (t > hi ? hi : t);
}
}  // namespace

OffMeshRecord* NavMesh::ResolveConnection(PolygonRef ref)
{
    return const_cast<OffMeshRecord*>(static_cast<const NavMesh*>(this)->ResolveConnection(ref));
}

const OffMeshRecord* NavMesh::ResolveConnection(PolygonRef ref) const
{
    if (!IsOffMeshConnectionRef(ref))
        return nullptr;
    const uint32_t slot = GetPolygonRefIndex(ref);
    // The index comes from the caller's reference, so it is checked before the pool is read.
    if (slot >= m_ConnectionCapacity)
        return nullptr;
    const OffMeshRecord& record = m_Connections[slot];
    // A free slot keeps its generation: only one in use resolves.
    return record.generation == GetPolygonRefGeneration(ref) && record.inUse ? &record : nullptr;
}

// Called after a connection is added, removed or has its cost or flags changed. On wrapping round
// the counter skips 0, so a bump never leaves it there.
void NavMesh::BumpOffMeshVersion()
{
    if (++m_OffMeshVersion == 0)
        m_OffMeshVersion = 1;
}

// Returns 0 when the area is out of range or no slot can be had. A connection whose ends find no
// polygon is still added and gets a valid reference; AttachOffMeshConnectionsToTile can link it
// later.
PolygonRef NavMesh::AddOffMeshConnection(const OffMeshRecordParams& params, float radius, float climb)
{
    // Flags 1 << area and the area costs exist only below 32.
    if (params.area >= kNavMeshAreaCount)
        return 0;
    const int32_t slot = navmesh_store::TakePoolEntry(m_Connections, m_ConnectionCapacity, m_ConnectionFreeHead, &OffMeshRecord::next,
                                                      kMaxConnectionSlots, InitFreeConnectionSlot);
    if (slot < 0)
        return 0;
    OffMeshRecord& record = m_Connections[slot];
    // The generation must outlive the memset: RemoveOffMeshConnection advanced it so that
    // references to the slot's former connection no longer resolve.
    const uint32_t generation = record.generation;
    memset(&record, 0, sizeof(record));
    record.generation = generation;
    record.inUse = 1;
    // The same next field threads the active list and the free list; a slot is on one of them at a
    // time.
    record.next = m_FirstActiveConnection;
    m_FirstActiveConnection = slot;

    record.ends[0].position = params.start;
    record.ends[1].position = params.end;
    const Vector3f direction = NormalizedOrZero(params.end - params.start);
    // When start and end coincide there is no direction, and +z stands in so that the axes can
    // still be built.
    const Vector3f forward = Magnitude(direction) < kOffMeshDirectionEpsilon ? Vector3f(0.0f, 0.0f, 1.0f) : direction;
    record.up = params.up;
    // Neither axis is unit length on a slope. With up (0, 1, 0) and direction (0, 0.6, 0.8), right
    // is (0.8, 0, 0) and forward (0, 0, 0.8). Code that needs a true distance along right
    // normalises it first.
    record.right = Cross(params.up, forward);
    record.forward = Cross(record.right, params.up);

    record.width = params.width;
    record.costModifier = params.costModifier;
    record.direction = params.direction;
    record.flags = params.flags;
    record.area = params.area;
    record.linkType = params.linkType;
    record.userID = params.userID;
    record.agentTypeID = params.agentTypeID;

    const float inf = __builtin_inff();
    record.bounds = MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    if (params.width > 0.0f)
    {
        // Half the width goes to each side of the centre line, and the box takes in all four
        // corners.
        const Vector3f half = NormalizedOrZero(record.right) * (params.width * 0.5f);
        GrowConnectionBounds(record.bounds, params.start - half);
        GrowConnectionBounds(record.bounds, params.start + half);
        GrowConnectionBounds(record.bounds, params.end - half);
        GrowConnectionBounds(record.bounds, params.end + half);
    }
    else
    {
        GrowConnectionBounds(record.bounds, params.start);
        GrowConnectionBounds(record.bounds, params.end);
    }

    // Must be set before attaching: for a wide connection that begins with a detach, which would
    // follow the zeroed index into a link that belongs to something else.
    record.firstLink = -1;
    AttachOffMeshConnection(slot, radius, climb);
    BumpOffMeshVersion();
    return MakeOffMeshConnectionRef(generation, uint32_t(slot));
}

// Run when a connection is added and again for each tile that arrives near it, so it has to bear
// repetition. A wide connection drops its links and builds them anew; a narrow one fills only the
// ends that have no polygon yet. In the links made here, edge holds the end index, 0 or 1, not a
// polygon edge.
void NavMesh::AttachOffMeshConnection(int32_t slot, float radius, float climb)
{
    // The record does not move: only the link pool grows while linking.
    OffMeshRecord& record = m_Connections[slot];
    const PolygonRef connectionRef = MakeOffMeshConnectionRef(record.generation, uint32_t(slot));
    const bool bidirectional = (record.direction & kOffMeshBidirectional) != 0;

    if (record.width > 0.0f)
    {
        // Rebuilt whole: every polygon each end's segment crosses.
        DetachOffMeshConnection(slot);
        const Vector3f across = NormalizedOrZero(record.right);
        for (int e = 0; e < 2; ++e)
        {
            OffMeshEnd& end = record.ends[e];
            // The second end's segment runs the opposite way, so the point facing t on one segment
            // is 1 - t on the other. GetOffMeshTraversalPoints depends on this.
            const Vector3f half = (e == 0 ? across : -across) * (record.width * 0.5f);
            end.segmentStart = end.position - half;
            end.segmentEnd = end.position + half;
            PolygonRef refs[kMaxSegmentPolygons];
            float ranges[kMaxSegmentPolygons * 2];
            int count = 0;
            FindPolygonsOverlappingSegment(record.agentTypeID, end.segmentStart, end.segmentEnd, climb, refs, ranges, &count, kMaxSegmentPolygons);
            for (int r = 0; r < count; ++r)
            {
                const NavMeshTile* tile;
                const TilePolygon* polygon;
                if (refs[r] == 0 || NavMeshStatusFailed(GetTileAndPolygon(refs[r], &tile, &polygon)) || polygon == nullptr)
                    continue;
                end.polygon = refs[r];
                const uint8_t rangeMin = uint8_t(navmesh_store::Clamp01(ranges[r * 2]) * 255.0f);
                const uint8_t rangeMax = uint8_t(navmesh_store::Clamp01(ranges[r * 2 + 1]) * 255.0f);
                // Truncation to bytes can empty a sliver: 0.500 to 0.501 becomes 127 to 127 and
                // gets no link.
                if (rangeMin >= rangeMax)
                    continue;
                AddLinkTo(&record.firstLink, refs[r], uint8_t(e), kNavMeshNoSide, rangeMin, rangeMax);
                // The record links to the polygons at both ends whatever the direction. Only the
                // link from polygon to connection is withheld at end 1 of a one-way connection, so
                // a search cannot enter there.
                if (e == 0 || bidirectional)
                    AddLinkTo(FirstLinkSlot(refs[r]), connectionRef, uint8_t(e), kNavMeshNoSide, rangeMin, rangeMax);
            }
        }
        return;
    }

    for (int e = 0; e < 2; ++e)
    {
        OffMeshEnd& end = record.ends[e];
        // An end attached by an earlier call is left alone, which keeps a second tile from adding
        // duplicate links.
        if (end.polygon != 0)
            continue;
        Vector3f nearest;
        const PolygonRef ref = FindNearestPoly(record.agentTypeID, end.position, Vector3f(radius, climb, radius), &nearest);
        if (ref == 0)
            continue;
        const float dx = nearest.x - end.position.x, dz = nearest.z - end.position.z;
        // The horizontal limit is a circle: with radius 0.5, a nearest point 0.4 away in both x
        // and z is about 0.57 off and is refused.
        if (dx * dx + dz * dz > radius * radius || fabsf(nearest.y - end.position.y) > climb)
            continue;
        const NavMeshTile* tile;
        const TilePolygon* polygon;
        if (NavMeshStatusFailed(GetTileAndPolygon(ref, &tile, &polygon)) || polygon == nullptr)
            continue;
        // The segment collapses to the point found on the mesh, while position keeps the point
        // given by the caller.
        end.segmentStart = nearest;
        end.segmentEnd = nearest;
        end.polygon = ref;
        AddLinkTo(&record.firstLink, ref, uint8_t(e), kNavMeshNoSide, 0, 0);
        if (e == 0 || bidirectional)
            AddLinkTo(FirstLinkSlot(ref), connectionRef, uint8_t(e), kNavMeshNoSide, 0, 0);
    }
}

// Removes all links of the connection, in both directions. The ends keep their polygon values, so
// a narrow connection would not be linked again by a later attach unless those are cleared.
void NavMesh::DetachOffMeshConnection(int32_t slot)
{
    OffMeshRecord& record = m_Connections[slot];
    const PolygonRef connectionRef = MakeOffMeshConnectionRef(record.generation, uint32_t(slot));
    while (record.firstLink >= 0)
    {
        const int32_t index = record.firstLink;
        // The list head moves on first, while the entry's next can still be read; the entry is
        // released only after its target has been used.
        record.firstLink = m_Links[index].next;
        RemoveLinkBetween(m_Links[index].target, connectionRef);
        ReleaseLink(index);
    }
}

// The slot must hold a tile with a header. Search distances come from the agent settings of the
// tile's own surface.
void NavMesh::AttachOffMeshConnectionsToTile(int32_t tileSlot)
{
    const NavMeshTile& tile = m_Tiles[tileSlot];
    const SurfaceEntry* surface = FindSurfaceEntry(tile.surfaceID);
    if (surface == nullptr || m_FirstActiveConnection < 0)
        return;
    // Header bounds are in the tile's own frame. For a tile with a transform they are moved into
    // the frame of the connection bounds before the two are compared.
    MinMaxAABB box(tile.header->boundsMin, tile.header->boundsMax);
    if (tile.transformed)
    {
        Matrix4x4f m;
        m.SetTR(tile.position, tile.rotation);
        TransformMinMaxAABB(box, m, box);
    }
    const float radius = surface->record.buildSettings.agentRadius;
    const float climb = surface->record.buildSettings.agentClimb;
    for (int32_t s = m_FirstActiveConnection; s >= 0; s = m_Connections[s].next)
    {
        const OffMeshRecord& record = m_Connections[s];
        if (record.agentTypeID == tile.header->agentType && MinMaxAABBOverlaps(record.bounds, box))
            AttachOffMeshConnection(s, radius, climb);
    }
}

// Links into other tiles stay. Clearing the end's polygon is what lets AttachOffMeshConnection
// fill a narrow end again when a new tile arrives.
void NavMesh::DetachOffMeshConnectionsFromTile(PolygonRef tileRef)
{
    // Every connection with links is looked at: a segment end whose polygon was cleared by
    // an earlier removal may still hold links into this tile.
    for (int32_t s = m_FirstActiveConnection; s >= 0; s = m_Connections[s].next)
    {
        OffMeshRecord& record = m_Connections[s];
        const PolygonRef connectionRef = MakeOffMeshConnectionRef(record.generation, uint32_t(s));
        // Points at whichever index leads to the current link, the record's head or the previous
        // link's next, so unlinking is a single store.
        int32_t* at = &record.firstLink;
        while (*at >= 0)
        {
            const int32_t index = *at;
            // Copied, because the fields are still needed after the link has been taken out of the
            // list.
            const PolyLink link = m_Links[index];
            if (IsOffMeshConnectionRef(link.target) || !PolygonRefsShareTile(link.target, tileRef))
            {
                at = &m_Links[index].next;
                continue;
            }
            *at = link.next;
            RemoveLinkBetween(link.target, connectionRef);
            if (link.edge < 2)
                record.ends[link.edge].polygon = 0;
            ReleaseLink(index);
        }
    }
}

NavMeshStatus NavMesh::RemoveOffMeshConnection(PolygonRef ref)
{
    OffMeshRecord* record = ResolveConnection(ref);
    if (record == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const int32_t slot = int32_t(GetPolygonRefIndex(ref));
    // Detaching comes before the generation changes: it rebuilds the connection's reference from
    // the record to find the links held by the polygons.
    DetachOffMeshConnection(slot);
    // The list is singly linked, so the predecessor is found by walking from the head. This must
    // finish before next is reused for the free list.
    for (int32_t* at = &m_FirstActiveConnection; *at >= 0; at = &m_Connections[*at].next)
        if (*at == slot)
        {
            *at = record->next;
            break;
        }
    record->inUse = 0;
    record->generation = navmesh_store::NextGeneration(record->generation);
    record->next = m_ConnectionFreeHead;
    m_ConnectionFreeHead = slot;
    BumpOffMeshVersion();
    return kNavMeshSuccess;
}

// The pointer leads into the connection pool, so do not keep it across AddOffMeshConnection, which
// may grow that pool.
const OffMeshRecord* NavMesh::GetOffMeshRecord(PolygonRef ref) const
{
    return ResolveConnection(ref);
}

const OffMeshRecord* NavMesh::GetFirstOffMeshRecord() const
{
    return GetOffMeshRecordAt(m_FirstActiveConnection);
}

// Looks up by slot alone, with no generation check: a reused slot yields its new connection.
// Following next from the first record visits the active connections, newest first.
const OffMeshRecord* NavMesh::GetOffMeshRecordAt(int32_t slot) const
{
    if (slot < 0 || uint32_t(slot) >= m_ConnectionCapacity || !m_Connections[slot].inUse)
        return nullptr;
    return &m_Connections[slot];
}

// The link to previousRef tells which end is being entered: edge 1 gives a start at ends[1] and an
// end at ends[0]. Fails when previousRef is not linked to the connection. Width is ignored here.
NavMeshStatus NavMesh::GetOffMeshTraversalPoints(PolygonRef previousRef, PolygonRef ref, Vector3f& outStart, Vector3f& outEnd) const
{
    const OffMeshRecord* record = ResolveConnection(ref);
    if (record == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const PolyLink* entry = GetLink(record->firstLink);
    while (entry != nullptr && entry->target != previousRef)
        entry = GetLink(entry->next);
    if (entry == nullptr)
        return kNavMeshFailure;
    const int from = entry->edge == 0 ? 0 : 1;
    outStart = record->ends[from].position;
    outEnd = record->ends[1 - from].position;
    return kNavMeshSuccess;
}

// For a wide connection the crossing starts level with currentPosition and goes straight over, as
// far as the two polygons' ranges allow. Both neighbours must be linked to the connection.
NavMeshStatus NavMesh::GetOffMeshTraversalPoints(PolygonRef previousRef, PolygonRef ref, PolygonRef nextRef, const Vector3f& currentPosition,
                                                 Vector3f& outStart, Vector3f& outEnd) const
{
    const OffMeshRecord* record = ResolveConnection(ref);
    if (record == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    const PolyLink* entry = GetLink(record->firstLink);
    while (entry != nullptr && entry->target != previousRef)
        entry = GetLink(entry->next);
    const PolyLink* exit = GetLink(record->firstLink);
    while (exit != nullptr && exit->target != nextRef)
        exit = GetLink(exit->next);
    if (entry == nullptr || exit == nullptr)
        return kNavMeshFailure;
    const int from = entry->edge == 0 ? 0 : 1;
    if (!(record->width > 0.0f))
    {
        outStart = record->ends[from].position;
        outEnd = record->ends[1 - from].position;
        return kNavMeshSuccess;
    }
    const OffMeshEnd& in = record->ends[from];
    const OffMeshEnd& out = record->ends[1 - from];
    const float t = NearestSegmentParameter2D(in.segmentStart, in.segmentEnd, currentPosition);
    const float entryT = ClampToLinkRange(t, *entry);
    // Mirrored because the segments run in opposite directions. Entering at t = 0.25 aims for 0.75
    // on the far side; if the exit link covers only bytes 0 to 127, that is pulled back to about
    // 0.498.
    const float exitT = ClampToLinkRange(1.0f - t, *exit);
    outStart = in.segmentStart + (in.segmentEnd - in.segmentStart) * entryT;
    outEnd = out.segmentStart + (out.segmentEnd - out.segmentStart) * exitT;
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::SetOffMeshCostModifier(PolygonRef ref, float cost)
{
    OffMeshRecord* record = ResolveConnection(ref);
    if (record == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // Any negative cost is stored as -1, and so is NaN, since it fails the comparison.
    record->costModifier = cost >= 0.0f ? cost : -1.0f;
    BumpOffMeshVersion();
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::SetOffMeshFlags(PolygonRef ref, uint32_t flags)
{
    OffMeshRecord* record = ResolveConnection(ref);
    if (record == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // Replaces the whole mask. Links do not depend on the flags, so nothing is attached again.
    record->flags = flags;
    BumpOffMeshVersion();
    return kNavMeshSuccess;
}

// outUserID is left untouched when the reference does not resolve.
NavMeshStatus NavMesh::GetOffMeshUserID(PolygonRef ref, uint32_t& outUserID) const
{
    const OffMeshRecord* record = ResolveConnection(ref);
    if (record == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;
    outUserID = record->userID;
    return kNavMeshSuccess;
}

// Off-mesh connections: attaching their ends, links both ways, the traversal points and
// the version that tells paths when connections changed.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Runtime/NavMesh/Store/NavMeshTestControls.h"
#include "Runtime/NavMesh/Tests/NavMeshTestUtilities.h"

namespace nav_mesh_off_mesh_tests
{
using navmesh_test_utilities::LinkView;
using navmesh_test_utilities::TestStore;

// Reach of an end around its point: kRadius is measured in x and z, kClimb in height, both up and
// down. The connections in these tests are all added with these two values.
constexpr float kRadius = 0.5f;
constexpr float kClimb = 0.4f;

// Builds a point connection when the width is 0 and a segment connection otherwise. The remaining
// fields start at zero, agent type included; the area, flags and user ID are values that later
// tests read back.
OffMeshRecordParams Connection(const Vector3f& start, const Vector3f& end, uint8_t direction = kOffMeshBidirectional, float width = 0)
{
    OffMeshRecordParams p{};
    p.start = start;
    p.end = end;
    p.up = Vector3f(0, 1, 0);
    p.width = width;
    p.costModifier = -1;
    p.direction = direction;
    p.area = 2;
    p.flags = 1u << 2;
    p.userID = 77;
    return p;
}

// The links of a polygon that lead to connections.
std::vector<LinkView> LinksToConnections(const TestStore& t, PolygonRef polygon)
{
    std::vector<LinkView> out;
    // Links between neighbouring polygons are left out by the kind of their target, so the counts
    // in the tests do not depend on how the tile is cut up.
    for (const LinkView& link : t.Links(polygon))
        if (IsOffMeshConnectionRef(link.target))
            out.push_back(link);
    return out;
}

TEST(NavMeshOffMesh, PointEndsAttachWithinRadiusAndClimb)
{
    // Only end 0 varies. In height the limit is 0.4: 0.1 and -0.3 attach, 0.5 does not. Off the
    // corner the true distance counts: (-0.4, -0.4) is 0.566 away and fails, (-0.3, -0.3) is 0.424
    // away and attaches.
    struct Case
    {
        const char* name;
        Vector3f end0;
        bool attached;
    } cases[] = {
        {"0.1 above", Vector3f(2, 0.1f, 2), true},
        {"0.5 above", Vector3f(2, 0.5f, 2), false},
        {"0.3 below", Vector3f(2, -0.3f, 2), true},
        {"beside the edge within the radius", Vector3f(-0.4f, 0, 2), true},
        {"beside the edge past the radius", Vector3f(-0.6f, 0, 2), false},
        // The box reaches the corner, the distance does not.
        {"off the corner past the radius", Vector3f(-0.4f, 0, -0.4f), false},
        {"off the corner within the radius", Vector3f(-0.3f, 0, -0.3f), true},
    };
    for (const Case& c : cases)
    {
        TestStore t;
        const PolygonRef tile = t.Add(t.AddSurface(4.0f), navtest::QuadTile(0, 0, 4.0f, 1));
        // End 1 at (20, 0, 20) is far from the only tile, so every link found below belongs to end
        // 0. The call returns a reference even when neither end finds a polygon.
        const PolygonRef ref = t.store.AddOffMeshConnection(Connection(c.end0, Vector3f(20, 0, 20)), kRadius, kClimb);
        ASSERT_NE(ref, 0u) << c.name;
        const OffMeshRecord* record = t.store.GetOffMeshRecord(ref);
        EXPECT_EQ(record->ends[0].polygon, c.attached ? tile : 0u) << c.name;
        EXPECT_EQ(record->ends[1].polygon, 0u) << c.name;
        // An attached end makes a pair of links, one from the connection to the polygon and one
        // back. An end that is not attached leaves neither.
        EXPECT_EQ(t.Links(ref).size(), c.attached ? 1u : 0u) << c.name;
        EXPECT_EQ(LinksToConnections(t, tile).size(), c.attached ? 1u : 0u) << c.name;
        if (c.attached)
        {
            // Snapped onto the surface.
            EXPECT_EQ(record->ends[0].segmentStart.y, 0.0f) << c.name;
            // With no width, the segment of an end shrinks to the single snapped point.
            EXPECT_EQ(record->ends[0].segmentStart, record->ends[0].segmentEnd) << c.name;
        }
    }
}

TEST(NavMeshOffMesh, OneWayConnectionsAreEnteredOnlyAtEndZero)
{
    // Direction 0 is the one-way form; both forms run through the same checks, and only the last
    // one differs between them.
    for (uint8_t direction : {uint8_t(0), uint8_t(kOffMeshBidirectional)})
    {
        TestStore t;
        // Two by two cells of 4 units, with polygon 0 at the low corner and 3 at the opposite one,
        // so (1, 0, 1) falls into polygon 0 and (7, 0, 7) into polygon 3.
        const PolygonRef tile = t.Add(t.AddSurface(8.0f), navtest::QuadTile(0, 0, 8.0f, 2));
        const PolygonRef ref = t.store.AddOffMeshConnection(Connection(Vector3f(1, 0, 1), Vector3f(7, 0, 7), direction), kRadius, kClimb);
        // The connection leads to both ends' polygons, end 1's first (newest first).
        const std::vector<LinkView> links = t.Links(ref);
        ASSERT_EQ(links.size(), 2u);
        EXPECT_EQ(links[0].target, tile | 3);
        EXPECT_EQ(links[0].edge, 1);
        EXPECT_EQ(links[1].target, tile | 0);
        EXPECT_EQ(links[1].edge, 0);
        EXPECT_EQ(links[0].side, 0xFF);

        const std::vector<LinkView> fromStart = LinksToConnections(t, tile | 0);
        ASSERT_EQ(fromStart.size(), 1u);
        EXPECT_EQ(fromStart[0].target, ref);
        EXPECT_EQ(fromStart[0].edge, 0);
        // The connection links to both end polygons in either form, but the polygon at end 1 gets
        // a link back only when the connection is bidirectional. Without that link a path cannot
        // enter there.
        EXPECT_EQ(LinksToConnections(t, tile | 3).size(), direction ? 1u : 0u);
    }
}

TEST(NavMeshOffMesh, RemovingTheTileUnderOneEndDetachesThatEndOnly)
{
    TestStore t;
    const int32_t surface = t.AddSurface(4.0f);
    const PolygonRef left = t.Add(surface, navtest::QuadTile(0, 0, 4.0f, 1));
    const PolygonRef right = t.Add(surface, navtest::QuadTile(1, 0, 4.0f, 1));
    const PolygonRef ref = t.store.AddOffMeshConnection(Connection(Vector3f(2, 0, 2), Vector3f(6, 0, 2)), kRadius, kClimb);
    ASSERT_EQ(t.store.GetOffMeshRecord(ref)->ends[1].polygon, right);

    // The bytes of the second tile added, held by the test store; they are used again to put the
    // same tile back after its removal.
    std::vector<uint8_t>& rightBytes = *t.bytes[1];
    ASSERT_EQ(t.store.RemoveTile(right, surface, nullptr, nullptr), kNavMeshSuccess);
    // End 0 and its pair of links have to survive the removal of the neighbouring tile, while end
    // 1 goes back to polygon 0, meaning not attached.
    EXPECT_EQ(t.store.GetOffMeshRecord(ref)->ends[0].polygon, left);
    EXPECT_EQ(t.store.GetOffMeshRecord(ref)->ends[1].polygon, 0u);
    ASSERT_EQ(t.Links(ref).size(), 1u);
    EXPECT_EQ(t.Links(ref)[0].target, left);
    EXPECT_EQ(LinksToConnections(t, left).size(), 1u);

    PolygonRef again = 0;
    ASSERT_EQ(t.store.AddTile(rightBytes.data(), int32_t(rightBytes.size()), 0, surface, &again), kNavMeshSuccess);
    // Compared with the reference returned by the second AddTile and not with the old one. The
    // counts below show that end 0 was not linked a second time when end 1 came back.
    EXPECT_EQ(t.store.GetOffMeshRecord(ref)->ends[0].polygon, left);
    EXPECT_EQ(t.store.GetOffMeshRecord(ref)->ends[1].polygon, again);
    EXPECT_EQ(t.Links(ref).size(), 2u);
    EXPECT_EQ(LinksToConnections(t, left).size(), 1u);
    EXPECT_EQ(LinksToConnections(t, again).size(), 1u);
}

TEST(NavMeshOffMesh, ConnectionsAttachToTilesAddedLaterOfTheirAgentTypeOnly)
{
    TestStore t;
    const int32_t surface = t.AddSurface(4.0f);
    // The same two points as the connection below, but for agent type 1, so the agent type is the
    // only reason it stays unattached.
    OffMeshRecordParams other = Connection(Vector3f(2, 0, 2), Vector3f(3, 0, 3));
    other.agentTypeID = 1;
    const PolygonRef mine = t.store.AddOffMeshConnection(Connection(Vector3f(2, 0, 2), Vector3f(3, 0, 3)), kRadius, kClimb);
    const PolygonRef theirs = t.store.AddOffMeshConnection(other, kRadius, kClimb);
    const PolygonRef far = t.store.AddOffMeshConnection(Connection(Vector3f(50, 0, 50), Vector3f(60, 0, 50)), kRadius, kClimb);
    ASSERT_NE(theirs, 0u);
    // No tile exists yet. The connection is kept with unattached ends until a fitting tile
    // arrives.
    EXPECT_EQ(t.store.GetOffMeshRecord(mine)->ends[0].polygon, 0u);

    const PolygonRef tile = t.Add(surface, navtest::QuadTile(0, 0, 4.0f, 1));
    EXPECT_EQ(t.store.GetOffMeshRecord(mine)->ends[0].polygon, tile);
    // Both ends lie over the same single polygon, and each is attached to it on its own.
    EXPECT_EQ(t.store.GetOffMeshRecord(mine)->ends[1].polygon, tile);
    EXPECT_EQ(t.store.GetOffMeshRecord(theirs)->ends[0].polygon, 0u);
    EXPECT_TRUE(t.Links(theirs).empty());
    EXPECT_TRUE(t.Links(far).empty());
    // Newest first in the active list.
    const OffMeshRecord* first = t.store.GetFirstOffMeshRecord();
    ASSERT_EQ(first, t.store.GetOffMeshRecord(far));
    // The next field is a slot index and not a reference, so it has to be resolved through
    // GetOffMeshRecordAt.
    ASSERT_EQ(t.store.GetOffMeshRecordAt(first->next), t.store.GetOffMeshRecord(theirs));
}

TEST(NavMeshOffMesh, ARemovedConnectionIsGoneEverywhereAndItsSlotGetsANewReference)
{
    TestStore t;
    const PolygonRef tile = t.Add(t.AddSurface(4.0f), navtest::QuadTile(0, 0, 4.0f, 1));
    const PolygonRef ref = t.store.AddOffMeshConnection(Connection(Vector3f(1, 0, 1), Vector3f(3, 0, 3)), kRadius, kClimb);
    ASSERT_EQ(t.store.RemoveOffMeshConnection(ref), kNavMeshSuccess);

    Vector3f a, b;
    // A start value no connection here uses, so the check further down shows that the failed query
    // left the output alone.
    uint32_t user = 5;
    // Each call that takes the old reference answers with this status, while the getters below
    // give null or 0. The polygon's link to the connection has to be gone as well, or a path could
    // still follow it.
    EXPECT_EQ(t.store.RemoveOffMeshConnection(ref), 0x80000008u);
    EXPECT_EQ(t.store.SetOffMeshCostModifier(ref, 1), 0x80000008u);
    EXPECT_EQ(t.store.SetOffMeshFlags(ref, 1), 0x80000008u);
    EXPECT_EQ(t.store.GetOffMeshUserID(ref, user), 0x80000008u);
    EXPECT_EQ(t.store.GetOffMeshTraversalPoints(tile, ref, a, b), 0x80000008u);
    EXPECT_EQ(t.store.GetOffMeshTraversalPoints(tile, ref, tile, Vector3f(0, 0, 0), a, b), 0x80000008u);
    EXPECT_EQ(user, 5u);
    EXPECT_EQ(t.store.GetOffMeshRecord(ref), nullptr);
    EXPECT_EQ(t.store.GetFirstOffMeshRecord(), nullptr);
    EXPECT_FALSE(t.store.IsValidRef(ref));
    EXPECT_EQ(t.store.GetPolygonFlags(ref), 0u);
    EXPECT_EQ(t.store.GetFirstLink(ref), nullptr);
    EXPECT_TRUE(LinksToConnections(t, tile).empty());

    const PolygonRef next = t.store.AddOffMeshConnection(Connection(Vector3f(1, 0, 1), Vector3f(3, 0, 3)), kRadius, kClimb);
    // The slot is used again but the reference differs, so a holder of the old reference still
    // gets nothing and never reaches the new connection by mistake.
    EXPECT_EQ(GetPolygonRefIndex(next), GetPolygonRefIndex(ref));
    EXPECT_NE(next, ref);
    EXPECT_EQ(t.store.GetOffMeshRecord(ref), nullptr);
    EXPECT_TRUE(t.store.IsValidRef(next));
    // A slot never handed out does not resolve either.
    EXPECT_EQ(t.store.RemoveOffMeshConnection(MakeOffMeshConnectionRef(1, 3)), 0x80000008u);
}

TEST(NavMeshOffMesh, ConnectionsAnswerForTheirOwnFields)
{
    TestStore t;
    // No tile is added, so these answers come from the connection's own record and do not depend
    // on its ends being attached.
    const PolygonRef ref = t.store.AddOffMeshConnection(Connection(Vector3f(0, 0, 0), Vector3f(0, 0, 5)), kRadius, kClimb);
    uint32_t user = 0;
    EXPECT_EQ(t.store.GetOffMeshUserID(ref, user), kNavMeshSuccess);
    EXPECT_EQ(user, 77u);
    uint32_t flags = 0;
    uint8_t area = 0;
    t.store.GetPolygonFlagsAndArea(ref, &flags, &area);
    EXPECT_EQ(flags, 1u << 2);
    EXPECT_EQ(area, 2);
    const OffMeshRecord* record = t.store.GetOffMeshRecord(ref);
    // The normalized way from end 0 to end 1: (0, 0, 5) becomes (0, 0, 1). With up along +y, right
    // is then +x.
    EXPECT_EQ(record->forward, Vector3f(0, 0, 1));
    EXPECT_EQ(record->right, Vector3f(1, 0, 0));
    // With no width, the bounds are just the box around the two end points.
    EXPECT_EQ(record->bounds, MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 5)));
    // Ends at one point face +z.
    const PolygonRef still = t.store.AddOffMeshConnection(Connection(Vector3f(1, 0, 1), Vector3f(1, 0, 1)), kRadius, kClimb);
    EXPECT_EQ(t.store.GetOffMeshRecord(still)->forward, Vector3f(0, 0, 1));
}

TEST(NavMeshOffMesh, CostModifiersBelowZeroStoreMinusOne)
{
    // Zero and above are stored as given. NaN is not below zero, yet it is stored as -1 too. Both
    // zeros compare equal in EXPECT_EQ, so the sign of zero is not checked.
    const struct
    {
        float set, stored;
    } cases[] = {{-5.0f, -1.0f}, {-0.0f, -0.0f}, {0.0f, 0.0f}, {2.5f, 2.5f}, {__builtin_nanf(""), -1.0f}};
    TestStore t;
    const PolygonRef ref = t.store.AddOffMeshConnection(Connection(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), kRadius, kClimb);
    for (const auto& c : cases)
    {
        // A negative value or NaN is no error for the caller; the call succeeds and stores -1.
        ASSERT_EQ(t.store.SetOffMeshCostModifier(ref, c.set), kNavMeshSuccess);
        EXPECT_EQ(t.store.GetOffMeshRecord(ref)->costModifier, c.stored) << c.set;
    }
}

TEST(NavMeshOffMesh, TheVersionMovesOnEveryChangeAndSkipsZero)
{
    TestStore t;
    // Starts at 1 and goes up by one for each add, cost change, flag change and removal, so a path
    // can tell that connections changed by comparing it with the number it kept.
    EXPECT_EQ(t.store.GetOffMeshVersion(), 1u);
    const PolygonRef ref = t.store.AddOffMeshConnection(Connection(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), kRadius, kClimb);
    EXPECT_EQ(t.store.GetOffMeshVersion(), 2u);
    t.store.SetOffMeshCostModifier(ref, 3);
    EXPECT_EQ(t.store.GetOffMeshVersion(), 3u);
    t.store.SetOffMeshFlags(ref, 0);
    EXPECT_EQ(t.store.GetOffMeshVersion(), 4u);
    t.store.RemoveOffMeshConnection(ref);
    EXPECT_EQ(t.store.GetOffMeshVersion(), 5u);
    // Refused calls change nothing.
    t.store.SetOffMeshFlags(ref, 1);
    t.store.RemoveOffMeshConnection(ref);
    OffMeshRecordParams badArea = Connection(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    // The first area that is refused; 31, used further down, is the last one accepted. The refused
    // add returns 0 and leaves the version at 5.
    badArea.area = 32;
    EXPECT_EQ(t.store.AddOffMeshConnection(badArea, kRadius, kClimb), 0u);
    EXPECT_EQ(t.store.GetOffMeshVersion(), 5u);

    // Puts the counter at its largest value. Plain addition would wrap it to 0 on the next change;
    // the expected result is 1.
    NavMeshTestSetOffMeshVersion(t.store, 0xFFFFFFFFu);
    const PolygonRef next = t.store.AddOffMeshConnection(Connection(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), kRadius, kClimb);
    EXPECT_EQ(t.store.GetOffMeshVersion(), 1u);
    badArea.area = 31;
    EXPECT_NE(t.store.AddOffMeshConnection(badArea, kRadius, kClimb), 0u);
    EXPECT_NE(next, 0u);
}

// Segment connections over a 4 x 4 tile of unit cells: end 0 spans x 0.25 .. 1.75 at z 0.5
// (cells 0 and 1), end 1 the other way at z 2.5 (cells 9, then 8).
struct SegmentSetup
{
    // Declared before the two references because the constructor fills them from this store.
    TestStore t;
    PolygonRef tile = 0;
    PolygonRef ref = 0;
    SegmentSetup()
    {
        tile = t.Add(t.AddSurface(4.0f), navtest::QuadTile(0, 0, 4.0f, 4));
        // The width of 1.5 reaches 0.75 to either side of x 1, which gives 0.25 to 1.75. Cells are
        // numbered z x 4 + x, so the cell at x 1, z 2 is 9.
        ref = t.store.AddOffMeshConnection(Connection(Vector3f(1, 0, 0.5f), Vector3f(1, 0, 2.5f), kOffMeshBidirectional, 1.5f), kRadius,
                                           kClimb);
    }
};

TEST(NavMeshOffMesh, SegmentEndsLinkEveryPolygonTheyCrossWithTruncatedRanges)
{
    SegmentSetup s;
    ASSERT_NE(s.ref, 0u);
    const OffMeshRecord* record = s.t.store.GetOffMeshRecord(s.ref);
    EXPECT_EQ(record->ends[0].segmentStart, Vector3f(0.25f, 0, 0.5f));
    EXPECT_EQ(record->ends[0].segmentEnd, Vector3f(1.75f, 0, 0.5f));
    // End 1 runs against end 0, so t on one end faces 1 - t on the other. The traversal test below
    // depends on this.
    EXPECT_EQ(record->ends[1].segmentStart, Vector3f(1.75f, 0, 2.5f));
    EXPECT_EQ(record->bounds, MinMaxAABB(Vector3f(0.25f, 0, 0.5f), Vector3f(1.75f, 0, 2.5f)));

    // 0.5 * 255 = 127.5 becomes 127.
    std::map<PolygonRef, std::pair<int, int>> expected = {
        {s.tile | 0, {0, 127}}, {s.tile | 1, {127, 255}}, {s.tile | 9, {0, 127}}, {s.tile | 8, {127, 255}}};
    // The border at x 1 lies at (1 - 0.25) / 1.5 = 0.5 of end 0. Both cells store it as 127, so
    // their ranges meet without a gap. The order of the links is not fixed here, which is why they
    // are looked up in a map.
    const std::vector<LinkView> links = s.t.Links(s.ref);
    ASSERT_EQ(links.size(), 4u);
    for (const LinkView& link : links)
    {
        // Checked first, because the lookup with [] further down would add an empty entry for an
        // unknown polygon.
        ASSERT_TRUE(expected.count(link.target));
        EXPECT_EQ(link.edge, link.target == (s.tile | 0) || link.target == (s.tile | 1) ? 0 : 1);
        EXPECT_EQ(std::make_pair(link.rangeMin, link.rangeMax), expected[link.target]);
        // The link back from the polygon carries the same end number and the same range as the
        // link from the connection.
        const std::vector<LinkView> back = LinksToConnections(s.t, link.target);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].edge, link.edge);
        EXPECT_EQ(std::make_pair(back[0].rangeMin, back[0].rangeMax), expected[link.target]);
    }
    // The record names one polygon per end even though the end touches two; the test accepts
    // either of them.
    EXPECT_TRUE(record->ends[0].polygon == (s.tile | 0) || record->ends[0].polygon == (s.tile | 1));
}

TEST(NavMeshOffMesh, TraversalPointsRunInTheDirectionOfTravel)
{
    TestStore t;
    const PolygonRef tile = t.Add(t.AddSurface(8.0f), navtest::QuadTile(0, 0, 8.0f, 2));
    const Vector3f start(1, 0, 1), end(7, 0, 7);
    const PolygonRef ref = t.store.AddOffMeshConnection(Connection(start, end), kRadius, kClimb);
    Vector3f a, b;
    // The polygon the path comes from decides the direction: from polygon 0 the points run start
    // to end, from polygon 3 they are swapped.
    ASSERT_EQ(t.store.GetOffMeshTraversalPoints(tile | 0, ref, a, b), kNavMeshSuccess);
    EXPECT_EQ(a, start);
    EXPECT_EQ(b, end);
    ASSERT_EQ(t.store.GetOffMeshTraversalPoints(tile | 3, ref, a, b), kNavMeshSuccess);
    EXPECT_EQ(a, end);
    EXPECT_EQ(b, start);
    // Polygon 1 belongs to the same tile but has no link with the connection, so the call fails.
    EXPECT_EQ(t.store.GetOffMeshTraversalPoints(tile | 1, ref, a, b), 0x80000000u);
    // The segment form of a point connection is the same.
    ASSERT_EQ(t.store.GetOffMeshTraversalPoints(tile | 3, ref, tile | 0, Vector3f(9, 9, 9), a, b), kNavMeshSuccess);
    EXPECT_EQ(a, end);
    EXPECT_EQ(b, start);
    // The polygon the path goes on to is checked too: leaving into polygon 1 fails although the
    // entry from polygon 3 is valid.
    EXPECT_EQ(t.store.GetOffMeshTraversalPoints(tile | 3, ref, tile | 1, Vector3f(9, 9, 9), a, b), 0x80000000u);
}

TEST(NavMeshOffMesh, SegmentTraversalEntersNearestToThePositionWithinTheLinksRanges)
{
    SegmentSetup s;
    // The border between the two cells as it comes back from the stored byte: 127 / 255 is about
    // 0.498, a little less than the exact 0.5.
    const float rangeEdge = 127.0f / 255.0f;
    struct Case
    {
        const char* name;
        Vector3f position;
        float startX, endX;
    } cases[] = {
        // From cell 1 (t 127/255 .. 1 of end 0) to cell 9 (t 0 .. 127/255 of end 1).
        {"straight across", Vector3f(1.5f, 0, 0), 1.5f, 1.5f},
        {"clamped into both ranges", Vector3f(0.5f, 0, 0), 0.25f + 1.5f * rangeEdge, 1.75f - 1.5f * rangeEdge},
    };
    for (const Case& c : cases)
    {
        Vector3f a, b;
        // For x 1.5, t is (1.5 - 0.25) / 1.5 = 0.833 on end 0 and 0.167 on end 1, inside both
        // ranges. For x 0.5, t 0.167 is raised to 0.498; its mirror 0.502 is then lowered to
        // 0.498, so the points lie at x 0.997 and 1.003.
        ASSERT_EQ(s.t.store.GetOffMeshTraversalPoints(s.tile | 1, s.ref, s.tile | 9, c.position, a, b), kNavMeshSuccess) << c.name;
        EXPECT_NEAR(a.x, c.startX, 1e-5f) << c.name;
        EXPECT_EQ(a.z, 0.5f) << c.name;
        EXPECT_NEAR(b.x, c.endX, 1e-5f) << c.name;
        EXPECT_EQ(b.z, 2.5f) << c.name;
    }
    // The other way round: entering at end 1.
    Vector3f a, b;
    // Cell 8 covers t 0.498 to 1 of end 1 and x 0.5 lies at (1.75 - 0.5) / 1.5 = 0.833, so nothing
    // is clamped. The mirrored 0.167 on end 0 gives x 0.5 again.
    ASSERT_EQ(s.t.store.GetOffMeshTraversalPoints(s.tile | 8, s.ref, s.tile | 0, Vector3f(0.5f, 0, 3), a, b), kNavMeshSuccess);
    EXPECT_NEAR(a.x, 0.5f, 1e-5f);
    EXPECT_EQ(a.z, 2.5f);
    EXPECT_NEAR(b.x, 0.5f, 1e-5f);
    EXPECT_EQ(b.z, 0.5f);
}

TEST(NavMeshOffMesh, SegmentEndsAcrossTwoTilesLoseEveryLinkAsTheTilesGo)
{
    TestStore t;
    const int32_t surface = t.AddSurface(4.0f);
    const PolygonRef left = t.Add(surface, navtest::QuadTile(0, 0, 4.0f, 1));
    const PolygonRef right = t.Add(surface, navtest::QuadTile(1, 0, 4.0f, 1));
    // One way: end 0 lies off the mesh, end 1 spans x 3 .. 5 over the border, and its
    // polygons hold no links back to the connection.
    const PolygonRef ref = t.store.AddOffMeshConnection(Connection(Vector3f(4, 0, 30), Vector3f(4, 0, 2), 0, 2.0f), kRadius, kClimb);
    // The left tile covers x 0 to 4 and the right one 4 to 8, so end 1 has one link into each.
    ASSERT_EQ(t.Links(ref).size(), 2u);
    EXPECT_TRUE(LinksToConnections(t, left).empty());

    // The polygons of this tile hold no link to the connection, so its link into them has to be
    // found from the connection's side. If it stayed, it would point into a removed tile.
    ASSERT_EQ(t.store.RemoveTile(left, surface, nullptr, nullptr), kNavMeshSuccess);
    ASSERT_EQ(t.Links(ref).size(), 1u);
    EXPECT_EQ(t.Links(ref)[0].target, right);
    ASSERT_EQ(t.store.RemoveTile(right, surface, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_TRUE(t.Links(ref).empty());
    // The end counts as unattached once the last polygon it touched is gone.
    EXPECT_EQ(t.store.GetOffMeshRecord(ref)->ends[1].polygon, 0u);

    // Adding a tile back rebuilds the end whole.
    const PolygonRef back = t.Add(surface, navtest::QuadTile(0, 0, 4.0f, 1));
    // Only the left tile is back, so the end gets the one link for the part up to x 4, and nothing
    // for the part over the missing tile.
    ASSERT_EQ(t.Links(ref).size(), 1u);
    EXPECT_EQ(t.Links(ref)[0].target, back);
    EXPECT_EQ(t.store.GetOffMeshRecord(ref)->ends[1].polygon, back);
}
}  // namespace nav_mesh_off_mesh_tests

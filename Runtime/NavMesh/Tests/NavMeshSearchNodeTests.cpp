// The search nodes: the pool's lookup and hand-out, its bucket counts, the open list's
// order, and the filter's cost rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/NavMesh/Query/QueryFilter.h"
#include "Runtime/NavMesh/Query/SearchNodePool.h"
#include "Runtime/NavMesh/Tests/NavMeshTestUtilities.h"

namespace nav_mesh_search_node_tests
{
using navmesh_test_utilities::TestStore;

// Two distinct references that share a bucket among `buckets`.
std::vector<PolygonRef> RefsInOneBucket(int buckets, int count)
{
    // The list starts with reference (1, 1, 0): the bucket is taken from that reference, and i = 0
    // meets it again as the first match.
    std::vector<PolygonRef> refs;
    const uint32_t bucket = SearchNodePool::GetBucket(MakePolygonRef(1, 1, 0), buckets);
    // The loop has no upper limit on i and ends only when enough matches are found, so callers ask
    // for few references in few buckets, such as 3 in 8.
    for (uint32_t i = 0; refs.size() < size_t(count); ++i)
    {
        const PolygonRef ref = MakePolygonRef(1, 1, i);
        if (SearchNodePool::GetBucket(ref, buckets) == bucket)
            refs.push_back(ref);
    }
    return refs;
}

TEST(NavMeshSearchNodes, BucketCountsFollowTheCapacity)
{
    const struct
    {
        int capacity;
        // The expected counts fit capacity / 4 in whole numbers, raised to the next power of two
        // and never below 1: 500 gives 125 and so 128, 513 gives 128 and stays there, 3 gives 0
        // and so 1.
        int buckets;
    } cases[] = {{0, 1}, {1, 1}, {3, 1}, {4, 1}, {8, 2}, {500, 128}, {512, 128}, {513, 128}, {4096, 1024}, {65535, 16384}};
    for (const auto& c : cases)
        EXPECT_EQ(SearchNodePool::BucketCountForCapacity(c.capacity), c.buckets) << c.capacity;
}

TEST(NavMeshSearchNodes, BucketsOfKnownReferences)
{
    // Worked out apart from the code, for three bucket counts each.
    const struct
    {
        PolygonRef ref;
        // The smaller counts keep the low bits of the same hash: 62582 modulo 1024 is 118, and
        // 34441 modulo 1024 is 649, which modulo 128 is 9. A change to the hash or to the masking
        // breaks a row here.
        uint32_t buckets65536, buckets1024, buckets128;
    } cases[] = {
        {1, 24508, 956, 60},
        {MakePolygonRef(1, 1, 0), 62582, 118, 118},
        {MakePolygonRef(1, 1, 5), 34441, 649, 9},
        {MakePolygonRef(3, 7, 12), 58997, 629, 117},
        {MakeOffMeshConnectionRef(2, 3), 30508, 812, 44},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SearchNodePool::GetBucket(c.ref, 65536), c.buckets65536) << c.ref;
        EXPECT_EQ(SearchNodePool::GetBucket(c.ref, 1024), c.buckets1024) << c.ref;
        EXPECT_EQ(SearchNodePool::GetBucket(c.ref, 128), c.buckets128) << c.ref;
        EXPECT_EQ(SearchNodePool::GetBucket(c.ref, 1), 0u) << c.ref;
    }
}

TEST(NavMeshSearchNodes, FullPoolStillFindsItsNodesButHandsOutNoMore)
{
    // Capacity and bucket count are set apart from each other, so a pool can run out of records
    // while nearly all its buckets are still empty.
    SearchNodePool pool(4, 1024);
    ASSERT_TRUE(pool.IsAllocated());
    std::vector<SearchNode*> nodes;
    for (uint32_t i = 0; i < 4; ++i)
        nodes.push_back(pool.AcquireNode(MakePolygonRef(1, 1, i)));
    for (SearchNode* node : nodes)
        ASSERT_NE(node, nullptr);
    EXPECT_EQ(pool.GetUsedCount(), 4);

    // Four nodes in 1024 buckets: reference (1, 1, 5) finds its bucket empty.
    const PolygonRef lonely = MakePolygonRef(1, 1, 5);
    ASSERT_EQ(pool.GetBucketHead(int(SearchNodePool::GetBucket(lonely, 1024))), kSearchNodeNull);
    // With an empty bucket there is no chain to search, so the null can only mean that the four
    // records are used up. Callers have to expect null from AcquireNode.
    EXPECT_EQ(pool.AcquireNode(lonely), nullptr);
    // The refused acquire must leave nothing behind in the bucket either.
    EXPECT_EQ(pool.LookupNode(lonely), nullptr);
    // A reference that already has a node gets it back even from a full pool, so the search for an
    // existing node has to come before the capacity check.
    EXPECT_EQ(pool.AcquireNode(MakePolygonRef(1, 1, 2)), nodes[2]);
    EXPECT_EQ(pool.LookupNode(MakePolygonRef(1, 1, 3)), nodes[3]);
    EXPECT_EQ(pool.GetUsedCount(), 4);
}

TEST(NavMeshSearchNodes, ClearForgetsEveryNodeAndStartsAtRecordZero)
{
    SearchNodePool pool(16, 4);
    SearchNode* first = pool.AcquireNode(MakePolygonRef(1, 1, 5));
    first->entryPos = Vector3f(1, 2, 3);
    // State flags and the parent share this one word. It is made nonzero here, as is the cost, so
    // that the zeros expected after reuse must come from AcquireNode or Clear.
    first->parentAndState = kSearchNodeClosed | 3;
    first->pathCost = 7;
    pool.AcquireNode(MakePolygonRef(1, 1, 6));
    pool.Clear();
    EXPECT_EQ(pool.LookupNode(MakePolygonRef(1, 1, 5)), nullptr);
    EXPECT_EQ(pool.LookupNode(MakePolygonRef(1, 1, 6)), nullptr);
    EXPECT_EQ(pool.GetUsedCount(), 0);

    // A reference not used before Clear, so that the node cannot be an old one found again.
    SearchNode* again = pool.AcquireNode(MakePolygonRef(1, 1, 9));
    // Record 0 held (1, 1, 5) before, so this is the very memory dirtied above.
    EXPECT_EQ(pool.GetNodeIndex(again), 0);
    EXPECT_EQ(again->ref, MakePolygonRef(1, 1, 9));
    EXPECT_EQ(again->parentAndState, 0u);
    EXPECT_EQ(again->pathCost, 0.0f);
    EXPECT_EQ(again->totalCost, 0.0f);
    // The entry point is the record's old one: the search sets it on first visit.
    EXPECT_EQ(again->entryPos, Vector3f(1, 2, 3));
}

TEST(NavMeshSearchNodes, OneBucketChainFindsTheLastAcquiredFirst)
{
    const std::vector<PolygonRef> refs = RefsInOneBucket(8, 3);
    SearchNodePool pool(32, 8);
    SearchNode* a = pool.AcquireNode(refs[0]);
    SearchNode* b = pool.AcquireNode(refs[1]);
    SearchNode* c = pool.AcquireNode(refs[2]);
    // The chain is checked by index first and through lookups after, so a broken link shows apart
    // from a broken search.
    const int bucket = int(SearchNodePool::GetBucket(refs[0], 8));
    // Head is the newest; the chain runs back to the oldest.
    EXPECT_EQ(pool.GetBucketHead(bucket), pool.GetNodeIndex(c));
    EXPECT_EQ(pool.GetChainNext(pool.GetNodeIndex(c)), pool.GetNodeIndex(b));
    EXPECT_EQ(pool.GetChainNext(pool.GetNodeIndex(b)), pool.GetNodeIndex(a));
    EXPECT_EQ(pool.GetChainNext(pool.GetNodeIndex(a)), kSearchNodeNull);
    EXPECT_EQ(pool.LookupNode(refs[0]), a);
    EXPECT_EQ(pool.LookupNode(refs[1]), b);
    EXPECT_EQ(pool.LookupNode(refs[2]), c);
    // Acquiring a reference from the middle of the chain returns its node and takes no new record,
    // so the count stays at 3.
    EXPECT_EQ(pool.AcquireNode(refs[1]), b);
    EXPECT_EQ(pool.GetUsedCount(), 3);
}

TEST(NavMeshSearchNodes, SmallCapacitiesKeepOneBucket)
{
    // For these capacities capacity / 4 is 0, and the lower limit of one bucket is what keeps the
    // pool usable. All nodes then hang in a single chain.
    for (int capacity : {1, 2, 3})
    {
        SearchNodePool pool(capacity, SearchNodePool::BucketCountForCapacity(capacity));
        EXPECT_EQ(pool.GetBucketCount(), 1);
        for (int i = 0; i < capacity; ++i)
            EXPECT_NE(pool.AcquireNode(MakePolygonRef(2, 1, uint32_t(i))), nullptr);
        for (int i = 0; i < capacity; ++i)
            EXPECT_NE(pool.LookupNode(MakePolygonRef(2, 1, uint32_t(i))), nullptr);
        // Polygon 99 is new to the pool, so it needs a record of its own and there is none left.
        EXPECT_EQ(pool.AcquireNode(MakePolygonRef(2, 1, 99)), nullptr);
    }
    // A bucket count of 0 asked for becomes 1.
    SearchNodePool zero(4, 0);
    EXPECT_EQ(zero.GetBucketCount(), 1);
    EXPECT_NE(zero.AcquireNode(MakePolygonRef(2, 1, 1)), nullptr);
}

// Nodes with the given totals pushed in order; the order they pop in, by push index.
std::vector<int> PopOrder(const std::vector<float>& totals)
{
    // Sized before the first push, because the heap works with pointers to these nodes and a
    // growing vector would move them.
    std::vector<SearchNode> nodes(totals.size());
    SearchNodeHeap heap(int(totals.size()) + 1);
    for (size_t i = 0; i < totals.size(); ++i)
    {
        nodes[i].totalCost = totals[i];
        // The reference carries the push index, which is how the order is read back after the
        // pops.
        nodes[i].ref = i;
        heap.Push(&nodes[i]);
    }
    std::vector<int> order;
    while (!heap.Empty())
        order.push_back(int(heap.Pop()->ref));
    return order;
}

TEST(NavMeshSearchNodes, HeapPopsByTotalAndKeepsEqualTotalsInPushOrder)
{
    const struct
    {
        const char* name;
        std::vector<float> totals;
        // Push indices, not totals. For "mixed" the totals 1, 2, 3, 4, 5 were pushed at places 1,
        // 3, 4, 2 and 0.
        std::vector<int> order;
    } cases[] = {
        {"ascending", {1, 2, 3, 4}, {0, 1, 2, 3}},
        {"descending", {4, 3, 2, 1}, {3, 2, 1, 0}},
        {"mixed", {5, 1, 4, 2, 3}, {1, 3, 4, 2, 0}},
        {"equal after smaller", {1, 2, 2}, {0, 1, 2}},
        {"equal pushed later stays below", {2, 2}, {0, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopOrder(c.totals), c.order) << c.name;

    // A later push with the same total as the root never rises above it.
    std::vector<SearchNode> nodes(6);
    SearchNodeHeap heap(7);
    // Nodes 4 and 5 have the root's total of 3: they may pass the 5s but must stop below node 0.
    // Moving up on "less or equal" instead of "less" would put one of them on top.
    const float totals[] = {3, 5, 5, 5, 3, 3};
    for (int i = 0; i < 6; ++i)
    {
        nodes[i].totalCost = totals[i];
        nodes[i].ref = uint64_t(i);
        heap.Push(&nodes[i]);
    }
    // Just the first pop is checked, which leaves the order between nodes 4 and 5 open.
    EXPECT_EQ(heap.Pop()->ref, 0u);
}

TEST(NavMeshSearchNodes, ReprioritisedNodeMovesUp)
{
    std::vector<SearchNode> nodes(5);
    SearchNodeHeap heap(6);
    for (int i = 0; i < 5; ++i)
    {
        // Totals 10 to 14 in push order, so node 4 starts as the last to pop.
        nodes[i].totalCost = float(10 + i);
        nodes[i].ref = uint64_t(i);
        heap.Push(&nodes[i]);
    }
    // The total is changed in the node first and the heap told afterwards. Modify gets no value of
    // its own and has to read the new one from the node.
    nodes[4].totalCost = 1.0f;
    heap.Modify(&nodes[4]);
    EXPECT_EQ(heap.Pop(), &nodes[4]);
    EXPECT_EQ(heap.Pop(), &nodes[0]);
    // A node not in the heap changes nothing.
    SearchNode outside{};
    // Lower than all totals in the heap, so the node would pop next if Modify let it in.
    outside.totalCost = -5.0f;
    heap.Modify(&outside);
    // Five pushed and two popped.
    EXPECT_EQ(heap.GetUsedCount(), 3);
    EXPECT_EQ(heap.Pop(), &nodes[1]);
}

TEST(NavMeshSearchNodes, TraversalCostComesFromTheAreaOrTheConnection)
{
    TestStore t;
    navtest::NavTileDescription tile = navtest::QuadTile(0, 0, 4.0f, 2);
    // Polygon 1 gets its area and flags before the tile is added to the store; polygon 0 keeps
    // what QuadTile gave it.
    tile.polygons[1].area = 3;
    tile.polygons[1].flags = 1u << 3;
    const PolygonRef tileRef = t.Add(t.AddSurface(4.0f), tile);
    ASSERT_NE(tileRef, 0u);

    QueryFilter filter;
    // Three different factors, so that a cost taken from the wrong area shows up as a wrong
    // number.
    filter.areaCostFactors[0] = 1.5f;
    filter.areaCostFactors[3] = 4.0f;
    filter.areaCostFactors[2] = 9.0f;
    // The polygon's index sits in the low bits of the reference, so it is joined to the tile's
    // reference with a bitwise or.
    EXPECT_EQ(GetAreaTraversalCost(t.store, filter, tileRef | 0), 1.5f);
    EXPECT_EQ(GetAreaTraversalCost(t.store, filter, tileRef | 1), 4.0f);

    OffMeshRecordParams params{};
    params.start = Vector3f(0.5f, 0, 0.5f);
    params.end = Vector3f(3.5f, 0, 3.5f);
    params.up = Vector3f(0, 1, 0);
    // A negative modifier means the connection has no cost of its own and takes its area's factor:
    // area 2, so 9.
    params.costModifier = -1;
    params.area = 2;
    params.flags = 1u << 2;
    const PolygonRef connection = t.store.AddOffMeshConnection(params, 0.5f, 0.4f);
    ASSERT_NE(connection, 0u);
    EXPECT_EQ(GetAreaTraversalCost(t.store, filter, connection), 9.0f);
    ASSERT_EQ(t.store.SetOffMeshCostModifier(connection, 0.25f), kNavMeshSuccess);
    // From 0 upwards the modifier replaces the area's factor rather than multiplying it: the cost
    // is 0.25, not 0.25 * 9.
    EXPECT_EQ(GetAreaTraversalCost(t.store, filter, connection), 0.25f);

    // The filter passes by flags, not by area.
    filter.walkableMask = 1u << 3;
    EXPECT_FALSE(QueryFilterPasses(t.store, filter, tileRef | 0));
    EXPECT_TRUE(QueryFilterPasses(t.store, filter, tileRef | 1));
    // Reference 0 names no polygon and is refused whatever the mask.
    EXPECT_FALSE(QueryFilterPasses(t.store, filter, 0));
}
}  // namespace nav_mesh_search_node_tests

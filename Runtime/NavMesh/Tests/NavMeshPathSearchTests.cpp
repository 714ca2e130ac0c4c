// The sliced path search: beginning, slicing, finishing and reading out, its failures, the
// node budget, entry points and costs, off-mesh connections, and the plain A* on mazes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/NavMesh/Query/SearchNodePool.h"
#include "Runtime/NavMesh/Tests/NavMeshQueryTestUtilities.h"
#include "Runtime/NavMesh/Tests/Support/ReferencePathSearch.h"

namespace nav_mesh_path_search_tests
{
using navmesh_query_test_utilities::FilterWithMask;
using navmesh_query_test_utilities::GridMesh;

// Covers the low 24 bits of a status. The maze test masks them off, so that only the high byte has
// to equal kNavMeshSuccess and extra detail bits do not fail it.
constexpr uint32_t kDetails = 0x00FFFFFFu;

// What one search returned at each phase. The statuses are kept apart because a detail bit can
// first show up late: a partial path, for instance, is plain success after slicing and gets its
// extra bit only when finishing.
struct SearchRun
{
    NavMeshStatus begin = 0;
    NavMeshStatus slice = 0;
    NavMeshStatus finish = 0;
    NavMeshStatus result = 0;
    // Starts at a value that no path length can have, so a finish that wrote nothing would stand
    // out from one that reported 0.
    int finishedCount = -1;
    std::vector<PolygonRef> path;
};

// Runs all four phases in order and does not stop at a failure, since the later calls have to cope
// with a failed search too. maxPath is the size of the read-out buffer, not a limit on the search
// itself.
SearchRun Search(NavMeshQuery& query, PolygonRef start, PolygonRef end, const Vector3f& startPos, const Vector3f& endPos,
                 const QueryFilter& filter, int maxPath = 256)
{
    SearchRun run;
    run.begin = query.BeginPathSearch(start, end, startPos, endPos, filter);
    // The largest grid here has 11 by 11 cells, so this budget lets one slice run until the search
    // ends by itself. The tests about slicing call the query directly instead.
    run.slice = query.ContinuePathSearch(100000, nullptr);
    run.finish = query.FinishPathSearch(&run.finishedCount);
    // The read-out writes through a raw pointer, so the vector needs its full size beforehand and
    // is cut down to the real count afterwards.
    run.path.assign(size_t(maxPath), 0);
    int count = -1;
    run.result = query.GetPathSearchResult(run.path.data(), &count, maxPath);
    // A refused read-out leaves count at -1. Turning that into size_t would ask for an enormous
    // vector, so a negative count gives an empty path.
    run.path.resize(count < 0 ? 0 : size_t(count));
    return run;
}

// The polygons of cells given as (ix, iz) pairs.
std::vector<PolygonRef> Cells(const GridMesh& grid, std::initializer_list<std::pair<int, int>> cells)
{
    // Keeps the order of the pairs, because the result is compared with a path element by element.
    std::vector<PolygonRef> refs;
    for (const auto& c : cells)
        refs.push_back(grid.At(c.first, c.second));
    return refs;
}

// A two-way connection that searches can take or refuse by flag. Its ends are single points, and
// the caller places them inside the polygons to be joined.
OffMeshRecordParams PointConnection(const Vector3f& start, const Vector3f& end)
{
    OffMeshRecordParams p{};
    p.start = start;
    p.end = end;
    p.up = Vector3f(0, 1, 0);
    // The off-mesh test replaces this with 5 to make the connection dearer than walking, then puts
    // -1 back.
    p.costModifier = -1;
    p.direction = kOffMeshBidirectional;
    p.area = 2;
    // The flag bit has the number of the area, 2. A mask of 1u << 0 therefore refuses the
    // connection while still letting a search walk the plain cells.
    p.flags = 1u << 2;
    return p;
}

// The two points differ but lie in the same polygon, and it is the polygons that decide: the
// search is already successful when it begins, and the later phases still have to work on it.
TEST(NavMeshPathSearch, StartEqualToEndNeedsNoNode)
{
    GridMesh grid({"###"});
    NavMeshQuery query(&grid.test.store, 64);
    QueryFilter filter;
    const PolygonRef a = grid.At(1, 0);
    EXPECT_EQ(query.BeginPathSearch(a, a, grid.Point(1, 0), grid.Point(1, 0, 0.2f), filter), kNavMeshSuccess);
    EXPECT_EQ(query.ContinuePathSearch(10, nullptr), kNavMeshSuccess);
    int count = 0;
    EXPECT_EQ(query.FinishPathSearch(&count), kNavMeshSuccess);
    EXPECT_EQ(count, 1);
    PolygonRef path[4] = {};
    EXPECT_EQ(query.GetPathSearchResult(path, &count, 4), kNavMeshSuccess);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(path[0], a);
    // The path of one polygon is delivered without taking anything from the node pool, so this
    // case works however few nodes there are.
    EXPECT_EQ(query.GetSearchNodePool()->GetUsedCount(), 0);
}

TEST(NavMeshPathSearch, BeginRefusesBadEndsAndFilteredStarts)
{
    GridMesh grid({"###"});
    NavMeshQuery query(&grid.test.store, 64);
    const PolygonRef a = grid.At(0, 0), b = grid.At(2, 0);
    // Same tile slot as a but the next generation, which is what a reference looks like when it
    // does not match the tile now in the slot.
    const PolygonRef stale = MakePolygonRef(GetPolygonRefTileSlot(a), GetPolygonRefGeneration(a) + 1, 0);
    const struct
    {
        const char* name;
        PolygonRef start, end;
        uint32_t mask;
        NavMeshStatus status;
    } cases[] = {
        {"zero start", 0, b, 0xFFFFFFFFu, kNavMeshFailure | kNavMeshInvalidParam},
        {"zero end", a, 0, 0xFFFFFFFFu, kNavMeshFailure | kNavMeshInvalidParam},
        {"stale start", stale, b, 0xFFFFFFFFu, kNavMeshFailure | kNavMeshInvalidParam},
        {"index past the tile", a | 7, b, 0xFFFFFFFFu, kNavMeshFailure | kNavMeshInvalidParam},
        {"start refused", a, b, 0, kNavMeshFailure},
    };
    // All cases share one query, so each begin must also replace the failed state left by the case
    // before it.
    for (const auto& c : cases)
    {
        const QueryFilter filter = FilterWithMask(c.mask);
        EXPECT_EQ(query.BeginPathSearch(c.start, c.end, grid.Point(0, 0), grid.Point(2, 0), filter), c.status) << c.name;
        // The failed search stays failed through every later call.
        int count = 5;
        // Later calls report the bare failure. The invalid-parameter bit is given once, by the
        // begin that found the problem.
        EXPECT_EQ(query.ContinuePathSearch(10, &count), kNavMeshFailure) << c.name;
        EXPECT_EQ(count, 0) << c.name;
        EXPECT_EQ(query.FinishPathSearch(&count), kNavMeshFailure) << c.name;
        EXPECT_EQ(count, 0) << c.name;
        PolygonRef path[4];
        EXPECT_EQ(query.GetPathSearchResult(path, &count, 4), kNavMeshFailure) << c.name;
    }
    // The end is not tested by the filter when the search begins.
    const QueryFilter onlyStart = FilterWithMask(1u << 0);
    EXPECT_EQ(query.BeginPathSearch(a, b, grid.Point(0, 0), grid.Point(2, 0), onlyStart), kNavMeshInProgress);
}

// A node count of 0 is a valid way to set up a query: it gets no pool, refuses searches with the
// out-of-memory bit, and stays usable for work that needs no nodes. The second half checks the
// limits of the node count.
TEST(NavMeshPathSearch, QueriesWithoutSearchPoolRefuseSearches)
{
    GridMesh grid({"###"});
    QueryFilter filter;
    NavMeshQuery pointsOnly(&grid.test.store, 0);
    EXPECT_EQ(pointsOnly.GetSearchNodePool(), nullptr);
    EXPECT_EQ(pointsOnly.BeginPathSearch(grid.At(0, 0), grid.At(2, 0), grid.Point(0, 0), grid.Point(2, 0), filter),
              kNavMeshFailure | kNavMeshOutOfMemory);
    int count = 3;
    EXPECT_EQ(pointsOnly.ContinuePathSearch(10, &count), kNavMeshFailure);
    EXPECT_EQ(pointsOnly.FinishPathSearch(&count), kNavMeshFailure);
    EXPECT_EQ(count, 0);
    // It still answers the point queries.
    Vector3f closest;
    EXPECT_EQ(pointsOnly.ClosestPointOnPolygon(grid.At(0, 0), Vector3f(-1, 0, 0.5f), closest), kNavMeshSuccess);

    NavMeshQuery tooLarge(&grid.test.store, 1);
    // 65535 is the largest count accepted and 65536 the first one refused. The query already had a
    // pool of one node, and the failed Init leaves it with none, so a caller cannot go on with the
    // old pool.
    EXPECT_EQ(tooLarge.Init(&grid.test.store, 65536), kNavMeshFailure | kNavMeshInvalidParam);
    EXPECT_EQ(tooLarge.GetSearchNodePool(), nullptr);
    EXPECT_EQ(tooLarge.Init(&grid.test.store, -1), kNavMeshFailure | kNavMeshInvalidParam);
    // A failed Init is not final: the same object accepts a valid count afterwards.
    EXPECT_EQ(tooLarge.Init(&grid.test.store, 65535), kNavMeshSuccess);
    ASSERT_NE(tooLarge.GetSearchNodePool(), nullptr);
    EXPECT_EQ(tooLarge.GetSearchNodePool()->GetCapacity(), 65535);
    // With 65535 nodes in use, 16384 buckets hold about four nodes each.
    EXPECT_EQ(tooLarge.GetSearchNodePool()->GetBucketCount(), 16384);
}

TEST(NavMeshPathSearch, NoIterationBudgetLeavesTheSearchInProgress)
{
    GridMesh grid({"####"});
    NavMeshQuery query(&grid.test.store, 64);
    QueryFilter filter;
    ASSERT_EQ(query.BeginPathSearch(grid.At(0, 0), grid.At(3, 0), grid.Point(0, 0), grid.Point(3, 0), filter), kNavMeshInProgress);
    for (int budget : {0, -1})
    {
        // Starts at a value other than 0, so that the check proves the call wrote it.
        int done = 7;
        EXPECT_EQ(query.ContinuePathSearch(budget, &done), kNavMeshInProgress) << budget;
        EXPECT_EQ(done, 0) << budget;
    }
    // One node a slice: the start, then three more reach the end.
    int done = 0;
    // The four cells need four iterations. This slice expands cell 0, the next one cells 1 and 2,
    // and the last one takes cell 3, which is the end.
    EXPECT_EQ(query.ContinuePathSearch(1, &done), kNavMeshInProgress);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(query.ContinuePathSearch(2, &done), kNavMeshInProgress);
    EXPECT_EQ(query.ContinuePathSearch(5, &done), kNavMeshSuccess);
    // The count is that of the latest slice, not of the whole search: 1, although the budget was 5
    // and four iterations were used in all.
    EXPECT_EQ(done, 1);
    int count = 0;
    EXPECT_EQ(query.FinishPathSearch(&count), kNavMeshSuccess);
    EXPECT_EQ(count, 4);
}

// The rows on both sides are open as well, so the search has real alternatives. The middle row is
// the shortest way, 4 cells from centre to centre, and any detour through a side row is longer.
TEST(NavMeshPathSearch, StraightRunThroughAGrid)
{
    GridMesh grid({"#####", "#####", "#####"});
    NavMeshQuery query(&grid.test.store, 256);
    QueryFilter filter;
    const SearchRun run = Search(query, grid.At(0, 1), grid.At(4, 1), grid.Point(0, 1), grid.Point(4, 1), filter);
    EXPECT_EQ(run.begin, kNavMeshInProgress);
    EXPECT_EQ(run.slice, kNavMeshSuccess);
    EXPECT_EQ(run.finish, kNavMeshSuccess);
    EXPECT_EQ(run.result, kNavMeshSuccess);
    EXPECT_EQ(run.finishedCount, 5);
    EXPECT_EQ(run.path, Cells(grid, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
}

// When the end cannot be reached, the search runs out of open nodes and settles for the reached
// polygon nearest to the end. In "###.##" with the end at x = 5 that is x = 2, and in "####1" it
// is x = 3.
TEST(NavMeshPathSearch, UnreachableOrRefusedEndGivesAPartialPathToTheNearestPolygon)
{
    // Two islands; and a strip whose far end refuses the filter.
    GridMesh islands({"###.##"});
    GridMesh strip({"####1"});
    QueryFilter filter;
    // All bits but that of area 1, so only the strip's last cell is refused.
    const QueryFilter noArea1 = FilterWithMask(~(1u << 1));
    const struct
    {
        const char* name;
        GridMesh* grid;
        int endX;
        const QueryFilter* filter;
        std::vector<int> pathX;
    } cases[] = {
        {"end on another island", &islands, 5, &filter, {0, 1, 2}},
        {"end refused by the filter", &strip, 4, &noArea1, {0, 1, 2, 3}},
    };
    for (const auto& c : cases)
    {
        NavMeshQuery query(&c.grid->test.store, 64);
        const SearchRun run = Search(query, c.grid->At(0, 0), c.grid->At(c.endX, 0), c.grid->Point(0, 0), c.grid->Point(c.endX, 0), *c.filter);
        // Slicing ends in plain success here too. A caller that looks only at this status cannot
        // tell that the end was missed; the partial bit comes with finishing and reading out.
        EXPECT_EQ(run.slice, kNavMeshSuccess) << c.name;
        EXPECT_EQ(run.finish, kNavMeshSuccess | kNavMeshPartialResult) << c.name;
        EXPECT_EQ(run.result, kNavMeshSuccess | kNavMeshPartialResult) << c.name;
        std::vector<PolygonRef> expected;
        for (int x : c.pathX)
            expected.push_back(c.grid->At(x, 0));
        EXPECT_EQ(run.path, expected) << c.name;
    }
}

// Running out of nodes is not a failure: neighbours that get no node are skipped and the search
// goes on with those it has. The nodes go to (0, 1), (1, 1), (2, 1), then (3, 1) and (2, 0), then
// (4, 1), which makes six. The order in which neighbours are visited matters: if (3, 0) came
// before (4, 1), the end would get no node.
TEST(NavMeshPathSearch, SmallPoolRunsOutOfNodesAndStillReachesTheEnd)
{
    // The strip along z = 1 is the way; the cells below it take nodes when their neighbours
    // are expanded. Six nodes: the five of the way and (2, 0); (3, 0) finds none.
    GridMesh grid({"..###", "#####"});
    NavMeshQuery query(&grid.test.store, 6);
    QueryFilter filter;
    const SearchRun run = Search(query, grid.At(0, 1), grid.At(4, 1), grid.Point(0, 1), grid.Point(4, 1), filter);
    EXPECT_EQ(run.slice, kNavMeshSuccess | kNavMeshOutOfNodes);
    EXPECT_EQ(run.result, kNavMeshSuccess | kNavMeshOutOfNodes);
    EXPECT_EQ(run.path, Cells(grid, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));

    // The same search with room to spare has no detail bit, which ties the bit above to the size
    // of the pool.
    NavMeshQuery roomy(&grid.test.store, 64);
    EXPECT_EQ(Search(roomy, grid.At(0, 1), grid.At(4, 1), grid.Point(0, 1), grid.Point(4, 1), filter).result, kNavMeshSuccess);
}

// The bit is set as soon as the path fills the buffer, not only when something was cut off: five
// polygons in a buffer of five carry it, in a buffer of six they do not. A cut path keeps its
// beginning, and the status is still a success.
TEST(NavMeshPathSearch, ResultCutAtMaxPathCarriesBufferTooSmall)
{
    GridMesh grid({"#####"});
    QueryFilter filter;
    const struct
    {
        int maxPath;
        size_t count;
        NavMeshStatus status;
    } cases[] = {{6, 5, kNavMeshSuccess}, {5, 5, kNavMeshSuccess | kNavMeshBufferTooSmall}, {3, 3, kNavMeshSuccess | kNavMeshBufferTooSmall},
                 {1, 1, kNavMeshSuccess | kNavMeshBufferTooSmall}, {0, 0, kNavMeshSuccess | kNavMeshBufferTooSmall}};
    for (const auto& c : cases)
    {
        NavMeshQuery query(&grid.test.store, 64);
        const SearchRun run = Search(query, grid.At(0, 0), grid.At(4, 0), grid.Point(0, 0), grid.Point(4, 0), filter, c.maxPath);
        EXPECT_EQ(run.result, c.status) << c.maxPath;
        // Has to stop the test on a mismatch, because the loop below indexes the path up to the
        // expected count.
        ASSERT_EQ(run.path.size(), c.count) << c.maxPath;
        for (size_t i = 0; i < c.count; ++i)
            EXPECT_EQ(run.path[i], grid.At(int(i), 0)) << c.maxPath;
    }
}

TEST(NavMeshPathSearch, ReadingOutBeforeFinishingFailsAndKeepsTheSearch)
{
    GridMesh grid({"####"});
    NavMeshQuery query(&grid.test.store, 64);
    QueryFilter filter;
    ASSERT_EQ(query.BeginPathSearch(grid.At(0, 0), grid.At(3, 0), grid.Point(0, 0), grid.Point(3, 0), filter), kNavMeshInProgress);
    PolygonRef path[8];
    int count = -1;
    // Refused while in progress, and unlike a failed finish it does not write the count, which
    // stays at -1.
    EXPECT_EQ(query.GetPathSearchResult(path, &count, 8), kNavMeshFailure);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(query.ContinuePathSearch(100, nullptr), kNavMeshSuccess);
    // A search whose slices are done is still not readable. Finishing is a step of its own that
    // has to come between.
    EXPECT_EQ(query.GetPathSearchResult(path, &count, 8), kNavMeshFailure);
    EXPECT_EQ(query.FinishPathSearch(&count), kNavMeshSuccess);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(query.GetPathSearchResult(path, &count, 8), kNavMeshSuccess);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(path[3], grid.At(3, 0));
    // Read out once: the state is cleared.
    EXPECT_EQ(query.GetPathSearchResult(path, &count, 8), kNavMeshFailure);
    // After the read-out there is no search left to finish either; a new one has to begin first.
    EXPECT_EQ(query.FinishPathSearch(&count), kNavMeshFailure);
    EXPECT_EQ(count, 0);
}

// Finishing does not use up the search. The second call must find everything the first one found,
// and the path read out after both must still run from start to end.
TEST(NavMeshPathSearch, FinishingTwiceGivesTheSamePath)
{
    GridMesh grid({"####"});
    NavMeshQuery query(&grid.test.store, 64);
    QueryFilter filter;
    query.BeginPathSearch(grid.At(0, 0), grid.At(3, 0), grid.Point(0, 0), grid.Point(3, 0), filter);
    query.ContinuePathSearch(100, nullptr);
    int first = 0, second = 0;
    EXPECT_EQ(query.FinishPathSearch(&first), kNavMeshSuccess);
    EXPECT_EQ(query.FinishPathSearch(&second), kNavMeshSuccess);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, 4);
    PolygonRef path[8];
    int count = 0;
    ASSERT_EQ(query.GetPathSearchResult(path, &count, 8), kNavMeshSuccess);
    EXPECT_EQ(std::vector<PolygonRef>(path, path + count), Cells(grid, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
}

// FinishPathSearchNear ends a search early. It looks through an existing path for the furthest
// polygon that the search has reached and builds the path to that one. It needs at least one such
// polygon, otherwise it fails and writes a count of 0.
TEST(NavMeshPathSearch, FinishNearEndsAtTheFurthestReachedPolygonOfAnExistingPath)
{
    GridMesh grid({"########"});
    NavMeshQuery query(&grid.test.store, 64);
    QueryFilter filter;
    ASSERT_EQ(query.BeginPathSearch(grid.At(0, 0), grid.At(7, 0), grid.Point(0, 0), grid.Point(7, 0), filter), kNavMeshInProgress);
    // Three slices: (0) ... (2) are expanded, (3) has a node from the last expansion.
    query.ContinuePathSearch(3, nullptr);

    int count = 9;
    // References into tile slots that this grid does not use, so the search cannot have a node for
    // either.
    const std::vector<PolygonRef> elsewhere = {MakePolygonRef(40, 1, 0), MakePolygonRef(41, 1, 0)};
    EXPECT_EQ(query.FinishPathSearchNear(&count, elsewhere.data(), int(elsewhere.size())), kNavMeshFailure);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(query.FinishPathSearchNear(&count, elsewhere.data(), 0), kNavMeshFailure);

    // (7, 0) and (6, 0) have no nodes yet, so (2, 0) is the furthest one reached and the count is
    // 3. Cell 3 is left out on purpose: it already has a node, and listing it would make the path
    // one longer.
    const std::vector<PolygonRef> existing = Cells(grid, {{0, 0}, {1, 0}, {2, 0}, {6, 0}, {7, 0}});
    EXPECT_EQ(query.FinishPathSearchNear(&count, existing.data(), int(existing.size())), kNavMeshSuccess);
    EXPECT_EQ(count, 3);
    // Finished early: slicing on does nothing now.
    int done = 5;
    // The status stays in progress although no iteration is done any more. A loop that slices
    // until the status changes must therefore not be entered after an early finish.
    EXPECT_EQ(query.ContinuePathSearch(100, &done), kNavMeshInProgress);
    EXPECT_EQ(done, 0);
    PolygonRef path[8];
    ASSERT_EQ(query.GetPathSearchResult(path, &count, 8), kNavMeshSuccess);
    EXPECT_EQ(std::vector<PolygonRef>(path, path + count), Cells(grid, {{0, 0}, {1, 0}, {2, 0}}));

    // A failed near finish leaves the search for the plain one.
    ASSERT_EQ(query.BeginPathSearch(grid.At(0, 0), grid.At(7, 0), grid.Point(0, 0), grid.Point(7, 0), filter), kNavMeshInProgress);
    query.ContinuePathSearch(100, nullptr);
    EXPECT_EQ(query.FinishPathSearchNear(&count, elsewhere.data(), int(elsewhere.size())), kNavMeshFailure);
    EXPECT_EQ(query.FinishPathSearch(&count), kNavMeshSuccess);
    EXPECT_EQ(count, 8);
}

// Three tiles in a row, each 4 units wide with two by two quads. The tile in the middle is the
// only link between left and right, and it disappears while the search has nodes in it.
TEST(NavMeshPathSearch, RemovingATileBetweenSlicesFailsTheSearch)
{
    navmesh_test_utilities::TestStore t;
    const int32_t surface = t.AddSurface(4.0f);
    const PolygonRef left = t.Add(surface, navtest::QuadTile(0, 0, 4.0f, 2));
    const PolygonRef middle = t.Add(surface, navtest::QuadTile(1, 0, 4.0f, 2));
    const PolygonRef right = t.Add(surface, navtest::QuadTile(2, 0, 4.0f, 2));
    ASSERT_NE(right, 0u);
    NavMeshQuery query(&t.store, 256);
    QueryFilter filter;
    // The low bits of a reference are the polygon index, here counted along x first: index 1 of
    // the right tile covers x from 10 to 12, where the end point lies, and index 3 of the left
    // tile, used further down, holds (3, 3).
    ASSERT_EQ(query.BeginPathSearch(left | 0, right | 1, Vector3f(1, 0, 1), Vector3f(11, 0, 1), filter), kNavMeshInProgress);
    // The straight way crosses six quads, two in each tile, so three iterations cannot reach the
    // end and the search is still open when the tile goes.
    ASSERT_EQ(query.ContinuePathSearch(3, nullptr), kNavMeshInProgress);
    ASSERT_EQ(t.store.RemoveTile(middle, surface, nullptr, nullptr), kNavMeshSuccess);
    // The open nodes in the removed tile are stale now.
    NavMeshStatus status = kNavMeshInProgress;
    // Open nodes in the left tile may be taken before a stale one, so the failure need not come at
    // once. The limit of 20 makes a search that never ends fail the test instead of hanging it.
    for (int i = 0; i < 20 && status == kNavMeshInProgress; ++i)
        status = query.ContinuePathSearch(1, nullptr);
    EXPECT_EQ(status, kNavMeshFailure);
    int count = 4;
    EXPECT_EQ(query.FinishPathSearch(&count), kNavMeshFailure);
    EXPECT_EQ(count, 0);

    // A stale end fails the very next slice.
    ASSERT_EQ(query.BeginPathSearch(left | 0, left | 3, Vector3f(1, 0, 1), Vector3f(3, 0, 3), filter), kNavMeshInProgress);
    ASSERT_EQ(t.store.RemoveTile(left, surface, nullptr, nullptr), kNavMeshSuccess);
    int done = 5;
    // Both ends are gone before the first slice. The failure comes with a count of 0, so it is
    // found before any node is taken.
    EXPECT_EQ(query.ContinuePathSearch(10, &done), kNavMeshFailure);
    EXPECT_EQ(done, 0);
}

TEST(NavMeshPathSearch, EntryPointsStayInsideThePortal)
{
    // The portal between the two cells runs along x = cell from z = cell to z = 0.
    const struct
    {
        const char* name;
        float cell;
        float startZ;  // across the start cell, far outside it to clamp
        float entryZ;  // of the second cell's node, in cells
    } cases[] = {
        {"start beyond the portal's left end", 1.0f, 5.0f, 0.95f},
        {"start beyond its right end", 1.0f, -4.0f, 0.05f},
        {"start in the middle", 1.0f, 0.5f, 0.5f},
        {"portal of squared length 1e-4 or less: its left end", 0.005f, -4.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        GridMesh grid({"##"}, c.cell);
        NavMeshQuery query(&grid.test.store, 16);
        QueryFilter filter;
        ASSERT_EQ(query.BeginPathSearch(grid.At(0, 0), grid.At(1, 0), grid.Point(0, 0, 0.5f, c.startZ), grid.Point(1, 0), filter),
                  kNavMeshInProgress)
            << c.name;
        ASSERT_EQ(query.ContinuePathSearch(10, nullptr), kNavMeshSuccess) << c.name;
        // The nodes stay in the pool after the last slice, so entry points and costs can be looked
        // at before the search is finished.
        const SearchNode* node = query.GetSearchNodePool()->LookupNode(grid.At(1, 0));
        ASSERT_NE(node, nullptr) << c.name;
        EXPECT_EQ(node->entryPos.x, c.cell) << c.name;
        // Along the portal the position is computed, so it is compared with a tolerance. Across it
        // both corners have the same x, which must come out exactly.
        EXPECT_FLOAT_EQ(node->entryPos.z, c.entryZ * c.cell) << c.name;
    }
}

// The half cell up to the portal costs 0.5 * 3 and the half cell behind it 0.5 * 1, together 2.
// Charging the factor of the cell being entered would give 1 instead.
TEST(NavMeshPathSearch, StepsAreChargedWithTheFactorOfTheElementLeft)
{
    // Start cell of area 1 at cost 3, end cell of area 0 at cost 1: entry at the portal's
    // middle, half a cell each way.
    GridMesh grid({"1#"});
    NavMeshQuery query(&grid.test.store, 16);
    QueryFilter filter;
    filter.areaCostFactors[1] = 3.0f;
    ASSERT_EQ(query.BeginPathSearch(grid.At(0, 0), grid.At(1, 0), grid.Point(0, 0), grid.Point(1, 0), filter), kNavMeshInProgress);
    ASSERT_EQ(query.ContinuePathSearch(10, nullptr), kNavMeshSuccess);
    const SearchNode* end = query.GetSearchNodePool()->LookupNode(grid.At(1, 0));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->pathCost, 0.5f * 3.0f + 0.5f * 1.0f);
    // Nothing is left to estimate at the end, so the total equals the cost so far. The last leg,
    // from the portal to the end point, is already part of it.
    EXPECT_EQ(end->totalCost, end->pathCost);
}

// A connection competes with walking on cost alone and appears in the path as an element of its
// own, between the polygons it joins. Here it is 4 units long against a walk of 12.
TEST(NavMeshPathSearch, OffMeshConnectionShortensAWalkUnlessItCostsMore)
{
    // Two columns joined at the bottom row; a connection joins their tops across the gap.
    GridMesh grid({"#####", "#...#", "#...#", "#...#", "#...#"});
    const PolygonRef connection = grid.test.store.AddOffMeshConnection(PointConnection(grid.Point(0, 4), grid.Point(4, 4)), 0.5f, 0.4f);
    ASSERT_NE(connection, 0u);
    const PolygonRef start = grid.At(0, 4), end = grid.At(4, 4);
    QueryFilter filter;
    NavMeshQuery query(&grid.test.store, 256);

    SearchRun run = Search(query, start, end, grid.Point(0, 4), grid.Point(4, 4), filter);
    EXPECT_EQ(run.result, kNavMeshSuccess);
    EXPECT_EQ(run.path, (std::vector<PolygonRef>{start, connection, end}));

    // The walk is 12 cells long; the connection at cost 5 per unit costs 20.
    ASSERT_EQ(grid.test.store.SetOffMeshCostModifier(connection, 5.0f), kNavMeshSuccess);
    run = Search(query, start, end, grid.Point(0, 4), grid.Point(4, 4), filter);
    EXPECT_EQ(run.result, kNavMeshSuccess);
    EXPECT_EQ(run.path, Cells(grid, {{0, 4}, {0, 3}, {0, 2}, {0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}}));

    // A filter that refuses the connection's flags walks too.
    ASSERT_EQ(grid.test.store.SetOffMeshCostModifier(connection, -1.0f), kNavMeshSuccess);
    run = Search(query, start, end, grid.Point(0, 4), grid.Point(4, 4), FilterWithMask(1u << 0));
    // Four cells down, four across and four up are 12 steps, which makes 13 polygons with the
    // start.
    EXPECT_EQ(run.path.size(), 13u);
}

// With a single route there are no ties between equally long paths, so both searches must give the
// same polygons even if they visit nodes in a different order.
TEST(NavMeshPathSearch, MazesWithOneRouteAgreeWithThePlainSearch)
{
    // Spanning trees of cell grids: one route between any two cells.
    const std::vector<std::vector<std::string>> mazes = {
        {"#####.#", "....#.#", "###.###", "..#...#", "#####.#", "#.....#", "#######"},
        {"#.#######", "#...#....", "###.#####", "..#.#...#", "#.#.#.###", "#.#...#.#", "#.#####.#", "#.......#", "#########"},
        {"#####.###.#", "....#.#.#.#", "###.#.#.###", "#.#.#.#...#", "#.###.###.#", "#.......#..", "#.#####.###", "#...#.#...#",
         "#####.#####", "..........#", "###########"},
    };
    // Each route gives the maze, then the start and end cells as x and z. All of them run between
    // corners of the maze.
    const struct
    {
        int maze;
        int sx, sz, ex, ez;
    } routes[] = {{0, 0, 0, 6, 0}, {0, 0, 6, 6, 0}, {1, 0, 0, 8, 8}, {1, 0, 8, 8, 0}, {2, 0, 0, 10, 10}, {2, 10, 0, 0, 10}};
    for (const auto& r : routes)
    {
        GridMesh grid(mazes[size_t(r.maze)]);
        // A route that names an empty cell gives a zero reference; stopping here points at the
        // table and not at the search.
        ASSERT_NE(grid.At(r.sx, r.sz), 0u);
        ASSERT_NE(grid.At(r.ex, r.ez), 0u);
        // The largest maze has 121 cells at most, so 256 nodes leave room for all of them.
        NavMeshQuery query(&grid.test.store, 256);
        QueryFilter filter;
        const SearchRun run = Search(query, grid.At(r.sx, r.sz), grid.At(r.ex, r.ez), grid.Point(r.sx, r.sz), grid.Point(r.ex, r.ez), filter);
        EXPECT_EQ(run.result & ~kDetails, kNavMeshSuccess) << r.maze;
        // Checked on its own, because a path that stops short of the end also counts as a success.
        EXPECT_EQ(run.result & kNavMeshPartialResult, 0u) << r.maze;
        const navtest::ReferencePathSearch reference(grid.test.store);
        const std::vector<PolygonRef> plain = reference.FindPath(grid.At(r.sx, r.sz), grid.At(r.ex, r.ez), grid.Point(r.sx, r.sz), grid.Point(r.ex, r.ez));
        // Two empty paths would compare equal below, so the plain search must have found a route
        // first.
        EXPECT_FALSE(plain.empty()) << r.maze;
        EXPECT_EQ(run.path, plain) << r.maze;
    }
}
}  // namespace nav_mesh_path_search_tests

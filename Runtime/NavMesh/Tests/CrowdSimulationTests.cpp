// The crowd's records and operations between steps, and its move requests: handles and slot
// reuse, growth, placement, filters, the request queue and the path-request slot.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/NavMesh/Query/NavMeshQuery.h"
#include "Runtime/NavMesh/Tests/CrowdTestSupport.h"

namespace crowd_simulation_tests
{
using crowd_test::CrowdWorld;
using crowd_test::Params;

// Ten by five cells of 1 m, each its own polygon, so a straight path along a row has one polygon
// for each cell it passes.
const std::vector<std::string> kOpenField = {
    "##########",
    "##########",
    "##########",
    "##########",
    "##########",
};

// [SECTION] Records
TEST(CrowdRecords, AHandleOfARemovedAgentNeverResolvesAndGenerationsWrapToOne)
{
    CrowdWorld world(kOpenField);
    const CrowdHandle first = world.Add(1, 1);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(GetCrowdHandleKind(first), kCrowdHandleAgent);
    EXPECT_EQ(GetCrowdHandleGeneration(first), 1u);
    world.crowd.RemoveAgent(first);
    const CrowdHandle second = world.Add(1, 1);
    EXPECT_EQ(GetCrowdHandleSlot(second), GetCrowdHandleSlot(first)) << "the slot is reused";
    EXPECT_EQ(world.crowd.GetAgent(first), nullptr);
    EXPECT_NE(world.crowd.GetAgent(second), nullptr);
    // A stale handle gets the world's up axis as an answer instead of the axis of the slot's new
    // owner.
    EXPECT_EQ(world.crowd.GetAgentUpAxis(first), Vector3f(0, 1, 0));

    CrowdHandle h = second;
    // The second agent has generation 2, and 65533 further rounds of removing and adding bring it
    // to 2 + 65533 = 65535, the largest 16-bit value.
    for (int i = 0; i < 65533; ++i)
    {
        world.crowd.RemoveAgent(h);
        h = world.Add(1, 1);
    }
    EXPECT_EQ(GetCrowdHandleGeneration(h), 65535u);
    world.crowd.RemoveAgent(h);
    h = world.Add(1, 1);
    EXPECT_EQ(GetCrowdHandleGeneration(h), 1u) << "65535 wraps to 1, never 0";
}

TEST(CrowdRecords, AFifthAgentDoublesTheCapacity)
{
    CrowdWorld world(kOpenField, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetCrowdHandleSlot(world.Add(i, 0)), uint32_t(i));
    EXPECT_EQ(world.crowd.GetAgentCapacity(), 4);
    // The fifth agent makes the arrays grow from 4 to 8, and agents five to eight take the new
    // slots in order, each starting at generation 1.
    for (int i = 4; i < 8; ++i)
    {
        const CrowdHandle h = world.Add(i, 1);
        EXPECT_EQ(GetCrowdHandleSlot(h), uint32_t(i));
        EXPECT_EQ(GetCrowdHandleGeneration(h), 1u);
    }
    EXPECT_EQ(world.crowd.GetAgentCapacity(), 8);
    // The neighbour grid grows along with the agents: (8 + 4) * 8 = 96 items.
    EXPECT_EQ(world.crowd.GetNeighbourGrid().GetItemCapacity(), (8 + 4) * 8);
}

TEST(CrowdRecords, PlacementSearchesTwentyRadiiSidewaysAndFifteenUp)
{
    CrowdWorld world({"#"});
    // With a radius of 0.1 the limits are 2.0 m sideways and 1.5 m up. The cell covers 0 to 1 in x
    // and z, so each pair of cases lies 0.1 m to either side of one limit.
    const float r = 0.1f;
    struct Case
    {
        Vector3f position;
        bool placed;
    } cases[] = {
        {Vector3f(1.0f + 1.9f, 0.0f, 0.5f), true},  // 19 radii beside the cell's edge
        {Vector3f(1.0f + 2.1f, 0.0f, 0.5f), false},  // 21 radii
        {Vector3f(0.5f, 1.4f, 0.5f), true},  // 14 radii above
        {Vector3f(0.5f, 1.6f, 0.5f), false},  // 16 radii
    };
    for (const Case& c : cases)
    {
        const CrowdHandle h = world.AddAt(c.position, Params(r));
        EXPECT_EQ(h != 0, c.placed) << c.position.x << " " << c.position.y;
        if (h != 0)
        {
            EXPECT_EQ(world.Agent(h).state, kCrowdAgentIdle);
            // A remaining distance of -1 tells an agent without a path from one that has arrived,
            // which would read 0.
            EXPECT_EQ(world.Agent(h).remainingDistance, -1.0f);
            // Removed again so that the next case is placed in an empty crowd.
            world.crowd.RemoveAgent(h);
        }
    }
}

// An idle agent on one polygon has no route that the old mask could have shaped, so its planning
// stamp may stay. A longer path was chosen under the old filter, and its stamp drops to 0 so that
// it counts as outdated.
TEST(CrowdRecords, OnlyTheMaskOfAnIdleOnePolygonAgentChangedKeepsItsStamp)
{
    CrowdWorld world(kOpenField);
    const CrowdHandle h = world.Add(2, 2);
    const uint32_t stamp = world.Agent(h).corridor.GetPlanningStamp();
    ASSERT_NE(stamp, 0u);
    world.crowd.UpdateAgentFilter(h, 0x3u, -1);
    EXPECT_EQ(world.crowd.GetAgentFilter(h)->walkableMask, 0x3u);
    EXPECT_EQ(world.Agent(h).corridor.GetPlanningStamp(), stamp);

    // A walking agent with a longer path is marked as planned before a change.
    ASSERT_TRUE(world.crowd.RequestDestination(h, world.grid.Point(8, 2)));
    // The request is only queued until a step serves it; before that the corridor still has a
    // single polygon.
    world.Step();
    ASSERT_GT(world.Agent(h).corridor.GetPathCount(), 1);
    world.crowd.UpdateAgentFilter(h, 0x1u, -1);
    EXPECT_EQ(world.Agent(h).corridor.GetPlanningStamp(), 0u);
}

TEST(CrowdRecords, AreaCostsAndObstacleBounds)
{
    CrowdWorld world(kOpenField);
    const CrowdHandle h = world.Add(0, 0);
    // Forty costs are offered but the filter takes 32, so the last one kept is number 31 with the
    // value 31 + 2 = 33.
    float costs[40];
    for (int i = 0; i < 40; ++i)
        costs[i] = float(i + 2);
    world.crowd.SetAgentAreaCosts(h, costs, 40);
    EXPECT_EQ(world.crowd.GetAgentFilter(h)->areaCostFactors[31], 33.0f);
    // A count of 0 changes nothing: the factor of area 0 is still the 2 set before.
    world.crowd.SetAgentAreaCosts(h, costs, 0);
    EXPECT_EQ(world.crowd.GetAgentFilter(h)->areaCostFactors[0], 2.0f);

    const CrowdHandle o = world.crowd.AddObstacle();
    EXPECT_EQ(GetCrowdHandleKind(o), kCrowdHandleObstacle);
    EXPECT_EQ(world.crowd.GetObstacle(o)->shape, kCrowdObstacleCapsule);
    const Vector3f x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // For a capsule the radius is x and the half height y; the z of 0.25 has no effect. Along y
    // the bound is 0.5 + 1 * (2 - 0.5) = 2, along x and z it is the radius alone.
    world.crowd.SetObstacleCapsule(o, Vector3f(0.5f, 2.0f, 0.25f), x, y, z);
    EXPECT_EQ(world.crowd.GetObstacle(o)->bounds, Vector3f(0.5f, 2.0f, 0.5f)) << "r + |Y| (h - r)";
    // The box's own x axis points along world z and its z axis along world x, so the extents 1 and
    // 3 change places in the bounds.
    world.crowd.SetObstacleBox(o, Vector3f(1.0f, 2.0f, 3.0f), z, y, x);
    EXPECT_EQ(world.crowd.GetObstacle(o)->bounds, Vector3f(3.0f, 2.0f, 1.0f));
    world.crowd.RemoveObstacle(o);
    EXPECT_EQ(world.crowd.GetObstacle(o), nullptr);
}

// [SECTION] Move requests
TEST(CrowdRequests, ADestinationInThePathsLastPolygonMovesTheTargetWithoutASearch)
{
    CrowdWorld world(kOpenField);
    const CrowdHandle h = world.Add(0, 2);
    ASSERT_TRUE(world.crowd.RequestDestination(h, world.grid.Point(7, 2)));
    world.Step();
    ASSERT_EQ(world.Agent(h).targetState, kCrowdTargetNone);
    ASSERT_EQ(world.Agent(h).corridor.GetLastPolygon(), world.grid.At(7, 2));
    // Taken before the second request: if a search were started, this number would move on.
    const uint32_t nextID = world.crowd.GetPathRequest().GetNextRequestID();

    // Another spot in the same cell, (7.2, 2.8). The path already ends in that polygon, so only
    // the target point changes and the agent keeps walking.
    ASSERT_TRUE(world.crowd.RequestDestination(h, world.grid.Point(7, 2, 0.2f, 0.8f)));
    EXPECT_EQ(world.crowd.GetQueuedCount(), 0);
    EXPECT_EQ(world.Agent(h).state, kCrowdAgentWalking);
    EXPECT_FLOAT_EQ(world.Agent(h).corridor.GetTarget().x, 7.2f);
    EXPECT_FLOAT_EQ(world.Agent(h).corridor.GetTarget().z, 2.8f);
    EXPECT_EQ(world.crowd.GetPathRequest().GetNextRequestID(), nextID) << "no request made";
}

TEST(CrowdRequests, TwoAgentsAskingInOneStepAreServedInOrderWithinOneBudget)
{
    CrowdWorld world(kOpenField);
    const CrowdHandle a = world.Add(0, 0);
    const CrowdHandle b = world.Add(0, 4);
    ASSERT_TRUE(world.crowd.RequestDestination(a, world.grid.Point(9, 0)));
    ASSERT_TRUE(world.crowd.RequestDestination(b, world.grid.Point(9, 4)));
    EXPECT_EQ(world.crowd.GetQueuedCount(), 2);
    EXPECT_EQ(world.crowd.GetQueuedSlot(0), int(GetCrowdHandleSlot(a)));
    // Serving is called directly, without a step, so the agents do not move and just the searches
    // are seen.
    world.crowd.ServeMoveRequests();
    EXPECT_EQ(world.crowd.GetQueuedCount(), 0) << "both short searches fit in 100 iterations";
    EXPECT_EQ(world.Agent(a).corridor.GetLastPolygon(), world.grid.At(9, 0));
    EXPECT_EQ(world.Agent(b).corridor.GetLastPolygon(), world.grid.At(9, 4));
    // Each search takes one id, 1 for a and 2 for b, which leaves 3 as the next.
    EXPECT_EQ(world.crowd.GetPathRequest().GetNextRequestID(), 3u) << "a was served first with id 1";

    // With a budget of one iteration the second waits behind the first.
    world.crowd.m_PathIterationsPerStep = 1;
    ASSERT_TRUE(world.crowd.RequestDestination(a, world.grid.Point(0, 4)));
    ASSERT_TRUE(world.crowd.RequestDestination(b, world.grid.Point(0, 0)));
    // There is one search slot. a's search takes it and cannot finish in one iteration, so b stays
    // queued and has not begun to search.
    world.crowd.ServeMoveRequests();
    EXPECT_EQ(world.Agent(a).targetState, kCrowdTargetWaitingForPath);
    EXPECT_EQ(world.Agent(b).targetState, kCrowdTargetRequesting);
    // The path from the earlier request is dropped down to the polygon the agent stands on, so it
    // does not walk on towards the old goal.
    EXPECT_EQ(world.Agent(a).corridor.GetPathCount(), 1) << "stands still while its search runs";
}

TEST(CrowdRequests, AskingAgainInTheSamePolygonKeepsTheRunningSearchAnotherRestartsIt)
{
    CrowdWorld world(kOpenField);
    // One iteration per step keeps a's search unfinished, so the requests below meet it while it
    // runs.
    world.crowd.m_PathIterationsPerStep = 1;
    const CrowdHandle a = world.Add(0, 0);
    const CrowdHandle b = world.Add(0, 1);
    world.crowd.RequestDestination(a, world.grid.Point(9, 4));
    world.crowd.RequestDestination(b, world.grid.Point(9, 3));
    world.crowd.ServeMoveRequests();
    const uint32_t id = world.crowd.GetCurrentRequestID();
    ASSERT_NE(id, 0u);
    ASSERT_EQ(world.Agent(a).targetState, kCrowdTargetWaitingForPath);

    // Still polygon (9, 4), only another point in it: the search leads to the right polygon
    // already, so its id and a's place at the head of the queue stay.
    world.crowd.RequestDestination(a, world.grid.Point(9, 4, 0.9f, 0.9f));
    EXPECT_EQ(world.crowd.GetCurrentRequestID(), id);
    EXPECT_EQ(world.crowd.GetQueuedSlot(0), int(GetCrowdHandleSlot(a)));

    // Polygon (8, 4) makes the running search worthless. The current id goes to 0 and a loses its
    // turn to b.
    world.crowd.RequestDestination(a, world.grid.Point(8, 4));
    EXPECT_EQ(world.crowd.GetCurrentRequestID(), 0u) << "abandoned";
    ASSERT_EQ(world.crowd.GetQueuedCount(), 2);
    EXPECT_EQ(world.crowd.GetQueuedSlot(0), int(GetCrowdHandleSlot(b)));
    EXPECT_EQ(world.crowd.GetQueuedSlot(1), int(GetCrowdHandleSlot(a))) << "re-queued at the end";
}

TEST(CrowdRequests, RemovingTheSearchingAgentClearsTheSlotAndKeepsTheQueueOrder)
{
    CrowdWorld world(kOpenField);
    world.crowd.m_PathIterationsPerStep = 1;
    const CrowdHandle a = world.Add(0, 0);
    const CrowdHandle b = world.Add(0, 1);
    const CrowdHandle c = world.Add(0, 2);
    // All three ask for the same goal, but just a's request gets into the search slot; b and c
    // wait behind it.
    for (CrowdHandle h : {a, b, c})
        world.crowd.RequestDestination(h, world.grid.Point(9, 4));
    world.crowd.ServeMoveRequests();
    ASSERT_NE(world.crowd.GetPathRequest().GetRequestID(), 0u);
    // The removed agent is known both to the path request and to the crowd's current id. Both have
    // to be cleared, or the result would later be handed to a slot that may have a new owner.
    world.crowd.RemoveAgent(a);
    EXPECT_EQ(world.crowd.GetPathRequest().GetRequestID(), 0u);
    EXPECT_EQ(world.crowd.GetCurrentRequestID(), 0u);
    ASSERT_EQ(world.crowd.GetQueuedCount(), 2);
    EXPECT_EQ(world.crowd.GetQueuedSlot(0), int(GetCrowdHandleSlot(b)));
    EXPECT_EQ(world.crowd.GetQueuedSlot(1), int(GetCrowdHandleSlot(c)));
    // With the full budget b's search now runs to its end, which shows that the slot was really
    // released.
    world.crowd.m_PathIterationsPerStep = 100;
    world.crowd.ServeMoveRequests();
    EXPECT_EQ(world.Agent(b).corridor.GetLastPolygon(), world.grid.At(9, 4));
}

// [SECTION] The path-request slot
class CrowdPathRequestTest : public ::testing::Test
{
protected:
    // The request keeps a pointer to the grid's store, so the grid is declared before it and is
    // destroyed after it.
    CrowdPathRequestTest() : grid({"##########"}) { EXPECT_TRUE(request.Init(kCrowdPathGranularity, 4096, &grid.test.store)); }
    // Asks for a path along the whole row of ten cells. The answer is the request's id, or 0 when
    // the slot is busy.
    uint32_t Ask() { return request.Request(grid.At(0, 0), grid.At(9, 0), grid.Point(0, 0), grid.Point(9, 0), filter, false); }

    navmesh_query_test_utilities::GridMesh grid;
    QueryFilter filter;
    CrowdPathRequest request;
};

TEST_F(CrowdPathRequestTest, IdsWrapToOneAndABusySlotRefuses)
{
    // The next id after 0xFFFFFFFF would be 0 in 32 bits, but 0 means refused, so numbering goes
    // on at 1.
    request.SetNextRequestID(0xFFFFFFFFu);
    EXPECT_EQ(Ask(), 0xFFFFFFFFu);
    EXPECT_EQ(Ask(), 0u) << "busy";
    // Clearing frees the slot without touching the id counter; the next request goes on from
    // there.
    request.Clear();
    EXPECT_EQ(Ask(), 1u);
}

TEST_F(CrowdPathRequestTest, AnUnclaimedResultIsDroppedOnTheThirdUpdate)
{
    const uint32_t id = Ask();
    // This update completes the search. The result then survives two more updates unclaimed, and
    // the third one frees the slot, so a result nobody collects cannot block later requests for
    // good.
    request.Update(100);
    ASSERT_TRUE(NavMeshStatusSucceeded(request.GetStatus()));
    request.Update(100);
    request.Update(100);
    EXPECT_EQ(request.GetRequestID(), id);
    request.Update(100);
    EXPECT_EQ(request.GetRequestID(), 0u) << "third update after the search ended";
}

TEST_F(CrowdPathRequestTest, ResultsCarryTheStampUnlessTheSearchRanOutOfNodes)
{
    const uint32_t id = Ask();
    request.Update(100);
    PolygonRef path[32];
    // A wrong id gets a failure and leaves the result where it is, since the right id can still
    // claim it afterwards.
    CrowdPathResult result = request.GetResult(id + 1, path, 32);
    EXPECT_TRUE(NavMeshStatusFailed(result.status));
    result = request.GetResult(id, path, 32);
    EXPECT_TRUE(NavMeshStatusSucceeded(result.status));
    EXPECT_EQ(result.count, 10);
    // The stamp ties the path to the off-mesh version of the store it was planned on. Claiming the
    // result also empties the slot.
    EXPECT_EQ(result.stamp, grid.test.store.GetOffMeshVersion());
    EXPECT_EQ(request.GetRequestID(), 0u);

    CrowdPathRequest small;
    // Four search nodes cannot cover a row of ten cells. The search ends early with a partial
    // path, and the stamp of 0 keeps that path from passing as a complete plan.
    ASSERT_TRUE(small.Init(kCrowdPathGranularity, 4, &grid.test.store));
    const uint32_t smallID = small.Request(grid.At(0, 0), grid.At(9, 0), grid.Point(0, 0), grid.Point(9, 0), filter, false);
    small.Update(100);
    ASSERT_TRUE(NavMeshStatusHasDetail(small.GetStatus(), kNavMeshOutOfNodes));
    result = small.GetResult(smallID, path, 32);
    EXPECT_EQ(result.stamp, 0u);
    EXPECT_TRUE(NavMeshStatusHasDetail(result.status, kNavMeshPartialResult));
}

// Joining a result to a corridor must not repeat the polygon they share, or the path would hold
// (0, 0) twice in a row.
TEST(CrowdRequests, AResultStartingAtTheCorridorsLastPolygonIsJoinedOnce)
{
    CrowdWorld world(kOpenField);
    const CrowdHandle h = world.Add(0, 0);
    world.crowd.m_PathIterationsPerStep = 1;
    ASSERT_TRUE(world.crowd.RequestDestination(h, world.grid.Point(0, 4)));
    world.crowd.ServeMoveRequests();
    ASSERT_EQ(world.Agent(h).targetState, kCrowdTargetWaitingForPath);
    // Meanwhile the corridor came to end at the search's start polygon.
    const PolygonRef before[] = {world.grid.At(2, 0), world.grid.At(1, 0), world.grid.At(0, 0)};
    CrowdMember& agent = world.crowd.GetAgentAt(int(GetCrowdHandleSlot(h)));
    // Written over the agent's one-polygon corridor while its search is still pending, so the
    // result has to be appended to three polygons instead of replacing one.
    agent.corridor.Assign(world.grid.Point(0, 0), *world.crowd.GetMainQuery(), before, 3, false);
    world.crowd.m_PathIterationsPerStep = 100;
    world.crowd.ServeMoveRequests();
    // Three corridor polygons and five from the search share one, so the joined path has 3 + 5 - 1
    // = 7.
    const std::vector<PolygonRef> expected = {world.grid.At(2, 0), world.grid.At(1, 0), world.grid.At(0, 0), world.grid.At(0, 1),
                                              world.grid.At(0, 2), world.grid.At(0, 3), world.grid.At(0, 4)};
    EXPECT_EQ(world.Path(h), expected);
    EXPECT_EQ(world.Agent(h).targetState, kCrowdTargetNone);
}

TEST(CrowdRequests, OnlyTheLargestTimerAboveHalfASecondIsOptimised)
{
    CrowdWorld world(kOpenField);
    const CrowdHandle a = world.Add(0, 0);
    const CrowdHandle b = world.Add(0, 4);
    world.crowd.RequestDestination(a, world.grid.Point(9, 0));
    world.crowd.RequestDestination(b, world.grid.Point(9, 4));
    world.Step();
    CrowdMember& first = world.crowd.GetAgentAt(int(GetCrowdHandleSlot(a)));
    CrowdMember& second = world.crowd.GetAgentAt(int(GetCrowdHandleSlot(b)));
    ASSERT_GT(first.corridor.GetPathCount(), 2);
    ASSERT_GT(second.corridor.GetPathCount(), 2);
    // The update adds the 0.01 s first, so the timers become 0.51 and 0.7. Both are past the half
    // second, but one agent is served per call: the larger timer is reset to 0 and the other keeps
    // its time for a later turn.
    first.topologyTimer = 0.51f - 0.01f;
    second.topologyTimer = 0.7f - 0.01f;
    world.crowd.UpdateTopologyShortcuts(0.01f);
    EXPECT_FLOAT_EQ(first.topologyTimer, 0.51f);
    EXPECT_EQ(second.topologyTimer, 0.0f);
}
}  // namespace crowd_simulation_tests

// Local avoidance: the neighbour grid, neighbour collection and the velocity solver.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/NavMesh/Crowd/Avoidance.h"
#include "Runtime/NavMesh/Store/NavMesh.h"
#include "Runtime/NavMesh/Tests/CrowdTestSupport.h"
#include "Runtime/NavMesh/Tests/Support/NavTileBuilder.h"

namespace crowd_avoidance_tests
{
using crowd_test::CrowdWorld;
using crowd_test::Params;

// Only the three sampling fields are replaced; weights and other fields keep their default values.
AvoidanceSettings Set(uint8_t divisions, uint8_t rings, uint8_t depth)
{
    AvoidanceSettings s = kDefaultAvoidanceSettings;
    s.sampleDivisions = divisions;
    s.sampleRings = rings;
    s.refinementDepth = depth;
    return s;
}

// With identity matrices the solver's plane is the world's x and z, so a 2D y in the tests is a
// world z. Beginning again also empties the solver, which lets one solver be used for several
// scenes. It returns its argument so that an Add call can follow directly.
AvoidanceSolver& IdentitySolver(AvoidanceSolver& solver)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    solver.Begin(identity, identity, 0.5f, 2.0f);
    return solver;
}

TEST(AvoidanceSolver, NothingAroundGivesTheDesiredVelocity)
{
    AvoidanceSolver solver;
    IdentitySolver(solver);
    const Vector3f desired(1.0f, 0.0f, 2.0f);
    // Compared exactly: with no shapes the desired velocity comes back untouched, and even this
    // dense sample set scores nothing.
    EXPECT_EQ(solver.SolveVelocity(Vector3f(0, 0, 0), desired, Set(7, 3, 3), Magnitude(desired), 2.0f), desired);
    EXPECT_EQ(solver.GetScoredSampleCount(), 0);
}

TEST(AvoidanceSolver, TheLowestSetScoresAtMostElevenCandidatesStartingWithTheDesiredVelocity)
{
    AvoidanceSolver solver;
    IdentitySolver(solver).AddCircle(Vector3f(10, 0, 0), Vector3f(0, 0, 0), 0.5f, 1.0f);
    const Vector3f desired(0.0f, 0.0f, 1.5f);
    solver.SolveVelocity(Vector3f(0, 0, 0), desired, Set(5, 2, 1), 1.5f, 2.0f);
    // The upper bound is 5 divisions times 2 rings plus one, 11 for a single refinement pass.
    EXPECT_GE(solver.GetScoredSampleCount(), 1);
    EXPECT_LE(solver.GetScoredSampleCount(), 11);
    EXPECT_EQ(solver.GetFirstScoredSample().x, desired.x);
    // Samples are 2D, so their y is compared with the world z.
    EXPECT_EQ(solver.GetFirstScoredSample().y, desired.z);

    // Depth 0: the centre of the pattern, without sampling.
    const Vector3f centre = solver.SolveVelocity(Vector3f(0, 0, 0), desired, Set(5, 2, 0), 1.5f, 2.0f);
    EXPECT_EQ(solver.GetScoredSampleCount(), 0);
    // The centre of the pattern is not the desired velocity itself. For 1.5 m/s along z it lies at
    // 0.7 * 1.5 = 1.05 forward and, by a small sideways bias, at 0.04 * 1.5 = 0.06 in x.
    EXPECT_FLOAT_EQ(centre.z, 0.7f * 1.5f);
    EXPECT_FLOAT_EQ(centre.x, 0.04f * 1.5f);
}

TEST(AvoidanceSolver, AnAgentHeadingIntoACircleTakesAVelocityThatMissesItWithinTheHorizon)
{
    AvoidanceSolver solver;
    // The first argument of SolveVelocity is the current velocity, not a place: the agent stands
    // at the origin and the circle's centre is 2 m ahead. At 1 m/s a combined radius of 1 m is
    // touched after (2 - 1) / 1 = 1 s, inside the 2 s horizon, so going straight on is not an
    // acceptable answer.
    IdentitySolver(solver).AddCircle(Vector3f(0, 0, 2), Vector3f(0, 0, 0), 0.5f, 1.0f);
    const Vector3f result = solver.SolveVelocity(Vector3f(0, 0, 1), Vector3f(0, 0, 1), Set(7, 3, 3), 1.0f, 2.0f);
    EXPECT_EQ(result.y, 0.0f);
    float t0 = 0, t1 = 0;
    // The result is checked by sweeping it against the same circle, so the test accepts a pass on
    // either side and also a slower approach that touches it only after the horizon.
    const bool hits = AvoidanceSolver::SweepCircle(Vector2f(result.x, result.z), Vector2f(0, 2), 1.0f, t0, t1);
    EXPECT_TRUE(!hits || t0 >= 2.0f) << "straight on it would hit after 1 s: " << result.x << " " << result.z;
    EXPECT_GT(result.z, 0.0f) << "still forward";
}

TEST(AvoidanceSolver, ANearWallIsPushedBackAndOneFacingAwayIsIgnored)
{
    AvoidanceSolver solver;
    // The wall is only 0.01 m from the agent and is moved out to 0.025 m. Both ends move by the
    // same amount, so the wall keeps its direction.
    IdentitySolver(solver).AddSegment(Vector3f(-1, 0, 0.01f), Vector3f(1, 0, 0.01f));
    ASSERT_EQ(solver.GetSegmentCount(), 1);
    EXPECT_FLOAT_EQ(solver.GetSegmentStart(0).y, 0.025f);
    EXPECT_FLOAT_EQ(solver.GetSegmentEnd(0).y, 0.025f);

    // The order of the end points decides which side is the front. Running from -x to +x at z = 1
    // faces the origin; swapping the ends turns the wall's back to the agent and it is not stored.
    IdentitySolver(solver).AddSegment(Vector3f(-1, 0, 1), Vector3f(1, 0, 1));
    EXPECT_EQ(solver.GetSegmentCount(), 1) << "front side towards the agent";
    IdentitySolver(solver).AddSegment(Vector3f(1, 0, 1), Vector3f(-1, 0, 1));
    EXPECT_EQ(solver.GetSegmentCount(), 0) << "its back faces the agent";
}

TEST(AvoidanceSolver, SweepCircleGivesEntryAndExitTimes)
{
    float t0 = 0, t1 = 0;
    // At 1 m/s a circle of radius 1 centred 3 m ahead is entered at 3 - 1 = 2 s and left at 3 + 1
    // = 4 s.
    ASSERT_TRUE(AvoidanceSolver::SweepCircle(Vector2f(1, 0), Vector2f(3, 0), 1.0f, t0, t1));
    EXPECT_FLOAT_EQ(t0, 2.0f);
    EXPECT_FLOAT_EQ(t1, 4.0f);
    // The path along x passes the centre (3, 2) at a distance of 2, more than the radius of 1.
    EXPECT_FALSE(AvoidanceSolver::SweepCircle(Vector2f(1, 0), Vector2f(3, 2), 1.0f, t0, t1)) << "passes beside";
    // At 0.001 m/s the circle would be reached after 2000 s; such a speed is reported as no hit
    // although it points straight at the centre.
    EXPECT_FALSE(AvoidanceSolver::SweepCircle(Vector2f(0.001f, 0), Vector2f(3, 0), 1.0f, t0, t1)) << "too slow to count";
}

TEST(NeighbourGrid, OneCellGivesItsHandlesOnceALargerRangeEachHandleOnce)
{
    NeighbourGrid grid;
    // The size given here counts items, and the number of buckets is half of it.
    grid.Init(64);
    EXPECT_EQ(grid.GetBucketCount(), 32);
    const CrowdHandle a = MakeCrowdHandle(kCrowdHandleAgent, 0, 1);
    const CrowdHandle b = MakeCrowdHandle(kCrowdHandleAgent, 1, 1);
    const CrowdHandle c = MakeCrowdHandle(kCrowdHandleObstacle, 0, 1);
    grid.AddItem(a, 0.2f, 0.2f, 0.8f, 0.8f);
    // An item is one handle in one cell of 1 m. This box touches x cells 0 to 2 and z cells 0 and
    // 1, so it takes 3 * 2 = 6 items; with one each for a and c the total is 8.
    grid.AddItem(b, 0.5f, 0.5f, 2.5f, 1.5f);  // six cells
    grid.AddItem(c, 5.2f, 5.2f, 5.4f, 5.4f);
    EXPECT_EQ(grid.GetItemCount(), 8);

    CrowdHandle out[16];
    // The range stays inside cell (0, 0), where both a and b have an item.
    int n = grid.CollectItems(0.1f, 0.1f, 0.9f, 0.9f, out, 16);
    ASSERT_EQ(n, 2);
    EXPECT_TRUE(std::find(out, out + n, a) != out + n);
    EXPECT_TRUE(std::find(out, out + n, b) != out + n);

    // All six items of b lie in this range, so the walk has to drop repeats to report three
    // handles.
    n = grid.CollectItems(-3.0f, -3.0f, 8.0f, 8.0f, out, 16);
    ASSERT_EQ(n, 3);
    // Sorting brings equal handles together, as adjacent_find compares neighbours only.
    std::sort(out, out + n);
    EXPECT_TRUE(std::adjacent_find(out, out + n) == out + n) << "each once";
    n = grid.CollectItems(-3.0f, -3.0f, 8.0f, 8.0f, out, 2);
    EXPECT_EQ(n, 2) << "the capacity stops the walk";

    // A full grid leaves the rest out.
    NeighbourGrid small;
    // Room for three items while b needs six: the first three are kept and the others dropped
    // without an error.
    small.Init(3);
    small.AddItem(b, 0.5f, 0.5f, 2.5f, 1.5f);
    EXPECT_EQ(small.GetItemCount(), 3);
    // Clearing must also empty the buckets, or the walk below would still find b in cell (0, 0).
    small.Clear();
    EXPECT_EQ(small.CollectItems(0, 0, 1, 1, out, 16), 0);
}

// Neighbours as phase 2 collects them, after one step placed everyone in the grid.
class NeighbourCollection : public ::testing::Test
{
protected:
    NeighbourCollection() : world({"##########", "##########", "##########", "##########", "##########"}) {}
    // Runs neighbour collection alone for one agent. The desired velocity is written after the
    // step, so it is the value the collection sees, and the grid is then rebuilt from the
    // positions the step left. The returned reference points into the crowd's agent array, and a
    // later call for the same agent overwrites its list.
    const CrowdMember& Collect(CrowdHandle h, const Vector3f& desired)
    {
        world.Step();
        CrowdMember& agent = world.crowd.GetAgentAt(int(GetCrowdHandleSlot(h)));
        agent.desiredVelocity = desired;
        world.crowd.UpdateNeighbourGrid();
        CrowdUpdateContext context{};
        context.grid = &world.crowd.GetNeighbourGrid();
        // The address of slot 0 serves as the base of the array, so agents are found by slot
        // number.
        context.agents = &world.crowd.GetAgentAt(0);
        context.horizon = world.crowd.m_PredictionHorizon;
        world.crowd.CollectNeighbours(agent, context);
        return agent;
    }
    CrowdWorld world;
};

TEST_F(NeighbourCollection, ANeighbourBehindAMovingAgentIsLeftOutBehindAStandingOneItCounts)
{
    const uint8_t avoid = kCrowdObstacleAvoidance;
    const CrowdHandle h = world.Add(4, 2, Params(0.5f, avoid));
    world.Add(2, 2, Params(0.5f, avoid));  // 2 m behind: more than the radii sum
    EXPECT_EQ(Collect(h, Vector3f(1, 0, 0)).neighbourCount, 0);
    // At 0.05 m/s the agent counts as standing, so there is no behind and the same neighbour is
    // listed.
    EXPECT_EQ(Collect(h, Vector3f(0.05f, 0, 0)).neighbourCount, 1);
}

// Equal importance is enough to be listed: the agent with 80 sees neither of the others, while one
// with 20 sees both the 80 and its peer with 20.
TEST_F(NeighbourCollection, OnlyNeighboursAtLeastAsImportantAreListed)
{
    const uint8_t avoid = kCrowdObstacleAvoidance;
    const CrowdHandle important = world.Add(4, 2, Params(0.5f, avoid, 80));
    const CrowdHandle minor = world.Add(5, 2, Params(0.5f, avoid, 20));
    const CrowdHandle peer = world.Add(4, 3, Params(0.5f, avoid, 20));
    const CrowdMember& a = Collect(important, Vector3f(0, 0, 0));
    EXPECT_EQ(a.neighbourCount, 0);
    const CrowdMember& b = Collect(minor, Vector3f(0, 0, 0));
    ASSERT_EQ(b.neighbourCount, 2);
    // The important agent is 1 m away and the peer diagonally 1.41 m, which gives the order.
    EXPECT_EQ(b.neighbours[0].handle, important) << "nearer first";
    EXPECT_EQ(b.neighbours[1].handle, peer);
    EXPECT_LE(b.neighbours[0].ranking, b.neighbours[1].ranking);
}

// A flat 4 m tile and beside it one tilted up by 30 degrees about z: a neighbour on the
// tilted tile is a capsule along its own up axis, one on the flat tile a circle.
TEST(AvoidanceShapes, AgentsOnTilesOfDifferentRotationsSeeCapsules)
{
    std::vector<uint8_t> flat = navtest::WriteNavTile(navtest::QuadTile(0, 0, 4.0f, 4));
    std::vector<uint8_t> tilted = navtest::WriteNavTile(navtest::QuadTile(0, 0, 4.0f, 4));
    NavMesh store;
    // A quaternion takes half the angle, so 30 degrees of tilt need 15 here, turned into radians
    // by 57.29578 degrees per radian.
    const float half = 15.0f / 57.29578f;
    const int32_t flatSurface = store.AddSurface(1, navtest::SettingsForTileWidth(4.0f), Vector3f(0, 0, 0), Quaternionf::identity);
    const int32_t tiltedSurface =
        store.AddSurface(1, navtest::SettingsForTileWidth(4.0f), Vector3f(4, 0, 0), Quaternionf(0.0f, 0.0f, sinf(half), cosf(half)));
    ASSERT_EQ(store.AddTile(flat.data(), int32_t(flat.size()), 0, flatSurface, nullptr), kNavMeshSuccess);
    ASSERT_EQ(store.AddTile(tilted.data(), int32_t(tilted.size()), 0, tiltedSurface, nullptr), kNavMeshSuccess);
    CrowdSimulation crowd;
    crowd.Init(4);
    crowd.InitQueries(&store, nullptr, 4096);
    const CrowdHandle self = crowd.AddAgent(Vector3f(3.5f, 0, 2), 0xFFFFFFFFu, -1, Params());
    // Half a metre up the slope from the shared edge at x = 4: 0.433 m along x and 0.25 m up.
    const CrowdHandle across = crowd.AddAgent(Vector3f(4.0f + 0.5f * cosf(2 * half), 0.5f * sinf(2 * half), 2), 0xFFFFFFFFu, -1, Params());
    const CrowdHandle beside = crowd.AddAgent(Vector3f(2.5f, 0, 2), 0xFFFFFFFFu, -1, Params());
    ASSERT_NE(across, 0u);
    auto rotationOf = [&](CrowdHandle h) { return store.GetTileForRef(crowd.GetAgent(h)->corridor.GetFirstPolygon())->rotation; };
    // The cases below mean nothing unless the agents really landed on tiles of different rotation,
    // so this is asserted first.
    ASSERT_NE(rotationOf(across).z, rotationOf(self).z) << "placed on the tilted tile";
    ASSERT_EQ(rotationOf(beside).z, rotationOf(self).z);

    CrowdMember& agent = crowd.GetAgentAt(int(GetCrowdHandleSlot(self)));
    // The snapshots are indexed by slot, so they cover the whole capacity, including slots without
    // an agent.
    std::vector<Vector3f> positions, velocities(size_t(crowd.GetAgentCapacity()), Vector3f(0, 0, 0));
    for (int slot = 0; slot < crowd.GetAgentCapacity(); ++slot)
        positions.push_back(crowd.GetAgentAt(slot).position);
    CrowdUpdateContext context{};
    context.agents = &crowd.GetAgentAt(0);
    context.snapshotPositions = positions.data();
    context.snapshotVelocities = velocities.data();
    AvoidanceSolver solver;
    const struct
    {
        CrowdHandle neighbour;
        int circles;
        int thickSegments;
    } cases[] = {
        {beside, 1, 0},
        {across, 2, 1},  // the tilted spine cuts the height band in two section centres
    };
    for (const auto& c : cases)
    {
        // The neighbour is written in by hand, which keeps the grid and the ranking out of this
        // test.
        agent.neighbours[0] = CrowdNeighbour{c.neighbour, 0.0f};
        agent.neighbourCount = 1;
        // Gathering starts the solver afresh: the second case expects 2 circles, not 3, although
        // the same solver is used.
        CrowdSimulation::GatherAvoidanceShapes(solver, int(GetCrowdHandleSlot(self)), context, store);
        EXPECT_EQ(solver.GetCircleCount(), c.circles) << c.neighbour;
        EXPECT_EQ(solver.GetThickSegmentCount(), c.thickSegments) << c.neighbour;
    }
}
}  // namespace crowd_avoidance_tests

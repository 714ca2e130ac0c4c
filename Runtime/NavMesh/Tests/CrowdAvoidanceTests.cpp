// Local avoidance: the neighbour grid, neighbour collection and the velocity solver.
#include <gtest/gtest.h>

#include <math.h>

#include <algorithm>

#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/NavMesh/Crowd/Avoidance.h"
#include "Runtime/NavMesh/Tests/CrowdTestSupport.h"

namespace crowd_avoidance_tests
{
using crowd_test::CrowdWorld;
using crowd_test::Params;

AvoidanceSettings Set(uint8_t divisions, uint8_t rings, uint8_t depth)
{
    AvoidanceSettings s = kDefaultAvoidanceSettings;
    s.sampleDivisions = divisions;
    s.sampleRings = rings;
    s.refinementDepth = depth;
    return s;
}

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
    EXPECT_EQ(solver.SolveVelocity(Vector3f(0, 0, 0), desired, Set(7, 3, 3), Magnitude(desired), 2.0f), desired);
    EXPECT_EQ(solver.GetScoredSampleCount(), 0);
}

TEST(AvoidanceSolver, TheLowestSetScoresAtMostElevenCandidatesStartingWithTheDesiredVelocity)
{
    AvoidanceSolver solver;
    IdentitySolver(solver).AddCircle(Vector3f(10, 0, 0), Vector3f(0, 0, 0), 0.5f, 1.0f);
    const Vector3f desired(0.0f, 0.0f, 1.5f);
    solver.SolveVelocity(Vector3f(0, 0, 0), desired, Set(5, 2, 1), 1.5f, 2.0f);
    EXPECT_GE(solver.GetScoredSampleCount(), 1);
    EXPECT_LE(solver.GetScoredSampleCount(), 11);
    EXPECT_EQ(solver.GetFirstScoredSample().x, desired.x);
    EXPECT_EQ(solver.GetFirstScoredSample().y, desired.z);

    // Depth 0: the centre of the pattern, without sampling.
    const Vector3f centre = solver.SolveVelocity(Vector3f(0, 0, 0), desired, Set(5, 2, 0), 1.5f, 2.0f);
    EXPECT_EQ(solver.GetScoredSampleCount(), 0);
    EXPECT_FLOAT_EQ(centre.z, 0.7f * 1.5f);
    EXPECT_FLOAT_EQ(centre.x, 0.04f * 1.5f);
}

TEST(AvoidanceSolver, AnAgentHeadingIntoACircleTakesAVelocityThatMissesItWithinTheHorizon)
{
    AvoidanceSolver solver;
    IdentitySolver(solver).AddCircle(Vector3f(0, 0, 2), Vector3f(0, 0, 0), 0.5f, 1.0f);
    const Vector3f result = solver.SolveVelocity(Vector3f(0, 0, 1), Vector3f(0, 0, 1), Set(7, 3, 3), 1.0f, 2.0f);
    EXPECT_EQ(result.y, 0.0f);
    float t0 = 0, t1 = 0;
    const bool hits = AvoidanceSolver::SweepCircle(Vector2f(result.x, result.z), Vector2f(0, 2), 1.0f, t0, t1);
    EXPECT_TRUE(!hits || t0 >= 2.0f) << "straight on it would hit after 1 s: " << result.x << " " << result.z;
    EXPECT_GT(result.z, 0.0f) << "still forward";
}

TEST(AvoidanceSolver, ANearWallIsPushedBackAndOneFacingAwayIsIgnored)
{
    AvoidanceSolver solver;
    IdentitySolver(solver).AddSegment(Vector3f(-1, 0, 0.01f), Vector3f(1, 0, 0.01f));
    ASSERT_EQ(solver.GetSegmentCount(), 1);
    EXPECT_FLOAT_EQ(solver.GetSegmentStart(0).y, 0.025f);
    EXPECT_FLOAT_EQ(solver.GetSegmentEnd(0).y, 0.025f);

    IdentitySolver(solver).AddSegment(Vector3f(-1, 0, 1), Vector3f(1, 0, 1));
    EXPECT_EQ(solver.GetSegmentCount(), 1) << "front side towards the agent";
    IdentitySolver(solver).AddSegment(Vector3f(1, 0, 1), Vector3f(-1, 0, 1));
    EXPECT_EQ(solver.GetSegmentCount(), 0) << "its back faces the agent";
}

TEST(AvoidanceSolver, SweepCircleGivesEntryAndExitTimes)
{
    float t0 = 0, t1 = 0;
    ASSERT_TRUE(AvoidanceSolver::SweepCircle(Vector2f(1, 0), Vector2f(3, 0), 1.0f, t0, t1));
    EXPECT_FLOAT_EQ(t0, 2.0f);
    EXPECT_FLOAT_EQ(t1, 4.0f);
    EXPECT_FALSE(AvoidanceSolver::SweepCircle(Vector2f(1, 0), Vector2f(3, 2), 1.0f, t0, t1)) << "passes beside";
    EXPECT_FALSE(AvoidanceSolver::SweepCircle(Vector2f(0.001f, 0), Vector2f(3, 0), 1.0f, t0, t1)) << "too slow to count";
}

TEST(NeighbourGrid, OneCellGivesItsHandlesOnceALargerRangeEachHandleOnce)
{
    NeighbourGrid grid;
    grid.Init(64);
    EXPECT_EQ(grid.GetBucketCount(), 32);
    const CrowdHandle a = MakeCrowdHandle(kCrowdHandleAgent, 0, 1);
    const CrowdHandle b = MakeCrowdHandle(kCrowdHandleAgent, 1, 1);
    const CrowdHandle c = MakeCrowdHandle(kCrowdHandleObstacle, 0, 1);
    grid.AddItem(a, 0.2f, 0.2f, 0.8f, 0.8f);
    grid.AddItem(b, 0.5f, 0.5f, 2.5f, 1.5f);  // six cells
    grid.AddItem(c, 5.2f, 5.2f, 5.4f, 5.4f);
    EXPECT_EQ(grid.GetItemCount(), 8);

    CrowdHandle out[16];
    int n = grid.CollectItems(0.1f, 0.1f, 0.9f, 0.9f, out, 16);
    ASSERT_EQ(n, 2);
    EXPECT_TRUE(std::find(out, out + n, a) != out + n);
    EXPECT_TRUE(std::find(out, out + n, b) != out + n);

    n = grid.CollectItems(-3.0f, -3.0f, 8.0f, 8.0f, out, 16);
    ASSERT_EQ(n, 3);
    std::sort(out, out + n);
    EXPECT_TRUE(std::adjacent_find(out, out + n) == out + n) << "each once";
    n = grid.CollectItems(-3.0f, -3.0f, 8.0f, 8.0f, out, 2);
    EXPECT_EQ(n, 2) << "the capacity stops the walk";

    // A full grid leaves the rest out.
    NeighbourGrid small;
    small.Init(3);
    small.AddItem(b, 0.5f, 0.5f, 2.5f, 1.5f);
    EXPECT_EQ(small.GetItemCount(), 3);
    small.Clear();
    EXPECT_EQ(small.CollectItems(0, 0, 1, 1, out, 16), 0);
}

// Neighbours as phase 2 collects them, after one step placed everyone in the grid.
class NeighbourCollection : public ::testing::Test
{
protected:
    NeighbourCollection() : world({"##########", "##########", "##########", "##########", "##########"}) {}
    const CrowdMember& Collect(CrowdHandle h, const Vector3f& desired)
    {
        world.Step();
        CrowdMember& agent = world.crowd.GetAgentAt(int(GetCrowdHandleSlot(h)));
        agent.desiredVelocity = desired;
        world.crowd.UpdateNeighbourGrid();
        CrowdUpdateContext context{};
        context.grid = &world.crowd.GetNeighbourGrid();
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
    EXPECT_EQ(Collect(h, Vector3f(0.05f, 0, 0)).neighbourCount, 1);
}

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
    EXPECT_EQ(b.neighbours[0].handle, important) << "nearer first";
    EXPECT_EQ(b.neighbours[1].handle, peer);
    EXPECT_LE(b.neighbours[0].ranking, b.neighbours[1].ranking);
}
}  // namespace crowd_avoidance_tests

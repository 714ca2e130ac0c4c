// The crowd step: slicing, path validation and repair, separation and collision
// relaxation, braking, off-mesh link traversal, and results that do not depend on the
// worker count.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/NavMesh/Tests/CrowdTestSupport.h"

namespace crowd_step_tests
{
using crowd_test::CrowdWorld;
using crowd_test::Params;

// Without kCrowdAutoRepath and obstacle avoidance, a changed path comes from the step's own repair
// and not from a new request or from neighbours.
constexpr uint8_t kNoRepath = kCrowdAutoBraking | kCrowdAutoTraverseOffMeshLink;
constexpr uint8_t kAvoiding = kCrowdObstacleAvoidance | kCrowdAutoBraking | kCrowdAutoRepath | kCrowdAutoTraverseOffMeshLink;

// The figures fit one slice for every ten agents, rounded up, but at most four for each thread
// with the caller counted in. 25 agents give 3 slices; 1000 agents give 4 * 4 = 16 with three
// workers and 2 * 4 = 8 with one. Without workers everything is one slice.
TEST(CrowdStep, SlicesFollowTheWorkersAndTheAgentCount)
{
    EXPECT_EQ(CrowdSimulation::GetJobGroupCount(0, 100), 1);
    EXPECT_EQ(CrowdSimulation::GetJobGroupCount(3, 25), 3);
    EXPECT_EQ(CrowdSimulation::GetJobGroupCount(3, 1000), 16);
    EXPECT_EQ(CrowdSimulation::GetJobGroupCount(1, 1000), 8);
    EXPECT_EQ(CrowdSimulation::GetJobGroupCount(7, 10), 1);
    int32_t counts[16];
    // The slices have to add up to all the agents: 8 + 8 + 9 = 25, the odd one going to the last.
    CrowdSimulation::SplitJobGroups(3, 25, counts);
    EXPECT_EQ(counts[0], 8);
    EXPECT_EQ(counts[1], 8);
    EXPECT_EQ(counts[2], 9);
}

// True if the path passes through the polygon, wherever in the path it is.
bool Holds(const std::vector<PolygonRef>& path, PolygonRef ref) { return std::find(path.begin(), path.end(), ref) != path.end(); }

TEST(CrowdStep, AnAgentWhoseFirstPolygonIsExcludedMovesOntoTheNearestUsableOne)
{
    // Cell 0 has area 1, cell 1 is a hole and cell 2 has area 0. From x = 0.99 the nearest point
    // of cell 2 is its edge at x = 2, which is where the agent must end up after one step.
    CrowdWorld world({"1.#"});
    const CrowdHandle h = world.AddAt(Vector3f(0.99f, 0.0f, 0.5f), Params(0.5f, kNoRepath));
    ASSERT_EQ(world.Agent(h).corridor.GetFirstPolygon(), world.grid.At(0, 0));
    world.crowd.UpdateAgentFilter(h, 1u, -1);  // area 1 no longer walkable
    world.Step();
    EXPECT_EQ(world.Agent(h).corridor.GetFirstPolygon(), world.grid.At(2, 0));
    EXPECT_FLOAT_EQ(world.Agent(h).position.x, 2.0f);
    EXPECT_EQ(world.Agent(h).state, kCrowdAgentIdle);
}

TEST(CrowdStep, ABlockedPolygonAheadIsRepairedAroundOrTheAgentHeadsForTheNearestPolygonOfItsTarget)
{
    // In the first row only cell 4 becomes blocked, and the path can go round it through the
    // second row. In the other the target's own cell is blocked too, so the path has to end in the
    // nearest usable one, (9, 1) beside it.
    struct Case
    {
        const char* row0;
        bool detour;  // else the path ends next to the target
    } cases[] = {{"####1#####", true}, {"####111111", false}};
    for (const Case& c : cases)
    {
        CrowdWorld world({c.row0, "##########"});
        const CrowdHandle h = world.Add(0, 0, Params(0.5f, kNoRepath));
        ASSERT_TRUE(world.crowd.RequestDestination(h, world.grid.Point(9, 0)));
        // The path is planned while area 1 is still allowed, so it runs straight through cell (4,
        // 0). The assertions make sure of that before the filter changes.
        world.Step();
        ASSERT_EQ(world.Agent(h).corridor.GetLastPolygon(), world.grid.At(9, 0)) << c.row0;
        ASSERT_TRUE(Holds(world.Path(h), world.grid.At(4, 0))) << c.row0;
        // Mask 1 leaves area 0 as the only walkable one, which takes cell (4, 0) out from under
        // the existing path. A single step must then repair it.
        world.crowd.UpdateAgentFilter(h, 1u, -1);
        world.Step();
        const std::vector<PolygonRef> path = world.Path(h);
        EXPECT_FALSE(Holds(path, world.grid.At(4, 0))) << c.row0;
        EXPECT_TRUE(world.Agent(h).corridor.IsValid()) << c.row0;
        if (c.detour)
        {
            EXPECT_EQ(path.back(), world.grid.At(9, 0)) << c.row0;
            EXPECT_TRUE(Holds(path, world.grid.At(4, 1))) << c.row0;
        }
        else
            EXPECT_EQ(path.back(), world.grid.At(9, 1)) << c.row0;
    }
}

// Two agents at the same point have no direction between them to push along. The step has to pick
// opposite sides for them, or they would stay on top of each other; the first goes to -z and the
// second by the same amount to +z.
TEST(CrowdStep, TwoEqualAgentsAtOneSpotMoveApartSidewaysInOppositeDirections)
{
    CrowdWorld world({"##########", "##########", "##########", "##########", "##########"});
    const CrowdHandle a = world.Add(1, 2, Params(0.5f, kAvoiding));
    const CrowdHandle b = world.Add(1, 2, Params(0.5f, kAvoiding));
    const float z = world.Agent(a).position.z;
    world.crowd.RequestDestination(a, world.grid.Point(9, 2));
    world.crowd.RequestDestination(b, world.grid.Point(9, 2));
    world.Step();
    const float za = world.Agent(a).position.z - z, zb = world.Agent(b).position.z - z;
    EXPECT_LT(za, 0.0f);
    EXPECT_GT(zb, 0.0f);
    EXPECT_FLOAT_EQ(za, -zb);
}

TEST(CrowdStep, AMoreImportantAgentIsPushedNeitherBySeparationNorByRelaxation)
{
    CrowdWorld world({"##########", "##########", "##########", "##########", "##########"});
    const CrowdHandle important = world.AddAt(Vector3f(3.5f, 0, 2.5f), Params(0.5f, kAvoiding, 90));
    // Placed 0.3 m from the other although the radii add up to 1 m, so both separation and
    // relaxation have an overlap to resolve.
    const CrowdHandle minor = world.AddAt(Vector3f(3.8f, 0, 2.5f), Params(0.5f, kAvoiding, 10));
    world.crowd.RequestDestination(important, world.grid.Point(9, 2));
    world.crowd.RequestDestination(minor, world.grid.Point(9, 2));
    // One step first, so that both have their paths before anything is measured.
    world.Step();
    const Vector3f start = world.Agent(important).position;
    const float gap = world.Agent(minor).position.x - start.x;
    for (int i = 0; i < 5; ++i)
    {
        const Vector3f before = world.Agent(important).position;
        const Vector3f velocity = world.Agent(important).velocity;
        // The position and velocity above are copies, as this step changes the agent itself. In
        // 1/30 s its own velocity carries it velocity.z / 30 sideways, and a difference beyond the
        // tolerance would be a push from the minor agent.
        world.Step();
        const Vector3f moved = world.Agent(important).position - before;
        // Only its own integration moved it: no sideways push.
        EXPECT_NEAR(moved.z, velocity.z / 30.0f, 1e-5f);
    }
    EXPECT_GT(world.Agent(minor).position.x - world.Agent(important).position.x, gap) << "the minor one gave way";
}

TEST(CrowdStep, BrakingSnapsAnAgentThatWouldPassItsEndOntoIt)
{
    CrowdWorld world({"##########"});
    const CrowdHandle h = world.AddAt(Vector3f(0.5f, 0, 0.5f));
    ASSERT_TRUE(world.crowd.RequestDestination(h, Vector3f(0.6f, 0, 0.5f)));
    EXPECT_EQ(world.crowd.GetQueuedCount(), 0) << "same polygon: no search";
    // Set directly so the agent need not accelerate first. At 3 m/s a step of 1/30 s covers 0.1 m,
    // the whole way from 0.5 to 0.6, so it is placed on its end and its velocity becomes exactly
    // zero.
    world.crowd.GetAgentAt(int(GetCrowdHandleSlot(h))).velocity = Vector3f(3.0f, 0, 0);
    world.Step();
    EXPECT_FLOAT_EQ(world.Agent(h).position.x, 0.6f);
    EXPECT_EQ(world.Agent(h).velocity, Vector3f(0, 0, 0));
}

// A row of cells with a gap spanned by a point connection of length `length`.
class LinkWorld
{
public:
    // The link runs from the middle of cell 1 over gapCells metres. For 10 there are two cells,
    // nine holes and three cells: it starts at 1.5, lands at 11.5 in the first cell behind the
    // gap, and `end` lies in the last cell, 13.
    explicit LinkWorld(int gapCells) : world({std::string("##") + std::string(size_t(gapCells - 1), '.') + "###"}, 4)
    {
        OffMeshRecordParams p{};
        p.start = Vector3f(1.5f, 0, 0.5f);
        p.end = Vector3f(1.5f + float(gapCells), 0, 0.5f);
        p.up = Vector3f(0, 1, 0);
        p.costModifier = -1;
        p.direction = kOffMeshBidirectional;
        p.flags = 1;
        link = world.grid.test.store.AddOffMeshConnection(p, 0.5f, 1.0f);
        world.crowd.InitQueries(&world.grid.test.store, nullptr, 4096);
        end = world.grid.Point(gapCells + 3, 0);
    }
    CrowdWorld world;
    PolygonRef link = 0;
    Vector3f end;
};

TEST(CrowdStep, ALinkOfTenMetresHasARampOfAQuarterOfTwoAndAHalfRadiiAndFourMetresASecond)
{
    LinkWorld links(10);
    ASSERT_NE(links.link, 0u);
    CrowdWorld& world = links.world;
    const CrowdHandle h = world.Add(0, 0, Params(0.5f, kNoRepath, 49, 2.0f));
    ASSERT_TRUE(world.crowd.RequestDestination(h, links.end));
    const float dt = 1.0f / 30.0f;
    int steps = 0;
    // The step count bounds the walk to the link to 4 s, so a missed link fails the assertion
    // below instead of looping for ever.
    while (world.Agent(h).state != kCrowdAgentOnOffMeshLink && steps++ < 120)
        world.Step(1, dt);
    ASSERT_EQ(world.Agent(h).state, kCrowdAgentOnOffMeshLink);
    // A reference to the live record: its travelled distance changes with each step below, so the
    // previous value is kept in a variable of its own.
    const CrowdLinkTraversal& link = *world.crowd.GetAgentLinkTraversal(h);
    EXPECT_EQ(link.linkRef, links.link);
    EXPECT_NEAR(link.length, 10.0f, 1e-4f);
    // Over the first 1.125 m the agent is led from where it left the mesh to the link's start. The
    // remaining 10 - 1.125 = 8.875 m cover the link from end to end, so at 5.5625 m travelled it
    // is exactly halfway across.
    const float ramp = 1.125f;
    float travelled = link.travelled;
    // The step that puts the agent on the link already moves it by 4 m/s times dt, about 0.133 m.
    EXPECT_FLOAT_EQ(travelled, 4.0f * dt);
    while (world.Agent(h).state == kCrowdAgentOnOffMeshLink)
    {
        const Vector3f p = world.Agent(h).position;
        if (travelled < ramp)
        {
            const Vector3f expected = link.startPosition + (link.linkStart - link.startPosition) * (travelled / ramp);
            EXPECT_NEAR(p.x, expected.x, 1e-4f);
        }
        else
            EXPECT_NEAR(p.x, link.linkStart.x + (link.linkEnd.x - link.linkStart.x) * ((travelled - ramp) / (10.0f - ramp)), 1e-4f);
        world.Step(1, dt);
        // The last step takes the agent off the link, so its record is compared only while the
        // traversal lasts.
        if (world.Agent(h).state == kCrowdAgentOnOffMeshLink)
        {
            EXPECT_NEAR(link.travelled - travelled, 4.0f * dt, 1e-5f);
            travelled = link.travelled;
        }
    }
    EXPECT_EQ(world.Agent(h).state, kCrowdAgentWalking);
    EXPECT_FALSE(world.crowd.IsLinkInUse(links.link));
    // Three seconds to walk the last 2 m, from the landing point to the destination.
    world.Step(90, dt);
    EXPECT_NEAR(world.Agent(h).position.x, links.end.x, 0.01f);
}

// A link carries one agent at a time. The first starts in the cell where the link begins and the
// second one cell behind, so the second arrives while the link is still taken.
TEST(CrowdStep, ASecondAgentAtABusyLinkWaitsAndGoesOnTheStepAfterItIsReleased)
{
    LinkWorld links(4);
    CrowdWorld& world = links.world;
    const CrowdHandle first = world.Add(1, 0, Params(0.3f, kNoRepath, 49, 2.0f));
    const CrowdHandle second = world.Add(0, 0, Params(0.3f, kNoRepath, 49, 2.0f));
    world.crowd.RequestDestination(first, links.end);
    world.crowd.RequestDestination(second, links.end);
    bool waited = false, released = false;
    for (int i = 0; i < 300 && !released; ++i)
    {
        // Noted before the step, so that the very step in which the first agent leaves the link
        // can be recognised.
        const uint8_t firstBefore = world.Agent(first).state;
        world.Step();
        waited = waited || world.Agent(second).state == kCrowdAgentWaitingForLink;
        if (firstBefore == kCrowdAgentOnOffMeshLink && world.Agent(first).state == kCrowdAgentWalking)
        {
            ASSERT_TRUE(waited) << "the second reached the busy link meanwhile";
            // In the step of the release the second agent still waits; it gets the link in the
            // next step, not in the same one.
            EXPECT_EQ(world.Agent(second).state, kCrowdAgentWaitingForLink);
            world.Step();
            EXPECT_EQ(world.Agent(second).state, kCrowdAgentOnOffMeshLink);
            released = true;
        }
    }
    // The checks in the loop run only if a release is seen, so without this a link that is never
    // released would pass unnoticed.
    EXPECT_TRUE(released);
}

// The same scene, stepped with the job system at different worker counts (none: inline).
std::vector<float> RunScene()
{
    // Twelve rows of sixteen cells with a hole of two cells in row 5, between the starting block
    // and the destinations.
    std::vector<std::string> rows(12, std::string(16, '#'));
    rows[5] = "#######..#######";
    CrowdWorld world(rows, 4);
    std::vector<CrowdHandle> agents;
    // 100 agents: 10 slices with 7 workers, 8 with one, 1 inline.
    for (int i = 0; i < 100; ++i)
    {
        // A block of ten by ten, 0.7 m and 0.8 m apart, so bodies of 0.6 m diameter do not overlap
        // at the start. The crowd begins with room for 4 agents and has to grow several times
        // here.
        const CrowdHandle h = world.AddAt(Vector3f(0.5f + float(i % 10) * 0.7f, 0, 0.5f + float(i / 10) * 0.8f), Params(0.3f, kAvoiding));
        agents.push_back(h);
        world.crowd.RequestDestination(h, Vector3f(15.0f - float(i % 5), 0, 11.0f - float(i % 7)));
    }
    world.Step(90);
    // Guards the comparison: a crowd that never moved would give equal results for every worker
    // count too.
    EXPECT_GT(world.Agent(agents[0]).position.x, 3.0f) << "the crowd moved";
    std::vector<float> out;
    for (CrowdHandle h : agents)
    {
        const CrowdMember& a = world.Agent(h);
        out.insert(out.end(), {a.position.x, a.position.y, a.position.z, a.velocity.x, a.velocity.z});
    }
    return out;
}

TEST(CrowdStep, ResultsAreBitIdenticalForZeroOneAndSevenWorkers)
{
    // With a job system already running, the first scene would not be stepped inline, and starting
    // another below would clash with it.
    if (GetJobQueue() != nullptr)
        GTEST_SKIP() << "a job system runs already";
    const std::vector<float> inline0 = RunScene();
    for (int workers : {1, 7})
    {
        InitializeJobSystem(workers);
        const std::vector<float> threaded = RunScene();
        // Shut down before the assertion, which leaves the test when it fails and would otherwise
        // leave the workers running for the tests after it.
        ShutdownJobSystem();
        ASSERT_EQ(threaded.size(), inline0.size());
        // Compares bits, not values, so even a 0 against a -0 counts as a difference. Slices must
        // therefore not depend on the order in which they finish.
        EXPECT_EQ(memcmp(threaded.data(), inline0.data(), inline0.size() * sizeof(float)), 0) << workers << " workers";
    }
}
}  // namespace crowd_step_tests

// The NavMeshAgent component: its serialized form, clamps, crowd membership, the
// parameters it hands the crowd, turning towards its velocity and following transforms.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/NavMesh/Components/NavMeshAgent.h"
#include "Runtime/NavMesh/Crowd/CrowdSimulation.h"
#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace nav_mesh_agent_tests
{
using navigation_test::LogRecorder;
using navigation_test::NavigationFixture;

const char* const kNoMesh = "Failed to create agent because there is no valid NavMesh";
const char* const kTooFar = "Failed to create agent because it is not close enough to the NavMesh";

class NavMeshAgentTest : public NavigationFixture
{
protected:
    NavMeshAgent* Agent(GameObject* o) { return o->QueryComponent<NavMeshAgent>(); }
    Transform* TransformOf(GameObject* o) { return o->QueryComponent<Transform>(); }
    // A 4 m square of 4 cells at the origin.
    void LoadFloor() { ASSERT_NE(Manager().LoadData(*MakeData({QuadTileBytes(0, 0, 4)})), 0); }
    // The position is set before the component is added, because adding it already makes the agent
    // try to join the crowd at the place where the object stands. The other order would make the
    // attempt from the object's initial position.
    GameObject* AgentAt(const Vector3f& position)
    {
        GameObject* o = MakeGameObject("Agent");
        TransformOf(o)->SetPosition(position);
        AddComponentByName(*o, "NavMeshAgent");
        return o;
    }
    // Looks the record up by handle on each call, so a test sees the current one and keeps no
    // pointer across changes. Tests first make sure that the handle is not 0.
    const CrowdMember* Member(NavMeshAgent* agent) { return Manager().GetCrowd()->GetAgent(agent->GetAgentHandle()); }
    // For a turn about y the quaternion holds y = sin(a / 2) and w = cos(a / 2). A turn of 90
    // degrees has y = w = 0.7071, the arctangent gives 45 degrees, and doubling restores 90;
    // 57.29578 converts radians to degrees.
    static float Yaw(const Quaternionf& q) { return 2.0f * atan2f(q.y, q.w) * 57.29578f; }
};

TEST_F(NavMeshAgentTest, TheStreamFollowsTheSerializedOrderNotTheDeclarationOrder)
{
    GameObject* o = MakeGameObject("A", "NavMeshAgent");
    NavMeshAgent* agent = Agent(o);
    const std::string tree = DumpTypeTree(serializetest::TreeOf(*agent)).c_str();
    // Drops what the base classes contribute and keeps everything from the agent's first field to
    // the end, so an extra field at the end would also fail the comparison.
    const std::string own = tree.substr(tree.find("  int m_AgentTypeID"));
    EXPECT_EQ(own,
              "  int m_AgentTypeID size=4 flags=0x0\n"
              "  float m_Radius size=4 flags=0x0\n"
              "  float m_Speed size=4 flags=0x0\n"
              "  float m_Acceleration size=4 flags=0x0\n"
              "  int avoidancePriority size=4 flags=0x0\n"
              "  float m_AngularSpeed size=4 flags=0x0\n"
              "  float m_StoppingDistance size=4 flags=0x0\n"
              "  bool m_AutoTraverseOffMeshLink size=1 flags=0x0\n"
              "  bool m_AutoBraking size=1 flags=0x0\n"
              "  bool m_AutoRepath size=1 flags=0x4000\n"
              "  float m_Height size=4 flags=0x0\n"
              "  float m_BaseOffset size=4 flags=0x0\n"
              "  unsigned int m_WalkableMask size=4 flags=0x0\n"
              "  int m_ObstacleAvoidanceType size=4 flags=0x0\n");

    // The numbers differ from one another, so two fields swapped in the stream would change the
    // bytes. The three flags are false, true, false, which exposes an exchange of the middle one
    // with a neighbour.
    agent->m_AgentTypeID = 7;
    agent->m_Radius = 0.25f;
    agent->m_Speed = 2.0f;
    agent->m_Acceleration = 3.0f;
    agent->m_AvoidancePriority = 11;
    agent->m_AngularSpeed = 90.0f;
    agent->m_StoppingDistance = 0.5f;
    agent->m_AutoTraverseOffMeshLink = false;
    agent->m_AutoBraking = true;
    agent->m_AutoRepath = false;
    agent->m_Height = 1.5f;
    agent->m_BaseOffset = 0.1f;
    agent->m_WalkableMask = 0x5u;
    agent->m_ObstacleAvoidanceType = 2;
    const std::vector<uint8_t> bytes = serializetest::WriteObject(*agent);
    std::vector<uint8_t> expected;
    // Appends the raw memory of a value, so the expected stream is in the byte order of the
    // machine running the test.
    auto put = [&](const void* p, size_t n) { expected.insert(expected.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
    const int32_t i7 = 7, i11 = 11, i2 = 2;
    const float f[] = {0.25f, 2.0f, 3.0f}, g[] = {90.0f, 0.5f}, h[] = {1.5f, 0.1f};
    // Three one-byte flags would leave the following float at an odd offset; the fourth byte pads
    // them to 4.
    const uint8_t flags[] = {0, 1, 0, 0};  // three bools and the alignment
    const uint32_t mask = 5;
    put(&i7, 4);
    put(f, 12);
    put(&i11, 4);
    put(g, 8);
    put(flags, 4);
    put(h, 8);
    put(&mask, 4);
    put(&i2, 4);
    // The agent's part is 4 + 12 + 4 + 8 + 4 + 8 + 4 + 4 = 48 bytes. The size is checked first
    // because stepping back 48 bytes from the end of a shorter buffer would be invalid.
    ASSERT_GE(bytes.size(), expected.size());
    // Only the tail is compared, as the fields of the base classes come before it.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - long(expected.size()), bytes.end()), expected);

    // Reads into a second, freshly made agent, so the values must come from the bytes and not from
    // the object that wrote them.
    NavMeshAgent* read = Agent(MakeGameObject("B", "NavMeshAgent"));
    ASSERT_TRUE(serializetest::ReadObject(*read, bytes));
    EXPECT_EQ(read->m_AgentTypeID, 7);
    EXPECT_EQ(read->m_AvoidancePriority, 11);
    EXPECT_EQ(read->m_BaseOffset, 0.1f);
    EXPECT_EQ(read->m_ObstacleAvoidanceType, 2);
    EXPECT_FALSE(read->m_AutoRepath);
}

TEST_F(NavMeshAgentTest, ParametersAreClampedAndHandedToTheCrowd)
{
    LoadFloor();
    GameObject* o = AgentAt(Vector3f(2, 0, 2));
    NavMeshAgent* agent = Agent(o);
    // Member() is dereferenced below, which needs an agent that really joined the crowd.
    ASSERT_NE(agent->GetAgentHandle(), 0u);
    // The crowd's priority runs the other way, as 99 minus the clamped value: 150 is cut to 99 and
    // becomes 0, -3 is raised to 0 and becomes 99, and 50 becomes 49. A radius of zero or NAN
    // becomes 1e-5, so it stays positive, and a speed is held between 0 and 1e15.
    struct Case
    {
        int32_t priority;
        float speed;
        float radius;
        int32_t clampedPriority;
        uint8_t crowdPriority;
        float clampedSpeed;
        float clampedRadius;
    } cases[] = {
        {150, -1.0f, 0.0f, 99, 0, 0.0f, 1e-5f},
        {-3, 1e20f, NAN, 0, 99, 1e15f, 1e-5f},
        {50, 3.5f, 0.5f, 50, 49, 3.5f, 0.5f},
    };
    for (const Case& c : cases)
    {
        agent->m_AvoidancePriority = c.priority;
        agent->m_Speed = c.speed;
        agent->m_Radius = c.radius;
        // The call does two things that are checked in turn: it writes the clamped values back
        // into the component's own fields, and it passes them on to the crowd record.
        agent->UpdateParameters();
        EXPECT_EQ(agent->m_AvoidancePriority, c.clampedPriority);
        EXPECT_EQ(agent->m_Speed, c.clampedSpeed);
        EXPECT_EQ(agent->m_Radius, c.clampedRadius);
        EXPECT_EQ(Member(agent)->params.priority, c.crowdPriority);
        EXPECT_EQ(Member(agent)->params.maxSpeed, c.clampedSpeed);
    }
    // NAN must not survive clamping: it ends as 0 here, just as the NAN radius above ended at its
    // lower limit.
    agent->m_AngularSpeed = NAN;
    agent->m_Acceleration = -2.0f;
    agent->m_Height = -1.0f;
    // Type 0 has to clear the avoidance flag in the crowd's parameters as well as set the type,
    // while the auto-braking flag stays on.
    agent->m_ObstacleAvoidanceType = 0;
    agent->UpdateParameters();
    EXPECT_EQ(agent->m_AngularSpeed, 0.0f);
    EXPECT_EQ(agent->m_Acceleration, 0.0f);
    EXPECT_EQ(agent->m_Height, 1e-5f);
    EXPECT_EQ(Member(agent)->params.updateFlags & kCrowdObstacleAvoidance, 0);
    EXPECT_EQ(Member(agent)->params.avoidanceType, 0);
    EXPECT_NE(Member(agent)->params.updateFlags & kCrowdAutoBraking, 0);
}

TEST_F(NavMeshAgentTest, WithoutDataTheAgentWarnsAndJoinsTheCrowdWhenDataLoads)
{
    LogRecorder log;
    GameObject* o = AgentAt(Vector3f(2, 0, 2));
    // The agent is registered with the manager (index 0) although it has no crowd handle. The two
    // use different marks for none: 0 for a handle, -1 for an index, because 0 is a valid index.
    EXPECT_EQ(log.Count(kNoMesh), 1);
    EXPECT_EQ(Agent(o)->GetAgentHandle(), 0u);
    EXPECT_EQ(Agent(o)->GetManagerIndex(), 0);
    // Nothing is called on the agent itself; loading data is enough to make the registered agent
    // join the crowd at its position.
    LoadFloor();
    EXPECT_NE(Agent(o)->GetAgentHandle(), 0u);
    EXPECT_FLOAT_EQ(Member(Agent(o))->position.x, 2.0f);
    EXPECT_EQ(Manager().GetCrowd()->GetAgentFilter(Agent(o)->GetAgentHandle())->areaCostFactors[2], m_Project->GetAreaCost(2));

    // Disabling undoes both steps, giving up the crowd handle and the place in the manager's list.
    Agent(o)->SetEnabled(false);
    EXPECT_EQ(Agent(o)->GetAgentHandle(), 0u);
    EXPECT_EQ(Agent(o)->GetManagerIndex(), -1);
}

TEST_F(NavMeshAgentTest, FarFromTheMeshTheAgentWarnsWithItsInstanceID)
{
    LoadFloor();
    LogRecorder log;
    // Data is loaded, but the point is 40 units above the floor, so the failure is one of distance
    // and has its own message.
    GameObject* o = AgentAt(Vector3f(2, 40, 2));
    const LogRecorder::Entry* entry = log.Find(kTooFar);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->instanceID, Agent(o)->GetInstanceID());
    EXPECT_EQ(Agent(o)->GetAgentHandle(), 0u);
    EXPECT_EQ(Agent(o)->GetManagerIndex(), 0) << "stays registered";
}

TEST_F(NavMeshAgentTest, TurningTowardsTheVelocityIsLimitedByTheAngularSpeedAndTheError)
{
    LoadFloor();
    GameObject* o = AgentAt(Vector3f(2, 0, 2));
    NavMeshAgent* agent = Agent(o);
    Transform* transform = TransformOf(o);
    // The record is fetched as writable so that the test can set the velocity directly, without
    // running the crowd.
    CrowdMember* member = Manager().GetCrowd()->GetAgent(agent->GetAgentHandle());
    // The first case is limited by rate: 12 degrees in 0.1 s is 120 degrees per second. At the
    // same rate the third could turn 120 degrees in its full second but stops at the error of 30,
    // and the fourth mirrors it to show the sign. The second shows a slower agent turning a little
    // less. The last has zero tolerance, so the yaw must remain exactly 0.
    struct Case
    {
        float errorDegrees;
        float speed;
        float dt;
        float turnDegrees;
        float tolerance;
    } cases[] = {
        {90.0f, 1.0f, 0.1f, 12.0f, 1e-3f},
        {90.0f, 0.1f, 0.1f, 9.9f, 0.01f},
        {30.0f, 1.0f, 1.0f, 30.0f, 1e-3f},
        {-30.0f, 1.0f, 1.0f, -30.0f, 1e-3f},
        {90.0f, 0.03f, 1.0f, 0.0f, 0.0f},  // s = 0.0009: no turn
    };
    for (const Case& c : cases)
    {
        // Starting each case from no rotation makes the yaw read afterwards equal to the turn
        // made.
        transform->SetRotation(Quaternionf::identity);
        const float a = c.errorDegrees / 57.29578f;
        // The angle is measured from +z towards +x, so 90 degrees gives a velocity along +x and
        // -30 degrees one that leans towards -x.
        member->velocity = Vector3f(sinf(a) * c.speed, 0, cosf(a) * c.speed);
        agent->RotateTowardsVelocity(*transform, c.dt);
        EXPECT_NEAR(Yaw(transform->GetRotation()), c.turnDegrees, c.tolerance) << c.errorDegrees << " at " << c.speed;
    }
}

TEST_F(NavMeshAgentTest, ResetToContextWithoutARendererPicksTheNearestAgentType)
{
    NavMeshBuildSettings small, humanoid, large;
    small.agentTypeID = 3;
    small.agentRadius = 0.2f;
    small.agentHeight = 1.0f;
    humanoid.agentTypeID = 8;
    humanoid.agentRadius = 0.5f;
    humanoid.agentHeight = 2.1f;
    large.agentTypeID = 9;
    large.agentRadius = 1.5f;
    large.agentHeight = 2.0f;
    // Removes the settings the project starts with, so that the three above are the sole
    // candidates.
    m_Project->GetSettings().clear();
    m_Project->GetSettings().push_back(small);
    m_Project->GetSettings().push_back(humanoid);
    m_Project->GetSettings().push_back(large);
    GameObject* o = MakeGameObject("A", "NavMeshAgent");
    // A value that the reset must overwrite, since it returns the offset to 0.
    Agent(o)->m_BaseOffset = 3.0f;
    Agent(o)->ResetToContext();
    EXPECT_EQ(Agent(o)->m_BaseOffset, 0.0f);
    EXPECT_EQ(Agent(o)->m_AgentTypeID, 8);

    // Now the third entry matches the radius, and the choice moves from 8 to 9. The y scale stays
    // 1, so the change is due to the width alone.
    TransformOf(o)->SetLocalScale(Vector3f(3, 1, 3));  // radius 1.5 after scale
    Agent(o)->ResetToContext();
    EXPECT_EQ(Agent(o)->m_AgentTypeID, 9);
    // With no settings to compare against, the reset must still finish and falls back to type 0.
    m_Project->GetSettings().clear();
    Agent(o)->ResetToContext();
    EXPECT_EQ(Agent(o)->m_AgentTypeID, 0);
}

TEST_F(NavMeshAgentTest, AScaleChangeResendsRadiusAndHeightAndAMoveReachesTheCrowd)
{
    LoadFloor();
    GameObject* o = AgentAt(Vector3f(1, 0, 1));
    NavMeshAgent* agent = Agent(o);
    // No UpdateParameters call follows: the change of the transform itself makes the agent resend.
    // The radius follows the larger of the x and z scales, 0.5 * 2 = 1, and the height follows y,
    // 2 * 3 = 6.
    TransformOf(o)->SetLocalScale(Vector3f(2, 3, 1));
    EXPECT_FLOAT_EQ(Member(agent)->params.radius, 1.0f);
    EXPECT_FLOAT_EQ(Member(agent)->params.height, 6.0f);

    TransformOf(o)->SetPosition(Vector3f(3, 0, 2.5f));
    EXPECT_FLOAT_EQ(Member(agent)->position.x, 3.0f);
    EXPECT_FLOAT_EQ(Member(agent)->position.z, 2.5f);
    // A move from outside marks the remaining distance as unmeasured with -1; the checks further
    // down use that as the sign that a move was received.
    EXPECT_EQ(Member(agent)->remainingDistance, -1.0f);

    // The write-back itself is silent.
    CrowdMember& member = *Manager().GetCrowd()->GetAgent(agent->GetAgentHandle());
    // Changes the record behind the component's back, as a crowd step would. The distance of 4 is
    // a marker: if writing the transform were reported back as a move, it would turn into -1.
    member.position = Vector3f(1.5f, 0, 1.5f);
    member.remainingDistance = 4.0f;
    Transform* written = nullptr;
    // The agent moves its transform and returns which transform was written and what changed,
    // leaving it to the caller to pass the change on.
    const int mask = agent->SyncTransform(0.1f, written);
    EXPECT_EQ(written, TransformOf(o));
    EXPECT_EQ(mask, kPositionChanged | kRotationChanged);
    EXPECT_FLOAT_EQ(TransformOf(o)->GetPosition().x, 1.5f);
    EXPECT_EQ(member.remainingDistance, 4.0f);
}

// The manager's frame on three workers: 25 agents under one moved parent walk; every
// transform follows its crowd record and the silent write-back never reaches the crowd as
// a move (which would stop the walk).
class NavMeshAgentWriteBackTest : public NavMeshAgentTest
{
protected:
    // The base fixture comes first because the time manager is made through it, and the workers
    // start last, when everything they may use exists.
    void SetUp() override
    {
        NavMeshAgentTest::SetUp();
        m_Clock.Install(Make<TimeManager>());
        m_Time = m_Clock.GetTime();
        Frame();
        Frame();
        InitializeJobSystem(3);
    }
    // Takes things down in the reverse order: the workers stop before the clock and the base
    // fixture's objects go away.
    void TearDown() override
    {
        ShutdownJobSystem();
        m_Clock.Uninstall();
        NavMeshAgentTest::TearDown();
    }
    void Frame() { m_Clock.Tick(1.0 / 30.0); }

    navigation_test::FrameClock m_Clock;
    TimeManager* m_Time = nullptr;
};

TEST_F(NavMeshAgentWriteBackTest, AgentsSharingAParentFollowTheirCrowdRecordsSilently)
{
    // Nine tiles of 4 m form a 12 m square, so agents starting between 1 and 9 can walk 1.5 m
    // along x without leaving it.
    std::vector<std::vector<uint8_t>> tiles;
    for (int32_t z = 0; z < 3; ++z)
        for (int32_t x = 0; x < 3; ++x)
            tiles.push_back(QuadTileBytes(x, z, 4));
    ASSERT_NE(Manager().LoadData(*MakeData(tiles)), 0);
    GameObject* parent = MakeGameObject("Group");
    // The offset makes local and world positions differ. A write that confused the two would be
    // off by 0.5 in x and 0.25 in z, far above the tolerance of 1e-4.
    TransformOf(parent)->SetPosition(Vector3f(0.5f, 0, 0.25f));
    std::vector<GameObject*> walkers;
    std::vector<float> startX;
    for (int i = 0; i < 25; ++i)
    {
        // A 5 by 5 grid with 2 m between neighbours: i = 7 stands at x = 1 + 2 * 2 = 5 and z = 1 +
        // 2 * 1 = 3.
        GameObject* o = AgentAt(Vector3f(1.0f + 2.0f * float(i % 5), 0, 1.0f + 2.0f * float(i / 5)));
        ASSERT_TRUE(TransformOf(o)->SetParent(TransformOf(parent)));
        ASSERT_NE(Agent(o)->GetAgentHandle(), 0u);
        // The goal is taken from the transform after it got its parent, as is the start position
        // stored below, so both describe where the walk truly begins.
        ASSERT_TRUE(Manager().GetCrowd()->RequestDestination(Agent(o)->GetAgentHandle(), TransformOf(o)->GetPosition() + Vector3f(1.5f, 0, 0)));
        walkers.push_back(o);
        startX.push_back(TransformOf(o)->GetPosition().x);
    }
    // Ten frames of 1/30 s are a third of a second, short enough that the agents are still on
    // their way and the walking state can be demanded in each frame.
    for (int frame = 0; frame < 10; ++frame)
    {
        // The clock has to advance before the crowd is updated, as the step takes its length from
        // the frame's delta time; with zero the agents would stand still.
        Frame();
        ASSERT_GT(m_Time->GetDeltaTime(), 0.0f);
        Manager().UpdateCrowd();
        for (GameObject* o : walkers)
        {
            const CrowdMember& member = *Member(Agent(o));
            const Vector3f p = TransformOf(o)->GetPosition();
            // Compared in world space, so the parent's offset must have been taken out when the
            // local position was written.
            EXPECT_NEAR(p.x, member.position.x, 1e-4f) << frame;
            EXPECT_NEAR(p.z, member.position.z, 1e-4f) << frame;
            EXPECT_EQ(member.state, kCrowdAgentWalking) << frame;
            EXPECT_GE(member.remainingDistance, 0.0f) << frame << ": a move leaves it unmeasured";
        }
    }
    // Without this, agents that never moved would pass the checks above, since a resting transform
    // also matches a resting record.
    for (size_t i = 0; i < walkers.size(); ++i)
        EXPECT_GT(TransformOf(walkers[i])->GetPosition().x, startX[i] + 0.1f) << "walked " << i;
}
}  // namespace nav_mesh_agent_tests

// The NavMeshObstacle component: defaults and clamps, fitting to the renderer box, the
// movement test and the moving/stationary state the manager turns into carving or a crowd
// obstacle, the velocity message, and its serialized form with the two old ones.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/NavMesh/Carving/CarveShape.h"
#include "Runtime/NavMesh/Carving/ObstacleCarving.h"
#include "Runtime/NavMesh/Components/NavMeshAgent.h"
#include "Runtime/NavMesh/Components/NavMeshObstacle.h"
#include "Runtime/NavMesh/Crowd/CrowdSimulation.h"
#include "Runtime/NavMesh/Tests/CarvingTestSupport.h"
#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Tests/Support/RendererTestSupport.h"

namespace nav_mesh_obstacle_tests
{
using navigation_test::LogRecorder;
using navigation_test::NavigationFixture;

// Base fixture plus a clock the tests set by hand, a running job system and helpers. A test places
// an obstacle with ObstacleAt, changes its fields or transform directly, calls Frame, and then
// reads the result from the component and from its entry in the manager.
class NavMeshObstacleTest : public NavigationFixture
{
protected:
    // The base set-up runs before anything else here, because Make and the manager come from the
    // base fixture and the clock needs a TimeManager made by it.
    void SetUp() override
    {
        NavigationFixture::SetUp();
        m_Clock.Install(Make<TimeManager>());
        Tick(0.1);
        Tick(0.1);
        InitializeJobSystem(3);
    }
    // The base goes down first, while the job system and the clock are still up, so whatever it
    // tears down can still use both.
    void TearDown() override
    {
        NavigationFixture::TearDown();
        ShutdownJobSystem();
        m_Clock.Uninstall();
    }
    void Tick(double seconds) { m_Clock.Tick(seconds); }

    // The position is set, and the object switched off if asked, before the component is added, so
    // the component starts out at its final place and state. Tests that only look at fields or at
    // a computed shape pass false and need no frame.
    NavMeshObstacle* ObstacleAt(const Vector3f& position, bool active = true)
    {
        GameObject* o = MakeGameObject("Rock");
        TransformOf(o)->SetPosition(position);
        if (!active)
            o->SetActive(false);
        AddComponentByName(*o, "NavMeshObstacle");
        return o->QueryComponent<NavMeshObstacle>();
    }
    static Transform* TransformOf(GameObject* o) { return o->QueryComponent<Transform>(); }
    static Transform* TransformOf(NavMeshObstacle* obstacle) { return TransformOf(&obstacle->GetGameObject()); }
    // Looks the entry up through the component's current manager index, which is -1 for an
    // obstacle that has not been registered. The tests call it again after each frame instead of
    // keeping the reference, since the handles inside change as the obstacle moves and rests.
    const ObstacleEntry& Entry(NavMeshObstacle* obstacle) { return Manager().GetObstacle(obstacle->GetManagerIndex()); }

    // Nine tiles in a 3 by 3 grid, enough for the walk from x 2 to x 10 below. A failing ASSERT
    // leaves only this helper, not the test that called it.
    void LoadFloor()
    {
        std::vector<std::vector<uint8_t>> tiles;
        for (int32_t z = 0; z < 3; ++z)
            for (int32_t x = 0; x < 3; ++x)
                tiles.push_back(QuadTileBytes(x, z, 4));
        ASSERT_NE(Manager().LoadData(*MakeData(tiles)), 0);
    }

    // One frame of 0.1 s: the obstacles and the carving after the scripts, then the results.
    void Frame()
    {
        // The clock goes first so that both manager steps see the new time. The timers checked
        // below count these steps of 0.1 s.
        Tick(0.1);
        Manager().UpdateAfterScripts();
        Manager().Update();
    }

    navigation_test::FrameClock m_Clock;
};

TEST_F(NavMeshObstacleTest, ANewObstacleIsANonCarvingBox)
{
    // Made directly and not put on a game object, so nothing registers it: the manager index stays
    // -1 and the carve version 0.
    NavMeshObstacle* rock = Make<NavMeshObstacle>();
    EXPECT_EQ(rock->m_Shape, NavMeshObstacle::kShapeBox);
    EXPECT_EQ(rock->m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(rock->m_Extents, Vector3f(0.5f, 1.0f, 0.5f));
    EXPECT_FALSE(rock->m_Carve);
    EXPECT_TRUE(rock->m_CarveOnlyStationary);
    EXPECT_EQ(rock->m_MoveThreshold, 0.1f);
    EXPECT_EQ(rock->m_TimeToStationary, 0.5f);
    EXPECT_EQ(rock->GetChangeFlags(), uint32_t(NavMeshObstacle::kSnapshotForced));
    EXPECT_EQ(rock->GetCarveVersion(), 0);
    EXPECT_EQ(rock->GetManagerIndex(), -1);
}

TEST_F(NavMeshObstacleTest, ConsistencyChecksClampShapeExtentsAndTimes)
{
    NavMeshObstacle* rock = ObstacleAt(Vector3f(0, 0, 0), false);
    struct Case
    {
        int32_t shape;
        Vector3f extents;
        float threshold, time;
        int32_t wantShape;
        Vector3f wantExtents;
        float wantThreshold, wantTime;
    };
    const float nan = nanf("");
    // In the first row, shape 5 falls back to 0, the NaN and the -1 in the extents rise to 1e-5
    // while the 2 stays, and the negative threshold and the NaN time both become 0. The second row
    // shows that valid values pass unchanged, apart from a zero extent, which also rises to 1e-5.
    const Case cases[] = {
        {5, Vector3f(nan, 2, -1), -0.5f, nan, 0, Vector3f(1e-5f, 2, 1e-5f), 0, 0},
        {1, Vector3f(0, 0.5f, 3), 0.2f, 1.5f, 1, Vector3f(1e-5f, 0.5f, 3), 0.2f, 1.5f},
        {-1, Vector3f(1, 1, 1), 0, 0, 0, Vector3f(1, 1, 1), 0, 0},
    };
    for (const Case& c : cases)
    {
        rock->m_Shape = c.shape;
        rock->m_Extents = c.extents;
        rock->m_MoveThreshold = c.threshold;
        rock->m_TimeToStationary = c.time;
        // The fields were written directly, so bad values stay in them until this call. Comparing
        // with EXPECT_EQ also proves the NaNs are gone, since NaN equals nothing.
        rock->CheckConsistency();
        EXPECT_EQ(rock->m_Shape, c.wantShape) << c.shape;
        EXPECT_EQ(rock->m_Extents, c.wantExtents) << c.shape;
        EXPECT_EQ(rock->m_MoveThreshold, c.wantThreshold) << c.shape;
        EXPECT_EQ(rock->m_TimeToStationary, c.wantTime) << c.shape;
    }
}

TEST_F(NavMeshObstacleTest, ResetToContextFitsTheRendererBoxOrTheShapesDefaults)
{
    GameObject* o = MakeGameObject("Crate");
    AddComponentByName(*o, "TestRenderer");
    renderertest::TestRenderer* renderer = o->QueryComponent<renderertest::TestRenderer>();
    ASSERT_NE(renderer, nullptr);
    // Centre and half size. The three parts of the half size differ, so the checks below can tell
    // which axis each extent was taken from.
    renderer->localBounds = AABB(Vector3f(0.1234f, 1.0f, 0), Vector3f(0.3f, 1.2f, 0.7f));
    AddComponentByName(*o, "NavMeshObstacle");
    NavMeshObstacle* crate = o->QueryComponent<NavMeshObstacle>();
    crate->m_Shape = NavMeshObstacle::kShapeCapsule;
    crate->ResetToContext();
    // The centre is rounded to three decimals: 0.1234 becomes 0.123. The tolerance of 1e-6 would
    // not accept the unrounded value, which is 0.0004 away.
    EXPECT_NEAR(crate->m_Center.x, 0.123f, 1e-6f);
    EXPECT_NEAR(crate->m_Center.y, 1.0f, 1e-6f);
    // A capsule is round, so x and z both take the larger horizontal half size, max(0.3, 0.7) =
    // 0.7. The box further down keeps 0.3 and 0.7 apart.
    EXPECT_NEAR(crate->m_Extents.x, 0.7f, 1e-6f);
    EXPECT_NEAR(crate->m_Extents.y, 1.2f, 1e-6f);
    EXPECT_NEAR(crate->m_Extents.z, 0.7f, 1e-6f);
    crate->m_Shape = NavMeshObstacle::kShapeBox;
    crate->ResetToContext();
    EXPECT_NEAR(crate->m_Extents.x, 0.3f, 1e-6f);
    EXPECT_NEAR(crate->m_Extents.z, 0.7f, 1e-6f);
    EXPECT_EQ(crate->GetChangeFlags() & NavMeshObstacle::kSnapshotForced, uint32_t(NavMeshObstacle::kSnapshotForced));

    // With no renderer on the object, the reset clears the centre and uses fixed extents per
    // shape. The box gets a half height of 0.5 here, while a newly made box obstacle starts with
    // 1.0.
    NavMeshObstacle* bare = ObstacleAt(Vector3f(0, 0, 0), false);
    bare->m_Center = Vector3f(1, 2, 3);
    bare->m_Shape = NavMeshObstacle::kShapeCapsule;
    bare->ResetToContext();
    EXPECT_EQ(bare->m_Center, Vector3f(0, 0, 0));
    EXPECT_EQ(bare->m_Extents, Vector3f(0.5f, 1.0f, 0.5f));
    bare->m_Shape = NavMeshObstacle::kShapeBox;
    bare->ResetToContext();
    EXPECT_EQ(bare->m_Extents, Vector3f(0.5f, 0.5f, 0.5f));

    LogRecorder log;
    // Written past CheckConsistency, which would have turned 7 into 0. The reset has to report the
    // shape itself, name the object in the error and leave the extents alone.
    bare->m_Shape = 7;
    bare->m_Extents = Vector3f(2, 2, 2);
    bare->ResetToContext();
    const LogRecorder::Entry* error = log.Find("Unknown NavMeshObstacle shape");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->instanceID, bare->GetInstanceID());
    EXPECT_EQ(bare->m_Extents, Vector3f(2, 2, 2)) << "nothing changed";
}

TEST_F(NavMeshObstacleTest, AMovedCarveOnlyStationaryObstacleIsAvoidedWhileMovingAndCarvedOnceStill)
{
    LoadFloor();
    NavMeshObstacle* rock = ObstacleAt(Vector3f(6, 0, 6));
    // m_CarveOnlyStationary keeps its default of true. An obstacle that has not moved yet counts
    // as stationary at once, so the first frame already carves without waiting for the 0.5 s.
    rock->m_Carve = true;
    Frame();
    EXPECT_FALSE(rock->IsMoving());
    EXPECT_NE(Entry(rock).carveHandle, -1);
    EXPECT_EQ(Entry(rock).crowdObstacle, 0u);

    // A step of 0.2 is above the default threshold of 0.1, so the obstacle starts moving. In the
    // same frame the hole goes and a crowd obstacle takes its place; at each stage checked here
    // just one of the two exists.
    TransformOf(rock)->SetPosition(Vector3f(6.2f, 0, 6));
    Frame();
    EXPECT_TRUE(rock->IsMoving());
    EXPECT_EQ(Entry(rock).carveHandle, -1) << "carving removed";
    ASSERT_NE(Entry(rock).crowdObstacle, 0u);
    const CrowdObstacle* crowd = Manager().GetCrowd()->GetObstacle(Entry(rock).crowdObstacle);
    ASSERT_NE(crowd, nullptr);
    EXPECT_FLOAT_EQ(crowd->position.x, 6.2f);
    EXPECT_EQ(crowd->velocity, Vector3f(0, 0, 0)) << "no velocity message";

    // Moves below a tenth of the threshold keep the timer; a larger one restarts it.
    TransformOf(rock)->SetPosition(Vector3f(6.205f, 0, 6));
    // The step from 6.2 to 6.205 is 0.005, below a tenth of the threshold (0.01), so the two
    // frames add up to 0.2 s as if nothing had moved.
    Frame();
    Frame();
    EXPECT_NEAR(rock->GetStationaryTime(), 0.2f, 1e-4f);
    // About 0.05 from the last place: less than the full threshold of 0.1 but more than 0.01,
    // which is enough to set the timer back to 0 while the obstacle is already moving.
    TransformOf(rock)->SetPosition(Vector3f(6.25f, 0, 6));
    Frame();
    EXPECT_EQ(rock->GetStationaryTime(), 0.0f);
    // The timer runs from 0.1 to 0.5 over these five frames and the comparison is strict, so the
    // obstacle still moves. The sixth frame brings it to 0.6 and ends the movement.
    for (int frame = 0; frame < 5; ++frame)
    {
        Frame();
        EXPECT_TRUE(rock->IsMoving()) << frame << ": 0.5 s is not more than 0.5 s";
    }
    Frame();
    EXPECT_FALSE(rock->IsMoving());
    EXPECT_NE(Entry(rock).carveHandle, -1) << "carved again";
    EXPECT_EQ(Entry(rock).crowdObstacle, 0u);
    // The new hole lies at the place where the obstacle came to rest, not where it was first
    // carved (6) or where it started moving (6.2).
    EXPECT_EQ(Manager().GetCarving()->GetSlot(Entry(rock).carveHandle).shape.centre.x, 6.25f);
}

TEST_F(NavMeshObstacleTest, ANonCarvingObstacleIsACrowdObstacleWithTheVelocityItHears)
{
    NavMeshObstacle* rock = ObstacleAt(Vector3f(1, 0, 2));
    rock->m_Shape = NavMeshObstacle::kShapeCapsule;
    rock->m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    // The radius is 0.5 x max(2, |-3|) = 1.5; the sign of the scale is dropped. The half height
    // only follows the y scale: 1 x 1 = 1.
    TransformOf(rock)->SetLocalScale(Vector3f(2, 1, -3));
    Frame();
    ASSERT_NE(Entry(rock).crowdObstacle, 0u);
    EXPECT_EQ(Entry(rock).carveHandle, -1);
    // This pointer is read again after the second frame, so the test also relies on the crowd
    // updating the same record instead of replacing it.
    const CrowdObstacle* crowd = Manager().GetCrowd()->GetObstacle(Entry(rock).crowdObstacle);
    EXPECT_EQ(crowd->shape, kCrowdObstacleCapsule);
    EXPECT_EQ(crowd->extents, Vector3f(1.5f, 1.0f, 1.5f)) << "radius by the larger horizontal scale";

    Vector3f velocity(0.5f, 0, -1);
    MessageData data;
    // The message carries the address of the local vector, so the vector has to live until the
    // send has returned. The value is looked for in the crowd only after the next frame has passed
    // it on.
    data.SetData(&velocity, ::TypeOf<Vector3f>());
    rock->GetGameObject().SendMessageToComponents(EngineMessages::OnDidVelocityChange, data);
    Frame();
    EXPECT_EQ(crowd->velocity, velocity);
    EXPECT_NE(rock->QuerySupportedMessages(), 0u);
}

TEST_F(NavMeshObstacleTest, AgentsSteerAroundANonCarvingObstacle)
{
    LoadFloor();
    NavMeshObstacle* rock = ObstacleAt(Vector3f(6, 0, 6));
    rock->m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    GameObject* walker = MakeGameObject("Walker");
    // Start, rock and goal share z 6, so the straight line from x 2 to x 10 runs through the
    // middle of the box. The position is set before the agent component is added, so the agent
    // starts from there.
    TransformOf(walker)->SetPosition(Vector3f(2, 0, 6));
    AddComponentByName(*walker, "NavMeshAgent");
    NavMeshAgent* agent = walker->QueryComponent<NavMeshAgent>();
    ASSERT_NE(agent->GetAgentHandle(), 0u);
    // This frame puts the obstacle into the crowd before the agent gets its destination, so it is
    // there to be avoided from the first step.
    Frame();
    ASSERT_NE(Entry(rock).crowdObstacle, 0u);
    ASSERT_TRUE(Manager().GetCrowd()->RequestDestination(agent->GetAgentHandle(), Vector3f(10, 0, 6)));
    float closest = 1e9f;
    bool arrived = false;
    // At most 200 frames of 0.1 s, that is 20 s of walking; an agent that gets stuck fails the
    // arrival check instead of looping forever.
    for (int frame = 0; frame < 200 && !arrived; ++frame)
    {
        Frame();
        const Vector3f p = TransformOf(walker)->GetPosition();
        // Distance from the box's outline in x and z.
        const float dx = fmaxf(fabsf(p.x - 6.0f) - 0.5f, 0.0f), dz = fmaxf(fabsf(p.z - 6.0f) - 0.5f, 0.0f);
        // A position over the box gives 0, since both distances are cut off at 0. At (5.2, 0, 6.9)
        // they are 0.3 and 0.4, which makes 0.5.
        closest = fminf(closest, sqrtf(dx * dx + dz * dz));
        arrived = fabsf(p.x - 10.0f) < 0.1f && fabsf(p.z - 6.0f) < 0.1f;
    }
    EXPECT_TRUE(arrived);
    EXPECT_GT(closest, 0.25f) << "went round the box, not through it: " << closest;
    EXPECT_LT(closest, 1.0f) << "but near it: " << closest;
}

TEST_F(NavMeshObstacleTest, APureRotationCountsByAngleScaleAndExtents)
{
    // Box (0.5, 1, 0.5), scale 1: angle x |(1, 1, 1)| x |extents| = angle x 2.1213.
    NavMeshObstacle* rock = ObstacleAt(Vector3f(0, 0, 0));
    // m_Carve stays false: the carve version counts movements whether or not the obstacle carves,
    // so the test can read it without a floor.
    rock->m_CarveOnlyStationary = false;
    rock->m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    Frame();
    struct Case
    {
        float radians;
        bool moved;
    };
    // The default threshold 0.1 / 2.1213 puts the limit near 0.0471 radians. 0.045 gives 0.0955
    // and does not count; 0.05 gives 0.106 and does.
    for (const Case& c : {Case{0.04f, false}, Case{0.045f, false}, Case{0.05f, true}, Case{0.06f, true}})
    {
        // Each angle is measured from identity. Turning back can count as a movement of its own,
        // so the version is read only after the frame that handles it.
        TransformOf(rock)->SetRotation(Quaternionf::identity);
        Frame();
        const int32_t before = rock->GetCarveVersion();
        TransformOf(rock)->SetRotation(carving_test::AxisAngle(Vector3f(0, 1, 0), c.radians));
        Frame();
        EXPECT_EQ(rock->GetCarveVersion(), before + (c.moved ? 1 : 0)) << c.radians;
    }
}

TEST_F(NavMeshObstacleTest, TheCarveShapeIsTheScaledShapeInWorldSpace)
{
    NavMeshObstacle* rock = ObstacleAt(Vector3f(1, 2, 3), false);
    rock->m_Center = Vector3f(0, 1, 0);
    rock->m_Extents = Vector3f(0.5f, 1, 0.25f);
    TransformOf(rock)->SetLocalScale(Vector3f(2, 1, 2));
    CarveShape shape;
    // Worked out on the call from the fields and the transform; the object is inactive and no
    // frame has run. The centre is (1, 2, 3) + (0, 1, 0) and the extents are (0.5 x 2, 1, 0.25 x
    // 2), so the bounds reach from 2.5 to 3.5 in z.
    rock->GetCarveShape(shape);
    EXPECT_EQ(shape.kind, kCarveShapeBox);
    EXPECT_EQ(shape.centre, Vector3f(1, 3, 3));
    EXPECT_EQ(shape.extents, Vector3f(1, 1, 0.5f));
    EXPECT_EQ(shape.xAxis, Vector3f(1, 0, 0));
    EXPECT_EQ(shape.bounds.m_Min, Vector3f(0, 2, 2.5f));
    EXPECT_EQ(shape.bounds.m_Max, Vector3f(2, 4, 3.5f));
}

TEST_F(NavMeshObstacleTest, TheSerializedFormFollowsItsFieldOrder)
{
    NavMeshObstacle* rock = ObstacleAt(Vector3f(0, 0, 0), false);
    const std::string tree = DumpTypeTree(serializetest::TreeOf(*rock)).c_str();
    // Cuts off the fields of the base classes, which come before the component's own.
    const std::string own = tree.substr(tree.find("  int m_Shape"));
    EXPECT_EQ(own,
              "  int m_Shape size=4 flags=0x0\n"
              "  Vector3f m_Extents size=12 flags=0x0\n"
              "    float x size=4 flags=0x0\n"
              "    float y size=4 flags=0x0\n"
              "    float z size=4 flags=0x0\n"
              "  float m_MoveThreshold size=4 flags=0x0\n"
              "  bool m_Carve size=1 flags=0x0\n"
              "  bool m_CarveOnlyStationary size=1 flags=0x4000\n"
              "  Vector3f m_Center size=12 flags=0x0\n"
              "    float x size=4 flags=0x0\n"
              "    float y size=4 flags=0x0\n"
              "    float z size=4 flags=0x0\n"
              "  float m_TimeToStationary size=4 flags=0x0\n");

    rock->m_Shape = NavMeshObstacle::kShapeCapsule;
    rock->m_Extents = Vector3f(1, 2, 3);
    rock->m_MoveThreshold = 0.25f;
    rock->m_Carve = true;
    rock->m_CarveOnlyStationary = false;
    rock->m_Center = Vector3f(4, 5, 6);
    rock->m_TimeToStationary = 2.0f;
    // The values differ from the defaults of a new obstacle, so a field that is skipped on writing
    // or reading shows up below.
    const std::vector<uint8_t> bytes = serializetest::WriteObject(*rock);
    std::vector<uint8_t> expected;
    auto put = [&](const void* p, size_t n) { expected.insert(expected.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
    const int32_t shape = 0;
    const float extents[] = {1, 2, 3, 0.25f}, tail[] = {4, 5, 6, 2.0f};
    // The two bools take a byte each, followed by two zero bytes that bring the next float back to
    // a multiple of four.
    const uint8_t flags[] = {1, 0, 0, 0};
    put(&shape, 4);
    put(extents, 16);
    put(flags, 4);
    put(tail, 16);
    // Has to hold before the next line steps back from the end, or the iterator would leave the
    // buffer. Only the last 40 bytes are compared, because the base classes write theirs first.
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - long(expected.size()), bytes.end()), expected);

    NavMeshObstacle* read = ObstacleAt(Vector3f(0, 0, 0), false);
    ASSERT_TRUE(serializetest::ReadObject(*read, bytes));
    EXPECT_EQ(read->m_Shape, NavMeshObstacle::kShapeCapsule);
    EXPECT_EQ(read->m_Center, Vector3f(4, 5, 6));
    EXPECT_FALSE(read->m_CarveOnlyStationary);
    EXPECT_EQ(read->m_TimeToStationary, 2.0f);
}

// The old records as their files store them: version 1 a capsule by radius and height,
// version 2 a shape with its full size.
struct StoredObstacle
{
    int version = 1;
    int32_t shape = 0;
    // False leaves the size fields out of both the tree and the data, to show what a reader does
    // when an old record lacks them.
    bool withSizes = true;
    float radius = 0.5f, height = 2.0f;
    Vector3f size = Vector3f(1, 2, 3);
    bool carveOnlyStationary = true;

    // Uses the component's own type name, so that the generated tree reads as an older form of the
    // component.
    static const char* GetTypeString() { return "NavMeshObstacle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        if (version == 2)
            transfer.Transfer(shape, "m_Shape");
        if (withSizes && version == 1)
        {
            transfer.Transfer(radius, "m_Radius");
            transfer.Transfer(height, "m_Height");
        }
        if (withSizes && version == 2)
            transfer.Transfer(size, "m_Size");
        transfer.Transfer(carveOnlyStationary, "m_CarveOnlyStationary");
        transfer.Align();
    }
};

TEST_F(NavMeshObstacleTest, OldRecordsConvertTheirSizesPerShape)
{
    struct Case
    {
        int version;
        int32_t shape;
        bool withSizes;
        int32_t wantShape;
        Vector3f wantExtents;
        float wantCentreY;
    };
    // Radius 0.5 and height 2 give (0.5, 1, 0.5), with the centre raised by half the height to 1.
    // The size (1, 2, 3) is halved on each axis for a box; for a capsule only y is halved, x and z
    // are kept whole, and the centre is raised too.
    const Case cases[] = {
        {1, 0, true, 0, Vector3f(0.5f, 1, 0.5f), 1},
        {1, 0, false, 0, Vector3f(0.5f, 1, 0.5f), 0},  // the defaults stay
        {2, 1, true, 1, Vector3f(0.5f, 1, 1.5f), 0},
        {2, 0, true, 0, Vector3f(1, 1, 3), 1},
        {2, 1, false, 1, Vector3f(0.5f, 1, 0.5f), 0},
    };
    for (const Case& c : cases)
    {
        StoredObstacle record;
        record.version = c.version;
        record.shape = c.shape;
        record.withSizes = c.withSizes;
        TypeTree tree;
        // Tree and bytes come from the same record, so they agree on which fields are there for
        // this version.
        GenerateTypeTree(record, "Base", tree);
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteValueToMemory(record, bytes);
        // A new object for each case, so that fields missing from a record show the component's
        // defaults and not the values of the case before. Records of version 1 have no shape, yet
        // they end up as capsules and not as the default box.
        NavMeshObstacle* read = Make<NavMeshObstacle>();
        serializetest::ConvertingRead(*read, tree, serializetest::ToVector(bytes));
        const std::string label = std::to_string(c.version) + "/" + std::to_string(c.shape) + (c.withSizes ? "" : " bare");
        EXPECT_EQ(read->m_Shape, c.wantShape) << label;
        EXPECT_EQ(read->m_Extents, c.wantExtents) << label;
        EXPECT_EQ(read->m_Center.y, c.wantCentreY) << label;
        // The record stores true and a new obstacle also starts with true, so the false can only
        // come from the conversion, which sets it for both old versions.
        EXPECT_FALSE(read->m_CarveOnlyStationary) << label;
    }
}
}  // namespace nav_mesh_obstacle_tests

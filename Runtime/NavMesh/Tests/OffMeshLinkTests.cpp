// The OffMeshLink component: the connection it keeps between its two transforms, what it
// applies at every creation, when it makes the connection anew, links that cannot be
// placed, agents crossing a re-created link, and its serialized form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/NavMesh/Components/NavMeshAgent.h"
#include "Runtime/NavMesh/Components/OffMeshLink.h"
#include "Runtime/NavMesh/Crowd/CrowdSimulation.h"
#include "Runtime/NavMesh/Store/NavMesh.h"
#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace off_mesh_link_tests
{
using navigation_test::LogRecorder;
using navigation_test::NavigationFixture;

// Runs links on real game objects against a store holding flat tiles. A link is configured while
// its object is inactive, tries to make its connection on activation, and from then on is driven
// by Manager().Update(), by a data load or by a direct UpdateConnection(). The tests follow it
// through its connection ref: 0 means no connection, a changed ref means it was made anew, and the
// record behind the ref shows what was applied. The crossing fixture at the end adds a clock and
// the job system so that an agent can walk.
class OffMeshLinkTest : public NavigationFixture
{
protected:
    void SetUp() override
    {
        NavigationFixture::SetUp();
        // Links of agent type 0 are placed within 0.25 across and 0.75 up and down.
        m_Project->GetSettings()[0].agentRadius = 0.25f;
        // The climb stays above the radius, so min(radius, climb) is 0.25; the distances in the
        // tests of moved ends are chosen around that threshold.
        m_Project->GetSettings()[0].agentClimb = 0.75f;
    }

    // Tiles (x, 0) of width 4 for the listed x: a floor from 0 to 12 by default.
    void LoadFloor(const std::vector<int32_t>& columns = {0, 1, 2})
    {
        std::vector<std::vector<uint8_t>> tiles;
        for (int32_t x : columns)
            tiles.push_back(QuadTileBytes(x, 0, 4));
        // ASSERT_NE returns from the function it stands in, which is why this helper returns void.
        // A failed load ends the helper, not the calling test.
        ASSERT_NE(Manager().LoadData(*MakeData(tiles)), 0);
    }

    Transform* Point(const Vector3f& position)
    {
        GameObject* o = MakeGameObject("Point");
        Transform* transform = o->QueryComponent<Transform>();
        transform->SetPosition(position);
        return transform;
    }

    // A link from start to end, configured before it registers.
    template<class Configure>
    OffMeshLink* Link(Transform* start, Transform* end, Configure configure)
    {
        GameObject* o = MakeGameObject("Link");
        // The object must be inactive before the component is added. Otherwise the link would wake
        // with null ends and default settings, before configure has run.
        o->SetActive(false);
        AddComponentByName(*o, "OffMeshLink");
        OffMeshLink* link = o->QueryComponent<OffMeshLink>();
        link->m_Start = start;
        link->m_End = end;
        // Runs after the ends are set and before activation, so a test can change any field and
        // the first creation already sees it.
        configure(*link);
        o->SetActive(true);
        return link;
    }
    OffMeshLink* Link(Transform* start, Transform* end)
    {
        return Link(start, end, [](OffMeshLink&) {});
    }

    NavMesh& Store() { return *Manager().GetNavMesh(); }
    // Looks the record up by the link's current ref on each call, so after a re-creation it gives
    // the new record, not the one read earlier.
    const OffMeshRecord* Record(const OffMeshLink* link) { return Store().GetOffMeshRecord(link->GetConnectionRef()); }
};

TEST_F(OffMeshLinkTest, TheConnectionIsMadeOnActivationWithTheComponentsSettings)
{
    LoadFloor();
    Transform* a = Point(Vector3f(2, 0, 2));
    Transform* b = Point(Vector3f(10, 0, 2));
    OffMeshLink* link = Link(a, b, [](OffMeshLink& l) {
        l.m_AreaIndex = 3;
        l.m_CostOverride = 7.0f;
        l.m_BiDirectional = false;
    });
    ASSERT_NE(link->GetConnectionRef(), 0u) << "made by the activation's awake";
    EXPECT_FALSE(link->IsDirty());
    // Kept to show that an Update() with nothing dirty and no moved end does not swap the
    // connection: a re-creation would change the ref.
    const PolygonRef made = link->GetConnectionRef();
    Manager().Update();
    EXPECT_EQ(link->GetConnectionRef(), made) << "not dirty: left alone";
    const OffMeshRecord* record = Record(link);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->userID, uint32_t(link->GetInstanceID()));
    // The flags hold a single bit, the one numbered by the area: area 3 gives 1 << 3 = 8.
    EXPECT_EQ(record->flags, 1u << 3);
    EXPECT_EQ(record->area, 3);
    EXPECT_EQ(record->direction, 0);
    EXPECT_EQ(record->costModifier, 7.0f);
    EXPECT_EQ(record->ends[0].position, Vector3f(2, 0, 2));
    EXPECT_EQ(record->ends[1].position, Vector3f(10, 0, 2));
    EXPECT_EQ(link->GetMoveThreshold(), 0.25f) << "min(radius, climb) of the agent type";
    EXPECT_FALSE(link->IsDirty());
}

TEST_F(OffMeshLinkTest, AnInactiveLinkHasFlags0AndEveryCreationAppliesActivationAndCost)
{
    LoadFloor();
    OffMeshLink* link = Link(Point(Vector3f(2, 0, 2)), Point(Vector3f(10, 0, 2)), [](OffMeshLink& l) {
        l.m_Activated = false;
        l.m_CostOverride = 3.0f;
    });
    Manager().Update();
    ASSERT_NE(link->GetConnectionRef(), 0u);
    EXPECT_EQ(Record(link)->flags, 0u);
    EXPECT_EQ(Record(link)->costModifier, 3.0f) << "kept while not activated";

    // These writes touch only the component; UpdateConnection() below is what carries them into a
    // record.
    link->m_Activated = true;
    link->m_CostOverride = -1.0f;
    const PolygonRef before = link->GetConnectionRef();
    link->UpdateConnection();
    ASSERT_NE(link->GetConnectionRef(), 0u);
    // Even with the same ends the connection gets a new ref, so a ref kept from before must not be
    // used for the new one.
    EXPECT_NE(link->GetConnectionRef(), before);
    // The area was left at its default here, and bit 0 alone gives 1.
    EXPECT_EQ(Record(link)->flags, 1u);
    EXPECT_EQ(Record(link)->costModifier, -1.0f);
}

TEST_F(OffMeshLinkTest, MissingEndsAndUnnamedAreasGiveNoConnectionSilently)
{
    LoadFloor();
    Transform* a = Point(Vector3f(2, 0, 2));
    Transform* b = Point(Vector3f(10, 0, 2));
    struct Case
    {
        const char* what;
        bool start, end;
        uint32_t area;
    };
    const Case cases[] = {{"no start", false, true, 0}, {"no end", true, false, 0}, {"area 1", true, true, 1}, {"area 40", true, true, 40}};
    for (const Case& c : cases)
    {
        // Made before the link, because creation is first tried during activation and a message
        // logged there has to be caught too.
        LogRecorder log;
        OffMeshLink* link = Link(c.start ? a : nullptr, c.end ? b : nullptr, [&](OffMeshLink& l) { l.m_AreaIndex = c.area; });
        Manager().Update();
        EXPECT_EQ(link->GetConnectionRef(), 0u) << c.what;
        EXPECT_TRUE(log.entries.empty()) << c.what;
        // Nothing cached: with both ends it counts as moved, without one it cannot.
        EXPECT_EQ(link->EndPointsMoved(), c.start && c.end) << c.what;
        // The ends are shared by all cases, so just the link's own object goes; the next case
        // starts without this link registered.
        Destroy(&link->GetGameObject());
    }
}

TEST_F(OffMeshLinkTest, MovedEndsMakeTheConnectionAnewOnlyBeyondTheThresholdWithAutoUpdate)
{
    LoadFloor();
    Transform* a = Point(Vector3f(2, 0, 2));
    Transform* b = Point(Vector3f(8, 0, 2));
    // Both links share the same two ends and differ only in auto-update, so this one is the
    // control for each step below.
    OffMeshLink* fixed = Link(a, b);
    OffMeshLink* following = Link(a, b, [](OffMeshLink& l) { l.m_AutoUpdatePositions = true; });
    Manager().Update();
    const PolygonRef fixedRef = fixed->GetConnectionRef();
    PolygonRef ref = following->GetConnectionRef();
    ASSERT_NE(fixedRef, 0u);
    ASSERT_NE(ref, 0u);

    struct Step
    {
        float endX;
        bool anew;
    };
    // The threshold is 0.25: exactly that far is not a move.
    for (const Step& step : {Step{8.25f, false}, Step{8.3f, true}, Step{8.5f, false}, Step{8.6f, true}})
    {
        // The distance counts from the end's position at the last creation, not from the previous
        // step. From 8, 8.25 is not beyond 0.25 but 8.3 is, and 8.3 becomes the new base. Then 8.5
        // is 0.2 away and changes nothing, while 8.6 is 0.3 away and does, though it is only 0.1
        // from the step before.
        b->SetPosition(Vector3f(step.endX, 0, 2));
        Manager().Update();
        EXPECT_EQ(following->GetConnectionRef() != ref, step.anew) << step.endX;
        ref = following->GetConnectionRef();
        EXPECT_EQ(fixed->GetConnectionRef(), fixedRef) << "without auto-update nothing changes";
    }
    EXPECT_EQ(Record(following)->ends[1].position, Vector3f(8.6f, 0, 2));
}

TEST_F(OffMeshLinkTest, AnUnplaceableLinkIsRetriedOnlyAfterAnEndMovesBeyondHalfAMetre)
{
    LoadFloor();
    Transform* a = Point(Vector3f(2, 0, 2));
    Transform* b = Point(Vector3f(10, 0, 2));
    // The store's first connection needs room it cannot get.
    NavMeshFailPoolGrowths(1);
    OffMeshLink* link = Link(a, b, [](OffMeshLink& l) { l.m_AutoUpdatePositions = true; });
    // Growth works again from here on, so a connection still missing below is due to the move
    // check and not to lack of room.
    NavMeshFailPoolGrowths(0);
    EXPECT_EQ(link->GetConnectionRef(), 0u);
    EXPECT_FALSE(link->EndPointsMoved()) << "the transforms' positions are cached";
    for (float x : {10.3f, 10.5f})
    {
        // 10.3 is already beyond the 0.25 that applies to a placed link, so it shows that a failed
        // one waits for more. 10.5 is exactly half a metre from the cached 10, which is not beyond
        // it.
        b->SetPosition(Vector3f(x, 0, 2));
        Manager().Update();
        EXPECT_EQ(link->GetConnectionRef(), 0u) << x << ": placeable now, but not moved beyond 0.5";
    }
    // 0.6 from the cached 10. The two steps before made no attempt and left the cache alone;
    // measured from 10.5 this would be a move of just 0.1.
    b->SetPosition(Vector3f(10.6f, 0, 2));
    Manager().Update();
    EXPECT_NE(link->GetConnectionRef(), 0u);
}

TEST_F(OffMeshLinkTest, ATornDownStoreDropsTheConnectionAndTheNextLoadMakesItAgain)
{
    // No floor is loaded yet, so the connection does not depend on there being polygons under its
    // ends.
    OffMeshLink* link = Link(Point(Vector3f(2, 0, 2)), Point(Vector3f(10, 0, 2)));
    EXPECT_NE(link->GetConnectionRef(), 0u) << "the link's own empty store takes it";
    Manager().CleanupNavMesh();
    EXPECT_EQ(link->GetConnectionRef(), 0u);
    // Staying registered is what lets the load below reach the link without it being activated
    // again.
    EXPECT_EQ(link->GetManagerIndex(), 0) << "still registered";
    LoadFloor();
    EXPECT_NE(link->GetConnectionRef(), 0u) << "made by the load";
}

// Writes the two fields under the component's own type name and with version 2, so the reader
// takes the data for an older OffMeshLink.
struct StoredLinkVersion2
{
    uint32_t layer = 2;
    int32_t agentType = 5;
    static const char* GetTypeString() { return "OffMeshLink"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(layer, "m_NavMeshLayer");
        transfer.Transfer(agentType, "m_AgentTypeID");
    }
};

TEST_F(OffMeshLinkTest, TheSerializedFormAndTheOldAreaName)
{
    OffMeshLink* link = Make<OffMeshLink>();
    const std::string tree = DumpTypeTree(serializetest::TreeOf(*link)).c_str();
    // Cuts off the fields ahead of the component's own. If m_AreaIndex is not found, substr throws
    // on npos and the test fails there.
    const std::string own = tree.substr(tree.find("  unsigned int m_AreaIndex"));
    // Names, order and sizes are all compared, so adding, renaming or moving a field breaks this
    // test. Each PPtr is 12 bytes: 4 for the file ID and 8 for the path ID.
    EXPECT_EQ(own,
              "  unsigned int m_AreaIndex size=4 flags=0x0\n"
              "  int m_AgentTypeID size=4 flags=0x0\n"
              "  PPtr<Transform> m_Start size=12 flags=0x0\n"
              "    int m_FileID size=4 flags=0x0\n"
              "    SInt64 m_PathID size=8 flags=0x0\n"
              "  PPtr<Transform> m_End size=12 flags=0x0\n"
              "    int m_FileID size=4 flags=0x0\n"
              "    SInt64 m_PathID size=8 flags=0x0\n"
              "  float m_CostOverride size=4 flags=0x4000\n"
              "  bool m_BiDirectional size=1 flags=0x0\n"
              "  bool m_Activated size=1 flags=0x0\n"
              "  bool m_AutoUpdatePositions size=1 flags=0x0\n");

    // Version 2 as its files store it: the area under its old name.
    StoredLinkVersion2 record;
    TypeTree stored;
    // The tree and the bytes come from the same record, so the tree describes exactly the layout
    // that the converting read has to map onto today's fields.
    GenerateTypeTree(record, "Base", stored);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteValueToMemory(record, bytes);
    OffMeshLink* read = Make<OffMeshLink>();
    serializetest::ConvertingRead(*read, stored, serializetest::ToVector(bytes));
    EXPECT_EQ(read->m_AreaIndex, 2u);
    EXPECT_EQ(read->m_AgentTypeID, 5);
}

// Two floors with a gap between them; an agent walks to the far one over a link whose end
// moves while the agent is on it.
class OffMeshLinkCrossingTest : public OffMeshLinkTest
{
protected:
    void SetUp() override
    {
        OffMeshLinkTest::SetUp();
        m_Clock.Install(Make<TimeManager>());
        Tick();
        Tick();
        InitializeJobSystem(3);
    }
    void TearDown() override
    {
        // The base goes first, while the job system and the clock it may still need are up; those
        // two then go in the reverse order of SetUp().
        OffMeshLinkTest::TearDown();
        ShutdownJobSystem();
        m_Clock.Uninstall();
    }
    void Tick() { m_Clock.Tick(1.0 / 30.0); }

    navigation_test::FrameClock m_Clock;
};

TEST_F(OffMeshLinkCrossingTest, AnAgentOnALinkThatIsMadeAnewFollowsTheNewConnection)
{
    // Columns 0 and 2 give floors from x 0 to 4 and from 8 to 12. The link's ends at 3.5 and 8.5
    // lie half a unit inside the edges of the gap.
    LoadFloor({0, 2});
    Transform* a = Point(Vector3f(3.5f, 0, 2));
    Transform* b = Point(Vector3f(8.5f, 0, 2));
    OffMeshLink* link = Link(a, b, [](OffMeshLink& l) { l.m_AutoUpdatePositions = true; });
    Manager().Update();
    ASSERT_NE(link->GetConnectionRef(), 0u);

    GameObject* walker = MakeGameObject("Walker");
    walker->QueryComponent<Transform>()->SetPosition(Vector3f(1, 0, 2));
    AddComponentByName(*walker, "NavMeshAgent");
    NavMeshAgent* agent = walker->QueryComponent<NavMeshAgent>();
    ASSERT_NE(agent->GetAgentHandle(), 0u);
    agent->m_AutoTraverseOffMeshLink = false;  // it stays on the link until told
    // Hands the changed field on to the running agent, which already got its handle when the
    // component was added.
    agent->UpdateParameters();
    ASSERT_TRUE(Manager().GetCrowd()->RequestDestination(agent->GetAgentHandle(), Vector3f(11, 0, 2)));
    int frame = 0;
    // Stops as soon as the agent is on a link, or after 300 frames, which is 10 seconds at 1/30
    // each. On a timeout the agent's ref is still 0 and the check below fails, as the link's is
    // not.
    for (; frame < 300 && agent->GetCurrentOffMeshLinkRef() == 0; ++frame)
    {
        Tick();
        Manager().Update();
    }
    ASSERT_EQ(agent->GetCurrentOffMeshLinkRef(), link->GetConnectionRef()) << "on the link after " << frame << " frames";

    const PolygonRef old = link->GetConnectionRef();
    // From 8.5 to 9 is 0.5, beyond the 0.25 threshold, so the next Update() makes the connection
    // anew.
    b->SetPosition(Vector3f(9.0f, 0, 2));
    Tick();
    Manager().Update();
    // Has to hold before the next check means anything: with an unchanged ref, the agent would
    // match without having been moved over.
    ASSERT_NE(link->GetConnectionRef(), old);
    EXPECT_EQ(agent->GetCurrentOffMeshLinkRef(), link->GetConnectionRef());
}
}  // namespace off_mesh_link_tests

// The navigation manager: its life through the scene settings' class hooks, the run-time
// state that obstacles and links bring up and take down, creation failures, component
// registration, the off-mesh link services, the write-back slices and the managed
// pre-update hook.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "Managed/Api/AI/NavMesh.h"
#include "Platform/Quorax/QuoraxReflection.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/NavMesh/Components/NavMeshAgent.h"
#include "Runtime/NavMesh/Components/NavMeshObstacle.h"
#include "Runtime/NavMesh/Components/OffMeshLink.h"
#include "Runtime/NavMesh/Crowd/CrowdSimulation.h"
#include "Runtime/NavMesh/Manager/NavMeshBuildManager.h"
#include "Runtime/NavMesh/Query/NavMeshQuery.h"
#include "Runtime/NavMesh/Store/NavMesh.h"
#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace navigation_manager_tests
{
using navigation_test::LogRecorder;
using navigation_test::NavigationFixture;

// A build whose completion the test decides; it counts what the build manager asks of it.
class FakeBuild : public NavMeshBuildOperation
{
public:
    // A null target is accepted too; the frame tests use it for a build with no data to apply.
    explicit FakeBuild(const NavMeshData* target) : NavMeshBuildOperation(target) {}
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    // Waiting is counted but does not set done, so a test can tell a build that was waited for
    // from one that finished by itself.
    void WaitForBuild() override { ++waits; }
    NavMeshBuildResult& GetResult() override { return result; }
    // Besides counting, the result is reset to a default one, so nothing read after the free can
    // still see the old build output.
    void FreeBuildData() override
    {
        ++frees;
        result = NavMeshBuildResult();
    }

    // Tests set this directly; IsDone and GetProgress both follow it, so progress jumps from 0 to
    // 1 with no value in between.
    bool done = false;
    int waits = 0;
    int frees = 0;
    NavMeshBuildResult result;
};

// Completion callbacks seen (the cleanup runs with or without a live target).
int s_Completions = 0;
// Stands in for the target callback and records nothing; the tests count CountCompletion, which is
// installed as the cleanup.
void NoCompletion(Object*, void*) {}
void CountCompletion(void*) { ++s_Completions; }

// Returns a build that is already queued in the manager. The extra reference keeps it readable
// after the manager has completed it, so a test can still check frees and waits; each caller must
// end with Release.
FakeBuild* NewBuild(NavigationManager& manager, const NavMeshData* target)
{
    FakeBuild* build = new FakeBuild(target);
    build->SetCompletionCallback(&NoCompletion, nullptr, nullptr, &CountCompletion);
    build->Retain();  // the test's own reference, given back by the test
    manager.GetBuildManager().AddOperation(build);
    return build;
}

// The managed hook's calls, counted by the delegate the managed API invokes.
int s_PreUpdates = 0;
bool s_PreUpdateThrows = false;
// The call is counted before the throw, so a test of the failing hook can still see that it was
// reached.
void OnPreUpdate()
{
    ++s_PreUpdates;
    if (s_PreUpdateThrows)
        quorax::Throw(quorax::New<System::InvalidOperationException>(QUORAX_STR("pre-update failed")));
}

// Installs or clears the managed callback through reflection, looking the static field up as
// public or non-public. Storing an empty reference clears it. The assertion returns from this
// helper alone, so a missing field marks the test failed but the caller runs on.
void SetPreUpdate(bool installed)
{
    using System::Reflection::BindingFlags;
    quorax::Ref<System::Reflection::FieldInfo> field = quorax::TypeOf<MorvaEngine::AI::NavMesh>()->GetField(
        quorax_test::Str("onPreUpdate"), BindingFlags::Static | BindingFlags::NonPublic | BindingFlags::Public);
    ASSERT_TRUE(field.Get() != nullptr);
    field->SetValue(nullptr, installed ? quorax::Ref<System::Object>(MorvaEngine::AI::NavMesh::OnNavMeshPreUpdate::Create(&OnPreUpdate))
                                       : quorax::Ref<System::Object>());
}

// Adds the managed pre-update hook and the completion counters to the navigation fixture. The
// counters are file statics shared by the tests here, so they are zeroed before each test.
class NavigationManagerTest : public NavigationFixture
{
protected:
    void SetUp() override
    {
        NavigationFixture::SetUp();
        s_Completions = 0;
        s_PreUpdates = 0;
        s_PreUpdateThrows = false;
    }
    void TearDown() override
    {
        // The callback sits in a static managed field and would outlive the test, so it is cleared
        // first, while the class lookups and the navigation fixture are still in place.
        SetPreUpdate(false);
        scripting_test::ReleaseManagedClassLookups();
        NavigationFixture::TearDown();
    }

    // True when the tile store and both queries exist together. A false answer does not tell an
    // empty manager from one with some of the three missing.
    bool HasRuntimeState() { return Manager().GetNavMesh() != nullptr && Manager().GetNavMeshQuery() != nullptr && Manager().GetHeightMeshQuery() != nullptr; }

    template<class T>
    T* Component(GameObject* gameObject)
    {
        return gameObject->QueryComponent<T>();
    }
};

// Runs the module through cleanup and a second initialization, checking that the callbacks go and
// come back while the player loop slots stay filled.
TEST_F(NavigationManagerTest, TheClassHooksMakeAndEndTheModule)
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    PlayerLoopSlots& slots = GetPlayerLoopSlots();
    // Adds up the four registration answers, so 4 means all hooks are in place and 0 means none is
    // left behind.
    auto registered = [&] {
        return callbacks.sceneUnloaded.IsRegistered(&NavigationManager::OnSceneUnloaded) +
               callbacks.afterSceneAwake.IsRegistered(&NavigationManager::OnSceneLoaded) +
               callbacks.collectUnreferencedAssetRoots.IsRegistered(&NavigationManager::MarkUsedData) +
               callbacks.scenesMerged.IsRegistered(&NavigationManager::OnScenesMerged);
    };
    ASSERT_NE(GetNavigationManager(), nullptr);
    EXPECT_EQ(registered(), 4);
    ASSERT_NE(slots.slots[kNavigationUpdateSlot], nullptr);
    ASSERT_NE(slots.slots[kNavigationAfterScriptsUpdateSlot], nullptr);
    // The total of this one list is kept because the sum above cannot show a hook registered
    // twice; comparing totals can.
    const unsigned loadedCount = callbacks.afterSceneAwake.GetNumRegistered();

    NavMeshSettings::CleanupClass();
    EXPECT_EQ(GetNavigationManager(), nullptr);
    EXPECT_EQ(registered(), 0);
    // Exactly one entry leaves, so callbacks that other modules put in the same list are
    // untouched.
    EXPECT_EQ(callbacks.afterSceneAwake.GetNumRegistered(), loadedCount - 1);
    // The slots stay filled and idle.
    ASSERT_NE(slots.slots[kNavigationUpdateSlot], nullptr);
    // There is no manager at this point, so both slot functions have to cope with a null one.
    slots.slots[kNavigationUpdateSlot]();
    slots.slots[kNavigationAfterScriptsUpdateSlot]();

    NavMeshSettings::InitializeClass();
    EXPECT_NE(GetNavigationManager(), nullptr);
    EXPECT_EQ(registered(), 4);
    EXPECT_EQ(callbacks.afterSceneAwake.GetNumRegistered(), loadedCount) << "registered once";
    EXPECT_FALSE(HasRuntimeState()) << "a new manager has no run-time state";
    // These are the defaults that later tests expect again after the run-time state is torn down.
    EXPECT_EQ(Manager().GetCrowdHorizon(), 2.0f);
    EXPECT_EQ(Manager().GetCrowdPathIterations(), 100);
    EXPECT_EQ(Manager().GetLinkPlacementExtents(), Vector3f(0.5f, 0.4f, 0.5f));
}

TEST_F(NavigationManagerTest, ComponentsOutlivingTheManagerLeaveTheNextOneAlone)
{
    GameObject* early = MakeGameObject("Early", "NavMeshAgent");
    RestartModule();
    // The agent outlives its manager and must drop its old index 0, because the next manager hands
    // out indices from 0 again.
    EXPECT_EQ(Component<NavMeshAgent>(early)->GetManagerIndex(), -1);
    GameObject* late = MakeGameObject("Late", "NavMeshAgent");
    ASSERT_EQ(Manager().GetAgentCount(), 1);
    // Had the early agent kept index 0, destroying it would have removed the late agent, which now
    // holds that index.
    Destroy(early);
    EXPECT_EQ(Manager().GetAgentCount(), 1);
    EXPECT_EQ(Manager().GetAgent(0), Component<NavMeshAgent>(late));
}

TEST_F(NavigationManagerTest, WithNothingLoadedAFrameCallsOnlyTheHookAndTheBuilds)
{
    scripting_test::ManagedManagerScope scripting;
    scripting.Start();
    SetPreUpdate(true);
    // With a null target the build needs no navigation data, so this frame can complete it without
    // any run-time state.
    FakeBuild* build = NewBuild(Manager(), nullptr);
    build->done = true;

    // Goes through the player loop slot rather than calling Update directly, so the slot's link to
    // the manager is covered too.
    GetPlayerLoopSlots().slots[kNavigationUpdateSlot]();
    EXPECT_EQ(s_PreUpdates, 1);
    EXPECT_EQ(Manager().GetBuildManager().GetPendingCount(), 0) << "the finished build completed";
    EXPECT_EQ(build->frees, 1);
    EXPECT_EQ(build->waits, 0) << "no target: nothing to apply";
    EXPECT_EQ(s_Completions, 1);
    EXPECT_FALSE(HasRuntimeState());
    build->Release();

    // The queue is empty now, so this second frame shows that the hook does not depend on a
    // pending build.
    Manager().Update();
    EXPECT_EQ(s_PreUpdates, 2) << "once per frame";
}

TEST_F(NavigationManagerTest, WithoutTheManagedMethodNothingIsInvokedAndEachTableBuildSaysSo)
{
    // Without the scripting manager the managed classes cannot be found.
    GameManager* saved = GetGameManagerIfExists(kManagedManagerSlot);
    SetGameManager(kManagedManagerSlot, nullptr);
    // Lookups cached by earlier code would still find the method, so they are dropped after the
    // manager is taken away and before the first Update.
    scripting_test::ReleaseManagedClassLookups();
    LogRecorder log;
    Manager().Update();
    Manager().Update();
    // The scripting manager goes back before the checks, so a failing expectation cannot leave the
    // slot empty.
    SetGameManager(kManagedManagerSlot, saved);
    EXPECT_EQ(log.Count("Unable to find method Internal_CallOnNavMeshPreUpdate in [MorvaEngine.dll]MorvaEngine.AI.NavMesh"), 1)
        << "the table is built once";
    EXPECT_EQ(log.entries.size(), 1u) << "the two classes are optional";
    EXPECT_EQ(s_PreUpdates, 0);

    // Dropping the cached table forces the next Update to build it again, which is when the
    // message is logged; a second recorder counts that build by itself.
    scripting_test::ReleaseManagedClassLookups();
    LogRecorder again;
    SetGameManager(kManagedManagerSlot, nullptr);
    Manager().Update();
    SetGameManager(kManagedManagerSlot, saved);
    EXPECT_EQ(again.Count("Unable to find method Internal_CallOnNavMeshPreUpdate in [MorvaEngine.dll]MorvaEngine.AI.NavMesh"), 1)
        << "a new build says it again";
}

TEST_F(NavigationManagerTest, AManagedExceptionInTheHookIsLoggedAndTheFrameGoesOn)
{
    scripting_test::ManagedManagerScope scripting;
    scripting.Start();
    SetPreUpdate(true);
    s_PreUpdateThrows = true;
    FakeBuild* build = NewBuild(Manager(), nullptr);
    build->done = true;
    scripting_test::LogCapture log;
    Manager().Update();
    EXPECT_EQ(s_PreUpdates, 1);
    // The exception may be logged with or without its namespace. The two prefixes cannot both
    // match one message, so a sum of 1 means it was logged once.
    EXPECT_EQ(log.CountStartingWith("InvalidOperationException: pre-update failed") +
                  log.CountStartingWith("System.InvalidOperationException: pre-update failed"),
              1);
    EXPECT_EQ(Manager().GetBuildManager().GetPendingCount(), 0) << "the builds still completed";
    build->Release();
}

// Follows the run-time state as components come and go: an obstacle or a link creates it, the last
// of them to leave removes it, and agents count for neither.
TEST_F(NavigationManagerTest, ObstaclesAndLinksBringUpTheRuntimeStateAndAgentsDoNot)
{
    GameObject* walker = MakeGameObject("Walker", "NavMeshAgent");
    EXPECT_EQ(Manager().GetAgentCount(), 1);
    EXPECT_EQ(Component<NavMeshAgent>(walker)->GetManagerIndex(), 0);
    EXPECT_FALSE(HasRuntimeState());

    // Values other than the defaults are set first, so the return to 2 shows that creating the
    // state resets them.
    Manager().SetCrowdHorizon(5.0f);
    Manager().SetCrowdPathIterations(7);
    GameObject* rock = MakeGameObject("Rock", "NavMeshObstacle");
    EXPECT_TRUE(HasRuntimeState());
    EXPECT_EQ(Manager().GetNavMesh()->GetFirstOffMeshRecord(), nullptr) << "an empty tile store";
    EXPECT_EQ(Manager().GetNavMeshQuery()->GetSearchNodePool() != nullptr, true);
    EXPECT_EQ(Manager().GetCrowdHorizon(), 2.0f) << "the state is built from scratch";
    // Set once more, so the defaults read after the link is destroyed show that tearing down
    // resets them as well.
    Manager().SetCrowdHorizon(5.0f);
    Manager().SetCrowdPathIterations(7);

    GameObject* link = MakeGameObject("Link", "OffMeshLink");
    EXPECT_EQ(Manager().GetOffMeshLinkCount(), 1);
    Destroy(rock);
    EXPECT_TRUE(HasRuntimeState()) << "the link still needs it";
    // The link is still registered, so an agent leaving must not be taken for the last user of the
    // state.
    Destroy(walker);
    EXPECT_TRUE(HasRuntimeState());
    Destroy(link);
    EXPECT_FALSE(HasRuntimeState()) << "the last link left";
    EXPECT_EQ(Manager().GetCrowdHorizon(), 2.0f);
    EXPECT_EQ(Manager().GetCrowdPathIterations(), 100);

    // An agent leaving last takes nothing down.
    GameObject* another = MakeGameObject("Rock2", "NavMeshObstacle");
    GameObject* agent = MakeGameObject("Walker2", "NavMeshAgent");
    Destroy(agent);
    EXPECT_TRUE(HasRuntimeState());
    Destroy(another);
    EXPECT_FALSE(HasRuntimeState());
}

TEST_F(NavigationManagerTest, ACreationFailureIsLoggedLeavesNoStateAndTheNextRegistrationRetries)
{
    const struct
    {
        NavMeshCreationStep step;
        const char* message;
    } cases[] = {
        {kNavMeshCreateTileStore, "Creating NavMesh failed: 'Out of memory'"},
        {kNavMeshCreateQuery, "Creating NavMesh failed: 'Query allocation'"},
        {kNavMeshCreateHeightQuery, "Creating NavMesh failed: 'Height query allocation'"},
        {kNavMeshCreateCrowd, "Creating NavMesh failed: 'Crowd initialization'"},
    };
    for (const auto& c : cases)
    {
        // The failure is armed for one creation. The obstacle's registration uses it up, so the
        // data load below succeeds without anything being disarmed.
        NavigationManagerFailNextCreation(c.step);
        LogRecorder log;
        GameObject* rock = MakeGameObject("Rock", "NavMeshObstacle");
        // Comparing the whole list also rules out any further message from the steps after the
        // failed one.
        EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message});
        // The expectation above does not stop the test, so an empty log is handled here instead of
        // reading a first entry that does not exist.
        EXPECT_EQ(log.entries.empty() ? 0 : log.entries[0].mode & kLogModeError, kLogModeError);
        EXPECT_FALSE(HasRuntimeState()) << c.message;
        EXPECT_EQ(Manager().GetObstacleCount(), 1) << "the obstacle stays registered";

        // The next data load tries again.
        NavMeshData* data = MakeData({QuadTileBytes(0, 0)});
        EXPECT_NE(Manager().LoadData(*data), 0) << c.message;
        EXPECT_TRUE(HasRuntimeState());
        // The data goes before the obstacle, so the obstacle is the last user and its removal
        // takes the state down for the next case.
        Destroy(data);
        Destroy(rock);
        EXPECT_FALSE(HasRuntimeState());
    }
}

TEST_F(NavigationManagerTest, UnregisteringMovesTheLastEntryIntoTheHole)
{
    GameObject* a = MakeGameObject("A", "NavMeshAgent");
    GameObject* b = MakeGameObject("B", "NavMeshAgent");
    GameObject* c = MakeGameObject("C", "NavMeshAgent");
    NavMeshAgent* agentA = Component<NavMeshAgent>(a);
    NavMeshAgent* agentC = Component<NavMeshAgent>(c);
    ASSERT_EQ(agentC->GetManagerIndex(), 2);
    // The order is A, B, C at 0, 1, 2. Removing A puts C at 0 and leaves B at 1, so indices held
    // by agents change and must be updated with the move.
    a->SetActive(false);
    EXPECT_EQ(agentA->GetManagerIndex(), -1);
    EXPECT_EQ(agentC->GetManagerIndex(), 0);
    EXPECT_EQ(Manager().GetAgent(0), agentC);
    EXPECT_EQ(Manager().GetAgent(1), Component<NavMeshAgent>(b));
    EXPECT_EQ(Manager().GetAgentCount(), 2);
    // B is at 1 of 2 entries, so it is already the last; C keeps index 0.
    Component<NavMeshAgent>(b)->SetEnabled(false);
    EXPECT_EQ(Manager().GetAgentCount(), 1) << "the last entry leaves without a move";
    EXPECT_EQ(agentC->GetManagerIndex(), 0);

    GameObject* o1 = MakeGameObject("O1", "NavMeshObstacle");
    GameObject* o2 = MakeGameObject("O2", "NavMeshObstacle");
    Destroy(o1);
    EXPECT_EQ(Component<NavMeshObstacle>(o2)->GetManagerIndex(), 0);
    EXPECT_EQ(Manager().GetObstacle(0).obstacle, Component<NavMeshObstacle>(o2));
    // The moved obstacle entry still holds its unset values, -1 for the carve handle and 0 for the
    // crowd obstacle.
    EXPECT_EQ(Manager().GetObstacle(0).carveHandle, -1);
    EXPECT_EQ(Manager().GetObstacle(0).crowdObstacle, 0u);
}

TEST_F(NavigationManagerTest, AnAgentAndAnObstacleOnOneGameObjectAreWarnedAbout)
{
    const std::string warning =
        "NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead to errorneous behavior.";
    LogRecorder log;
    GameObject* both = MakeGameObject("Both", "NavMeshAgent", "NavMeshObstacle");
    ASSERT_EQ(log.Count(warning), 1) << "the obstacle joins after the agent";
    const LogRecorder::Entry* entry = log.Find(warning);
    // The warning is tied to the game object, not to either component.
    EXPECT_EQ(entry->instanceID, both->GetInstanceID());
    EXPECT_EQ(entry->mode & kLogModeScriptingWarning, kLogModeScriptingWarning);
    EXPECT_EQ(Manager().GetAgentCount(), 1);
    EXPECT_EQ(Manager().GetObstacleCount(), 1) << "both stay registered";

    GameObject* other = MakeGameObject("Other", "NavMeshObstacle", "NavMeshAgent");
    EXPECT_EQ(log.Count(warning), 2) << "the agent joins after the obstacle";
    // The agent then finds an empty tile store and says so too.
    const auto last = std::find_if(log.entries.rbegin(), log.entries.rend(), [&](const auto& e) { return e.message == warning; });
    EXPECT_EQ(last->instanceID, other->GetInstanceID());

    GameObject* alone = MakeGameObject("Alone", "NavMeshAgent");
    GameObject* rock = MakeGameObject("Rock", "NavMeshObstacle");
    (void)alone;
    (void)rock;
    EXPECT_EQ(log.Count(warning), 2) << "components on different game objects";
}

TEST_F(NavigationManagerTest, LinkServicesNeedATileStore)
{
    NavigationManager& manager = Manager();
    // Without a tile store, adding answers with the null reference 0, and the other services must
    // return quietly for a reference that names nothing. None of them may create the store.
    EXPECT_EQ(manager.AddOffMeshLink(Vector3f(0, 0, 0), Vector3f(1, 0, 1), 5, 1, 0, 0), 0u);
    Vector3f start, end;
    EXPECT_FALSE(manager.GetOffMeshLinkEndPoints(1, start, end));
    manager.SetOffMeshLinkActivated(1, true);
    manager.SetOffMeshLinkCostOverride(1, 3.0f);
    manager.RemoveOffMeshLink(1);
    EXPECT_FALSE(HasRuntimeState());
}

TEST_F(NavigationManagerTest, ALinkConnectionIsAPointConnectionOfTheAgentTypesSize)
{
    NavMeshData* data = MakeData({QuadTileBytes(0, 0)});
    ASSERT_NE(Manager().LoadData(*data), 0);
    NavMesh& store = *Manager().GetNavMesh();
    // 0.6 above the floor: within the project's humanoid climb of 0.75, beyond the data's 0.4.
    const PolygonRef ref = Manager().AddOffMeshLink(Vector3f(1, 0.6f, 1), Vector3f(3, 0, 3), 4242, 1, 3, 0);
    ASSERT_NE(ref, 0u);
    const OffMeshRecord* record = store.GetOffMeshRecord(ref);
    ASSERT_NE(record, nullptr);
    // The end keeps the height it was given, 0.6, and is not pulled down to the floor it attached
    // to.
    EXPECT_EQ(record->ends[0].position, Vector3f(1, 0.6f, 1));
    EXPECT_EQ(record->ends[1].position, Vector3f(3, 0, 3));
    EXPECT_NE(record->ends[0].polygon, 0u) << "attached with the climb of agent type 0";
    EXPECT_EQ(record->up, Vector3f(0, 1, 0));
    EXPECT_EQ(record->width, 0.0f);
    EXPECT_EQ(record->costModifier, -1.0f);
    EXPECT_EQ(record->direction, 1);
    // The flags are one bit chosen by the area: area 3 gives 1 << 3, which is 8.
    EXPECT_EQ(record->flags, 1u << 3);
    EXPECT_EQ(record->area, 3);
    EXPECT_EQ(record->linkType, 0);
    EXPECT_EQ(record->userID, 4242u);
    EXPECT_EQ(record->agentTypeID, 0);
    Vector3f start, end;
    ASSERT_TRUE(Manager().GetOffMeshLinkEndPoints(ref, start, end));
    EXPECT_EQ(start, Vector3f(1, 0.6f, 1));
    EXPECT_EQ(end, Vector3f(3, 0, 3));
    // Area 32 is refused with reference 0; a 32-bit mask with one bit per area has room for areas
    // 0 to 31.
    EXPECT_EQ(Manager().AddOffMeshLink(Vector3f(1, 0, 1), Vector3f(3, 0, 3), 1, 1, 32, 0), 0u) << "no such area";

    // Switching to the state it is in changes nothing; a real switch moves the version.
    const uint32_t version = store.GetOffMeshVersion();
    Manager().SetOffMeshLinkActivated(ref, true);
    EXPECT_EQ(store.GetOffMeshVersion(), version);
    Manager().SetOffMeshLinkActivated(ref, false);
    // Switching off clears the flags but keeps the record, so switching on again can restore 8
    // from the stored area.
    EXPECT_EQ(store.GetPolygonFlags(ref), 0u);
    EXPECT_NE(store.GetOffMeshVersion(), version);
    const uint32_t off = store.GetOffMeshVersion();
    Manager().SetOffMeshLinkActivated(ref, false);
    EXPECT_EQ(store.GetOffMeshVersion(), off);
    Manager().SetOffMeshLinkActivated(ref, true);
    EXPECT_EQ(store.GetPolygonFlags(ref), 1u << 3);

    Manager().SetOffMeshLinkCostOverride(ref, 4.0f);
    EXPECT_EQ(store.GetOffMeshRecord(ref)->costModifier, 4.0f);
    // A negative cost is not stored as given: -3 becomes -1, the value a new link starts with when
    // it has no override.
    Manager().SetOffMeshLinkCostOverride(ref, -3.0f);
    EXPECT_EQ(store.GetOffMeshRecord(ref)->costModifier, -1.0f);
    Manager().RemoveOffMeshLink(ref);
    EXPECT_EQ(store.GetOffMeshRecord(ref), nullptr);
}

TEST_F(NavigationManagerTest, AnUnknownAgentTypeIsPlacedWithTheLastLoadedDatasSize)
{
    NavMeshData* data = MakeData({QuadTileBytes(0, 0)});
    // Both sizes differ from the project's 0.5 and 0.75, so the results below show which settings
    // were used.
    data->GetNavMeshBuildSettings().agentRadius = 0.3f;
    data->GetNavMeshBuildSettings().agentClimb = 0.2f;
    ASSERT_NE(Manager().LoadData(*data), 0);
    LogRecorder log;
    // The size is radius, climb, radius. Type 7 is not in the project settings, so the loaded data
    // supplies 0.3 and 0.2 and an error is logged.
    EXPECT_EQ(Manager().GetLinkPlacementSize(7), Vector3f(0.3f, 0.2f, 0.3f));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"NavMeshBuildSettings for agent type ID: 7 wasn't found"});
    EXPECT_EQ(log.entries[0].mode & kLogModeError, kLogModeError);
    EXPECT_EQ(Manager().GetLinkPlacementSize(-1), Vector3f(0.3f, 0.2f, 0.3f));
    EXPECT_EQ(log.entries.size(), 1u) << "-1 is any agent type: no error";
    // Type 0 is known to the project, so its own size wins over that of the loaded data.
    EXPECT_EQ(Manager().GetLinkPlacementSize(0), Vector3f(0.5f, 0.75f, 0.5f));

    SetGameManager(kNavMeshProjectSettingsSlot, nullptr);
    EXPECT_EQ(Manager().GetLinkPlacementSize(0), Vector3f(0.3f, 0.2f, 0.3f)) << "no project settings";
    // The slot is refilled from the fixture's pointer before the fixture is torn down.
    SetGameManager(kNavMeshProjectSettingsSlot, m_Project);
}

// The number of slices is 1 plus a tenth of the agents, rounded down and capped at 16, or none
// without agents. Each slice gets the whole quotient and the last ones take one more for the
// remainder: 25 agents make 3 slices of 8, and the one left over makes the last 9.
TEST(NavigationWriteBack, SlicesGrowByOnePerTenAgentsUpTo16)
{
    const struct
    {
        int32_t agents;
        std::vector<int32_t> slices;
    } cases[] = {
        {0, {}},
        {1, {1}},
        {9, {9}},
        {10, {5, 5}},
        {19, {9, 10}},
        {25, {8, 8, 9}},
        {150, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 10, 10, 10, 10, 10, 10}},
        {1000, {62, 62, 62, 62, 62, 62, 62, 62, 63, 63, 63, 63, 63, 63, 63, 63}},
    };
    for (const auto& c : cases)
    {
        // Sized for the largest number of slices. The comparison reads as many entries as the
        // function reports, so a wrong count fails as well as a wrong size.
        int32_t counts[kMaxAgentTransformJobs] = {};
        const int jobs = ComputeAgentTransformSlices(c.agents, counts);
        EXPECT_EQ(std::vector<int32_t>(counts, counts + jobs), c.slices) << c.agents;
    }
}

TEST_F(NavigationManagerTest, TheCrowdGetsFourAvoidanceSetsTheHorizonAndTheIterations)
{
    MakeGameObject("Rock", "NavMeshObstacle");  // brings up the run-time state and the crowd
    CrowdSimulation* crowd = Manager().GetCrowd();
    ASSERT_NE(crowd, nullptr);
    // Compared with the manager's own values rather than with literals, so the check is that the
    // manager handed its settings to the crowd.
    EXPECT_EQ(crowd->m_PredictionHorizon, Manager().GetCrowdHorizon());
    EXPECT_EQ(crowd->m_PathIterationsPerStep, Manager().GetCrowdPathIterations());
    // No agent has been added yet, so this is the capacity the crowd starts with.
    EXPECT_EQ(crowd->GetAgentCapacity(), 4);
    // Each row is divisions, rings and refinement depth for the settings index of the same number.
    // Rows 0 and 4 are equal; the weights checked in the loop are the same for every index.
    const uint8_t sampling[5][3] = {{7, 3, 3}, {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 5; ++i)
    {
        const AvoidanceSettings& s = crowd->GetAvoidanceSettings(i);
        EXPECT_EQ(s.velocityBias, 0.7f) << i;
        EXPECT_EQ(s.weightDesiredVelocity, 0.2f) << i;
        EXPECT_EQ(s.weightCurrentVelocity, 0.1f) << i;
        EXPECT_EQ(s.weightTimeToImpact, 2.0f) << i;
        EXPECT_EQ(s.sampleDivisions, sampling[i][0]) << i;
        EXPECT_EQ(s.sampleRings, sampling[i][1]) << i;
        EXPECT_EQ(s.refinementDepth, sampling[i][2]) << i;
    }
    EXPECT_NE(crowd->GetMainQuery(), nullptr);
    // The crowd must search the same tile store that the manager loads data into, or its agents
    // would path over different polygons.
    EXPECT_EQ(crowd->GetMainQuery()->GetNavMesh(), Manager().GetNavMesh());
}
}

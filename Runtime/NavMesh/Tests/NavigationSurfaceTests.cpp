// Loaded navigation data: surfaces and their tiles, failed loads, scenes sharing data, the
// scene callbacks, destroying and sweeping data, and the tile services of the carving and
// the asynchronous builds.
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/UnloadUnusedAssets.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/NavMesh/Components/OffMeshLink.h"
#include "Runtime/NavMesh/Manager/NavMeshBuildManager.h"
#include "Runtime/NavMesh/Query/HeightMeshQuery.h"
#include "Runtime/NavMesh/Store/NavMesh.h"
#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"
#include "Runtime/NavMesh/Tests/Support/HeightMeshBuilder.h"
#include "Runtime/Objects/Persistence/AwakeFromLoadQueue.h"
#include "Runtime/Objects/Scenes/MorvaScene.h"

namespace navigation_surface_tests
{
using navigation_test::BytesOf;
using navigation_test::LogRecorder;
using navigation_test::NavigationFixture;
using navigation_test::Tile;

// A build the test steers by hand: `done` decides when the manager may finish it, `waits` counts
// how often it was waited for, and `result` is filled in beforehand with what the build is to
// deliver.
class ControlledBuild : public NavMeshBuildOperation
{
public:
    explicit ControlledBuild(const NavMeshData* target) : NavMeshBuildOperation(target) {}
    bool IsDone() override { return done; }
    float GetProgress() override { return 0.0f; }
    // Counts the call and returns at once. The tests read the count to tell an applied or
    // cancelled build (one wait) from one that was left alone (none).
    void WaitForBuild() override { ++waits; }
    NavMeshBuildResult& GetResult() override { return result; }
    // Replaces the result with an empty one, so a test must not expect its tiles in `result` once
    // the manager has released the build data.
    void FreeBuildData() override { result = NavMeshBuildResult(); }

    bool done = false;
    int waits = 0;
    NavMeshBuildResult result;
};

// A global because the completion callback is a plain function pointer; SetUp sets it back to 0 so
// that counts do not carry over between tests.
int s_Completed = 0;
void NoCompletion(Object*, void*) {}
void CountCompletion(void*) { ++s_Completed; }

class NavigationSurfaceTest : public NavigationFixture
{
protected:
    void SetUp() override
    {
        NavigationFixture::SetUp();
        s_Completed = 0;
    }

    // Dereferences without a check, so it may be used only while a surface or a link component
    // keeps the store up. StoreTiles tests for null first.
    NavMesh& Store() { return *Manager().GetNavMesh(); }

    // The tile bytes the store holds, one entry per loaded tile, in slot order.
    std::vector<const uint8_t*> StoreTiles()
    {
        std::vector<const uint8_t*> out;
        if (Manager().GetNavMesh() == nullptr)
            return out;
        for (int32_t slot = 0; slot < Store().GetTileCapacity(); ++slot)
        {
            const NavMeshTile* tile = Store().GetTile(slot);
            // A slot without a header holds no tile, so the result can be shorter than the
            // capacity.
            if (tile != nullptr && tile->header != nullptr)
                out.push_back(tile->data);
        }
        return out;
    }

    // The addresses of the data's non-empty tiles. It is a set because slot order need not follow
    // the data's order, and because two surfaces of the same data hold each address twice.
    std::set<const uint8_t*> DataTiles(const NavMeshData& data)
    {
        std::set<const uint8_t*> out;
        for (const NavMeshTileData& tile : data.GetNavMeshTiles())
            if (!tile.m_MeshData.empty())
                out.insert(tile.m_MeshData.data());
        return out;
    }

    // A link component keeps the tile store up whatever is loaded.
    void KeepStore() { MakeGameObject("Keeper", "OffMeshLink"); }

    // Goes through the engine callback instead of calling the manager, so the tests also cover
    // that the manager is registered for it.
    static void SceneLoaded(int handle, AwakeFromLoadQueue& queue, int mode)
    {
        GetEngineCallbacks().afterSceneAwake.Invoke(handle, queue, mode);
    }
    static void SceneUnloaded(int handle) { GetEngineCallbacks().sceneUnloaded.Invoke(handle); }
};

TEST_F(NavigationSurfaceTest, LoadingAddsOneSurfaceWithEveryTileAndItsLinks)
{
    // The middle tile has no bytes on purpose: the surface must still keep three entries, so that
    // index i in `tileRefs` and index i in the data's tiles mean the same tile.
    NavMeshData* data = MakeData({QuadTileBytes(0, 0), {}, QuadTileBytes(1, 0)});
    // Area 4 turns into the flag 1 << 4 = 16 on the connection. The next link differs in its area
    // 32, for which a 32-bit mask has no bit, its highest being bit 31.
    data->GetOffMeshLinks().push_back(AutoOffMeshLinkData{Vector3f(1, 0, 1), Vector3f(5, 0, 1), 0.5f, 2, 4, 1});
    data->GetOffMeshLinks().push_back(AutoOffMeshLinkData{Vector3f(1, 0, 1), Vector3f(5, 0, 1), 0.5f, 0, 32, 1});
    // Height data is what makes the height query know the surface; the next test loads data
    // without it and expects the opposite.
    data->GetHeightMeshes().push_back(navtest::GridHeightMesh(1, 8, navtest::HeightWave{}));
    data->SetAgentTypeID(0);
    const int32_t id = Manager().LoadData(*data);
    ASSERT_NE(id, 0);
    const LoadedSurface* surface = Manager().FindSurface(id);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->data, data);
    ASSERT_EQ(surface->tileRefs.size(), 3u);
    EXPECT_NE(surface->tileRefs[0], 0u);
    EXPECT_EQ(surface->tileRefs[1], 0u) << "an empty tile keeps its entry at 0";
    EXPECT_NE(surface->tileRefs[2], 0u);
    // Compares addresses, not contents: the store points into the data's own array, so those bytes
    // must stay in place for as long as the tile is loaded.
    EXPECT_EQ(Store().GetTileForRef(surface->tileRefs[2])->data, data->GetNavMeshTiles()[2].m_MeshData.data()) << "read in place";
    ASSERT_EQ(surface->linkRefs.size(), 1u) << "area 32 gets no connection";
    const OffMeshRecord* link = Store().GetOffMeshRecord(surface->linkRefs[0]);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->flags, 1u << 4);
    EXPECT_EQ(link->linkType, 2);
    EXPECT_EQ(link->costModifier, -1.0f);
    EXPECT_EQ(link->userID, 0u);
    EXPECT_EQ(link->width, 0.0f);
    EXPECT_TRUE(Manager().GetHeightMeshQuery()->HasSurface(id));

    // No link component exists here, so removing the only surface takes the whole store with it.
    // Tests that look at an emptied store create a keeper first.
    Manager().RemoveSurface(id);
    EXPECT_EQ(Manager().GetSurfaceCount(), 0);
    EXPECT_EQ(Manager().GetNavMesh(), nullptr) << "nothing left: the run-time state goes";
}

// Having no tiles is not a failure: the load still returns a nonzero id, and only the list of tile
// references is empty.
TEST_F(NavigationSurfaceTest, AFreshDataSetLoadsAsASurfaceWithoutTiles)
{
    NavMeshData* data = Make<NavMeshData>();
    const int32_t id = Manager().LoadData(*data);
    ASSERT_NE(id, 0);
    EXPECT_TRUE(Manager().FindSurface(id)->tileRefs.empty());
    EXPECT_FALSE(Manager().GetHeightMeshQuery()->HasSurface(id)) << "no height data";
}

// Each case makes a two-tile load fail in its own way and expects the same end state: id 0, one
// error, no surface and no tile left in the store.
TEST_F(NavigationSurfaceTest, AFailedTileLeavesNoSurfaceAndNoTile)
{
    std::vector<uint8_t> wrongMagic = QuadTileBytes(1, 0);
    // Flipping every bit guarantees a byte that differs from the right one, whatever its value.
    wrongMagic[0] ^= 0xFF;
    std::vector<uint8_t> wrongVersion = QuadTileBytes(1, 0);
    wrongVersion[4] = 99;
    std::vector<uint8_t> shortened = QuadTileBytes(1, 0);
    // Cuts only the end, so the header still passes the format checks and the load fails later,
    // when the size is compared. That is why this case reports a tile number and an error code.
    shortened.resize(shortened.size() - 4);
    const struct
    {
        const char* name;
        std::vector<uint8_t> second;
        int poolFailures;
        const char* message;
    } cases[] = {
        {"wrong magic", wrongMagic, 0, "Loading NavMesh failed - wrong format. Please rebake the NavMesh."},
        {"wrong version", wrongVersion, 0, "Loading NavMesh failed - wrong format. Please rebake the NavMesh."},
        {"no tile slot", QuadTileBytes(1, 0), 1, "Loading NavMesh failed - out of memory."},
        {"bytes that do not match the header", shortened, 0, "Loading NavMesh tile #1 failed. Error code: 80000000"},
    };
    for (const auto& c : cases)
    {
        // A link component keeps a store of its own up: its tile pool is empty, so the first
        // tile's slot is the first growth.
        GameObject* keeper = MakeGameObject("Keeper", "OffMeshLink");
        // The damaged tile comes second, so in those cases the first one is already in the store
        // when the load fails and has to be taken out again. In the "no tile slot" case the first
        // tile already fails.
        NavMeshData* data = MakeData({QuadTileBytes(0, 0), c.second});
        // The extents checked below come from these two values: the radius gives x and z, the
        // climb gives y, hence (0.3, 0.2, 0.3).
        data->GetNavMeshBuildSettings().agentRadius = 0.3f;
        data->GetNavMeshBuildSettings().agentClimb = 0.2f;
        // Armed after the keeper and the data exist and directly before the load, so that nothing
        // else uses up the failure.
        NavMeshFailPoolGrowths(c.poolFailures);
        LogRecorder log;
        EXPECT_EQ(Manager().LoadData(*data), 0) << c.name;
        // Disarmed right after the load, so that no failure is left over for the next case.
        NavMeshFailPoolGrowths(0);
        // Comparing the whole list also rules out a second message for the same failure.
        EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message}) << c.name;
        // The check for an empty list keeps this line from reading entry 0 when the expectation
        // above has already failed.
        EXPECT_EQ(log.entries.empty() ? 0 : log.entries[0].mode & kLogModeError, kLogModeError) << c.name;
        EXPECT_EQ(Manager().GetSurfaceCount(), 0) << c.name;
        // StoreTiles also returns an empty list when there is no store, so the next check means
        // something only once the store is known to exist.
        ASSERT_NE(Manager().GetNavMesh(), nullptr);
        EXPECT_TRUE(StoreTiles().empty()) << c.name << ": the first tile was taken out again";
        EXPECT_EQ(Manager().GetLinkPlacementExtents(), Vector3f(0.3f, 0.2f, 0.3f)) << c.name << ": set before the failure";
        // With the keeper gone the store goes too, so the next case starts with an empty tile pool
        // again.
        Destroy(keeper);
        Destroy(data);
    }
}

TEST_F(NavigationSurfaceTest, ScenesSharingDataShareOneSurface)
{
    NavMeshData* data = MakeData({QuadTileBytes(0, 0)});
    Manager().AddSceneData(1, data);
    Manager().AddSceneData(2, data);
    // Null data leaves no entry: three calls give two instances, and these share one surface.
    Manager().AddSceneData(3, nullptr);
    EXPECT_EQ(Manager().GetSurfaceCount(), 1);
    ASSERT_EQ(Manager().GetDataInstances().size(), 2u);
    // Both entries carry the same id, so the surface may go only when the last entry naming it is
    // gone: it outlives scene 1 and ends with scene 2.
    const int32_t id = Manager().GetDataInstances()[0].surfaceID;
    EXPECT_NE(id, 0);
    EXPECT_EQ(Manager().GetDataInstances()[1].surfaceID, id);

    SceneUnloaded(1);
    EXPECT_NE(Manager().FindSurface(id), nullptr) << "scene 2 still names it";
    SceneUnloaded(7);
    EXPECT_NE(Manager().FindSurface(id), nullptr) << "an unknown scene";
    SceneUnloaded(2);
    EXPECT_EQ(Manager().GetSurfaceCount(), 0);
    EXPECT_TRUE(Manager().GetDataInstances().empty());
}

// A failed load still leaves an entry for its scene, with surface id 0. Such an entry must not be
// taken for a shared surface, neither when the next scene adds the data nor when its own scene
// unloads.
TEST_F(NavigationSurfaceTest, AFailedLoadIsRememberedAndTriedAgainForTheNextScene)
{
    std::vector<uint8_t> bad = QuadTileBytes(0, 0);
    bad[0] ^= 0xFF;
    NavMeshData* data = MakeData({bad});
    // Keeps the expected load error off the console; its text is checked in the test above.
    LogRecorder log;
    Manager().AddSceneData(1, data);
    ASSERT_EQ(Manager().GetDataInstances().size(), 1u);
    EXPECT_EQ(Manager().GetDataInstances()[0].surfaceID, 0);
    // Repairs the tile between the two calls, so the second scene succeeds only if the load is
    // really tried again.
    data->GetNavMeshTiles()[0] = Tile(QuadTileBytes(0, 0));
    Manager().AddSceneData(2, data);
    EXPECT_NE(Manager().GetDataInstances()[1].surfaceID, 0);
    SceneUnloaded(1);
    EXPECT_EQ(Manager().GetSurfaceCount(), 1) << "the failed entry held no surface";
}

// Modes 1 and 5 look for the settings among the objects just loaded; modes 0 and 2 take those
// installed in the manager slot. Each half sets up the other source so that a mix-up would show.
TEST_F(NavigationSurfaceTest, ASceneLoadFindsItsSettingsByLoadMode)
{
    NavMeshData* data = MakeData({QuadTileBytes(0, 0)});
    NavMeshSettings* settings = Make<NavMeshSettings>();
    settings->SetNavMeshData(PPtr<NavMeshData>(data));
    // Settings that name no data. They must add no entry, whether they come from the load queue or
    // from the slot.
    NavMeshSettings* other = Make<NavMeshSettings>();

    for (int mode : {1, 5})
    {
        AwakeFromLoadQueue without(kMemTempAlloc);
        without.Add(*data);
        // The data itself is in the queue, but only settings that refer to it may cause a load.
        SceneLoaded(10 + mode, without, mode);
        EXPECT_TRUE(Manager().GetDataInstances().empty()) << mode << ": no settings among the loaded objects";

        AwakeFromLoadQueue with(kMemTempAlloc);
        with.Add(*data);
        with.Add(*settings);
        with.Add(*other);
        SceneLoaded(10 + mode, with, mode);
        ASSERT_EQ(Manager().GetDataInstances().size(), 1u) << mode;
        EXPECT_EQ(Manager().GetDataInstances()[0].sceneHandle, 10 + mode);
        EXPECT_EQ(Manager().GetDataInstances()[0].data, data);
        // Leaves no instance behind, so the second pass of the loop starts from an empty list as
        // well.
        SceneUnloaded(10 + mode);
        EXPECT_EQ(Manager().GetSurfaceCount(), 0);
    }

    // Other modes read the installed scene's settings, whatever was loaded.
    GameManager* saved = GetGameManagerIfExists(kNavMeshSettingsSlot);
    SetGameManager(kNavMeshSettingsSlot, settings);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*other);
    // The queue holds only the settings without data, so the entry for scene 20 can come only from
    // the installed ones.
    SceneLoaded(20, queue, 0);
    SetGameManager(kNavMeshSettingsSlot, other);
    SceneLoaded(21, queue, 2);
    // Restored before the checks, because a failing ASSERT leaves the test at once and the slot
    // would keep pointing to an object that TearDown destroys.
    SetGameManager(kNavMeshSettingsSlot, saved);
    ASSERT_EQ(Manager().GetDataInstances().size(), 1u) << "the settings without data add nothing";
    EXPECT_EQ(Manager().GetDataInstances()[0].sceneHandle, 20);
}

TEST_F(NavigationSurfaceTest, DestroyingTheDataUnloadsItAtOnce)
{
    NavMeshData* data = MakeData({QuadTileBytes(0, 0)});
    NavMeshData* kept = MakeData({QuadTileBytes(3, 3)});
    KeepStore();
    Manager().AddSceneData(1, data);
    Manager().AddSceneData(2, data);
    Manager().AddSceneData(2, kept);
    ASSERT_EQ(Manager().GetSurfaceCount(), 2);
    // No scene is unloaded here. The store reads tile bytes in place, so the surface has to go
    // together with the data, and with it both entries, for scenes 1 and 2.
    Destroy(data);
    EXPECT_EQ(Manager().GetSurfaceCount(), 1);
    ASSERT_EQ(Manager().GetDataInstances().size(), 1u) << "both entries naming it went";
    EXPECT_EQ(Manager().GetDataInstances()[0].data, kept);
    EXPECT_EQ(StoreTiles(), std::vector<const uint8_t*>{kept->GetNavMeshTiles()[0].m_MeshData.data()});
}

TEST_F(NavigationSurfaceTest, AMergeMovesTheInstancesToTheDestination)
{
    NavMeshData* data = MakeData({QuadTileBytes(0, 0)});
    MorvaScene* source = MORVA_NEW(MorvaScene, kMemSceneManager)(31, kMemBaseObject, core::string("a"), core::string(""), -1);
    MorvaScene* destination = MORVA_NEW(MorvaScene, kMemSceneManager)(32, kMemBaseObject, core::string("b"), core::string(""), -1);
    Manager().AddSceneData(31, data);
    // Scene 33 takes no part in the merge; its entry shows that only those of the source handle
    // are rewritten.
    Manager().AddSceneData(33, data);
    GetEngineCallbacks().scenesMerged.Invoke(source, destination);
    EXPECT_EQ(Manager().GetDataInstances()[0].sceneHandle, 32);
    EXPECT_EQ(Manager().GetDataInstances()[1].sceneHandle, 33);
    // Handle 31 no longer names an entry after the merge, so unloading it must not touch the one
    // that is now under 32.
    SceneUnloaded(31);
    EXPECT_EQ(Manager().GetDataInstances().size(), 2u) << "the source holds nothing any more";
    source->Release();
    destination->Release();
}

TEST_F(NavigationSurfaceTest, LoadedDataSurvivesTheUnusedAssetSweep)
{
    NavMeshData* loaded = MakeData({QuadTileBytes(0, 0)});
    NavMeshData* idle = MakeData({QuadTileBytes(1, 1)});
    // The ids are read before the sweep because `idle` dangles afterwards; only a lookup by id can
    // tell that the object is gone.
    const InstanceID loadedID = loaded->GetInstanceID(), idleID = idle->GetInstanceID();
    ASSERT_NE(Manager().LoadData(*loaded), 0);
    // Nothing but the manager's surface holds on to `loaded`; the pointers in this test do not
    // count as references, as the fate of `idle` shows.
    UnloadUnusedAssetsImmediate(false);
    EXPECT_EQ(Object::IDToPointer(loadedID), loaded);
    EXPECT_EQ(Object::IDToPointer(idleID), nullptr) << "data nothing loaded is swept";
    EXPECT_EQ(Manager().GetSurfaceCount(), 1);
}

// One data set A, B, C, D is loaded twice, then a build removes B and adds E and F. That makes 4 -
// 1 + 2 = 5 tiles in the data and 5 x 2 = 10 in the store.
TEST_F(NavigationSurfaceTest, AFinishedBuildReplacesTheSurfacesTiles)
{
    NavMeshData* data = MakeData({QuadTileBytes(0, 0), QuadTileBytes(1, 0), QuadTileBytes(2, 0), QuadTileBytes(3, 0)});
    // Copies, because applying the build rearranges the tile array and an address taken now could
    // not be compared later.
    const std::vector<uint8_t> a = BytesOf(data->GetNavMeshTiles()[0].m_MeshData);
    const std::vector<uint8_t> c = BytesOf(data->GetNavMeshTiles()[2].m_MeshData);
    const std::vector<uint8_t> d = BytesOf(data->GetNavMeshTiles()[3].m_MeshData);
    const int32_t first = Manager().LoadData(*data);
    // The quads cover x from 0 to 16, and up to 24 after the build, so a shift of 100 keeps the
    // two surfaces apart.
    const int32_t second = Manager().LoadDataWithTransform(*data, Vector3f(100, 0, 0), Quaternionf::identity);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    ASSERT_EQ(StoreTiles().size(), 8u);

    ControlledBuild* build = new ControlledBuild(data);
    // The test's own reference: it keeps the build readable after the manager has finished with
    // it, and the Release at the end gives it back.
    build->Retain();
    build->SetCompletionCallback(&NoCompletion, nullptr, nullptr, &CountCompletion);
    // The index refers to the tile list as it is before the build, so 1 means B.
    build->result.removedTiles.push_back(1);
    build->result.newTiles.push_back(Tile(QuadTileBytes(4, 0)));
    build->result.newTiles.push_back(Tile(QuadTileBytes(5, 0)));
    build->result.buildSettings = data->GetNavMeshBuildSettings();
    build->result.buildSettings.agentSlope = 30.0f;
    build->result.sourceBounds = AABB(Vector3f(12, 0, 2), Vector3f(12, 1, 2));
    Manager().GetBuildManager().AddOperation(build);

    // A frame with the build still running must neither apply nor complete anything.
    Manager().Update();
    EXPECT_EQ(s_Completed, 0) << "not done yet";
    build->done = true;
    Manager().Update();
    EXPECT_EQ(s_Completed, 1);
    EXPECT_EQ(build->waits, 1);
    ASSERT_EQ(data->GetNavMeshTiles().size(), 5u);
    EXPECT_EQ(BytesOf(data->GetNavMeshTiles()[0].m_MeshData), a);
    // C moves from index 2 to 1 and D from 3 to 2: the remaining tiles close the gap in order, and
    // the new ones follow at the end.
    EXPECT_EQ(BytesOf(data->GetNavMeshTiles()[1].m_MeshData), c);
    EXPECT_EQ(BytesOf(data->GetNavMeshTiles()[2].m_MeshData), d);
    EXPECT_EQ(BytesOf(data->GetNavMeshTiles()[3].m_MeshData), QuadTileBytes(4, 0));
    EXPECT_EQ(BytesOf(data->GetNavMeshTiles()[4].m_MeshData), QuadTileBytes(5, 0));
    EXPECT_EQ(data->GetNavMeshBuildSettings().agentSlope, 30.0f);
    EXPECT_EQ(data->GetSourceBounds(), AABB(Vector3f(12, 0, 2), Vector3f(12, 1, 2)));
    // The store keeps settings for each surface besides those in the data, so both have to be
    // updated.
    EXPECT_EQ(Store().GetSurface(first)->buildSettings.agentSlope, 30.0f);

    // Both surfaces hold exactly A, C, D, E, F, each entry at its tile.
    const std::vector<const uint8_t*> held = StoreTiles();
    ASSERT_EQ(held.size(), 10u);
    for (int32_t id : {first, second})
    {
        const LoadedSurface* surface = Manager().FindSurface(id);
        ASSERT_EQ(surface->tileRefs.size(), 5u);
        for (size_t i = 0; i < 5; ++i)
        {
            // Since the indices have shifted, a reference left at its old place would lead to a
            // wrong tile here although the total count is right.
            const NavMeshTile* tile = Store().GetTileForRef(surface->tileRefs[i]);
            ASSERT_NE(tile, nullptr) << id << " " << i;
            EXPECT_EQ(tile->data, data->GetNavMeshTiles()[i].m_MeshData.data()) << id << " " << i;
        }
    }
    // Every address the store holds belongs to the data's present arrays, so no tile still points
    // to bytes from before the build.
    EXPECT_EQ(std::set<const uint8_t*>(held.begin(), held.end()), DataTiles(*data));
    build->Release();
}

TEST_F(NavigationSurfaceTest, CancellingABuildOfDestroyedDataCompletesItUnapplied)
{
    NavMeshData* data = MakeData({QuadTileBytes(0, 0)});
    NavMeshData* other = MakeData({QuadTileBytes(1, 0)});
    // This surface keeps one tile loaded, so the store holds exactly one at the end if the
    // cancelled build adds nothing.
    ASSERT_NE(Manager().LoadData(*other), 0);
    ControlledBuild* build = new ControlledBuild(data);
    build->Retain();
    build->SetCompletionCallback(&NoCompletion, nullptr, nullptr, &CountCompletion);
    build->result.newTiles.push_back(Tile(QuadTileBytes(4, 0)));
    // A build for other data, which shows that destroying data cancels only the builds aimed at
    // it.
    ControlledBuild* untouched = new ControlledBuild(other);
    untouched->Retain();
    Manager().GetBuildManager().AddOperation(build);
    Manager().GetBuildManager().AddOperation(untouched);

    // The build is cancelled and waited for inside this call, and its target id becomes 0, so it
    // no longer refers to the destroyed data.
    Destroy(data);
    EXPECT_TRUE(build->IsCancelled());
    EXPECT_EQ(build->waits, 1);
    EXPECT_EQ(build->GetTargetInstanceID(), 0);
    EXPECT_FALSE(untouched->IsCancelled());
    EXPECT_EQ(untouched->waits, 0);

    // A cancelled build still gets its completion callback, once it reports that it is done and a
    // frame runs.
    build->done = true;
    Manager().Update();
    EXPECT_EQ(s_Completed, 1);
    EXPECT_EQ(build->waits, 1) << "nothing applied, so nothing waited for again";
    EXPECT_EQ(Manager().GetBuildManager().GetPendingCount(), 1) << "the other build keeps waiting";
    EXPECT_EQ(StoreTiles().size(), 1u);
    build->Release();
    untouched->Release();
}

TEST_F(NavigationSurfaceTest, TheCarvingsTileServicesSwapSingleTiles)
{
    NavMeshData* data = MakeData({QuadTileBytes(0, 0), QuadTileBytes(1, 0), {}});
    const int32_t id = Manager().LoadData(*data);
    ASSERT_NE(id, 0);
    dynamic_array<TileBoundsEntry> bounds(kMemDefault);
    Manager().CollectTileBounds(bounds);
    ASSERT_EQ(bounds.size(), 2u) << "tiles without bytes are left out";
    // The index is the tile's place in the data, not in this list; the two would differ if an
    // empty tile came earlier.
    EXPECT_EQ(bounds[1].tileIndex, 1);
    EXPECT_EQ(bounds[1].surfaceID, id);
    // Tile x = 1 at a width of 4 spans 1 x 4 = 4 to 2 x 4 = 8.
    EXPECT_EQ(bounds[1].min.x, 4.0f);
    EXPECT_EQ(bounds[1].max.x, 8.0f);
    EXPECT_EQ(Manager().GetBakedTileData(id, 1), &data->GetNavMeshTiles()[1]);
    EXPECT_EQ(Manager().GetBakedTileData(id + 1, 1), nullptr);
    EXPECT_EQ(&Manager().GetSurfaceBuildSettings(id), &data->GetNavMeshBuildSettings());

    // A carved tile replaces the baked one and is owned by the store; restoring brings the
    // baked bytes back.
    Manager().RemoveSurfaceTile(id, 1);
    EXPECT_EQ(Manager().FindSurface(id)->tileRefs[1], 0u);
    // Two cells a side give 2 x 2 = 4 polygons, which tells the carved tile from the baked one
    // with its single quad.
    const std::vector<uint8_t> carved = QuadTileBytes(1, 0, 2);
    // Allocated under the AI label because the store takes the block over and frees it; the check
    // below sees the same address, so it is not copied.
    uint8_t* owned = static_cast<uint8_t*>(MORVA_MALLOC(kMemAI, carved.size()));
    memcpy(owned, carved.data(), carved.size());
    Manager().AddCarvedTile(id, 1, owned, (int32_t)carved.size());
    const PolygonRef carvedRef = Manager().FindSurface(id)->tileRefs[1];
    ASSERT_NE(carvedRef, 0u);
    EXPECT_EQ(Store().GetTileForRef(carvedRef)->data, owned);
    EXPECT_EQ(Store().GetTileForRef(carvedRef)->header->polygonCount, 4);

    // Called while the carved tile is still in place: restoring has to take that one out by
    // itself.
    Manager().RestoreBakedTile(id, 1);
    const PolygonRef restored = Manager().FindSurface(id)->tileRefs[1];
    ASSERT_NE(restored, 0u);
    EXPECT_EQ(Store().GetTileForRef(restored)->data, data->GetNavMeshTiles()[1].m_MeshData.data());
    // An unchanged reference shows that the tile was not removed and added again, so references
    // held elsewhere stay valid.
    Manager().RestoreBakedTile(id, 1);
    EXPECT_EQ(Manager().FindSurface(id)->tileRefs[1], restored) << "already baked: left alone";

    // Bytes the store refuses are freed here (the sanitizer build sees a leak otherwise).
    uint8_t* refused = static_cast<uint8_t*>(MORVA_MALLOC(kMemAI, 16));
    memset(refused, 0, 16);
    // Entry 2 has no baked tile and so starts at 0; a refused tile must leave it that way.
    Manager().AddCarvedTile(id, 2, refused, 16);
    EXPECT_EQ(Manager().FindSurface(id)->tileRefs[2], 0u);
}
}

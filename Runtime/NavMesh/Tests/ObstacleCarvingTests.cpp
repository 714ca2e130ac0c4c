// The carving manager: slots, dirty surfaces, which tiles a changed obstacle makes carve
// again, the order of shapes, and the results swapped into the tile store through the
// navigation manager's frame (three job workers), also when the run-time state goes while a
// batch runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string.h>

#include <vector>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/NavMesh/Carving/ObstacleCarving.h"
#include "Runtime/NavMesh/Components/NavMeshObstacle.h"
#include "Runtime/NavMesh/Store/NavMesh.h"
#include "Runtime/NavMesh/Tests/CarvingTestSupport.h"
#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace obstacle_carving_tests
{
using navigation_test::NavigationFixture;

// The tile grid: 3 x 3 tiles of 4 m (4 x 4 cells), tile index z * 3 + x; agent radius 0.5
// grows each tile box by 0.7075 in x and z.
constexpr int kGridSide = 3;
constexpr int32_t kMiddleTile = 4;  // (1, 1): x and z in [4, 8]
constexpr int32_t kWestTile = 3;    // (0, 1)
constexpr int32_t kEastTile = 5;    // (2, 1)

// Adds three job workers to the navigation fixture, with helpers to load a 3 x 3 grid, place
// carving boxes and see which tiles in the store are still the baked ones.
class ObstacleCarvingTest : public NavigationFixture
{
protected:
    void SetUp() override
    {
        NavigationFixture::SetUp();
        InitializeJobSystem(3);
    }
    void TearDown() override
    {
        // The manager goes first, because it may have to end a batch that still needs the workers;
        // only then can the job system stop.
        NavigationFixture::TearDown();
        ShutdownJobSystem();
    }

    NavMeshData* LoadGrid()
    {
        std::vector<std::vector<uint8_t>> tiles;
        // z is the outer loop, which gives tile (x, z) the index z * 3 + x that the constants rely
        // on.
        for (int32_t z = 0; z < kGridSide; ++z)
            for (int32_t x = 0; x < kGridSide; ++x)
                tiles.push_back(QuadTileBytes(x, z, 4));
        NavMeshData* data = MakeData(tiles);
        m_Surface = Manager().LoadData(*data);
        // Only EXPECT is possible here, since ASSERT needs a function that returns void.
        EXPECT_NE(m_Surface, 0);
        return data;
    }

    // A carving box that carves at once (not only while stationary).
    NavMeshObstacle* CarvingBox(const Vector3f& position, const Vector3f& extents = Vector3f(0.5f, 1.0f, 0.5f))
    {
        GameObject* o = MakeGameObject("Rock");
        // The position is set before the obstacle component is added, so the obstacle never exists
        // at the origin, where it could mark other tiles.
        o->QueryComponent<Transform>()->SetPosition(position);
        AddComponentByName(*o, "NavMeshObstacle");
        NavMeshObstacle* obstacle = o->QueryComponent<NavMeshObstacle>();
        obstacle->m_Carve = true;
        obstacle->m_CarveOnlyStationary = false;
        // Extents are half sizes: 0.5 around x = 6 covers 5.5 to 6.5.
        obstacle->m_Extents = extents;
        return obstacle;
    }

    // Changes only the transform. The carving has to notice the move by itself at the next
    // UpdateAfterScripts.
    static void MoveTo(NavMeshObstacle* obstacle, const Vector3f& position)
    {
        obstacle->GetGameObject().QueryComponent<Transform>()->SetPosition(position);
    }

    ObstacleCarving& Carving() { return *Manager().GetCarving(); }
    NavMesh& Store() { return *Manager().GetNavMesh(); }

    // One frame: obstacles and carve jobs after the scripts, results at the next update.
    void Frame()
    {
        Manager().UpdateAfterScripts();
        Manager().Update();
    }

    // Useful only between UpdateAfterScripts and Update, while the jobs are listed. Sorted so that
    // a test does not depend on the order in which they were collected.
    std::vector<int32_t> PendingTiles()
    {
        std::vector<int32_t> tiles;
        for (int32_t i = 0; i < Carving().GetJobCount(); ++i)
            tiles.push_back(Carving().GetJob(i).tileIndex);
        std::sort(tiles.begin(), tiles.end());
        return tiles;
    }

    // What the store holds for the tile: null when nothing.
    const uint8_t* StoredBytes(int32_t tile)
    {
        // A reference of 0 means that the store holds nothing for the tile, for example because it
        // was carved away entirely.
        const PolygonRef ref = Manager().FindSurface(m_Surface)->tileRefs[(size_t)tile];
        const NavMeshTile* stored = ref != 0 ? Store().GetTileForRef(ref) : nullptr;
        return stored != nullptr ? stored->data : nullptr;
    }
    static const uint8_t* Baked(const NavMeshData* data, int32_t tile) { return data->GetNavMeshTiles()[(size_t)tile].m_MeshData.data(); }
    // Baked tiles are read in place and carved ones have memory of their own, so comparing
    // addresses is enough. A removed tile is not baked either, which is why several tests also
    // check for null.
    bool IsBaked(const NavMeshData* data, int32_t tile) { return StoredBytes(tile) == Baked(data, tile); }

    int32_t m_Surface = 0;
};

TEST_F(ObstacleCarvingTest, WithNothingToCarveNothingIsCollectedOrApplied)
{
    NavMeshData* data = LoadGrid();
    // A separate instance without obstacles, so the manager's own carving has no part in what is
    // checked here.
    ObstacleCarving carving;
    carving.AddDirtySurface(m_Surface);
    carving.CollectCarveJobs(Manager());
    EXPECT_EQ(carving.GetJobCount(), 0);
    EXPECT_EQ(carving.GetDirtySurfaces().size(), 1u) << "a dirty surface waits for a later call";
    carving.ScheduleCarveJobs(Manager());
    EXPECT_FALSE(carving.IsBatchRunning());
    carving.ApplyCarveResults(Manager());
    for (int32_t tile = 0; tile < kGridSide * kGridSide; ++tile)
        EXPECT_TRUE(IsBaked(data, tile)) << tile;
}

TEST_F(ObstacleCarvingTest, DirtySurfacesStaySortedWithoutDuplicates)
{
    ObstacleCarving carving;
    for (int32_t id : {7, 3, 9, 3, 7, 1})
        carving.AddDirtySurface(id);
    EXPECT_EQ(std::vector<int32_t>(carving.GetDirtySurfaces().begin(), carving.GetDirtySurfaces().end()),
              (std::vector<int32_t>{1, 3, 7, 9}));
}

TEST_F(ObstacleCarvingTest, TheLastFreedSlotIsReusedFirstAndAFreedSlotsBoundsBecomeDirty)
{
    NavMeshObstacle* a = CarvingBox(Vector3f(2, 0, 2));
    ObstacleCarving carving;
    // -1 stands for "no slot"; AddObstacle writes the index into the handle and RemoveObstacle
    // sets it back.
    int32_t h0 = -1, h1 = -1, h2 = -1;
    carving.AddObstacle(a, h0);
    carving.AddObstacle(a, h1);
    carving.AddObstacle(a, h2);
    EXPECT_EQ(std::vector<int32_t>({h0, h1, h2}), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(carving.GetSlot(1).seenVersion, -1);
    EXPECT_GT(carving.GetSlot(1).carvedBounds.m_Min.x, carving.GetSlot(1).carvedBounds.m_Max.x) << "empty until refreshed";

    // Slot 1 is freed first and slot 0 last, so the next two adds get 0 and then 1, and only the
    // third grows the list, to index 3.
    carving.RemoveObstacle(h1);
    carving.RemoveObstacle(h0);
    EXPECT_EQ(h0, -1);
    EXPECT_EQ(h1, -1);
    EXPECT_EQ(carving.GetSlot(0).obstacle, nullptr);
    // Each removal leaves one entry, even though these slots were never refreshed and their bounds
    // are still empty.
    EXPECT_EQ(carving.GetDirtyBounds().size(), 2u);
    int32_t again = -1, next = -1, grown = -1;
    carving.AddObstacle(a, again);
    carving.AddObstacle(a, next);
    carving.AddObstacle(a, grown);
    EXPECT_EQ(again, 0);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(grown, 3);
    EXPECT_EQ(carving.GetSlotCount(), 4);
}

// The order goes by x, then z, then y of the centre, and only then by larger extents. West leads
// with x = 0.5 despite its z of 3, and south (z = 0.5) comes before below (z = 1) despite its
// higher y.
TEST_F(ObstacleCarvingTest, EqualCentresCarveTheLargerExtentsFirst)
{
    using carving_test::BoxShape;
    const CarveShape small = BoxShape(Vector3f(1, 0, 1), Vector3f(0.2f, 1, 0.2f));
    const CarveShape large = BoxShape(Vector3f(1, 0, 1), Vector3f(0.6f, 1, 0.6f));
    const CarveShape west = BoxShape(Vector3f(0.5f, 0, 3), Vector3f(0.1f, 1, 0.1f));
    const CarveShape south = BoxShape(Vector3f(1, 0, 0.5f), Vector3f(0.1f, 1, 0.1f));
    const CarveShape below = BoxShape(Vector3f(1, -1, 1), Vector3f(0.1f, 1, 0.1f));
    for (int order = 0; order < 2; ++order)
    {
        // Sorting two opposite arrangements shows that the result does not depend on the input
        // order, which std::sort would not preserve for shapes that compare equal.
        std::vector<CarveShape> shapes = order == 0 ? std::vector<CarveShape>{small, large, below, south, west}
                                                    : std::vector<CarveShape>{west, south, below, large, small};
        std::sort(shapes.begin(), shapes.end(), &CompareCarveShapes);
        EXPECT_EQ(shapes[0].centre, west.centre);
        EXPECT_EQ(shapes[1].centre, south.centre);
        EXPECT_EQ(shapes[2].centre, below.centre);
        EXPECT_EQ(shapes[3].extents, large.extents) << order;
        EXPECT_EQ(shapes[4].extents, small.extents) << order;
    }
}

TEST_F(ObstacleCarvingTest, ALoadedSurfaceIsCarvedUnderTheObstaclesBeforeTheLoadReturns)
{
    CarvingBox(Vector3f(6, 0, 6));  // registered before any data
    NavMeshData* data = LoadGrid();
    // Needed before the view reads the bytes, and because IsBaked is also false for a tile that is
    // missing.
    ASSERT_NE(StoredBytes(kMiddleTile), nullptr);
    EXPECT_FALSE(IsBaked(data, kMiddleTile)) << "carved";
    const carving_test::TileView view(StoredBytes(kMiddleTile));
    for (size_t p = 0; p < view.polygons.size(); ++p)
        EXPECT_FALSE(carving_test::ContainsXZ(view.PolygonPoints(p), 6.0f, 6.0f)) << "no polygon under the box: " << p;
    for (int32_t tile = 0; tile < kGridSide * kGridSide; ++tile)
        if (tile != kMiddleTile)
            EXPECT_TRUE(IsBaked(data, tile)) << tile;
    EXPECT_EQ(Carving().GetJobCount(), 0);
}

// The box covers 5.5 to 6.5. The grown west tile ends at 4 + 0.7075 = 4.7075 and the grown east
// tile starts at 7.2925, so only the middle tile is due.
TEST_F(ObstacleCarvingTest, AnUnchangedObstacleCausesNoJobsAndAMovedOneRecarvesOldAndNewTiles)
{
    NavMeshData* data = LoadGrid();
    NavMeshObstacle* rock = CarvingBox(Vector3f(6, 0, 6));
    Manager().UpdateAfterScripts();
    EXPECT_EQ(PendingTiles(), (std::vector<int32_t>{kMiddleTile}));
    EXPECT_TRUE(IsBaked(data, kMiddleTile)) << "while playing, applied at the next update";
    Manager().Update();
    const uint8_t* carved = StoredBytes(kMiddleTile);
    EXPECT_FALSE(IsBaked(data, kMiddleTile));

    for (int frame = 0; frame < 20; ++frame)
    {
        Manager().UpdateAfterScripts();
        EXPECT_EQ(Carving().GetJobCount(), 0) << frame;
        Manager().Update();
    }
    // The same address as before means the tile was not even carved again to equal bytes.
    EXPECT_EQ(StoredBytes(kMiddleTile), carved);

    // The box now covers x from 1.5 to 2.5, which is inside the west tile alone; the middle tile
    // is due again because of the bounds the box had before.
    MoveTo(rock, Vector3f(2, 0, 6));
    Manager().UpdateAfterScripts();
    EXPECT_EQ(PendingTiles(), (std::vector<int32_t>{kWestTile, kMiddleTile}));
    Manager().Update();
    EXPECT_TRUE(IsBaked(data, kMiddleTile)) << "only under the old bounds: baked again, same bytes";
    EXPECT_FALSE(IsBaked(data, kWestTile));
    ASSERT_NE(StoredBytes(kWestTile), nullptr);
}

TEST_F(ObstacleCarvingTest, ATileUnderTwoObstaclesStaysCarvedWhenOneMovesAway)
{
    NavMeshData* data = LoadGrid();
    NavMeshObstacle* first = CarvingBox(Vector3f(5, 0, 6));
    CarvingBox(Vector3f(7, 0, 6));
    Frame();
    // The old bounds make the middle tile due. The box at x = 7 still lies on it, so it has to be
    // carved anew, not restored.
    MoveTo(first, Vector3f(2, 0, 10));
    Frame();
    EXPECT_FALSE(IsBaked(data, kMiddleTile));
    ASSERT_NE(StoredBytes(kMiddleTile), nullptr);
}

TEST_F(ObstacleCarvingTest, RemovingAnObstacleRestoresItsTilesAtTheNextBatch)
{
    NavMeshData* data = LoadGrid();
    NavMeshObstacle* rock = CarvingBox(Vector3f(6, 0, 6));
    Frame();
    ASSERT_FALSE(IsBaked(data, kMiddleTile));
    // Deactivating takes the obstacle out at once, but the tiles change only when the next batch
    // picks up the bounds it left behind.
    rock->GetGameObject().SetActive(false);
    EXPECT_EQ(Manager().GetObstacleCount(), 0);
    EXPECT_FALSE(IsBaked(data, kMiddleTile)) << "not before the next batch";
    Frame();
    EXPECT_TRUE(IsBaked(data, kMiddleTile));
}

TEST_F(ObstacleCarvingTest, ABoxOnlyTouchingAGrownTileBoxCounts)
{
    LoadGrid();
    // The east tile's grown box starts at 8 - 1.415 x 0.5.
    const float grownMin = 8.0f - 1.415f * 0.5f;
    struct Case
    {
        float maxX;
        bool east;
    };
    // The grown box starts at 8 - 0.7075 = 7.2925. A box edge exactly there counts as an overlap;
    // one at 7.2915 does not.
    for (const Case& c : {Case{grownMin, true}, Case{grownMin - 0.001f, false}})
    {
        NavMeshObstacle* rock = CarvingBox(Vector3f(c.maxX - 0.5f, 0, 6));
        Manager().UpdateAfterScripts();
        const std::vector<int32_t> tiles = PendingTiles();
        EXPECT_EQ(std::count(tiles.begin(), tiles.end(), kEastTile), c.east ? 1 : 0) << c.maxX;
        Manager().Update();
        // Removes the box and runs a frame, so its leftover bounds do not add tiles to the next
        // case.
        rock->GetGameObject().SetActive(false);
        Frame();
    }
}

TEST_F(ObstacleCarvingTest, ATileCarvedAwayEntirelyLeavesTheStore)
{
    NavMeshData* data = LoadGrid();
    // Half size 3 around 6 covers 3 to 9, the whole middle tile from 4 to 8, but only the last
    // metre of the west tile.
    CarvingBox(Vector3f(6, 0, 6), Vector3f(3, 1, 3));
    Frame();
    EXPECT_EQ(Manager().FindSurface(m_Surface)->tileRefs[kMiddleTile], 0u);
    EXPECT_NE(StoredBytes(kWestTile), nullptr) << "partly carved";
    EXPECT_FALSE(IsBaked(data, kWestTile));
}

TEST_F(ObstacleCarvingTest, ABakedTileFailingItsChecksIsRemovedAndNothingAdded)
{
    NavMeshData* data = LoadGrid();
    // The store read the tile in place already; only the carve sees the broken signature.
    data->GetNavMeshTiles()[kMiddleTile].m_MeshData[0] ^= 0xFF;
    CarvingBox(Vector3f(6, 0, 6));
    Frame();
    // The old tile is not kept when its carve fails: the entry drops to 0.
    EXPECT_EQ(Manager().FindSurface(m_Surface)->tileRefs[kMiddleTile], 0u);
    EXPECT_TRUE(IsBaked(data, kWestTile));
}

TEST_F(ObstacleCarvingTest, TearingTheRuntimeStateDownDuringABatchDropsItsResults)
{
    // AI shares its allocator with other labels, the job system's among them, whose workers
    // allocate now and then: a leak shows in every attempt, their noise not.
    BaseAllocator* ai = GetMemoryManager().GetAllocatorForLabel(kMemAI);
    LoadGrid();
    NavMeshObstacle* rock = CarvingBox(Vector3f(6, 0, 6));
    Frame();
    // Warm: the arrays a batch reuses have their room.
    MoveTo(rock, Vector3f(6, 0, 5));
    Frame();
    bool returned = false;
    // Noise from other users of the allocator may spoil an attempt, so a single one in which the
    // count returns to its start is enough; a real leak would spoil all eight.
    for (int attempt = 0; attempt < 8 && !returned; ++attempt)
    {
        // Alternates between z = 6 and z = 5, starting with 6 because the rock stands at 5, so
        // each attempt really moves it and gets a job.
        MoveTo(rock, Vector3f(6, 0, (attempt & 1) != 0 ? 5.0f : 6.0f));
        const int before = ai->GetAllocationCount();
        Manager().UpdateAfterScripts();
        ASSERT_GT(Carving().GetJobCount(), 0);
        // Takes the place of Update: the batch is ended without applying anything, and the carved
        // bytes must be freed here.
        Carving().DiscardCarveResults();
        EXPECT_EQ(Carving().GetJobCount(), 0);
        returned = ai->GetAllocationCount() == before;
    }
    EXPECT_TRUE(returned) << "carved bytes never applied are freed";

    // Away from both places the attempts used.
    MoveTo(rock, Vector3f(6, 0, 7));
    Manager().UpdateAfterScripts();
    ASSERT_TRUE(Carving().IsBatchRunning());
    // Called while the batch runs: the store goes, and the carving object stays but must not have
    // a batch left that could write to it.
    Manager().CleanupNavMesh();
    EXPECT_EQ(Manager().GetNavMesh(), nullptr);
    EXPECT_FALSE(Carving().IsBatchRunning());

    // And with the whole manager going.
    LoadGrid();
    MoveTo(rock, Vector3f(6, 0, 6));
    Manager().UpdateAfterScripts();
    ASSERT_TRUE(Carving().IsBatchRunning());
    // Replaces the manager in the middle of a batch. The new one starts without a carving object,
    // so nothing of the old batch can reach it.
    RestartModule();
    EXPECT_EQ(Manager().GetCarving(), nullptr);
}
}  // namespace obstacle_carving_tests

// The height query: height meshes within the climb, terrains strictly below, the nearer of
// the two, the stored cell size, the tree walk against the plain loop, and meshes whose
// arrays would be read out of range.
#include <gtest/gtest.h>

#include <math.h>

#include <map>
#include <vector>

#include "Runtime/Core/Startup/ITerrainManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/NavMesh/Query/HeightMeshQuery.h"
#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"
#include "Runtime/NavMesh/Tests/Support/HeightMeshBuilder.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"

namespace height_mesh_query_tests
{
using navigation_test::LogRecorder;
using navigation_test::NavigationFixture;

// Terrain data as a grid of heights over any engine object: the terrain module's sampling
// rule (u, v in [0, 1] of the grid, bilinear between samples), installed for one test.
class HeightmapDouble : public ITerrainManager
{
public:
    // The defaults give a 2 by 2 grid, a single cell. Width and height count samples, not cells,
    // so the covered length is scale.x * (width - 1) along x and likewise along z; scale.y
    // multiplies the stored heights.
    struct Heightmap
    {
        // Both must be at least 2: SampleHeight divides by the count minus one and reads a
        // neighbour one sample further on.
        int width = 2, height = 2;
        Vector3f scale{1, 1, 1};
        std::vector<float> samples;  // row by row, z then x
    };

    // The constructor puts this object in the global slot and the destructor sets the slot to null
    // instead of restoring an earlier manager, so two doubles must not overlap in one test.
    HeightmapDouble() { SetITerrainManager(this); }
    ~HeightmapDouble() override { SetITerrainManager(nullptr); }

    // A flat heightmap of height h over size x size.
    void AddFlat(const Object& terrain, float h, float size)
    {
        // With the default 2 by 2 samples the scale equals the full extent: size 20 covers 20 * (2
        // - 1) = 20 units. Storing under the instance ID replaces an earlier map of the same
        // object, which lets a test change the height of a terrain it has already handed to the
        // query.
        Heightmap map;
        map.scale = Vector3f(size, 1, size);
        map.samples.assign(4, h);
        terrains[terrain.GetInstanceID()] = map;
    }

    bool SampleHeight(Object* terrainData, const Vector3f& origin, const Vector3f& point, float& height) override
    {
        // Counted before the null check, so a call made with no object still shows up in the
        // counter.
        ++samples;
        if (terrainData == nullptr)
            return false;
        auto found = terrains.find(terrainData->GetInstanceID());
        if (found == terrains.end())
            return false;
        const Heightmap& map = found->second;
        // The position becomes a fraction of the whole grid. With origin.x = -10 and a size of 20,
        // point.x = 0 gives u = 10 / 20 = 0.5, and point.x = 11 gives 1.05, which is rejected
        // below.
        const float u = (point.x - origin.x) * (1.0f / (map.scale.x * (float)(map.width - 1)));
        const float v = (point.z - origin.z) * (1.0f / (map.scale.z * (float)(map.height - 1)));
        // Both borders belong to the terrain: u or v of exactly 0 or 1 goes on to be sampled. On a
        // miss, height is left unwritten.
        if (u > 1 || u < 0 || v > 1 || v < 0)
            return false;
        const float fx = u * (float)(map.width - 1), fz = v * (float)(map.height - 1);
        // On the far border fx equals width - 1, and a cell starting there would read one sample
        // past the row. The last cell is used instead: with width 2 and fx = 1, x0 is 0 and tx is
        // 1, which yields the last sample.
        const int x0 = fx >= (float)(map.width - 1) ? map.width - 2 : (int)fx;
        const int z0 = fz >= (float)(map.height - 1) ? map.height - 2 : (int)fz;
        const float tx = fx - (float)x0, tz = fz - (float)z0;
        auto at = [&](int x, int z) { return map.samples[(size_t)(z * map.width + x)]; };
        // Blends along x on the two rows first, then between the rows along z. On a flat map the
        // differences are zero, so the result is the stored height exactly and tests may compare
        // with EXPECT_EQ.
        const float a = at(x0, z0) + (at(x0 + 1, z0) - at(x0, z0)) * tx;
        const float b = at(x0, z0 + 1) + (at(x0 + 1, z0 + 1) - at(x0, z0 + 1)) * tx;
        height = origin.y + (a + (b - a) * tz) * map.scale.y;
        return true;
    }

    // What the height queries do not ask.
    physicskit::HeightField* GetPhysicsHeightField(::Heightmap&) override { return nullptr; }
    Vector3f GetHeightmapSize(const ::Heightmap&) override { return Vector3f(0, 0, 0); }
    bool CreatePatchMeshes(Object*, const Vector3f&, dynamic_array<Mesh*>&) override { return false; }
    bool CollectPatchGeometry(Object*, const Vector3f&, dynamic_array<SharedMeshData*>&, const AABB&) override { return false; }
    void CullAllTerrains(const Camera&, const CameraCullingParameters&) override {}
    void ClearLightmapAssignments() override {}
    void AddTerrain(Terrain&) override {}
    void RemoveTerrain(Terrain&) override {}
    Terrain* GetFirstTerrain() override { return nullptr; }
    const TerrainList* GetActiveTerrains() override { return nullptr; }
    void UnloadAllGfxResources() override {}
    void VisitTerrains() override {}
    Material* GetBaseMapMaterial(Terrain&) override { return nullptr; }
    FastPropertyName GetMainTexturePropertyName() override { return FastPropertyName(); }
    AABB GetTerrainWorldBounds(Terrain&) override { return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)); }
    AABB GetTerrainProbeBounds(Object&) override { return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)); }
    TerrainData* GetTerrainData(Terrain&) override { return nullptr; }
    Vector3f GetTerrainPosition(Terrain&) override { return Vector3f(0, 0, 0); }
    Mesh* GetQuadMesh(Terrain&) override { return nullptr; }
    void CollectTreeSceneNodes(const Camera&, RendererCullingList&) override {}
    void CollectTreeLODData(const Camera&, LODGroupManager**, int) override {}
    void OffsetLightmapIndices(const InstanceID*, int, int, int) override {}
    void ShiftLightmapIndicesAfterRemoval(int, int, int, int) override {}
    GameObject* CreateTerrainGameObject(TerrainData*) override { return nullptr; }

    std::map<InstanceID, Heightmap> terrains;
    // Counts SampleHeight calls; it is unrelated to the height array of the same name inside
    // Heightmap.
    int samples = 0;
};

// A flat square floor of two triangles at height y over [-size, size].
HeightMeshData Floor(float y, float size = 10.0f)
{
    // One grid cell 2 * size wide, with its corner moved to (-size, -size) so that the floor is
    // centred on the origin.
    return navtest::GridHeightMesh(1, 2 * size, navtest::HeightWave{y, 0, 1}, Vector3f(-size, 0, -size));
}

class HeightMeshQueryTest : public NavigationFixture
{
protected:
    HeightMeshQuery query;
    HeightMeshList meshes;
    HeightmapList heightmaps{kMemDefault};
    static inline const HeightMeshList kNoMeshes;
    static inline const HeightmapList kNoHeightmaps{kMemDefault};

    // The answer for a point, NAN when there is none (the point must then be untouched).
    float Height(float x, float y, float z)
    {
        // NAN equals nothing, itself included, so a test that expects a number through EXPECT_EQ
        // also fails when the query finds no surface.
        Vector3f p(x, y, z);
        if (!query.GetHeight(p))
        {
            EXPECT_EQ(p, Vector3f(x, y, z)) << "a point without an answer is left";
            return NAN;
        }
        // An answer may change the height alone; x and z have to come back exactly as given.
        EXPECT_EQ(p.x, x);
        EXPECT_EQ(p.z, z);
        return p.y;
    }
};

TEST_F(HeightMeshQueryTest, TheCellSizeIsNeverBelowAThousandth)
{
    // A surface without height data is not added, so a mesh is needed before a cell size can be
    // read back.
    meshes.push_back(Floor(0));
    // Zero, negative, too small, NAN and infinite sizes all end up as 0.001. The last two cases
    // show that a usable size is kept as given, the limit itself included.
    const struct
    {
        float given;
        float stored;
    } cases[] = {{0.0f, 0.001f}, {0.0005f, 0.001f}, {-1.0f, 0.001f}, {NAN, 0.001f}, {INFINITY, 0.001f}, {0.5f, 0.5f}, {0.001f, 0.001f}};
    int32_t id = 1;
    for (const auto& c : cases)
    {
        // A fresh id per case, so each reading comes from its own surface and not from one stored
        // earlier.
        query.AddSurface(id, meshes, heightmaps, c.given, 0.4f);
        EXPECT_EQ(query.GetSurfaceCellSize(id), c.stored) << c.given;
        ++id;
    }
}

TEST_F(HeightMeshQueryTest, ASurfaceWithoutHeightDataIsNotAddedAndNothingAnswers)
{
    // Asked before any surface was offered, then again below after an empty one was refused.
    EXPECT_TRUE(std::isnan(Height(0, 1, 0)));
    query.AddSurface(3, kNoMeshes, kNoHeightmaps, 0.1f, 0.4f);
    EXPECT_FALSE(query.HasSurface(3));
    EXPECT_EQ(query.GetSurfaceCount(), 0);
    EXPECT_TRUE(std::isnan(Height(0, 1, 0)));
}

TEST_F(HeightMeshQueryTest, AFloorCountsUpToTheClimbAboveThePoint)
{
    meshes.push_back(Floor(0));
    query.AddSurface(1, meshes, heightmaps, 0.1f, 0.4f);
    EXPECT_EQ(Height(2, 0.3f, 3), 0.0f) << "0 < 0.3 + 0.4";
    EXPECT_TRUE(std::isnan(Height(2, -0.5f, 3))) << "0 is not below -0.5 + 0.4";
    EXPECT_EQ(Height(2, -0.3f, 3), 0.0f) << "a floor within the climb above the point counts";
    EXPECT_TRUE(std::isnan(Height(20, 0.3f, 3))) << "outside the floor";
    // The point is 0.05 past the edge at 10, less than the cell size of 0.1, whereas x = 20 above
    // is far out of reach.
    EXPECT_EQ(Height(10.05f, 0.3f, 3), 0.0f) << "the sampling box still reaches the floor's edge";

    query.RemoveSurface(1);
    EXPECT_TRUE(std::isnan(Height(2, 0.3f, 3)));
}

TEST_F(HeightMeshQueryTest, TheHighestMeshBelowTheClimbWinsAcrossSurfaces)
{
    meshes.push_back(Floor(0));
    HeightMeshList upper;
    upper.push_back(Floor(1.0f, 2.0f));
    // The upper floor goes in first and under the larger id, so neither the order of adding nor
    // the order of ids matches the order of heights in a way that would let the last one added
    // pass for the highest.
    query.AddSurface(2, upper, heightmaps, 0.1f, 0.4f);
    query.AddSurface(1, meshes, heightmaps, 0.1f, 0.4f);
    // The limit here is 0.8 + 0.4 = 1.2, which admits both floors; for the next point it is 0.5 +
    // 0.4 = 0.9, which admits the lower one alone. The upper floor ends at 2, so (5, 5) has just
    // the lower one beneath it.
    EXPECT_EQ(Height(0, 0.8f, 0), 1.0f) << "the bridge at 1.0 lies within 0.4 above 0.8";
    EXPECT_EQ(Height(0, 0.5f, 0), 0.0f) << "1.0 is past the climb";
    EXPECT_EQ(Height(5, 0.8f, 5), 0.0f) << "beside the bridge";
}

TEST_F(HeightMeshQueryTest, OfAMeshAndATerrainTheNearerWins)
{
    HeightmapDouble terrains;
    ObjectsTestNamed* terrain = Make<ObjectsTestNamed>();
    terrains.AddFlat(*terrain, 0.8f, 20.0f);
    // An origin of -10 with an extent of 20 makes the terrain cover the same square as the mesh
    // floor, so both are candidates at the origin.
    heightmaps.push_back(HeightmapData{Vector3f(-10, 0, -10), PPtr<Object>(terrain)});
    meshes.push_back(Floor(1.0f));
    query.AddSurface(1, meshes, heightmaps, 0.1f, 0.4f);
    EXPECT_EQ(Height(0, 0.95f, 0), 1.0f) << "0.05 from the mesh, 0.15 from the terrain";
    EXPECT_EQ(Height(0, 0.85f, 0), 0.8f) << "0.15 from the mesh, 0.05 from the terrain";
    // The terrain at 0.8 is closer but drops out because it lies above 0.79; the mesh is still
    // admitted, as 1.0 is below 0.79 + 0.4.
    EXPECT_EQ(Height(0, 0.79f, 0), 1.0f) << "the terrain is not below the point";
    // The surface is not added again: the query samples the terrain at the time of the question
    // and sees the new height. The values 0.5, 0.75 and 1.0 are exact in binary, so the two
    // distances are truly equal.
    terrains.AddFlat(*terrain, 0.5f, 20.0f);
    EXPECT_EQ(Height(0, 0.75f, 0), 0.5f) << "0.25 from each: a tie goes to the terrain";
}

TEST_F(HeightMeshQueryTest, ATerrainCountsOnlyStrictlyBelowAndOnlyWhenLoaded)
{
    HeightmapDouble terrains;
    ObjectsTestNamed* terrain = Make<ObjectsTestNamed>();
    terrains.AddFlat(*terrain, 0.5f, 20.0f);
    heightmaps.push_back(HeightmapData{Vector3f(-10, 0, -10), PPtr<Object>(terrain)});
    // The mesh list is empty here; a heightmap alone is enough for the surface to answer.
    query.AddSurface(1, meshes, heightmaps, 0.1f, 0.4f);
    EXPECT_EQ(Height(0, 2.0f, 0), 0.5f);
    EXPECT_TRUE(std::isnan(Height(0, 0.5f, 0))) << "equal to the point";
    EXPECT_TRUE(std::isnan(Height(0, 0.3f, 0))) << "above the point, though within the climb";
    EXPECT_TRUE(std::isnan(Height(11, 2.0f, 0))) << "outside the heightmap";

    // The id is taken while the object still exists, since the pointer may not be used after
    // Destroy.
    const InstanceID id = terrain->GetInstanceID();
    Destroy(terrain);
    // Cleared so that the count below covers the one query made after the object is gone.
    terrains.samples = 0;
    EXPECT_TRUE(std::isnan(Height(0, 2.0f, 0))) << "terrain data that is not loaded";
    EXPECT_EQ(terrains.samples, 1) << "asked with no object, never loaded";
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

TEST_F(HeightMeshQueryTest, WithoutATerrainModuleTerrainsAreIgnored)
{
    // The reference names an id for which the test creates no object; the heightmap entry alone
    // gets the surface added.
    heightmaps.push_back(HeightmapData{Vector3f(0, 0, 0), PPtr<Object>::FromInstanceID(5)});
    query.AddSurface(1, meshes, heightmaps, 0.1f, 0.4f);
    // The test has meaning only while the global slot is empty, hence a stop instead of a mere
    // failure if a manager is installed.
    ASSERT_EQ(GetITerrainManager(), nullptr);
    EXPECT_TRUE(query.HasSurface(1));
    EXPECT_TRUE(std::isnan(Height(0, 2.0f, 0)));
}

TEST_F(HeightMeshQueryTest, TheTreeWalkAnswersAsTheTriangleLoop)
{
    const navtest::HeightWave wave{0.5f, 0.75f, 0.9f};
    // Two meshes are built from the same inputs and just one receives a tree, so a difference in
    // the answers can come from the walk alone.
    HeightMeshData plain = navtest::GridHeightMesh(24, 12.0f, wave);
    HeightMeshData tree = navtest::GridHeightMesh(24, 12.0f, wave);
    navtest::BuildHeightMeshTree(tree, 4);
    // Guards against a tree so small that walking it would prove little. Both checks come before
    // the mesh is moved into the list.
    ASSERT_GT(tree.m_Nodes.size(), 100u);
    ASSERT_TRUE(IsHeightMeshUsable(tree));
    HeightMeshList withTree, withoutTree;
    withTree.push_back(std::move(tree));
    withoutTree.push_back(std::move(plain));
    HeightMeshQuery other;
    query.AddSurface(1, withTree, heightmaps, 0.05f, 0.5f);
    other.AddSurface(1, withoutTree, heightmaps, 0.05f, 0.5f);
    int answered = 0;
    for (int i = 0; i < 400; ++i)
    {
        // 7 and 13 share no factor with 400, so x and z each take all 400 steps once, in different
        // orders. They run from -0.5 to about 12.7, wider than the 12 unit mesh, so misses beside
        // it are compared too. For i = 60 the steps are 20 and 380, giving x = 0.162 and z =
        // 12.078.
        const float x = -0.5f + 0.0331f * (float)(i * 7 % 400), z = -0.5f + 0.0331f * (float)(i * 13 % 400);
        for (float y : {-1.0f, 0.0f, 0.6f, 1.5f})
        {
            Vector3f a(x, y, z), b(x, y, z);
            const bool foundA = query.GetHeight(a);
            const bool foundB = other.GetHeight(b);
            ASSERT_EQ(foundA, foundB) << x << " " << y << " " << z;
            // Exact equality is intended: the walk may change which triangles are visited but not
            // the height. With no answer, both points keep the y they came with.
            EXPECT_EQ(a.y, b.y) << x << " " << y << " " << z;
            answered += foundA ? 1 : 0;
        }
    }
    // Of the 1600 questions more than a quarter must be answered; otherwise two queries that find
    // nothing would agree and pass.
    EXPECT_GT(answered, 400) << "the points reach the surface often";
}

TEST_F(HeightMeshQueryTest, AMeshThatWouldBeReadOutOfRangeIsSkippedAndLogged)
{
    // Each entry damages one property of a mesh already shown to be usable, so the refusal can be
    // traced to that property. The leaf cases rely on the last node being a leaf. An escape is
    // held as a negative number, so subtracting one from the root's moves it one node further.
    struct Case
    {
        const char* name;
        void (*spoil)(HeightMeshData&);
    } cases[] = {
        {"an index past the vertices", [](HeightMeshData& m) { m.m_Indices[4] = (int32_t)m.m_Vertices.size(); }},
        {"a negative index", [](HeightMeshData& m) { m.m_Indices[0] = -1; }},
        {"an index count that is no multiple of 3", [](HeightMeshData& m) { m.m_Indices.push_back(0); }},
        {"a leaf past the triangles", [](HeightMeshData& m) { m.m_Nodes.back().n += 1; }},
        {"a leaf with a negative count", [](HeightMeshData& m) { m.m_Nodes.back().n = -1; }},
        {"an escape past the nodes", [](HeightMeshData& m) { m.m_Nodes[0].i -= 1; }},
    };
    for (const Case& c : cases)
    {
        HeightMeshData good = Floor(0);
        // It lies over the same area at 0.2, which is above the floor and below 0.3 + 0.4. Had it
        // been kept, it would win the query at the end.
        HeightMeshData bad = navtest::GridHeightMesh(4, 20.0f, navtest::HeightWave{0.2f, 0, 1}, Vector3f(-10, 0, -10));
        navtest::BuildHeightMeshTree(bad, 2);
        ASSERT_TRUE(IsHeightMeshUsable(bad)) << c.name;
        c.spoil(bad);
        EXPECT_FALSE(IsHeightMeshUsable(bad)) << c.name;
        HeightMeshList list;
        // The spoiled mesh goes first, which accounts for #0 in the message, and the good one
        // after it shows that loading carries on with the rest of the list.
        list.push_back(std::move(bad));
        list.push_back(std::move(good));
        HeightMeshQuery local;
        // Recording starts just before the surface is added, so the comparison demands exactly one
        // message from that call.
        LogRecorder log;
        local.AddSurface(1, list, heightmaps, 0.1f, 0.4f);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Loading NavMesh height mesh #0 failed - corrupt data."}) << c.name;
        Vector3f p(1, 0.3f, 1);
        ASSERT_TRUE(local.GetHeight(p)) << c.name;
        EXPECT_EQ(p.y, 0.0f) << c.name << ": only the floor answers, not the spoiled mesh at 0.2";
    }
}
}

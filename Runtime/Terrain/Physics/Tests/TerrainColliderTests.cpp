// The terrain collider over the physics kit: the height field under downward rays, the tree
// grid, tree shapes from the prefabs' primitive colliders with their warnings, release on
// the data's destruction notice, the trigger refusal, the stored form, actor failures, and
// the module that gives new terrains their collider.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKitTest.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Startup/ITerrainPhysics.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Physics/TerrainCollider.h"
#include "Runtime/Terrain/TerrainManager.h"

namespace terrain_collider_tests
{
// Compared with the logged text as a whole, so rewording the collider's message means changing it
// here too.
const char* const kMeshColliderWarning = "TerrainCollider: MeshCollider is not supported on terrain at the moment.";

// Tests build their terrain data directly as objects rather than as game objects, so the fixture
// records the data's instance IDs and destroys them itself. The usual order in a test is data,
// prototypes, trees and then MakeCollider, because the shapes are built from whatever the data
// holds at that moment.
class TerrainColliderTest : public physicstest::PhysicsFixture
{
protected:
    void TearDown() override
    {
        // Armed failures are dropped first, so that one a test left unused cannot strike the
        // clean-up or the next test.
        physicskit::KitResetFailures();
        PhysicsFixture::TearDown();
        // The data goes after the base fixture's teardown and in reverse order of creation. IDs
        // are looked up again here because a test may have destroyed its data already; such an ID
        // gives null and is skipped.
        for (auto it = m_Data.rbegin(); it != m_Data.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectImmediate(object, true);
    }

    // A 33 x 33 grid (scale (2, 40, 2): 64 units a side) of a smooth hill, consistent.
    TerrainData* HillData()
    {
        // Stored samples run from 0 to 32766 for the full height scale. With 12000 plus or minus
        // 8000 the hill stays between 4000 and 20000, which at scale 40 is about 4.9 to 24.4
        // units. Tests rely on that upper bound when they place trees above the ground.
        TerrainData* data = static_cast<TerrainData*>(
            Object::CreateInstanceOfType(TypeOf<TerrainData>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        data->Reset();
        m_Data.push_back(data->GetInstanceID());
        Heightmap& map = data->GetHeightmap();
        map.SetStoredSize(33, 33, 1);
        map.SetScale(Vector3f(2, 40, 2));
        dynamic_array<int16_t>& heights = map.GetHeightsForWriting();
        heights.resize(33 * 33, 0, true);
        // Samples are stored with x as the major index: sample (2, 3) is at 2 * 33 + 3 = 69.
        // Swapping the two would turn the hill about its diagonal, and it is not symmetric.
        for (int x = 0; x < 33; ++x)
            for (int z = 0; z < 33; ++z)
                heights[(size_t)x * 33 + z] = (int16_t)(12000 + 8000 * sinf(x * 0.3f) * cosf(z * 0.2f));
        data->CheckConsistency();
        return data;
    }

    // A 17 x 17 grid at scale (1, 10, 1) with every sample from the function, consistent.
    template<class SampleAt>
    TerrainData* GridData(SampleAt sampleAt)
    {
        // The function is called with x in the outer loop and z in the inner one, once per sample,
        // so a stateful generator gives the same grid on each run. 17 samples at a spacing of 1
        // span 16 units, the divisor the tests use to turn a position into a 0 to 1 coordinate.
        TerrainData* data = static_cast<TerrainData*>(
            Object::CreateInstanceOfType(TypeOf<TerrainData>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        data->Reset();
        m_Data.push_back(data->GetInstanceID());
        Heightmap& map = data->GetHeightmap();
        map.SetStoredSize(17, 17, 0);
        map.SetScale(Vector3f(1, 10, 1));
        dynamic_array<int16_t>& heights = map.GetHeightsForWriting();
        heights.resize(17 * 17, 0, true);
        for (int x = 0; x < 17; ++x)
            for (int z = 0; z < 17; ++z)
                heights[(size_t)x * 17 + z] = sampleAt(x, z);
        data->CheckConsistency();
        return data;
    }

    // Builds the shape by an explicit CreateShape once the data is set, so heights, prototypes and
    // trees have to be in the data before this call; later additions need another CreateShape or
    // CreateTreeColliders. The game object is handed out through out for tests that go on to move
    // it.
    TerrainCollider* MakeCollider(TerrainData* data, const Vector3f& position, GameObject** out = nullptr)
    {
        GameObject* go = Make("terrain", {}, nullptr, position);
        TerrainCollider* collider = static_cast<TerrainCollider*>(AddComponentUnchecked(*go, TypeOf<TerrainCollider>()));
        collider->SetTerrainData(data->GetInstanceID());
        collider->CreateShape(nullptr);
        if (out != nullptr)
            *out = go;
        return collider;
    }

    // Returns the object it was given, so that a call can wrap Make and be passed straight on as a
    // prefab.
    GameObject* BoxOn(GameObject* parent, const Vector3f& center, const Vector3f& size)
    {
        BoxCollider* box = static_cast<BoxCollider*>(AddComponentUnchecked(*parent, TypeOf<BoxCollider>()));
        box->SetCenter(center);
        box->SetSize(size);
        return parent;
    }

    // The position is a fraction of the terrain's size, not in world units: on the hill (64 x 40 x
    // 64) an x of 0.25 is 16 units in. The prototype is an index in the order of the AddPrototype
    // calls and is not checked, which lets a test store a tree without a prototype.
    void AddTree(TerrainData* data, const Vector3f& position, int prototype, float width = 1.0f, float height = 1.0f)
    {
        TreeInstance tree;
        tree.position = position;
        tree.widthScale = width;
        tree.heightScale = height;
        tree.index = prototype;
        data->GetTreeDatabase().GetInstances().push_back(tree);
    }

    void AddPrototype(TerrainData* data, GameObject* prefab)
    {
        TreePrototype prototype;
        prototype.prefab = PPtr<GameObject>(prefab);
        data->GetTreeDatabase().GetTreePrototypes().push_back(prototype);
    }

    // Null entries in the actor list are allowed and count as no shapes.
    static size_t ShapeCount(const TerrainCollider& collider)
    {
        size_t count = 0;
        for (physicskit::RigidStatic* actor : collider.GetTreeActors())
            count += actor != nullptr ? actor->getNbShapes() : 0;
        return count;
    }

    // Instance IDs of the data made by HillData and GridData, oldest first. A test that destroys
    // its newest data early may pop the last entry.
    std::vector<InstanceID> m_Data;
};

// The cases fit floor(sqrt(trees) / 8) + 1, with no trees giving 0. The pairs 63, 64 and 255, 256
// sit on both sides of a step: sqrt(64) / 8 is 1, so the side becomes 2. For 10000 trees, 100 / 8
// = 12.5 gives 12 + 1 = 13.
TEST_F(TerrainColliderTest, TheTreeGridHasAboutOneCellPer64Trees)
{
    const struct { size_t trees; int side; } cases[] = {{0, 0}, {1, 1}, {63, 1}, {64, 2}, {255, 2}, {256, 3}, {10000, 13}};
    for (const auto& c : cases)
        EXPECT_EQ(TerrainCollider::TreeGridSize(c.trees), c.side) << c.trees;
}

// Rays straight down onto the samples hit the height field at the heightmap's interpolated
// height; a turned terrain stays axis-aligned at its position.
TEST_F(TerrainColliderTest, DownwardRaysHitAtTheInterpolatedHeight)
{
    TerrainData* data = HillData();
    GameObject* go = nullptr;
    // An origin away from zero on all three axes shows a forgotten offset on any of them.
    const Vector3f origin(10, 2, -5);
    TerrainCollider* collider = MakeCollider(data, origin, &go);
    ASSERT_NE(collider->GetShape(), nullptr);
    EXPECT_TRUE(collider->IsLinkedToHeightmap());
    // A turn of 45 degrees about y, made after the shape exists. The rays below are still aimed at
    // the unturned sample positions, so they would meet other heights if the collider followed the
    // rotation.
    T(go).SetRotation(Quaternionf(0, 0.38268343f, 0, 0.92387953f));
    const Heightmap& map = data->GetHeightmap();
    for (int row : {1, 5, 12, 20, 31})
        for (int column : {2, 9, 16, 27})
        {
            // 33 samples bound 32 cells, hence the division by 32. Row 5 gives u = 0.15625, which
            // is 10 units from the origin along x, just on a sample. The ray starts at 100, well
            // above the hill's top of about 26.4 here, and is long enough to pass through the
            // whole terrain.
            const float u = (float)row / 32.0f, v = (float)column / 32.0f;
            const Vector3f above(origin.x + u * 64.0f, 100.0f, origin.z + v * 64.0f);
            RaycastHit hit;
            ASSERT_TRUE(RaycastSingle(Ray(above, Vector3f(0, -1, 0)), ~0u, 0, hit, 200.0f)) << u << ", " << v;
            EXPECT_NEAR(hit.point.y, origin.y + map.GetInterpolatedHeight(u, v), 1e-3f) << u << ", " << v;
            EXPECT_EQ(hit.collider, collider);
        }
}

// Between the samples too, the collider's surface is the heightmap's: each cell split along
// (x, z)-(x + 1, z + 1). A saddle cell (two opposite corners up) gives the height queries 0 at
// its centre; then random points over a rough grid full of saddles.
TEST_F(TerrainColliderTest, DownwardRaysMeetTheHeightmapsSplitOfEveryCell)
{
    // The sample value that gives the full height scale, 10 units on this grid.
    const int16_t full = 32766;
    // Reports a miss by its return value and leaves height alone, so that the callers can tell a
    // hole in the surface from a wrong height.
    const auto rayHeight = [&](float x, float z, float& height) {
        RaycastHit hit;
        if (!RaycastSingle(Ray(Vector3f(x, 50.0f, z), Vector3f(0, -1, 0)), ~0u, 0, hit, 100.0f))
            return false;
        height = hit.point.y;
        return true;
    };
    {
        // In the cell from (1, 1) to (2, 2) the corners (2, 1) and (1, 2) are at 10 and the other
        // two at 0. Split along the low corners, the centre is at 0; split the other way, it would
        // be at 10, so one ray tells the two apart.
        TerrainData* saddle = GridData([&](int x, int z) { return (int16_t)((x == 2 && z == 1) || (x == 1 && z == 2) ? full : 0); });
        MakeCollider(saddle, Vector3f(0, 0, 0));
        EXPECT_NEAR(0.0f, saddle->GetHeightmap().GetInterpolatedHeight(1.5f / 16.0f, 1.5f / 16.0f), 1e-6f);
        float height = -1.0f;
        ASSERT_TRUE(rayHeight(1.5f, 1.5f, height));
        EXPECT_NEAR(0.0f, height, 1e-4f) << "the cell's low diagonal, not its high one";
        // Inside the cell this is (0.75, 0.25), in the triangle with the raised corner (2, 1),
        // where the height is 10 * (0.75 - 0.25) = 5. The other split would give 10, since the
        // point lies on the high diagonal.
        ASSERT_TRUE(rayHeight(1.75f, 1.25f, height));
        EXPECT_NEAR(5.0f, height, 1e-4f) << "half way up towards the raised corner (2, 1)";
        // The rough grid below covers x from -4 to 12 and z from 3 to 19, which overlaps the
        // saddle's 0 to 16. The saddle has to be gone first, or rays could meet its surface
        // instead. Its ID is the last one in m_Data because GridData has just added it.
        DestroyObjectImmediate(Object::IDToPointer(m_Data.back()), true);
        m_Data.pop_back();
    }
    uint32_t state = 12345u;
    // A linear congruential generator with a fixed seed, so that a failing point comes back on the
    // next run; the unsigned product wraps by definition. The low 8 bits are dropped because they
    // repeat after short periods with a power of two as modulus.
    const auto next = [&]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    // The remainder lies in 0 to 32765 and so fits the signed sample. Neighbouring samples are
    // unrelated, which makes many cells saddles or steep folds where a wrong split shows.
    TerrainData* rough = GridData([&](int, int) { return (int16_t)(next() % (uint32_t)full); });
    const Vector3f origin(-4, 1, 3);
    MakeCollider(rough, origin);
    const Heightmap& map = rough->GetHeightmap();
    // Errors are counted and reported once after the loop, since an expectation per ray could
    // print thousands of lines. A ray that misses counts as wrong too but leaves worst unchanged,
    // so a worst of 0 with a non-zero count means holes in the surface.
    int wrong = 0;
    float worst = 0.0f;
    for (int i = 0; i < 20000; ++i)
    {
        const float u = (float)(next() % 100000u) / 100000.0f, v = (float)(next() % 100000u) / 100000.0f;
        float height = 0.0f;
        if (!rayHeight(origin.x + 16.0f * u, origin.z + 16.0f * v, height))
        {
            ++wrong;
            continue;
        }
        const float off = fabsf(height - (origin.y + map.GetInterpolatedHeight(u, v)));
        worst = std::max(worst, off);
        wrong += off > 1e-4f;
    }
    EXPECT_EQ(0, wrong) << "the worst ray was off by " << worst;
}

// A prefab with two boxes (one on a child), a mesh collider, a disabled box and a box on an
// inactive child: two shapes per tree, at the tree plus the scaled offsets; one warning.
TEST_F(TerrainColliderTest, TreesGetTheBoxesOfTheirPrefabInTheirCell)
{
    TerrainData* data = HillData();
    // The prefab stands away from zero so that the checks show its own position has no part in the
    // tree shapes: their poses come from the tree's position and the offsets within the prefab.
    GameObject* prefab = BoxOn(Make("tree prefab", {}, nullptr, Vector3f(50, 50, 50)), Vector3f(0, 2, 0), Vector3f(1, 4, 1));
    GameObject* branch = BoxOn(Make("branch", {}, &T(prefab), Vector3f(1, 3, 0)), Vector3f(0, 0, 0), Vector3f(2, 1, 1));
    AddComponentUnchecked(*prefab, TypeOf<MeshCollider>());
    GameObject* off = BoxOn(Make("off", {}, &T(prefab)), Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    Get<BoxCollider>(off)->SetEnabled(false);
    GameObject* hidden = BoxOn(Make("hidden", {}, &T(prefab)), Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    hidden->SetActive(false);
    (void)branch;
    AddPrototype(data, prefab);
    // Above the hill (at most 25 high), so that rays reach the boxes first.
    AddTree(data, Vector3f(0.25f, 0.75f, 0.5f), 0, 2.0f, 0.5f);
    AddTree(data, Vector3f(1, 0, 1), 0);
    // Only index 0 exists. The tree still counts towards the size of the grid but adds no shape,
    // so the actor below has four shapes and not six.
    AddTree(data, Vector3f(0.5f, 0, 0.5f), 1);  // no such prototype: skipped

    serializetest::LogCapture log;
    const Vector3f origin(-3, 1, 4);
    TerrainCollider* collider = MakeCollider(data, origin);
    ASSERT_NE(collider->GetShape(), nullptr);
    // Several trees use the prefab with the mesh collider, yet the message comes once, not once
    // per tree.
    EXPECT_EQ(log.Count(kMeshColliderWarning), 1);
    ASSERT_EQ(collider->GetTreeActors().size(), 1u) << "three trees: one cell";
    physicskit::RigidStatic* actor = collider->GetTreeActors()[0];
    ASSERT_NE(actor, nullptr);
    // Two valid trees with two boxes each. The disabled box and the one on the inactive child
    // would make it eight.
    ASSERT_EQ(actor->getNbShapes(), 4u);
    EXPECT_EQ(actor->getGlobalPose().p.x, origin.x);
    physicskit::Shape* shapes[4];
    actor->getShapes(shapes, 4);
    // The first tree: at (64 x 0.25, 40 x 0.75, 64 x 0.5), scaled (2, 0.5, 2).
    const Vector3f t(16, 30, 32);
    // Shapes come in the order of the trees, and within a tree the prefab's own box before the
    // child's. The trunk box's centre of 2 is halved by the height scale, which puts it 1 above
    // the tree's position.
    EXPECT_NEAR(shapes[0]->getLocalPose().p.y, t.y + 2 * 0.5f, 1e-5f);
    // The branch's offset (1, 3, 0) is scaled as well as its size: 2 along x and 1.5 up.
    EXPECT_NEAR(shapes[1]->getLocalPose().p.x, t.x + 1 * 2.0f, 1e-5f);
    EXPECT_NEAR(shapes[1]->getLocalPose().p.y, t.y + 3 * 0.5f, 1e-5f);
    physicskit::BoxGeometry box;
    ASSERT_TRUE(shapes[0]->getBoxGeometry(box));
    // The size (1, 4, 1) scaled by (2, 0.5, 2) is (2, 2, 2), so the half extents are 1 along each
    // axis.
    EXPECT_NEAR(box.halfExtents.x, 1.0f, 1e-5f);
    EXPECT_NEAR(box.halfExtents.y, 1.0f, 1e-5f);
    EXPECT_EQ(shapes[0]->userData, collider) << "tree shapes report the terrain collider";
    // The low byte of the filter word is compared with the layer of the prefab, not with that of
    // the terrain's game object.
    EXPECT_EQ(shapes[0]->getSimulationFilterData().word0 & 0xFFu, prefab->GetLayer());

    // A ray onto the first tree's trunk box top hits it.
    RaycastHit hit;
    // Half a unit to the -x side keeps the ray on the trunk, which spans -1 to 1 about the tree;
    // the scaled branch spans 0 to 4.
    ASSERT_TRUE(RaycastSingle(Ray(origin + t + Vector3f(-0.5f, 50, 0), Vector3f(0, -1, 0)), ~0u, 0, hit, 100.0f));
    EXPECT_NEAR(hit.point.y, origin.y + t.y + 2.0f, 1e-3f) << "the box's top: 4 x 0.5 high";
    EXPECT_EQ(hit.collider, collider);

    // Destruction notice alone releases; another flag beside it does nothing.
    data->AddUser(&collider->GetGameObject());
    // The notice has to be exactly the destruction value. Combined with a second flag it leaves
    // shape and trees in place, so the handler cannot be changed to a plain bit test without
    // failing here.
    data->UpdateUsers(kTerrainChangedWillBeDestroyed | kTerrainChangedFlushEverythingImmediately);
    EXPECT_NE(collider->GetShape(), nullptr);
    EXPECT_EQ(ShapeCount(*collider), 4u);
    data->UpdateUsers(kTerrainChangedWillBeDestroyed);
    EXPECT_EQ(collider->GetShape(), nullptr);
    // The list itself is emptied, not just filled with null entries.
    EXPECT_TRUE(collider->GetTreeActors().empty());
    EXPECT_FALSE(collider->IsLinkedToHeightmap());
}

TEST_F(TerrainColliderTest, NoTreeCollidersWithTheFlagOffOrWithoutPrimitiveColliders)
{
    TerrainData* data = HillData();
    AddPrototype(data, BoxOn(Make("tree", {}), Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    AddTree(data, Vector3f(0.5f, 0, 0.5f), 0);
    GameObject* go = Make("terrain", {});
    TerrainCollider* collider = static_cast<TerrainCollider*>(AddComponentUnchecked(*go, TypeOf<TerrainCollider>()));
    // The flag is turned off before the shape is built, since it is the build that is meant to
    // pass over the trees.
    collider->SetEnableTreeColliders(false);
    collider->SetTerrainData(data->GetInstanceID());
    collider->CreateShape(nullptr);
    EXPECT_NE(collider->GetShape(), nullptr);
    EXPECT_TRUE(collider->GetTreeActors().empty());

    TerrainData* bare = HillData();
    AddPrototype(bare, Make("bare tree", {}));
    AddTree(bare, Vector3f(0.5f, 0, 0.5f), 0);
    // The flag is on here, but the prefab has no collider to copy. The result is an empty list
    // rather than a grid of empty cells.
    EXPECT_TRUE(MakeCollider(bare, Vector3f(0, 0, 0))->GetTreeActors().empty());
}

// Outside play the height field is built and the trees get no colliders.
TEST_F(TerrainColliderTest, NoTreeCollidersWhileNotPlaying)
{
    TerrainData* data = HillData();
    AddPrototype(data, BoxOn(Make("tree", {}), Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    AddTree(data, Vector3f(0.5f, 0, 0.5f), 0);
    // Play mode is switched off only around the build and back on before the first expectation, so
    // that a failed check cannot leave it off for later tests.
    SetWorldPlayingForTests(false);
    TerrainCollider* collider = MakeCollider(data, Vector3f(0, 0, 0));
    SetWorldPlayingForTests(true);
    EXPECT_NE(collider->GetShape(), nullptr);
    EXPECT_TRUE(collider->GetTreeActors().empty());
    collider->CreateShape(nullptr);
    EXPECT_EQ(collider->GetTreeActors().size(), 1u) << "playing again, the same collider makes them";
}

// 10 000 trees over the terrain: 13 x 13 cells, a shape each.
TEST_F(TerrainColliderTest, ManyTreesFillTheGrid)
{
    TerrainData* data = HillData();
    AddPrototype(data, BoxOn(Make("tree", {}), Vector3f(0, 0.5f, 0), Vector3f(0.5f, 1, 0.5f)));
    for (int i = 0; i < 10000; ++i)
        AddTree(data, Vector3f((float)(i % 100) / 99.0f, 0, (float)(i / 100) / 99.0f), 0);
    // The coordinates i / 99 run from 0 to 1 inclusive, so trees also stand exactly on the far
    // borders. Those must fall into the last cell and not a fourteenth: the shape total of 10000
    // shows that none was lost.
    TerrainCollider* collider = MakeCollider(data, Vector3f(0, 0, 0));
    ASSERT_EQ(collider->GetTreeActors().size(), 169u);
    for (physicskit::RigidStatic* actor : collider->GetTreeActors())
        EXPECT_NE(actor, nullptr);
    EXPECT_EQ(ShapeCount(*collider), 10000u);
}

// A static actor that cannot be made: the error with the collider as context, every tree
// actor released, the height field kept.
TEST_F(TerrainColliderTest, AnActorFailureReleasesEveryTreeActor)
{
    TerrainData* data = HillData();
    AddPrototype(data, BoxOn(Make("tree", {}), Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    for (int i = 0; i < 200; ++i)
        AddTree(data, Vector3f((float)(i % 20) / 19.0f, 0, (float)(i / 20) / 9.0f), 0);
    TerrainCollider* collider = MakeCollider(data, Vector3f(0, 0, 0));
    // 200 trees give sqrt(200) / 8 = 1.77, so a side of 1 + 1 = 2 and four cells.
    ASSERT_EQ(collider->GetTreeActors().size(), 4u);
    // The first build has to succeed so that a height field exists. Then just the trees are
    // released and rebuilt with the failure armed, which keeps the failure away from the height
    // field.
    collider->ReleaseTreeColliders();
    serializetest::LogCapture log;
    physicskit::KitFailNext(physicskit::kFailActor, 1);
    collider->CreateTreeColliders();
    EXPECT_EQ(log.Count("Could not create tree colliders. Maybe there are more trees than PhysX can handle?"), 1);
    EXPECT_TRUE(collider->GetTreeActors().empty());
    EXPECT_NE(collider->GetShape(), nullptr);
}

// A tree shape that cannot be made: the error, every tree actor released, the height field kept.
TEST_F(TerrainColliderTest, AShapeFailureReleasesEveryTreeActor)
{
    TerrainData* data = HillData();
    AddPrototype(data, BoxOn(Make("tree", {}), Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    for (int i = 0; i < 200; ++i)
        AddTree(data, Vector3f((float)(i % 20) / 19.0f, 0, (float)(i / 20) / 9.0f), 0);
    TerrainCollider* collider = MakeCollider(data, Vector3f(0, 0, 0));
    ASSERT_EQ(collider->GetTreeActors().size(), 4u);
    // As in the actor test, the height field is already built before the failure is armed, so the
    // failing shape is a tree's.
    collider->ReleaseTreeColliders();
    serializetest::LogCapture log;
    physicskit::KitFailNext(physicskit::kFailShape, 1);
    collider->CreateTreeColliders();
    // This text differs from the actor failure's by the capital in "Trees" alone, which is what
    // tells the two paths apart.
    EXPECT_EQ(log.Count("Could not create tree colliders. Maybe there are more Trees than PhysX can handle?"), 1);
    EXPECT_TRUE(collider->GetTreeActors().empty());
    EXPECT_NE(collider->GetShape(), nullptr);
}

// A sphere dropped onto a tree's box comes to rest on its top.
TEST_F(TerrainColliderTest, ASphereRestsOnATreeBox)
{
    TerrainData* data = HillData();
    AddPrototype(data, BoxOn(Make("tree", {}), Vector3f(0, 5, 0), Vector3f(2, 10, 2)));
    AddTree(data, Vector3f(0.5f, 0, 0.5f), 0);
    MakeCollider(data, Vector3f(0, 0, 0));
    // The tree stands at 0.5 x 64 = 32 on both axes and its box reaches from 0 to 10. The hill is
    // about 24.4 high at this spot, so the ball starts below that surface, and coming to rest at
    // 10.5 can be put down to the box.
    GameObject* ball = Make("ball", {"Rigidbody", "SphereCollider"}, nullptr, Vector3f(32, 14, 32));
    Step(150);
    EXPECT_NEAR(T(ball).GetPosition().y, 10.5f, 0.05f) << "the box's top plus the radius";
    EXPECT_NEAR(T(ball).GetPosition().x, 32.0f, 0.05f);
}

TEST_F(TerrainColliderTest, TerrainCollidersAreNeverTriggers)
{
    TerrainCollider* collider = MakeCollider(HillData(), Vector3f(0, 0, 0));
    serializetest::LogCapture log;
    collider->SetIsTrigger(true);
    EXPECT_EQ(log.Count("TerrainColliders can no longer act as triggers since Morva 5.0"), 1);
    EXPECT_FALSE(collider->GetIsTrigger());
    // The kit shape's own flag is checked beside the property, so that a refusal which still
    // marked the shape would show.
    EXPECT_EQ(collider->GetShape()->getFlags() & physicskit::kShapeTrigger, 0);
    collider->SetIsTrigger(false);
    // Counts log entries of whatever text, so turning the trigger off must be silent.
    EXPECT_EQ(log.entries.size(), 1u);

    // The stored form leaves the trigger field out, while the collider's own fields and the
    // material stay in it. Renaming one of these would fail here.
    TypeTree tree;
    GenerateTypeTree(*collider, tree);
    EXPECT_TRUE(tree.Root().FindChild("m_IsTrigger").IsNull());
    EXPECT_FALSE(tree.Root().FindChild("m_EnableTreeColliders").IsNull());
    EXPECT_FALSE(tree.Root().FindChild("m_TerrainData").IsNull());
    EXPECT_FALSE(tree.Root().FindChild("m_Material").IsNull());
}

// The field's former name.
struct StoredTerrainCollider
{
    // The opposite of the collider's default, so that a value which was not read shows up as an
    // unchanged flag.
    bool createTreeColliders = false;
    // The collider's own type name, so that data written from this struct passes for a stored
    // collider.
    static const char* GetTypeString() { return "TerrainCollider"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(createTreeColliders, "m_CreateTreeColliders");
    }
};

TEST_F(TerrainColliderTest, TheFormerFieldNameSetsTheTreeFlag)
{
    GameObject* go = Make("terrain", {});
    TerrainCollider* collider = static_cast<TerrainCollider*>(AddComponentUnchecked(*go, TypeOf<TerrainCollider>()));
    // Without a default of true, the false after the read would prove nothing.
    ASSERT_TRUE(collider->GetEnableTreeColliders());
    StoredTerrainCollider stored;
    physicstest::ConvertingReadFrom(*collider, stored);
    EXPECT_FALSE(collider->GetEnableTreeColliders());
}

// The published module adds the collider and builds its shape; the terrain manager's new
// terrain game objects get one.
TEST_F(TerrainColliderTest, TheModuleGivesNewTerrainsTheirCollider)
{
    // The interface is there because the test program's environment has initialised the terrain
    // physics module.
    ASSERT_NE(GetITerrainPhysics(), nullptr);
    TerrainData* data = HillData();
    GameObject* go = Make("terrain", {});
    Collider* made = GetITerrainPhysics()->CreateTerrainCollider(*go, data);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(go->QueryComponent<TerrainCollider>(), made);
    // No CreateShape is called by the test: the module call has to set the data and build the
    // shape itself.
    EXPECT_NE(made->GetShape(), nullptr);

    ITerrainManager* terrains = GetITerrainManager();
    ASSERT_NE(terrains, nullptr);
    // The creation function is called on the concrete class, so the cast depends on the registered
    // manager being a TerrainManager.
    GameObject* terrain = static_cast<TerrainManager*>(terrains)->CreateTerrainGameObject(data);
    ASSERT_NE(terrain, nullptr);
    // The manager made this object, not the fixture, so its ID is added to the fixture's list by
    // hand.
    m_Objects.push_back(terrain->GetInstanceID());
    TerrainCollider* collider = terrain->QueryComponent<TerrainCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->GetTerrainDataID(), data->GetInstanceID());
    EXPECT_NE(collider->GetShape(), nullptr);
}
}  // namespace terrain_collider_tests

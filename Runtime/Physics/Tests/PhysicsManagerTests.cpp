// The physics manager: its serialized form and older data, the layer matrix, the pair
// filter, the kit's default material and the scene after a scene unload.

#include <gtest/gtest.h>

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using physicstest::PhysicsFixture;

namespace
{
    // Data of an older layout, by field name: version 3 or 1, with iteration counts and a
    // contact offset of the test's choice.
    template<int Version>
    struct StoredPhysicsManager
    {
        // Apart from the two iteration counts, these values differ from the manager's defaults, so
        // a field that the read misses keeps a value the test can tell apart: gravity is -3
        // instead of -9.81, the bounce threshold 1.5 instead of 2 and the sleep threshold 0.25
        // instead of 0.005.
        Vector3f gravity = Vector3f(0, -3, 0);
        float bounceThreshold = 1.5f;
        float sleepThreshold = 0.25f;
        float contactOffset = 0.02f;
        int iterations = 6;
        int velocityIterations = 1;
        bool hitsTriggers = false;
        // The struct passes itself off under the manager's own type name, so its bytes are taken
        // as those of a stored manager rather than of an unrelated type.
        static const char* GetTypeString() { return "PhysicsManager"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version goes in before the fields because the reader depends on it to know which
            // field names to expect. With Version 1 the iteration count is written as
            // m_SolverIterationCount, with 3 as m_DefaultSolverIterations, and both must end up in
            // the same setting.
            transfer.SetVersion(Version);
            transfer.Transfer(gravity, "m_Gravity");
            // The spelling without the h belongs to the version 1 format. Correcting it here would
            // make data that the older layout never held.
            transfer.Transfer(bounceThreshold, Version == 1 ? "m_BounceTreshold" : "m_BounceThreshold");
            transfer.Transfer(sleepThreshold, "m_SleepThreshold");
            transfer.Transfer(contactOffset, "m_DefaultContactOffset");
            transfer.Transfer(iterations, Version == 1 ? "m_SolverIterationCount" : "m_DefaultSolverIterations");
            transfer.Transfer(velocityIterations, Version == 1 ? "m_SolverVelocityIterations" : "m_DefaultSolverVelocityIterations");
            transfer.Transfer(hitsTriggers, Version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
            transfer.Align();
        }
    };

    // Asks the kit for at most one material and takes the first as its default. The result stays
    // null if the kit has none, so callers check it before use.
    physicskit::Material* KitDefaultMaterial()
    {
        physicskit::Material* material = nullptr;
        GetPhysicsKitState().physics->getMaterials(&material, 1);
        return material;
    }
}

TEST_F(PhysicsFixture, TheSerializedFormHoldsTheSettingsInVersionThreeOrder)
{
    TypeTree tree;
    // The whole tree is compared as one string, so a field that is added, renamed, moved or given
    // another type fails here. Sizes add up from the parts: the material reference takes 4 + 8 =
    // 12 bytes. The layer matrix has no fixed size and shows -1, and so does the root that
    // contains it.
    GenerateTypeTree(*manager, tree);
    EXPECT_EQ("PhysicsManager Base size=-1 version=3 flags=0x8000\n"
              "  Vector3f m_Gravity size=12 flags=0x0\n"
              "    float x size=4 flags=0x0\n"
              "    float y size=4 flags=0x0\n"
              "    float z size=4 flags=0x0\n"
              "  PPtr<PhysicMaterial> m_DefaultMaterial size=12 flags=0x0\n"
              "    int m_FileID size=4 flags=0x0\n"
              "    SInt64 m_PathID size=8 flags=0x0\n"
              "  float m_BounceThreshold size=4 flags=0x0\n"
              "  float m_SleepThreshold size=4 flags=0x0\n"
              "  float m_DefaultContactOffset size=4 flags=0x0\n"
              "  int m_DefaultSolverIterations size=4 flags=0x0\n"
              "  int m_DefaultSolverVelocityIterations size=4 flags=0x0\n"
              "  bool m_QueriesHitBackfaces size=1 flags=0x0\n"
              "  bool m_QueriesHitTriggers size=1 flags=0x0\n"
              "  bool m_EnableAdaptiveForce size=1 flags=0x0\n"
              "  bool m_EnablePCM size=1 flags=0x4000\n"
              "  vector m_LayerCollisionMatrix size=-1 flags=0x0\n"
              "    Array Array size=-1 array flags=0x0\n"
              "      int size size=4 flags=0x0\n"
              "      unsigned int data size=4 flags=0x0\n",
              std::string(DumpTypeTree(tree).c_str()));

    // Defaults, and what a write and a read give back.
    EXPECT_EQ(Vector3f(0, -9.81f, 0), manager->GetGravity());
    EXPECT_FLOAT_EQ(0.005f, manager->GetSleepThreshold());
    EXPECT_FLOAT_EQ(0.01f, manager->GetDefaultContactOffset());
    EXPECT_FLOAT_EQ(2.0f, manager->GetBounceThreshold());
    EXPECT_EQ(6, manager->GetDefaultSolverIterations());
    EXPECT_EQ(1, manager->GetDefaultSolverVelocityIterations());
    EXPECT_TRUE(manager->GetQueriesHitTriggers());
    EXPECT_FALSE(manager->GetQueriesHitBackfaces());
    EXPECT_TRUE(manager->GetEnablePCM());
    EXPECT_FALSE(manager->GetEnableAdaptiveForce());
    // A mask with all 32 bits set means that the layer collides with every layer, so by default no
    // pair is ignored.
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_EQ(0xFFFFFFFFu, manager->GetLayerCollisionMask(layer));
    // The pair is set in one order and read back in both, since ignoring must be symmetric. Layers
    // 3 and 8 share a row with the pair and show that just the one bit was cleared.
    manager->SetIgnoreCollision(3, 9, true);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*manager, bytes);
    // The bytes are read into a second manager, so the ignored pair can only have come from them.
    // The copy is never put in the manager slot, which is why the test deletes it itself.
    PhysicsManager* copy = static_cast<PhysicsManager*>(
        Object::CreateInstanceOfType(TypeOf<PhysicsManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(ReadObjectFromMemory(*copy, bytes));
    EXPECT_TRUE(copy->GetIgnoreCollision(3, 9));
    EXPECT_TRUE(copy->GetIgnoreCollision(9, 3));
    EXPECT_FALSE(copy->GetIgnoreCollision(3, 8));
    DeleteObjectInternal(copy);
}

TEST_F(PhysicsFixture, StoredIterationCountsAreClampedAndOlderNamesRead)
{
    struct Case
    {
        int stored;
        int read;
    };
    // Counts are held to the range 1 to 255 on reading: 0 and -4 become 1, 300 becomes 255, and 9
    // passes unchanged. Both counts get the same stored value, so each of the two clamps is tried
    // with every case.
    for (const Case c : {Case{0, 1}, Case{-4, 1}, Case{300, 255}, Case{9, 9}})
    {
        StoredPhysicsManager<3> stored;
        stored.iterations = c.stored;
        stored.velocityIterations = c.stored;
        physicstest::ConvertingReadFrom(*manager, stored);
        EXPECT_EQ(c.read, manager->GetDefaultSolverIterations()) << c.stored;
        EXPECT_EQ(c.read, manager->GetDefaultSolverVelocityIterations()) << c.stored;
    }

    StoredPhysicsManager<1> older;
    // The loop left both counts at 9. Reading 12 and 3 therefore shows that the older names were
    // found, and two different numbers show that they were not swapped.
    older.iterations = 12;
    older.velocityIterations = 3;
    physicstest::ConvertingReadFrom(*manager, older);
    EXPECT_FALSE(manager->GetQueriesHitTriggers());
    EXPECT_FLOAT_EQ(1.5f, manager->GetBounceThreshold());
    EXPECT_EQ(12, manager->GetDefaultSolverIterations());
    EXPECT_EQ(3, manager->GetDefaultSolverVelocityIterations());
    EXPECT_FLOAT_EQ(0.25f, manager->GetSleepThreshold());
    EXPECT_EQ(Vector3f(0, -3, 0), manager->GetGravity());
}

TEST_F(PhysicsFixture, AContactOffsetOfZeroIsRefused)
{
    // The capture has to exist before the read, or the message would be logged uncounted.
    serializetest::LogCapture log;
    StoredPhysicsManager<3> stored;
    stored.contactOffset = 0.0f;
    physicstest::ConvertingReadFrom(*manager, stored);
    EXPECT_EQ(1, log.Count("The default contact offset must be greater than zero"));
    // The refused zero does not reach the setting, which still has its default of 0.01. A valid
    // value is accepted afterwards.
    EXPECT_FLOAT_EQ(0.01f, manager->GetDefaultContactOffset());
    manager->SetDefaultContactOffset(0.03f);
    EXPECT_FLOAT_EQ(0.03f, manager->GetDefaultContactOffset());
}

TEST_F(PhysicsFixture, LayersOutsideTheMatrixCollide)
{
    serializetest::LogCapture log;
    // Each call has one layer outside 0 to 31, once too high and once negative. Both answer false,
    // meaning the pair collides, and each logs one message, which gives the count of 2.
    EXPECT_FALSE(manager->GetIgnoreCollision(40, 1));
    EXPECT_FALSE(manager->GetIgnoreCollision(1, -1));
    EXPECT_EQ(2, log.Count("layer numbers must be between 0 and 31"));
}

TEST_F(PhysicsFixture, ThePairFilterFollowsTheFilterWords)
{
    using physicskit::FilterData;
    Collider* first = Get<Collider>(Make("first", {"BoxCollider"}));
    Collider* second = Get<Collider>(Make("second", {"BoxCollider"}));
    // Needed by the "ignored layers" case below, whose filter words carry layers 5 and 6.
    manager->SetIgnoreCollision(5, 6, true);
    // The two words together identify a collider to the filter. They go into the second and fourth
    // filter words, where zeros stand for no collider, as in the rows that test other things.
    const uint32_t lo1 = ColliderLowWord(first), hi1 = ColliderHighWord(first);
    const uint32_t lo2 = ColliderLowWord(second), hi2 = ColliderHighWord(second);
    const uint32_t kTrigger = physicskit::kFilterObjectTrigger;
    struct Case
    {
        const char* name;
        uint32_t attributes0;
        FilterData a;
        uint32_t attributes1;
        FilterData b;
        uint16_t result;
        uint16_t flags;
    };
    // A result of 2 rejects the pair and 0 accepts it with the listed flags. In "report bits" the
    // two first words are joined and shifted down by 8: 0x21400 | 0x21C00 is 0x21C00, which gives
    // 0x21C. The ccd rows show that bit 4 is enough against a static object, while bit 8 alone
    // adds nothing there.
    const Case cases[] = {
        {"plain pair", 0, FilterData(0, 0, 1, 0), 1, FilterData(0, 0, 2, 0), 0, 1025},
        {"collisions off", 0, FilterData(0, 0, 1, 0), 1, FilterData(0, 0, 2 | 16, 0), 2, 0},
        {"ignored layers", 0, FilterData(5, 0, 1, 0), 1, FilterData(6, 0, 2, 0), 2, 0},
        {"report bits", 0, FilterData(0x21400, 0, 1, 0), 1, FilterData(0x21C00, 0, 2, 0), 0, 1025 | 0x21C},
        {"trigger", kTrigger, FilterData(0, 0, 1, 0), 1, FilterData(0, 0, 2, 0), 0, 1044},
        {"ccd against static", 0, FilterData(0, 0, 1, 0), 1, FilterData(0, 0, 2 | 4, 0), 0, 1025 | 2049},
        {"ccd against dynamic", 1, FilterData(0, 0, 2, 0), 1, FilterData(0, 0, 2 | 12, 0), 0, 1025 | 2049},
        {"ccd dynamic only vs static", 0, FilterData(0, 0, 1, 0), 1, FilterData(0, 0, 2 | 8, 0), 0, 1025},
        {"trigger with ccd", kTrigger, FilterData(0, 0, 1, 0), 1, FilterData(0, 0, 2 | 4, 0), 0, 1044 | 2049},
        {"colliders not ignoring", 0, FilterData(0, lo1, 1, hi1), 1, FilterData(0, lo2, 2, hi2), 0, 1025},
    };
    for (const Case& c : cases)
    {
        uint16_t flags = 0;
        // The filter is static and gets no constant data here, yet it must know the layer pair
        // ignored above, so the manager's matrix has to reach it by another way than its
        // arguments.
        const uint16_t result = PhysicsManager::PhysicsFilterShader(c.attributes0, c.a, c.attributes1, c.b, flags, nullptr, 0);
        EXPECT_EQ(c.result, result) << c.name;
        EXPECT_EQ(c.flags, flags) << c.name;
    }
    // The same filter words were accepted in the last row of the table. Ignoring the pair changes
    // the answer without new words, so the filter looks the pair up at the time of the call.
    first->IgnoreCollision(*second, true);
    // Starting from 7 instead of 0 tells flags that were left alone from flags that were written
    // as zero.
    uint16_t flags = 7;
    EXPECT_EQ(2, PhysicsManager::PhysicsFilterShader(0, FilterData(0, lo1, 1, hi1), 1, FilterData(0, lo2, 2, hi2), flags, nullptr, 0));
    EXPECT_EQ(7, flags);  // left alone
}

TEST_F(PhysicsFixture, TheKitsDefaultMaterialFollowsTheDefaultMaterial)
{
    // The pointer is fetched once and used to the end, across the release of the scene. The test
    // thus relies on the kit's default material being changed in place and never replaced.
    physicskit::Material* kitDefault = KitDefaultMaterial();
    ASSERT_NE(nullptr, kitDefault);
    // Made with the scene at (1, 1, 0.01); without a default material it takes 0.6, 0.6, 0.
    PhysicsManager::CreateScene(false, true);  // a second call resets it
    EXPECT_FLOAT_EQ(1.0f, kitDefault->getStaticFriction());
    EXPECT_FLOAT_EQ(1.0f, kitDefault->getDynamicFriction());
    EXPECT_FLOAT_EQ(0.01f, kitDefault->getRestitution());
    PhysicsManager::ReleaseScene();
    PhysicsManager::CreateScene(false, true);
    // The scene created just before is a new one and does not have the manager as its callback
    // yet.
    GetPhysicsKitState().scene->setSimulationEventCallback(manager);
    manager->UpdateDefaultMaterial();
    EXPECT_FLOAT_EQ(0.6f, kitDefault->getStaticFriction());
    EXPECT_FLOAT_EQ(0.6f, kitDefault->getDynamicFriction());
    EXPECT_FLOAT_EQ(0.0f, kitDefault->getRestitution());

    PhysicMaterial* material = MakeMaterial();
    material->SetDynamicFriction(0.2f);
    material->SetStaticFriction(0.3f);
    material->SetBounciness(0.4f);
    // Setting the reference comes first, and the update then copies the material's values into the
    // kit's, whose dynamic friction goes from 0.6 to 0.2.
    manager->SetDefaultMaterialReference(PPtr<PhysicMaterial>(material));
    manager->UpdateDefaultMaterial();
    EXPECT_FLOAT_EQ(0.2f, kitDefault->getDynamicFriction());
    // Changing the default material and waking it changes the kit's at once.
    material->SetDynamicFriction(0.7f);
    // UpdateDefaultMaterial is not called this time, so waking the material has to carry the
    // change over by itself. The bounciness of 0.4 must survive it.
    material->AwakeAfterLoad(4);
    EXPECT_FLOAT_EQ(0.7f, kitDefault->getDynamicFriction());
    EXPECT_FLOAT_EQ(0.4f, kitDefault->getRestitution());
    // A collider without a material of its own uses the kit's default.
    Collider* box = Get<Collider>(Make("box", {"BoxCollider"}));
    physicskit::Material* used = nullptr;
    box->GetShape()->getMaterials(&used, 1);
    EXPECT_EQ(kitDefault, used);
}

TEST_F(PhysicsFixture, AnUnloadThatLeavesABodyKeepsTheScene)
{
    // A mark only the old scene carries: a new one starts with the default gravity.
    GetPhysicsKitState().scene->setGravity(Vector3f(1, 2, 3));
    // The unload event is raised twice in this test with the same argument. What differs is
    // whether this body still exists, and that decides between keeping the scene and making a new
    // one.
    GameObject* survivor = Make("survivor", {"SphereCollider", "Rigidbody"});
    GetEngineCallbacks().sceneUnloaded.Invoke(1);
    EXPECT_EQ(Vector3f(1, 2, 3), GetPhysicsKitState().scene->getGravity());
    DestroyObjectImmediate(survivor, true);
    // Empty now: the scene is made anew, with the manager as its callback.
    PhysicMaterial* material = MakeMaterial();
    material->AwakeAfterLoad(4);
    // The material has its kit counterpart before the scene is replaced, so the check at the end
    // shows that the replacement does not cost it.
    ASSERT_NE(nullptr, material->GetKitMaterial());
    GetEngineCallbacks().sceneUnloaded.Invoke(1);
    ASSERT_NE(nullptr, GetPhysicsKitState().scene);
    // The scene is fetched again from the state, as the old pointer may no longer be valid.
    // Gravity back at the manager's value instead of (1, 2, 3) proves that this is a new scene.
    EXPECT_EQ(manager->GetGravity(), GetPhysicsKitState().scene->getGravity());
    EXPECT_EQ(manager, GetPhysicsKitState().scene->getSimulationEventCallback());
    EXPECT_NE(nullptr, material->GetKitMaterial());
}

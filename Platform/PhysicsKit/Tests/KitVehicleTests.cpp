// The physics kit's vehicles: sprung masses, batch raycasts with their pre-filter, and the
// suspension raycasts and update of a no-drive vehicle over a ground box.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitVehicles.h"

namespace kit_vehicle_tests
{
using namespace physicskit;

struct VehicleAllocator final : AllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        void* p = nullptr;
        if (posix_memalign(&p, 16, size) != 0)
            return nullptr;
        ++live;
        return p;
    }
    void deallocate(void* p) override
    {
        if (p != nullptr)
            --live;
        free(p);
    }
    int live = 0;
};

struct VehicleErrors final : ErrorCallback
{
    void reportError(int code, const char* message, const char*, int) override { entries.push_back({code, message}); }
    std::vector<std::pair<int, std::string>> entries;
};

struct InlineDispatcher final : CpuDispatcher
{
    void submitTask(BaseTask& task) override
    {
        task.run();
        task.release();
    }
    uint32_t getWorkerCount() const override { return 1; }
};

// Drops shapes whose query word 0 is the marker.
const uint32_t kDroppedMarker = 77;
QueryHitType DropMarked(FilterData, FilterData shape, const void*, uint32_t, uint16_t&)
{
    return shape.word0 == kDroppedMarker ? kQueryHitNone : kQueryHitBlock;
}

class KitVehicleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        foundation = CreateFoundation(kVersion, allocator, errors);
        ASSERT_NE(nullptr, foundation);
        physics = CreatePhysics(kVersion, *foundation, TolerancesScale());
        ASSERT_NE(nullptr, physics);
        material = physics->createMaterial(0.6f, 0.6f, 0.0f);
        SceneDesc desc(physics->getTolerancesScale());
        desc.gravity = Vector3f(0, -10.0f, 0);
        desc.filterShader = &DefaultSimulationFilterShader;
        desc.cpuDispatcher = &dispatcher;
        scene = physics->createScene(desc);
        ASSERT_NE(nullptr, scene);
        ASSERT_TRUE(InitVehicleSDK(*physics));
    }
    void TearDown() override
    {
        CloseVehicleSDK();
        foundation->release();
        EXPECT_EQ(0, allocator.live);
    }

    Shape* Box(const Vector3f& centre, const Vector3f& half, uint32_t word0 = 0)
    {
        RigidStatic* actor = physics->createRigidStatic(Pose(centre, Quaternionf(0, 0, 0, 1)));
        Shape* shape = actor->createShape(BoxGeometry(half), *material);
        shape->setQueryFilterData(FilterData(word0, 1, 0, 0));
        scene->addActor(*actor);
        return shape;
    }

    BatchQuery* MakeBatch(uint32_t capacity, std::vector<RaycastQueryResult>& results)
    {
        results.resize(capacity);
        BatchQueryDesc desc;
        desc.maxRaycasts = capacity;
        desc.preFilterShader = &DropMarked;
        desc.queryMemory.userRaycastResultBuffer = results.data();
        return CreateBatchQuery(*scene, desc);
    }

    VehicleAllocator allocator;
    VehicleErrors errors;
    InlineDispatcher dispatcher;
    Foundation* foundation = nullptr;
    Physics* physics = nullptr;
    Material* material = nullptr;
    Scene* scene = nullptr;
};

TEST(KitSprungMasses, BalanceTheCentreOrGoNegative)
{
    struct Case
    {
        const char* what;
        std::vector<Vector3f> wheels;
        Vector3f centre;
    } cases[] = {
        {"rectangle", {{-1, 0, 2}, {1, 0, 2}, {-1, 0, -2}, {1, 0, -2}}, {0, 0, 0}},
        {"rectangle, front-heavy", {{-1, 0, 2}, {1, 0, 2}, {-1, 0, -2}, {1, 0, -2}}, {0, 0, 1}},
        {"triangle", {{0, 0, 2}, {-1, 0, -1}, {1, 0, -1}}, {0, 0, 0}},
        {"one line", {{0, 0, 2}, {0, 0, 0}, {0, 0, -1}}, {0, 0, 0.5f}},
        {"one wheel", {{3, 0, 3}}, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        std::vector<float> masses(c.wheels.size());
        VehicleComputeSprungMasses((uint32_t)c.wheels.size(), c.wheels.data(), c.centre, 1200.0f, 1, masses.data());
        float sum = 0, x = 0, z = 0;
        for (size_t i = 0; i < masses.size(); ++i)
        {
            sum += masses[i];
            x += masses[i] * c.wheels[i].x;
            z += masses[i] * c.wheels[i].z;
        }
        EXPECT_NEAR(sum, 1200.0f, 1e-2f) << c.what;
        if (c.wheels.size() > 1)
        {
            EXPECT_NEAR(x / sum, c.centre.x, 1e-4f) << c.what;
            EXPECT_NEAR(z / sum, c.centre.z, 1e-4f) << c.what;
        }
    }
    // Wheels all on one side cannot carry the centre without a negative mass.
    const Vector3f side[] = {{1, 0, 1}, {2, 0, 1}, {1, 0, -1}, {2, 0, -1}};
    float masses[4];
    VehicleComputeSprungMasses(4, side, Vector3f(0, 0, 0), 1000.0f, 1, masses);
    EXPECT_LT(fminf(fminf(masses[0], masses[1]), fminf(masses[2], masses[3])), 0.0f);
}

TEST_F(KitVehicleTest, BatchRaycastsKeepOrderFilterAndRefuseOverflow)
{
    Box(Vector3f(0, -0.5f, 0), Vector3f(10, 0.5f, 10));
    Box(Vector3f(5, 2, 0), Vector3f(1, 0.5f, 1), kDroppedMarker);
    std::vector<RaycastQueryResult> results;
    BatchQuery* batch = MakeBatch(2, results);
    ASSERT_NE(batch, nullptr);
    const QueryFilterData filter(FilterData(), kQueryStatic | kQueryDynamic);
    batch->raycast(Vector3f(5, 5, 0), Vector3f(0, -1, 0), 10.0f, 0, kHitDefault, filter);  // through the marked box
    batch->raycast(Vector3f(-5, 5, 0), Vector3f(0, -1, 0), 1.0f, 0, kHitDefault, filter);  // short of the ground
    batch->raycast(Vector3f(0, 5, 0), Vector3f(0, -1, 0), 10.0f, 0, kHitDefault, filter);  // one too many
    EXPECT_FALSE(errors.entries.empty());
    batch->execute();
    ASSERT_TRUE(results[0].hasBlock);
    EXPECT_NEAR(results[0].block.distance, 5.0f, 1e-3f);
    EXPECT_EQ(results[0].queryStatus, kBatchQueryComplete);
    EXPECT_FALSE(results[1].hasBlock);
    batch->release();
}

TEST_F(KitVehicleTest, VehicleAtRestCarriesItsWeightAndDisabledWheelsCastNothing)
{
    Shape* ground = Box(Vector3f(0, -0.5f, 0), Vector3f(20, 0.5f, 20));
    // Wheels of radius 0.5 at their rest centres touch the ground: jounce 0.
    RigidDynamic* body = physics->createRigidDynamic(Pose(Vector3f(0, 0.5f, 0), Quaternionf(0, 0, 0, 1)));
    body->setMass(1000.0f);
    scene->addActor(*body);
    VehicleWheelsSimData* sim = VehicleWheelsSimData::allocate(4);
    ASSERT_NE(sim, nullptr);
    EXPECT_EQ(VehicleWheelsSimData::allocate(kVehicleMaxWheels + 1), nullptr);
    for (uint32_t w = 0; w < 4; ++w)
    {
        VehicleSuspensionData suspension;
        suspension.springStrength = 30000.0f;
        suspension.springDamperRate = 3000.0f;
        suspension.maxCompression = 0.15f;
        suspension.maxDroop = 0.15f;
        suspension.sprungMass = 250.0f;
        sim->setSuspensionData(w, suspension);
        VehicleWheelData wheel;
        wheel.radius = 0.5f;
        wheel.moi = 2.5f;
        sim->setWheelData(w, wheel);
        sim->setWheelCentreOffset(w, Vector3f((w & 1) ? 1.0f : -1.0f, 0.0f, (w & 2) ? -1.5f : 1.5f));
        sim->setSceneQueryFilterData(w, FilterData(0, 1, 0, 0));
    }
    sim->disableWheel(3);
    VehicleNoDrive* vehicle = VehicleNoDrive::allocate(4);
    vehicle->setup(physics, body, *sim);
    sim->free();
    vehicle->setToRestState();

    std::vector<RaycastQueryResult> rays;
    BatchQuery* batch = MakeBatch(4, rays);
    VehicleDrivableSurfaceToTireFrictionPairs* friction = VehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 1);
    friction->setup(1, 1, nullptr, nullptr);
    WheelQueryResult records[4] = {};
    VehicleWheelQueryResult perVehicle;
    perVehicle.wheelQueryResults = records;
    perVehicle.nbWheelQueryResults = 4;

    // Too few results for a block of four: an error and no rays.
    errors.entries.clear();
    VehicleSuspensionRaycasts(batch, 1, &vehicle, 3, rays.data());
    EXPECT_FALSE(errors.entries.empty());

    VehicleSuspensionRaycasts(batch, 1, &vehicle, 4, rays.data());
    VehicleUpdates(0.02f, Vector3f(0, -10.0f, 0), *friction, 1, &vehicle, &perVehicle);
    for (uint32_t w = 0; w < 3; ++w)
    {
        EXPECT_FALSE(records[w].isInAir) << w;
        EXPECT_EQ(records[w].tireContactShape, ground) << w;
        EXPECT_NEAR(records[w].suspJounce, 0.0f, 1e-4f) << w;
        EXPECT_NEAR(records[w].suspSpringForce, 2500.0f, 1.0f) << w;
    }
    EXPECT_TRUE(records[3].isInAir);
    EXPECT_NEAR(body->getPendingForce().y, 7500.0f, 3.0f);

    friction->release();
    batch->release();
    vehicle->free();
}
}  // namespace kit_vehicle_tests

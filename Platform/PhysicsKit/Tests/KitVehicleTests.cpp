// The kit's vehicles: sprung masses, the batch's pre-filter, and a four-wheel body settling
// on its springs.

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitVehicle.h"
#include "Platform/PhysicsKit/Tests/KitTestSupport.h"

namespace kitvehicle_tests
{
using namespace physicskit;

namespace
{
// Both filter data arguments are ignored, so each pair gets the default contact and the tags these
// tests set matter to the ray queries alone.
uint16_t ContactShader(uint32_t, FilterData, uint32_t, FilterData, uint16_t& flags, const void*, uint32_t)
{
    flags = kPairContactDefault;
    return kFilterDefault;
}

// The vehicles module's rule in short: a wheel passes its own body and shapes marked 7.
QueryHitType OwnBodyPasses(FilterData wheel, FilterData shape, const void*, uint32_t, uint16_t&)
{
    // The upper half of word2 is a body id, with 0 for none. The zero test keeps two untagged
    // parties from counting as one body: ids 1 and 1 pass, 0 and 0 go on to the word0 test.
    if ((wheel.word2 >> 16) != 0 && (wheel.word2 >> 16) == (shape.word2 >> 16))
        return kQueryHitNone;
    return shape.word0 == 7 ? kQueryHitNone : kQueryHitBlock;
}

// With a quarter of the mass on each spring, the damping ratio is 4500 / (2 * sqrt(35000 * 250)),
// about 0.76, so the body comes to rest quickly with little bounce.
const float kMass = 1000.0f, kSpring = 35000.0f, kDamper = 4500.0f, kRadius = 0.35f, kTravel = 0.15f;
const float kGravity = 9.81f;

class KitVehicleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.Create());
        physics = world.physics;
        InitVehicleSDK(*physics);
        SceneDesc desc{TolerancesScale()};
        desc.gravity = Vector3f(0, -kGravity, 0);
        desc.cpuDispatcher = &world.dispatcher;
        desc.filterShader = &ContactShader;
        scene = physics->createScene(desc);
        ASSERT_NE(nullptr, scene);
        material = physics->createMaterial(0.5f, 0.5f, 0.0f);
        // Half a unit thick each way and centred at -0.5, the ground has its top face at y = 0,
        // which the expected heights and ray distances count from.
        RigidStatic* ground = physics->createRigidStatic(Pose(Vector3f(0, -0.5f, 0), Quaternionf(0, 0, 0, 1)));
        ground->createShape(BoxGeometry(Vector3f(20, 0.5f, 20)), *material);
        scene->addActor(*ground);
        // Sized before the batch takes its data pointer; a later resize could move the storage and
        // leave the batch with a stale address.
        results.resize(8);
        BatchQueryDesc batchDesc;
        batchDesc.raycastResults = results.data();
        batchDesc.maxRaycasts = 8;
        batchDesc.preFilterShader = &OwnBodyPasses;
        batch = CreateBatchQuery(*scene, batchDesc);
        friction = VehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 1);
    }
    void TearDown() override
    {
        // Teardown runs roughly backwards through SetUp: what was built on the scene goes before
        // the scene, and the vehicle SDK closes while the physics object still exists.
        friction->release();
        batch->release();
        if (vehicle != nullptr)
            vehicle->free();
        scene->release();
        CloseVehicleSDK();
        // Comes last because the allocator's count of live blocks means something only once
        // everything above has been given back.
        EXPECT_EQ(0, world.Release());
    }
    // A box body of kMass at height y on four wheels at (±0.8, -0.3, ±1.5) from its centre.
    RigidDynamic* MakeCar(float y)
    {
        RigidDynamic* body = physics->createRigidDynamic(Pose(Vector3f(0, y, 0), Quaternionf(0, 0, 0, 1)));
        Shape* shape = body->createShape(BoxGeometry(Vector3f(1, 0.25f, 2)), *material);
        // Id 1 here matches the id in the wheels' query data below, so a suspension ray starting
        // inside the chassis box doesn't stop on it.
        shape->setQueryFilterData(FilterData(0, 0, 1u << 16, 0));
        RigidBodyExt::setMassAndUpdateInertia(*body, kMass);
        scene->addActor(*body);
        vehicle = VehicleNoDrive::allocate(4);
        // A separate copy: the edits below reach the vehicle only through setup().
        VehicleWheelsSimData sim = vehicle->mWheelsSimData;
        Vector3f offsets[4];
        for (uint32_t i = 0; i < 4; ++i)
            offsets[i] = Vector3f((i & 1) ? 0.8f : -0.8f, -0.3f, (i & 2) ? 1.5f : -1.5f);
        float sprung[4];
        // The wheels lie symmetrically about the centre of mass, so each share comes to 250.
        VehicleComputeSprungMasses(4, offsets, Vector3f(0, 0, 0), kMass, 1, sprung);
        for (uint32_t i = 0; i < 4; ++i)
        {
            VehicleSuspensionData suspension;
            suspension.springStrength = kSpring;
            suspension.springDamperRate = kDamper;
            suspension.maxCompression = kTravel;
            suspension.maxDroop = kTravel;
            suspension.sprungMass = sprung[i];
            sim.setSuspensionData(i, suspension);
            VehicleWheelData wheel;
            wheel.radius = kRadius;
            // The moment of inertia of a solid disc, half m r squared, kept in step with the
            // radius set just above.
            wheel.moi = 0.5f * wheel.mass * kRadius * kRadius;
            sim.setWheelData(i, wheel);
            sim.setWheelCentreOffset(i, offsets[i]);
            // Suspension and tire forces both act at the bottom of the wheel, one radius below its
            // centre, at y = -0.65 from the body's centre.
            sim.setSuspForceAppPointOffset(i, offsets[i] - Vector3f(0, kRadius, 0));
            sim.setTireForceAppPointOffset(i, offsets[i] - Vector3f(0, kRadius, 0));
            sim.setSceneQueryFilterData(i, FilterData(0, 1, 1u << 16, 0));
        }
        sim.setSubStepCount(5.0f, 5, 1);
        vehicle->setup(physics, body, sim);
        vehicle->setToRestState();
        return body;
    }
    // Each step casts the rays first, since the vehicle update works from their hits, then updates
    // the vehicle before the scene moves the body. wheelResults is overwritten every time, so
    // afterwards it describes the last step only.
    void Step(int count)
    {
        VehicleWheelQueryResult perVehicle{wheelResults, 4};
        for (int i = 0; i < count; ++i)
        {
            VehicleSuspensionRaycasts(batch, 1, &vehicle, (uint32_t)results.size(), results.data());
            VehicleUpdates(0.02f, Vector3f(0, -kGravity, 0), *friction, 1, &vehicle, &perVehicle);
            ASSERT_TRUE(scene->simulate(0.02f));
            ASSERT_TRUE(scene->fetchResults(true));
        }
    }

    kittest::KitWorld world;
    Physics* physics = nullptr;
    Scene* scene = nullptr;
    Material* material = nullptr;
    BatchQuery* batch = nullptr;
    VehicleDrivableSurfaceToTireFrictionPairs* friction = nullptr;
    VehicleNoDrive* vehicle = nullptr;
    std::vector<RaycastQueryResult> results;
    WheelQueryResult wheelResults[4];
};
}  // namespace

TEST(KitSprungMasses, TheWheelsHoldTheBodyLevel)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3f> wheels;
        std::vector<float> expected;  // empty: some mass is negative
    };
    const Case cases[] = {
        {"one wheel", {{0, -1, 0}}, {1000}},
        {"four around the centre", {{-1, -1, -2}, {1, -1, -2}, {-1, -1, 2}, {1, -1, 2}}, {250, 250, 250, 250}},
        {"two on a line, three times as far behind", {{0, -1, 1}, {0, -1, -3}}, {750, 250}},
        {"all on one side", {{1, -1, -1}, {2, -1, -1}, {1, -1, 1}, {2, -1, 1}}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<float> masses(c.wheels.size());
        VehicleComputeSprungMasses((uint32_t)c.wheels.size(), c.wheels.data(), Vector3f(0, 0, 0), 1000.0f, 1, masses.data());
        float sum = 0.0f;
        for (float m : masses)
            sum += m;
        // The shares must add up to the whole mass even when some are negative, so this is checked
        // before the cases part.
        EXPECT_NEAR(1000.0f, sum, 0.01f) << c.name;
        if (c.expected.empty())
        {
            // Wheels at x = 1 and x = 2 can't balance about x = 0 with positive loads alone; 1000
            // on each near wheel and -500 on each far one would do it.
            bool negative = false;
            for (float m : masses)
                negative |= m < 0.0f;
            EXPECT_TRUE(negative) << c.name;
            // Skips the comparison below, which would index an empty vector.
            continue;
        }
        for (size_t i = 0; i < masses.size(); ++i)
            EXPECT_NEAR(c.expected[i], masses[i], 0.01f) << c.name << " " << i;
    }
}

TEST_F(KitVehicleTest, TheBatchsPreFilterDecidesWhatARayHits)
{
    RigidStatic* skipped = physics->createRigidStatic(Pose(Vector3f(0, 2, 0), Quaternionf(0, 0, 0, 1)));
    Shape* shape = skipped->createShape(BoxGeometry(Vector3f(1, 0.1f, 1)), *material);
    scene->addActor(*skipped);
    struct Case
    {
        const char* name;
        FilterData shapeData;
        float expectedDistance;  // from y = 5 straight down
    };
    // The box top is at 2.1, so a blocked ray from y = 5 travels 2.9; when the filter passes the
    // box, the ray goes on to the ground at 5.0.
    const Case cases[] = {
        {"a plain shape blocks", FilterData(0, 0, 0, 0), 2.9f},
        {"the wheel's own body", FilterData(0, 0, 3u << 16, 0), 5.0f},
        {"a shape the filter skips", FilterData(7, 0, 0, 0), 5.0f},
    };
    for (const Case& c : cases)
    {
        shape->setQueryFilterData(c.shapeData);
        RaycastQueryResult result;
        ASSERT_TRUE(batch->raycast(Vector3f(0, 5, 0), Vector3f(0, -1, 0), 10.0f, FilterData(0, 1, 3u << 16, 0), result));
        ASSERT_TRUE(result.hasBlock) << c.name;
        EXPECT_NEAR(c.expectedDistance, result.block.distance, 1e-3f) << c.name;
    }
}

TEST_F(KitVehicleTest, AFourWheelBodySettlesOnItsSpringsLevelAndAlikeEveryRun)
{
    // The spring is free at full droop: each of four carries m·g/4.
    const float compression = kMass * kGravity / (4.0f * kSpring);
    // Starting at y = 1, the wheels at full droop hang 0.2 above the ground, so the body drops
    // first and then has 300 steps of 0.02, six seconds, to settle.
    auto run = [this, compression](Pose& pose) {
        RigidDynamic* body = MakeCar(1.0f);
        Step(300);
        for (const WheelQueryResult& r : wheelResults)
        {
            EXPECT_FALSE(r.isInAir);
            // Jounce is measured from the middle of the travel and is -0.15 at full droop, so
            // adding kTravel gives the compression from the free length, about 0.070.
            EXPECT_NEAR(compression, r.suspJounce + kTravel, 0.02f * compression);
        }
        pose = body->getGlobalPose();
        // The body's centre lies one radius above the ground, over the wheel's offset and
        // its jounce.
        EXPECT_NEAR(kRadius + 0.3f - (compression - kTravel), pose.p.y, 0.02f * compression);
        // q and -q are the same rotation, hence the absolute value. The tolerance allows a turn of
        // about 1.6 degrees from the starting pose.
        EXPECT_NEAR(1.0f, fabsf(pose.q.w), 1e-4f) << "level";
        EXPECT_LT(sqrtf(SqrMagnitude(body->getLinearVelocity())), 1e-3f);
        vehicle->free();
        // Cleared so that TearDown doesn't free the vehicle a second time.
        vehicle = nullptr;
        body->release();
    };
    Pose first, second;
    run(first);
    run(second);
    // Compares bits, not values within a tolerance, so the second run must repeat the first
    // exactly; each run removes its own vehicle and body to give the next the same start.
    EXPECT_EQ(0, memcmp(&first, &second, sizeof(Pose)));
}
}  // namespace kitvehicle_tests

// Wheel colliders and the vehicles module: vehicles built from wheels and freed with them,
// the 20-wheel limit, setter clamps, wheel geometry, the tire function, the wheel total and
// buffers, handle moves, the wheel rays' filter, released contacts, sprung masses, the
// scene's release, and a four-wheel body settling on its springs.

#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKitVehicle.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Physics/VehiclesModule.h"
#include "Runtime/Physics/WheelCollider.h"

namespace wheeltests
{
using namespace physicstest;

// Checks wheel colliders with small helpers: Body makes a bare rigid body and Wheel hangs a wheel
// object under it, which joins the body's vehicle at once. Where handle marks, raycast buffers or
// ground contacts matter, a test calls the module's Update itself; only the settling test steps
// the whole scene. References to the vehicle's data are kept across setter calls, which works
// because the vehicle remains the same while its wheels stay attached. Expected values mostly come
// from tables, with the case's name printed on failure.
const char* const kTooManyWheels = "Could not create wheel collider.  Maximum number of wheels per actor is 20.";

// A loaded wheel's fields as stored: a mass and a target the setters would clamp.
struct StoredWheel
{
    // SetMass would raise this 0 to 1e-5, so finding 0 after a load shows that the stored value
    // was kept.
    float m_Mass = 0.0f;
    // The target of 1.5 lies outside the range that ends at 1, which gives the consistency check
    // something to clamp.
    JointSpring m_SuspensionSpring{35000.0f, 4500.0f, 1.5f};
    // The stand-alone struct reports the collider's type name, so its data can be read as that of
    // a wheel.
    static const char* GetTypeString() { return "WheelCollider"; }
    // Writes two fields only. Their names have to be spelled as the wheel collider stores them for
    // the values to arrive there.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Mass, "m_Mass");
        transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring");
    }
};

class WheelFixture : public PhysicsFixture
{
protected:
    VehiclesModule& Module() { return *GetVehiclesModule(); }
    // No collider is added, so a test that needs a shape on the body makes a "hull" child itself.
    GameObject* Body(const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* body = Make("body", {"Rigidbody"}, nullptr, position);
        return body;
    }
    // By default wheels share one spot at the body's origin, which is enough for tests about slots
    // and counts. The result may be a refused wheel without an index.
    WheelCollider* Wheel(GameObject* body, const Vector3f& position = Vector3f(0, 0, 0))
    {
        return Get<WheelCollider>(Make("wheel", {"WheelCollider"}, &T(body), position));
    }
    // Null once the last wheel is disabled or the scene is released, so tests check it before
    // going through it.
    static physicskit::VehicleNoDrive* VehicleOf(GameObject* body) { return body->QueryComponent<Rigidbody>()->GetVehicle(); }
    static int HandleOf(GameObject* body) { return body->QueryComponent<Rigidbody>()->GetVehicleHandle(); }
};

// [SECTION] Vehicles from wheels
TEST_F(WheelFixture, FourWheelsMakeOneVehicleIndexedInAttachmentOrder)
{
    GameObject* body = Body();
    std::vector<WheelCollider*> wheels;
    // The bits of i lay the wheels out on a unit square: (0, 0), (1, 0), (0, 1) and (1, 1) in x
    // and z. The order of creation, not the place, decides the index.
    for (int i = 0; i < 4; ++i)
        wheels.push_back(Wheel(body, Vector3f((float)(i & 1), 0, (float)(i >> 1))));
    ASSERT_NE(nullptr, VehicleOf(body));
    EXPECT_EQ(4u, VehicleOf(body)->getNbWheels());
    EXPECT_EQ(1u, Module().GetVehicleCount());
    EXPECT_EQ(0, HandleOf(body));
    Module().Update(0.02f);  // the filter data follow the handle at the next update
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(i, wheels[(size_t)i]->GetWheelIndex());
        EXPECT_EQ(wheels[(size_t)i], Module().GetWheelCollider(*VehicleOf(body), (uint32_t)i));
        // word2's high half: the handle + 1.
        EXPECT_EQ(1u, VehicleOf(body)->mWheelsSimData.getSceneQueryFilterData((uint32_t)i).word2 >> 16);
    }
}

// No Update is called between the layer change and the check: unlike the handle mark, the layer is
// passed on at once.
TEST_F(WheelFixture, TheWheelsQueryLayerFollowsItsGameObject)
{
    GameObject* body = Body();
    WheelCollider* wheel = Wheel(body);
    wheel->GetGameObject().SetLayer(7);
    EXPECT_EQ(7u, VehicleOf(body)->mWheelsSimData.getSceneQueryFilterData(0).word0);
}

TEST_F(WheelFixture, TheTwentyFirstWheelFailsUntilASlotIsFreed)
{
    GameObject* body = Body();
    std::vector<WheelCollider*> wheels;
    for (int i = 0; i < 20; ++i)
        wheels.push_back(Wheel(body));
    // Started after the 20 good wheels, so what it counts comes from the extra one.
    serializetest::LogCapture log;
    WheelCollider* extra = Wheel(body);
    EXPECT_GE(log.Count(kTooManyWheels), 1);
    EXPECT_EQ(WheelCollider::kNoWheel, extra->GetWheelIndex());
    EXPECT_EQ(20u, VehicleOf(body)->getNbWheels());
    // Frees slot 5 without shrinking the vehicle: the kit wheel is marked disabled and the 19
    // others keep their indices. Enabling the extra wheel afterwards reuses the slot, so the count
    // is still 20.
    wheels[5]->SetEnabled(false);
    EXPECT_EQ(WheelCollider::kNoWheel, wheels[5]->GetWheelIndex());
    EXPECT_TRUE(VehicleOf(body)->mWheelsSimData.getIsWheelDisabled(5));
    extra->SetEnabled(false);
    extra->SetEnabled(true);
    EXPECT_EQ(5, extra->GetWheelIndex()) << "the freed slot";
    EXPECT_EQ(20u, VehicleOf(body)->getNbWheels());
}

TEST_F(WheelFixture, DisablingEveryWheelFreesTheVehicle)
{
    GameObject* body = Body();
    WheelCollider* a = Wheel(body);
    WheelCollider* b = Wheel(body);
    ASSERT_NE(nullptr, VehicleOf(body));
    a->SetEnabled(false);
    // One wheel is enough to keep the vehicle; it goes with the second disable.
    EXPECT_NE(nullptr, VehicleOf(body));
    b->SetEnabled(false);
    EXPECT_EQ(nullptr, VehicleOf(body));
    EXPECT_EQ(-1, HandleOf(body));
    EXPECT_EQ(0u, Module().GetVehicleCount());
    EXPECT_EQ(0u, Module().GetWheelTotal());
}

// [SECTION] Settings
TEST_F(WheelFixture, SettersClampAndLoadedValuesAreKept)
{
    WheelCollider* wheel = Wheel(Body());
    struct Case
    {
        const char* name;
        // Plain function pointers suffice, because the lambdas in the table capture nothing and
        // convert to them.
        void (*set)(WheelCollider&);
        float (*get)(const WheelCollider&);
        float expected;
    };
    const Case cases[] = {
        {"targetPosition 1.5", [](WheelCollider& w) { w.SetSuspensionSpring(JointSpring{1, 1, 1.5f}); },
         [](const WheelCollider& w) { return w.GetSuspensionSpring().targetPosition; }, 1.0f},
        {"radius -1", [](WheelCollider& w) { w.SetRadius(-1.0f); }, [](const WheelCollider& w) { return w.GetRadius(); }, 0.0f},
        {"mass 0", [](WheelCollider& w) { w.SetMass(0.0f); }, [](const WheelCollider& w) { return w.GetMass(); }, 1e-5f},
        {"damping rate 0", [](WheelCollider& w) { w.SetWheelDampingRate(0.0f); },
         [](const WheelCollider& w) { return w.GetWheelDampingRate(); }, 0.001f},
        {"suspension distance -1", [](WheelCollider& w) { w.SetSuspensionDistance(-1.0f); },
         [](const WheelCollider& w) { return w.GetSuspensionDistance(); }, 0.0f},
    };
    // The cases share one wheel and nothing is reset between them. Each reads back just the field
    // it set, so their order does not affect the results.
    for (const Case& c : cases)
    {
        c.set(*wheel);
        EXPECT_EQ(c.expected, c.get(*wheel)) << c.name;
    }
    // Loaded: the setters see no change and keep the stored mass; the check clamps the target.
    StoredWheel stored;
    // The read replaces the mass of 1e-5 that the "mass 0" case left, so the 0 found below can
    // only come from the stored data.
    ConvertingReadFrom(*wheel, stored);
    // The order follows a load: read, check, then awake. The check has to come before the values
    // are put to use, as the stored target of 1.5 is still out of range until then.
    wheel->CheckConsistency();
    wheel->AwakeAfterLoad(0);
    EXPECT_EQ(0.0f, wheel->GetMass());
    EXPECT_EQ(1.0f, wheel->GetSuspensionSpring().targetPosition);
}

TEST_F(WheelFixture, SuspensionTravelAndForcePointsFollowTheSettings)
{
    GameObject* body = Body();
    WheelCollider* wheel = Wheel(body);
    // A target of 0.5 halves the distance of 0.3 set next, which gives 0.15 of travel in each
    // direction.
    wheel->SetSuspensionSpring(JointSpring{35000.0f, 4500.0f, 0.5f});
    wheel->SetSuspensionDistance(0.3f);
    const physicskit::VehicleWheelsSimData& sim = VehicleOf(body)->mWheelsSimData;
    EXPECT_NEAR(0.15f, sim.getSuspensionData(0).maxCompression, 1e-6f);
    EXPECT_NEAR(0.15f, sim.getSuspensionData(0).maxDroop, 1e-6f);
    EXPECT_NEAR(-0.15f, sim.getWheelCentreOffset(0).y, 1e-6f) << "0.15 below m_Center";
    struct Case
    {
        float forcePointDistance;
        float expectedY;
    };
    // The point lies (0.5 - distance) below the wheel centre, 0.5 being the radius. The third case
    // shows a value in between: -0.15 - (0.5 - 0.25) = -0.4.
    const Case cases[] = {{0.0f, -0.15f - 0.5f}, {0.5f, -0.15f}, {0.25f, -0.15f - 0.25f}};
    for (const Case& c : cases)
    {
        wheel->SetForceAppPointDistance(c.forcePointDistance);
        EXPECT_NEAR(c.expectedY, sim.getSuspForceAppPointOffset(0).y, 1e-6f) << c.forcePointDistance;
        EXPECT_NEAR(c.expectedY, sim.getTireForceAppPointOffset(0).y, 1e-6f) << c.forcePointDistance;
    }
}

TEST(WheelTireFunction, ForcesFromTheFrictionCurves)
{
    // The sideways curve has stiffness 2, which doubles its force: at a slip of 0.2 the value 1
    // becomes 1 * 2 * 1000 = 2000. The forward curve has stiffness 1 and stays at 1000.
    const WheelFrictionCurve curves[2] = {{0.4f, 1.0f, 0.8f, 0.5f, 1.0f}, {0.2f, 1.0f, 0.5f, 0.75f, 2.0f}};
    const float load = 1000.0f, radius = 0.5f, r = 0.70710678f;
    struct Case
    {
        const char* name;
        float longSlip, latSlip;
        float longForce, latForce;
    };
    const Case cases[] = {
        {"forward at extremum", 0.4f, 0.0f, 1000.0f, 0.0f},
        {"forward at asymptote", 0.8f, 0.0f, 500.0f, 0.0f},
        {"forward beyond asymptote", 3.0f, 0.0f, 500.0f, 0.0f},
        {"forward opposite", -0.4f, 0.0f, -1000.0f, 0.0f},
        {"sideways at extremum", 0.0f, 0.2f, 0.0f, -2000.0f},
        {"sideways opposite", 0.0f, -0.2f, 0.0f, 2000.0f},
        {"both at extremum", 0.4f, 0.2f, 1000.0f * r, -2000.0f * r},
    };
    // With both slips at the extremum each force is multiplied by r, about 0.7071: 707 forwards
    // and -1414 sideways. The sideways force opposes its slip, hence the minus sign.
    for (const Case& c : cases)
    {
        float torque, longForce, latForce, align;
        WheelCollider::ComputeTireForce(curves, 1.0f, c.longSlip, c.latSlip, radius, load, torque, longForce, latForce, align);
        EXPECT_NEAR(c.longForce, longForce, 0.05f) << c.name;
        EXPECT_NEAR(c.latForce, latForce, 0.05f) << c.name;
        // The torque follows from the forward force alone: 1000 at radius 0.5 gives -500, and a
        // purely sideways slip gives 0.
        EXPECT_NEAR(-longForce * radius, torque, 0.05f) << c.name;
        EXPECT_EQ(0.0f, align) << c.name;
    }
}

// [SECTION] The vehicles module
TEST_F(WheelFixture, WheelTotalsCountInBlocksOfFourAndBuffersGrowWithThem)
{
    GameObject* body = Body();
    std::vector<WheelCollider*> wheels;
    for (int i = 0; i < 5; ++i)
        wheels.push_back(Wheel(body));
    // Five wheels fill one block of four and open a second, so 8 are counted.
    EXPECT_EQ(8u, Module().GetWheelTotal());
    for (WheelCollider* wheel : wheels)
        wheel->SetEnabled(false);
    EXPECT_EQ(0u, Module().GetWheelTotal());

    EXPECT_EQ(128u, Module().GetRaycastCapacity());
    // Seven cars of 20 wheels make 140. As 20 is a multiple of four, nothing is rounded up, and
    // the first body no longer counts since its vehicle is gone.
    for (int b = 0; b < 7; ++b)
    {
        GameObject* car = Body(Vector3f((float)b * 10.0f, 0, 0));
        for (int i = 0; i < 20; ++i)
            Wheel(car);
    }
    EXPECT_EQ(140u, Module().GetWheelTotal());
    // The buffers are resized here, not as wheels are added: 140 wheels plus 32 spare make 172.
    Module().Update(0.02f);
    EXPECT_EQ(172u, Module().GetRaycastCapacity());
}

TEST_F(WheelFixture, RemovingTheFirstOfThreeMovesTheLastIntoItsPlace)
{
    GameObject* bodies[3];
    WheelCollider* wheels[3];
    for (int i = 0; i < 3; ++i)
    {
        bodies[i] = Body(Vector3f((float)i * 5.0f, 0, 0));
        // The hull is a separate child object, yet its shape belongs to the body's actor. It is
        // there to show that the mark on the body's shapes follows the handle too.
        Make("hull", {"BoxCollider"}, &T(bodies[i]));
        wheels[i] = Wheel(bodies[i]);
        EXPECT_EQ(i, HandleOf(bodies[i]));
    }
    // Writes the marks for handles 0, 1 and 2, so that the second Update has old marks to replace.
    Module().Update(0.02f);
    wheels[0]->SetEnabled(false);
    EXPECT_EQ(-1, HandleOf(bodies[0]));
    // The last vehicle takes the freed place while the middle one stays at 1. Code that keeps a
    // handle must therefore expect it to change when some other vehicle is removed.
    EXPECT_EQ(0, HandleOf(bodies[2]));
    EXPECT_EQ(1, HandleOf(bodies[1]));
    Module().Update(0.02f);
    physicskit::RigidDynamic* actor = bodies[2]->QueryComponent<Rigidbody>()->GetActor();
    physicskit::Shape* shape = nullptr;
    ASSERT_EQ(1u, actor->getShapes(&shape, 1));
    // The new mark is handle 0 + 1 = 1, on the shape as well as on the wheel. The middle vehicle
    // did not move and still reads 1 + 1 = 2.
    EXPECT_EQ(1u, shape->getQueryFilterData().word2 >> 16);
    EXPECT_EQ(1u, VehicleOf(bodies[2])->mWheelsSimData.getSceneQueryFilterData(0).word2 >> 16);
    EXPECT_EQ(2u, VehicleOf(bodies[1])->mWheelsSimData.getSceneQueryFilterData(0).word2 >> 16);
}

TEST_F(WheelFixture, TheWheelRayPassesWhatItMustNot)
{
    GameObject* body = Body();
    WheelCollider* wheel = Wheel(body);
    Collider* plain = Get<Collider>(Make("plain", {"BoxCollider"}, nullptr, Vector3f(0, -5, 0)));
    Collider* trigger = Get<Collider>(Make("trigger", {"BoxCollider"}, nullptr, Vector3f(3, -5, 0)));
    trigger->SetIsTrigger(true);
    Collider* ignored = Get<Collider>(Make("ignored", {"BoxCollider"}, nullptr, Vector3f(6, -5, 0)));
    wheel->IgnoreCollision(*ignored, true);
    GameObject* layered = Make("layered", {"BoxCollider"}, nullptr, Vector3f(9, -5, 0));
    layered->SetLayer(9);
    manager->SetIgnoreCollision(0, 9, true);
    const physicskit::FilterData wheelData = VehicleOf(body)->mWheelsSimData.getSceneQueryFilterData(0);
    // Returns a copy of the data as it is at the call, so the variants below can be edited without
    // changing the real shapes.
    auto shapeData = [](Collider* c) { return c->GetShape()->getQueryFilterData(); };
    struct Case
    {
        const char* name;
        physicskit::FilterData wheel, shape;
        physicskit::QueryHitType expected;
    };
    physicskit::FilterData own = shapeData(plain);
    // Gives the plain collider the wheel's own vehicle mark in the high half of word2 and clears
    // the low half. The ray must then pass it as a part of its own body.
    own.word2 = wheelData.word2 & 0xFFFF0000u;
    physicskit::FilterData marked = shapeData(plain);
    // 16 is bit 4 on its own; the other bits stay as on the collider that blocks in the first
    // case.
    marked.word2 |= 16u;
    physicskit::FilterData anonymous = wheelData;
    // Clears the two words that tie the data to a wheel collider but keeps the layer and the
    // vehicle mark, so the missing collider alone must be enough to get no hit.
    anonymous.word1 = anonymous.word3 = 0;
    const Case cases[] = {
        {"a plain collider", wheelData, shapeData(plain), physicskit::kQueryHitBlock},
        {"the vehicle's own body", wheelData, own, physicskit::kQueryHitNone},
        {"a wheel without collider", anonymous, shapeData(plain), physicskit::kQueryHitNone},
        {"a trigger", wheelData, shapeData(trigger), physicskit::kQueryHitNone},
        {"a collider the wheel ignores", wheelData, shapeData(ignored), physicskit::kQueryHitNone},
        {"a layer that does not collide", wheelData, shapeData(Get<Collider>(layered)), physicskit::kQueryHitNone},
        {"bit 4 of word2", wheelData, marked, physicskit::kQueryHitNone},
    };
    for (const Case& c : cases)
    {
        uint16_t flags = 0;
        EXPECT_EQ(c.expected, WheelRaycastPreFilter(c.wheel, c.shape, nullptr, 0, flags)) << c.name;
    }
    // Lets layers 0 and 9 collide again, so the setting does not outlast the test.
    manager->SetIgnoreCollision(0, 9, false);
}

TEST_F(WheelFixture, AReleasedGroundLeavesTheWheelInTheAirUntilTheNextUpdate)
{
    // The top of the ground is at -1 + 0.5 = -0.5. From a body height of 0.2 the wheel's bottom is
    // at -0.45 in its middle position and at -0.6 fully extended, so it touches only by stretching
    // its spring.
    GameObject* ground = Make("ground", {"BoxCollider"}, nullptr, Vector3f(0, -1, 0));
    Get<BoxCollider>(ground)->SetSize(Vector3f(20, 1, 20));
    GameObject* body = Body(Vector3f(0, 0.2f, 0));
    Wheel(body);
    // One module update is enough to find the contact. No physics step is made, so the body has
    // not fallen when the result is read.
    Module().Update(0.02f);
    // A reference into the body's results, so the checks after the disable see the same entry
    // change in place.
    const physicskit::WheelQueryResult& result = body->QueryComponent<Rigidbody>()->GetWheelResults()[0];
    ASSERT_FALSE(result.isInAir);
    EXPECT_EQ(Get<Collider>(ground)->GetShape(), result.tireContactShape);
    Get<Collider>(ground)->SetEnabled(false);
    EXPECT_TRUE(result.isInAir);
    EXPECT_EQ(nullptr, result.tireContactShape);
    EXPECT_EQ(nullptr, result.tireContactActor);
}

// A balance about the body's centre would need 200 on the wheel at x = 1 and -100 on the one at x
// = 2. Negative masses are not accepted, so each gets 100 / 2 = 50.
TEST_F(WheelFixture, WheelsAllOnOneSideShareTheMassEqually)
{
    GameObject* body = Body();
    body->QueryComponent<Rigidbody>()->SetMass(100.0f);
    Wheel(body, Vector3f(1, 0, 0));
    Wheel(body, Vector3f(2, 0, 0));
    const physicskit::VehicleWheelsSimData& sim = VehicleOf(body)->mWheelsSimData;
    EXPECT_FLOAT_EQ(50.0f, sim.getSuspensionData(0).sprungMass);
    EXPECT_FLOAT_EQ(50.0f, sim.getSuspensionData(1).sprungMass);
}

TEST_F(WheelFixture, AReleasedSceneLeavesNoBodyPointingAtAFreedVehicle)
{
    GameObject* body = Body();
    WheelCollider* a = Wheel(body);
    WheelCollider* b = Wheel(body);
    // Disabled before the release, to show that the rebuild goes by which wheels are enabled and
    // not by which once had a slot.
    WheelCollider* off = Wheel(body);
    off->SetEnabled(false);
    Module().SceneReleased();
    Rigidbody* rigidbody = body->QueryComponent<Rigidbody>();
    EXPECT_EQ(nullptr, rigidbody->GetVehicle());
    EXPECT_EQ(nullptr, rigidbody->GetWheelResults());
    EXPECT_EQ(-1, rigidbody->GetVehicleHandle());
    EXPECT_EQ(WheelCollider::kNoWheel, a->GetWheelIndex());
    // Here the wheel loses its body as well as its index, whereas a wheel refused for lack of a
    // slot keeps its body.
    EXPECT_EQ(nullptr, a->GetAttachedRigidbody());
    // Disabling a wheel of the freed vehicle touches nothing of it.
    b->SetEnabled(false);
    // Enabled again while the scene is still gone, so b counts among the wheels that SceneCreated
    // collects: a and b, which makes 2.
    b->SetEnabled(true);
    Module().SceneCreated();
    ASSERT_NE(nullptr, rigidbody->GetVehicle());
    EXPECT_EQ(2u, rigidbody->GetVehicle()->getNbWheels()) << "the enabled wheels";
    EXPECT_EQ(WheelCollider::kNoWheel, off->GetWheelIndex());
}

// [SECTION] Physics
TEST_F(WheelFixture, AFourWheelBodySettlesLevelOnItsSpringsAlikeEveryRun)
{
    const float mass = 1000.0f, spring = 35000.0f;
    // Builds, settles and destroys a complete scene, so calling it twice gives two runs from the
    // same start.
    auto run = [&]() {
        GameObject* ground = Make("ground", {"BoxCollider"}, nullptr, Vector3f(0, -0.5f, 0));
        Get<BoxCollider>(ground)->SetSize(Vector3f(40, 1, 40));
        GameObject* body = Body(Vector3f(0, 1.0f, 0));
        Make("hull", {"BoxCollider"}, &T(body));
        // Child 0 is the hull because it was made before the wheels; adding a wheel first would
        // make this pick the wrong object.
        Get<BoxCollider>(body->QueryTransform()->GetChild(0).GetGameObjectPtr())->SetSize(Vector3f(2, 0.5f, 4));
        Rigidbody* rigidbody = body->QueryComponent<Rigidbody>();
        rigidbody->SetMass(mass);
        std::vector<WheelCollider*> wheels;
        for (int i = 0; i < 4; ++i)
            wheels.push_back(Wheel(body, Vector3f((i & 1) ? 0.8f : -0.8f, -0.3f, (i & 2) ? 1.5f : -1.5f)));
        // Set after all four wheels are attached, so the values go through the setter to a vehicle
        // that already exists.
        for (WheelCollider* wheel : wheels)
            wheel->SetSuspensionSpring(JointSpring{spring, 4500.0f, 0.5f});
        Step(400);
        const physicskit::WheelQueryResult* results = rigidbody->GetWheelResults();
        const float expected = mass * 9.81f / (4.0f * spring);
        const float droop = VehicleOf(body)->mWheelsSimData.getSuspensionData(0).maxDroop;
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FALSE(results[i].isInAir);
            EXPECT_NEAR(expected, results[i].suspJounce + droop, 0.02f * expected) << i;
        }
        const Quaternionf rotation = T(body).GetRotation();
        // A quaternion and its negative describe the same rotation, so w may be near 1 or near -1
        // for a level body.
        EXPECT_NEAR(1.0f, fabsf(rotation.w), 1e-4f) << "level";
        const Vector3f position = T(body).GetPosition();
        // Both objects have to go before the next run, or its body would drop onto this one. The
        // position was copied first, since the transform is destroyed here too.
        DestroyObjectImmediate(body);
        DestroyObjectImmediate(ground);
        return position;
    };
    const Vector3f first = run();
    const Vector3f second = run();
    EXPECT_EQ(first, second);
}
}  // namespace wheeltests

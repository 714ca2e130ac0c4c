// Wheel colliders and the vehicles module: attaching wheels to a body's vehicle, the 20-wheel
// limit and slot reuse, setters and their clamps, the wheel geometry, the tire force
// function, the stored form, the vehicle list and its handles and filter data, the raycast
// buffers, the wheel ray's filter, lost contacts, sprung masses, the scene release, and a
// four-wheel body settling on its springs.
#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Platform/PhysicsKit/PhysicsKitVehicles.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Physics/VehiclesModule.h"
#include "Runtime/Physics/WheelCollider.h"

namespace vehicle_tests
{
using namespace physicstest;

// Exercises wheel colliders end to end: a test builds a body object with wheel objects under it,
// changes something on the engine side, then reads the outcome from the body, the vehicles module
// and the kit vehicle's own data. The body has to be made before its wheels. Settings, scale,
// layer, mass centre, enabling and a lost contact show in the kit vehicle at once, while the
// handle marks in the filter data and the size of the raycast buffers catch up at the next Step.
// The settling test runs a whole drop twice in one scene and compares the outcomes exactly.
class VehicleTest : public PhysicsFixture
{
protected:
    // The base SetUp goes first, because the module is expected to find its scene ready. A failed
    // ASSERT in SetUp keeps the test body from running, so the tests use module without a null
    // check.
    void SetUp() override
    {
        PhysicsFixture::SetUp();
        module = GetVehiclesModule();
        ASSERT_NE(module, nullptr);
        ASSERT_TRUE(module->IsSceneReady());
    }

    // A body with a box of its own and wheels at the corners (child objects), in order.
    GameObject* MakeCar(const Vector3f& position, int wheels, std::vector<WheelCollider*>& out, float mass = 1500.0f)
    {
        // The body has to exist before the wheels, which are made under it and attach to it as
        // they are created.
        GameObject* car = Make("car", {"Rigidbody", "BoxCollider"}, nullptr, position);
        Get<BoxCollider>(car)->SetSize(Vector3f(2.0f, 0.5f, 4.0f));
        Get<Rigidbody>(car)->SetMass(mass);
        // Bit 0 of i picks the side and bit 1 the end: in x and z, wheel 0 is at (-0.8, 1.5), 1 at
        // (0.8, 1.5), 2 at (-0.8, -1.5) and 3 at (0.8, -1.5). From 4 on the corners repeat, so 20
        // wheels stand five deep on four spots. The vector is appended to and not cleared, so one
        // vector can gather the wheels of several cars.
        for (int i = 0; i < wheels; ++i)
            out.push_back(AddWheel(car, Vector3f((i & 1) ? 0.8f : -0.8f, 0.0f, (i & 2) ? -1.5f : 1.5f)));
        return car;
    }

    // The wheel gets an object of its own under the car, so it can be disabled, scaled or put on
    // another layer without touching the body. A returned wheel is not necessarily part of the
    // vehicle: past the limit it comes back with index -1.
    WheelCollider* AddWheel(GameObject* car, const Vector3f& at)
    {
        GameObject* wheel = Make("wheel", {"WheelCollider"}, &T(car), at);
        return Get<WheelCollider>(wheel);
    }

    // Centre at -0.5 and height 1 put the top face at y = 0, so the heights used in the tests are
    // heights above the ground.
    GameObject* MakeGround()
    {
        GameObject* ground = Make("ground", {"BoxCollider"}, nullptr, Vector3f(0.0f, -0.5f, 0.0f));
        Get<BoxCollider>(ground)->SetSize(Vector3f(40.0f, 1.0f, 40.0f));
        return ground;
    }

    // The kit vehicle exists only while the body has an attached wheel, so this can return null.
    // Ask again after disabling wheels or deactivating the car instead of keeping the pointer.
    static physicskit::VehicleNoDrive* VehicleOf(GameObject* car) { return car->QueryComponent<Rigidbody>()->GetVehicle(); }

    VehiclesModule* module = nullptr;
};

// [SECTION] Attaching wheels
TEST_F(VehicleTest, FourWheelsMakeOneVehicleInAttachmentOrder)
{
    std::vector<WheelCollider*> wheels;
    GameObject* car = MakeCar(Vector3f(0, 1, 0), 4, wheels);
    Rigidbody* body = Get<Rigidbody>(car);
    ASSERT_NE(body->GetVehicle(), nullptr);
    EXPECT_EQ(body->GetVehicle()->getNbWheels(), 4u);
    EXPECT_EQ(module->GetVehicleCount(), 1);
    // The handle is the vehicle's place in the module's list, so the first one gets 0. A body
    // without a vehicle has -1.
    EXPECT_EQ(body->GetVehicleHandle(), 0);
    for (int i = 0; i < 4; ++i)
    {
        // The link is checked both ways: from the wheel to its index, and from the index back to
        // the wheel through the module.
        EXPECT_EQ(wheels[i]->GetWheelIndex(), i);
        EXPECT_EQ(wheels[i]->GetAttachedRigidbody(), body);
        EXPECT_EQ(module->GetWheelCollider(*body->GetVehicle(), i), wheels[i]);
    }
    EXPECT_TRUE(module->HasWork());
}

// Fills the 20 slots, lets one more wheel fail, then frees slot 7 and has the refused wheel try
// again. Disabling and enabling a wheel is how the test makes it retry.
TEST_F(VehicleTest, TwentyFirstWheelFailsAndTakesAFreedSlot)
{
    std::vector<WheelCollider*> wheels;
    GameObject* car = MakeCar(Vector3f(0, 1, 0), 20, wheels);
    EXPECT_EQ(VehicleOf(car)->getNbWheels(), 20u);
    const char* limitText = "Could not create wheel collider.  Maximum number of wheels per actor is 20.";
    WheelCollider* extra = nullptr;
    {
        // The capture has a scope of its own so that it hears this creation alone. Here at least
        // one message is asked for, while the toggle further down must log exactly one.
        serializetest::LogCapture log;
        extra = AddWheel(car, Vector3f(0, 0, 0));
        EXPECT_GE(log.Count(limitText), 1);
    }
    EXPECT_EQ(extra->GetWheelIndex(), -1);
    // Being refused does not clear the body: index -1 together with a non-null body marks a wheel
    // that found its body but got no slot.
    EXPECT_EQ(extra->GetAttachedRigidbody(), Get<Rigidbody>(car));
    {
        serializetest::LogCapture log;
        extra->SetEnabled(false);
        extra->SetEnabled(true);
        EXPECT_EQ(log.Count(limitText), 1);
    }
    wheels[7]->SetEnabled(false);
    EXPECT_EQ(wheels[7]->GetWheelIndex(), -1);
    // A slot freed in the middle is not removed. The kit wheel is marked disabled and the others
    // keep their indices, which is why the count stays 20 and the newcomer gets 7.
    EXPECT_TRUE(VehicleOf(car)->mWheelsSimData.getIsWheelDisabled(7));
    extra->SetEnabled(false);
    extra->SetEnabled(true);
    EXPECT_EQ(extra->GetWheelIndex(), 7);
    EXPECT_EQ(VehicleOf(car)->getNbWheels(), 20u);
    EXPECT_FALSE(VehicleOf(car)->mWheelsSimData.getIsWheelDisabled(7));
}

// A refused wheel holds no slot, so the vehicle's wheels do not lead to it when the body is
// destroyed. Its pointer to the body must be cleared all the same, or the toggle at the end would
// work on a destroyed object.
TEST_F(VehicleTest, FailedWheelForgetsADestroyedBody)
{
    std::vector<WheelCollider*> wheels;
    GameObject* car = MakeCar(Vector3f(0, 1, 0), 20, wheels);
    WheelCollider* extra = AddWheel(car, Vector3f(0, 0, 0));
    ASSERT_EQ(extra->GetWheelIndex(), -1);
    ASSERT_EQ(extra->GetAttachedRigidbody(), Get<Rigidbody>(car));
    DestroyObjectImmediate(Get<Rigidbody>(car));
    EXPECT_EQ(extra->GetAttachedRigidbody(), nullptr);
    for (WheelCollider* wheel : wheels)
        EXPECT_EQ(wheel->GetWheelIndex(), -1);
    EXPECT_EQ(module->GetVehicleCount(), 0);
    // Enabling looks for a body again. The car object is still the parent but has no Rigidbody
    // left, so the answer stays null.
    extra->SetEnabled(false);
    extra->SetEnabled(true);
    EXPECT_EQ(extra->GetAttachedRigidbody(), nullptr);
}

// The vehicle lasts until its final wheel is disabled, and the wheel results, the handle and its
// share of the wheel total go with it. Three wheels are counted as a block of four, so the total
// has to drop by 4, not 3, to get back to 0.
TEST_F(VehicleTest, DisablingEveryWheelFreesTheVehicle)
{
    std::vector<WheelCollider*> wheels;
    GameObject* car = MakeCar(Vector3f(0, 1, 0), 3, wheels);
    for (WheelCollider* wheel : wheels)
        wheel->SetEnabled(false);
    Rigidbody* body = Get<Rigidbody>(car);
    EXPECT_EQ(body->GetVehicle(), nullptr);
    EXPECT_EQ(body->GetWheelResults(), nullptr);
    EXPECT_EQ(body->GetVehicleHandle(), -1);
    EXPECT_EQ(module->GetVehicleCount(), 0);
    EXPECT_EQ(module->GetWheelTotal(), 0u);
}

TEST_F(VehicleTest, LayersAndReactivationReachTheWheels)
{
    std::vector<WheelCollider*> wheels;
    GameObject* car = MakeCar(Vector3f(0, 1, 0), 4, wheels);
    wheels[2]->GetGameObject().SetLayer(5);
    // Word 0 of the wheel's query data carries the layer. There is no Step in between, so SetLayer
    // has to pass the new value on directly.
    EXPECT_EQ(VehicleOf(car)->mWheelsSimData.getSceneQueryFilterData(2).word0, 5u);
    // Deactivating the car takes out its wheels and frees the vehicle; activating it builds a new
    // one. Pointers into the old vehicle are stale after this, hence the fresh VehicleOf calls.
    car->SetActive(false);
    EXPECT_EQ(VehicleOf(car), nullptr);
    EXPECT_EQ(module->GetVehicleCount(), 0);
    car->SetActive(true);
    ASSERT_NE(VehicleOf(car), nullptr);
    EXPECT_EQ(VehicleOf(car)->getNbWheels(), 4u);
    EXPECT_EQ(module->GetVehicleCount(), 1);
    // The rebuilt vehicle must drive the actor the body has now; one left over from before the
    // deactivation would be used by the Step below.
    EXPECT_EQ(VehicleOf(car)->getRigidDynamicActor(), Get<Rigidbody>(car)->GetActor());
    Step();
}

// With no body above it the wheel just warns and stays unattached. Its settings still work, which
// other tests here use when they need a wheel but no vehicle.
TEST_F(VehicleTest, WheelWithoutRigidbodyWarns)
{
    serializetest::LogCapture log;
    GameObject* loose = Make("loose", {"WheelCollider"});
    EXPECT_GE(log.Count("WheelCollider requires an attached Rigidbody to function."), 1);
    EXPECT_EQ(Get<WheelCollider>(loose)->GetWheelIndex(), -1);
    EXPECT_EQ(Get<WheelCollider>(loose)->GetAttachedRigidbody(), nullptr);
}

// [SECTION] Settings and geometry
TEST_F(VehicleTest, SettersClampAndLoadedValuesStay)
{
    std::vector<WheelCollider*> wheels;
    MakeCar(Vector3f(0, 1, 0), 1, wheels);
    WheelCollider& wheel = *wheels[0];
    // The spring is read and written as a whole struct, so changing one field goes through a copy.
    JointSpring spring = wheel.GetSuspensionSpring();
    spring.targetPosition = 1.5f;
    wheel.SetSuspensionSpring(spring);
    EXPECT_EQ(wheel.GetSuspensionSpring().targetPosition, 1.0f);
    wheel.SetRadius(-1.0f);
    EXPECT_EQ(wheel.GetRadius(), 0.0f);
    wheel.SetMass(0.0f);
    // Zero is raised to a small positive minimum, 1e-5 for the mass and 0.001 for the damping rate
    // below, whereas the radius above may end at exactly 0.
    EXPECT_EQ(wheel.GetMass(), 1e-5f);
    wheel.SetWheelDampingRate(0.0f);
    EXPECT_EQ(wheel.GetWheelDampingRate(), 0.001f);
    // NaN compares false with everything, so a clamp that only asked whether the value is below 0
    // would let it through. The setter has to turn it into 0.
    wheel.SetSuspensionDistance(NAN);
    EXPECT_EQ(wheel.GetSuspensionDistance(), 0.0f);

    // Stored values pass through the setters on load unchanged; consistency clamps the target.
    GameObject* host = Make("host", {"WheelCollider"});
    // Neither host nor other has a Rigidbody, so this round trip concerns the stored settings and
    // involves no vehicle.
    WheelCollider& stored = *Get<WheelCollider>(host);
    stored.SetMass(3.0f);
    std::vector<uint8_t> bytes = serializetest::WriteObject(stored);
    GameObject* other = Make("other", {"WheelCollider"});
    WheelCollider& loaded = *Get<WheelCollider>(other);
    ASSERT_TRUE(serializetest::ReadObject(loaded, bytes));
    EXPECT_EQ(loaded.GetMass(), 3.0f);
    JointSpring far = loaded.GetSuspensionSpring();
    far.targetPosition = 7.0f;
    loaded.SetSuspensionSpring(far);
    EXPECT_EQ(loaded.GetSuspensionSpring().targetPosition, 1.0f);
}

TEST_F(VehicleTest, SuspensionTravelAndForcePoints)
{
    std::vector<WheelCollider*> wheels;
    GameObject* car = MakeCar(Vector3f(0, 1, 0), 1, wheels);
    WheelCollider& wheel = *wheels[0];
    wheel.SetCenter(Vector3f(0.0f, 0.2f, 0.0f));
    // A reference into the live vehicle, so the effect of each setter below is visible without a
    // Step. It stays valid because no wheel is added or removed in this test.
    const physicskit::VehicleWheelsSimData& sim = VehicleOf(car)->mWheelsSimData;
    // The spring's target position splits the travel: 0.15 up and 0.15 down, 0.3 in all.
    EXPECT_NEAR(sim.getSuspensionData(0).maxCompression, 0.15f, 1e-6f);
    EXPECT_NEAR(sim.getSuspensionData(0).maxDroop, 0.15f, 1e-6f);
    const Vector3f centreOfMass = Get<Rigidbody>(car)->GetCenterOfMass();
    // The kit's offsets start at the centre of mass, not at the body's origin. The wheel centre
    // lies at the target position, 0.15 below the collider's centre, so y is 0.2 - 0.15 = 0.05
    // before the mass centre is subtracted.
    const Vector3f expected = Vector3f(-0.8f, 0.2f - 0.15f, 1.5f) - centreOfMass;
    const Vector3f centre = sim.getWheelCentreOffset(0);
    EXPECT_NEAR(centre.x, expected.x, 1e-5f);
    EXPECT_NEAR(centre.y, expected.y, 1e-5f);
    EXPECT_NEAR(centre.z, expected.z, 1e-5f);
    struct Case
    {
        // Measured upwards from the bottom of the wheel. With radius 0.5, a distance of 0 lies 0.5
        // below the wheel centre and a distance of 0.5 lies on it.
        float forcePointDistance;
        float below;  // below the wheel centre
    } cases[] = {{0.0f, 0.5f}, {0.5f, 0.0f}};
    // A scale of 2 along y doubles the wheel and its travel.
    T(&wheel.GetGameObject()).SetLocalScale(Vector3f(1.0f, 2.0f, 1.0f));
    // The radius goes from 0.5 to 1.0 and the compression from 0.15 to 0.3, although only the y
    // scale changed.
    EXPECT_NEAR(sim.getWheelData(0).radius, 1.0f, 1e-6f);
    EXPECT_NEAR(sim.getSuspensionData(0).maxCompression, 0.3f, 1e-6f);
    // The scale has to be back at 1 before the cases run: centre was copied at that scale, and the
    // expected offsets assume a radius of 0.5.
    T(&wheel.GetGameObject()).SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
    for (const Case& c : cases)
    {
        wheel.SetForceAppPointDistance(c.forcePointDistance);
        EXPECT_NEAR(sim.getSuspForceAppPointOffset(0).y, centre.y - c.below, 1e-5f) << c.forcePointDistance;
        EXPECT_NEAR(sim.getTireForceAppPointOffset(0).y, centre.y - c.below, 1e-5f) << c.forcePointDistance;
    }
}

TEST(WheelTireForce, CurveValuesSignsAndCombinedScaling)
{
    // The longitudinal curve comes first, then the lateral one. Each holds slip and value at the
    // extremum, slip and value at the asymptote, and the stiffness.
    const WheelFrictionCurve curves[2] = {{0.4f, 1.0f, 0.8f, 0.5f, 1.0f}, {0.2f, 1.0f, 0.5f, 0.75f, 1.0f}};
    struct Case
    {
        float longitudinalSlip, lateralSlip;
        float longitudinal, lateral;  // per unit load
    } cases[] = {
        {0.4f, 0.0f, 1.0f, 0.0f},                   // at the extremum
        {0.8f, 0.0f, 0.5f, 0.0f},                   // at the asymptote
        {2.0f, 0.0f, 0.5f, 0.0f},                   // beyond it
        {-0.4f, 0.0f, -1.0f, 0.0f},                 // the opposite slip
        {0.0f, 0.2f, 0.0f, -1.0f},                  // sideways: against the slip
        {0.0f, -0.2f, 0.0f, 1.0f},
        {0.4f, 0.2f, 0.70710677f, -0.70710677f},    // both at the extremum: e = 2
    };
    // In the last row each direction alone would give 1. Scaling both by 0.7071 keeps the length
    // of the combined force at 1 (0.5 + 0.5 under the root) instead of 1.414.
    for (const Case& c : cases)
    {
        physicskit::TireForceInput in{};
        in.shaderData = curves;
        in.longitudinalSlip = c.longitudinalSlip;
        in.lateralSlip = c.lateralSlip;
        in.wheelRadius = 0.5f;
        in.tireLoad = 1000.0f;
        physicskit::TireForceOutput out;
        WheelCollider::ComputeTireForce(in, out);
        EXPECT_NEAR(out.tireLongForceMag, c.longitudinal * 1000.0f, 1e-2f) << c.longitudinalSlip << " " << c.lateralSlip;
        EXPECT_NEAR(out.tireLatForceMag, c.lateral * 1000.0f, 1e-2f) << c.longitudinalSlip << " " << c.lateralSlip;
        // The tire force turns the wheel against its own direction: 1000 forwards at radius 0.5
        // gives a torque of -500.
        EXPECT_NEAR(out.wheelTorque, -out.tireLongForceMag * 0.5f, 1e-2f);
        EXPECT_EQ(out.tireAlignMoment, 0.0f);
    }
}

// The wheel is written disabled and read into one created enabled, so m_Enabled has to travel with
// the data for the last check to hold.
TEST_F(VehicleTest, StoredFormRoundTripsInFieldOrder)
{
    GameObject* go = Make("wheel", {"WheelCollider"});
    WheelCollider& wheel = *Get<WheelCollider>(go);
    wheel.SetCenter(Vector3f(1, 2, 3));
    wheel.SetRadius(0.7f);
    wheel.SetForwardFriction({0.1f, 2.0f, 0.3f, 4.0f, 0.5f});
    wheel.SetEnabled(false);
    const std::vector<uint8_t> bytes = serializetest::WriteObject(wheel);
    GameObject* copyObject = Make("copy", {"WheelCollider"});
    WheelCollider& copy = *Get<WheelCollider>(copyObject);
    ASSERT_TRUE(serializetest::ReadObject(copy, bytes));
    EXPECT_EQ(copy.GetCenter().y, 2.0f);
    EXPECT_EQ(copy.GetRadius(), 0.7f);
    EXPECT_TRUE(copy.GetForwardFriction() == wheel.GetForwardFriction());
    EXPECT_FALSE(copy.GetEnabled());

    // The tree lists the fields in stored order. A round trip through the same code would still
    // pass after a field was renamed or moved; this comparison would not.
    const TypeTree tree = serializetest::TreeOf(wheel);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.GetName());
    const std::vector<std::string> tail = {"m_Center", "m_Radius", "m_SuspensionSpring", "m_SuspensionDistance",
                                           "m_ForceAppPointDistance", "m_Mass", "m_WheelDampingRate", "m_ForwardFriction",
                                           "m_SidewaysFriction", "m_Enabled"};
    // Guards the next line: with fewer names than expected, end() minus the tail's size would
    // point before the beginning. Just the tail is compared, so fields stored ahead of m_Center do
    // not matter.
    ASSERT_GE(names.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - (long)tail.size(), names.end()), tail);
    EXPECT_EQ(tree.Root().FindChild("m_Center").GetNode().metaFlags & kTransferUsingFlowMappingStyle,
              (uint32_t)kTransferUsingFlowMappingStyle);
    EXPECT_STREQ(tree.Root().FindChild("m_ForwardFriction").GetType(), "WheelFrictionCurve");
    EXPECT_STREQ(tree.Root().FindChild("m_SuspensionSpring").GetType(), "JointSpring");
}

// [SECTION] The vehicle list
TEST_F(VehicleTest, WheelTotalCountsBlocksOfFour)
{
    std::vector<WheelCollider*> wheels;
    MakeCar(Vector3f(0, 1, 0), 5, wheels);
    // Five wheels need two blocks of four and therefore count as 8.
    EXPECT_EQ(module->GetWheelTotal(), 8u);
    for (WheelCollider* wheel : wheels)
        wheel->SetEnabled(false);
    EXPECT_EQ(module->GetWheelTotal(), 0u);
}

TEST_F(VehicleTest, RemovingTheFirstOfThreeMovesTheLastIntoItsPlace)
{
    std::vector<WheelCollider*> a, b, c;
    GameObject* first = MakeCar(Vector3f(0, 1, 0), 1, a);
    MakeCar(Vector3f(10, 1, 0), 1, b);
    GameObject* third = MakeCar(Vector3f(20, 1, 0), 1, c);
    ASSERT_EQ(Get<Rigidbody>(third)->GetVehicleHandle(), 2);
    // Writes the handles into the filter data, so that the 3 read further down is a mark really
    // set for handle 2.
    Step();
    // The list is kept without gaps: the last vehicle fills the hole, so third goes from handle 2
    // to 0.
    a[0]->SetEnabled(false);
    EXPECT_EQ(Get<Rigidbody>(first)->GetVehicleHandle(), -1);
    Rigidbody* moved = Get<Rigidbody>(third);
    EXPECT_EQ(moved->GetVehicleHandle(), 0);
    EXPECT_EQ(module->GetVehicle(0), moved->GetVehicle());
    // The high half of word2 holds the handle + 1, so handle 0 does not look like an empty field.
    // The handle is already 0 here, but the shape keeps its old mark, 2 + 1 = 3, until the next
    // Step.
    EXPECT_EQ(Get<BoxCollider>(third)->GetShape()->getQueryFilterData().word2 >> 16, 3u);
    Step();
    EXPECT_EQ(Get<BoxCollider>(third)->GetShape()->getQueryFilterData().word2 >> 16, 1u);
    // The wheel's mark has to follow together with the shape's, because the wheel ray recognises
    // its own car by the two being equal.
    EXPECT_EQ(moved->GetVehicle()->mWheelsSimData.getSceneQueryFilterData(0).word2 >> 16, 1u);
    EXPECT_EQ(module->GetDirtyCount(), 0);
}

TEST_F(VehicleTest, RaycastBuffersGrowToTheWheelTotalAndHeadroom)
{
    EXPECT_EQ(module->GetRaycastCapacity(), 128u);
    std::vector<WheelCollider*> wheels;
    // The cars are 2 wide and stand 6 apart, so they do not touch. 33 cars of 4 wheels make 132,
    // the first count in blocks of four above the starting capacity of 128.
    for (int i = 0; i < 33; ++i)
        MakeCar(Vector3f(6.0f * (float)i, 1, 0), 4, wheels);
    EXPECT_EQ(module->GetWheelTotal(), 132u);
    EXPECT_EQ(module->GetRaycastCapacity(), 128u);
    // The buffers grow here and not while wheels are added: to the total of 132 plus 32 spare,
    // which is 164.
    Step();
    EXPECT_EQ(module->GetRaycastCapacity(), 164u);
}

// [SECTION] The wheel ray
TEST_F(VehicleTest, WheelRayFilter)
{
    std::vector<WheelCollider*> wheels;
    GameObject* car = MakeCar(Vector3f(0, 1, 0), 1, wheels);
    // Puts the vehicle's mark into the data of the wheel and of the car's box; the "own body" case
    // depends on the two matching. Where the other objects stand does not matter, since the filter
    // is called with their data alone.
    Step();
    GameObject* ground = MakeGround();
    GameObject* trigger = Make("trigger", {"BoxCollider"});
    Get<BoxCollider>(trigger)->SetIsTrigger(true);
    GameObject* layered = Make("layered", {"BoxCollider"});
    layered->SetLayer(9);
    manager->SetIgnoreCollision(0, 9, true);
    GameObject* ignored = Make("ignored", {"BoxCollider"});
    // This rule covers one wheel and one collider, whereas the layer rule above covers all of
    // layer 9 against the wheel's layer 0.
    wheels[0]->IgnoreCollision(*Get<BoxCollider>(ignored), true);
    const physicskit::FilterData wheel = VehicleOf(car)->mWheelsSimData.getSceneQueryFilterData(0);
    struct Case
    {
        const char* what;
        physicskit::FilterData shape;
        physicskit::QueryHitType expected;
    } cases[] = {
        {"ground", Get<BoxCollider>(ground)->GetShape()->getQueryFilterData(), physicskit::kQueryHitBlock},
        {"own body", Get<BoxCollider>(car)->GetShape()->getQueryFilterData(), physicskit::kQueryHitNone},
        {"trigger", Get<BoxCollider>(trigger)->GetShape()->getQueryFilterData(), physicskit::kQueryHitNone},
        {"layer", Get<BoxCollider>(layered)->GetShape()->getQueryFilterData(), physicskit::kQueryHitNone},
        {"ignored", Get<BoxCollider>(ignored)->GetShape()->getQueryFilterData(), physicskit::kQueryHitNone},
    };
    for (const Case& c : cases)
    {
        uint16_t flags = 0;
        EXPECT_EQ(WheelRaycastPreFilter(wheel, c.shape, nullptr, 0, flags), c.expected) << c.what;
    }
    uint16_t flags = 0;
    // The same ground data blocked a real wheel in the first case, so the blank wheel data is the
    // reason for the different answer.
    EXPECT_EQ(WheelRaycastPreFilter(physicskit::FilterData(0, 0, 0, 0), cases[0].shape, nullptr, 0, flags),
              physicskit::kQueryHitNone);
}

// The wheel results keep plain pointers to the shape and actor last touched. They have to be
// cleared as the collider goes, without waiting for a Step, or they would outlive the shape.
TEST_F(VehicleTest, ReleasedContactLeavesTheWheelInTheAir)
{
    MakeGround();
    // The pad's top is at y = 0.1 and lies under wheel 0 alone, while wheel 1 stands on the ground
    // at 0. From a body height of 0.55 a fully extended wheel reaches down to 0.55 - 0.3 - 0.5 =
    // -0.25, so both find something to stand on.
    GameObject* pad = Make("pad", {"BoxCollider"}, nullptr, Vector3f(-0.8f, 0.05f, 1.5f));
    Get<BoxCollider>(pad)->SetSize(Vector3f(0.5f, 0.1f, 0.5f));
    std::vector<WheelCollider*> wheels;
    GameObject* car = MakeCar(Vector3f(0, 0.55f, 0), 2, wheels);
    Step();
    Rigidbody* body = Get<Rigidbody>(car);
    physicskit::WheelQueryResult& onPad = body->GetWheelResults()[0];
    ASSERT_FALSE(onPad.isInAir);
    ASSERT_EQ(onPad.tireContactShape, Get<BoxCollider>(pad)->GetShape());
    ASSERT_FALSE(body->GetWheelResults()[1].isInAir);
    Get<BoxCollider>(pad)->SetEnabled(false);
    EXPECT_TRUE(onPad.isInAir);
    EXPECT_EQ(onPad.tireContactShape, nullptr);
    EXPECT_EQ(onPad.tireContactActor, nullptr);
    // The release is selective: wheel 1 touches the ground, not the pad, and keeps its contact.
    EXPECT_FALSE(body->GetWheelResults()[1].isInAir);
}

// [SECTION] Sprung masses
TEST_F(VehicleTest, SprungMassesBalanceAndFallBackToEqualShares)
{
    std::vector<WheelCollider*> wheels;
    GameObject* car = MakeCar(Vector3f(0, 1, 0), 4, wheels, 1000.0f);
    const physicskit::VehicleWheelsSimData& sim = VehicleOf(car)->mWheelsSimData;
    // The mass centre lies midway between the wheels, so each carries 1000 / 4 = 250.
    for (uint32_t w = 0; w < 4; ++w)
        EXPECT_NEAR(sim.getSuspensionData(w).sprungMass, 250.0f, 1e-2f);
    // Every wheel on one side of the centre of mass: no balance without negative masses.
    Get<Rigidbody>(car)->SetCenterOfMass(Vector3f(5.0f, 0.0f, 0.0f));
    for (uint32_t w = 0; w < 4; ++w)
        EXPECT_NEAR(sim.getSuspensionData(w).sprungMass, 250.0f, 1e-2f);
    // A centre of mass nearer the front wheels loads them more, the sum unchanged.
    Get<Rigidbody>(car)->SetCenterOfMass(Vector3f(0.0f, 0.0f, 0.5f));
    float sum = 0.0f;
    for (uint32_t w = 0; w < 4; ++w)
        sum += sim.getSuspensionData(w).sprungMass;
    EXPECT_NEAR(sum, 1000.0f, 1e-1f);
    // Along z the front wheels are 1.0 from the mass centre and the rear ones 2.0, so the front
    // pair carries two thirds: about 333 each against 167.
    EXPECT_GT(sim.getSuspensionData(0).sprungMass, sim.getSuspensionData(2).sprungMass);
}

// [SECTION] Scene release
TEST_F(VehicleTest, SceneReleaseLeavesNoBodyOnAFreedVehicleAndRecreationRebuilds)
{
    std::vector<WheelCollider*> wheels;
    GameObject* car = MakeCar(Vector3f(0, 1, 0), 4, wheels);
    Rigidbody* body = Get<Rigidbody>(car);
    module->SceneReleased();
    EXPECT_EQ(body->GetVehicle(), nullptr);
    EXPECT_EQ(body->GetWheelResults(), nullptr);
    EXPECT_EQ(body->GetVehicleHandle(), -1);
    // A wheel with index -1 no longer claims a slot, which matters when wheels[0] is disabled
    // below with its vehicle already freed.
    for (WheelCollider* wheel : wheels)
        EXPECT_EQ(wheel->GetWheelIndex(), -1);
    EXPECT_FALSE(module->HasWork());
    // Nothing reaches the freed vehicle: the body changes mass, a wheel is disabled.
    body->SetMass(2000.0f);
    wheels[0]->SetEnabled(false);
    module->SceneCreated();
    ASSERT_NE(body->GetVehicle(), nullptr);
    // The rebuild gathers the enabled wheels: four less the one disabled while the scene was gone.
    EXPECT_EQ(body->GetVehicle()->getNbWheels(), 3u);
    EXPECT_EQ(module->GetVehicleCount(), 1);
    Step();
}

// [SECTION] Settling on the springs
struct RestState
{
    // Plain values, because the body and the vehicle they come from are destroyed before two
    // states are compared.
    Vector3f position;
    Quaternionf rotation;
    std::vector<float> compressions;
};

class VehicleRestTest : public VehicleTest
{
protected:
    // One complete run: expects an empty scene, drops the car from 0.15 above its resting height,
    // gives it 300 steps to settle, reads the state and empties the scene again for the next run.
    RestState DropAndSettle()
    {
        MakeGround();
        std::vector<WheelCollider*> wheels;
        GameObject* car = MakeCar(Vector3f(0, 0.8f, 0), 4, wheels);
        Step(300);
        Rigidbody* body = Get<Rigidbody>(car);
        RestState state;
        state.position = body->GetPosition();
        state.rotation = body->GetRotation();
        const physicskit::VehicleNoDrive& vehicle = *body->GetVehicle();
        const float g = 9.81f;
        for (uint32_t w = 0; w < 4; ++w)
        {
            // The weight alone presses each spring by sprungMass * g / springStrength, here 375 *
            // 9.81 / 35000 = 0.105. The jounce is counted from that loaded position and is close
            // to 0 once the car rests.
            const physicskit::VehicleSuspensionData& s = vehicle.mWheelsSimData.getSuspensionData(w);
            EXPECT_FALSE(body->GetWheelResults()[w].isInAir);
            // From the spring's free length: the rest preload plus the jounce.
            state.compressions.push_back(body->GetWheelResults()[w].suspJounce + s.sprungMass * g / s.springStrength);
        }
        // Goes backwards through the ids, so what was made last is destroyed first. An id whose
        // object is already gone yields null and is skipped.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectImmediate(object, true);
        // The ids now name destroyed objects; the next run has to start with an empty list.
        m_Objects.clear();
        return state;
    }
};

TEST_F(VehicleTest, TiresHoldSidewaysAndRollForwards)
{
    MakeGround();
    std::vector<WheelCollider*> wheels;
    GameObject* car = MakeCar(Vector3f(0, 0.8f, 0), 4, wheels);
    Step(100);
    Rigidbody* body = Get<Rigidbody>(car);
    body->SetVelocity(Vector3f(3.0f, 0.0f, 0.0f));
    Step(50);
    // The tires have to take away nine tenths of the sideways speed within 50 steps. The absolute
    // value allows a small swing to either side.
    EXPECT_LT(fabsf(body->GetVelocity().x), 0.3f);
    body->SetVelocity(Vector3f(0.0f, 0.0f, 5.0f));
    Step(50);
    // Rolling, not sliding: the wheels spin with the ground speed and the body keeps going.
    const float speed = body->GetVelocity().z;
    EXPECT_GT(speed, 3.0f);
    const physicskit::VehicleNoDrive& vehicle = *body->GetVehicle();
    // Rotation speed times the radius of 0.5 is the speed of the tread: at 4 forwards a wheel
    // turns at about 8. The 10 percent leaves room for slip.
    for (uint32_t w = 0; w < 4; ++w)
        EXPECT_NEAR(vehicle.mWheelsDynData.getWheelRotationSpeed(w) * 0.5f, speed, 0.1f * speed) << w;
    EXPECT_NEAR(body->GetPosition().y, 0.65f, 0.01f);
}

TEST_F(VehicleRestTest, FourWheelBodySettlesLevelAtStaticCompressionDeterministically)
{
    const RestState first = DropAndSettle();
    // Each spring carries a quarter of the weight: 14715 / 140000 = 0.105, and the 2 percent
    // allowed is about 0.002.
    const float expected = 1500.0f * 9.81f / (4.0f * 35000.0f);
    for (float compression : first.compressions)
        EXPECT_NEAR(compression, expected, 0.02f * expected);
    // At rest the wheels (radius 0.5) sit 0.15 below their full-compression centres.
    EXPECT_NEAR(first.position.y, 0.65f, 0.02f * expected);
    // The x and z parts of the rotation are the tilt and must vanish for a level body.
    EXPECT_NEAR(first.rotation.w, 1.0f, 1e-4f);
    EXPECT_NEAR(first.rotation.x, 0.0f, 1e-3f);
    EXPECT_NEAR(first.rotation.z, 0.0f, 1e-3f);
    const RestState second = DropAndSettle();
    // Compared without a tolerance: anything the first run left behind in the scene or the module
    // could shift the second by a last digit and fail here.
    EXPECT_EQ(first.position.x, second.position.x);
    EXPECT_EQ(first.position.y, second.position.y);
    EXPECT_EQ(first.position.z, second.position.z);
    EXPECT_EQ(first.compressions, second.compressions);
}
}  // namespace vehicle_tests

// Physic materials: what reaches the kit, older data, the kit's material limit, and the
// combine modes measured on a sliding box and a bouncing ball.

#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using physicstest::PhysicsFixture;

namespace
{
    // Writes a material in the older layout, with "bouncyness" as a field name. It gives the type
    // string of PhysicMaterial so the data passes for one, and its five numbers all differ, so a
    // value read into the wrong field would show.
    struct StoredMaterial
    {
        core::string name;
        float dynamicFriction = 0.1f;
        float staticFriction = 0.2f;
        float bouncyness = 0.3f;
        int frictionCombine = 1;
        int bounceCombine = 3;
        static const char* GetTypeString() { return "PhysicMaterial"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(name, "m_Name");
            // The name can have any length, so padding follows it before the first float, as the
            // reader expects.
            transfer.Align();
            transfer.Transfer(dynamicFriction, "dynamicFriction");
            transfer.Transfer(staticFriction, "staticFriction");
            transfer.Transfer(bouncyness, "bouncyness");
            transfer.Transfer(frictionCombine, "frictionCombine");
            transfer.Transfer(bounceCombine, "bounceCombine");
        }
    };

    class MaterialTest : public PhysicsFixture
    {
    protected:
        // Uses one friction value for both the static and the dynamic kind and one mode for both
        // friction and bounce, so a test can work with a single combined number.
        PhysicMaterial* Material(float friction, float bounciness, int combine)
        {
            PhysicMaterial* material = MakeMaterial();
            material->SetDynamicFriction(friction);
            material->SetStaticFriction(friction);
            material->SetBounciness(bounciness);
            material->SetFrictionCombine(combine);
            material->SetBounceCombine(combine);
            // Brings the kit material in line with the fields set above; a kit material that does
            // not exist yet is made here.
            material->AwakeAfterLoad(4);
            return material;
        }
        void Use(GameObject* go, PhysicMaterial* material) { Get<Collider>(go)->SetMaterial(PPtr<PhysicMaterial>(material)); }
    };

    struct CombineCase
    {
        int mode;
        float expected;  // the combined value of the two materials
    };
}

TEST_F(MaterialTest, BouncinessIsStoredAsGivenAndReachesTheKitClamped)
{
    // The pairs are the value set and the value the kit gets: 1.5 is cut to 1, -0.2 is raised to
    // 0, and 0.4 passes as it is.
    for (const auto& c : {std::pair<float, float>{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}})
    {
        PhysicMaterial* material = Material(0.5f, c.first, 0);
        EXPECT_FLOAT_EQ(c.first, material->GetBounciness());
        ASSERT_NE(nullptr, material->GetKitMaterial());
        EXPECT_FLOAT_EQ(c.second, material->GetKitMaterial()->getRestitution()) << c.first;
        dynamic_array<uint8_t> bytes(kMemDefault);
        WriteObjectToMemory(*material, bytes);
        PhysicMaterial* copy = MakeMaterial();
        ASSERT_TRUE(ReadObjectFromMemory(*copy, bytes));
        // The stored data holds the value as given. If the clamped one were written, 1.5 would
        // come back as 1 after a save and load.
        EXPECT_FLOAT_EQ(c.first, copy->GetBounciness());
    }
}

TEST_F(MaterialTest, OlderDataNamedBouncynessReadsAsBounciness)
{
    StoredMaterial stored;
    PhysicMaterial* material = MakeMaterial();
    // The reader has to match fields by name here, and it must accept the old spelling for
    // bounciness. The other four fields keep their names and serve as a check that nothing
    // shifted.
    physicstest::ConvertingReadFrom(*material, stored);
    EXPECT_FLOAT_EQ(0.3f, material->GetBounciness());
    EXPECT_FLOAT_EQ(0.1f, material->GetDynamicFriction());
    EXPECT_FLOAT_EQ(0.2f, material->GetStaticFriction());
    EXPECT_EQ(1, material->GetFrictionCombine());
    EXPECT_EQ(3, material->GetBounceCombine());
}

TEST_F(MaterialTest, TheKitRefusesMaterialsBeyondItsLimit)
{
    physicskit::Physics& physics = *GetPhysicsKitState().physics;
    std::vector<physicskit::Material*> filler;
    // Fills up from the current count, since other materials may already exist. The next material
    // the kit is asked for is then the first beyond the limit.
    while (physics.getNbMaterials() < physicskit::kMaxMaterials)
        filler.push_back(physics.createMaterial(0.5f, 0.5f, 0.0f));
    serializetest::LogCapture log;
    PhysicMaterial* material = Material(0.5f, 0.0f, 0);
    EXPECT_EQ(1, log.Count("Could not create Material. Maybe you have too many materials in your scene. Only 65535 are allowed."));
    // The object itself lives on without a kit material, and its setters still work.
    EXPECT_EQ(nullptr, material->GetKitMaterial());
    for (physicskit::Material* m : filler)
        m->release();
    // With the filler released there is room again, and waking the material a second time makes
    // the kit material that was refused before.
    material->AwakeAfterLoad(4);
    EXPECT_NE(nullptr, material->GetKitMaterial());
}

TEST_F(MaterialTest, FrictionCombinesAsTheModeSaysOnAnIncline)
{
    // A box sent down a 10-degree slope at 4 m/s stops after v^2 / (2 g (mu cos - sin)).
    const float angle = 10.0f * 3.14159265f / 180.0f;
    const Quaternionf tilt(0, 0, sinf(angle / 2), cosf(angle / 2));  // the slope falls towards -x
    const Vector3f down(-cosf(angle), -sinf(angle), 0);
    const float speed = 4.0f;
    // The slope has 0.8 and the box 0.4. Mode 0 averages them to 0.6, mode 1 takes the smaller,
    // mode 2 multiplies to 0.32 and mode 3 takes the larger.
    for (const CombineCase c : {CombineCase{0, 0.6f}, CombineCase{1, 0.4f}, CombineCase{2, 0.32f}, CombineCase{3, 0.8f}})
    {
        GameObject* slope = Make("slope", {"BoxCollider"});
        T(slope).SetRotation(tilt);
        Get<BoxCollider>(slope)->SetSize(Vector3f(200, 1, 10));
        // The slope keeps mode 0 throughout and the box carries the mode under test, so the
        // expected values also require that the box's mode wins over mode 0.
        Use(slope, Material(0.8f, 0.0f, 0));
        // A flat box (it slides rather than tips) rests on the slope's top face, near its
        // upper end.
        const Vector3f start = Vector3f(50 * cosf(angle), 50 * sinf(angle), 0) +
                               Vector3f(-sinf(angle), cosf(angle), 0) * (0.5f + 0.1f);
        GameObject* box = Make("box", {"BoxCollider", "Rigidbody"}, nullptr, start);
        T(box).SetRotation(tilt);
        Get<BoxCollider>(box)->SetSize(Vector3f(0.6f, 0.2f, 0.6f));
        Use(box, Material(0.4f, 0.0f, c.mode));
        Rigidbody* body = Get<Rigidbody>(box);
        body->SetAngularDrag(0.0f);
        body->SetVelocity(down * speed);
        // Enough steps for the box to come to rest; the slowest case, mode 2, needs about 2.9
        // seconds.
        Step(400);
        const float travelled = physicstest::Length(T(box).GetPosition() - start);
        const float g = 9.81f;
        // For mode 0 this is 16 / (19.62 * (0.6 * 0.985 - 0.174)), about 1.96 m, and for mode 2
        // about 5.8 m. The formula needs a friction above tan(10 degrees) = 0.176, or the box
        // would never stop.
        const float expected = speed * speed / (2.0f * g * (c.expected * cosf(angle) - sinf(angle)));
        EXPECT_NEAR(expected, travelled, 0.08f * expected) << "mode " << c.mode;
        // Both objects go before the next pass, which builds its own pair in the same place.
        DestroyObjectImmediate(box, true);
        DestroyObjectImmediate(slope, true);
    }
}

TEST_F(MaterialTest, BouncinessCombinesAsTheModeSaysOnARebound)
{
    // A ball dropped from h rises again to e^2 h.
    const float height = 2.0f;
    // The floor has 0.5 and the ball 0.9, which gives 0.7, 0.5, 0.45 and 0.9 for the four modes.
    // As above, the other object stays at mode 0.
    for (const CombineCase c : {CombineCase{0, 0.7f}, CombineCase{1, 0.5f}, CombineCase{2, 0.45f}, CombineCase{3, 0.9f}})
    {
        GameObject* floor = Make("floor", {"BoxCollider"}, nullptr, Vector3f(0, -0.5f, 0));
        Get<BoxCollider>(floor)->SetSize(Vector3f(20, 1, 20));
        Use(floor, Material(0.5f, 0.5f, 0));
        GameObject* ball = Make("ball", {"SphereCollider", "Rigidbody"}, nullptr, Vector3f(0, height + 0.5f, 0));
        Use(ball, Material(0.5f, 0.9f, c.mode));
        float peak = 0.0f;
        bool bounced = false;
        for (int i = 0; i < 300; ++i)
        {
            Step();
            const float vy = Get<Rigidbody>(ball)->GetVelocity().y;
            // While falling, the ball has a negative vy, so a clearly positive one marks the
            // rebound. The weakest case leaves the floor at about 0.45 * 6.3 = 2.8 m/s, well above
            // the threshold.
            bounced = bounced || vy > 0.5f;
            if (bounced)
                peak = fmaxf(peak, T(ball).GetPosition().y - 0.5f);
            // The first downward speed after the rebound means the top has been passed, so later
            // and lower bounces are not followed.
            if (bounced && vy < 0.0f)
                break;
        }
        // For mode 0 this is 0.7 * 0.7 * 2 = 0.98 m. Drop and peak are both measured from the
        // underside of the ball, which is why 0.5 is taken off its centre height above.
        const float expected = c.expected * c.expected * height;
        EXPECT_NEAR(expected, peak, 0.12f * expected) << "mode " << c.mode;
        DestroyObjectImmediate(ball, true);
        DestroyObjectImmediate(floor, true);
    }
}

// Collider2D: the body and matrix a collider builds on, density and offset rules, repaired
// data and what disabling and deactivating do to its contact pairs.

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Physics2D/Colliders/BoxCollider2D.h"
#include "Runtime/Physics2D/Colliders/CircleCollider2D.h"
#include "Runtime/Physics2D/Library/PhysicsShape2D.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

namespace collider2d_tests
{
    using physics2dtest::Physics2DFixture;

    // Collider2D's stored fields, as an older writer or a damaged file would give them.
    struct StoredCollider
    {
        // The defaults are valid values, so a test has to change just the fields it wants damaged.
        float density = 1.0f;
        bool usedByComposite = false;
        Vector2f offset{0.0f, 0.0f};
        template<class T>
        void Transfer(T& transfer)
        {
            // The names must match the collider's own field names, since the data is read back
            // into a real collider.
            transfer.Transfer(density, "m_Density");
            transfer.Transfer(usedByComposite, "m_UsedByComposite");
            // The bool takes one byte; aligning after it puts the two floats of the offset back on
            // an aligned position.
            transfer.Align();
            transfer.Transfer(offset, "m_Offset");
        }
        // Names the type that reads the data in LoadedValuesAreRepaired, a circle.
        static const char* GetTypeString() { return "CircleCollider2D"; }
    };

    // Carries a single field of the physics settings, which lets a test switch callbacks on
    // disable through the same reading path as stored settings.
    struct StoredCallbackSwitch
    {
        bool callbacksOnDisable;
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(callbacksOnDisable, "m_CallbacksOnDisable");
            transfer.Align();
        }
        static const char* GetTypeString() { return "Physics2DSettings"; }
    };

    // Adds a rotation helper to the shared physics fixture. The tests mostly build a collider,
    // then look at its Box2D shape: which body it hangs on, its bounds in that body's space, and
    // whether its address changed, which tells a rebuild from a shape left alone.
    class Collider2DTest : public Physics2DFixture
    {
    protected:
        // Gives the quaternion of a turn about z, which takes the sine and cosine of half the
        // angle: 90 degrees gives a half of 0.7854 and (0, 0, 0.7071, 0.7071).
        Quaternionf TurnZ(float degrees)
        {
            const float half = degrees * 0.017453292f * 0.5f;
            return Quaternionf(0.0f, 0.0f, sinf(half), cosf(half));
        }
    };

    TEST_F(Collider2DTest, ChildColliderUsesTheParentsBodyWhenItsOwnHasNone)
    {
        Rigidbody2D* parent = MakeBody("Parent", Vector3f(1.0f, 2.0f, 0.0f));
        GameObject* child = MakeObject("Child", Vector3f(1.5f, 2.0f, 0.0f), &parent->GetGameObject());
        Rigidbody2D* own = static_cast<Rigidbody2D*>(AddComponent(*child, TypeOf<Rigidbody2D>()));
        // Done before the collider is added, so that the collider finds no body on its own object
        // and looks further up.
        own->Deactivate(kDeactivateNormal);  // a rigidbody without a body does not count
        ASSERT_EQ(nullptr, own->GetBody());
        BoxCollider2D* box = AddCollider<BoxCollider2D>(child);
        ASSERT_EQ(1u, box->GetShapeCount());
        EXPECT_EQ(parent->GetBody(), box->GetShapeBody());
        // The child is at x = 1.5 and the parent at 1, so the unit box is centred at 0.5 in the
        // parent's space and spans 0 to 1.
        const b2AABB bounds = PolygonBounds(*box->GetShape(0));
        EXPECT_NEAR(0.0f, bounds.lowerBound.x, 1e-5f) << "half a unit right of the parent, in its space";
        EXPECT_NEAR(1.0f, bounds.upperBound.x, 1e-5f);
        EXPECT_NEAR(-0.5f, bounds.lowerBound.y, 1e-5f);

        // Rebuilt while the parent's rigidbody is being ignored: the ground, in world space.
        box->RecreateShapes(parent);
        ASSERT_EQ(1u, box->GetShapeCount());
        EXPECT_EQ(Physics2DState::Get()->GetGroundBody(), box->GetShapeBody());
        // In world space the same box is centred at 1.5, so its left edge is at 1.5 - 0.5 = 1.
        EXPECT_NEAR(1.0f, PolygonBounds(*box->GetShape(0)).lowerBound.x, 1e-5f);
    }

    TEST_F(Collider2DTest, OwnBodyShapesCarryScaleButNotTheTurn)
    {
        Rigidbody2D* body = MakeBody("Body", Vector3f(3.0f, 1.0f, 0.0f));
        Transform& transform = *body->GetTransformPtr();
        transform.SetRotation(TurnZ(90.0f));
        transform.SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
        BoxCollider2D* box = AddCollider<BoxCollider2D>(&body->GetGameObject());
        ASSERT_EQ(1u, box->GetShapeCount());
        // The bounds are in the body's space. Had the quarter turn been built in as well, the long
        // side would lie along y: 0.5 to each side in x and 1 in y.
        const b2AABB bounds = PolygonBounds(*box->GetShape(0));
        EXPECT_NEAR(-1.0f, bounds.lowerBound.x, 1e-5f) << "scaled 2 along the local x axis";
        EXPECT_NEAR(1.0f, bounds.upperBound.x, 1e-5f);
        EXPECT_NEAR(-0.5f, bounds.lowerBound.y, 1e-5f);
        EXPECT_NEAR(0.5f, bounds.upperBound.y, 1e-5f);

        // Kept to compare addresses later; the same address after a move means that the shape was
        // not replaced.
        const PhysicsShape2D* built = box->GetShape(0);
        transform.SetPosition(Vector3f(-4.0f, 7.0f, 0.0f));
        transform.SetRotation(TurnZ(30.0f));
        ASSERT_EQ(1u, box->GetShapeCount());
        EXPECT_EQ(built, box->GetShape(0)) << "moving and turning the body's own object rebuilds nothing";
        transform.SetLocalScale(Vector3f(3.0f, 1.0f, 1.0f));
        // Half of a unit width scaled by 3 is 1.5. The shape is fetched again, because the old
        // pointer may not outlive the rebuild.
        EXPECT_NEAR(1.5f, PolygonBounds(*box->GetShape(0)).upperBound.x, 1e-5f) << "a scale change does rebuild";
    }

    TEST_F(Collider2DTest, TiltKeepsItsShapeButNotItsTurn)
    {
        Rigidbody2D* body = MakeBody("Body");
        // 60 degrees about x: the box's height shows at half; no turn about z.
        const float half = 60.0f * 0.017453292f * 0.5f;
        // The cosine of 60 degrees is 0.5, so a height of 1 projects to 0.5 and the upper edge
        // comes to 0.25; the width lies along the axis of the turn and stays 1.
        body->GetTransformPtr()->SetRotation(Quaternionf(sinf(half), 0.0f, 0.0f, cosf(half)));
        BoxCollider2D* box = AddCollider<BoxCollider2D>(&body->GetGameObject());
        ASSERT_EQ(1u, box->GetShapeCount());
        const b2AABB bounds = PolygonBounds(*box->GetShape(0));
        EXPECT_NEAR(0.25f, bounds.upperBound.y, 1e-5f);
        EXPECT_NEAR(0.5f, bounds.upperBound.x, 1e-5f);
    }

    TEST_F(Collider2DTest, WithoutRigidbodyShapesAreWorldSpaceOnTheGround)
    {
        GameObject* go = MakeObject("Static", Vector3f(3.0f, 4.0f, 0.0f));
        BoxCollider2D* box = AddCollider<BoxCollider2D>(go);
        ASSERT_EQ(1u, box->GetShapeCount());
        // With no rigidbody to hang on, the shape goes to the shared ground body.
        EXPECT_EQ(Physics2DState::Get()->GetGroundBody(), box->GetShapeBody());
        EXPECT_EQ(nullptr, box->GetAttachedRigidbody(true));
        const b2AABB bounds = PolygonBounds(*box->GetShape(0));
        // A unit box centred at (3, 4) spans 2.5 to 3.5 in x and 3.5 to 4.5 in y.
        EXPECT_NEAR(2.5f, bounds.lowerBound.x, 1e-5f);
        EXPECT_NEAR(4.5f, bounds.upperBound.y, 1e-5f);
        // A move rebuilds it where it is now.
        go->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        // Nothing is stepped in between, so the rebuild has happened by the time the shape is
        // asked for.
        EXPECT_NEAR(-0.5f, PolygonBounds(*box->GetShape(0)).lowerBound.x, 1e-5f);
    }

    // Each case gives the collider a density of 5 and looks at what reaches the Box2D shape: 5 if
    // the body is dynamic and works out its own mass, otherwise the neutral 1.
    TEST_F(Collider2DTest, DensityCountsOnlyForAutoMassDynamicBodies)
    {
        struct Case
        {
            const char* what;
            RigidbodyType2D type;
            bool autoMass;
            float density;
        };
        const Case cases[] = {
            {"dynamic with auto mass", kRigidbodyDynamic, true, 5.0f},
            {"dynamic without auto mass", kRigidbodyDynamic, false, 1.0f},
            {"kinematic with auto mass", kRigidbodyKinematic, true, 1.0f},
        };
        for (const Case& c : cases)
        {
            Rigidbody2D* body = MakeBody(c.what);
            body->SetUseAutoMass(c.autoMass);
            // Mass mode and type are both settled before the collider is added, so its shape is
            // built for the final kind of body.
            body->SetBodyType(c.type);
            BoxCollider2D* box = AddCollider<BoxCollider2D>(&body->GetGameObject());
            box->SetDensity(5.0f);
            ASSERT_EQ(1u, box->GetShapeCount()) << c.what;
            EXPECT_FLOAT_EQ(c.density, box->GetShape(0)->GetDensity()) << c.what;
        }
    }

    TEST_F(Collider2DTest, TinyOffsetChangesAreIgnored)
    {
        BoxCollider2D* box = AddCollider<BoxCollider2D>(MakeObject("Box"));
        const PhysicsShape2D* built = box->GetShape(0);
        // A change of 1e-6 is dropped altogether: the stored offset stays exactly 0 and the shape
        // keeps its address. The 0.001 further down is large enough to be taken.
        box->SetOffset(Vector2f(1e-6f, 0.0f));
        EXPECT_EQ(0.0f, box->GetOffset().x);
        EXPECT_EQ(built, box->GetShape(0));
        box->SetOffset(Vector2f(0.001f, 0.0f));
        EXPECT_FLOAT_EQ(0.001f, box->GetOffset().x);
    }

    // Feeds stored values through a read and then CheckConsistency. Density is held between 0 and
    // 1e6, so -3 becomes 0 and 2e6 becomes 1e6. One component that is not finite resets the whole
    // offset: (2, infinity) becomes (0, 0), not (2, 0). The third case shows that good values pass
    // unchanged.
    TEST_F(Collider2DTest, LoadedValuesAreRepaired)
    {
        struct Case
        {
            float density;
            Vector2f offset;
            float expectedDensity;
            Vector2f expectedOffset;
        };
        const Case cases[] = {
            {-3.0f, Vector2f(NAN, 1.0f), 0.0f, Vector2f(0.0f, 0.0f)},
            {2e6f, Vector2f(2.0f, INFINITY), 1e6f, Vector2f(0.0f, 0.0f)},
            {7.0f, Vector2f(2.0f, 3.0f), 7.0f, Vector2f(2.0f, 3.0f)},
        };
        for (const Case& c : cases)
        {
            StoredCollider stored;
            stored.density = c.density;
            stored.offset = c.offset;
            stored.usedByComposite = true;
            managertest::ScopedObject<CircleCollider2D> circle;
            circle->Reset();
            managertest::ConvertingReadFrom(*circle, stored);
            // The flag is still set after the read, which shows that CheckConsistency is what
            // clears it.
            EXPECT_TRUE(circle->GetUsedByComposite());
            circle->CheckConsistency();
            EXPECT_EQ(c.expectedDensity, circle->GetDensity());
            EXPECT_EQ(c.expectedOffset, circle->GetOffset());
            EXPECT_FALSE(circle->GetUsedByComposite()) << "a circle never joins a composite";
        }
    }

    TEST_F(Collider2DTest, FieldOrderAndRoundTrip)
    {
        BoxCollider2D* box = AddCollider<BoxCollider2D>(MakeObject("Box"));
        const std::string tree = managertest::DumpTreeOf(*box);
        // Searching from the density field onwards skips the fields of the base types, whose
        // layout this test does not fix.
        const size_t at = tree.find("  float m_Density");
        ASSERT_NE(std::string::npos, at);
        // The order, sizes and flags of these fields are the stored format, so a reordered field
        // fails here. The text is cut at the first "float x", just after the line of m_Offset.
        EXPECT_EQ("  float m_Density size=4 flags=0x0\n  PPtr<PhysicsMaterial2D> m_Material size=12 flags=0x0\n"
                  "    int m_FileID size=4 flags=0x0\n    SInt64 m_PathID size=8 flags=0x0\n"
                  "  bool m_IsTrigger size=1 flags=0x0\n  bool m_UsedByEffector size=1 flags=0x0\n"
                  "  bool m_UsedByComposite size=1 flags=0x804000\n  Vector2f m_Offset size=8 flags=0x200000\n",
                  tree.substr(at, tree.find("    float x", at) - at));
        // These numbers have exact binary forms, so the values read back can be compared without a
        // tolerance.
        box->SetOffset(Vector2f(0.25f, -2.0f));
        box->SetDensity(3.0f);
        const std::vector<uint8_t> bytes = managertest::WriteObject(*box);
        managertest::ScopedObject<BoxCollider2D> read;
        ASSERT_TRUE(managertest::ReadObject(*read, bytes));
        EXPECT_EQ(Vector2f(0.25f, -2.0f), read->GetOffset());
        EXPECT_EQ(3.0f, read->GetDensity());
        // Writing the copy again and comparing all bytes also covers the fields that are not
        // compared one by one.
        EXPECT_EQ(bytes, managertest::WriteObject(*read));
    }

    TEST_F(Collider2DTest, MaterialComesFromColliderThenRigidbody)
    {
        Rigidbody2D* body = MakeBody("Body");
        BoxCollider2D* box = AddCollider<BoxCollider2D>(&body->GetGameObject());
        EXPECT_FLOAT_EQ(0.4f, box->GetShape(0)->GetPrimaryFixture()->GetFriction()) << "no material anywhere";
        PhysicsMaterial2D* material = static_cast<PhysicsMaterial2D*>(
            Object::CreateInstanceOfType(TypeOf<PhysicsMaterial2D>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        // Reset comes before the setters so that the values set here are the ones that stand.
        material->Reset();
        material->SetFriction(0.9f);
        material->SetBounciness(0.3f);
        m_Objects.push_back(material->GetInstanceID());
        body->SetMaterial(material);
        // The collider has no material of its own, so it takes the rigidbody's, even though its
        // shape was built before the material was set.
        EXPECT_FLOAT_EQ(0.9f, box->GetShape(0)->GetPrimaryFixture()->GetFriction());
        EXPECT_FLOAT_EQ(0.3f, box->GetShape(0)->GetPrimaryFixture()->GetRestitution());
    }

    // Tells two ways of losing a contact apart. Disabling the collider marks the pair as exited
    // and leaves it in the table for the next flush; deactivating the object removes the pair at
    // once.
    TEST_F(Collider2DTest, DisablingKeepsPairsDeactivatingDropsThem)
    {
        StoredCallbackSwitch off{false};
        managertest::ConvertingReadFrom(*m_Settings, off);
        ASSERT_FALSE(m_Settings->GetCallbacksOnDisable());
        GameObject* ground = MakeObject("Ground");
        BoxCollider2D* floor = AddCollider<BoxCollider2D>(ground);
        floor->SetSize(Vector2f(10.0f, 1.0f));
        // The floor's top is at 0.5 and the ball's lowest point at 0.95 - 0.5 = 0.45, so they
        // overlap from the first step.
        Rigidbody2D* body = MakeBody("Ball", Vector3f(0.0f, 0.95f, 0.0f));
        CircleCollider2D* ball = AddCollider<CircleCollider2D>(&body->GetGameObject());
        Step();
        CollisionListener2D& listener = *Physics2DState::Get()->GetContactListener();
        ASSERT_NE(nullptr, listener.FindPair(floor, ball));

        ball->SetEnabled(false);
        ASSERT_NE(nullptr, listener.FindPair(floor, ball)) << "left to the next flush";
        EXPECT_EQ(kCollisionStateExited, listener.FindPair(floor, ball)->state);
        // Enabled again before a flush has run; after the next step the pair must be there for the
        // deactivation to drop.
        ball->SetEnabled(true);
        Step();
        ASSERT_NE(nullptr, listener.FindPair(floor, ball));

        body->GetGameObject().SetActive(false);
        EXPECT_EQ(nullptr, listener.FindPair(floor, ball)) << "dropped without a message";
    }
}

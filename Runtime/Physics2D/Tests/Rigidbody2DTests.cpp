// Rigidbody2D: defaults and layout, the mass rule, constraints, body types, the older data
// upgrades, MoveRotation, warnings, transform changes and root motion.

#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/Core/Startup/RootMotionData.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"

namespace rigidbody2d_tests
{
    using physics2dtest::Physics2DFixture;
    using serializetest::LogCapture;

    // Data of an older version: the fields it names, with its class version.
    struct StoredOldBody
    {
        // Goes to SetVersion and so decides which upgrade the reading body runs. It has no
        // default, so each user has to name one.
        int version;
        // A plain integer, not the enum, so that a value outside it can be stored.
        int32_t bodyType = 0;
        bool fixedAngle = false;
        bool isKinematic = false;
        // These two leave a field out of the data altogether, which is not the same as storing
        // false: a missing field must keep the body's value, while a stored false overwrites it.
        bool withFixedAngle = true;
        bool withIsKinematic = true;
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.SetVersion(version);
            transfer.Transfer(bodyType, "m_BodyType");
            if (withFixedAngle)
                transfer.Transfer(fixedAngle, "m_FixedAngle");
            if (withIsKinematic)
                transfer.Transfer(isKinematic, "m_IsKinematic");
            // The one-byte flags above may leave the position off a four-byte boundary, so the
            // data is padded here.
            transfer.Align();
        }
        // Names the real component, so that the data is taken for a stored Rigidbody2D.
        static const char* GetTypeString() { return "Rigidbody2D"; }
    };

    // Adds nothing to the shared fixture; it gives these tests a suite name of their own.
    class Rigidbody2DTest : public Physics2DFixture
    {
    };

    TEST_F(Rigidbody2DTest, DefaultsAndLayout)
    {
        Rigidbody2D* body = MakeBody("Body");
        EXPECT_FLOAT_EQ(1.0f, body->GetMass());
        EXPECT_FLOAT_EQ(0.0f, body->GetLinearDrag());
        EXPECT_FLOAT_EQ(0.05f, body->GetAngularDrag());
        EXPECT_FLOAT_EQ(1.0f, body->GetGravityScale());
        EXPECT_TRUE(body->GetSimulated());
        EXPECT_EQ(kRigidbodyDynamic, body->GetBodyType());
        EXPECT_EQ(kRigidbodyStartAwake, body->GetSleepMode());
        EXPECT_EQ(kCollisionDetectionDiscrete, body->GetCollisionDetection());
        EXPECT_EQ(0, body->GetConstraints());
        EXPECT_EQ(kRigidbodyInterpolateNone, body->GetInterpolation());
        ASSERT_NE(nullptr, body->GetBody());
        EXPECT_TRUE(body->GetBody()->IsAwake());
        // The library body carries the component's address in its user data, so code that holds
        // only the b2Body can get back to the component.
        EXPECT_EQ(body, reinterpret_cast<Rigidbody2D*>(body->GetBody()->GetUserData().pointer));
        EXPECT_FLOAT_EQ(1.0f, body->GetBody()->GetMass()) << "no shape: a mass of 1";
        const std::string tree = managertest::DumpTreeOf(*body);
        // Cuts off what comes before the body's own fields. If m_BodyType were missing, find would
        // return npos and substr would throw, so the test fails in that case too.
        const std::string fields = tree.substr(tree.find("  int m_BodyType"));
        // The order, sizes and flags are part of the stored format, so any field added, moved or
        // retyped shows up here. A reference counts as one field of 12 bytes, made of a 4-byte
        // file number and an 8-byte path number.
        EXPECT_EQ("  int m_BodyType size=4 flags=0x800000\n  bool m_Simulated size=1 flags=0x0\n"
                  "  bool m_UseFullKinematicContacts size=1 flags=0x0\n  bool m_UseAutoMass size=1 flags=0x4000\n"
                  "  float m_Mass size=4 flags=0x0\n  float m_LinearDrag size=4 flags=0x0\n  float m_AngularDrag size=4 flags=0x0\n"
                  "  float m_GravityScale size=4 flags=0x0\n  PPtr<PhysicsMaterial2D> m_Material size=12 flags=0x0\n"
                  "    int m_FileID size=4 flags=0x0\n    SInt64 m_PathID size=8 flags=0x0\n"
                  "  int m_Interpolate size=4 flags=0x0\n  int m_SleepingMode size=4 flags=0x0\n"
                  "  int m_CollisionDetection size=4 flags=0x0\n  int m_Constraints size=4 flags=0x400000\n",
                  fields);
        // A round trip keeps every field; out-of-range data is repaired.
        body->SetGravityScale(-3.0f);
        // These values differ from the defaults checked above, so a read that left the new object
        // untouched would not pass.
        body->SetInterpolation(kRigidbodyExtrapolate);
        body->SetConstraints(kRigidbodyFreezeRotation);
        const std::vector<uint8_t> bytes = managertest::WriteObject(*body);
        // The three ways in: bytes of the current layout, the same with swapped byte order, and a
        // converting read that goes by the type tree. All have to give the same body.
        for (int kind = 0; kind < 3; ++kind)
        {
            managertest::ScopedObject<Rigidbody2D> read;
            if (kind == 0)
                ASSERT_TRUE(managertest::ReadObject(*read, bytes));
            else if (kind == 1)
                ASSERT_TRUE(managertest::ReadObject(*read, managertest::SwappedBytesOf(*body), true));
            else
                managertest::ConvertingRead(*read, managertest::TreeOf(*body), bytes);
            EXPECT_FLOAT_EQ(-3.0f, read->GetGravityScale()) << kind;
            EXPECT_EQ(kRigidbodyExtrapolate, read->GetInterpolation()) << kind;
            EXPECT_EQ(kRigidbodyFreezeRotation, read->GetConstraints()) << kind << ": current data keeps its bits";
            // Writing the object again and comparing the bytes also covers the fields that have no
            // check of their own here.
            EXPECT_EQ(bytes, managertest::WriteObject(*read)) << kind;
        }
    }

    TEST_F(Rigidbody2DTest, StoredValuesOutOfRangeAreRepaired)
    {
        StoredOldBody stored{4};
        // kRigidbodyStatic is 2, so 3 is the first value past it. Version 4 is used because the
        // older upgrades would replace the body type by what m_IsKinematic says.
        stored.bodyType = 3;
        stored.withFixedAngle = stored.withIsKinematic = false;
        managertest::ScopedObject<Rigidbody2D> body;
        body->Reset();
        managertest::ConvertingReadFrom(*body, stored);
        // The read takes the number as it is; the repair is left to CheckConsistency. Code that
        // runs between the two can therefore meet a body type outside the enum.
        EXPECT_EQ(3, body->GetBodyType());
        body->CheckConsistency();
        EXPECT_EQ(kRigidbodyDynamic, body->GetBodyType());
    }

    TEST_F(Rigidbody2DTest, OlderDataIsUpgraded)
    {
        struct Case
        {
            const char* what;
            StoredOldBody stored;
            // Set on the body before the read. Without it, a constraint that was kept could not be
            // told from one that was written as 0.
            int32_t startConstraints;
            int32_t constraints;
            RigidbodyType2D type;
        };
        auto Stored = [](int version, bool fixedAngle, bool isKinematic, bool withFixed = true, bool withKinematic = true) {
            StoredOldBody s{version};
            // Static in each case, so the resulting type shows where it came from: static means
            // that m_BodyType stood, dynamic or kinematic that m_IsKinematic replaced it.
            s.bodyType = 2;
            s.fixedAngle = fixedAngle;
            s.isKinematic = isKinematic;
            s.withFixedAngle = withFixed;
            s.withIsKinematic = withKinematic;
            return s;
        };
        // Version 1 takes both old fields, and m_FixedAngle touches the rotation bit alone:
        // kRigidbodyFreezeRotation | 1 with a stored false becomes 1, not 0. Version 3 ignores a
        // stored m_FixedAngle of true, so the constraints stay 0, but m_IsKinematic still turns
        // the static type into kinematic. In the last case both fields are absent, so the
        // constraint 1 and the static type survive even in version 1.
        const Case cases[] = {
            {"version 1 fixed and kinematic", Stored(1, true, true), 0, kRigidbodyFreezeRotation, kRigidbodyKinematic},
            {"version 1 not fixed clears the bit", Stored(1, false, false), kRigidbodyFreezeRotation | 1, 1, kRigidbodyDynamic},
            {"version 3 reads only m_IsKinematic", Stored(3, true, true), 0, 0, kRigidbodyKinematic},
            {"version 4 reads neither", Stored(4, true, true), 0, 0, kRigidbodyStatic},
            {"version 1 without the old fields keeps the values", Stored(1, true, true, false, false), 1, 1, kRigidbodyStatic},
        };
        for (const Case& c : cases)
        {
            managertest::ScopedObject<Rigidbody2D> body;
            body->Reset();
            body->SetConstraints(c.startConstraints);
            // A copy, because the cases are const and Transfer is not a const method.
            StoredOldBody stored = c.stored;
            managertest::ConvertingReadFrom(*body, stored);
            EXPECT_EQ(c.constraints, body->GetConstraints()) << c.what;
            EXPECT_EQ(c.type, body->GetBodyType()) << c.what;
        }
    }

    TEST_F(Rigidbody2DTest, AutoMassSumsTheShapes)
    {
        Rigidbody2D* body = MakeBody("Body");
        // Turned on before there are shapes, so the first check covers the empty sum, which gives
        // 1 because a dynamic body needs some mass.
        body->SetUseAutoMass(true);
        body->RecalculateMass();
        EXPECT_FLOAT_EQ(1.0f, body->GetMass()) << "no contributor: 1";
        // The size argument is half a side: 0.5 gives a 1 x 1 box, and 1.0 a 2 x 2 box of area 4.
        // No call to RecalculateMass follows, as adding a shape is enough to bring the mass up to
        // date.
        AddBox(*body, 0.5f, 1.0f, false, b2Vec2(-2.0f, 0.0f));   // area A = 1
        AddBox(*body, 1.0f, 3.0f, false, b2Vec2(2.0f, 0.0f));    // area B = 4
        AddBox(*body, 1.0f, 5.0f, true);                          // a trigger adds nothing
        AddBox(*body, 1.0f, 0.0f);                                // nor density 0
        // Density times area, summed: 1 * 1 + 3 * 4 = 13. Had the trigger counted, it would have
        // added 5 * 4 = 20.
        EXPECT_NEAR(1.0f + 3.0f * 4.0f, body->GetMass(), 1e-4f);
        EXPECT_NEAR(body->GetMass(), body->GetBody()->GetMass(), 1e-4f);
        // The centre of mass is the mass-weighted centre: (-2·1 + 2·12) / 13.
        EXPECT_NEAR(22.0f / 13.0f, body->GetBody()->GetLocalCenter().x, 1e-4f);

        // Created only now, so that the count holds nothing from the setup above.
        LogCapture log;
        body->SetMass(5.0f);
        EXPECT_EQ(1, log.Count("Mass cannot be set on the rigid-body when it is using auto-mass."));
        EXPECT_EQ(kLogTypeWarning, log.entries.at(0).logType);
        // The refused 5 leaves the computed mass in place.
        EXPECT_NEAR(13.0f, body->GetMass(), 1e-4f);
    }

    TEST_F(Rigidbody2DTest, MassWithoutAutoMassKeepsTheSetMass)
    {
        // Shapes of density 4 over area 1 weigh 4; their inertia about the centre is 4/6.
        Rigidbody2D* body = MakeBody("Body");
        // Set before any shape exists; adding a box of mass 4 afterwards must not replace it.
        body->SetMass(2.0f);
        AddBox(*body, 0.5f, 4.0f, false, b2Vec2(1.0f, 0.0f));
        EXPECT_FLOAT_EQ(2.0f, body->GetBody()->GetMass());
        // The library reports inertia about the body's origin. With mass 2 and the centre at
        // distance 1, the offset accounts for 2 * 1 = 2, and what remains is the shape's own part.
        const float centralInertia = body->GetBody()->GetInertia() - 2.0f * 1.0f;  // about the origin, less m·|c|²
        // Inertia scales with mass: the set mass is 2 of the 4 the shape weighs, so half of 4/6
        // remains, about 0.333.
        EXPECT_NEAR(0.5f * 4.0f / 6.0f, centralInertia, 1e-4f);
        EXPECT_NEAR(1.0f, body->GetBody()->GetLocalCenter().x, 1e-6f);

        // The library resets the mass on a type change and on fixed rotation: the rule holds after.
        body->SetBodyType(kRigidbodyKinematic);
        // Only the library's body loses its mass while kinematic. The component remembers the 2
        // and hands it back on the return to dynamic.
        EXPECT_FLOAT_EQ(0.0f, body->GetBody()->GetMass());
        body->SetBodyType(kRigidbodyDynamic);
        EXPECT_FLOAT_EQ(2.0f, body->GetBody()->GetMass());
        body->SetConstraints(kRigidbodyFreezeRotation);
        EXPECT_FLOAT_EQ(2.0f, body->GetBody()->GetMass());
        EXPECT_FLOAT_EQ(2.0f * 1.0f, body->GetBody()->GetInertia()) << "only the centre's offset: none of its own";
        EXPECT_TRUE(body->GetBody()->IsFixedRotation());
        // A large impulse, so that any rotation let through would show. The angle is compared
        // exactly: it must be zero, not just small.
        body->AddTorque(kForceMode2DImpulse, 100.0f);
        Step(5);
        EXPECT_EQ(0.0f, body->GetBody()->GetAngle()) << "a frozen rotation never turns";
    }

    TEST_F(Rigidbody2DTest, FrozenXFollowsTeleports)
    {
        Rigidbody2D* body = MakeBody("Body", Vector3f(3.0f, 10.0f, 0.0f));
        body->SetConstraints(kRigidbodyFreezePositionX);
        // Set directly on the library's body, so that there is a sideways speed for the constraint
        // to work against.
        body->GetBody()->SetLinearVelocity(b2Vec2(4.0f, 0.0f));
        Step(30);
        // The tolerance is wide because the line is held by a joint, which the solver satisfies
        // only approximately.
        EXPECT_NEAR(3.0f, PositionOf(*body).x, 1e-2f);
        EXPECT_LT(PositionOf(*body).y, 9.0f) << "it falls freely";
        // Moved sideways, the frozen line moves with it.
        body->GetTransformPtr()->SetPosition(Vector3f(-2.0f, 5.0f, 0.0f));
        // Pushed again, as the constraint has used up the first sideways speed. If the line had
        // stayed at x = 3, the body would be pulled back there.
        body->GetBody()->SetLinearVelocity(b2Vec2(4.0f, 0.0f));
        Step(30);
        EXPECT_NEAR(-2.0f, PositionOf(*body).x, 1e-2f);
        // Freezing both holds it still; static bodies get no constraint joints.
        body->SetConstraints(kRigidbodyFreezePositionX | kRigidbodyFreezePositionY);
        // Read while the body still has speed from the fall, so the new constraint has to stop
        // that motion as well as resist gravity.
        const Vector3f held = PositionOf(*body);
        Step(30);
        EXPECT_NEAR(held.y, PositionOf(*body).y, 1e-2f);
        // The change of type has to take away the joints that were made while the body was
        // dynamic.
        body->SetBodyType(kRigidbodyStatic);
        EXPECT_EQ(nullptr, body->GetBody()->GetJointList());
    }

    TEST_F(Rigidbody2DTest, MoveRotationTakesTheShortWay)
    {
        Rigidbody2D* body = MakeBody("Body");
        body->SetGravityScale(0.0f);
        // Half angles again: 5 degrees in the sine and cosine make a rotation of 10.
        body->GetTransformPtr()->SetRotation(Quaternionf(0.0f, 0.0f, sinf(5.0f * 0.017453292f), cosf(5.0f * 0.017453292f)));
        ASSERT_NEAR(10.0f, physics2dtest::Degrees(body->GetBody()->GetAngle()), 1e-3f);
        // A spin different from the one the move needs, so that its return after the step can be
        // told apart.
        body->GetBody()->SetAngularVelocity(0.5f);
        body->MoveRotation(350.0f);
        // From 10 to 350 is +340 degrees, which wraps to -20. The velocity is the one that covers
        // -20 degrees in a single fixed step.
        EXPECT_NEAR(-20.0f * 0.017453292f / kFixedStep, body->GetBody()->GetAngularVelocity(), 1e-3f);
        // Drag is off for the length of the move; with it the velocity would fall during the step
        // and the body would stop short.
        EXPECT_EQ(0.0f, body->GetBody()->GetAngularDamping());
        Step();
        // 10 - 20 = -10, the same direction as 350. The body's angle is not brought back into the
        // range from 0 to 360.
        EXPECT_NEAR(-10.0f, physics2dtest::Degrees(body->GetBody()->GetAngle()), 1e-2f);
        // Its own spin and drag come back after the step.
        EXPECT_FLOAT_EQ(0.5f, body->GetBody()->GetAngularVelocity());
        EXPECT_FLOAT_EQ(0.05f, body->GetBody()->GetAngularDamping());

        LogCapture log;
        body->SetBodyType(kRigidbodyStatic);
        body->MoveRotation(90.0f);
        EXPECT_EQ(1, log.Count("Cannot use 'MoveRotation' on a static body."));
        EXPECT_EQ(kLogTypeWarning, log.entries.at(0).logType);
    }

    TEST_F(Rigidbody2DTest, TransformChangesMoveTheBody)
    {
        Rigidbody2D* body = MakeBody("Body", Vector3f(1.0f, 2.0f, 0.0f));
        body->SetBodyType(kRigidbodyKinematic);
        // Takes effect at once, with no step in between; the z of 7 has no place in the 2D world
        // and is dropped.
        body->GetTransformPtr()->SetPosition(Vector3f(4.0f, -1.0f, 7.0f));
        EXPECT_EQ(b2Vec2(4.0f, -1.0f), body->GetBody()->GetPosition());
        // Sine and cosine of 0.25 stand for a turn of 0.5 radians about z.
        body->GetTransformPtr()->SetRotation(Quaternionf(0.0f, 0.0f, sinf(0.25f), cosf(0.25f)));
        EXPECT_NEAR(0.5f, body->GetBody()->GetAngle(), 1e-5f);
        // A scale change alone leaves the body where it is.
        body->GetTransformPtr()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
        EXPECT_EQ(b2Vec2(4.0f, -1.0f), body->GetBody()->GetPosition());
        // A transform at no number does not reach the library.
        body->GetTransformPtr()->SetPosition(Vector3f(NAN, 0.0f, 0.0f));
        // The library would carry a NaN into its broad phase and its solver, so the body stays at
        // the last valid position.
        EXPECT_EQ(b2Vec2(4.0f, -1.0f), body->GetBody()->GetPosition());
        // Inactive: no body; active again: a body at the transform.
        body->GetGameObject().SetActive(false);
        EXPECT_EQ(nullptr, body->GetBody());
        // Moved while there is no library body to follow, so the position found after activation
        // can only come from the transform. It also replaces the NaN set above.
        body->GetTransformPtr()->SetPosition(Vector3f(9.0f, 9.0f, 0.0f));
        body->GetGameObject().SetActive(true);
        ASSERT_NE(nullptr, body->GetBody());
        EXPECT_EQ(b2Vec2(9.0f, 9.0f), body->GetBody()->GetPosition());
        // The type lives in the component, so the new library body gets it again.
        EXPECT_EQ(b2_kinematicBody, body->GetBody()->GetType());
    }

    TEST_F(Rigidbody2DTest, SleepModesAndGravityScale)
    {
        Rigidbody2D* body = MakeBody("Body");
        body->SetSleepMode(kRigidbodyStartAsleep);
        // The start mode acts when the library body is created, so the object is switched off and
        // on to make a new one.
        body->GetGameObject().SetActive(false);
        body->GetGameObject().SetActive(true);
        EXPECT_FALSE(body->GetBody()->IsAwake()) << "activation starts it asleep";
        body->SetGravityScale(2.0f);
        EXPECT_TRUE(body->GetBody()->IsAwake()) << "a new gravity scale wakes it";
        EXPECT_FLOAT_EQ(2.0f, body->GetBody()->GetGravityScale());
        // Above the upper limit of 1000000, so it is cut to that, while the -3 used in the round
        // trip is accepted.
        body->SetGravityScale(5e6f);
        EXPECT_FLOAT_EQ(1000000.0f, body->GetGravityScale());
        body->SetSleepMode(kRigidbodyNeverSleep);
        EXPECT_FALSE(body->GetBody()->IsSleepingAllowed());
        // A layer change wakes the body.
        body->SetSleepMode(kRigidbodyStartAwake);
        // Put to sleep by hand first, or the check after the layer change would pass for a body
        // that was awake all along.
        body->SetSleeping(true);
        body->GetGameObject().SetLayer(3);
        EXPECT_TRUE(body->GetBody()->IsAwake());
        // Static bodies are put to rest instead of woken.
        body->SetBodyType(kRigidbodyStatic);
        body->WakeUp();
        EXPECT_FALSE(body->GetBody()->IsAwake());
    }

    TEST_F(Rigidbody2DTest, RootMotion)
    {
        Rigidbody2D* kinematic = MakeBody("Kinematic", Vector3f(1.0f, 1.0f, 0.0f));
        kinematic->SetBodyType(kRigidbodyKinematic);
        // The last member is the applied flag, 0 for a record that nobody has handled. The
        // rotation is 0.4 radians, given by its half angle of 0.2.
        RootMotionData motion{Vector3f(0.5f, -0.25f, 3.0f), Quaternionf(0.0f, 0.0f, sinf(0.2f), cosf(0.2f)), 1.0f, 0};
        MessageData data;
        // Passes the address of the record, not a copy, so it has to live until the send returns;
        // this is also how the applied flag gets back here.
        data.SetData(&motion, EngineMessages::OnAnimatorMoveBuiltin.parameterType);
        kinematic->GetGameObject().SendMessageToComponents(EngineMessages::OnAnimatorMoveBuiltin, data);
        // A kinematic body is moved directly, without a step: (1, 1) + (0.5, -0.25) = (1.5, 0.75),
        // with the z part dropped.
        EXPECT_EQ(b2Vec2(1.5f, 0.75f), kinematic->GetBody()->GetPosition());
        EXPECT_NEAR(0.4f, kinematic->GetBody()->GetAngle(), 1e-5f);
        EXPECT_EQ(1, motion.didApply);
        // A handled record is left alone.
        kinematic->ApplyRootMotion(motion);
        // The flag is already 1. Applied a second time, the delta would have given (2, 0.5).
        EXPECT_EQ(b2Vec2(1.5f, 0.75f), kinematic->GetBody()->GetPosition());

        // A dynamic body gets the velocity that covers the delta in one time step.
        Rigidbody2D* dynamic = MakeBody("Dynamic");
        RootMotionData walk{Vector3f(0.1f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), 0.0f, 0};
        // The delta time is the distance between two updates, so the clock moves and is read
        // twice; the second update then measures a full 0.02.
        physics2dtest::TestClock() += 0.02;
        m_Time->Update();
        physics2dtest::TestClock() += 0.02;
        m_Time->Update();
        // With no delta time the expected velocity below would be 0, and a body that did nothing
        // would pass.
        ASSERT_GT(m_Time->GetInverseDeltaTime(), 0.0f);
        dynamic->ApplyRootMotion(walk);
        // For a delta time of 0.02 the inverse is 50, so 0.1 units need a velocity of 5. The
        // position waits for the next step, which lets collisions stop the motion.
        EXPECT_NEAR(0.1f * m_Time->GetInverseDeltaTime(), dynamic->GetBody()->GetLinearVelocity().x, 1e-4f);
        EXPECT_EQ(1, walk.didApply);
    }
}

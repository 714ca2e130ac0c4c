// CharacterController: its capsule and description, the messages of refused descriptions,
// walking on slopes, the ground resetting the vertical speed, what it never hits, the hit
// messages and their receivers, the transform both ways and the serialized form.

#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "Managed/Api/Physics/Physics.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Startup/IAnimation.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace character_controller_tests
{
    using physicstest::Journal;
    using quorax::Ref;
    namespace Api = MorvaEngine;

    // The angle brackets belong to the message text and are matched literally; no numbers are
    // filled in.
    const char* const kStepTooHigh = "Step Offset must be less or equal to <scaled Height> + <scaled Radius> * 2";
    // Equals the skin width StoredController starts with. A resting capsule floats one skin above
    // the ground, so with a half height of 1 its centre settles at 0.08 + 1 = 1.08, which is
    // kRest.
    const float kSkin = 0.08f;
    // The centre of a Reset controller resting on y = 0.
    const float kRest = kSkin + 1.0f;

    // The serialized fields, as stored by a given class version.
    struct StoredController
    {
        // Tests lower this to 1 to pose as older data and trigger the conversion on load.
        int version = 2;
        float height = 2.0f;
        float radius = 0.3f;
        float slopeLimit = 45.0f;
        float stepOffset = 0.3f;
        float skinWidth = 0.08f;
        float minMoveDistance = 0.001f;
        Vector3f center = Vector3f(0, 0, 0);
        static const char* GetTypeString() { return "CharacterController"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Takes the version from the field instead of a constant, so one type can write data
            // of either class version.
            transfer.SetVersion(version);
            transfer.Transfer(height, "m_Height");
            transfer.Transfer(radius, "m_Radius");
            transfer.Transfer(slopeLimit, "m_SlopeLimit");
            transfer.Transfer(stepOffset, "m_StepOffset");
            transfer.Transfer(skinWidth, "m_SkinWidth");
            transfer.Transfer(minMoveDistance, "m_MinMoveDistance");
            transfer.Transfer(center, "m_Center");
        }
    };

    // Builds scenes from boxes and controllers whose faces lie at round coordinates, so that the
    // tests can work out the expected resting places by hand.
    class ControllerTest : public physicstest::PhysicsFixture
    {
    protected:
        GameObject* Box(const char* name, const Vector3f& position, const Vector3f& size,
                        const Quaternionf& rotation = Quaternionf(0, 0, 0, 1), Transform* parent = nullptr)
        {
            GameObject* go = Make(name, {}, parent, position);
            T(go).SetRotation(rotation);
            AddComponentUnchecked(*go, TypeOf<BoxCollider>());
            // The size is set on the collider, not as a scale on the transform, so a child or a
            // later scale change is not affected by it.
            Get<BoxCollider>(go)->SetSize(size);
            return go;
        }
        // Centred at -0.5 with a height of 1, which puts the top face at y = 0, the level kRest is
        // measured from.
        GameObject* Ground() { return Box("ground", Vector3f(0, -0.5f, 0), Vector3f(100, 1, 100)); }

        // The controller comes with the radius of 0.5 it gets without a renderer. Tests that need
        // the stored radius of 0.3 must call Load afterwards. The object itself is handed out only
        // when asked for.
        CharacterController* Hero(const Vector3f& position, GameObject** out = nullptr)
        {
            GameObject* go = Make("hero", {"CharacterController"}, nullptr, position);
            if (out != nullptr)
                *out = go;
            return Get<CharacterController>(go);
        }

        // Loads the stored fields and wakes the controller as a load does.
        void Load(CharacterController& controller, StoredController stored)
        {
            physicstest::ConvertingReadFrom(controller, stored);
            controller.AwakeAfterLoad(0);
        }

        // Walks along +x in equal moves under a constant downward part.
        uint8_t Walk(CharacterController& controller, int moves)
        {
            // Each move asks for 0.05 along x, so 80 moves ask for 4 units and 120 for 6. The
            // result holds the flags of the last move only, and 0 when there are no moves.
            uint8_t flags = 0;
            for (int i = 0; i < moves; ++i)
                flags = controller.Move(Vector3f(0.05f, -0.05f, 0));
            return flags;
        }

        // Reads the kit's position rather than the transform's, so tests can compare the two. It
        // needs a live kit controller and must not be called after a refused description or a
        // disable.
        static Vector3f At(const CharacterController& controller)
        {
            const physicskit::ExtendedVec3 p = controller.GetController()->getPosition();
            return Vector3f((float)p.x, (float)p.y, (float)p.z);
        }

        // Counts over the whole journal, so a test must clear the journal before counting the hits
        // of a new move.
        int Hits() const
        {
            int count = 0;
            for (const physicstest::Received& r : Journal())
                count += r.message == "OnControllerColliderHit";
            return count;
        }
    };

    // Follows the settings from the component into the kit twice, first as added and then after
    // Reset, and finally checks that scale and radius changes reach the same kit controller.
    TEST_F(ControllerTest, ResetValuesGiveTheCapsuleAndTheKitItsDescription)
    {
        serializetest::LogCapture log;
        CharacterController* controller = Hero(Vector3f(1, 2, 3));
        ASSERT_NE(nullptr, controller->GetController());
        // Added without a renderer: radius 0.5, height 2.
        EXPECT_FLOAT_EQ(0.5f, controller->GetController()->getRadius());
        // The kit height is the cylinder between the two caps: 2 - 2 * 0.5 = 1.
        EXPECT_FLOAT_EQ(1.0f, controller->GetController()->getHeight());
        controller->Reset();
        controller->AwakeAfterLoad(0);
        float radius = 0, cylinder = 0;
        controller->GetEffectiveCapsule(radius, cylinder);
        EXPECT_FLOAT_EQ(0.3f, radius);
        // Reset narrows the radius to 0.3, so the cylinder grows to 2 - 2 * 0.3 = 1.4 while the
        // full height stays 2.
        EXPECT_FLOAT_EQ(1.4f, cylinder);
        physicskit::Controller& kit = *controller->GetController();
        EXPECT_FLOAT_EQ(0.3f, kit.getRadius());
        EXPECT_FLOAT_EQ(1.4f, kit.getHeight());
        // The kit takes the slope limit as a cosine, about 0.7071 for 45 degrees, not as an angle.
        EXPECT_FLOAT_EQ(cosf(45.0f / 360.0f * 2.0f * 3.1415927f), kit.getSlopeLimit());
        EXPECT_FLOAT_EQ(0.3f, kit.getStepOffset());
        EXPECT_FLOAT_EQ(0.08f, kit.getContactOffset());
        EXPECT_EQ(physicskit::kClimbingConstrained, kit.getClimbingMode());
        // The kit controller and its shape both point back at the component, which is how a kit
        // object leads to its owner.
        EXPECT_EQ(controller, kit.userData);
        EXPECT_EQ(controller->GetShape(), static_cast<CharacterController*>(kit.userData)->GetShape());
        EXPECT_EQ(controller, controller->GetShape()->userData);
        EXPECT_EQ(ColliderLowWord(controller), controller->GetShape()->getQueryFilterData().word1);
        EXPECT_EQ(nullptr, controller->GetAttachedRigidbody());
        const AABB bounds = controller->GetBounds();
        EXPECT_EQ(Vector3f(1, 2, 3), bounds.m_Center);
        // The bounds cover the whole capsule with its caps: half of the height 2 upward, the
        // radius 0.3 sideways.
        EXPECT_NEAR(1.0f, bounds.m_Extent.y, 1e-6f);
        EXPECT_NEAR(0.3f, bounds.m_Extent.x, 1e-6f);

        // Scale: the larger of x and z for the radius, y for the height.
        T(&controller->GetGameObject()).SetLocalScale(Vector3f(2, 3, 1));
        // The radius is 0.3 * 2 = 0.6 and the height 2 * 3 = 6, which leaves a cylinder of 6 - 1.2
        // = 4.8.
        controller->GetEffectiveCapsule(radius, cylinder);
        EXPECT_FLOAT_EQ(0.6f, radius);
        EXPECT_FLOAT_EQ(4.8f, cylinder);
        // The scale change alone must have updated the kit, since nothing reloads the component in
        // between.
        EXPECT_FLOAT_EQ(0.6f, kit.getRadius());
        EXPECT_FLOAT_EQ(4.8f, kit.getHeight());
        controller->SetRadius(0.1f);
        // The new radius is scaled as well: 0.1 * 2.
        EXPECT_FLOAT_EQ(0.2f, kit.getRadius());

        // The controller never is a trigger.
        controller->SetIsTrigger(true);
        EXPECT_FALSE(controller->GetIsTrigger());
        EXPECT_EQ(1, log.Count("A Character Controller cannot be a trigger."));
    }

    // Loads one controller per case and expects either a shape with a silent log, or the listed
    // messages with neither shape nor kit controller. The rest covers how slope limits are
    // converted, for the kit and from older data.
    TEST_F(ControllerTest, RefusedDescriptionsLogTheirReasonsAndLeaveNoShape)
    {
        serializetest::LogCapture log;
        struct Case
        {
            const char* name;
            StoredController stored;
            std::vector<const char*> messages;  // empty: a valid description
        };
        StoredController highStep, slope90, slope120, negativeAndThin, zeroStep;
        // Above what the message allows: 2 + 0.3 * 2 = 2.6.
        highStep.stepOffset = 3.0f;
        slope90.slopeLimit = 90.0f;
        slope120.slopeLimit = 120.0f;
        // Three bad settings at once show that each reason is logged, not just the first one. The
        // zero step counts as a reason only here; zeroStep shows that alone it is valid.
        negativeAndThin.slopeLimit = -10.0f;
        negativeAndThin.skinWidth = 0.0f;
        negativeAndThin.stepOffset = 0.0f;
        zeroStep.stepOffset = 0.0f;
        const Case cases[] = {
            {"step above the capsule", highStep, {kStepTooHigh}},
            {"slope 90", slope90, {}},
            {"slope 120", slope120, {}},
            {"a zero step alone", zeroStep, {}},
            {"negative slope, zero skin and step", negativeAndThin,
             {"Skin Width must be positive.", "Step Offset must be positive.",
              "Slope Limit should be positive or zero, clamping to zero."}},
        };
        for (const Case& c : cases)
        {
            CharacterController* controller = Hero(Vector3f(0, 5, 0));
            // Drops whatever creating the controller logged, so the counts below belong to the
            // load.
            log.Clear();
            Load(*controller, c.stored);
            if (c.messages.empty())
            {
                EXPECT_NE(nullptr, controller->GetShape()) << c.name;
                EXPECT_EQ(0u, log.entries.size()) << c.name;
                continue;
            }
            EXPECT_EQ(nullptr, controller->GetShape()) << c.name;
            EXPECT_EQ(nullptr, controller->GetController()) << c.name;
            // At least once, because the test does not fix how often a load repeats a reason.
            for (const char* message : c.messages)
                EXPECT_GE(log.Count(message), 1) << c.name << ": " << message;
            EXPECT_EQ(0, log.Count("Uncaught error")) << c.name;
            // Without a kit controller a move must return no flags instead of failing.
            EXPECT_EQ(0u, controller->Move(Vector3f(1, 0, 0))) << c.name;
        }
        // Slopes of 90 degrees or more reach the kit as a limit of 0.
        CharacterController* steep = Hero(Vector3f(0, 5, 0));
        Load(*steep, slope120);
        // The cosine of 120 degrees is -0.5, so a 0 here shows that the limit was held at zero and
        // not merely converted.
        EXPECT_FLOAT_EQ(0.0f, steep->GetController()->getSlopeLimit());
        // A slope limit stored by version 1 is lowered to 45.
        CharacterController* controller = Hero(Vector3f(0, 5, 0));
        StoredController older;
        older.version = 1;
        older.slopeLimit = 60.0f;
        Load(*controller, older);
        EXPECT_FLOAT_EQ(45.0f, controller->GetSlopeLimit());
        // The conversion only lowers: 60 became 45, but 30 is already below and stays.
        older.slopeLimit = 30.0f;
        Load(*controller, older);
        EXPECT_FLOAT_EQ(30.0f, controller->GetSlopeLimit());
        // The same 60 stored by version 2 is kept, so the lowering depends on the version and not
        // on the value.
        StoredController current;
        current.slopeLimit = 60.0f;
        current.center = Vector3f(0, 1, 0);
        Load(*controller, current);
        EXPECT_FLOAT_EQ(60.0f, controller->GetSlopeLimit());
        EXPECT_EQ(Vector3f(0, 1, 0), controller->GetCenter());
    }

    TEST_F(ControllerTest, SlopesUpToTheLimitAreClimbedAndMovesPlaceTheTransform)
    {
        Ground();
        // A 45-degree ramp whose foot is at x = 1.
        const float s = 0.70710677f;
        // The shift of the centre puts the lower end of the top face on the ground. Unrotated,
        // that corner lies at (-5, 0.5) from the centre; turned by 45 degrees it lies at (-5.5s,
        // -4.5s), so adding the centre gives (1, 0).
        Box("ramp", Vector3f(1 + 5.5f * s, 4.5f * s, 0), Vector3f(10, 1, 4), Quaternionf(0, 0, 0.38268343f, 0.92387953f));
        struct Case
        {
            // One limit on either side of the ramp's 45 degrees.
            float slopeLimit;
            bool climbs;
        } cases[] = {{50.0f, true}, {40.0f, false}};
        for (const Case& c : cases)
        {
            GameObject* go = nullptr;
            CharacterController* controller = Hero(Vector3f(-1, kRest + 0.01f, 0), &go);
            StoredController stored;
            stored.slopeLimit = c.slopeLimit;
            Load(*controller, stored);
            // From x = -1 the moves ask for 4 units, about 2 of them beyond the foot of the ramp.
            // The climbing case must therefore gain more than 1.5 in height, while the other stays
            // at the resting height.
            Walk(*controller, 80);
            if (c.climbs)
                EXPECT_GT(At(*controller).y, kRest + 1.5f) << c.slopeLimit;
            else
                EXPECT_NEAR(kRest, At(*controller).y, 0.01f) << c.slopeLimit;
            // The transform follows, with its centre at the controller.
            EXPECT_NEAR(At(*controller).x, T(go).GetPosition().x, 1e-5f);
            EXPECT_NEAR(At(*controller).y, T(go).GetPosition().y, 1e-5f);
            // Removes the controller so that it does not stand in the way of the next case, which
            // starts at the same place.
            DestroyObjectImmediate(go);
        }
    }

    // Takes one controller through a plain move, a fall by root motion, a landing, a direct
    // transform change and a disable. The steps build on each other's positions and speeds, so
    // their order matters.
    TEST_F(ControllerTest, TheGroundStopsTheFallAndTheTransformMovesTheController)
    {
        // A playing clock: a nominal step of 0.02.
        GameManager* previousTime = GetGameManagerIfExists(kTimeManagerSlot);
        TimeManager* time = static_cast<TimeManager*>(
            Object::CreateInstanceOfType(TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kTimeManagerSlot, time);
        time->ResetClocks(true);
        // A destructor does the cleanup because a failed ASSERT returns from the test early. The
        // previous manager goes back into its slot before the temporary one is deleted, so the
        // slot never refers to a deleted object.
        struct Restore
        {
            GameManager* previous;
            TimeManager* time;
            ~Restore()
            {
                SetGameManager(kTimeManagerSlot, previous);
                DeleteObjectInternal(time);
            }
        } restore{previousTime, time};
        // The velocity check below multiplies by the inverse step, and a stopped clock would make
        // it pass or fail for no good reason.
        ASSERT_GT(time->GetInverseDeltaTime(), 0.0f);
        ASSERT_GT(time->GetDeltaTime(), 0.0f);
        Ground();
        GameObject* go = nullptr;
        CharacterController* controller = Hero(Vector3f(0, 3, 0), &go);
        StoredController stored;
        stored.center = Vector3f(0, 1, 0);
        Load(*controller, stored);
        // The kit stands at the transform plus the centre offset: 3 + 1 = 4.
        EXPECT_NEAR(4.0f, At(*controller).y, 1e-5f);
        // The first move passes no elapsed time and keeps the move's time.
        controller->Move(Vector3f(0, -0.1f, 0));
        EXPECT_FLOAT_EQ(0.0f, controller->GetController()->getLastElapsedTime());
        EXPECT_EQ(time->GetTime(), controller->GetLastMoveTime());
        // The way back subtracts the offset: the kit is at 3.9, so the transform is at 2.9.
        EXPECT_NEAR(3.9f - 1.0f, T(go).GetPosition().y, 1e-5f);
        // Velocity is the distance moved over the step; with a step of 0.02, a move of -0.1 gives
        // -5.
        EXPECT_NEAR(-0.1f * time->GetInverseDeltaTime(), controller->GetVelocity().y, 1e-3f);

        // Root motion with full gravity weight falls; landing resets the vertical speed.
        RootMotionData motion{Vector3f(0.01f, 0.5f, 0), Quaternionf(0, 0.38268343f, 0, 0.92387953f), 1.0f, 0};
        MessageData data;
        // The message carries a pointer to motion, so didApply can be read back here and data can
        // be sent again later.
        data.SetData(&motion, EngineMessages::OnAnimatorMoveBuiltin.parameterType);
        go->SendMessageToComponents(EngineMessages::OnAnimatorMoveBuiltin, data);
        EXPECT_EQ(1, motion.didApply);
        EXPECT_LT(controller->GetVerticalSpeed(), 0.0f);
        EXPECT_LT(At(*controller).y, 3.9f);
        EXPECT_NEAR(0.38268343f, T(go).GetRotation().y, 1e-5f);
        // Repeats the message until the flags report contact below. The cap of 400 makes a
        // controller that never lands fail the next check instead of hanging the test.
        for (int i = 0; i < 400 && !(controller->GetCollisionFlags() & physicskit::kControllerCollisionDown); ++i)
        {
            motion.didApply = 0;
            go->SendMessageToComponents(EngineMessages::OnAnimatorMoveBuiltin, data);
        }
        EXPECT_TRUE(controller->GetCollisionFlags() & physicskit::kControllerCollisionDown);
        EXPECT_EQ(0.0f, controller->GetVerticalSpeed());
        // The kit rests at 1.08, which leaves the transform at 0.08 because of the centre offset
        // of 1.
        EXPECT_NEAR(kRest, At(*controller).y, 5e-3f);

        // Falling again, then moving the transform directly: the controller follows and the
        // vertical speed starts over.
        T(go).SetPosition(Vector3f(0, 10, 0));
        // Builds up a falling speed first; otherwise the zero expected after the next placement
        // would prove nothing.
        go->SendMessageToComponents(EngineMessages::OnAnimatorMoveBuiltin, data);
        EXPECT_LT(controller->GetVerticalSpeed(), 0.0f);
        T(go).SetPosition(Vector3f(5, 6, 7));
        EXPECT_NEAR(5.0f, At(*controller).x, 1e-5f);
        // Again the transform plus the offset: 6 + 1 = 7.
        EXPECT_NEAR(7.0f, At(*controller).y, 1e-5f);
        EXPECT_EQ(0.0f, controller->GetVerticalSpeed());
        // Disabled, root motion does nothing.
        controller->SetEnabled(false);
        // Cleared so that the mark of an earlier message cannot pass for a new one.
        motion.didApply = 0;
        go->SendMessageToComponents(EngineMessages::OnAnimatorMoveBuiltin, data);
        EXPECT_EQ(0, motion.didApply);
        EXPECT_EQ(nullptr, controller->GetController());
    }

    // Lines up three walls that must let the controller through, each for a different reason, and
    // a fourth that must stop it. The stopping place tells which wall acted.
    TEST_F(ControllerTest, ItsOwnChildrenAndIgnoredCollidersAreNeverHit)
    {
        Ground();
        GameObject* go = nullptr;
        CharacterController* controller = Hero(Vector3f(0, kRest + 0.01f, 0), &go);
        // A wall that is the controller's own child, one it ignores, and one on an ignored layer.
        Box("own wall", Vector3f(1, 0, 0), Vector3f(0.2f, 3, 3), Quaternionf(0, 0, 0, 1), &T(go));
        GameObject* ignored = Box("ignored wall", Vector3f(2, 1, 0), Vector3f(0.2f, 3, 3));
        // Excludes this one pair of colliders, whereas the layer rule further down works through
        // the layers of both objects.
        controller->IgnoreCollision(*Get<Collider>(ignored), true);
        GameObject* layered = Box("layered wall", Vector3f(3, 1, 0), Vector3f(0.2f, 3, 3));
        layered->SetLayer(9);
        manager->SetIgnoreCollision(0, 9, true);
        GameObject* wall = Box("wall", Vector3f(5, 1, 0), Vector3f(0.2f, 3, 3));
        (void)wall;
        // Asks for 6 units, more than the way to the last wall. That wall stops the centre at 5 -
        // 0.1 - 0.5 - 0.08 = 4.32; the ignored wall would have stopped it at 1.32 and the layered
        // one at 2.32.
        Walk(*controller, 120);
        // The child moved along with the controller and never blocked it; the last wall did
        // (the controller was added without a renderer: radius 0.5).
        EXPECT_NEAR(5.0f - 0.1f - 0.5f - kSkin, At(*controller).x, 5e-3f);
    }

    // Checks hit reports in three stages: none kept without a receiver, full contents with one,
    // and a receiver that tries to destroy the controller in the middle of the move.
    TEST_F(ControllerTest, HitMessagesGoToReceiversInsideTheCallbackRestriction)
    {
        // The hits are delivered as managed objects, so the managed side must be running before
        // any are made.
        scripting_test::ManagedManagerScope managed{{"MorvaEngine.dll"}};
        managed.Start();
        GameObject* ground = Ground();
        GameObject* wall = Box("wall", Vector3f(1, 1, 0), Vector3f(0.2f, 3, 3));
        GameObject* go = nullptr;
        CharacterController* controller = Hero(Vector3f(0, kRest + 0.01f, 0), &go);

        // Without a receiver the report keeps nothing.
        physicskit::ControllerShapeHit direct;
        direct.controller = controller->GetController();
        direct.shape = Get<Collider>(wall)->GetShape();
        GetControllerHitReport().onShapeHit(direct);
        EXPECT_TRUE(GetControllerHitReport().m_Records.empty());
        controller->Move(Vector3f(2, -0.05f, 0));
        EXPECT_EQ(0, Hits());

        AddRecorder(go, {&EngineMessages::OnControllerColliderHit});
        GetControllerHitReport().onShapeHit(direct);
        EXPECT_EQ(1u, GetControllerHitReport().m_Records.size());
        // This hit was reported outside a move and is still waiting, so it is removed by hand to
        // keep the next count to the move's own hits.
        GetControllerHitReport().m_Records.clear();
        // The earlier move left the controller against the wall; it starts over so that this one
        // travels and hits again.
        T(go).SetPosition(Vector3f(0, kRest + 0.01f, 0));
        controller->Move(Vector3f(2, -0.05f, 0));
        // One hit for the wall and one for the ground, which the small downward part of the move
        // touches.
        ASSERT_EQ(2, Hits());
        EXPECT_TRUE(GetControllerHitReport().m_Records.empty());
        // Collected in flags because the test does not depend on which of the two hits comes
        // first.
        bool sawWall = false, sawGround = false;
        for (const physicstest::Received& r : Journal())
        {
            Ref<Api::ControllerColliderHit> hit =
                Ref<Api::ControllerColliderHit>::FromObject(reinterpret_cast<QuoraxObject*>(r.managedObject));
            ASSERT_FALSE(hit == nullptr);
            EXPECT_EQ(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(controller)), hit->get_controller().GetObject());
            EXPECT_FALSE(hit->get_push());
            const bool isWall = hit->get_collider().GetObject() ==
                                reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(Get<Collider>(wall)));
            const bool isGround = hit->get_collider().GetObject() ==
                                  reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(Get<Collider>(ground)));
            sawWall |= isWall;
            sawGround |= isGround;
            if (isWall)
            {
                // The normal points from the wall back at the controller, against the direction of
                // the move.
                EXPECT_NEAR(-1.0f, hit->get_normal().x, 1e-3f);
                // The wall is 0.2 thick around x = 1, so its near face is at 0.9.
                EXPECT_NEAR(0.9f, hit->get_point().x, 5e-3f);
                EXPECT_NEAR(1.0f, hit->get_moveDirection().x, 1e-5f);
                EXPECT_GT(hit->get_moveLength(), 0.0f);
            }
        }
        EXPECT_TRUE(sawWall);
        EXPECT_TRUE(sawGround);

        // The messages run inside the physics callback restriction: a receiver may not destroy
        // the controller at once, and the move finishes.
        Journal().clear();
        serializetest::LogCapture log;
        T(go).SetPosition(Vector3f(0, kRest + 0.01f, 0));
        // Names the object the recorder tries to destroy when the next hit message arrives.
        physicstest::DestroyOnControllerHit() = controller->GetInstanceID();
        controller->Move(Vector3f(2, -0.05f, 0));
        EXPECT_EQ(2, Hits());
        EXPECT_EQ(1, log.CountStartingWith("Destroying components immediately is not permitted during physics"));
        EXPECT_EQ(controller, go->QueryComponent<CharacterController>());
        // The refused destruction must not cut the move short: the controller still comes to rest
        // at 0.9 - 0.5 - 0.08 = 0.32.
        EXPECT_NEAR(0.9f - 0.5f - kSkin, At(*controller).x, 5e-3f);
        // The restriction must end with the move, or later code outside the callbacks would stay
        // restricted.
        EXPECT_EQ(0, GetCallbackRestrictionFlags() & kCallbackRestrictionPhysicsAndAnimationEvents);
    }

    // Makes the same move twice, with only the layer rule changed in between, so the difference in
    // distance comes from that rule.
    TEST_F(ControllerTest, TwoControllersBlockEachOtherUnlessTheirLayersDoNotCollide)
    {
        Ground();
        CharacterController* walker = Hero(Vector3f(0, kRest + 0.01f, 0));
        GameObject* otherObject = nullptr;
        CharacterController* other = Hero(Vector3f(2, kRest + 0.01f, 0), &otherObject);
        walker->Move(Vector3f(3, -0.05f, 0));
        // Unblocked, the walker would arrive at x = 3. With radii of 0.5 the two touch at a centre
        // distance of 1, so the bound of 1.4 leaves some room.
        EXPECT_LT(At(*walker).x, 2.0f - 0.6f);
        otherObject->SetLayer(10);
        manager->SetIgnoreCollision(0, 10, true);
        walker->Move(Vector3f(3, -0.05f, 0));
        // Getting beyond 2.5 means the walker has passed the centre of the other controller at x =
        // 2.
        EXPECT_GT(At(*walker).x, 2.5f);
        // Neither the blocked move nor the passing one may push the other controller.
        EXPECT_NEAR(2.0f, At(*other).x, 1e-5f);
    }
}

// The fixed step: when it simulates, the trigger and collision messages it sends, and the
// managed collision data each side receives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/Api/Physics/Physics.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

using quorax::Ref;
using physicstest::Journal;
namespace Api = MorvaEngine;

namespace
{
    class StepTest : public physicstest::PhysicsFixture
    {
    protected:
        // The messages received since the last call, as "message receiver-name".
        std::vector<std::string> Take()
        {
            std::vector<std::string> out;
            for (const physicstest::Received& r : Journal())
                out.push_back(r.message + " " + Object::IDToPointer(r.receiver)->GetName());
            Journal().clear();
            return out;
        }
        static bool Has(const std::vector<std::string>& list, const std::string& entry)
        {
            for (const std::string& s : list)
                if (s == entry)
                    return true;
            return false;
        }
        GameObject* Floor()
        {
            GameObject* floor = Make("floor", {"BoxCollider"}, nullptr, Vector3f(0, -0.5f, 0));
            Get<BoxCollider>(floor)->SetSize(Vector3f(20, 1, 20));
            return floor;
        }
        GameObject* Ball(const Vector3f& position, bool gravity = true)
        {
            GameObject* ball = Make("ball", {"SphereCollider", "Rigidbody"}, nullptr, position);
            Get<Rigidbody>(ball)->SetUseGravity(gravity);
            return ball;
        }
    };

    const std::initializer_list<const EngineMessage*> kAllCollisions = {
        &EngineMessages::OnCollisionEnter, &EngineMessages::OnCollisionExit, &EngineMessages::OnCollisionStay};
}

TEST_F(StepTest, ASceneOfStaticCollidersDoesNotSimulate)
{
    GameObject* floor = Floor();
    GameObject* zone = Make("zone", {"BoxCollider"});
    Get<Collider>(zone)->SetIsTrigger(true);
    AddRecorder(floor, kAllCollisions);
    AddRecorder(zone, {&EngineMessages::OnTriggerStay});
    CompletionTask& completion = GetPhysicsCompletionTask();
    completion.Prepare(*GetPhysicsKitState().scene);
    Step(3);
    EXPECT_FALSE(completion.IsDone());
    EXPECT_TRUE(Take().empty());
    Ball(Vector3f(0, 5, 0));
    Step();
    EXPECT_TRUE(completion.IsDone());
}

TEST_F(StepTest, ABallLandingAndLeavingGetsEnterStayAndExitOnBothSides)
{
    GameObject* floor = Floor();
    GameObject* ball = Ball(Vector3f(0, 0.6f, 0));
    AddRecorder(floor, kAllCollisions);
    AddRecorder(ball, kAllCollisions);
    Step(10);
    const std::vector<std::string> landing = Take();
    ASSERT_GE(landing.size(), 2u);
    EXPECT_TRUE(Has(landing, "OnCollisionEnter ball"));
    EXPECT_TRUE(Has(landing, "OnCollisionEnter floor"));
    EXPECT_TRUE(Has(landing, "OnCollisionStay ball"));
    EXPECT_TRUE(Has(landing, "OnCollisionStay floor"));
    Step();
    const std::vector<std::string> staying = Take();
    EXPECT_TRUE(Has(staying, "OnCollisionStay ball"));
    EXPECT_FALSE(Has(staying, "OnCollisionEnter ball"));

    Get<Rigidbody>(ball)->SetPosition(Vector3f(0, 10, 0));
    Step();
    const std::vector<std::string> leaving = Take();
    EXPECT_TRUE(Has(leaving, "OnCollisionExit ball"));
    EXPECT_TRUE(Has(leaving, "OnCollisionExit floor"));
    Step();
    EXPECT_TRUE(Take().empty());
}

TEST_F(StepTest, TriggerStaysStartOnceSomeoneListens)
{
    GameObject* zone = Make("zone", {"BoxCollider"});
    Get<BoxCollider>(zone)->SetSize(Vector3f(4, 4, 4));
    Get<Collider>(zone)->SetIsTrigger(true);
    AddRecorder(zone, {});
    GameObject* ball = Ball(Vector3f(0, 0, 0), false);
    PhysicsMessageRecorder* recorder = AddRecorder(ball, {});
    Step();
    EXPECT_EQ((std::vector<std::string>{"OnTriggerEnter zone", "OnTriggerEnter ball"}), Take());
    Step(2);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(0, manager->GetTriggerStayCount());
    EXPECT_EQ(1, manager->GetTriggerTrackingCount());
    recorder->Claim({&EngineMessages::OnTriggerStay});
    Step();
    EXPECT_EQ((std::vector<std::string>{"OnTriggerStay zone", "OnTriggerStay ball"}), Take());

    Get<Rigidbody>(ball)->SetPosition(Vector3f(0, 10, 0));
    Step();
    EXPECT_EQ((std::vector<std::string>{"OnTriggerExit zone", "OnTriggerExit ball"}), Take());
    Step();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(0, manager->GetTriggerStayCount());
    EXPECT_EQ(0, manager->GetTriggerTrackingCount());
}

TEST_F(StepTest, ADeactivatedColliderGetsNoTriggerExit)
{
    GameObject* zone = Make("zone", {"BoxCollider"});
    Get<BoxCollider>(zone)->SetSize(Vector3f(4, 4, 4));
    Get<Collider>(zone)->SetIsTrigger(true);
    AddRecorder(zone, {&EngineMessages::OnTriggerStay});
    GameObject* ball = Ball(Vector3f(0, 0, 0), false);
    AddRecorder(ball, {});
    Ball(Vector3f(50, 0, 0), false);  // keeps the scene simulating
    Step();
    // A pair that enters a stay set stays in the same step already.
    EXPECT_EQ((std::vector<std::string>{"OnTriggerEnter zone", "OnTriggerEnter ball", "OnTriggerStay zone", "OnTriggerStay ball"}),
              Take());
    ball->SetActive(false);
    Step(2);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(0, manager->GetTriggerStayCount());
}

TEST_F(StepTest, AContactThatBeginsAndEndsInOneStepGivesEnterThenExitOnEachSide)
{
    GameObject* floor = Floor();
    GameObject* ball = Ball(Vector3f(0, 5, 0), false);
    AddRecorder(floor, kAllCollisions);
    AddRecorder(ball, kAllCollisions);
    physicskit::RigidActor* actors[2] = {Get<Rigidbody>(ball)->GetActor(), Get<Collider>(floor)->GetShape()->getActor()};
    physicskit::ContactPairHeader header{{actors[0], actors[1]}, 0};
    physicskit::ContactPair pair{};
    pair.shapes[0] = Get<Collider>(ball)->GetShape();
    pair.shapes[1] = Get<Collider>(floor)->GetShape();
    pair.events = physicskit::kPairNotifyTouchFound | physicskit::kPairNotifyTouchLost;
    manager->onContact(header, &pair, 1);
    manager->DispatchTriggerAndCollisionEvents();
    EXPECT_EQ((std::vector<std::string>{"OnCollisionEnter ball", "OnCollisionEnter floor", "OnCollisionExit ball",
                                        "OnCollisionExit floor"}),
              Take());
    // A pair whose shape the kit removed makes no record.
    pair.flags = physicskit::kRemovedShape1;
    manager->onContact(header, &pair, 1);
    EXPECT_TRUE(manager->GetCollisionRecords().empty());
}

TEST_F(StepTest, EachSideReceivesTheCollisionAsItSeesIt)
{
    scripting_test::ManagedManagerScope managed{{"MorvaEngine.dll"}};
    managed.Start();
    GameObject* floor = Floor();
    GameObject* ball = Ball(Vector3f(0, 0.6f, 0));
    AddRecorder(floor, kAllCollisions);
    AddRecorder(ball, kAllCollisions);
    Get<Rigidbody>(ball)->SetVelocity(Vector3f(1, -3, 0));
    Step(3);
    const physicstest::Received* entered = nullptr;
    for (const physicstest::Received& r : Journal())
        if (r.message == "OnCollisionEnter")
        {
            entered = &r;
            break;
        }
    ASSERT_NE(nullptr, entered);
    CollisionRecord record = entered->collision;
    record.contacts = const_cast<ContactRecord*>(entered->contacts.data());
    ASSERT_GT(record.contactCount, 0u);
    Collider* ballCollider = Get<Collider>(ball);
    Collider* floorCollider = Get<Collider>(floor);
    const bool ballFirst = record.colliderA == ballCollider;

    auto seenBy = [&](bool second) {
        record.flipped = second ? 1 : 0;
        return Ref<Api::Collision>::FromObject(reinterpret_cast<QuoraxObject*>(BuildCollision(record)));
    };
    Ref<Api::Collision> fromFirst = seenBy(false);
    Ref<Api::Collision> fromSecond = seenBy(true);
    ASSERT_FALSE(fromFirst == nullptr);
    ASSERT_FALSE(fromSecond == nullptr);
    const Api::Vector3 v1 = fromFirst->get_relativeVelocity();
    const Api::Vector3 v2 = fromSecond->get_relativeVelocity();
    EXPECT_FLOAT_EQ(-v1.y, v2.y);
    EXPECT_FLOAT_EQ(-v1.x, v2.x);
    // The ball's side sees the floor, which has no body; the floor's side sees the ball's body.
    Ref<Api::Collision> fromBall = ballFirst ? fromFirst : fromSecond;
    Ref<Api::Collision> fromFloor = ballFirst ? fromSecond : fromFirst;
    EXPECT_TRUE(fromBall->get_rigidbody() == nullptr);
    EXPECT_EQ(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(floorCollider)), fromBall->get_collider().GetObject());
    EXPECT_EQ(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(Get<Rigidbody>(ball))), fromFloor->get_rigidbody().GetObject());
    // Contacts: opposite normals, swapped collider IDs.
    Ref<Api::Array<Api::ContactPoint>> a = fromFirst->get_contacts();
    Ref<Api::Array<Api::ContactPoint>> b = fromSecond->get_contacts();
    ASSERT_EQ((int32_t)record.contactCount, a->get_Length());
    ASSERT_EQ(a->get_Length(), b->get_Length());
    EXPECT_FLOAT_EQ(-a->at(0).m_Normal.y, b->at(0).m_Normal.y);
    EXPECT_EQ(a->at(0).m_ThisColliderInstanceID, b->at(0).m_OtherColliderInstanceID);
    EXPECT_EQ(a->at(0).m_OtherColliderInstanceID, b->at(0).m_ThisColliderInstanceID);
    EXPECT_EQ(ballFirst ? ballCollider->GetInstanceID() : floorCollider->GetInstanceID(), a->at(0).m_ThisColliderInstanceID);
    // The ball's normal points up, out of the floor.
    EXPECT_GT((ballFirst ? a : b)->at(0).m_Normal.y, 0.9f);

    // A record without contact points gives an empty array, not null.
    record.contactCount = 0;
    Ref<Api::Collision> empty = seenBy(false);
    ASSERT_FALSE(empty->get_contacts() == nullptr);
    EXPECT_EQ(0, empty->get_contacts()->get_Length());
}

TEST_F(StepTest, ASceneLoadForgetsTheTriggerPairs)
{
    GameObject* zone = Make("zone", {"BoxCollider"});
    Get<Collider>(zone)->SetIsTrigger(true);
    AddRecorder(zone, {&EngineMessages::OnTriggerStay});
    Ball(Vector3f(0, 0, 0), false);
    Step();
    EXPECT_EQ(1, manager->GetTriggerStayCount());
    GetEngineCallbacks().resetAfterSceneLoad.Invoke();
    EXPECT_EQ(0, manager->GetTriggerStayCount());
    EXPECT_EQ(0, manager->GetTriggerTrackingCount());
}

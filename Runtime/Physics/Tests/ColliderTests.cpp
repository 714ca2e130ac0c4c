// Colliders: which actor carries the shape, shape flags and filter words, ignore lists,
// failures, and the primitives' effective sizes.

#include <gtest/gtest.h>

#include <math.h>

#include "Platform/PhysicsKit/PhysicsKitTest.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using physicstest::PhysicsFixture;

namespace
{
    struct StoredBoxVersion1
    {
        PPtr<GameObject> gameObject;
        PPtr<PhysicMaterial> material;
        bool isTrigger = false;
        bool enabled = true;
        Vector3f extents = Vector3f(1, 2, 3);
        Vector3f center = Vector3f(0, 0, 0);
        static const char* GetTypeString() { return "BoxCollider"; }
        static constexpr bool kMightContainPPtr = true;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version has to be written with the data, since it is what tells the reader that
            // this is the older layout with extents in it.
            transfer.SetVersion(1);
            transfer.Transfer(gameObject, "m_GameObject");
            transfer.Transfer(material, "m_Material");
            transfer.Transfer(isTrigger, "m_IsTrigger");
            transfer.Transfer(enabled, "m_Enabled");
            // The two bools before this take fewer bytes than a full word, so the stream is padded
            // here before the float vectors. Reader and writer must agree on this spot.
            transfer.Align();
            transfer.Transfer(extents, "m_Extents");
            transfer.Transfer(center, "m_Center");
        }
    };

    // Dereferences the shape without a check, so call it just for a collider that currently has
    // one. A disabled collider has none.
    physicskit::RigidActor* ActorOf(Collider* collider) { return collider->GetShape()->getActor(); }
}

TEST_F(PhysicsFixture, AShapeGoesOnTheNearestActiveBodyUpTheHierarchy)
{
    // The body sits two levels above the collider, with an empty object between them, so the
    // search has to go past a parent that has no Rigidbody.
    GameObject* root = Make("root", {"Rigidbody"});
    GameObject* middle = Make("middle", {}, &T(root), Vector3f(0, 1, 0));
    GameObject* leaf = Make("leaf", {"BoxCollider"}, &T(middle), Vector3f(2, 0, 0));
    Collider* box = Get<Collider>(leaf);
    ASSERT_NE(nullptr, box->GetShape());
    EXPECT_EQ(Get<Rigidbody>(root), box->GetAttachedRigidbody());
    EXPECT_EQ(Get<Rigidbody>(root)->GetActor(), ActorOf(box));
    const physicskit::Pose local = box->GetShape()->getLocalPose();
    // The shape pose is relative to the body and not to the direct parent: middle adds (0, 1, 0)
    // and leaf adds (2, 0, 0), which gives (2, 1, 0).
    EXPECT_NEAR(2.0f, local.p.x, 1e-6f);
    EXPECT_NEAR(1.0f, local.p.y, 1e-6f);

    // Without a body up the hierarchy: a static actor of its own.
    GameObject* loose = Make("loose", {"SphereCollider"}, nullptr, Vector3f(5, 0, 0));
    Collider* sphere = Get<Collider>(loose);
    EXPECT_EQ(nullptr, sphere->GetAttachedRigidbody());
    EXPECT_EQ(physicskit::kActorRigidStatic, ActorOf(sphere)->getType());
    // A static actor carries no owner in userData, while its shape still points back to the
    // collider. Code that starts from a hit must therefore go through the shape to find the
    // collider.
    EXPECT_EQ(nullptr, ActorOf(sphere)->userData);
    EXPECT_EQ(sphere, sphere->GetShape()->userData);

    // Reparenting moves the shape to the other body, and back to a static actor.
    GameObject* other = Make("other", {"Rigidbody"}, nullptr, Vector3f(0, 0, 9));
    T(leaf).SetParent(&T(other), true);
    EXPECT_EQ(Get<Rigidbody>(other), box->GetAttachedRigidbody());
    T(leaf).SetParent(nullptr, true);
    EXPECT_EQ(nullptr, box->GetAttachedRigidbody());
    EXPECT_EQ(physicskit::kActorRigidStatic, ActorOf(box)->getType());
    // Between two objects without a body the static actor stays and takes the pose.
    physicskit::RigidActor* actor = ActorOf(box);
    // The actor pointer was taken before this call, so the later comparison proves that the same
    // static actor was kept and not replaced by an equal one. Moving loose from x 5 to 7 then
    // carries leaf along, and the actor must follow.
    T(leaf).SetParent(&T(loose), true);
    T(loose).SetPosition(Vector3f(7, 0, 0));
    EXPECT_EQ(actor, ActorOf(box));
    EXPECT_NEAR(T(leaf).GetPosition().x, actor->getGlobalPose().p.x, 1e-5f);
}

TEST_F(PhysicsFixture, ShapeFlagsFollowTheTriggerSetting)
{
    Collider* box = Get<Collider>(Make("box", {"BoxCollider", "Rigidbody"}));
    // As bits, 11 is 8 + 2 + 1 and 14 is 8 + 4 + 2. Becoming a trigger trades bit 1 for bit 4 and
    // leaves 8 and 2 set; turning it off must restore exactly the first value.
    EXPECT_EQ(11, box->GetShape()->getFlags());
    box->SetIsTrigger(true);
    EXPECT_EQ(14, box->GetShape()->getFlags());
    box->SetIsTrigger(false);
    EXPECT_EQ(11, box->GetShape()->getFlags());
    // The third filter word tells colliders on a body (2) from those on a static actor (1), as the
    // second object without a Rigidbody shows.
    EXPECT_EQ(2u, box->GetShape()->getSimulationFilterData().word2);
    Collider* still = Get<Collider>(Make("still", {"BoxCollider"}));
    EXPECT_EQ(1u, still->GetShape()->getSimulationFilterData().word2);
}

TEST_F(PhysicsFixture, ContactReportBitsFollowTheScriptsAndLayersTouchOnlyTheLowByte)
{
    GameObject* go = Make("static", {"BoxCollider"});
    go->SetLayer(5);
    Collider* box = Get<Collider>(go);
    EXPECT_EQ(5u, box->GetShape()->getSimulationFilterData().word0);
    PhysicsMessageRecorder* recorder = AddRecorder(go, {&EngineMessages::OnCollisionEnter});
    // Adding a script that handles a collision message updates the filter word of the existing
    // shape at once. The layer stays in the low byte and the report bits lie above it.
    EXPECT_EQ(0x21400u | 5u, box->GetShape()->getSimulationFilterData().word0);
    recorder->Claim({&EngineMessages::OnCollisionStay});
    // Claiming the stay message as well adds 0x800 to 0x21400, giving 0x21C00.
    EXPECT_EQ(0x21C00u | 5u, box->GetShape()->getSimulationFilterData().word0);
    go->SetLayer(9);
    // The low byte has to be replaced, not merged: 5 | 9 would leave 13. The report bits above it
    // must survive the layer change.
    EXPECT_EQ(0x21C00u | 9u, box->GetShape()->getSimulationFilterData().word0);
    // The query words differ from the simulation words: word0 is the bare layer without report
    // bits, and word1 and word3 together hold the two halves that identify the collider.
    EXPECT_EQ(9u, box->GetShape()->getQueryFilterData().word0);
    EXPECT_EQ(ColliderLowWord(box), box->GetShape()->getQueryFilterData().word1);
    EXPECT_EQ(ColliderHighWord(box), box->GetShape()->getQueryFilterData().word3);
    EXPECT_EQ(0u, box->GetShape()->getQueryFilterData().word2);

    // On a body, the body's game object's scripts count too.
    GameObject* body = Make("body", {"Rigidbody"});
    AddRecorder(body, {&EngineMessages::OnCollisionExit});
    GameObject* child = Make("child", {"SphereCollider"}, &T(body));
    // The child has no script of its own, so these bits come from the recorder on the body's
    // object. Exit alone gives the same bits as enter alone.
    EXPECT_EQ(0x21400u, Get<Collider>(child)->GetShape()->getSimulationFilterData().word0);
}

TEST_F(PhysicsFixture, IgnoringIsMutualAndEndsWithEitherCollider)
{
    Collider* a = Get<Collider>(Make("a", {"BoxCollider"}));
    Collider* b = Get<Collider>(Make("b", {"BoxCollider"}));
    a->IgnoreCollision(*b, true);
    EXPECT_TRUE(a->IsIgnoring(*b));
    EXPECT_TRUE(b->IsIgnoring(*a));
    // Repeating the request must not add a second entry. The set still has size 1, so a single
    // call from the other side is enough to end the pair.
    a->IgnoreCollision(*b, true);
    EXPECT_EQ(1u, a->GetIgnoreSet().size());
    b->IgnoreCollision(*a, false);
    EXPECT_FALSE(a->IsIgnoring(*b));
    a->IgnoreCollision(*b, true);
    // Destroying one partner has to remove it from the other's set; otherwise a would keep an
    // entry for a collider that is gone.
    DestroyObjectImmediate(&b->GetGameObject(), true);
    EXPECT_TRUE(a->GetIgnoreSet().empty());
}

TEST_F(PhysicsFixture, AnActorTheKitRefusesLeavesTheColliderWithoutAShape)
{
    Collider* box = Get<Collider>(Make("box", {"BoxCollider"}));
    // Disabling first drops the shape, so enabling again has to ask the kit for a new actor, which
    // is the request set up to fail.
    box->SetEnabled(false);
    serializetest::LogCapture log;
    physicskit::KitFailNext(physicskit::kFailActor, 1);
    box->SetEnabled(true);
    EXPECT_EQ(1, log.Count("Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?"));
    EXPECT_EQ(nullptr, box->GetShape());
    physicskit::KitResetFailures();
    // After the failure the collider counts as enabled although it has no shape. Going through
    // disabled makes the next enable a real change that tries the creation again.
    box->SetEnabled(false);
    box->SetEnabled(true);
    EXPECT_NE(nullptr, box->GetShape());
}

TEST_F(PhysicsFixture, ANonFinitePoseIsReportedAndTheShapeKeepsItsPose)
{
    GameObject* body = Make("body", {"Rigidbody"});
    GameObject* child = Make("child", {"BoxCollider"}, &T(body), Vector3f(1, 0, 0));
    Collider* box = Get<Collider>(child);
    serializetest::LogCapture log;
    T(child).SetLocalPosition(Vector3f(__builtin_inff(), 0, 0));
    EXPECT_EQ(1, log.Count("Infinity or NaN floating point numbers appear when calculating the transform matrix for a Collider. "
                           "Scene hierarchy path \"body/child\""));
    // The infinite position is reported but not passed on, so the shape keeps x = 1 from before
    // the move.
    EXPECT_NEAR(1.0f, box->GetShape()->getLocalPose().p.x, 1e-6f);
}

TEST_F(PhysicsFixture, BoxSizesArePositiveAndAtLeastTheEpsilon)
{
    GameObject* go = Make("box", {"BoxCollider"});
    BoxCollider* box = Get<BoxCollider>(go);
    T(go).SetLocalScale(Vector3f(1, -3, 1));
    box->SetSize(Vector3f(2, 2, 2));
    physicskit::BoxGeometry geometry;
    ASSERT_TRUE(box->GetShape()->getBoxGeometry(geometry));
    // Half of size 2 times the absolute scale 3 gives 3 on y; the sign of the scale is dropped.
    EXPECT_EQ(Vector3f(1, 3, 1), geometry.halfExtents);
    // The warning waits for the next step and is reported once.
    serializetest::LogCapture log;
    Step();
    // The scale is still negative here, so the second update could queue the same warning again.
    // The count of 1 below covers both steps.
    box->UpdateShapeGeometry();
    Step();
    const std::string text =
        "BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and is likely to "
        "give unexpected collision geometry.\nIf you absolutely need to use negative scaling you can use the convex "
        "MeshCollider. Scene hierarchy path \"box\"";
    EXPECT_EQ(1, log.Count(text));

    T(go).SetLocalScale(Vector3f(1, 1, 1));
    box->SetSize(Vector3f(0, 1, 1));
    ASSERT_TRUE(box->GetShape()->getBoxGeometry(geometry));
    // A zero size is raised to the float epsilon, so the kit never gets a flat box here. The other
    // axes are plain halves of 1.
    EXPECT_EQ(Vector3f(1.1920929e-7f, 0.5f, 0.5f), geometry.halfExtents);

    // Without a shape nothing is queued.
    box->SetEnabled(false);
    T(go).SetLocalScale(Vector3f(-1, 1, 1));
    EXPECT_EQ(Vector3f(0.0f, 0.5f, 0.5f) + Vector3f(1.1920929e-7f, 0, 0), box->GetEffectiveHalfExtents());
    EXPECT_TRUE(manager->GetPendingWarnings().empty());

    StoredBoxVersion1 stored;
    // Reads the stored version 1 data over the live collider, whose x size was 0, so the expected
    // (2, 4, 6) can come from nothing but the doubled extents.
    physicstest::ConvertingReadFrom(*box, stored);
    EXPECT_EQ(Vector3f(2, 4, 6), box->GetSize());
}

TEST_F(PhysicsFixture, SphereAndCapsuleSizesFollowTheScale)
{
    GameObject* ball = Make("ball", {"SphereCollider"});
    T(ball).SetLocalScale(Vector3f(1, 4, 2));
    physicskit::SphereGeometry sphere;
    ASSERT_TRUE(Get<Collider>(ball)->GetShape()->getSphereGeometry(sphere));
    // The radius is not set in this test, so the expected value rests on the collider's default
    // radius as well as on the uneven scale.
    EXPECT_FLOAT_EQ(2.0f, sphere.radius);

    struct Case
    {
        float radius, height;
        int direction;
        Vector3f scale;
        float effectiveRadius, cylinder;
    };
    // The cylinder is the scaled height minus two scaled radii, with a floor of 1e-5. Row one: 1 -
    // 2 * 0.5 = 0, so the floor applies. Row two: the x scale of 2 widens the radius to 2, while
    // the height along z stays 4, again leaving 0. Row three: 3 - 2 * 0.5 = 2.
    const Case cases[] = {
        {0.5f, 1.0f, CapsuleCollider::kDirectionY, Vector3f(1, 1, 1), 0.5f, 1e-5f},
        {1.0f, 4.0f, CapsuleCollider::kDirectionZ, Vector3f(2, 1, 1), 2.0f, 1e-5f},
        {0.5f, 3.0f, CapsuleCollider::kDirectionX, Vector3f(1, 1, 1), 0.5f, 2.0f},
    };
    for (const Case& c : cases)
    {
        GameObject* go = Make("capsule", {"CapsuleCollider"});
        CapsuleCollider* capsule = Get<CapsuleCollider>(go);
        T(go).SetLocalScale(c.scale);
        capsule->SetDirection(c.direction);
        capsule->SetRadius(c.radius);
        capsule->SetHeight(c.height);
        float radius, cylinder;
        capsule->GetEffectiveCapsule(radius, cylinder);
        EXPECT_FLOAT_EQ(c.effectiveRadius, radius);
        EXPECT_FLOAT_EQ(c.cylinder, cylinder);
        physicskit::CapsuleGeometry geometry;
        ASSERT_TRUE(capsule->GetShape()->getCapsuleGeometry(geometry));
        EXPECT_FLOAT_EQ(c.effectiveRadius, geometry.radius);
        // The kit takes half of the cylinder part without the caps, so the third case gives 1.0
        // and not half of the height 3.
        EXPECT_FLOAT_EQ(0.5f * c.cylinder, geometry.halfHeight);
    }

    // A sphere without a shape reports its position with no extent.
    GameObject* off = Make("off", {"SphereCollider"}, nullptr, Vector3f(3, 4, 5));
    Get<Collider>(off)->SetEnabled(false);
    const AABB bounds = Get<Collider>(off)->GetBounds();
    EXPECT_EQ(Vector3f(3, 4, 5), bounds.m_Center);
    EXPECT_EQ(Vector3f(0, 0, 0), bounds.m_Extent);
}

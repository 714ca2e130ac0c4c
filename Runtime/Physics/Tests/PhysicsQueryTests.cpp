// Scene queries, natively and as scripts call them through the managed API: filters by
// layer, trigger and body, hits on the primitives, all-hits rays, box overlaps and the
// particles' batch tests.

#include <gtest/gtest.h>

#include <math.h>

#include <vector>

#include "Managed/Api/Physics/Physics.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Startup/IPhysics.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

using quorax::Ref;
namespace Api = MorvaEngine;

namespace
{
    class QueryTest : public physicstest::PhysicsFixture
    {
    protected:
        void SetUp() override
        {
            PhysicsFixture::SetUp();
            // The managed side starts after the physics fixture, so the manager is in place before
            // a managed query is made.
            m_Managed.Start();
        }
        // A box collider of size at position.
        Collider* Box(const char* name, const Vector3f& position, const Vector3f& size = Vector3f(1, 1, 1))
        {
            GameObject* go = Make(name, {"BoxCollider"}, nullptr, position);
            Get<BoxCollider>(go)->SetSize(size);
            return Get<Collider>(go);
        }
        template<class T>
        static Ref<T> Managed(Object* object)
        {
            // An object's wrapper is made on first request and reused afterwards, so tests can
            // compare wrappers by pointer. The cast checks nothing, so T has to suit the object's
            // type.
            return Ref<T>::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(object)));
        }
        static Ray Down(const Vector3f& from) { return Ray(from, Vector3f(0, -1, 0)); }

        scripting_test::ManagedManagerScope m_Managed{{"MorvaEngine.dll"}};
    };
}

TEST_F(QueryTest, TheGamesPickHitsCardsOnLayerZeroButNotOnLayerTwo)
{
    Collider* card = Box("card", Vector3f(0, 0, 5), Vector3f(1, 1.4f, 0.01f));
    Api::RaycastHit hit;
    const Api::Ray ray(Api::Vector3(0, 0, 0), Api::Vector3(0, 0, 1));
    ASSERT_TRUE(Api::Physics::Raycast(ray, hit));
    EXPECT_EQ(Managed<Api::Collider>(card).GetObject(), hit.m_Collider.GetObject());
    // The card is 0.01 thick and centred at z = 5, so its near face lies at 5 - 0.005 = 4.995.
    EXPECT_NEAR(4.995f, hit.m_Distance, 1e-5f);
    // A box has no triangles to number. The native hit marks this with 0xFFFFFFFF, which reads as
    // -1 in a signed field.
    EXPECT_EQ(-1, hit.m_FaceIndex);
    // Nothing but the layer changes. The overload without a mask leaves layer 2 out, so the same
    // ray now misses.
    card->GetGameObject().SetLayer(2);
    EXPECT_FALSE(Api::Physics::Raycast(ray, hit));
    // An explicit mask with layer 2 finds it again.
    EXPECT_TRUE(Api::Physics::Raycast(ray, hit, 100.0f, 1 << 2));
}

TEST_F(QueryTest, ARayStartingInsideABoxSkipsItAndHitsWhatLiesBehind)
{
    // This box spans -1 to 1 on each axis and encloses the ray's origin. The next one begins at 5
    // - 0.5 = 4.5, the distance expected below.
    Collider* inside = Box("inside", Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    Collider* behind = Box("behind", Vector3f(0, 0, 5));
    RaycastHit hit;
    ASSERT_TRUE(RaycastSingle(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), ~0u, kQueryTriggerUseGlobal, hit, __builtin_inff()));
    EXPECT_EQ(behind, hit.collider);
    EXPECT_NEAR(4.5f, hit.distance, 1e-5f);
    PhysicsManager& m = *manager;
    // The query for all hits follows the same rule: it reports one collider, not two.
    dynamic_array<RaycastHit>& all = RaycastAllInto(m, Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), ~0u, 0, 100.0f);
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ(behind, all[0].collider);
    (void)inside;
}

TEST_F(QueryTest, TriggersAreHitAsTheInteractionAndTheSettingsSay)
{
    Collider* trigger = Box("trigger", Vector3f(0, 0, 0));
    trigger->SetIsTrigger(true);
    struct Case
    {
        int interaction;
        bool setting;
        bool hits;
    };
    // All six combinations are listed. Interaction 0 follows the manager's setting, 1 leaves
    // triggers out and 2 hits them, both whatever the setting is.
    const Case cases[] = {{0, true, true}, {0, false, false}, {1, true, false}, {1, false, false}, {2, false, true}, {2, true, true}};
    for (const Case& c : cases)
    {
        manager->SetQueriesHitTriggers(c.setting);
        RaycastHit hit;
        EXPECT_EQ(c.hits, RaycastSingle(Down(Vector3f(0, 5, 0)), ~0u, c.interaction, hit, 100.0f))
            << c.interaction << " " << c.setting;
        // The query that only answers yes or no has its own entry point and must agree with the
        // one that fills in a hit.
        EXPECT_EQ(c.hits, RaycastAny(Down(Vector3f(0, 5, 0)), ~0u, c.interaction, 100.0f)) << c.interaction << " " << c.setting;
    }
}

TEST_F(QueryTest, BodiesThatDetectNoCollisionsAreNeverHit)
{
    GameObject* go = Make("body", {"SphereCollider", "Rigidbody"});
    Get<Rigidbody>(go)->SetUseGravity(false);
    RaycastHit hit;
    EXPECT_TRUE(RaycastSingle(Down(Vector3f(0, 5, 0)), ~0u, 0, hit, 100.0f));
    // The collider stays where it is and remains enabled. Switching off the body's collision
    // detection is enough to hide it from the single query and from the one for all hits.
    Get<Rigidbody>(go)->SetDetectCollisions(false);
    EXPECT_FALSE(RaycastSingle(Down(Vector3f(0, 5, 0)), ~0u, 0, hit, 100.0f));
    EXPECT_EQ(0u, RaycastAllInto(*manager, Down(Vector3f(0, 5, 0)), ~0u, 0, 100.0f).size());
}

TEST_F(QueryTest, HitsOnThePrimitivesAreExact)
{
    struct Case
    {
        const char* component;
        Vector3f origin;
        Vector3f direction;
        Vector3f point;
        Vector3f normal;
    };
    // The slanted normal comes from the sphere of radius 0.5 hit at x = 0.3: y is sqrt(0.25 -
    // 0.09) = 0.4, and the point divided by the radius gives (0.6, 0.8, 0). The off-centre box
    // rows show that the other coordinates pass unchanged into the hit point.
    const Case cases[] = {
        {"BoxCollider", Vector3f(0.2f, 5, 0.1f), Vector3f(0, -1, 0), Vector3f(0.2f, 0.5f, 0.1f), Vector3f(0, 1, 0)},
        {"BoxCollider", Vector3f(-5, 0.3f, 0), Vector3f(1, 0, 0), Vector3f(-0.5f, 0.3f, 0), Vector3f(-1, 0, 0)},
        {"SphereCollider", Vector3f(0, 0, -5), Vector3f(0, 0, 1), Vector3f(0, 0, -0.5f), Vector3f(0, 0, -1)},
        {"SphereCollider", Vector3f(0.3f, 5, 0), Vector3f(0, -1, 0), Vector3f(0.3f, 0.4f, 0), Vector3f(0.6f, 0.8f, 0)},
        // The default capsule stands along Y: radius 0.5, height 1 (no cylinder).
        {"CapsuleCollider", Vector3f(0, 5, 0), Vector3f(0, -1, 0), Vector3f(0, 0.5f, 0), Vector3f(0, 1, 0)},
        {"CapsuleCollider", Vector3f(5, 0, 0), Vector3f(-1, 0, 0), Vector3f(0.5f, 0, 0), Vector3f(1, 0, 0)},
    };
    for (const Case& c : cases)
    {
        GameObject* go = Make("shape", {c.component});
        RaycastHit hit;
        ASSERT_TRUE(RaycastSingle(Ray(c.origin, c.direction), ~0u, 0, hit, 100.0f)) << c.component;
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(c.point[axis], hit.point[axis], 1e-5f) << c.component << " axis " << axis;
            EXPECT_NEAR(c.normal[axis], hit.normal[axis], 1e-5f) << c.component << " axis " << axis;
        }
        // Holds because the directions have unit length. The first ray goes from y = 5 to 0.5, a
        // distance of 4.5.
        EXPECT_NEAR(physicstest::Length(c.point - c.origin), hit.distance, 1e-5f);
        EXPECT_EQ(0xFFFFFFFFu, hit.faceIndex);
        EXPECT_EQ(go, GetIRaycast()->GetHitGameObject(hit));
        // Each shape is made at the origin, so the last one has to be gone before the next ray is
        // cast.
        DestroyObjectImmediate(go, true);
    }
}

TEST_F(QueryTest, RaycastAllReportsEveryColliderAlongTheRay)
{
    std::vector<Collider*> cards;
    // Card i is centred at z = 1 + i and is 0.05 thick, so its near face is at i + 0.975. With 300
    // cards, a limit on the number of results would soon show.
    for (int i = 0; i < 300; ++i)
        cards.push_back(Box("card", Vector3f(0, 0, 1.0f + i), Vector3f(1, 1, 0.05f)));
    Ref<Api::Array<Api::RaycastHit>> hits =
        Api::Physics::RaycastAll(Api::Ray(Api::Vector3(0, 0, 0), Api::Vector3(0, 0, 1)), __builtin_inff());
    ASSERT_EQ(300, hits->get_Length());
    // No order of the hits is assumed. There are exactly 300 entries, so if each card is marked at
    // least once, none was reported twice.
    std::vector<bool> seen(300, false);
    for (int32_t i = 0; i < hits->get_Length(); ++i)
    {
        const Api::RaycastHit& hit = hits->at(i);
        Collider* collider = static_cast<Collider*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(hit.m_Collider.GetObject())));
        ASSERT_NE(nullptr, collider);
        // The card's index is recovered from its position. Rounding absorbs float error before the
        // value is used as an index.
        const int index = (int)lroundf(collider->GetGameObject().QueryTransform()->GetPosition().z - 1.0f);
        EXPECT_NEAR((float)index + 0.975f, hit.m_Distance, 1e-4f);
        seen[index] = true;
    }
    for (int i = 0; i < 300; ++i)
        EXPECT_TRUE(seen[i]) << i;
    // The interface appends the same hits.
    dynamic_array<RaycastHit> native(kMemTempAlloc);
    // A finite length is used here. 1000 still reaches the last card, whose near face is at
    // 299.975.
    GetIRaycast()->RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), ~0u, 0, native, 1000.0f);
    EXPECT_EQ(300u, native.size());
}

TEST_F(QueryTest, DegenerateDirectionsQueryNothingAndLongOnesAreNormalised)
{
    // The near face is at 4.5 - 0.5 = 4.
    Box("target", Vector3f(0, 0, 4.5f));
    Api::RaycastHit hit;
    EXPECT_FALSE(Api::Physics::Raycast(Api::Vector3(0, 0, 0), Api::Vector3(0, 0, 0), hit));
    EXPECT_FALSE(Api::Physics::Raycast(Api::Vector3(0, 0, 0), Api::Vector3(0, 0, 0)));
    Ref<Api::Array<Api::RaycastHit>> none = Api::Physics::RaycastAll(Api::Ray(Api::Vector3(0, 0, 0), Api::Vector3(0, 0, 0)));
    // A query that cannot run still returns an array, an empty one, so scripts can read its length
    // without a null check.
    ASSERT_FALSE(none == nullptr);
    EXPECT_EQ(0, none->get_Length());
    // (0, 0, 10) casts as (0, 0, 1): the distance is not scaled.
    EXPECT_TRUE(Api::Physics::Raycast(Api::Vector3(0, 0, 0), Api::Vector3(0, 0, 10), hit, 5.0f));
    EXPECT_NEAR(4.0f, hit.m_Distance, 1e-5f);
    // The length of 3.5 ends before the face at 4. Were it scaled by the direction's length it
    // would reach 35 and hit.
    EXPECT_FALSE(Api::Physics::Raycast(Api::Vector3(0, 0, 0), Api::Vector3(0, 0, 10), hit, 3.5f));
    EXPECT_TRUE(Api::Physics::Raycast(Api::Vector3(0, 0, 0), Api::Vector3(0, 0, 10), 5.0f));
}

TEST_F(QueryTest, AMissLeavesTheHitsColliderNull)
{
    Collider* target = Box("target", Vector3f(0, 0, 5));
    Api::RaycastHit hit;
    // The same hit is passed to both calls. It is filled here first, so the null afterwards shows
    // that a miss clears the old collider instead of leaving it for the script to find.
    ASSERT_TRUE(Api::Physics::Raycast(Api::Vector3(0, 0, 0), Api::Vector3(0, 0, 1), hit));
    ASSERT_FALSE(hit.m_Collider == nullptr);
    EXPECT_FALSE(Api::Physics::Raycast(Api::Vector3(0, 0, 0), Api::Vector3(0, 1, 0), hit));
    EXPECT_TRUE(hit.m_Collider == nullptr);
    (void)target;
}

TEST_F(QueryTest, TheBoxOverlapHandsEveryOverlappingColliderToTheVisitor)
{
    // The query's size is given as half extents and reaches from -1.1 to 1.1 in x. This box spans
    // 1 to 2 and overlaps by 0.1, the trigger does the same on the other side, and the far box
    // starts at 4.5.
    Collider* near = Box("near", Vector3f(1.5f, 0, 0));
    Collider* trigger = Box("trigger", Vector3f(-1.5f, 0, 0));
    trigger->SetIsTrigger(true);
    // Layer 2 is not in the mask 1u, and the query also asks to ignore triggers. This collider
    // would be left out on either ground if they were applied.
    trigger->GetGameObject().SetLayer(2);
    Box("far", Vector3f(5, 0, 0));
    std::vector<Collider*> seen;
    // The lambda captures nothing, so it can be passed as a plain function pointer. The vector
    // travels through userData instead.
    auto visit = [](void* userData, Collider& collider) { static_cast<std::vector<Collider*>*>(userData)->push_back(&collider); };
    // The mask and the trigger interaction are not applied: callers see every shape.
    GetIPhysics()->OverlapBox(Vector3f(0, 0, 0), Vector3f(1.1f, 1, 1), Quaternionf(0, 0, 0, 1), 1u, kQueryTriggerIgnore, visit,
                              &seen);
    ASSERT_EQ(2u, seen.size());
    // The visiting order is not part of the contract, so both are accepted.
    EXPECT_TRUE((seen[0] == near && seen[1] == trigger) || (seen[0] == trigger && seen[1] == near));
}

TEST_F(QueryTest, ParticlesCollideWithTheNearestColliderAndTestInsideTheGivenOnes)
{
    // The floor's top is at y = -0.5 + 0.5 = 0, and the wall spans x from 3 to 4. The expected
    // positions below follow from these two faces.
    Collider* floor = Box("floor", Vector3f(0, -0.5f, 0), Vector3f(10, 1, 10));
    Collider* wall = Box("wall", Vector3f(3.5f, 1, 0), Vector3f(1, 2, 2));
    ParticleCollisionGroup groups[2] = {};
    auto set = [&](int i, const Vector3f& start, const Vector3f& end, float radius) {
        // Particles are stored four to a group, one in each lane: particle 3 is lane 3 of group 0,
        // and particle 4 is lane 0 of group 1.
        ParticleCollisionGroup& g = groups[i / 4];
        const int lane = i % 4;
        // Starting at 100 makes the index differ from the particle's place in the groups, so the
        // results must carry back the given number.
        g.index[lane] = 100 + i;
        g.startX[lane] = start.x, g.startY[lane] = start.y, g.startZ[lane] = start.z;
        g.endX[lane] = end.x, g.endY[lane] = end.y, g.endZ[lane] = end.z;
        g.radius[lane] = radius;
    };
    set(0, Vector3f(0, 1, 0), Vector3f(0, -1, 0), 0.1f);     // falls onto the floor
    set(1, Vector3f(2, 1, 0), Vector3f(4, 1, 0), 0.1f);      // flies into the wall
    set(2, Vector3f(-2, 3, 0), Vector3f(-2, 2, 0), 0.1f);    // touches nothing
    set(3, Vector3f(1, 0.05f, 0), Vector3f(1, 0.05f, 0), 0.1f);  // starts in the floor, resting
    set(4, Vector3f(0, 5, 0), Vector3f(0, 5, 0), 0.1f);      // a second group that touches nothing
    dynamic_array<ParticleCollisionResult> results(kMemTempAlloc);
    // Five particles are passed although two groups have room for eight. Only those that touch
    // something get a result: 0, 1 and 3.
    GetIRaycast()->CollideParticles(groups, 5, results, ~0u, true, 16, 0, true);
    ASSERT_EQ(3u, results.size());
    const ParticleCollisionResult* byIndex[8] = {};
    // Results are looked up by index, so their order does not matter.
    for (const ParticleCollisionResult& r : results)
        byIndex[r.index - 100] = &r;
    ASSERT_NE(nullptr, byIndex[0]);
    // The centre stops one radius plus a tiny gap above the surface: 0 + 0.1 + 1e-6. At the wall
    // the same rule gives 3 - 0.1, about 2.9.
    EXPECT_NEAR(0.1f + 1e-6f, byIndex[0]->position.y, 1e-4f);
    EXPECT_NEAR(1.0f, byIndex[0]->normal.y, 1e-5f);
    EXPECT_EQ(floor->GetInstanceID(), byIndex[0]->colliderInstanceID);
    // The floor has no body, so the collider's own id stands in the body's field.
    EXPECT_EQ(floor->GetInstanceID(), byIndex[0]->rigidbodyInstanceID);
    ASSERT_NE(nullptr, byIndex[1]);
    EXPECT_NEAR(3.0f - 0.1f - 1e-6f, byIndex[1]->position.x, 1e-4f);
    EXPECT_NEAR(-1.0f, byIndex[1]->normal.x, 1e-5f);
    EXPECT_EQ(wall->GetInstanceID(), byIndex[1]->colliderInstanceID);
    ASSERT_NE(nullptr, byIndex[3]);
    // This particle does not move, so there is no sweep to find the floor. Its centre at 0.05 is
    // less than its radius of 0.1 above the surface, and it is reported as an initial overlap.
    EXPECT_EQ(floor->GetInstanceID(), byIndex[3]->colliderInstanceID);
    EXPECT_NEAR(1.0f, byIndex[3]->normal.y, 1e-5f);
    // Without initial overlaps the resting one finds nothing.
    results.clear();
    GetIRaycast()->CollideParticles(groups, 5, results, ~0u, true, 16, 0, false);
    EXPECT_EQ(2u, results.size());
    // Emptied before the call so that the check below speaks for this call alone. Only the sixth
    // argument changes from the first query, 16 to 0, and no hits come back.
    results.clear();
    GetIRaycast()->CollideParticles(groups, 5, results, ~0u, true, 0, 0, true);
    EXPECT_TRUE(results.empty());

    ParticleTriggerGroup triggers[1] = {};
    for (int lane = 0; lane < 4; ++lane)
        triggers[0].result[lane] = 7;
    auto setTrigger = [&](int lane, const Vector3f& start, const Vector3f& end) {
        triggers[0].index[lane] = lane;
        triggers[0].startX[lane] = start.x, triggers[0].startY[lane] = start.y, triggers[0].startZ[lane] = start.z;
        triggers[0].endX[lane] = end.x, triggers[0].endY[lane] = end.y, triggers[0].endZ[lane] = end.z;
        triggers[0].radius[lane] = 0.1f;
    };
    setTrigger(0, Vector3f(3.5f, 1, 0), Vector3f(3.5f, 1, 0));  // inside the wall
    setTrigger(1, Vector3f(2, 1, 0), Vector3f(3.2f, 1, 0));     // sweeps into it
    // The sweep ends at 2.5, and with the radius the particle reaches 2.6, short of the wall at 3.
    setTrigger(2, Vector3f(2, 1, 0), Vector3f(2.5f, 1, 0));     // stops short
    Collider* given[1] = {wall};
    // Only the wall is given, and the count of 3 leaves lane 3 out.
    GetIRaycast()->TestParticlesInColliders(triggers, 3, given, 1);
    EXPECT_EQ(1, triggers[0].result[0]);
    EXPECT_EQ(1, triggers[0].result[1]);
    EXPECT_EQ(0, triggers[0].result[2]);
    EXPECT_EQ(7, triggers[0].result[3]);  // beyond the particle count
}

TEST_F(QueryTest, TheModuleDescribesPrimitives)
{
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(nullptr, physics);
    GameObject* go = Make("capsule", {"CapsuleCollider"}, nullptr, Vector3f(1, 2, 3));
    CapsuleCollider* capsule = Get<CapsuleCollider>(go);
    capsule->SetHeight(3.0f);
    ColliderDescription description;
    ASSERT_TRUE(physics->DescribeCollider(capsule, description));
    EXPECT_EQ(ColliderDescription::kCapsule, description.kind);
    EXPECT_EQ(Vector3f(1, 2, 3), description.position);
    // A capsule is described by its diameter, 2 × 0.5 = 1, and its full height, here the 3 set
    // above.
    EXPECT_NEAR(1.0f, description.size.x, 1e-5f);
    EXPECT_NEAR(3.0f, description.size.y, 1e-5f);
    GameObject* box = Make("box", {"BoxCollider"});
    T(box).SetLocalScale(Vector3f(2, 3, 4));
    ASSERT_TRUE(physics->DescribeCollider(Get<Collider>(box), description));
    EXPECT_EQ(ColliderDescription::kBox, description.kind);
    // The scale is already worked into the size: a unit box scaled by (2, 3, 4) is described as
    // (2, 3, 4).
    EXPECT_EQ(Vector3f(2, 3, 4), description.size);
    EXPECT_FALSE(physics->DescribeCollider(nullptr, description));
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    // The box becomes a disabled collider on a child of the capsule. The collection searches
    // children too, and its third argument decides whether disabled colliders count: one result
    // without them, two with them.
    Get<Collider>(box)->SetEnabled(false);
    T(box).SetParent(&T(go), true);
    physics->CollectColliders(*go, false, false, colliders);
    ASSERT_EQ(1u, colliders.size());
    EXPECT_EQ(capsule, colliders[0]);
    colliders.clear();
    physics->CollectColliders(*go, false, true, colliders);
    EXPECT_EQ(2u, colliders.size());
}

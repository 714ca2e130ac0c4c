// The ray queries of Physics and Physics2D, their hit records, and ParticleSystem.Play's
// walk, against the recording fakes (the physics worlds and particles are not built yet;
// their bindings will stand in the fakes' place under the same names).
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <float.h>
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "Managed/Api/Particles/ParticleSystem.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Physics/Physics2D.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/ModuleFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/Api/Tests/InternalCallTable.h"

namespace spatial_query_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::Recorder;
using fake_engine::SpatialFakes;

namespace
{
    // The recorder's Count and Last are asked by these texts, so each must match the recorded
    // signature character for character, "&" and "[]" included. The yes-or-no cast, the cast that
    // fills a hit and the cast that returns an array are separate internal calls, which lets a
    // case tell which of them its overload reached.
    constexpr const char* kTest3D = "MorvaEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(MorvaEngine.Vector3&,MorvaEngine.Vector3&,"
                                    "System.Single,System.Int32,MorvaEngine.QueryTriggerInteraction)";
    constexpr const char* kHit3D = "MorvaEngine.Physics::INTERNAL_CALL_Internal_Raycast(MorvaEngine.Vector3&,MorvaEngine.Vector3&,"
                                   "MorvaEngine.RaycastHit&,System.Single,System.Int32,MorvaEngine.QueryTriggerInteraction)";
    constexpr const char* kAll3D = "MorvaEngine.Physics::INTERNAL_CALL_RaycastAll(MorvaEngine.Vector3&,MorvaEngine.Vector3&,System.Single,"
                                   "System.Int32,MorvaEngine.QueryTriggerInteraction)";
    // The 2D signature has no mask or trigger parameter of its own: both travel inside the
    // ContactFilter2D&, so its recorded text lists six filter values between the distance and the
    // closing number.
    constexpr const char* kHit2D = "MorvaEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(MorvaEngine.Vector2&,MorvaEngine.Vector2&,"
                                   "System.Single,MorvaEngine.ContactFilter2D&,MorvaEngine.RaycastHit2D&)";
    // Takes an array where the signature above takes a single hit. Its recorded text ends in that
    // array's length (1 and 5 in the non-allocating test), where the single-hit text ends in -1.
    constexpr const char* kNonAlloc2D = "MorvaEngine.Physics2D::INTERNAL_CALL_Internal_RaycastNonAlloc(MorvaEngine.Vector2&,"
                                        "MorvaEngine.Vector2&,System.Single,MorvaEngine.ContactFilter2D&,MorvaEngine.RaycastHit2D[])";
    constexpr const char* kAll2D = "MorvaEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll(MorvaEngine.Ray&,System.Single,System.Int32)";
    constexpr const char* kPlay = "MorvaEngine.ParticleSystem::Internal_Play(MorvaEngine.ParticleSystem)";

    // Puts the module fakes and the spatial fakes behind the API for the length of one test. The
    // particle fixture further down derives from it, so a change here reaches both groups of
    // tests.
    class SpatialQueryTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture is set up first and torn down last, so both sets of fakes live
            // wholly inside its lifetime.
            ApiTest::SetUp();
            fake_engine::ModuleFakes::Get().Install();
            SpatialFakes::Get().Install();
        }
        void TearDown() override
        {
            // Undoes SetUp in reverse order. Scripted state must not outlive its test: one test
            // turns queriesHitTriggers on while the overload table expects it off, and the hit
            // test begins by expecting that nothing is scripted.
            SpatialFakes::Get().Reset();
            fake_engine::ModuleFakes::Get().Reset();
            ApiTest::TearDown();
        }
    };

    // What one call of a member reached: the internal call and its arguments as text.
    struct QueryCase
    {
        // Printed when the case fails and used for nothing else; the lambda decides what is really
        // called, so the two have to be kept in step by hand.
        const char* member;
        // Runs when the loop calls it, not when the table is built, so the recorder can be emptied
        // first. The lambdas capture nothing and discard the query's result.
        std::function<void()> invoke;
        // Signature that must have been recorded exactly once after invoke.
        const char* call;
        // Expected arguments as the recorder writes them: 7.0f reads "7" and an infinite distance
        // reads "inf".
        const char* args;
    };

    // The ray is built from the same two vectors, so a ray overload and its origin-and-direction
    // twin must record the same text, "1, 2, 3, 0, 0, 1". Origin and direction differ, so passing
    // them in the wrong order would read "0, 0, 1, 1, 2, 3" and fail.
    const Vector3 kOrigin(1.0f, 2.0f, 3.0f), kAlongZ(0.0f, 0.0f, 1.0f);
    const Ray kRay(kOrigin, kAlongZ);
    // Recorded as the final 2 of kGiven. It has to differ from the 0 that appears when the trigger
    // mode is left out, or a dropped argument would go unnoticed.
    const QueryTriggerInteraction kCollide = QueryTriggerInteraction::Collide;
    // Shared by both tables in this file, neither of which looks at its contents; the test that
    // checks a filled hit uses a local record.
    RaycastHit s_Hit;  // filled in place by the hit overloads

    // Origin, direction, distance, mask, trigger mode.
    const char* const kGiven = "1, 2, 3, 0, 0, 1, 7, 9, 2";
    // Trigger mode left out: the last value turns from 2 into 0, the rest stays as given.
    const char* const kNoTrigger = "1, 2, 3, 0, 0, 1, 7, 9, 0";
    // Mask left out as well: 9 becomes the default -5.
    const char* const kOnlyDistance = "1, 2, 3, 0, 0, 1, 7, -5, 0";
    // Distance left out too: 7 becomes infinity, so a bare cast has no limit on its length.
    const char* const kDefaults = "1, 2, 3, 0, 0, 1, inf, -5, 0";

    // Calls the overloads one by one and checks which internal call each ends in and which values
    // stand in for the arguments it leaves out. An overload that forwards to the wrong sibling
    // shows up either as a missing call or as a differing argument text.
    TEST_F(SpatialQueryTest, EveryOverloadPassesItsDefaults)
    {
        // Within each 3D family the trailing arguments are dropped one at a time, so the expected
        // texts run kGiven, kNoTrigger, kOnlyDistance, kDefaults. The 2D rows start from the bare
        // cast and add arguments instead. The depth flag is true even when no depth is passed,
        // with the float range's ends as limits. The row passing depths 4 and -2 expects "-2, 4":
        // the smaller value becomes the minimum, whatever the order given.
        const QueryCase cases[] = {
            { "Raycast(o, d, 7, 9, Collide)", [] { Physics::Raycast(kOrigin, kAlongZ, 7.0f, 9, kCollide); }, kTest3D, kGiven },
            { "Raycast(o, d, 7, 9)", [] { Physics::Raycast(kOrigin, kAlongZ, 7.0f, 9); }, kTest3D, kNoTrigger },
            { "Raycast(o, d, 7)", [] { Physics::Raycast(kOrigin, kAlongZ, 7.0f); }, kTest3D, kOnlyDistance },
            { "Raycast(o, d)", [] { Physics::Raycast(kOrigin, kAlongZ); }, kTest3D, kDefaults },
            { "Raycast(o, d, hit, 7, 9, Collide)", [] { Physics::Raycast(kOrigin, kAlongZ, s_Hit, 7.0f, 9, kCollide); }, kHit3D, kGiven },
            { "Raycast(o, d, hit, 7, 9)", [] { Physics::Raycast(kOrigin, kAlongZ, s_Hit, 7.0f, 9); }, kHit3D, kNoTrigger },
            { "Raycast(o, d, hit, 7)", [] { Physics::Raycast(kOrigin, kAlongZ, s_Hit, 7.0f); }, kHit3D, kOnlyDistance },
            { "Raycast(o, d, hit)", [] { Physics::Raycast(kOrigin, kAlongZ, s_Hit); }, kHit3D, kDefaults },
            { "Raycast(ray, 7, 9, Collide)", [] { Physics::Raycast(kRay, 7.0f, 9, kCollide); }, kTest3D, kGiven },
            { "Raycast(ray, 7, 9)", [] { Physics::Raycast(kRay, 7.0f, 9); }, kTest3D, kNoTrigger },
            { "Raycast(ray, 7)", [] { Physics::Raycast(kRay, 7.0f); }, kTest3D, kOnlyDistance },
            { "Raycast(ray)", [] { Physics::Raycast(kRay); }, kTest3D, kDefaults },
            { "Raycast(ray, hit, 7, 9, Collide)", [] { Physics::Raycast(kRay, s_Hit, 7.0f, 9, kCollide); }, kHit3D, kGiven },
            { "Raycast(ray, hit, 7, 9)", [] { Physics::Raycast(kRay, s_Hit, 7.0f, 9); }, kHit3D, kNoTrigger },
            { "Raycast(ray, hit, 7)", [] { Physics::Raycast(kRay, s_Hit, 7.0f); }, kHit3D, kOnlyDistance },
            { "Raycast(ray, hit)", [] { Physics::Raycast(kRay, s_Hit); }, kHit3D, kDefaults },
            { "RaycastAll(ray, 7, 9, Collide)", [] { Physics::RaycastAll(kRay, 7.0f, 9, kCollide); }, kAll3D, kGiven },
            { "RaycastAll(ray, 7, 9)", [] { Physics::RaycastAll(kRay, 7.0f, 9); }, kAll3D, kNoTrigger },
            { "RaycastAll(ray, 7)", [] { Physics::RaycastAll(kRay, 7.0f); }, kAll3D, kOnlyDistance },
            { "RaycastAll(ray)", [] { Physics::RaycastAll(kRay); }, kAll3D, kDefaults },
            { "RaycastAll(o, d, 7, 9, Collide)", [] { Physics::RaycastAll(kOrigin, kAlongZ, 7.0f, 9, kCollide); }, kAll3D, kGiven },
            { "RaycastAll(o, d, 7, 9)", [] { Physics::RaycastAll(kOrigin, kAlongZ, 7.0f, 9); }, kAll3D, kNoTrigger },
            { "RaycastAll(o, d, 7)", [] { Physics::RaycastAll(kOrigin, kAlongZ, 7.0f); }, kAll3D, kOnlyDistance },
            { "RaycastAll(o, d)", [] { Physics::RaycastAll(kOrigin, kAlongZ); }, kAll3D, kDefaults },
            // 2D: origin, direction, distance, filter (use triggers, use mask, use depth, mask,
            // min and max depth; infinite depths become the float range's ends), then -1.
            { "Raycast2D(o, d)", [] { Physics2D::Raycast(Vector2(1.0f, 2.0f), Vector2(0.0f, 1.0f)); }, kHit2D,
              "1, 2, 0, 1, inf, false, true, true, -5, -3.40282347e+38, 3.40282347e+38, -1" },
            { "Raycast2D(o, d, 7)", [] { Physics2D::Raycast(Vector2(1.0f, 2.0f), Vector2(0.0f, 1.0f), 7.0f); }, kHit2D,
              "1, 2, 0, 1, 7, false, true, true, -5, -3.40282347e+38, 3.40282347e+38, -1" },
            { "Raycast2D(o, d, 7, 9)", [] { Physics2D::Raycast(Vector2(1.0f, 2.0f), Vector2(0.0f, 1.0f), 7.0f, 9); }, kHit2D,
              "1, 2, 0, 1, 7, false, true, true, 9, -3.40282347e+38, 3.40282347e+38, -1" },
            { "Raycast2D(o, d, 7, 9, -2)", [] { Physics2D::Raycast(Vector2(1.0f, 2.0f), Vector2(0.0f, 1.0f), 7.0f, 9, -2.0f); }, kHit2D,
              "1, 2, 0, 1, 7, false, true, true, 9, -2, 3.40282347e+38, -1" },
            { "Raycast2D(o, d, 7, 9, 4, -2)", [] { Physics2D::Raycast(Vector2(1.0f, 2.0f), Vector2(0.0f, 1.0f), 7.0f, 9, 4.0f, -2.0f); },
              kHit2D, "1, 2, 0, 1, 7, false, true, true, 9, -2, 4, -1" },
            { "GetRayIntersectionAll(ray, 7, 9)", [] { Physics2D::GetRayIntersectionAll(kRay, 7.0f, 9); }, kAll2D, "1, 2, 3, 0, 0, 1, 7, 9" },
            { "GetRayIntersectionAll(ray, 7)", [] { Physics2D::GetRayIntersectionAll(kRay, 7.0f); }, kAll2D, "1, 2, 3, 0, 0, 1, 7, -5" },
            { "GetRayIntersectionAll(ray)", [] { Physics2D::GetRayIntersectionAll(kRay); }, kAll2D, "1, 2, 3, 0, 0, 1, inf, -5" },
        };
        for (const QueryCase& c : cases)
        {
            // Many rows share a signature. Without this reset the second row on kTest3D would
            // count two calls, and Last could answer with an earlier row's arguments.
            Recorder().Reset();
            c.invoke();
            // An ASSERT because the next line dereferences what Last returns: with no such call
            // recorded, the test has to end here. A wrong argument text is an EXPECT, so the
            // remaining rows still run after it.
            ASSERT_EQ(1u, Recorder().Count(c.call)) << c.member;
            EXPECT_EQ(c.args, Recorder().Last(c.call)->args) << c.member;
        }
    }

    // The overloads that take a mask and depths have no trigger parameter, so the filter they
    // build picks the flag up from the global setting. The table above covers the setting's other
    // value, false.
    TEST_F(SpatialQueryTest, TheLegacy2DFilterTakesTheTriggerSetting)
    {
        fake_engine::ModuleFakes::Get().queriesHitTriggers = true;
        // Depths 5 and 6 are already in ascending order and reach the filter as they are.
        Physics2D::Raycast(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), 3.0f, 1, 5.0f, 6.0f);
        // Reads as origin 0, 0; direction 1, 0; distance 3; triggers, mask and depth all in use;
        // mask 1; depths 5 to 6; then -1. The first "true" is the value under test.
        EXPECT_EQ("0, 0, 1, 0, 3, true, true, true, 1, 5, 6, -1", Recorder().Last(kHit2D)->args);
    }

    // Goes from nothing scripted to two 3D hits and then to two 2D hits. Scripted hits add up
    // within a test, so the checks for a miss have to stand before the first AddHit or AddHit2D of
    // their kind.
    TEST_F(SpatialQueryTest, HitsComeBackFilledInPlace)
    {
        Ref<GameObject> go = Engine().CreateGameObject("Wall");
        Ref<Collider> collider = Cast<Collider>(Engine().AddComponent(go, ClassOf<Collider>()));
        EXPECT_FALSE(Physics::Raycast(kRay)) << "nothing scripted";
        RaycastHit hit{};
        // Puts a collider in before the miss. A record that started empty would pass the check
        // below even if the cast had left it untouched.
        hit.m_Collider = collider;
        EXPECT_FALSE(Physics::Raycast(kRay, hit));
        EXPECT_EQ(nullptr, hit.get_collider().Get()) << "a miss clears the collider";
        EXPECT_EQ(0, Physics::RaycastAll(kRay)->get_Length()) << "an empty array, not null";

        // The numbers agree with a cast from kOrigin along z: z 3 plus distance 5 is 8, and for
        // the next hit 3 plus 6 is 9. Being added first, this is the hit that the single-hit cast
        // reports below.
        SpatialFakes::Get().AddHit(Vector3(1.0f, 2.0f, 8.0f), Vector3(0.0f, 0.0f, -1.0f), 5.0f, collider);
        // A hit without a collider still counts: RaycastAll returns it as the second entry,
        // recognised by its distance of 6.
        SpatialFakes::Get().AddHit(Vector3(1.0f, 2.0f, 9.0f), Vector3(0.0f, 0.0f, -1.0f), 6.0f, nullptr);
        EXPECT_TRUE(Physics::Raycast(kRay));
        // Fills the same record that the miss had cleared, so the four checks that follow show
        // point, normal, distance and collider all being written anew.
        ASSERT_TRUE(Physics::Raycast(kOrigin, kAlongZ, hit));
        EXPECT_TRUE(hit.get_point().Equals(Vector3(1.0f, 2.0f, 8.0f)));
        EXPECT_TRUE(hit.get_normal().Equals(Vector3(0.0f, 0.0f, -1.0f)));
        EXPECT_EQ(5.0f, hit.get_distance());
        EXPECT_TRUE(ReferenceEquals(collider, hit.get_collider()));
        Ref<Array<RaycastHit>> all = Physics::RaycastAll(kOrigin, kAlongZ);
        // An ASSERT, since the next line reads index 1 and needs two entries.
        ASSERT_EQ(2, all->get_Length());
        EXPECT_EQ(6.0f, all->at(1).get_distance());

        Ref<Collider2D> collider2D = Cast<Collider2D>(Engine().AddComponent(go, ClassOf<Collider2D>()));
        // The 2D cast returns its hit by value and has no yes-or-no answer, so a miss is a record
        // whose collider is null. The two 3D hits are still scripted at this point and must not
        // show up here.
        EXPECT_EQ(nullptr, Physics2D::Raycast(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f)).get_collider().Get()) << "no 2D hit";
        SpatialFakes::Get().AddHit2D(Vector2(3.0f, 0.0f), Vector2(-1.0f, 0.0f), 0.25f, collider2D);
        SpatialFakes::Get().AddHit2D(Vector2(4.0f, 0.0f), Vector2(-1.0f, 0.0f), 0.5f, collider2D);
        // The first hit added comes back: point x 3 and fraction 0.25, not the second one's 4 and
        // 0.5.
        const RaycastHit2D first = Physics2D::Raycast(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f));
        EXPECT_TRUE(ReferenceEquals(collider2D, first.get_collider()));
        EXPECT_TRUE(first.get_point().Equals(Vector2(3.0f, 0.0f)));
        EXPECT_TRUE(first.get_normal().Equals(Vector2(-1.0f, 0.0f)));
        EXPECT_EQ(0.25f, first.get_fraction());
        // kRay runs along z at x 1, y 2 and passes through neither scripted point, yet both hits
        // return. The fake answers with what was scripted and does no geometry, so these tests
        // cover the passing of data, not intersection.
        EXPECT_EQ(2, Physics2D::GetRayIntersectionAll(kRay)->get_Length());
    }

    // Covers the overloads that write into an array the caller owns and return how many entries
    // they wrote. Three hits are scripted, then cast once into too little room and once into more
    // than enough.
    TEST_F(SpatialQueryTest, TheNonAllocatingCastFillsTheCallersArray)
    {
        // Starts with every flag off and every number zero. SetLayerMask turns on the mask flag
        // and stores 3, which gives the recorded "false, true, false, 3, 0, 0". Unlike the legacy
        // overloads, nothing here adds depth limits or the global trigger setting.
        ContactFilter2D filter = {};
        filter.SetLayerMask(LayerMask::op_Implicit(3));
        Ref<Array<RaycastHit2D>> results = Array<RaycastHit2D>::New(1);
        // The x of each point is its index, so an entry can be traced back to the order in which
        // it was added. The null colliders do not keep the hits from being counted.
        for (int i = 0; i < 3; ++i)
            SpatialFakes::Get().AddHit2D(Vector2((float)i, 0.0f), Vector2(0.0f, 1.0f), 0.1f, nullptr);
        // Three hits wait but the array holds one, so the answer is 1: the number written, not the
        // number found.
        EXPECT_EQ(1, Physics2D::Raycast(Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), filter, results)) << "up to the array's length";
        // The distance was left out and reads "inf"; the closing 1 is the array's length.
        EXPECT_EQ("0, 0, 0, 1, inf, false, true, false, 3, 0, 0, 1", Recorder().Last(kNonAlloc2D)->args) << "the filter as given";
        Ref<Array<RaycastHit2D>> room = Array<RaycastHit2D>::New(5);
        // With five places all three hits fit, and the answer is 3, not the array's length. The
        // explicit distance replaces infinity, so the text below has 2 in that position and ends
        // in 5.
        EXPECT_EQ(3, Physics2D::Raycast(Vector2(0.0f, 0.0f), Vector2(0.0f, 1.0f), filter, room, 2.0f));
        EXPECT_EQ("0, 0, 0, 1, 2, false, true, false, 3, 0, 0, 5", Recorder().Last(kNonAlloc2D)->args);
        // The third entry has x 2, so the hits are stored in the order they were added.
        EXPECT_TRUE(room->at(2).get_point().Equals(Vector2(2.0f, 0.0f)));
    }

    // [SECTION] Hit accessors
    TEST_F(SpatialQueryTest, AHitsBodyAndTransformComeFromALiveCollider)
    {
        // The colliders sit on one object and the body on another that is not its parent. The
        // transform a hit returns therefore tells whether it came from the collider or from the
        // body.
        Ref<GameObject> wall = Engine().CreateGameObject("Wall");
        Ref<GameObject> cart = Engine().CreateGameObject("Cart");
        Ref<Collider> loose = Cast<Collider>(Engine().AddComponent(wall, ClassOf<Collider>()));
        // Both colliders share the wall. If the accessor ignored the body, onLoose and onBody
        // would return the same transform and the check on cart would fail.
        Ref<Collider> attached = Cast<Collider>(Engine().AddComponent(wall, ClassOf<Collider>()));
        Ref<Rigidbody> body = Cast<Rigidbody>(Engine().AddComponent(cart, ClassOf<Rigidbody>()));
        // The link is made through the fake, as no parent relation joins wall and cart.
        fake_engine::ModuleFakes::Get().AttachRigidbody(attached, body);

        // A zeroed record has no collider. Both accessors must then answer null instead of
        // raising, because a missed 2D or 3D cast leaves callers with just such a record.
        RaycastHit none{};
        EXPECT_EQ(nullptr, none.get_rigidbody().Get());
        EXPECT_EQ(nullptr, none.get_transform().Get());

        RaycastHit onLoose{};
        // The collider is all that is set: body and transform are worked out from it when asked
        // for, so no cast is needed here.
        onLoose.m_Collider = loose;
        EXPECT_EQ(nullptr, onLoose.get_rigidbody().Get());
        EXPECT_TRUE(ReferenceEquals(wall->get_transform(), onLoose.get_transform())) << "the collider's transform";

        RaycastHit onBody{};
        onBody.m_Collider = attached;
        EXPECT_TRUE(ReferenceEquals(body, onBody.get_rigidbody()));
        EXPECT_TRUE(ReferenceEquals(cart->get_transform(), onBody.get_transform())) << "the body's transform first";

        // The record still refers to the collider after this. The same onLoose that gave the
        // wall's transform above must now give null, so the accessors have to look at whether the
        // collider is alive at the time of the call. The wall itself still exists.
        Engine().Destroy(loose);
        EXPECT_EQ(nullptr, onLoose.get_rigidbody().Get()) << "a destroyed collider counts as none";
        EXPECT_EQ(nullptr, onLoose.get_transform().Get());
    }

    // [SECTION] Particles
    class ParticleWalkTest : public SpatialQueryTest
    {
    protected:
        // Adds a particle system to the object and returns it. Where a test needs no more than the
        // system's presence on the object, it ignores the result.
        Ref<ParticleSystem> System(Ref<GameObject> go) { return Cast<ParticleSystem>(Engine().AddComponent(go, ClassOf<ParticleSystem>())); }
    };

    // Play starts its own system and then walks the children depth first, stepping into a child if
    // that child has a system of its own. Grandchild is therefore started before Sibling, and the
    // system under Plain is not reached.
    TEST_F(ParticleWalkTest, PlayWithChildrenEntersOnlyChildrenWithASystem)
    {
        Ref<GameObject> top = Engine().CreateGameObject("Top");
        Ref<GameObject> plain = Engine().CreateGameObject("Plain", top);
        Engine().CreateGameObject("UnderPlain", plain);
        Ref<GameObject> child = Engine().CreateGameObject("Child", top);
        Ref<GameObject> grandchild = Engine().CreateGameObject("Grandchild", child);
        Ref<ParticleSystem> system = System(top);
        System(Engine().CreateGameObject("UnderPlain2", plain));
        System(child);
        System(grandchild);
        System(Engine().CreateGameObject("Sibling", top));

        system->Play();
        EXPECT_EQ((std::vector<std::string>{ "Top", "Child", "Grandchild", "Sibling" }), SpatialFakes::Get().played)
            << "systems below a plain object are never started";
        // The list of played systems grows from call to call; without clearing it, the second
        // check would see the first walk's four names too.
        SpatialFakes::Get().played.clear();
        // Without children the walk is skipped and one system starts. The Play() above, given no
        // argument, behaved as with true.
        system->Play(false);
        EXPECT_EQ((std::vector<std::string>{ "Top" }), SpatialFakes::Get().played);
    }

    // The smallest form of the rule above: one child without a system is enough to cut off the
    // system below it, even when children are asked for explicitly.
    TEST_F(ParticleWalkTest, AChildWithoutASystemHidesItsGrandchild)
    {
        Ref<GameObject> top = Engine().CreateGameObject("Top");
        Ref<GameObject> child = Engine().CreateGameObject("Child", top);
        Ref<ParticleSystem> system = System(top);
        System(Engine().CreateGameObject("Grandchild", child));
        system->Play(true);
        EXPECT_EQ((std::vector<std::string>{ "Top" }), SpatialFakes::Get().played);
        // An object with no children must end the walk quietly. The list is not cleared in
        // between, so "Leaf" is expected after the "Top" of the first call.
        Ref<GameObject> leaf = Engine().CreateGameObject("Leaf");
        System(leaf)->Play(true);  // no children at all
        EXPECT_EQ((std::vector<std::string>{ "Top", "Leaf" }), SpatialFakes::Get().played);
    }

    // The walk runs an action on each system it reaches, and the action's answer decides whether
    // the siblings that follow are still visited. One stopping system is placed on the lower level
    // and one on the upper, each with a sibling behind it that would show a walk that ran on.
    TEST_F(ParticleWalkTest, AnActionAnsweringTrueEndsItsLevelOfTheWalk)
    {
        Ref<GameObject> top = Engine().CreateGameObject("Top");
        Ref<GameObject> first = Engine().CreateGameObject("First", top);
        Ref<GameObject> deep = Engine().CreateGameObject("Deep", first);
        Ref<ParticleSystem> system = System(top);
        System(first);
        Ref<ParticleSystem> stopper = System(deep);
        System(Engine().CreateGameObject("DeepSibling", first));
        Ref<ParticleSystem> stopperTop = System(Engine().CreateGameObject("Second", top));
        System(Engine().CreateGameObject("Third", top));
        // Deep and Second are still played themselves: the answer takes effect after the system
        // has started.
        SpatialFakes::Get().AnswerTrueFor(stopper);
        SpatialFakes::Get().AnswerTrueFor(stopperTop);

        system->Play();
        // Deep's answer ends First's walk (not DeepSibling); the deeper answer is not looked
        // at, so Second plays; its answer ends the top walk (not Third).
        EXPECT_EQ((std::vector<std::string>{ "Top", "First", "Deep", "Second" }), SpatialFakes::Get().played);
        // Four calls for four names, Top included. DeepSibling and Third add none, and no system
        // is started twice.
        EXPECT_EQ(4u, Recorder().Count(kPlay)) << "through the cached action, once per system";
    }

    // [SECTION] The internal-call table's rows of these members
    const InternalCallRow kSpatialRows[] = {
        { "MorvaEngine.Physics.Raycast(Vector3,Vector3,Single,Int32,QueryTriggerInteraction)",
          [] { Physics::Raycast(kOrigin, kAlongZ, 1.0f, 1, kCollide); } },
        { "MorvaEngine.Physics.Raycast(Vector3,Vector3,Single,Int32)", [] { Physics::Raycast(kOrigin, kAlongZ, 1.0f, 1); } },
        { "MorvaEngine.Physics.Raycast(Vector3,Vector3,Single)", [] { Physics::Raycast(kOrigin, kAlongZ, 1.0f); } },
        { "MorvaEngine.Physics.Raycast(Vector3,Vector3)", [] { Physics::Raycast(kOrigin, kAlongZ); } },
        { "MorvaEngine.Physics.Raycast(Vector3,Vector3,RaycastHit&,Single,Int32,QueryTriggerInteraction)",
          [] { Physics::Raycast(kOrigin, kAlongZ, s_Hit, 1.0f, 1, kCollide); } },
        { "MorvaEngine.Physics.Raycast(Vector3,Vector3,RaycastHit&,Single,Int32)", [] { Physics::Raycast(kOrigin, kAlongZ, s_Hit, 1.0f, 1); } },
        { "MorvaEngine.Physics.Raycast(Vector3,Vector3,RaycastHit&,Single)", [] { Physics::Raycast(kOrigin, kAlongZ, s_Hit, 1.0f); } },
        { "MorvaEngine.Physics.Raycast(Vector3,Vector3,RaycastHit&)", [] { Physics::Raycast(kOrigin, kAlongZ, s_Hit); } },
        { "MorvaEngine.Physics.Raycast(Ray,Single,Int32,QueryTriggerInteraction)", [] { Physics::Raycast(kRay, 1.0f, 1, kCollide); } },
        { "MorvaEngine.Physics.Raycast(Ray,Single,Int32)", [] { Physics::Raycast(kRay, 1.0f, 1); } },
        { "MorvaEngine.Physics.Raycast(Ray,Single)", [] { Physics::Raycast(kRay, 1.0f); } },
        { "MorvaEngine.Physics.Raycast(Ray)", [] { Physics::Raycast(kRay); } },
        { "MorvaEngine.Physics.Raycast(Ray,RaycastHit&,Single,Int32,QueryTriggerInteraction)",
          [] { Physics::Raycast(kRay, s_Hit, 1.0f, 1, kCollide); } },
        { "MorvaEngine.Physics.Raycast(Ray,RaycastHit&,Single,Int32)", [] { Physics::Raycast(kRay, s_Hit, 1.0f, 1); } },
        { "MorvaEngine.Physics.Raycast(Ray,RaycastHit&,Single)", [] { Physics::Raycast(kRay, s_Hit, 1.0f); } },
        { "MorvaEngine.Physics.Raycast(Ray,RaycastHit&)", [] { Physics::Raycast(kRay, s_Hit); } },
        { "MorvaEngine.Physics.RaycastAll(Ray,Single,Int32,QueryTriggerInteraction)", [] { Physics::RaycastAll(kRay, 1.0f, 1, kCollide); } },
        { "MorvaEngine.Physics.RaycastAll(Ray,Single,Int32)", [] { Physics::RaycastAll(kRay, 1.0f, 1); } },
        { "MorvaEngine.Physics.RaycastAll(Ray,Single)", [] { Physics::RaycastAll(kRay, 1.0f); } },
        { "MorvaEngine.Physics.RaycastAll(Ray)", [] { Physics::RaycastAll(kRay); } },
        { "MorvaEngine.Physics.RaycastAll(Vector3,Vector3,Single,Int32,QueryTriggerInteraction)",
          [] { Physics::RaycastAll(kOrigin, kAlongZ, 1.0f, 1, kCollide); } },
        { "MorvaEngine.Physics.RaycastAll(Vector3,Vector3,Single,Int32)", [] { Physics::RaycastAll(kOrigin, kAlongZ, 1.0f, 1); } },
        { "MorvaEngine.Physics.RaycastAll(Vector3,Vector3,Single)", [] { Physics::RaycastAll(kOrigin, kAlongZ, 1.0f); } },
        { "MorvaEngine.Physics.RaycastAll(Vector3,Vector3)", [] { Physics::RaycastAll(kOrigin, kAlongZ); } },
        { "MorvaEngine.Physics2D.Raycast(Vector2,Vector2,Single,Int32,Single,Single)",
          [] { Physics2D::Raycast(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), 1.0f, 1, 0.0f, 1.0f); } },
        { "MorvaEngine.Physics2D.Raycast(Vector2,Vector2,Single,Int32,Single)",
          [] { Physics2D::Raycast(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), 1.0f, 1, 0.0f); } },
        { "MorvaEngine.Physics2D.Raycast(Vector2,Vector2,Single,Int32)",
          [] { Physics2D::Raycast(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), 1.0f, 1); } },
        { "MorvaEngine.Physics2D.Raycast(Vector2,Vector2,Single)", [] { Physics2D::Raycast(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), 1.0f); } },
        { "MorvaEngine.Physics2D.Raycast(Vector2,Vector2)", [] { Physics2D::Raycast(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f)); } },
        { "MorvaEngine.Physics2D.Raycast(Vector2,Vector2,ContactFilter2D,RaycastHit2D[],Single)",
          [] { Physics2D::Raycast(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), ContactFilter2D{}, Array<RaycastHit2D>::New(1), 1.0f); } },
        { "MorvaEngine.Physics2D.Raycast(Vector2,Vector2,ContactFilter2D,RaycastHit2D[])",
          [] { Physics2D::Raycast(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), ContactFilter2D{}, Array<RaycastHit2D>::New(1)); } },
        { "MorvaEngine.Physics2D.GetRayIntersectionAll(Ray,Single,Int32)", [] { Physics2D::GetRayIntersectionAll(kRay, 1.0f, 1); } },
        { "MorvaEngine.Physics2D.GetRayIntersectionAll(Ray,Single)", [] { Physics2D::GetRayIntersectionAll(kRay, 1.0f); } },
        { "MorvaEngine.Physics2D.GetRayIntersectionAll(Ray)", [] { Physics2D::GetRayIntersectionAll(kRay); } },
        { "MorvaEngine.Physics2D.get_queriesHitTriggers()", [] { Physics2D::get_queriesHitTriggers(); } },
        { "MorvaEngine.Physics2D.GetColliderFromInstanceID(Int32)", [] { Physics2D::GetColliderFromInstanceID(4); } },
        { "MorvaEngine.Physics2D.GetRigidbodyFromInstanceID(Int32)", [] { Physics2D::GetRigidbodyFromInstanceID(4); } },
        { "MorvaEngine.ParticleSystem.Play(Boolean)",
          [] { Cast<ParticleSystem>(FakeEngine::Get().AddComponent(FakeEngine::Get().CreateGameObject("Smoke"), ClassOf<ParticleSystem>()))->Play(false); } },
    };
    // Hands the rows to the internal-call table from a constructor that runs at static
    // initialisation. It has to stay below kSpatialRows: objects of one source file are
    // initialised in order of definition, so the rows are complete when it receives them. The rows
    // pair a member's signature with a call of it and carry no expected arguments.
    InternalCallBlock s_SpatialBlock(kSpatialRows);
}

}  // namespace spatial_query_tests

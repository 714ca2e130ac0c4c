// The collision module against planes: the reflection cases, kill speeds and life loss, the
// first plane in reach, unresolved slots, a plane seen from a moved local system, the draws
// per hit, the events and their messages, the clamps, the older stored forms and the
// properties. Against real 3D box colliders: a full-quality bounce with its event, the query
// window and budget across frames, the cache shared per cell and direction and its answers,
// a zero voxel size and a missing physics module.

#include "Runtime/ParticleSystem/Tests/ParticleMotionTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticlePhysicsTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleStoredFormSupport.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Core/Utilities/CollisionCache.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"

namespace particle_collision_module_tests
{
    using namespace particletest;

    // Records every "OnParticleCollision" its game object gets: receiver, the named object and
    // whether callbacks were restricted meanwhile.
    class CollisionMessageRecorder : public Morva::Component
    {
        MORVA_OBJECT_CLASS(CollisionMessageRecorder, Morva::Component)
    public:
        // The registration row below repeats this number, and the two must stay equal.
        enum { kClassID = 902291 };
        CollisionMessageRecorder(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}
        // Passed as a hook in the class row below, which is how the callback gets registered for
        // this component type.
        static void InitializeClass()
        {
            GetMessageHandler().RegisterMessageCallback(
                *::TypeOf<CollisionMessageRecorder>(), EngineMessages::OnParticleCollision,
                [](Object* receiver, int, MessageData& data) {
                    // The message carries an object pointer as an integer, so it is cast back to
                    // Object first and then to GameObject. The pair is stored as receiver first,
                    // named object second.
                    s_Arrivals.push_back({static_cast<CollisionMessageRecorder*>(receiver)->GetGameObjectPtr(),
                                          static_cast<GameObject*>(reinterpret_cast<Object*>(data.data))});
                    // Read during the delivery itself, since the flag tells about the moment of
                    // the callback and could have changed by the time the test looks.
                    s_Restricted.push_back((GetCallbackRestrictionFlags() & kCallbackRestrictionPhysicsAndAnimationEvents) != 0);
                },
                ::TypeOf<GameObject>());
        }
        // Static, because the callback is a plain function that the tests cannot hand a list to.
        // The entries outlive a test, so a test that reads a list clears it first.
        static inline std::vector<std::pair<GameObject*, GameObject*>> s_Arrivals;
        static inline std::vector<bool> s_Restricted;

    protected:
        ~CollisionMessageRecorder() override {}
    };
}
// Stands between the two namespace blocks, at global scope, and therefore names the class in full.
MORVA_ADD_CLASS_ROW_WITH_HOOKS(particle_collision_module_tests::CollisionMessageRecorder, "", 902291, 2, false,
                               &particle_collision_module_tests::CollisionMessageRecorder::InitializeClass, nullptr,
                               nullptr);

namespace particle_collision_module_tests
{
    // The plane tests run it on the plain particle fixture and the world tests on the physics one.
    // The using declarations are needed because unqualified names are not looked up in a base
    // class that depends on a template parameter.
    template<class Base>
    class CollisionTestBase : public Base
    {
    protected:
        using Base::MakeObject;
        using Base::MakeSystem;
        // One particle of size 1 (radius 0.5 with radiusScale 1) at position, moving by velocity.
        ParticleSystem* Make(const Vector3f& position, const Vector3f& velocity, const Vector3f& animated = Vector3f(0, 0, 0))
        {
            ParticleSystem* system = MakeSystem("Colliding");
            FillMotionParticles(*system, 1, 10.0f);
            ParticleSystemParticles& p = system->GetParticles();
            for (int a = 0; a < 3; ++a)
            {
                p.position[a][0] = position[a];
                // Velocity and animated part are stored apart. The module collides with their sum
                // and writes back a velocity without the animated part.
                p.velocity[a][0] = velocity[a];
                p.animatedVelocity[a][0] = animated[a];
            }
            CollisionModule& m = Module(*system);
            m.enabled = true;
            // World simulation makes positions here world positions, so a test can compare them
            // with its planes directly. The local test switches this back.
            system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
            return system;
        }
        // A plane through position whose normal is the object's up axis.
        Transform* Plane(const char* name, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity)
        {
            // With the identity rotation the normal is (0, 1, 0), so a plane made without a
            // rotation is a floor.
            GameObject* go = MakeObject(name, position);
            Transform* t = go->QueryComponent<Transform>();
            t->SetRotation(rotation);
            return t;
        }
        CollisionModule& Module(ParticleSystem& system) { return system.GetModules().collision; }
        // One collision pass as the update runs it.
        void Collide(ParticleSystem& system, float dt = 0.02f)
        {
            ParticleSystemUpdateData data(system);
            // The order matters: the update is prepared, the planes are then brought into the
            // simulation's space, and Update tests particles against the result. The context is
            // released last, when the pass no longer uses it.
            Module(system).PrepareUpdate(data);
            Module(system).ConvertPlanesToSimulationSpace(data);
            // One step time per lane of a group of four particles, all the same here.
            const float lanes[4] = {dt, dt, dt, dt};
            const ParticleModulePass pass{data, system.GetParticles(), 0, system.GetParticles().GetParticleCount(), lanes};
            Module(system).Update(pass);
            data.ReleaseUpdateContext();
        }
    };
    typedef CollisionTestBase<ParticleFixture> CollisionPlaneTest;

    TEST_F(CollisionPlaneTest, TheResponseCases)
    {
        struct Case
        {
            const char* what;
            float y, vy, animatedY, bounce, loss, minKill, age;
            float wantY, wantVelocityY, wantAge;
        };
        // A kill does not remove the particle in this pass. It sets the age to this mark, which is
        // above 100.
        const float dead = kParticleMaxAgePercent;
        // The radius is 0.5, so a centre at 0.2 is 0.3 too deep and ends at 0.5 + 0.3 * bounce:
        // 0.8 for bounce 1, 0.5 for bounce 0. The total speed of -1 becomes +1 or 0, and the
        // animated -0.5 is taken off again, giving 1.5 or 0.5. A loss of 0.25 adds 25 to the age,
        // so 50 becomes 75, while 80 would reach 105 and dies.
        const Case cases[] = {
            {"bounce 1 reflects", 0.2f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 10.0f, 0.8f, 1.0f, 10.0f},
            {"bounce 0 keeps the tangent only", 0.2f, -0.5f, -0.5f, 0.0f, 0.0f, 0.0f, 10.0f, 0.5f, 0.5f, 10.0f},
            {"bounce 1 less the animated part", 0.2f, -0.5f, -0.5f, 1.0f, 0.0f, 0.0f, 10.0f, 0.8f, 1.5f, 10.0f},
            {"a quarter of the life per hit", 0.2f, -1.0f, 0.0f, 1.0f, 0.25f, 0.0f, 50.0f, 0.8f, 1.0f, 75.0f},
            {"the last quarter kills", 0.2f, -1.0f, 0.0f, 1.0f, 0.25f, 0.0f, 80.0f, 0.8f, 1.0f, dead},
            {"too slow dies yet reflects", 0.2f, -1.0f, 0.0f, 1.0f, 0.0f, 2.0f, 10.0f, 0.8f, 1.0f, dead},
            {"moving away within reach still collides", 0.2f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 10.0f, 0.8f, -1.0f, 10.0f},
            {"out of reach", 0.6f, -1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 10.0f, 0.6f, -1.0f, 10.0f},
        };
        for (const Case& c : cases)
        {
            ParticleSystem* system = Make(Vector3f(0.0f, c.y, 0.0f), Vector3f(0.0f, c.vy, 0.0f), Vector3f(0.0f, c.animatedY, 0.0f));
            CollisionModule& m = Module(*system);
            m.planes[0] = Plane("Floor", Vector3f(0.0f, 0.0f, 0.0f));
            m.m_Bounce.SetConstant(c.bounce);
            m.m_EnergyLossOnCollision.SetConstant(c.loss);
            // In the case with a minimum of 2 the speed after the response is 1, so the particle
            // is killed, but its position and velocity are still those of the bounce.
            m.minKillSpeed = c.minKill;
            system->GetParticles().agePercent[0] = c.age;
            Collide(*system);
            const ParticleSystemParticles& p = system->GetParticles();
            EXPECT_NEAR(c.wantY, p.position[1][0], 1e-6f) << c.what;
            EXPECT_NEAR(c.wantVelocityY, p.velocity[1][0], 1e-6f) << c.what;
            EXPECT_NEAR(c.wantAge, p.agePercent[0], 1e-4f) << c.what;
            // Checks both ways: a case that should die is over 100, and one that should live is
            // not.
            EXPECT_EQ(c.wantAge == dead, p.agePercent[0] > 100.0f) << c.what;
        }
    }

    TEST_F(CollisionPlaneTest, ParallelMotionAndUnresolvedSlotsFindNothing)
    {
        // The centre is 0.2 from the floor and so within its reach of 0.5, but the velocity has no
        // part along the normal. Being in reach is not enough for a hit.
        ParticleSystem* system = Make(Vector3f(0.0f, 0.2f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));
        CollisionModule& m = Module(*system);
        m.planes[0] = Plane("Floor", Vector3f(0.0f, 0.0f, 0.0f));
        // A loss of half the life would take the age from 10 to 60, so a hit that left the
        // position alone would still be seen.
        m.m_EnergyLossOnCollision.SetConstant(0.5f);
        Collide(*system);
        EXPECT_EQ(0.2f, system->GetParticles().position[1][0]) << "parallel: no collision";
        EXPECT_EQ(10.0f, system->GetParticles().agePercent[0]);

        // Only unresolved slots: no planes, no draws.
        m.planes[0] = PPtr<Transform>();
        m.planes[3] = PPtr<Transform>();
        // A copy of the whole generator. If its bytes are the same after the pass, no number was
        // drawn.
        const RandomGenerator4 before = m.random;
        // Now the motion is straight towards where the floor was, so the particle would collide if
        // the emptied slot still counted.
        system->GetParticles().velocity[1][0] = -1.0f;
        Collide(*system);
        EXPECT_EQ(0.2f, system->GetParticles().position[1][0]);
        EXPECT_EQ(0, memcmp(&before, &m.random, sizeof(before))) << "no hits, no draws";
    }

    TEST_F(CollisionPlaneTest, TheFirstPlaneInReachWinsAndUnresolvedSlotsAreSkipped)
    {
        // The centre lies on the wall and 0.2 above the floor, moving towards both. Either could
        // answer, so the result tells which one was picked.
        ParticleSystem* system = Make(Vector3f(0.0f, 0.2f, 0.0f), Vector3f(-1.0f, -1.0f, 0.0f));
        CollisionModule& m = Module(*system);
        m.collisionMessages = true;
        // A wall facing +x at x = 0, after an empty slot, then the floor.
        Transform* wall = Plane("Wall", Vector3f(0.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f));
        // Slots 0, 1 and 3 stay empty. The search has to step over them rather than stop at the
        // first gap, and it takes the wall because its slot comes before the floor's.
        m.planes[2] = wall;
        m.planes[4] = Plane("Floor", Vector3f(0.0f, 0.0f, 0.0f));
        Collide(*system);
        const ParticleSystemParticles& p = system->GetParticles();
        EXPECT_NEAR(1.0f, p.velocity[0][0], 1e-5f) << "the wall reflected x";
        EXPECT_NEAR(-1.0f, p.velocity[1][0], 1e-5f) << "the floor was not tested";
        // One event, so the particle collided once in the pass even though two planes were in
        // reach.
        ASSERT_EQ(1u, p.collisionEvents.size());
        EXPECT_EQ(wall->GetInstanceID(), p.collisionEvents[0].colliderInstanceID);
        // A plane has no rigidbody of its own, so the event carries the transform's id in both
        // fields.
        EXPECT_EQ(wall->GetInstanceID(), p.collisionEvents[0].rigidbodyInstanceID);
        EXPECT_NEAR(-1.0f, p.collisionEvents[0].velocity[0], 1e-6f) << "the velocity before the response";
    }

    TEST_F(CollisionPlaneTest, ALocalSystemSeesTheWorldPlaneInItsFrame)
    {
        // The system stands at y = 1: the world floor is at local y = -1.
        ParticleSystem* system = Make(Vector3f(0.0f, -0.8f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
        system->GetReadOnlyState().moveWithTransform = kParticleSimulationLocal;
        ParticleSystemState& state = system->GetState();
        // The two matrices are set by hand and must stay inverse to each other: the planes come
        // into local space through one, and the events go out to world space through the other.
        state.localToWorld.SetTranslate(Vector3f(0.0f, 1.0f, 0.0f));
        state.worldToLocal.SetTranslate(Vector3f(0.0f, -1.0f, 0.0f));
        CollisionModule& m = Module(*system);
        m.planes[0] = Plane("Floor", Vector3f(0.0f, 0.0f, 0.0f));
        m.collisionMessages = true;
        Collide(*system);
        // Local -0.8 is world 0.2, which is 0.3 inside the reach of 0.5. The bounce takes it to
        // world 0.8, and that is -0.2 in local space.
        EXPECT_NEAR(-0.2f, system->GetParticles().position[1][0], 1e-5f);
        ASSERT_EQ(1u, system->GetParticles().collisionEvents.size());
        // The centre at contact is one radius above the floor, world y 0.5. In local space the
        // same point would be -0.5.
        EXPECT_NEAR(0.5f, system->GetParticles().collisionEvents[0].intersection[1], 1e-5f) << "events are in world space";
    }

    TEST_F(CollisionPlaneTest, EveryFourHitsDrawThreeTimes)
    {
        ParticleSystem* system = MakeSystem("Five");
        FillMotionParticles(*system, 5, 10.0f);
        ParticleSystemParticles& p = system->GetParticles();
        for (size_t i = 0; i < 5; ++i)
        {
            p.position[1][i] = 0.2f;
            p.velocity[1][i] = -1.0f;
        }
        system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
        CollisionModule& m = Module(*system);
        m.planes[0] = Plane("Floor", Vector3f(0.0f, 0.0f, 0.0f));
        // A range from 0 to 1 makes the bounce equal to the random number itself, so a position
        // gives away which draw and lane the hit used.
        m.m_Bounce.SetTwoConstants(0.0f, 1.0f);
        m.ResetSeed(77u);
        // Copied after the seed is set, so that drawing from the copy foretells the module's
        // numbers without touching its generator.
        RandomGenerator4 expected = m.random;
        // Five hits round up to two groups of four, and three draws for a group make six. The
        // draws are made in full although the bounce is the one value with a range here.
        float draws[6][4];
        for (auto& d : draws)
            expected.GetFloat(d);
        Collide(*system);
        EXPECT_EQ(0, memcmp(&expected, &m.random, sizeof(expected))) << "two groups of four hits, three draws each";
        // Hit 4 takes lane 0 of the second group's bounce draw.
        const float bounce = draws[3][0];
        EXPECT_NEAR(0.5f + 0.3f * bounce, p.position[1][4], 1e-5f);
    }

    // Hits spread over many hundred particles, with and without events (events keep the hits
    // in one list): the h-th hit in particle order takes lane h % 4 of the (h / 4)-th bounce
    // draw, and the draws stop after the last group of four.
    TEST_F(CollisionPlaneTest, ManyHitsTakeTheirDrawsInParticleOrder)
    {
        const size_t kCount = 1001, kEvery = 7;
        for (const bool messages : {false, true})
        {
            ParticleSystem* system = MakeSystem("Many");
            FillMotionParticles(*system, kCount, 10.0f);
            ParticleSystemParticles& p = system->GetParticles();
            for (size_t i = 0; i < kCount; ++i)
            {
                // Particles 3, 10, 17 and so on sit at 0.2, within the reach of 0.5; the others at
                // 2 are far outside and must not use up a lane.
                p.position[1][i] = i % kEvery == 3 ? 0.2f : 2.0f;
                p.velocity[1][i] = -1.0f;
            }
            system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
            CollisionModule& m = Module(*system);
            m.enabled = true;
            m.collisionMessages = messages;
            m.planes[0] = Plane("Floor", Vector3f(0.0f, 0.0f, 0.0f));
            m.m_Bounce.SetTwoConstants(0.0f, 1.0f);
            m.ResetSeed(91u);
            RandomGenerator4 expected = m.random;
            // The hits run from particle 3 to 997 in steps of 7, which is 143, and (1001 + 7 - 4)
            // / 7 gives the same. They need 36 groups, the last with three hits in it.
            const size_t hitCount = (kCount + kEvery - 4) / kEvery;
            std::vector<float> bounces;
            for (size_t group = 0; group < (hitCount + 3) / 4; ++group)
            {
                float draw[3][4];
                for (auto& d : draw)
                    expected.GetFloat(d);
                // The bounce is the first of a group's three draws. Appending its four lanes group
                // by group makes bounces[h] the number for hit h.
                bounces.insert(bounces.end(), draw[0], draw[0] + 4);
            }
            Collide(*system);
            // The generator must stand exactly where 36 groups leave it. One draw more or fewer
            // would shift the random numbers of later passes.
            EXPECT_EQ(0, memcmp(&expected, &m.random, sizeof(expected))) << "messages " << messages;
            size_t hit = 0;
            for (size_t i = 0; i < kCount; ++i)
            {
                if (i % kEvery != 3)
                {
                    // Compared without a tolerance: a particle that hits nothing must not be
                    // rewritten even by a rounding error.
                    ASSERT_EQ(2.0f, p.position[1][i]) << i;
                    continue;
                }
                ASSERT_NEAR(0.5f + 0.3f * bounces[hit], p.position[1][i], 1e-5f) << "particle " << i << ", messages " << messages;
                ++hit;
            }
            // Confirms that the loop met as many hits as the formula predicted, so the bounce
            // numbers and the particles were matched over the full range.
            EXPECT_EQ(hitCount, hit);
            EXPECT_EQ(messages ? hitCount : 0u, p.collisionEvents.size());
        }
    }

    // One to six walls of a box, sizes on one axis or three, and a pass that starts inside a
    // group of four: a particle within some wall's reach (moving not parallel to it) is
    // answered by the first such wall in the list, with bounce 1 and no dampen: its position
    // mirrored to p - 2 (n.p + d - r) n and its velocity to v - 2 (v.n) n; every other particle,
    // and every particle before the pass, keeps its values.
    TEST_F(CollisionPlaneTest, EveryPlaneCountAndSizeKindAnswersTheFirstPlaneInReach)
    {
        struct Wall
        {
            Vector3f position;
            Quaternionf rotation;
            Vector3f normal;  // the rotation's up axis
        };
        // The sine and cosine of 45 degrees, which make a quaternion with it a quarter turn about
        // one axis.
        const float kHalf = 0.70710678f;
        // The walls enclose a box of 20 by 10 by 20 with all normals pointing inwards. Their order
        // matters, since near an edge or a corner the earlier wall in the list has to answer.
        const Wall walls[CollisionModule::kMaxPlanes] = {
            {Vector3f(0, 0, 0), Quaternionf::identity, Vector3f(0, 1, 0)},
            {Vector3f(0, 0, 0), Quaternionf(0, 0, -kHalf, kHalf), Vector3f(1, 0, 0)},
            {Vector3f(0, 10, 0), Quaternionf(1, 0, 0, 0), Vector3f(0, -1, 0)},
            {Vector3f(20, 0, 0), Quaternionf(0, 0, kHalf, kHalf), Vector3f(-1, 0, 0)},
            {Vector3f(0, 0, 0), Quaternionf(kHalf, 0, 0, kHalf), Vector3f(0, 0, 1)},
            {Vector3f(0, 0, 20), Quaternionf(-kHalf, 0, 0, kHalf), Vector3f(0, 0, -1)},
        };
        // The pass starts in the middle of group 4 to 7, so lanes 4 and 5 must come out unchanged.
        // 2001 is one more than a multiple of four, so the last group has a single particle in it.
        const size_t kCount = 2001, kFrom = 6;
        for (size_t planeCount = 1; planeCount <= (size_t)CollisionModule::kMaxPlanes; ++planeCount)
            for (const bool size3D : {false, true})
            {
                SCOPED_TRACE(testing::Message() << planeCount << " planes, 3D size " << size3D);
                ParticleSystem* system = MakeSystem("Box");
                FillMotionParticles(*system, kCount, 10.0f);
                ParticleSystemParticles& p = system->GetParticles();
                if (size3D)
                    p.Enable3DSize();
                for (size_t i = 0; i < kCount; ++i)
                {
                    // Positions on a lattice from 0.15 to 19.95 (0.1 to 9.7 in y), off every reach edge.
                    p.position[0][i] = 0.15f + 0.6f * (float)(i % 34);
                    p.position[1][i] = 0.1f + 0.6f * (float)((i / 3) % 17);
                    p.position[2][i] = 0.15f + 0.6f * (float)((i * 7) % 34);
                    // With the animated 0.125 the total x is never zero, so the parallel case does
                    // not arise at the x walls. It does at the floor and the ceiling, where each
                    // eleventh particle has no y velocity.
                    p.velocity[0][i] = (float)((int)(i % 5) - 2);
                    p.velocity[1][i] = i % 11 == 0 ? 0.0f : (float)((int)(i % 3) - 1) - 0.5f;
                    p.velocity[2][i] = 0.25f * (float)((int)(i % 7) - 3) + 0.0625f;  // never along a side wall
                    p.animatedVelocity[0][i] = 0.125f;
                    p.size[0][i] = 0.5f + 0.25f * (float)(i % 4);
                    if (size3D)
                    {
                        // The three sizes take the base-four digits of i, so 64 particles in a row
                        // go through all combinations of the four sizes.
                        p.size[1][i] = 0.5f + 0.25f * (float)((i / 4) % 4);
                        p.size[2][i] = 0.5f + 0.25f * (float)((i / 16) % 4);
                    }
                }
                // Taken before the pass, which changes the arrays in place. Entries 0 to 2 are the
                // position axes and 3 to 5 the velocity axes.
                const std::vector<float> before[] = {
                    std::vector<float>(p.position[0].begin(), p.position[0].end()), std::vector<float>(p.position[1].begin(), p.position[1].end()),
                    std::vector<float>(p.position[2].begin(), p.position[2].end()), std::vector<float>(p.velocity[0].begin(), p.velocity[0].end()),
                    std::vector<float>(p.velocity[1].begin(), p.velocity[1].end()), std::vector<float>(p.velocity[2].begin(), p.velocity[2].end())};
                system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
                CollisionModule& m = Module(*system);
                m.enabled = true;
                for (size_t k = 0; k < planeCount; ++k)
                    m.planes[k] = Plane("Wall", walls[k].position, walls[k].rotation);

                // The pass is built here because Collide starts at particle 0. The step that
                // converts the planes is left out, as a world system uses world planes as they
                // are.
                ParticleSystemUpdateData data(*system);
                m.PrepareUpdate(data);
                const float lanes[4] = {0.02f, 0.02f, 0.02f, 0.02f};
                m.Update(ParticleModulePass{data, p, kFrom, kCount, lanes});
                data.ReleaseUpdateContext();

                size_t hits = 0;
                for (size_t i = 0; i < kCount; ++i)
                {
                    const Vector3f position(before[0][i], before[1][i], before[2][i]);
                    // The expected answer is worked out from the total velocity, so the animated
                    // 0.125 is added to the stored x.
                    const Vector3f v(before[3][i] + 0.125f, before[4][i], before[5][i]);
                    float size = p.size[0][i];
                    // The largest axis decides the radius. Sizes 0.5, 1.25 and 0.75 give 0.625,
                    // not a radius per axis.
                    if (size3D)
                        size = std::max(size, std::max(p.size[1][i], p.size[2][i]));
                    const float r = 0.5f * size;
                    int first = -1;
                    // The loop ends at the first wall that fits. For particles before kFrom it
                    // does not start, so they fall into the unchanged branch below.
                    for (size_t k = 0; k < planeCount && first < 0 && i >= kFrom; ++k)
                    {
                        const Vector3f& n = walls[k].normal;
                        const float dist = Dot(n, position - walls[k].position);
                        // Guards the test itself. A particle right at the edge could be in reach
                        // here and out of reach in the module because of rounding, and the
                        // comparison would then mean nothing.
                        ASSERT_GT(fabsf(dist - r), 1e-3f) << "the lattice keeps off the reach edges, particle " << i;
                        if (dist <= r && Dot(n, v) != 0.0f)
                            first = (int)k;
                    }
                    if (first < 0)
                    {
                        for (int a = 0; a < 3; ++a)
                        {
                            // Exact equality again, for particles without a wall in reach as well
                            // as for the six before the pass.
                            ASSERT_EQ(before[a][i], p.position[a][i]) << "particle " << i;
                            ASSERT_EQ(before[3 + a][i], p.velocity[a][i]) << "particle " << i;
                        }
                        ASSERT_EQ(10.0f, p.agePercent[i]) << "particle " << i;
                        continue;
                    }
                    ++hits;
                    const Vector3f& n = walls[first].normal;
                    const float dist = Dot(n, position - walls[first].position);
                    // Mirrors the centre at the plane moved out by one radius. At distance 0.1
                    // with radius 0.25 it moves by 2 * 0.15 = 0.3 along the normal and ends at
                    // 0.4, as far outside the reach as it was inside.
                    const Vector3f wantPosition = position - n * (2.0f * (dist - r));
                    // The reflection is done on the total velocity. The animated part is taken off
                    // at the end because the buffer stores the velocity without it.
                    const Vector3f wantVelocity = v - n * (2.0f * Dot(v, n)) - Vector3f(0.125f, 0.0f, 0.0f);
                    for (int a = 0; a < 3; ++a)
                    {
                        ASSERT_NEAR(wantPosition[a], p.position[a][i], 1e-4f) << "particle " << i << " wall " << first;
                        ASSERT_NEAR(wantVelocity[a], p.velocity[a][i], 1e-4f) << "particle " << i << " wall " << first;
                    }
                }
                EXPECT_LT(64u, hits) << "more hits than the module answers at once";
                // Twelve rounds make a system of 2001 particles apiece, so it is destroyed here
                // rather than kept until the test ends.
                DestroyObjectImmediate(&system->GetGameObject());
            }
    }

    TEST_F(CollisionPlaneTest, MessagesGoOncePerColliderToBothObjects)
    {
        CollisionMessageRecorder::s_Arrivals.clear();
        CollisionMessageRecorder::s_Restricted.clear();
        // The particle rests and no pass is run. The events are put in by hand, so the test looks
        // at the delivery alone.
        ParticleSystem* system = Make(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        AddComponent(system->GetGameObject(), TypeOf<CollisionMessageRecorder>());
        Transform* a = Plane("A", Vector3f(0.0f, 0.0f, 0.0f));
        Transform* b = Plane("B", Vector3f(0.0f, 0.0f, 0.0f));
        AddComponent(a->GetGameObject(), TypeOf<CollisionMessageRecorder>());
        AddComponent(b->GetGameObject(), TypeOf<CollisionMessageRecorder>());
        Module(*system).collisionMessages = true;
        ParticleSystemParticles& p = system->GetParticles();
        // Plane A gets two events and B one, to show that the messages are counted by collider and
        // not by event.
        for (Transform* t : {a, a, b})
        {
            ParticleCollisionEvent e = {};
            e.colliderInstanceID = e.rigidbodyInstanceID = t->GetInstanceID();
            p.collisionEvents.push_back(e);
        }
        ParticleCollisionEvent missing = {};
        // An id that belongs to no object in this test. Its event must be dropped without a
        // message and without disturbing the others.
        missing.colliderInstanceID = missing.rigidbodyInstanceID = 0x7FFFFFF0;
        p.collisionEvents.push_back(missing);
        // This is the step that turns the recorded events into messages.
        system->FinishUpdate();
        GameObject* self = &system->GetGameObject();
        // Two colliders give four messages. In each pair the system's object is told first and the
        // collider's object second, and the pairs follow the order of the events.
        const std::vector<std::pair<GameObject*, GameObject*>> expected = {
            {self, &a->GetGameObject()}, {&a->GetGameObject(), self}, {self, &b->GetGameObject()}, {&b->GetGameObject(), self}};
        EXPECT_EQ(expected, CollisionMessageRecorder::s_Arrivals);
        for (bool restricted : CollisionMessageRecorder::s_Restricted)
            EXPECT_TRUE(restricted);
    }

    TEST_F(CollisionPlaneTest, PlayedFramesKeepParticlesAboveTheFloorAndMessageTheScripts)
    {
        CollisionMessageRecorder::s_Arrivals.clear();
        ParticleSystem* system = MakeSystem("Falling", Vector3f(0.0f, 2.0f, 0.0f));
        AddComponent(system->GetGameObject(), TypeOf<CollisionMessageRecorder>());
        ParticleSystemModules& m = system->GetModules();
        system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
        m.initial.startSpeed.SetConstant(0.0f);
        m.initial.startLifetime.SetConstant(10.0f);
        // Size 0.2 gives the radius 0.1 that the final height check uses.
        m.initial.startSize.SetConstant(0.2f);
        // Without a shape and with no start speed the particles start at the system's position, 2
        // above the floor, and the force is what moves them down.
        m.shape.enabled = false;
        m.emission.rateOverTime.SetConstant(20.0f);
        m.force.enabled = true;
        m.force.y.SetConstant(-20.0f);
        Transform* floor = Plane("Floor", Vector3f(0.0f, 0.0f, 0.0f));
        m.collision.enabled = true;
        m.collision.planes[0] = floor;
        // With no bounce a particle stays at one radius above the floor instead of jumping, so the
        // height check can be tight.
        m.collision.m_Bounce.SetConstant(0.0f);
        m.collision.collisionMessages = true;
        // The system is put under the manager for the frames below and taken out again at the end,
        // so it does not stay there after this test.
        system->AddToManager();
        system->Play(true);
        for (int frame = 0; frame < 90; ++frame)
            Frame();
        const ParticleSystemParticles& p = system->GetParticles();
        // Without this the loop below would pass on an empty buffer.
        ASSERT_GT(p.GetParticleCount(), 10u);
        for (size_t i = 0; i < p.GetParticleCount(); ++i)
            EXPECT_GE(p.position[1][i], 0.1f - 1e-3f) << "rests on the floor at one radius";
        ASSERT_FALSE(CollisionMessageRecorder::s_Arrivals.empty());
        // As in the test with events put in by hand, the system's own object hears first, and the
        // object it is told about is the floor's.
        EXPECT_EQ(&system->GetGameObject(), CollisionMessageRecorder::s_Arrivals[0].first);
        EXPECT_EQ(&floor->GetGameObject(), CollisionMessageRecorder::s_Arrivals[0].second);
        system->Stop(false);
        system->RemoveFromManager();
    }

    // Stored data of an older version: the fields up to the curves as floats.
    struct CollisionVersion1
    {
        bool enabled = true;
        int32_t type = 0, collisionMode = 0;
        // Single floats in this version, where the current module has curves.
        float dampen = 0.3f, bounce = 0.5f, energyLossOnCollision = 0.125f;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Marks the written data as version 1, which makes the module convert when it reads
            // them.
            transfer.SetVersion(1);
            transfer.Transfer(enabled, "enabled");
            // The bool takes one byte, so the stream is aligned before the integers that follow.
            transfer.Align();
            transfer.Transfer(type, "type");
            transfer.Transfer(collisionMode, "collisionMode");
            transfer.Transfer(dampen, "dampen");
            transfer.Transfer(bounce, "bounce");
            transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
        }
        // The same type name as the module's, so the data are taken for a stored collision module.
        static const char* GetTypeString() { return "CollisionModule"; }
    };
    struct CollisionVersion2
    {
        bool enabled = true;
        int32_t type = 1, collisionMode = 0;
        float radiusScale = 1.0f;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Version 2 is written with the radius scale and without the dampen, bounce and loss,
            // since the conversion under test is about the radius scale.
            transfer.SetVersion(2);
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            transfer.Transfer(type, "type");
            transfer.Transfer(collisionMode, "collisionMode");
            transfer.Transfer(radiusScale, "radiusScale");
        }
        static const char* GetTypeString() { return "CollisionModule"; }
    };

    TEST(ParticleCollisionStoredForm, FieldsRoundTripAndOlderDataConverts)
    {
        CollisionModule m;
        // The six planes are stored as separate named fields rather than as an array. Names and
        // order are part of the stored form.
        EXPECT_EQ((std::vector<std::string>{"enabled", "type", "collisionMode", "plane0", "plane1", "plane2", "plane3", "plane4",
                                            "plane5", "m_Dampen", "m_Bounce", "m_EnergyLossOnCollision", "minKillSpeed",
                                            "maxKillSpeed", "radiusScale", "collidesWith", "maxCollisionShapes", "quality",
                                            "voxelSize", "collisionMessages", "collidesWithDynamic", "interiorCollisions"}),
                  StoredFieldNames(m));
        m.enabled = true;
        m.type = CollisionModule::kCollisionWorld;
        m.m_Bounce.SetTwoConstants(0.5f, 1.5f);
        m.collidesWith = BitField(0x00F0u);
        // These values are changed before the round trip so that a field which a reader loses or
        // misplaces alters the bytes.
        m.quality = 2;
        m.voxelSize = 0.25f;
        m.interiorCollisions = false;
        ExpectEveryReaderKeepsTheBytes(m, "collision");

        CollisionModule one;
        CollisionVersion1 v1;
        ConvertFrom(v1, one);
        // The old single values must arrive as constant curves with the same number, not just as a
        // matching scalar in some other mode.
        EXPECT_FLOAT_EQ(0.3f, one.m_Dampen.GetScalar());
        EXPECT_FLOAT_EQ(0.5f, one.m_Bounce.GetScalar());
        EXPECT_FLOAT_EQ(0.125f, one.m_EnergyLossOnCollision.GetScalar());
        EXPECT_EQ(kMinMaxCurveConstant, one.m_Dampen.GetMode());
        EXPECT_EQ(1.0f, one.radiusScale) << "planes keep their radius";

        struct Case
        {
            int32_t type, mode;
            float want;
        };
        // The stored radius scale is 1 in all three cases. It comes out as 0.01 just for type 1
        // with mode 0; another mode or the plane type leaves it at 1.
        for (const Case& c : {Case{1, 0, 0.01f}, Case{1, 1, 1.0f}, Case{0, 0, 1.0f}})
        {
            CollisionModule two;
            CollisionVersion2 v2;
            v2.type = c.type;
            v2.collisionMode = c.mode;
            ConvertFrom(v2, two);
            EXPECT_EQ(c.want, two.radiusScale) << c.type << " " << c.mode;
        }
        CollisionModule current;
        current.type = 1;
        // The source is of the world type with a radius scale of 1, much like the first version 2
        // case, but as current data it must not be turned into 0.01.
        ConvertFrom(m, current);
        EXPECT_EQ(1.0f, current.radiusScale) << "version 3 is read as it stands";
    }

    TEST(ParticleCollisionStoredForm, TheConsistencyCheck)
    {
        CollisionModule m;
        // Below the smallest radius scale the check allows, so it is raised to 0.01 rather than to
        // 0.
        m.radiusScale = 0.001f;
        // The maximum is first raised from -1 to 0 and the minimum of 3 is then cut down to it.
        // Cutting the minimum to the raw maximum would leave -1.
        m.maxKillSpeed = -1.0f;
        m.minKillSpeed = 3.0f;
        m.maxCollisionShapes = -5;
        m.m_Dampen.SetConstant(2.0f);
        m.m_Bounce.SetConstant(-1.0f);
        m.m_EnergyLossOnCollision.SetConstant(7.0f);
        // This and the quality pass through the check unchanged, so code that uses them has to
        // cope with odd values. GetEffectiveQuality turns the 9 into Low.
        m.voxelSize = 0.0f;
        m.quality = 9;
        m.CheckConsistency();
        EXPECT_EQ(0.01f, m.radiusScale);
        EXPECT_EQ(0.0f, m.maxKillSpeed);
        EXPECT_EQ(0.0f, m.minKillSpeed);
        EXPECT_EQ(0, m.maxCollisionShapes);
        EXPECT_EQ(1.0f, m.m_Dampen.GetScalar());
        EXPECT_EQ(0.0f, m.m_Bounce.GetScalar());
        EXPECT_EQ(1.0f, m.m_EnergyLossOnCollision.GetScalar());
        EXPECT_EQ(0.0f, m.voxelSize) << "not clamped";
        EXPECT_EQ(9, m.quality) << "not clamped";
        EXPECT_EQ(CollisionModule::kCollisionQualityLow, m.GetEffectiveQuality());
    }

    TEST_F(CollisionPlaneTest, TheNineProperties)
    {
        ParticleSystem* system = MakeSystem("Bound");
        CollisionModulePropertyBindings bindings;
        ParticlePropertyTable table(kMemDefault);
        bindings.RegisterProperties(table);
        ASSERT_EQ(9u, table.size());
        // The indices used below are positions in this table, so its order must match the one in
        // the setter and the getter.
        EXPECT_EQ(ParticlePropertyHash("CollisionModule.m_EnergyLossOnCollision.scalar"), table[3].hash);
        EXPECT_EQ(ParticlePropertyHash("CollisionModule.radiusScale"), table[8].hash);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(i == 0 || i == 7 ? ::TypeOf<bool>() : ::TypeOf<float>(), table[i].valueType) << i;
        CollisionModule& m = Module(*system);
        // A float stands in for the flag: 0 switches it off, and reading it back gives 0.
        bindings.SetFloatValue(*system, 6, 0.0f);
        EXPECT_FALSE(m.collidesWithDynamic);
        EXPECT_EQ(0.0f, bindings.GetFloatValue(*system, 6));
        // The consistency check would raise this to 0.01. The binding does not run it, so an
        // animated value reaches the module as it is.
        bindings.SetFloatValue(*system, 8, 0.001f);
        EXPECT_EQ(0.001f, m.radiusScale) << "no clamp";
        bindings.SetFloatValue(*system, 2, 0.25f);
        EXPECT_EQ(0.25f, m.m_Bounce.GetScalar());
        // One past the ninth property, so the read gives 0.
        EXPECT_EQ(0.0f, bindings.GetFloatValue(*system, 9));
    }

    // [SECTION] World collisions against real colliders
    class CollisionWorldTest : public CollisionTestBase<ParticlePhysicsFixture>
    {
    protected:
        // n particles of radius 0.1 on the world module.
        ParticleSystem* MakeWorld(size_t n, int32_t quality)
        {
            ParticleSystem* system = MakeSystem("World");
            FillMotionParticles(*system, n, 10.0f);
            system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
            CollisionModule& m = Module(*system);
            m.enabled = true;
            m.type = CollisionModule::kCollisionWorld;
            m.quality = quality;
            // The radius is half the size times this scale: 0.5 * 1 * 0.2 = 0.1.
            m.radiusScale = 0.2f;
            return system;
        }
        void Place(ParticleSystem& system, size_t i, const Vector3f& position, const Vector3f& velocity)
        {
            ParticleSystemParticles& p = system.GetParticles();
            for (int a = 0; a < 3; ++a)
            {
                // The animated velocity is left as it was, so a test can place a particle again
                // between passes.
                p.position[a][i] = position[a];
                p.velocity[a][i] = velocity[a];
            }
        }
        // One pass with the frame's budget.
        void CollideWithBudget(ParticleSystem& system, int64_t budget)
        {
            // Set anew before each pass, because the pass uses the budget up and writes back what
            // is left.
            system.GetState().collisionQueries = budget;
            this->Collide(system);
        }
    };

    TEST_F(CollisionWorldTest, FullQualityBouncesOffTheFloorAndRecordsTheCollider)
    {
        // Centred at -0.5 with a height of 1, so its upper face is at y = 0.
        BoxCollider* floor = Box("Floor", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(10.0f, 1.0f, 10.0f));
        ParticleSystem* system = MakeWorld(1, CollisionModule::kCollisionQualityHigh);
        Module(*system).collisionMessages = true;
        // Moved from y 0.15 to 0.05 in this step: the sphere of radius 0.1 touches at y 0.1.
        Place(*system, 0, Vector3f(0.0f, 0.05f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f));
        // A budget of 4 covers the one particle. The centre at 0.05 is 0.05 past the contact
        // height of 0.1 and is mirrored to 0.15, while the velocity turns from -5 to 5.
        CollideWithBudget(*system, 4);
        const ParticleSystemParticles& p = system->GetParticles();
        EXPECT_NEAR(0.15f, p.position[1][0], 1e-4f);
        EXPECT_NEAR(5.0f, p.velocity[1][0], 1e-4f);
        ASSERT_EQ(1u, p.collisionEvents.size());
        EXPECT_EQ(floor->GetInstanceID(), p.collisionEvents[0].colliderInstanceID);
        EXPECT_EQ(floor->GetInstanceID(), p.collisionEvents[0].rigidbodyInstanceID);
        EXPECT_EQ(nullptr, Module(*system).GetCache()) << "High needs no cache";

        // Nothing on the floor's layer: no hit.
        Module(*system).collidesWith = BitField(0u);
        Place(*system, 0, Vector3f(0.0f, 0.05f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f));
        CollideWithBudget(*system, 4);
        EXPECT_EQ(0.05f, p.position[1][0]);
    }

    TEST_F(CollisionWorldTest, TheQueryWindowWalksThroughTheParticlesFrameByFrame)
    {
        for (int32_t quality : {CollisionModule::kCollisionQualityMedium, CollisionModule::kCollisionQualityLow})
        {
            ParticleSystem* system = MakeWorld(10, quality);
            ParticleSystemState& state = system->GetState();
            struct Frame
            {
                int64_t budget;
                // The start is stored as it stands after the frame, so it can lie past the
                // particle count, as 12 does with 10 particles. The next frame that has a budget
                // then begins at 0 again.
                uint64_t wantNext;
                int64_t wantLeft;
            };
            // 10 particles, 4 a frame: [0, 4), [4, 8), [8, 10) with 2 left over (rounded up to
            // 4), then from the start again; no budget stays put; 6 finish the rest.
            const Frame frames[] = {{4, 4, 0}, {4, 8, 0}, {4, 12, 4}, {4, 4, 0}, {0, 4, 0}, {6, 10, 0}, {4, 4, 0}};
            // One system runs through all the frames, since each expected start depends on where
            // the frame before it stopped.
            for (const Frame& f : frames)
            {
                // Overwrites what the last frame left, so the 4 queries saved in the third frame
                // are not added to the fourth.
                CollideWithBudget(*system, f.budget);
                EXPECT_EQ(f.wantNext, state.collisionQueryStart) << quality << " budget " << f.budget;
                EXPECT_EQ(f.wantLeft, state.collisionQueries) << quality;
                // What is left stays a multiple of four, to match the groups the particles are
                // handled in.
                EXPECT_EQ(0, state.collisionQueries % 4);
            }
            EXPECT_NE(nullptr, Module(*system).GetCache());
        }
    }

    TEST_F(CollisionWorldTest, OneCacheEntryServesACellAndADirection)
    {
        // The two boxes have their inner faces at x = 1.5 and x = -1.5.
        Box("East", Vector3f(2.0f, 0.0f, 0.0f), Vector3f(1.0f, 4.0f, 4.0f));
        Box("West", Vector3f(-2.0f, 0.0f, 0.0f), Vector3f(1.0f, 4.0f, 4.0f));
        ParticleSystem* system = MakeWorld(3, CollisionModule::kCollisionQualityMedium);
        CollisionModule& m = Module(*system);
        // Cell 0 of voxel 0.5; two move mainly +x, one mainly -x. The rays reach 2 units.
        Place(*system, 0, Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1.0f, 0.2f, 0.0f));
        Place(*system, 1, Vector3f(0.2f, 0.3f, 0.2f), Vector3f(2.0f, -0.5f, 0.1f));
        // In the same cell as the other two but going the opposite way. Without the direction in
        // the key it would share their entry and be answered with the east wall.
        Place(*system, 2, Vector3f(0.3f, 0.2f, 0.3f), Vector3f(-1.0f, 0.0f, 0.3f));
        CollideWithBudget(*system, 4);
        ASSERT_NE(nullptr, m.GetCache());
        // Three particles but two entries: one for +x, shared by the first two, and one for -x.
        EXPECT_EQ(2u, m.GetCache()->GetEntryCount());
        Vector3f normal, point;
        int32_t collider = 0, body = 0;
        // Neither the point nor the direction is that of a particle. The cell and the main
        // direction are enough to find the entry, given the same voxel size of 0.5.
        ASSERT_TRUE(m.GetCache()->Lookup(Vector3f(0.4f, 0.4f, 0.4f), Vector3f(-1.0f, 0.0f, 0.0f), normal, point, collider, body, 0.5f));
        EXPECT_NEAR(1.0f, normal.x, 1e-5f) << "the west wall's face";
        // The cached point is the centre of the sphere at contact, one radius of 0.1 in front of
        // the face, and not the point on the wall.
        EXPECT_NEAR(-1.5f + 0.1f, point.x, 1e-3f);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(10.0f, system->GetParticles().agePercent[i]) << "far from the walls: no response";
    }

    TEST_F(CollisionWorldTest, AParticleOutsideTheWindowIsAnsweredFromTheCache)
    {
        BoxCollider* wall = Box("East", Vector3f(2.0f, 0.0f, 0.0f), Vector3f(1.0f, 4.0f, 4.0f));
        ParticleSystem* system = MakeWorld(1, CollisionModule::kCollisionQualityLow);
        Module(*system).collisionMessages = true;
        // Queried in cell 2: the hit lies at x 1.4 (one radius off the face at 1.5).
        Place(*system, 0, Vector3f(1.1f, 0.1f, 0.1f), Vector3f(1.0f, 0.0f, 0.0f));
        CollideWithBudget(*system, 4);
        EXPECT_EQ(1u, Module(*system).GetCache()->GetEntryCount());
        EXPECT_EQ(1.1f, system->GetParticles().position[0][0]) << "the cached hit lies beyond this step";
        // No budget: answered from the cache while it crosses the face in this step.
        Place(*system, 0, Vector3f(1.45f, 0.1f, 0.1f), Vector3f(10.0f, 0.0f, 0.0f));
        CollideWithBudget(*system, 0);
        const ParticleSystemParticles& p = system->GetParticles();
        EXPECT_NEAR(1.35f, p.position[0][0], 1e-4f);
        EXPECT_NEAR(-10.0f, p.velocity[0][0], 1e-4f);
        ASSERT_EQ(1u, p.collisionEvents.size());
        // The entry stores the collider as well, so an event can name the wall without a new
        // query.
        EXPECT_EQ(wall->GetInstanceID(), p.collisionEvents[0].colliderInstanceID);
    }

    TEST_F(CollisionWorldTest, AZeroVoxelSizeAndAMissingModuleDoNoHarm)
    {
        Box("Floor", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(10.0f, 1.0f, 10.0f));
        ParticleSystem* system = MakeWorld(4, CollisionModule::kCollisionQualityMedium);
        // A cell number is a position divided by the voxel size, so zero needs a lower limit at
        // the point of use. With the limit of 1e-4 a z of 1e9 still gives about 1e13, a finite
        // number but far above the range of a 32-bit integer.
        Module(*system).voxelSize = 0.0f;
        for (size_t i = 0; i < 4; ++i)
            Place(*system, i, Vector3f(0.3f * (float)i, 0.05f, 1e9f * (float)i), Vector3f(0.0f, -5.0f, 0.0f));
        CollideWithBudget(*system, 4);
        // The key's cell stays finite (a floor of 1e-4) and so does every particle.
        EXPECT_LE(Module(*system).GetCache()->GetEntryCount(), 4u);
        // The results themselves are not fixed for such input; what has to hold is that position
        // and velocity do not become NaN or infinite.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_TRUE(isfinite(system->GetParticles().position[1][i]) && isfinite(system->GetParticles().velocity[1][i]));
        Module(*system).type = CollisionModule::kCollisionWorld;
        // High quality works without the cache, so an answer stored by the pass above cannot stand
        // in for the missing physics.
        Module(*system).quality = CollisionModule::kCollisionQualityHigh;

        // The interface is global, so it is put back right after the pass, before the result is
        // looked at, and later tests find it again.
        IRaycast* raycast = GetIRaycast();
        SetIRaycast(nullptr);
        Place(*system, 0, Vector3f(0.0f, 0.05f, 0.0f), Vector3f(0.0f, -5.0f, 0.0f));
        CollideWithBudget(*system, 4);
        SetIRaycast(raycast);
        // Position and direction are those of a particle about to bounce off the floor, so an
        // unchanged velocity shows that no query was answered.
        EXPECT_EQ(-5.0f, system->GetParticles().velocity[1][0]) << "no physics, no hits";
    }

    TEST_F(CollisionWorldTest, TheTwoDimensionalWorldBouncesTooAndWithoutItNothing)
    {
        // Centred at x = 5 with a width of 1, so the face towards the particle is at 4.5.
        BoxCollider2D* wall = Box2D("Wall", Vector3f(5.0f, 0.0f, 0.0f), Vector2f(1.0f, 4.0f));
        ParticleSystem* system = MakeWorld(1, CollisionModule::kCollisionQualityHigh);
        CollisionModule& m = Module(*system);
        // Sends the queries to the 2D physics; the rest of the setup is the same as for the 3D
        // tests.
        m.collisionMode = CollisionModule::kCollision2D;
        m.collisionMessages = true;
        // From x 4.2 to 4.45 in this step: the sphere of radius 0.1 touches the face at 4.5.
        Place(*system, 0, Vector3f(4.45f, 0.0f, 0.0f), Vector3f(12.5f, 0.0f, 0.0f));
        CollideWithBudget(*system, 4);
        const ParticleSystemParticles& p = system->GetParticles();
        EXPECT_NEAR(-12.5f, p.velocity[0][0], 1e-3f);
        // The contact is at x = 4.4, and a mirrored 4.45 would be near 4.35. The check asks just
        // that the particle is back on its own side of the contact.
        EXPECT_LT(p.position[0][0], 4.4f);
        ASSERT_EQ(1u, p.collisionEvents.size());
        EXPECT_EQ(wall->GetInstanceID(), p.collisionEvents[0].colliderInstanceID);

        IPhysics2D* physics2D = GetIPhysics2D();
        SetIPhysics2D(nullptr);
        // The bounce changed the particle, so it is placed again. The pass then differs from the
        // first one in the missing 2D physics alone.
        Place(*system, 0, Vector3f(4.45f, 0.0f, 0.0f), Vector3f(12.5f, 0.0f, 0.0f));
        CollideWithBudget(*system, 4);
        SetIPhysics2D(physics2D);
        EXPECT_EQ(12.5f, p.velocity[0][0]) << "no 2D physics, no hits";
    }
}

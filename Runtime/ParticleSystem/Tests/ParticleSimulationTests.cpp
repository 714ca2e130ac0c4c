// One update of a system and the per-frame flow: time scaling, the sub-steps a frame and a
// backlog are cut into, ageing to the exact lifetime, trails that outlive their particle, the
// end of a single cycle, and the emitter velocity (first update, world space, 2D bodies).

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include <algorithm>
#include <vector>

#include "Runtime/Core/Startup/IPhysics2D.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace particle_simulation_tests
{
    using particletest::LogCapture;
    using particletest::ParticleFixture;

    // Vertical acceleration that a gravity modifier of 1 gives in these tests. The expected
    // velocities and drops are computed from it, so it has to equal the gravity the simulation
    // applies.
    constexpr float kGravity = -9.81f;

    // The drop of a body at rest after semi-implicit steps (velocity first, then position).
    float DropAfter(const std::vector<float>& steps)
    {
        float v = 0.0f, y = 0.0f;
        for (float c : steps)
        {
            v += kGravity * c;
            y += v * c;
        }
        return y;
    }

    // Steps of big while more than 5 s of the total are left (at least count of them), then
    // steps of small while the rest holds one.
    std::vector<float> Steps(int count, float big, float total, float small)
    {
        std::vector<float> steps;
        float rest = total;
        // With count 7, big 1 and total 12, seven steps leave exactly 5 and the loop ends. Count
        // is a minimum, because float rounding can leave the rest just above 5: 7 less ten times
        // 0.2f is about 5.000002, so an eleventh step follows.
        while ((int)steps.size() < count || rest > 5.0f)
        {
            steps.push_back(big);
            rest -= big;
        }
        // What is left over is shorter than one small step and is dropped here, as the simulation
        // keeps such a remainder for later instead of stepping it.
        while (rest >= small)
        {
            steps.push_back(small);
            rest -= small;
        }
        return steps;
    }

    class ParticleSimulationTest : public ParticleFixture
    {
    protected:
        // A playing system that emits nothing, with gravity, and one particle at rest.
        ParticleSystem* FallingParticle(float length = 5.0f)
        {
            ParticleSystem* system = MakeSystem("Falling");
            system->GetModules().emission.enabled = false;
            system->GetModules().initial.gravityModifier.SetConstant(1.0f);
            system->GetReadOnlyState().lengthInSec = length;
            system->Play(true);
            // A lifetime of 100 s is far beyond the longest backlog of 12 s, so the particle is
            // still in slot 0 when its position is checked.
            AddParticle(*system, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 100.0f);
            return system;
        }

        LogCapture m_Log;  // the one-time warning about gravity without a physics module
    };

    // A frame of 0.1 s scaled by 0 adds no time, so nothing may pile up to be worked off later.
    // The clock stays at 0 and nothing is emitted, yet the system counts as playing and keeps its
    // place in the update list.
    TEST_F(ParticleSimulationTest, ZeroSimulationSpeedBanksNothingAndStaysListed)
    {
        ParticleSystem* system = MakeSystem("Frozen");
        system->SetSimulationSpeed(0.0f);
        system->Play(true);
        for (int i = 0; i < 5; ++i)
            Frame(0.1);
        EXPECT_EQ(0.0f, system->GetState().accumulatedDt);
        EXPECT_EQ(0.0f, system->GetState().t);
        EXPECT_EQ(0u, system->GetParticleCount());
        EXPECT_TRUE(IsListed(*system));
        EXPECT_TRUE(system->IsPlaying());
    }

    // 0.1 s over a maximum of 0.03 s is 3.3, rounded up to four steps of 0.025 s. Three full steps
    // and a rest of 0.01 s would drop about 0.0628 instead of 0.0613, well outside the tolerance.
    TEST_F(ParticleSimulationTest, AFrameLongerThanTheMaximumStepIsCutIntoEqualSteps)
    {
        // The four steps expected below follow from this maximum, so another setting ends the test
        // here instead of failing on the position.
        ASSERT_EQ(0.03f, m_Time->GetMaximumParticleDeltaTime());
        ParticleSystem* system = FallingParticle();
        system->SimulateNow(0, 0, 0.1f);
        const ParticleSystemParticles& p = system->GetParticles();
        // Arrays are indexed by axis, then by particle: this is y of the first one. The velocity
        // depends on the total time alone; the position on the next line is what shows the cut.
        EXPECT_NEAR(kGravity * 0.1f, p.velocity[1][0], 1e-5f);
        EXPECT_NEAR(DropAfter({0.025f, 0.025f, 0.025f, 0.025f}), p.position[1][0], 1e-6f);
        EXPECT_NEAR(0.1f, system->GetState().t, 1e-6f);
    }

    // The backlog and the cycle length are the input; the number and size of the large steps are
    // what the simulation is expected to choose for them. The same 12 s give steps of 1.0 s with a
    // 5 s cycle but 0.5 s with a 0.5 s cycle.
    struct BacklogCase
    {
        const char* name;
        float backlog;
        float length;
        // A lower bound handed to Steps, which adds more while over 5 s are left.
        int bigSteps;
        float bigStep;
    };

    class ParticleBacklogTest : public ParticleSimulationTest, public ::testing::WithParamInterface<BacklogCase>
    {
    };

    // Rebuilds the expected step list with Steps and compares the drop it gives. The large steps
    // come first, while the particle is slow; the same steps in another order would end at another
    // height.
    TEST_P(ParticleBacklogTest, ABacklogIsWorkedOffWithLargerStepsFirst)
    {
        const BacklogCase& c = GetParam();
        ParticleSystem* system = FallingParticle(c.length);
        system->SimulateNow(kParticleUpdateFixedStep, 0, c.backlog);
        const float expected = DropAfter(Steps(c.bigSteps, c.bigStep, c.backlog, 0.02f));
        // The tolerance grows with the drop. For twelve seconds the drop is about 741, so 0.15 is
        // allowed for rounding, while one missing 0.02 s step at the final speed of 118 would
        // shift the result by 2.4.
        EXPECT_NEAR(expected, system->GetParticles().position[1][0], fabsf(expected) * 2e-4f);
        // Less than one fixed step may stay banked, otherwise the backlog was not fully worked
        // off.
        EXPECT_LT(system->GetState().accumulatedDt, 0.02f);
    }

    // The case name becomes part of the test name, so it must be unique and made of letters,
    // digits or underscores.
    INSTANTIATE_TEST_SUITE_P(
        Backlogs, ParticleBacklogTest,
        ::testing::Values(BacklogCase{"TwelveSeconds", 12.0f, 5.0f, 7, 1.0f},  // 1.0 s steps go on below 10 s
                          BacklogCase{"SevenSeconds", 7.0f, 5.0f, 10, 0.2f},
                          BacklogCase{"ShortCycle", 12.0f, 0.5f, 14, 0.5f}),
        [](const ::testing::TestParamInfo<BacklogCase>& info) { return std::string(info.param.name); });

    // Both particles start at 75 percent. A step of 0.25 s adds 25 percent to a lifetime of 1 s,
    // which lands on exactly 100 and must kill, but 12.5 percent to a lifetime of 2 s. These
    // values are exact in binary, so the age can be compared without a tolerance.
    TEST_F(ParticleSimulationTest, AParticleReachingItsLifetimeExactlyDiesInThatStep)
    {
        ParticleSystem* system = MakeSystem("Ageing");
        system->GetModules().emission.enabled = false;
        system->Play(true);
        AddParticle(*system, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 1.0f, 75.0f);
        AddParticle(*system, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 2.0f, 75.0f);
        ParticleSystemUpdateData data(*system);
        // Integrate takes the step as four values; equal ones age all particles by the same time.
        const float quarter[4] = {0.25f, 0.25f, 0.25f, 0.25f};
        ParticleSystem::Integrate(data, system->GetParticles(), 0, quarter, nullptr);
        ASSERT_EQ(1u, system->GetParticleCount());
        // The survivor was added second, so finding its 87.5 in slot 0 shows that it moved into
        // the place of the dead one.
        EXPECT_EQ(87.5f, system->GetParticles().agePercent[0]);
    }

    // Dead particles in several groups, the last two among them: a kill that moves a dead
    // particle into the slot must kill that one too; every live particle survives once.
    TEST_F(ParticleSimulationTest, EveryExpiredParticleDiesAndEveryLiveOneIsKept)
    {
        ParticleSystem* system = MakeSystem("Expiring");
        system->GetModules().emission.enabled = false;
        system->Play(true);
        // Twelve particles, of which 1, 3, 8, 9 and 11 expire and seven live on.
        const bool expires[] = {false, true, false, true, false, false, false, false, true, true, false, true};
        std::vector<uint32_t> live;
        for (size_t i = 0; i < sizeof(expires) / sizeof(expires[0]); ++i)
        {
            // The step of 0.1 s adds 10 percent to a lifetime of 1 s: 95 passes 100 and dies, 10
            // becomes 20 and lives.
            AddParticle(*system, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 1.0f, expires[i] ? 95.0f : 10.0f);
            // The seed serves as the particle's identity, since its slot can change. This list is
            // not sorted later, so the comparison needs AddParticle to hand out rising seeds.
            if (!expires[i])
                live.push_back(system->GetParticles().randomSeed[i]);
        }
        ParticleSystemUpdateData data(*system);
        const float tenth[4] = {0.1f, 0.1f, 0.1f, 0.1f};
        ParticleSystem::Integrate(data, system->GetParticles(), 0, tenth, nullptr);
        const ParticleSystemParticles& p = system->GetParticles();
        std::vector<uint32_t> survivors(p.randomSeed.begin(), p.randomSeed.begin() + (ptrdiff_t)p.GetParticleCount());
        // Filling freed slots with other particles changes their order, so the survivors are
        // sorted first. A lost or doubled particle still shows up as a different list.
        std::sort(survivors.begin(), survivors.end());
        EXPECT_EQ(live, survivors);
        for (size_t i = 0; i < p.GetParticleCount(); ++i)
            EXPECT_NEAR(20.0f, p.agePercent[i], 1e-4f);
    }

    // The particle passes its lifetime in the first Integrate but has a trail point, so it stays,
    // frozen. Once the trail is emptied, the second Integrate removes it.
    TEST_F(ParticleSimulationTest, WithoutDieWithParticlesADeadParticleWaitsInPlaceForItsTrail)
    {
        ParticleSystem* system = MakeSystem("Trails");
        system->GetModules().emission.enabled = false;
        system->GetModules().trail.enabled = true;
        system->GetModules().trail.dieWithParticles = false;
        system->Play(true);
        system->EnsureParticleArrays();
        const size_t i = AddParticle(*system, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(2.0f, 0.0f, 0.0f), 1.0f, 95.0f);
        ParticleSystemParticles& p = system->GetParticles();
        // Stops the test before PushPoint when the particle arrays were made without trail
        // storage.
        ASSERT_TRUE(p.usesTrails);
        p.trails.PushPoint(i, ParticleTrailPoint{1.0f, 0.0f, 0.0f, 0.0f});

        ParticleSystemUpdateData data(*system);
        const float tenth[4] = {0.1f, 0.1f, 0.1f, 0.1f};
        ParticleSystem::Integrate(data, p, 0, tenth, nullptr);
        ASSERT_EQ(1u, system->GetParticleCount()) << "kept while its trail has points";
        // With its velocity of 2 it would have reached 1.2 in this step.
        EXPECT_EQ(1.0f, p.position[0][0]) << "stays where it died";
        EXPECT_EQ(0.0f, p.velocity[0][0]);

        p.trails.ResetSlot(0);
        ParticleSystem::Integrate(data, p, 0, tenth, nullptr);
        EXPECT_EQ(0u, system->GetParticleCount());
    }

    // Runs the system past its one second cycle and then past the 0.5 s lifetime of its last
    // particles. Emission ends first; the system leaves the list and stops playing after the count
    // has reached 0.
    TEST_F(ParticleSimulationTest, ASingleCycleStopsEmittingAtItsEndAndLeavesTheListAfterItsLastParticle)
    {
        ParticleSystem* system = MakeSystem("Once");
        system->SetLooping(false);
        system->GetReadOnlyState().lengthInSec = 1.0f;
        system->GetModules().initial.startLifetime.SetConstant(0.5f);
        system->Play(true);
        int frames = 0;
        // The limit of 12 frames ends the loop even when the system never stops emitting.
        while (!system->GetState().stopEmitting && frames < 12)
        {
            Frame(0.1);
            ++frames;
        }
        // Ten frames of 0.1 s, one more when their float sum falls short of the second.
        EXPECT_GE(frames, 10);
        EXPECT_LE(frames, 11);
        // Exactly the cycle length, even when an eleventh frame carried the time past it.
        EXPECT_EQ(1.0f, system->GetState().t);
        EXPECT_GT(system->GetParticleCount(), 0u);
        EXPECT_TRUE(IsListed(*system));
        const size_t atEnd = system->GetParticleCount();
        Frame(0.1);
        EXPECT_LE(system->GetParticleCount(), atEnd) << "nothing new after the end";
        // Together with the frame above this allows 0.7 s, enough for a particle born at the very
        // end to live its 0.5 s.
        for (int i = 0; i < 6 && IsListed(*system); ++i)
            Frame(0.1);
        EXPECT_EQ(0u, system->GetParticleCount());
        EXPECT_FALSE(IsListed(*system));
        EXPECT_FALSE(system->IsPlaying());
    }

    // The jump to 100 happens between Play and the first update; measured against the old position
    // it would be 1000 units per second. The first update has to take the new position as its
    // start, so that the next move of 1 in 0.1 s gives 10.
    TEST_F(ParticleSimulationTest, TheFirstUpdateAfterPlayHasNoEmitterVelocitySpike)
    {
        ParticleSystem* system = MakeSystem("Moved");
        system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
        Transform* transform = system->GetGameObject().QueryTransform();
        Frame(0.1);
        system->Play(true);
        transform->SetPosition(Vector3f(100.0f, 0.0f, 0.0f));
        Frame(0.1);
        const Vector3f first = system->GetState().emitterVelocity;
        EXPECT_EQ(0.0f, first.x);
        transform->SetPosition(Vector3f(101.0f, 0.0f, 0.0f));
        Frame(0.1);
        EXPECT_NEAR(10.0f, system->GetState().emitterVelocity.x, 1e-3f);
    }

    // Answers a fixed velocity for every body; kinematic when told.
    class FakePhysics2D : public IPhysics2D
    {
    public:
        void Simulate() override {}
        void UpdateInterpolation() override {}
        ScriptingObject* CreateCollision2D(const Collision2DRecord&) override { return nullptr; }
        bool GetRayIntersectionFirst(const Ray&, uint32_t, RaycastHit2D&, float) override { return false; }
        GameObject* GetHitGameObject(const RaycastHit2D&) override { return nullptr; }
        void IntersectParticles(const ParticleQueryBlock2D*, int, int,
                                dynamic_array<ParticleCollision2D, alignof(ParticleCollision2D)>&, uint32_t, int) override
        {
        }
        int GetCollidersFromInstanceIDs(const int32_t*, Collider2D**, int) override { return 0; }
        void TestParticleTriggers(ParticleQueryBlock2D*, int, Collider2D* const*, int) override {}
        Vector2f GetRigidbodyVelocity(const Rigidbody2D&) override { return velocity; }
        bool IsRigidbodyKinematic(const Rigidbody2D&) override { return kinematic; }

        // Differs from the 10 along x that the moving transform yields, so the result tells which
        // source was used.
        Vector2f velocity{3.0f, 4.0f};
        bool kinematic = false;
    };

    // Swaps the global 2D physics module for the fake during each test. The parameter says whether
    // the body is kinematic.
    class ParticleRigidbodyTest : public ParticleSimulationTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        void SetUp() override
        {
            ParticleSimulationTest::SetUp();
            m_Previous = GetIPhysics2D();
            SetIPhysics2D(&m_Physics);
        }
        // The base teardown runs with the fake still installed. The former module goes back
        // afterwards, because m_Physics dies with the fixture and the global pointer must not
        // outlive it.
        void TearDown() override
        {
            ParticleSimulationTest::TearDown();
            SetIPhysics2D(m_Previous);
        }

        FakePhysics2D m_Physics;
        IPhysics2D* m_Previous = nullptr;
    };

    // The transform moves 1 unit per 0.1 s frame, so its own velocity is 10 along x, while the
    // fake body reports (3, 4). A dynamic body must yield the latter, a kinematic one the former.
    TEST_P(ParticleRigidbodyTest, InWorldSpaceADynamicBodyGivesItsVelocityAKinematicOneTheTransforms)
    {
        m_Physics.kinematic = GetParam();
        ParticleSystem* system = MakeSystem("Body");
        system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
        ASSERT_NE(nullptr, AddComponent(system->GetGameObject(), TypeOf<Rigidbody2D>()));
        Transform* transform = system->GetGameObject().QueryTransform();
        system->Play(true);
        Frame(0.1);
        for (int i = 1; i <= 2; ++i)
        {
            transform->SetPosition(Vector3f((float)i, 0.0f, 0.0f));
            Frame(0.1);
        }
        const Vector3f v = system->GetState().emitterVelocity;
        if (m_Physics.kinematic)
        {
            // A kinematic body counts as no body here, although the component is attached.
            EXPECT_FALSE(system->GetState().hasRigidbody);
            EXPECT_NEAR(10.0f, v.x, 1e-3f);
            EXPECT_EQ(0.0f, v.y);
        }
        else
        {
            EXPECT_TRUE(system->GetState().hasRigidbody);
            EXPECT_NEAR(3.0f, v.x, 1e-4f);
            EXPECT_NEAR(4.0f, v.y, 1e-4f);
        }
    }

    INSTANTIATE_TEST_SUITE_P(BodyTypes, ParticleRigidbodyTest, ::testing::Values(false, true),
                             [](const ::testing::TestParamInfo<bool>& info) {
                                 return std::string(info.param ? "Kinematic" : "Dynamic");
                             });
}

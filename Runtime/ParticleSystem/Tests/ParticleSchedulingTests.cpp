// Sub-emitter chains and update jobs: the schedule list of a root, jobs that depend on their
// parent's, a sub-emitter shared by two roots, cycles that are cut, and the share of the
// world-collision query budget.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include "Runtime/Renderers/QualitySettings.h"

namespace particle_scheduling_tests
{
    using particletest::LogCapture;
    using particletest::ParticleFixture;

    // Links particle systems into sub-emitter graphs and checks how they are scheduled, then how
    // the collision query budget is split among listed systems. Drive adds one link, and
    // ScheduleOf collects a root's list without running a frame, so order, fences and depths can
    // be read directly; other tests play the root and run frames to see jobs, particles and the
    // logged error. The budget tests put systems in the manager by hand and call
    // DistributeCollisionBudget themselves, against a quality level that allows 256 queries.
    const char* const kChainError = "Sub-emitters must be children of the system that spawns them";

    class ParticleSchedulingTest : public ParticleFixture
    {
    protected:
        // Links the systems but leaves the object hierarchy alone. A test that wants a proper
        // chain must also pass the parent's game object to MakeSystem; the shared and cyclic cases
        // leave it out and expect kChainError.
        static void Drive(ParticleSystem& parent, ParticleSystem& sub, int kind = kSubEmitterBirth)
        {
            parent.GetModules().sub.enabled = true;
            parent.GetModules().sub.AddSubEmitter(&sub, kind, 0);
        }

        static dynamic_array<ParticleScheduleEntry, alignof(void*)> ScheduleOf(ParticleSystem& root)
        {
            dynamic_array<ParticleScheduleEntry, alignof(void*)> list(kMemTempAlloc);
            // The root goes in first with no fence to wait for, so its sub-emitters start at index
            // 1. Depth counts from them: a direct sub-emitter has depth 0, its own sub-emitter
            // depth 1.
            list.push_back(ParticleScheduleEntry{&root, nullptr, 0});
            root.CollectSubEmitters(list, 0);
            return list;
        }
    };

    TEST_F(ParticleSchedulingTest, AChainOfSubEmittersRunsInJobsThatDependOnTheirParents)
    {
        ParticleSystem* root = MakeSystem("R");
        ParticleSystem* a = MakeSystem("A", Vector3f(0.0f, 0.0f, 0.0f), &root->GetGameObject());
        ParticleSystem* b = MakeSystem("B", Vector3f(0.0f, 0.0f, 0.0f), &a->GetGameObject());
        Drive(*root, *a);
        Drive(*a, *b);

        const auto list = ScheduleOf(*root);
        ASSERT_EQ(3u, list.size());
        EXPECT_EQ(a, list[1].system);
        EXPECT_EQ(&root->GetUpdateFence(), list[1].parentFence);
        EXPECT_EQ(0, list[1].depth);
        EXPECT_EQ(b, list[2].system);
        EXPECT_EQ(&a->GetUpdateFence(), list[2].parentFence);
        EXPECT_EQ(1, list[2].depth);

        root->Play(true);
        Tick(1.0 / 60.0);
        // The frame is split by hand: between BeginUpdateAll and EndUpdateAll the jobs are still
        // pending, so the state they were scheduled with can be checked.
        ParticleSystem::BeginUpdateAll();
        EXPECT_TRUE(root->HasPendingUpdateJob());
        EXPECT_TRUE(a->HasPendingUpdateJob());
        EXPECT_TRUE(b->HasPendingUpdateJob());
        EXPECT_TRUE(b->IsPlaying());
        // A driven system plays without emitting by itself, so the particles B holds at the end of
        // the test must have been spawned by A's.
        EXPECT_TRUE(b->GetState().stopEmitting);
        EXPECT_TRUE(b->GetState().isSubEmitter);
        EXPECT_TRUE(IsListed(*b));
        ParticleSystem::EndUpdateAll();
        EXPECT_FALSE(IsListed(*b)) << "an empty driven system stops until driven again";

        // Particles flow down the chain: the root's spawn A's, A's spawn B's.
        for (int i = 0; i < 60; ++i)
            Frame();
        EXPECT_GT(root->GetParticleCount(), 0u);
        EXPECT_GT(a->GetParticleCount(), 0u);
        EXPECT_GT(b->GetParticleCount(), 0u);
    }

    TEST_F(ParticleSchedulingTest, ASubEmitterReachableUnderTwoParentsIsScheduledInBothPlaces)
    {
        ParticleSystem* root = MakeSystem("R");
        ParticleSystem* a = MakeSystem("A", Vector3f(0.0f, 0.0f, 0.0f), &root->GetGameObject());
        ParticleSystem* b = MakeSystem("B", Vector3f(0.0f, 0.0f, 0.0f), &root->GetGameObject());
        Drive(*root, *a);
        Drive(*root, *b);
        // B is reached through A at depth 1 before R's own link adds it at depth 0. An entry gives
        // way only to a deeper one that comes after it, so both stay.
        Drive(*a, *b);
        const auto list = ScheduleOf(*root);
        int scheduled = 0;
        for (const ParticleScheduleEntry& entry : list)
            scheduled += entry.system == b;
        EXPECT_EQ(2, scheduled);
    }

    TEST_F(ParticleSchedulingTest, ASystemMetAtADeeperLevelRunsOnlyThere)
    {
        ParticleSystem* root = MakeSystem("R");
        ParticleSystem* a = MakeSystem("A", Vector3f(0.0f, 0.0f, 0.0f), &root->GetGameObject());
        ParticleSystem* c = MakeSystem("C", Vector3f(0.0f, 0.0f, 0.0f), &root->GetGameObject());
        Drive(*root, *a);
        Drive(*root, *c);
        Drive(*c, *a);
        const auto list = ScheduleOf(*root);
        // Counts the entries that still name A. A blanked entry keeps its place in the list but no
        // longer matches, which is why the list's size is not checked here.
        int live = 0, deepest = -1;
        for (const ParticleScheduleEntry& entry : list)
            if (entry.system == a)
            {
                ++live;
                deepest = entry.depth;
            }
        // R's A (depth 0) came first when C's A (depth 1) was appended, so it was blanked.
        EXPECT_EQ(1, live);
        EXPECT_EQ(1, deepest);
    }

    TEST_F(ParticleSchedulingTest, TwoRootsSharingASubEmitterReportItOncePerFrame)
    {
        LogCapture log;
        ParticleSystem* first = MakeSystem("First");
        ParticleSystem* second = MakeSystem("Second");
        ParticleSystem* shared = MakeSystem("Shared");
        Drive(*first, *shared);
        Drive(*second, *shared);
        first->Play(true);
        second->Play(true);
        for (int frame = 1; frame <= 3; ++frame)
        {
            Frame();
            // The count runs on over the frames: 1, 2, 3. A report from each root would already
            // give 2 in the first frame.
            EXPECT_EQ(frame, log.Count(kChainError)) << "frame " << frame;
        }
    }

    TEST_F(ParticleSchedulingTest, ACycleOfSubEmittersIsCutAndTheFrameEnds)
    {
        LogCapture log;
        ParticleSystem* a = MakeSystem("A");
        ParticleSystem* b = MakeSystem("B");
        Drive(*a, *b);
        Drive(*b, *a);
        a->GetModules().initial.startLifetime.SetConstant(1.0f);
        b->GetModules().initial.startLifetime.SetConstant(2.0f);
        // 1 for A and 2 for B make 3; another step round the cycle would give at least 4.
        EXPECT_EQ(3.0f, a->GetMaxSubEmitterLifetime(1.0f)) << "B's lifetime after A's; A again is cut";
        a->Play(true);
        // Getting past this loop is part of the result, since a walk that followed the cycle
        // without a cut would not return.
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_GE(log.Count(kChainError), 1);
        const auto list = ScheduleOf(*a);
        // A as the root and B below it. B's link back to A adds no third entry.
        EXPECT_EQ(2u, list.size());
    }

    // [SECTION] The collision budget
    class ParticleBudgetTest : public ParticleSchedulingTest
    {
    protected:
        void SetUp() override
        {
            ParticleSchedulingTest::SetUp();
            m_Quality = static_cast<QualitySettings*>(
                Object::CreateInstanceOfType(TypeOf<QualitySettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            // Reset comes before the budget is written, so it cannot overwrite the 256. The object
            // goes into the manager slot only once it is set up.
            m_Quality->Reset();
            m_Quality->GetLevelsForEditing()[(size_t)m_Quality->GetCurrentIndex()].particleRaycastBudget = 256;
            SetGameManager(kQualitySettingsSlot, m_Quality);
        }
        void TearDown() override
        {
            // The systems leave the manager first, and the slot is cleared before the settings are
            // destroyed, so it never points at a dead object. The base fixture is torn down last,
            // as it was set up first.
            for (ParticleSystem* system : m_Listed)
                system->RemoveFromManager();
            SetGameManager(kQualitySettingsSlot, nullptr);
            DestroyObjectImmediate(m_Quality);
            ParticleSchedulingTest::TearDown();
        }

        // Resize sets the particle count directly, with no simulation, and that count is what the
        // system asks for in queries. DistributeCollisionBudget takes no arguments, so the system
        // must be in the manager to get a share.
        ParticleSystem* Colliding(const char* name, int quality, size_t particles)
        {
            ParticleSystem* system = MakeSystem(name);
            CollisionModule& collision = system->GetModules().collision;
            collision.enabled = true;
            collision.type = CollisionModule::kCollisionWorld;
            collision.quality = quality;
            system->GetParticles().Resize(particles);
            system->AddToManager();
            m_Listed.push_back(system);
            return system;
        }

        QualitySettings* m_Quality = nullptr;
        // The systems Colliding added to the manager, kept so that TearDown can take them out
        // again.
        std::vector<ParticleSystem*> m_Listed;
    };

    TEST_F(ParticleBudgetTest, MediumQualitySystemsShareTheBudgetInTwoPasses)
    {
        ParticleSystem* small = Colliding("Small", CollisionModule::kCollisionQualityMedium, 50);
        ParticleSystem* middle = Colliding("Middle", CollisionModule::kCollisionQualityMedium, 200);
        ParticleSystem* large = Colliding("Large", CollisionModule::kCollisionQualityMedium, 300);
        ParticleSystem* high = Colliding("High", CollisionModule::kCollisionQualityHigh, 1000);
        ParticleSystem::DistributeCollisionBudget();
        // 256 / 3 = 85 each (50 for the small one), then the 36 left to the first that wants more.
        EXPECT_EQ(50, small->GetCollisionQueryBudget());
        EXPECT_EQ(121, middle->GetCollisionQueryBudget());
        EXPECT_EQ(85, large->GetCollisionQueryBudget());
        EXPECT_EQ(1000, high->GetCollisionQueryBudget()) << "high quality is not limited";
    }

    TEST_F(ParticleBudgetTest, LowQualityQueriesOneFrameInFive)
    {
        ParticleSystem* low = Colliding("Low", CollisionModule::kCollisionQualityLow, 20);
        ParticleSystem* high = Colliding("High", CollisionModule::kCollisionQualityHigh, 20);
        std::vector<int> lowFrames;
        // Each call stands for one frame. Both systems want only 20 of the 256, so Low's empty
        // frames come from its turn and not from a spent budget, and High shows that the others
        // get theirs every time.
        for (int frame = 1; frame <= 10; ++frame)
        {
            ParticleSystem::DistributeCollisionBudget();
            if (low->GetCollisionQueryBudget() > 0)
                lowFrames.push_back(frame);
            EXPECT_EQ(20, high->GetCollisionQueryBudget());
        }
        EXPECT_EQ((std::vector<int>{5, 10}), lowFrames);
    }
}

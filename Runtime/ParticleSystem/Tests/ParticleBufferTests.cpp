// The particle buffer: swap-remove kills, the tail of the last group after the bounds pass,
// optional arrays enabled over live particles and kept when their flag is cleared, the trail
// rings when they grow, and the reference count that keeps buffer and modules alive for a
// job after their system is destroyed.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include "Runtime/Core/Jobs/Jobs.h"

namespace particle_buffer_tests
{
    using particletest::ParticleFixture;

    class ParticleBufferTest : public ParticleFixture
    {
    protected:
        // count particles whose every value is distinct: position x = 10 i, and so on.
        void Fill(ParticleSystemParticles& p, size_t count)
        {
            // The buffer is resized before the writes because the loop indexes the arrays
            // directly. Arrays that were enabled earlier grow with it.
            p.Resize(count);
            for (size_t i = 0; i < count; ++i)
            {
                for (int axis = 0; axis < 3; ++axis)
                {
                    p.position[axis][i] = 10.0f * (float)i + (float)axis;
                    p.velocity[axis][i] = 20.0f * (float)i + (float)axis;
                    p.animatedVelocity[axis][i] = 30.0f * (float)i + (float)axis;
                }
                // One size axis and one rotation axis are written here. The other axes hold
                // entries once 3D size or rotation is enabled, so a test that wants values there
                // writes them itself.
                p.size[0][i] = 1.0f + (float)i;
                p.rotation[2][i] = 0.5f * (float)i;
                p.agePercent[i] = 5.0f * (float)i;
                p.invStartLifetime[i] = 1.0f;
                p.randomSeed[i] = 100u + (uint32_t)i;
                p.color[i] = ColorRGBA32((uint8_t)i, 0, 0, 255);
            }
        }
    };

    TEST_F(ParticleBufferTest, KillingTheLastParticleCopiesItOntoItselfAndLowersTheCount)
    {
        ParticleSystem* system = MakeSystem("Kill");
        ParticleSystemParticles& p = system->GetParticles();
        Fill(p, 3);
        ParticleSystemUpdateData data(*system);
        // KillParticle takes this count by reference and lowers it: 3 to 2 in the first call, 2 to
        // 1 in the second.
        size_t count = 3;
        ParticleSystem::KillParticle(data, p, 2, count);
        EXPECT_EQ(2u, count);
        // Slot 2 was the last one, so the copy ran from 2 to 2 and its x is still 10 * 2 = 20.
        // Slots 0 and 1 must not move.
        EXPECT_EQ(20.0f, p.position[0][2]);
        EXPECT_EQ(0.0f, p.position[0][0]);
        EXPECT_EQ(10.0f, p.position[0][1]);

        // A kill in the middle moves the last particle into the slot.
        ParticleSystem::KillParticle(data, p, 0, count);
        // With a count of 2 the last live particle is slot 1. Its x of 10 and its seed of 101 land
        // in slot 0, so particle order is not kept by a kill.
        EXPECT_EQ(1u, count);
        EXPECT_EQ(10.0f, p.position[0][0]);
        EXPECT_EQ(101u, p.randomSeed[0]);
    }

    TEST_F(ParticleBufferTest, TheBoundsPassCopiesTheLastParticleIntoTheTailOfItsGroup)
    {
        ParticleSystem* system = MakeSystem("Tail");
        ParticleSystemParticles& p = system->GetParticles();
        // Both are enabled while the buffer is still empty, so the Resize in Fill also gives the
        // extra axes five entries.
        p.Enable3DSize();
        p.Enable3DRotation();
        Fill(p, 5);
        for (size_t i = 0; i < 5; ++i)
        {
            p.size[1][i] = 2.0f + (float)i;
            p.size[2][i] = 3.0f + (float)i;
            p.rotation[0][i] = 0.25f * (float)i;
            p.rotation[1][i] = 0.75f * (float)i;
        }
        // Five particles fill group 0 to 3 and one lane of group 4 to 7. The pass has to write
        // particle 4 into entries 5, 6 and 7 of each array listed below.
        ParticleSystem::UpdateBounds(*system, p, system->GetState());
        const ParticleFloatArray* arrays[] = {&p.position[0], &p.position[1], &p.position[2], &p.velocity[0],
                                              &p.velocity[1], &p.velocity[2], &p.animatedVelocity[0],
                                              &p.animatedVelocity[1], &p.animatedVelocity[2], &p.size[0], &p.size[1],
                                              &p.size[2], &p.rotation[0], &p.rotation[1], &p.rotation[2], &p.agePercent};
        // The entries are read through data() because they lie past the particle count. For
        // position x all three must be 40, the value of particle 4; a copy of another particle
        // would show, as the filled values differ.
        for (const ParticleFloatArray* array : arrays)
            for (size_t i = 5; i < 8; ++i)
                EXPECT_EQ(array->data()[4], array->data()[i]) << "tail entry " << i;
        EXPECT_EQ(5u, p.GetParticleCount());
    }

    TEST_F(ParticleBufferTest, EnablingOptionalArraysOverLiveParticles)
    {
        ParticleSystem* system = MakeSystem("Arrays");
        ParticleSystemParticles& p = system->GetParticles();
        Fill(p, 6);

        // The new y and z sizes start as copies of x, so a particle of size 3 becomes 3 by 3 by 3
        // and looks the same as before.
        p.Enable3DSize();
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ(p.size[0][i], p.size[1][i]);
            EXPECT_EQ(p.size[0][i], p.size[2][i]);
        }

        // Rotational speed after 3D rotation: all three axes.
        p.Enable3DRotation();
        p.EnableRotationalSpeed();
        for (int axis = 0; axis < 3; ++axis)
        {
            // An ASSERT, since the loop below would index past an array that came out too short.
            ASSERT_EQ(6u, p.rotationalSpeed[axis].size()) << "axis " << axis;
            for (size_t i = 0; i < 6; ++i)
                EXPECT_EQ(0.0f, p.rotationalSpeed[axis][i]);
        }
        // Slots 0 and 5 had z sizes 1 and 6 before the copy. Equal values afterwards show that a
        // copy also takes the optional arrays along.
        p.CopyParticle(0, 5);
        EXPECT_EQ(p.size[2][5], p.size[2][0]);
    }

    TEST_F(ParticleBufferTest, ThreeDimensionalRotationLaterAddsTheXAndYSpeeds)
    {
        ParticleSystem* system = MakeSystem("LateRotation");
        ParticleSystemParticles& p = system->GetParticles();
        Fill(p, 3);
        p.EnableRotationalSpeed();
        // Without 3D rotation the speed exists for z alone; the x array stays empty.
        EXPECT_EQ(3u, p.rotationalSpeed[2].size());
        EXPECT_EQ(0u, p.rotationalSpeed[0].size());
        // A non-zero mark, to tell a kept z array from one that was cleared when the other axes
        // arrive.
        p.rotationalSpeed[2][1] = 4.0f;

        p.Enable3DRotation();
        for (int axis = 0; axis < 2; ++axis)
        {
            ASSERT_EQ(3u, p.rotationalSpeed[axis].size());
            ASSERT_EQ(3u, p.rotation[axis].size());
            EXPECT_EQ(0.0f, p.rotationalSpeed[axis][1]);
        }
        EXPECT_EQ(4.0f, p.rotationalSpeed[2][1]);
    }

    TEST_F(ParticleBufferTest, ClearingThreeDimensionalRotationKeepsTheArraysAndReEnablingRestartsThem)
    {
        ParticleSystem* system = MakeSystem("Cleared");
        ParticleSystemParticles& p = system->GetParticles();
        Fill(p, 4);
        p.Enable3DRotation();
        p.rotation[0][2] = 5.0f;
        // The storage address is kept along with the value, so that a reallocation shows even if
        // the contents were carried over.
        const float* before = p.rotation[0].data();

        // Clearing the flag frees nothing. Resize goes by the flag, so the buffer holds 7
        // particles while this array still has its 4 old entries.
        p.uses3DRotation = false;
        p.Resize(7);  // growth leaves the cleared arrays alone
        EXPECT_EQ(before, p.rotation[0].data());
        EXPECT_EQ(4u, p.rotation[0].size());
        EXPECT_EQ(5.0f, p.rotation[0][2]);

        // Enabling again must bring the array from 4 to 7 entries and zero them all; the 5 left in
        // slot 2 would otherwise come back as a stale angle.
        p.Enable3DRotation();
        ASSERT_EQ(7u, p.rotation[0].size());
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(0.0f, p.rotation[0][i]);
    }

    TEST_F(ParticleBufferTest, GrowingTheTrailRingsKeepsEachParticlesPointsOldestFirst)
    {
        ParticleTrailBuffer trails;
        trails.Resize(2, 4);
        ASSERT_EQ(4u, trails.pointsPerParticle);
        // Slot 0 wraps its ring (six points into four), slot 1 holds three.
        for (int k = 0; k < 6; ++k)
            trails.PushPoint(0, ParticleTrailPoint{(float)k, 0.0f, 0.0f, 0.0f});
        // Values from 100 up keep slot 1 apart from slot 0, so points that slip into the wrong
        // ring are noticed.
        for (int k = 0; k < 3; ++k)
            trails.PushPoint(1, ParticleTrailPoint{100.0f + (float)k, 0.0f, 0.0f, 0.0f});
        // The count stops at the ring size. Points 0 and 1 were overwritten, which leaves 2, 3, 4
        // and 5.
        ASSERT_EQ(4u, trails.count[0]);

        // Slot 0 is wrapped at this moment, so its oldest point is not at the start of its ring.
        // Growing must put the points back in order, or Point(0, 0) would not be 2.
        trails.Resize(2, 8);
        EXPECT_EQ(8u, trails.pointsPerParticle);
        ASSERT_EQ(4u, trails.count[0]);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(2.0f + (float)k, trails.Point(0, k).x) << "point " << k;
        ASSERT_EQ(3u, trails.count[1]);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(100.0f + (float)k, trails.Point(1, k).x);
        // The newest index follows the copied points: the next point lands after them.
        trails.PushPoint(0, ParticleTrailPoint{6.0f, 0.0f, 0.0f, 0.0f});
        EXPECT_EQ(5u, trails.count[0]);
        EXPECT_EQ(6.0f, trails.Point(0, 4).x);
        EXPECT_EQ(2.0f, trails.Point(0, 0).x);
    }

    // A job that holds a system's buffer reads it after the system is gone, then lets go.
    struct HoldingJob
    {
        ParticleSystemParticles* particles;
        ParticleSystemModules* modules;
        // Written by the test thread and polled by the job, hence the atomic access on both sides.
        int released = 0;
        // The job writes its two results before it lets go of the buffer, and the test reads them
        // after the fence.
        size_t capacitySeen = 0;
        int32_t maxSeen = 0;
    };

    void RunHoldingJob(void* userData)
    {
        HoldingJob& job = *static_cast<HoldingJob*>(userData);
        // The acquire load pairs with the release store in the test, so the reads below come after
        // the system's destruction. The job has to run on another thread: run inside ScheduleJob,
        // it would spin forever.
        while (__atomic_load_n(&job.released, __ATOMIC_ACQUIRE) == 0)
            ;
        job.capacitySeen = job.particles->GetCapacity();
        job.maxSeen = job.modules->initial.maxNumParticles;
        ReleaseParticleBuffer(job.particles, job.modules);
    }

    TEST_F(ParticleBufferTest, ABufferHeldByAJobOutlivesItsDestroyedSystem)
    {
        ParticleSystem* system = MakeSystem("Held");
        system->GetModules().initial.maxNumParticles = 77;
        Fill(system->GetParticles(), 9);
        HoldingJob job;
        job.particles = &system->GetParticles();
        job.modules = &system->GetModules();
        // The reference is taken before the job is scheduled and before the system goes, so there
        // is no moment when the job's pointers have no owner. The system's own reference makes the
        // count 2.
        job.particles->AddReference();
        EXPECT_EQ(2, job.particles->GetReferenceCount());
        JobFence fence;
        ScheduleJob(fence, &RunHoldingJob, &job);

        DestroyObjectImmediate(&system->GetGameObject());
        EXPECT_EQ(1, job.particles->GetReferenceCount());
        __atomic_store_n(&job.released, 1, __ATOMIC_RELEASE);
        // The job lives on this stack frame, so the test must wait for it before it reads the
        // results or returns.
        SyncFence(fence);
        // Destruction emptied the buffer but freed neither it nor the modules.
        EXPECT_LE(9u, job.capacitySeen);
        EXPECT_EQ(77, job.maxSeen);
    }
}

// The legacy particle components: emission counts and room, spawn places and velocities,
// the animator's ageing, colours, forces and autodestruct, the update phase and the stored
// forms with their old version.
#include <gtest/gtest.h>

#include <math.h>

#include <string>

#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Geometry/Ray.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/IRaycast.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/ParticleSystem/Legacy/ParticleAnimator.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/ParticleSystem/Legacy/MeshParticleEmitter.h"
#include "Runtime/ParticleSystem/Legacy/ParticleEmitter.h"
#include "Runtime/ParticleSystem/Legacy/WorldParticleCollider.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

namespace legacyparticletests
{
    using namespace particletest;

    // Shared base for the emitter, animator, mesh emitter and collider tests. Whole-frame tests go
    // through LegacyFrame, which runs the phase over the emitters in the manager; narrower ones
    // hand their own particle array and frame info straight to the animator or the collider.
    class LegacyParticleTest : public ParticleFixture
    {
    protected:
        void SetUp() override
        {
            ParticleFixture::SetUp();
            // Every test starts from the seeds a freshly loaded scene has.
            GetEngineCallbacks().levelWasLoaded.Invoke();
        }

        EllipsoidParticleEmitter* MakeEmitter(const char* name, Vector3f position = Vector3f(0.0f, 0.0f, 0.0f))
        {
            GameObject* go = MakeObject(name, position);
            return static_cast<EllipsoidParticleEmitter*>(AddComponent(*go, TypeOf<EllipsoidParticleEmitter>()));
        }

        // The animator goes on the emitter's own game object, which is how the emitter finds it
        // during an update.
        static ParticleAnimator* AddAnimator(ParticleEmitter& emitter)
        {
            return static_cast<ParticleAnimator*>(AddComponent(emitter.GetGameObject(), TypeOf<ParticleAnimator>()));
        }

        // Equal minimum and maximum take the random spread out of rate and life, so the tests can
        // compute counts: 600 per second is 10 in a frame of 1/60 s.
        static void Steady(ParticleEmitter& e, float rate, float energy)
        {
            e.minEmission = e.maxEmission = rate;
            e.minEnergy = e.maxEnergy = energy;
        }

        // One frame of the legacy phase through the player-loop slot.
        void LegacyFrame(double dt = 1.0 / 60.0)
        {
            // The clock moves first, because the update takes its frame length from it. The slot
            // is compared before the call, so an empty or foreign slot ends the helper instead of
            // being called.
            Tick(dt);
            PlayerLoopFunction update = GetPlayerLoopSlots().slots[77];
            ASSERT_EQ(&UpdateAllParticleEmitters, update) << "the class hook installs the legacy phase";
            update();
        }

        // The position stays at the origin, so any movement read later was made by the code under
        // test. Energy and start energy are separate because their ratio is the particle's age.
        static Particle MakeParticle(float energy, float startEnergy, Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f))
        {
            Particle p{};
            p.energy = energy;
            p.startEnergy = startEnergy;
            p.velocity = velocity;
            p.size = 1.0f;
            p.color = ColorRGBA32(255, 255, 255, 255);
            return p;
        }
    };

    // [SECTION] Emission
    TEST_F(LegacyParticleTest, ASteadyRateCarriesTheFractionFromFrameToFrame)
    {
        EllipsoidParticleEmitter* e = MakeEmitter("steady");
        // Ten per second at 60 frames is 1/6 of a particle per frame. Dropping the fraction would
        // spawn nothing at all; carrying it gives one about every sixth frame and 20 after 120
        // frames.
        Steady(*e, 10.0f, 100.0f);
        ASSERT_TRUE(e->IsInManager());
        int lastSpawnFrame = 0;
        size_t previous = 0;
        for (int frame = 1; frame <= 120; ++frame)
        {
            LegacyFrame();
            const size_t count = e->GetParticles().size();
            ASSERT_LE(count, previous + 1) << "one at a time at 10 per second and 60 frames per second";
            if (count == previous + 1)
            {
                // Frame 0 means that no spawn has been seen yet, so the first one starts the
                // measurement and is not itself measured.
                if (lastSpawnFrame != 0)
                {
                    EXPECT_NEAR(6, frame - lastSpawnFrame, 1) << "about every sixth frame";
                }
                lastSpawnFrame = frame;
            }
            previous = count;
        }
        EXPECT_NEAR(20.0, (double)previous, 1.0) << "10 per second over two seconds";
        // The remainder is the part not yet spawned. It has to stay below one whole particle, or a
        // spawn would have been missed.
        EXPECT_GE(e->GetEmissionRemainder(), 0.0f);
        EXPECT_LT(e->GetEmissionRemainder(), 1.0f);
    }

    TEST_F(LegacyParticleTest, AOneShotEmitterSpawnsOneBurstWheneverItIsEmpty)
    {
        EllipsoidParticleEmitter* e = MakeEmitter("burst");
        // For a one-shot emitter the rate is the size of the burst: 50 particles at once, whatever
        // the frame length. Their life of 3 s far outlasts the few frames run here.
        Steady(*e, 50.0f, 3.0f);
        e->SetOneShot(true);
        LegacyFrame();
        EXPECT_EQ(50u, e->GetParticles().size());
        for (int i = 0; i < 5; ++i)
            LegacyFrame();
        EXPECT_EQ(50u, e->GetParticles().size()) << "no more while particles live";
        e->ClearParticles();
        LegacyFrame();
        EXPECT_EQ(50u, e->GetParticles().size()) << "a new burst once empty";
    }

    TEST_F(LegacyParticleTest, TheRoomAndTheArrayStopAtTheCap)
    {
        EllipsoidParticleEmitter* e = MakeEmitter("capped");
        Steady(*e, 20000.0f, 1.0f);  // 20 000 could be alive at once
        LegacyFrame(0.1);
        EXPECT_GE(e->GetParticles().capacity(), 16250u);
        // The array may reserve more than the cap, but not beyond double. Growth should follow the
        // cap of 16250 and not the 20 000 asked for.
        EXPECT_LE(e->GetParticles().capacity(), 16250u * 2u);
        // Together with the first frame this makes eleven frames of 0.1 s, which ask for 22 000
        // particles in all, so the count has to stand exactly at the cap.
        for (int i = 0; i < 10; ++i)
            LegacyFrame(0.1);
        EXPECT_EQ(16250u, e->GetParticles().size());

        EllipsoidParticleEmitter* burst = MakeEmitter("big burst");
        Steady(*burst, 20000.0f, 1.0f);
        // Here the full 20 000 are asked for in a single frame, so the cut to the cap happens
        // inside one burst and not over several frames.
        burst->SetOneShot(true);
        LegacyFrame();
        EXPECT_EQ(16250u, burst->GetParticles().size());
    }

    TEST_F(LegacyParticleTest, NegativeRatesAndTinyFramesSpawnNothing)
    {
        EllipsoidParticleEmitter* negative = MakeEmitter("negative");
        // Each frame adds -1/6 to the remainder and no particle is made, so ten frames leave it
        // near -1.67. The second emitter, with a normal rate, shows that the phase itself is
        // running.
        Steady(*negative, -10.0f, 3.0f);
        EllipsoidParticleEmitter* normal = MakeEmitter("normal");
        Steady(*normal, 600.0f, 3.0f);
        for (int i = 0; i < 10; ++i)
            LegacyFrame();
        EXPECT_EQ(0u, negative->GetParticles().size());
        EXPECT_LT(negative->GetEmissionRemainder(), 0.0f) << "the carried remainder keeps falling";
        const size_t before = normal->GetParticles().size();
        ASSERT_GT(before, 0u);
        LegacyFrame(0.00005);
        EXPECT_EQ(before, normal->GetParticles().size()) << "a frame under 0.0001 s is skipped";
    }

    TEST_F(LegacyParticleTest, EmittersOffOrInactiveDoNotUpdate)
    {
        // Three separate ways to stop an emitter: the component is disabled, its object is
        // inactive, or emission is switched off while the emitter stays enabled. The third keeps
        // its place in the update and must still report that it has not emitted.
        EllipsoidParticleEmitter* disabled = MakeEmitter("disabled");
        disabled->SetEnabled(false);
        EllipsoidParticleEmitter* inactive = MakeEmitter("inactive");
        inactive->GetGameObject().SetActive(false);
        EXPECT_FALSE(inactive->IsInManager()) << "deactivation unlinks it";
        EXPECT_FALSE(inactive->GetFrameInfo().hasEmitted);
        EllipsoidParticleEmitter* paused = MakeEmitter("paused");
        paused->SetEmit(false);
        for (int i = 0; i < 10; ++i)
            LegacyFrame();
        EXPECT_EQ(0u, disabled->GetParticles().size());
        EXPECT_EQ(0u, inactive->GetParticles().size());
        EXPECT_EQ(0u, paused->GetParticles().size());
        EXPECT_FALSE(paused->GetFrameInfo().hasEmitted);
        EXPECT_FALSE(paused->GetFrameInfo().emitting);
    }

    // [SECTION] Where particles start
    TEST_F(LegacyParticleTest, TheFirstBurstInheritsNoVelocityFromAJump)
    {
        EllipsoidParticleEmitter* e = MakeEmitter("jumper");
        // Sixty per second is one particle per frame, so index 0 belongs to the first frame and
        // index 1 to the second.
        Steady(*e, 60.0f, 3.0f);
        e->emitterVelocityScale = 1.0f;
        // An ellipsoid of zero radius puts the particle exactly at the emitter, so its position
        // can be checked against the transform.
        e->m_Ellipsoid = Vector3f(0.0f, 0.0f, 0.0f);
        // The emitter was made at the origin and jumps before its first update. Measured from the
        // origin, the movement would give 100 * 60 = 6000 units per second; the first burst must
        // start from the current place instead.
        e->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(100.0f, 0.0f, 0.0f));
        LegacyFrame();
        ASSERT_EQ(1u, e->GetParticles().size());
        EXPECT_EQ(0.0f, SqrMagnitude(e->GetParticles()[0].velocity));
        EXPECT_NEAR(100.0f, e->GetParticles()[0].position.x, 1e-4f);

        e->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(101.0f, 0.0f, 0.0f));
        LegacyFrame();
        ASSERT_EQ(2u, e->GetParticles().size());
        EXPECT_NEAR(60.0f, e->GetParticles()[1].velocity.x, 0.1f) << "1 unit in a 60th of a second, scale 1";
    }

    TEST_F(LegacyParticleTest, AMovingWorldEmitterSpreadsAFramesParticlesAlongItsPath)
    {
        EllipsoidParticleEmitter* e = MakeEmitter("mover");
        // A hundred particles per frame, enough to see how they are spread between the old and the
        // new position.
        Steady(*e, 6000.0f, 3.0f);
        // With no share of the emitter's movement and no radius to derive tangents from, the
        // velocity has to be exactly zero, even though a tangent velocity is set.
        e->emitterVelocityScale = 0.0f;
        e->m_Ellipsoid = Vector3f(0.0f, 0.0f, 0.0f);
        e->tangentVelocity = Vector3f(1.0f, 1.0f, 1.0f);
        LegacyFrame();
        // The particles of the first frame all sit at the origin. Counting starts behind them, so
        // they don't weigh on the lower half.
        const size_t first = e->GetParticles().size();
        e->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
        LegacyFrame();
        int low = 0, high = 0;
        for (size_t i = first; i < e->GetParticles().size(); ++i)
        {
            const Particle& p = e->GetParticles()[i];
            EXPECT_GE(p.position.x, -1e-4f);
            EXPECT_LE(p.position.x, 10.0f + 1e-4f);
            (p.position.x < 5.0f ? low : high)++;
            EXPECT_EQ(0.0f, SqrMagnitude(p.velocity)) << "a zero ellipsoid has no tangential directions";
        }
        // About 50 of the 100 are expected on each side. The loose limit allows for random
        // placement but would fail if the whole frame's particles were put at one end.
        EXPECT_GT(low, 10);
        EXPECT_GT(high, 10);
        const ParticleFrameInfo& info = e->GetFrameInfo();
        // The frame info must cover the whole path as well, because the renderer builds its box
        // from these bounds and not from the positions.
        EXPECT_LE(info.minBounds.x, 1.0f);
        EXPECT_GE(info.maxBounds.x, 9.0f);
    }

    TEST_F(LegacyParticleTest, ALocalEmitterIgnoresItsMovement)
    {
        // The emitter stands at x = 50 and later at 80, but its particles are kept in its own
        // space, so they have to stay near the local origin.
        EllipsoidParticleEmitter* e = MakeEmitter("local", Vector3f(50.0f, 0.0f, 0.0f));
        Steady(*e, 600.0f, 3.0f);
        e->useWorldSpace = false;
        e->emitterVelocityScale = 1.0f;
        // At 6 units per second a particle moves at most 0.1 in a frame. The distance check below
        // is therefore centred 0.1 up, with a radius of 1 + 0.1.
        e->localVelocity = Vector3f(0.0f, 6.0f, 0.0f);
        LegacyFrame();
        e->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(80.0f, 0.0f, 0.0f));
        LegacyFrame();
        ASSERT_GT(e->GetParticles().size(), 10u);
        for (const Particle& p : e->GetParticles())
        {
            EXPECT_EQ(0.0f, p.velocity.x);
            EXPECT_EQ(6.0f, p.velocity.y) << "no share of the emitter's movement";
            // Inside the unit ellipsoid, moved up by at most a frame of the start velocity.
            EXPECT_LE(Magnitude(p.position - Vector3f(0.0f, 0.1f, 0.0f)), 1.1f + 1e-4f);
        }
    }

    TEST_F(LegacyParticleTest, TheShellPutsParticlesOnTheSurface)
    {
        EllipsoidParticleEmitter* e = MakeEmitter("shell");
        Steady(*e, 600.0f, 3.0f);
        e->m_Ellipsoid = Vector3f(2.0f, 2.0f, 2.0f);
        // An inner range of 1 leaves no thickness between the inner and the outer limit, so every
        // point lies on the surface, at radius 2.
        e->m_MinEmitterRange = 1.0f;
        e->tangentVelocity = Vector3f(0.0f, 0.0f, 3.0f);
        LegacyFrame();
        ASSERT_GT(e->GetParticles().size(), 5u);
        for (const Particle& p : e->GetParticles())
        {
            EXPECT_NEAR(2.0f, Magnitude(p.position), 1e-4f);
            EXPECT_NEAR(3.0f, Magnitude(p.velocity), 1e-4f) << "the third tangent points outwards";
            // The lengths are 2 and 3, so the dot product divided by 6 is the cosine of the angle.
            // A value of 1 means that the velocity points straight away from the centre.
            EXPECT_NEAR(1.0f, Dot(p.position, p.velocity) / 6.0f, 1e-4f);
            EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), p.color);
            EXPECT_GT(p.energy, p.startEnergy) << "a frame's ageing is added at birth";
        }
    }

    TEST_F(LegacyParticleTest, AngularVelocityTakesDegreesWithASpread)
    {
        EllipsoidParticleEmitter* e = MakeEmitter("spinner");
        Steady(*e, 600.0f, 3.0f);
        // The spread goes both ways: 90 ± 45 degrees per second is 45 to 135, stored in radians as
        // about 0.785 to 2.356. The random start rotation covers one full turn.
        e->angularVelocity = 90.0f;
        e->rndAngularVelocity = 45.0f;
        e->rndRotation = true;
        LegacyFrame();
        for (const Particle& p : e->GetParticles())
        {
            EXPECT_GE(p.angularVelocity, 45.0f * 0.017453292f - 1e-5f);
            EXPECT_LE(p.angularVelocity, 135.0f * 0.017453292f + 1e-5f);
            EXPECT_GE(p.rotation, 0.0f);
            EXPECT_LE(p.rotation, 6.2831855f);
        }
    }

    TEST_F(LegacyParticleTest, ASceneLoadReseedsTheGenerators)
    {
        EllipsoidParticleEmitter* e = MakeEmitter("seeded");
        Steady(*e, 60.0f, 3.0f);
        // A size range from 0 to 1 makes the size depend on the random generator, so an equal size
        // after the reload shows an equal seed.
        e->minSize = 0.0f;
        e->maxSize = 1.0f;
        LegacyFrame();
        ASSERT_EQ(1u, e->GetParticles().size());
        // A copy by value, since clearing the array and the next frame overwrite the particle it
        // came from.
        const Particle first = e->GetParticles()[0];
        e->ClearParticles();
        GetEngineCallbacks().levelWasLoaded.Invoke();
        LegacyFrame();
        ASSERT_EQ(1u, e->GetParticles().size());
        EXPECT_EQ(first.size, e->GetParticles()[0].size);
        EXPECT_EQ(first.startEnergy, e->GetParticles()[0].startEnergy);
    }

    // [SECTION] The animator
    TEST_F(LegacyParticleTest, TheDefaultRampFadesInAndOut)
    {
        EllipsoidParticleEmitter* e = MakeEmitter("ramp");
        ParticleAnimator* animator = AddAnimator(*e);
        struct Case
        {
            float energy;
            int alpha;
        };
        // The five colour keys are spread evenly over the life: energy 4 of 4 is the first key, 2
        // the middle one, and near 0 the last. Energy 3.5 lies halfway between the first two keys:
        // (10 + 180) / 2 = 95.
        const Case cases[] = {{4.0f, 10}, {3.0f, 180}, {2.0f, 255}, {1.0f, 180}, {0.0001f, 10}, {3.5f, 95}};
        for (const Case& c : cases)
        {
            dynamic_array<Particle> particles(kMemTempAlloc);
            // The energy added here is taken off again by the step of the same length, so the
            // colour is read at the energy given in the table. The last key uses 0.0001 instead of
            // 0, so that the particle is not removed as expired.
            particles.push_back(MakeParticle(c.energy + 1e-6f, 4.0f));
            ParticleFrameInfo info;
            animator->AnimateParticles(particles, info, 1e-6f);
            ASSERT_EQ(1u, particles.size());
            EXPECT_NEAR(c.alpha, particles[0].color.a, 1) << "energy " << c.energy;
            EXPECT_EQ(255, particles[0].color.r);
        }
        // A zero start energy reads the birth key.
        dynamic_array<Particle> particles(kMemTempAlloc);
        // The age is a share of the start energy, so zero must not be divided by. The particle
        // counts as newly born and gets the alpha of 10.
        particles.push_back(MakeParticle(1.0f, 0.0f));
        ParticleFrameInfo info;
        animator->AnimateParticles(particles, info, 0.01f);
        EXPECT_NEAR(10, particles[0].color.a, 1);
    }

    TEST_F(LegacyParticleTest, DampingAndGrowthAreFrameRateIndependent)
    {
        EllipsoidParticleEmitter* e = MakeEmitter("damped");
        ParticleAnimator* animator = AddAnimator(*e);
        // Damping is the factor that remains after one second, applied as 0.5 to the power of dt.
        // Thirty steps of 1/30 s and 120 steps of 1/120 s both halve the speed from 8 to 4. A
        // plain multiplication per step would depend on the frame rate.
        animator->damping = 0.5f;
        // Growth compounds in the same way: (1 + 1) to the power of dt per step doubles the size
        // from 1 to 2 within a second.
        animator->sizeGrow = 1.0f;
        animator->doesAnimateColor = false;
        for (int fps : {30, 120})
        {
            dynamic_array<Particle> particles(kMemTempAlloc);
            particles.push_back(MakeParticle(10.0f, 10.0f, Vector3f(8.0f, 0.0f, 0.0f)));
            ParticleFrameInfo info;
            for (int i = 0; i < fps; ++i)
                animator->AnimateParticles(particles, info, 1.0f / (float)fps);
            EXPECT_NEAR(4.0f, particles[0].velocity.x, 1e-3f) << fps;
            EXPECT_NEAR(2.0f, particles[0].size, 1e-3f) << fps;
        }
        // The largest size over the longest life.
        dynamic_array<Particle> particles(kMemTempAlloc);
        particles.push_back(MakeParticle(10.0f, 10.0f));
        ParticleFrameInfo info;
        // The grown size is an upper limit for the bounds: the largest start size, grown over the
        // longest life, is 0.5 * 2 * 2 * 2 = 4. It comes from the frame info and not from the one
        // particle in the array.
        info.maxSize = 0.5f;
        info.maxEnergy = 3.0f;
        animator->UpdateAnimator(particles, info, 0.01f);
        EXPECT_FLOAT_EQ(4.0f, info.grownMaxSize);
    }

    TEST_F(LegacyParticleTest, AWorldAxisTurnsTheVelocity)
    {
        EllipsoidParticleEmitter* e = MakeEmitter("turner");
        ParticleAnimator* animator = AddAnimator(*e);
        animator->worldRotationAxis = Vector3f(0.0f, 1.0f, 0.0f);
        // The force is applied before the axis turns the velocity. Turned first, the velocity
        // would still have z = 0 and x would stay at 1 instead of becoming 1.01.
        animator->force = Vector3f(0.0f, 0.0f, 1.0f);
        dynamic_array<Particle> particles(kMemTempAlloc);
        particles.push_back(MakeParticle(10.0f, 10.0f, Vector3f(1.0f, 0.0f, 0.0f)));
        ParticleFrameInfo info;
        info.worldSpace = true;
        const float dt = 0.1f;
        animator->AnimateParticles(particles, info, dt);
        // After the force: v = (1, 0, 0.1); the axis adds (dt·v.z, 0, −dt·v.x).
        EXPECT_NEAR(1.0f + dt * 0.1f, particles[0].velocity.x, 1e-6f);
        EXPECT_NEAR(0.1f - dt * 1.0f, particles[0].velocity.z, 1e-6f);
        // The move uses the velocity after force and turn: 1.01 * 0.1 = 0.101. With a single
        // particle both bounds have to equal its position, so they are taken after the move.
        EXPECT_NEAR(particles[0].velocity.x * dt, particles[0].position.x, 1e-6f);
        EXPECT_EQ(particles[0].position.x, info.minBounds.x);
        EXPECT_EQ(particles[0].position.x, info.maxBounds.x);
    }

    TEST_F(LegacyParticleTest, ExpiredParticlesAreReplacedByTheLast)
    {
        EllipsoidParticleEmitter* e = MakeEmitter("expiry");
        ParticleAnimator* animator = AddAnimator(*e);
        dynamic_array<Particle> particles(kMemTempAlloc);
        // Two expiring particles stand in front of the survivor. A slot that has just been
        // refilled from the end must be looked at again, or an expired particle moved into it
        // would slip through.
        particles.push_back(MakeParticle(0.05f, 1.0f));
        particles.push_back(MakeParticle(0.05f, 1.0f));
        particles.push_back(MakeParticle(5.0f, 5.0f, Vector3f(0.0f, 7.0f, 0.0f)));
        ParticleFrameInfo info;
        animator->AnimateParticles(particles, info, 0.1f);
        ASSERT_EQ(1u, particles.size());
        EXPECT_FLOAT_EQ(7.0f, particles[0].velocity.y);
        // 5 - 0.1 = 4.9: the survivor aged exactly once, neither skipped nor aged a second time
        // because of its change of slot.
        EXPECT_FLOAT_EQ(4.9f, particles[0].energy);
    }

    TEST_F(LegacyParticleTest, StopSimulationFreezesTheParticles)
    {
        EllipsoidParticleEmitter* e = MakeEmitter("frozen");
        Steady(*e, 600.0f, 0.2f);  // the rate is held to the 120 that can live at once
        ParticleAnimator* animator = AddAnimator(*e);
        LegacyFrame();
        const size_t count = e->GetParticles().size();
        ASSERT_GT(count, 0u);
        animator->stopSimulation = true;
        e->SetEmit(false);
        // Taken by value before the frozen frames, to show that the bounds are kept and not reset
        // while nothing moves.
        const Vector3f minBounds = e->GetFrameInfo().minBounds;
        // Thirty frames are half a second, more than twice the life of 0.2 s, so unfrozen
        // particles would all be gone. The 15 frames after the release are 0.25 s, just enough for
        // that to happen.
        for (int i = 0; i < 30; ++i)
            LegacyFrame();
        EXPECT_EQ(count, e->GetParticles().size()) << "nothing ages or dies";
        EXPECT_EQ(minBounds.x, e->GetFrameInfo().minBounds.x);
        animator->stopSimulation = false;
        for (int i = 0; i < 15; ++i)
            LegacyFrame();
        EXPECT_EQ(0u, e->GetParticles().size());
    }

    TEST_F(LegacyParticleTest, AutodestructWaitsForTheEmitterToStopAndTheLastParticle)
    {
        // The destruction is a delayed call, so the test supplies the manager that carries it out
        // and puts it in its slot before the animator can need it.
        DelayedCallManager* delayed = static_cast<DelayedCallManager*>(
            Object::CreateInstanceOfType(TypeOf<DelayedCallManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kDelayedCallManagerSlot, delayed);

        EllipsoidParticleEmitter* e = MakeEmitter("fading");
        // Two particles per frame with a life of about six frames: particles die all the time, yet
        // the emitter is not empty while it runs.
        Steady(*e, 120.0f, 0.1f);
        ParticleAnimator* animator = AddAnimator(*e);
        animator->SetAutodestruct(true);
        // Armed means that no particle has been seen yet. This state keeps an emitter that has not
        // started from being taken for one that has finished; the first particles move it on.
        EXPECT_EQ(ParticleAnimator::kAutodestructArmed, animator->GetAutodestructState());
        // The object is followed by its id, since the pointers to it, its emitter and its animator
        // are no use once it is destroyed.
        const InstanceID id = e->GetGameObject().GetInstanceID();
        for (int i = 0; i < 30; ++i)
        {
            LegacyFrame();
            delayed->Update(kDelayedCallFrame);
        }
        ASSERT_NE(nullptr, Object::IDToPointer(id)) << "a steady emitter keeps it alive";
        EXPECT_EQ(ParticleAnimator::kAutodestructSeenParticles, animator->GetAutodestructState());
        e->SetEmit(false);
        for (int i = 0; i < 30 && Object::IDToPointer(id) != nullptr; ++i)
        {
            LegacyFrame();
            // The manager runs after the phase, so that a destruction requested in this frame can
            // take effect and the loop can stop at the missing object.
            delayed->Update(kDelayedCallFrame);
        }
        EXPECT_EQ(nullptr, Object::IDToPointer(id)) << "destroyed once the last particle died";

        // A one-shot emitter whose animator has triggered spawns nothing more.
        EllipsoidParticleEmitter* burst = MakeEmitter("spent");
        Steady(*burst, 5.0f, 0.05f);
        burst->SetOneShot(true);
        ParticleAnimator* burstAnimator = AddAnimator(*burst);
        burstAnimator->SetAutodestruct(true);
        LegacyFrame();
        EXPECT_EQ(5u, burst->GetParticles().size());
        // The delayed calls are not run here on purpose. The object stays in place after its
        // animator has triggered, so the empty array can still be read and a second burst would be
        // seen.
        for (int i = 0; i < 10; ++i)
            LegacyFrame();
        EXPECT_EQ(0u, burst->GetParticles().size()) << "no second burst once autodestruct holds";

        // The slot is emptied before the manager is destroyed, so that it does not keep a pointer
        // to a dead object.
        SetGameManager(kDelayedCallManagerSlot, nullptr);
        DestroyObjectImmediate(delayed);
    }

    // [SECTION] The mesh emitter
    class LegacyMeshEmitterTest : public LegacyParticleTest
    {
    protected:
        void TearDown() override
        {
            LegacyParticleTest::TearDown();
            // Meshes are looked up by id after the base has torn down. A mesh that a test
            // destroyed itself is then simply not found, and it is not destroyed twice.
            for (InstanceID id : m_Meshes)
                if (Object* mesh = Object::IDToPointer(id))
                    DestroyObjectImmediate(mesh);
        }

        // The whole index list becomes submesh 0. Without normals the mesh is left with vertices
        // and indices, which is enough for the tests that have no normal velocity.
        Mesh* MakeMesh(const std::vector<Vector3f>& positions, const std::vector<uint16_t>& indices,
                       int32_t topology = kMeshTopologyTriangles, const std::vector<Vector3f>& normals = {})
        {
            Mesh* mesh = static_cast<Mesh*>(
                Object::CreateInstanceOfType(TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Meshes.push_back(mesh->GetInstanceID());
            mesh->SetVertices(positions.data(), (uint32_t)positions.size());
            if (!normals.empty())
                mesh->SetNormals(normals.data(), (uint32_t)normals.size());
            mesh->SetIndices(indices.data(), (uint32_t)indices.size(), 0, topology, kSetIndices16Bit);
            return mesh;
        }

        // An emitter at the origin that spawns exactly count particles per frame of 1/60 s
        // (a one-shot burst, cleared before each frame) with no velocity of its own.
        MeshParticleEmitter* MakeMeshEmitter(Mesh* mesh, int count)
        {
            GameObject* go = MakeObject("mesh emitter");
            MeshParticleEmitter* e = static_cast<MeshParticleEmitter*>(AddComponent(*go, TypeOf<MeshParticleEmitter>()));
            Steady(*e, (float)count, 3.0f);
            // As a one-shot the emitter turns its rate into a burst of exactly that many
            // particles, but just when it is empty, which is why Burst clears it first.
            e->SetOneShot(true);
            e->SetMesh(mesh);
            return e;
        }

        std::vector<Particle> Burst(MeshParticleEmitter& e)
        {
            e.ClearParticles();
            LegacyFrame();
            // A copy, so a result stays readable after the next burst has reused the emitter's
            // array.
            return std::vector<Particle>(e.GetParticles().begin(), e.GetParticles().end());
        }

        std::vector<InstanceID> m_Meshes;
    };

    TEST_F(LegacyMeshEmitterTest, TheSystematicWalkVisitsVerticesInOrderAcrossFrames)
    {
        const std::vector<Vector3f> quad = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        // Six particles on four vertices leave the walk in the middle of the mesh: the first burst
        // ends on vertex 1 and the next one starts with vertex 2. Clearing the particles must not
        // send it back to vertex 0.
        MeshParticleEmitter* e = MakeMeshEmitter(MakeMesh(quad, {0, 1, 2, 0, 2, 3}), 6);
        e->m_Systematic = true;
        e->m_InterpolateTriangles = true;  // ignored by the walk
        // The numbers are vertices in stored order. Following the index list 0, 1, 2, 0, 2, 3
        // would give another sequence.
        const int expected[2][6] = {{0, 1, 2, 3, 0, 1}, {2, 3, 0, 1, 2, 3}};
        for (const auto& frame : expected)
        {
            const std::vector<Particle> particles = Burst(*e);
            ASSERT_EQ(6u, particles.size());
            for (int i = 0; i < 6; ++i)
                EXPECT_NEAR(0.0f, Magnitude(particles[i].position - quad[frame[i]]), 1e-5f) << i;
        }
    }

    TEST_F(LegacyMeshEmitterTest, TrianglesOfAQuadAreEquallyLikely)
    {
        // The two triangles have areas of 4.5 and 40.5. A choice weighted by area would put about
        // 200 of the 2000 particles into the first, far outside the accepted range around 1000.
        const std::vector<Vector3f> skewed = {{0, 0, 0}, {1, 0, 0}, {9, 9, 0}, {0, 9, 0}};
        MeshParticleEmitter* e = MakeMeshEmitter(MakeMesh(skewed, {0, 1, 2, 0, 2, 3}), 2000);
        e->m_InterpolateTriangles = true;
        int first = 0;
        for (const Particle& p : Burst(*e))
        {
            // Inside one of the two triangles: below the diagonal (0,0)-(9,9) is the first.
            EXPECT_GE(p.position.x, -1e-4f);
            EXPECT_GE(p.position.y, -1e-4f);
            // The comparison adds 0 or 1. Points with y below x are on the first triangle's side
            // of the shared edge.
            first += p.position.y < p.position.x;
        }
        // Per triangle, not per area: the first holds 1/9 of the area but half the particles.
        EXPECT_NEAR(1000, first, 120);
    }

    TEST_F(LegacyMeshEmitterTest, AStripSkipsItsDegenerateTriangles)
    {
        const std::vector<Vector3f> v = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
        // The strip forms the triangles (0, 1, 1), (1, 1, 2) and (1, 2, 3), and just the last has
        // three different corners. A particle on the first would lie between the origin and (10,
        // 0, 0), where the sum of the coordinates is below 10.
        MeshParticleEmitter* e = MakeMeshEmitter(MakeMesh(v, {0, 1, 1, 2, 3}, kMeshTopologyTriangleStrip), 200);
        e->m_InterpolateTriangles = true;
        for (const Particle& p : Burst(*e))
        {
            // On (1, 2, 3): the plane x + y + z = 10.
            EXPECT_NEAR(10.0f, p.position.x + p.position.y + p.position.z, 1e-3f);
        }
    }

    TEST_F(LegacyMeshEmitterTest, NormalVelocityLeavesTheSurface)
    {
        // An octahedron: vertices on the unit sphere, normals pointing out.
        const std::vector<Vector3f> v = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        // The positions are passed a second time as normals: on the unit sphere the two are equal.
        // Neither the walk nor triangles are switched on, so each particle sits on a randomly
        // chosen vertex.
        MeshParticleEmitter* e = MakeMeshEmitter(MakeMesh(v, {0, 2, 4, 1, 3, 5}, kMeshTopologyTriangles, v), 50);
        e->m_MinNormalVelocity = e->m_MaxNormalVelocity = 2.0f;
        for (const Particle& p : Burst(*e))
        {
            EXPECT_NEAR(2.0f, Magnitude(p.velocity), 1e-5f);
            // The position has length 1, so the dot product reaches the full speed of 2 if the
            // velocity runs along that same vertex's normal, and is smaller for any other
            // direction.
            EXPECT_NEAR(2.0f, Dot(p.velocity, p.position), 1e-4f) << "along the vertex's own normal";
        }
    }

    TEST_F(LegacyMeshEmitterTest, ScaledNormalsStayPerpendicularToTheSurface)
    {
        // A slanted triangle x + y = 1 (normal (1, 1, 0) / √2), scaled by (2, 1, 1).
        const std::vector<Vector3f> v = {{1, 0, 0}, {0, 1, 0}, {0, 1, 1}};
        const Vector3f n = Vector3f(1, 1, 0) / sqrtf(2.0f);
        MeshParticleEmitter* e = MakeMeshEmitter(MakeMesh(v, {0, 1, 2}, kMeshTopologyTriangles, {n, n, n}), 30);
        // Normals need the inverse of the scale: (1, 1, 0) becomes (1/2, 1, 0) before it is
        // normalised. Scaled like the positions it would be (2, 1, 0), whose dot product with the
        // expected normal is 0.8 instead of 1.
        e->GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(2.0f, 1.0f, 1.0f));
        e->m_InterpolateTriangles = true;
        e->m_MinNormalVelocity = e->m_MaxNormalVelocity = 1.0f;
        // The scaled surface is x / 2 + y = 1: its normal runs along (1/2, 1, 0).
        const Vector3f scaledNormal = Vector3f(0.5f, 1.0f, 0.0f) / sqrtf(1.25f);
        for (const Particle& p : Burst(*e))
        {
            EXPECT_NEAR(1.0f, p.position.x / 2.0f + p.position.y, 1e-4f) << "positions are scaled";
            EXPECT_NEAR(1.0f, Dot(p.velocity, scaledNormal), 1e-4f);
        }
    }

    TEST_F(LegacyMeshEmitterTest, UnusableMeshesFallBackToTheEmittersPath)
    {
        // The vertices lie well away from the origin where the emitter stands, so a particle at
        // zero can't have come from the mesh.
        const std::vector<Vector3f> v = {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}};
        struct Case
        {
            const char* name;
            std::vector<uint16_t> indices;
            int32_t topology;
        };
        // Two indices are too few for a triangle, and the strip's three triangles (0, 1, 1), (1,
        // 1, 2) and (1, 2, 2) all repeat a corner. Both leave nothing to choose from, and the
        // choice must not run on an empty list.
        const Case cases[] = {
            {"two indices", {0, 1}, kMeshTopologyTriangles},
            {"only degenerate strip triangles", {0, 1, 1, 2, 2}, kMeshTopologyTriangleStrip},
        };
        for (const Case& c : cases)
        {
            Mesh* mesh = MakeMesh(v, c.indices, c.topology);
            MeshParticleEmitter* e = MakeMeshEmitter(mesh, 20);
            e->m_InterpolateTriangles = true;
            const std::vector<Particle> particles = Burst(*e);
            ASSERT_EQ(20u, particles.size()) << c.name;
            for (const Particle& p : particles)
            {
                EXPECT_EQ(0.0f, SqrMagnitude(p.position)) << c.name << ": at the emitter";
                EXPECT_GT(p.energy, 0.0f);
            }
            // Indices the mesh kept still serve the vertex walk (it may refuse a short list).
            if (mesh->GetSubMeshCount() == 1 && mesh->GetSubMesh(0).indexCount == c.indices.size())
            {
                // The walk needs vertices and no triangles, so the same mesh becomes usable: the
                // first particle moves from the emitter to vertex 0.
                e->m_Systematic = true;
                const std::vector<Particle> walked = Burst(*e);
                EXPECT_NEAR(0.0f, Magnitude(walked[0].position - v[0]), 1e-5f) << c.name;
            }
        }
        MeshParticleEmitter* none = MakeMeshEmitter(nullptr, 5);
        EXPECT_EQ(5u, Burst(*none).size()) << "no mesh still emits";
    }

    TEST_F(LegacyMeshEmitterTest, LineMeshesLeaveZeroRecordsThatTheAnimatorRemoves)
    {
        const std::vector<Vector3f> v = {{1, 0, 0}, {2, 0, 0}};
        MeshParticleEmitter* e = MakeMeshEmitter(MakeMesh(v, {0, 1}, kMeshTopologyLines), 4);
        // Lines hold no triangles to interpolate in. Unlike the meshes that fall back to the path,
        // this case still adds the four records, but with zero energy.
        e->m_InterpolateTriangles = true;
        const std::vector<Particle> zeroed = Burst(*e);
        ASSERT_EQ(4u, zeroed.size());
        for (const Particle& p : zeroed)
            EXPECT_EQ(0.0f, p.energy);
        // The animator runs after the emission in the same update, so records without energy are
        // dropped as expired before the burst is read.
        AddAnimator(*e);
        EXPECT_EQ(0u, Burst(*e).size()) << "removed in the same update";
    }

    TEST_F(LegacyMeshEmitterTest, TheEmitterFollowsItsMeshFilterAndMeshChanges)
    {
        // Each mesh has one vertex on an axis of its own, so a particle's position tells which
        // mesh it was born on. The index 0 repeated three times just gives the mesh an index list.
        const std::vector<Vector3f> a = {{1, 0, 0}};
        const std::vector<Vector3f> b = {{0, 2, 0}};
        Mesh* first = MakeMesh(a, {0, 0, 0});
        Mesh* second = MakeMesh(b, {0, 0, 0});
        MeshParticleEmitter* e = MakeMeshEmitter(first, 1);
        e->m_Systematic = true;
        EXPECT_NEAR(1.0f, Burst(*e)[0].position.x, 1e-5f);

        MeshFilter* filter = static_cast<MeshFilter*>(AddComponent(e->GetGameObject(), TypeOf<MeshFilter>()));
        ASSERT_NE(nullptr, filter);
        // The emitter is not told directly: the filter's change has to reach it as a message and
        // replace the mesh set by hand.
        filter->SetSharedMesh(second->GetInstanceID());
        EXPECT_EQ(second, e->GetMesh()) << "\"OnMeshFilterChanged\" hands over the filter's mesh";
        EXPECT_NEAR(2.0f, Burst(*e)[0].position.y, 1e-5f);

        const Vector3f moved(0.0f, 0.0f, 3.0f);
        // The mesh object stays the same and only its vertices change, so comparing the pointer
        // would not be enough to notice that cached vertex data is out of date.
        second->SetVertices(&moved, 1);
        EXPECT_NEAR(3.0f, Burst(*e)[0].position.z, 1e-5f) << "a changed mesh is read again";
        // With the mesh gone the emitter must not read from it any more, but it still emits its
        // one particle. The tear-down later finds no object for this id.
        DestroyObjectImmediate(second);
        EXPECT_EQ(1u, Burst(*e).size()) << "a destroyed mesh falls back";
    }

    // [SECTION] The world collider
    // A floor at y = 0 on every layer but the ones masked out.
    class FloorRaycast : public IRaycast
    {
    public:
        void CollideParticles(const ParticleCollisionGroup*, int, dynamic_array<ParticleCollisionResult>&, uint32_t, bool, int,
                              int, bool) override
        {
        }
        void TestParticlesInColliders(ParticleTriggerGroup*, int, Collider* const*, int) override {}
        bool Raycast(const Ray& ray, uint32_t layerMask, int, RaycastHit& hit, float maxDistance) override
        {
            // Counted before the early returns, so a test can tell a ray that missed from no ray
            // at all.
            ++rays;
            const Vector3f o = ray.GetOrigin(), d = ray.GetDirection();
            // A ray that runs level or upwards can't reach the floor from above. Turning it away
            // here also keeps the division below from dividing by zero.
            if (layerMask == 0 || d.y >= 0.0f || o.y < 0.0f)
                return false;
            // With y = origin + t * direction, the floor is met at t = origin.y / -direction.y:
            // from 1.2 straight down that is t = 1.2. For a direction of unit length t is also the
            // distance.
            const float t = o.y / -d.y;
            if (t > maxDistance)
                return false;
            hit = RaycastHit{};
            hit.point = ray.GetPoint(t);
            hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
            hit.distance = t;
            return true;
        }
        void RaycastAll(const Ray&, uint32_t, int, dynamic_array<RaycastHit>&, float) override {}
        // Neither look-up names an object, so the plain floor bounces particles but offers no
        // partner for a collision message.
        GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }
        GameObject* GetColliderGameObject(const RaycastHit&) override { return nullptr; }
        int rays = 0;
    };

    class LegacyColliderTest : public LegacyParticleTest
    {
    protected:
        void SetUp() override
        {
            LegacyParticleTest::SetUp();
            // The interface is a global. The previous one is kept and put back in TearDown,
            // because m_Floor dies with the fixture.
            m_Previous = GetIRaycast();
            SetIRaycast(&m_Floor);
            m_Emitter = MakeEmitter("falling");
            m_Collider = static_cast<WorldParticleCollider*>(
                AddComponent(m_Emitter->GetGameObject(), TypeOf<WorldParticleCollider>()));
        }
        void TearDown() override
        {
            SetIRaycast(m_Previous);
            LegacyParticleTest::TearDown();
        }

        // One particle of size 1 just above the floor, falling at the given speed, run through
        // the collider for a frame of dt.
        Particle Bounce(float speed, float dt = 0.1f, bool* removed = nullptr)
        {
            dynamic_array<Particle> particles(kMemTempAlloc);
            Particle p = MakeParticle(3.0f, 3.0f, Vector3f(0.0f, -speed, 0.0f));
            // The collider runs after the animator has moved the particle, so the position given
            // is the end of the step. At speed 10 and 0.1 s that is y = -0.8, and going back along
            // the velocity gives the start at 0.2.
            p.position = Vector3f(0.0f, -speed * dt + 0.2f, 0.0f);  // after this frame's move
            particles.push_back(p);
            ParticleFrameInfo info;
            info.worldSpace = true;
            // The collider is called directly, without an emission or an animator, so a changed
            // velocity or position is its work alone.
            m_Collider->UpdateParticleCollisions(particles, info, dt);
            if (removed != nullptr)
                *removed = particles.size() == 0;
            // An empty array gives a zeroed particle, which looks the same as a particle at rest
            // at the origin. Tests that expect a removal therefore ask through the removed flag.
            return particles.size() != 0 ? particles[0] : Particle{};
        }

        FloorRaycast m_Floor;
        IRaycast* m_Previous = nullptr;
        EllipsoidParticleEmitter* m_Emitter = nullptr;
        WorldParticleCollider* m_Collider = nullptr;
    };

    TEST_F(LegacyColliderTest, AFallingParticleBouncesOffTheFloor)
    {
        const Particle p = Bounce(10.0f);
        // The speed of -10 is turned round and multiplied by the default bounce factor of 0.5. The
        // particle is set slightly more than half its size above the hit, so its next ray starts
        // clear of the floor.
        EXPECT_NEAR(5.0f, p.velocity.y, 1e-5f) << "bounce factor 0.5, reflected upwards";
        EXPECT_NEAR(0.51f, p.position.y, 1e-5f) << "0.51 of its size above the hit";
        EXPECT_EQ(1, m_Floor.rays);
    }

    TEST_F(LegacyColliderTest, KillSpeedAndEnergyLossRemoveParticles)
    {
        // The limit applies to the speed after the bounce: 5 * 0.5 = 2.5 is below 3 and removes
        // the particle, 7 * 0.5 = 3.5 is above it and does not.
        m_Collider->m_MinKillVelocity = 3.0f;
        bool removed = false;
        Bounce(5.0f, 0.1f, &removed);  // leaves at 2.5
        EXPECT_TRUE(removed);
        Bounce(7.0f, 0.1f, &removed);  // leaves at 3.5
        EXPECT_FALSE(removed);

        // The speed limit is switched off again, so the energy loss is the only possible reason
        // for the removal: 3 - 10 is below zero.
        m_Collider->m_MinKillVelocity = 0.0f;
        m_Collider->m_CollisionEnergyLoss = 10.0f;
        Bounce(7.0f, 0.1f, &removed);
        EXPECT_TRUE(removed) << "3 seconds of life lose 10 at the first hit";
    }

    TEST_F(LegacyColliderTest, RestingParticlesAndEmptyMasksDoNotCollide)
    {
        // Without a velocity there is no path to follow and no direction for a ray.
        Bounce(0.0f);
        EXPECT_EQ(0, m_Floor.rays) << "a resting particle casts no ray";
        m_Collider->m_CollidesWith = BitField(0u);
        const Particle p = Bounce(10.0f);
        EXPECT_EQ(-10.0f, p.velocity.y) << "nothing on no layer";
        // With no physics behind the interface the collider has to leave the particles alone.
        // Velocity -10 is the untouched start value.
        SetIRaycast(nullptr);
        const Particle q = Bounce(10.0f);
        EXPECT_EQ(-10.0f, q.velocity.y) << "no physics, no hits";
    }

    // Records every "OnParticleCollision" its game object gets: the receiver and the object
    // the message names, in arrival order.
    class CollisionMessageLog : public Morva::Component
    {
        MORVA_OBJECT_CLASS(CollisionMessageLog, Morva::Component)
    public:
        enum { kClassID = 902290 };
        CollisionMessageLog(MemLabelIdentifier label, CreationMode mode) : Component(label, mode) {}
        static void InitializeClass()
        {
            // The callback is bound to this class and this one message, and the class row below
            // names InitializeClass as the hook through which it gets registered.
            GetMessageHandler().RegisterMessageCallback(
                *::TypeOf<CollisionMessageLog>(), EngineMessages::OnParticleCollision,
                [](Object* receiver, int, MessageData& data) {
                    Object* other = reinterpret_cast<Object*>(data.data);
                    // First the object that received the message, then the one the message names.
                    // The test compares whole pairs, so the order inside a pair matters as well as
                    // the order of arrival.
                    s_Arrivals.push_back({static_cast<CollisionMessageLog*>(receiver)->GetGameObjectPtr(),
                                          static_cast<GameObject*>(other)});
                    // Read inside the callback, because the restriction holds just while the
                    // message is being sent.
                    const int flags = GetCallbackRestrictionFlags();
                    s_Restricted.push_back((flags & kCallbackRestrictionPhysicsAndAnimationEvents) != 0);
                },
                ::TypeOf<GameObject>());
        }
        // Static, because the captureless callback and the test have to share them. They outlive a
        // test, so a test clears both before it counts.
        static inline std::vector<std::pair<GameObject*, GameObject*>> s_Arrivals;
        static inline std::vector<bool> s_Restricted;  // immediate destruction refused meanwhile

    protected:
        ~CollisionMessageLog() override {}
    };
    MORVA_ADD_CLASS_ROW_WITH_HOOKS(CollisionMessageLog, "", 902290, 2, false, &CollisionMessageLog::InitializeClass,
                                   nullptr, nullptr);

    // The floor's collider stands on a game object of its own.
    class FloorObjectRaycast : public FloorRaycast
    {
    public:
        GameObject* GetColliderGameObject(const RaycastHit&) override { return floor; }
        GameObject* floor = nullptr;
    };

    TEST_F(LegacyColliderTest, EachHitSendsTheMessageToTheSystemThenToTheHitObject)
    {
        // This floor replaces the fixture's one and is a local variable. The last line of the test
        // installs m_Floor again before this object goes out of scope.
        FloorObjectRaycast floor;
        SetIRaycast(&floor);
        GameObject* floorObject = MakeObject("Floor", Vector3f(0.0f, 0.0f, 0.0f));
        floor.floor = floorObject;
        // Both sides carry a log, so that one bounce can show both messages.
        AddComponent(*floorObject, TypeOf<CollisionMessageLog>());
        AddComponent(m_Emitter->GetGameObject(), TypeOf<CollisionMessageLog>());
        CollisionMessageLog::s_Arrivals.clear();
        CollisionMessageLog::s_Restricted.clear();

        Bounce(10.0f);
        EXPECT_TRUE(CollisionMessageLog::s_Arrivals.empty()) << "messages are off by default";
        m_Collider->m_SendCollisionMessage = true;
        Bounce(10.0f);
        GameObject* system = &m_Emitter->GetGameObject();
        ASSERT_EQ(CollisionMessageLog::s_Arrivals.size(), 2u);
        // The emitter's object is told first and gets the floor's object; then the floor's object
        // gets the emitter's. Both arrived under the restriction, and it is lifted again after the
        // bounce.
        EXPECT_EQ(CollisionMessageLog::s_Arrivals[0], std::make_pair(system, floorObject));
        EXPECT_EQ(CollisionMessageLog::s_Arrivals[1], std::make_pair(floorObject, system));
        EXPECT_EQ(CollisionMessageLog::s_Restricted, (std::vector<bool>{true, true}));
        EXPECT_EQ(GetCallbackRestrictionFlags() & kCallbackRestrictionPhysicsAndAnimationEvents, 0) << "restored";
        SetIRaycast(&m_Floor);
    }

    TEST_F(LegacyColliderTest, TheEmitterRunsTheColliderAfterTheAnimator)
    {
        // One particle per frame with a life of 3 s, so none of the 20 expires during the test.
        Steady(*m_Emitter, 60.0f, 3.0f);
        m_Emitter->m_Ellipsoid = Vector3f(0.0f, 0.0f, 0.0f);
        // Falling from height 1 at 30 units per second is half a unit per frame, so a particle
        // reaches the floor after about two frames and most of the 20 have time to bounce.
        m_Emitter->localVelocity = Vector3f(0.0f, -30.0f, 0.0f);
        m_Emitter->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
        AddAnimator(*m_Emitter)->doesAnimateColor = false;
        for (int i = 0; i < 20; ++i)
            LegacyFrame();
        ASSERT_GT(m_Emitter->GetParticles().size(), 5u);
        int bounced = 0;
        for (const Particle& p : m_Emitter->GetParticles())
        {
            // This holds because the collider has the last word in a frame. If the animator moved
            // the particles after it, some would be left below the floor when the frame ends.
            EXPECT_GE(p.position.y, 0.0f) << "nothing falls through the floor";
            bounced += p.velocity.y > 0.0f;
        }
        EXPECT_GT(bounced, 0);
    }

    TEST_F(LegacyColliderTest, ALocalEmittersParticlesCollideInTheWorld)
    {
        // The emitter stands 2 above the floor, so its particles at local y = -1.8 are 0.2 up.
        m_Emitter->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(3.0f, 2.0f, 0.0f));
        dynamic_array<Particle> particles(kMemTempAlloc);
        Particle p = MakeParticle(3.0f, 3.0f, Vector3f(0.0f, -10.0f, 0.0f));
        // Two units up, local -2.8 is -0.8 in the world, and one step of 10 * 0.1 earlier the
        // particle was at 0.2, the same fall as in the world-space test.
        p.position = Vector3f(0.0f, -2.8f, 0.0f);
        particles.push_back(p);
        ParticleFrameInfo info;
        info.worldSpace = false;
        m_Collider->UpdateParticleCollisions(particles, info, 0.1f);
        ASSERT_EQ(1u, particles.size());
        // The bounce ends at 0.51 in the world, which is -1.49 for the emitter. An x of 0 shows
        // that the emitter's offset of 3 was added for the ray and taken off again.
        EXPECT_NEAR(0.51f - 2.0f, particles[0].position.y, 1e-5f) << "back in the emitter's space";
        EXPECT_NEAR(0.0f, particles[0].position.x, 1e-5f);
        EXPECT_NEAR(5.0f, particles[0].velocity.y, 1e-5f);
    }

    TEST_F(LegacyColliderTest, OldLayerMasksWithBitFiveGainTheUpperLayers)
    {
        // 0x20 has just bit five set, the bit that decides whether the old form is extended.
        m_Collider->m_CollidesWith = BitField(0x20u);
        TypeTree stored = serializetest::TreeOf(*m_Collider);
        bool found = false;
        for (TypeTreeNode& node : stored.Nodes())
            if (std::string(stored.GetName(node.nameOffset)) == "m_CollidesWith")
            {
                EXPECT_EQ(2, node.version);
                // The version is changed on the mask's own node and not on the root, so the
                // conversion hangs on the mask type. The bytes are the same for both versions.
                node.version = 1;
                found = true;
            }
        ASSERT_TRUE(found);
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*m_Collider);
        // A second collider takes the read, so its mask can't simply be the value left in the
        // first one.
        EllipsoidParticleEmitter* other = MakeEmitter("other");
        WorldParticleCollider* loaded =
            static_cast<WorldParticleCollider*>(AddComponent(other->GetGameObject(), TypeOf<WorldParticleCollider>()));
        serializetest::ConvertingRead(*loaded, stored, bytes);
        // 0x20 is kept and the upper sixteen layers, 0xFFFF0000, are added.
        EXPECT_EQ(0xFFFF0020u, loaded->m_CollidesWith.m_Bits);
        const std::string tree = DumpTypeTree(serializetest::TreeOf(*m_Collider)).c_str();
        EXPECT_LT(tree.find("m_SendCollisionMessage"), tree.find("m_MinKillVelocity"));
    }

    // [SECTION] Stored forms
    TEST_F(LegacyParticleTest, TheEmitterAndAnimatorRoundTrip)
    {
        EllipsoidParticleEmitter* e = MakeEmitter("stored");
        e->minSize = 0.25f;
        e->maxEmission = 12.0f;
        e->worldVelocity = Vector3f(1.0f, 2.0f, 3.0f);
        e->useWorldSpace = false;
        e->SetOneShot(true);
        e->m_Ellipsoid = Vector3f(4.0f, 5.0f, 6.0f);
        e->m_MinEmitterRange = 0.5f;
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*e);
        // The copies are made first: a read takes the stored game object reference too.
        EllipsoidParticleEmitter* copy = MakeEmitter("copy");
        ParticleAnimator* animatorCopy = AddAnimator(*copy);
        ASSERT_TRUE(serializetest::ReadObject(*copy, bytes));
        EXPECT_EQ(0.25f, copy->minSize);
        EXPECT_EQ(12.0f, copy->maxEmission);
        EXPECT_EQ(3.0f, copy->worldVelocity.z);
        EXPECT_FALSE(copy->useWorldSpace);
        EXPECT_TRUE(copy->GetOneShot());
        EXPECT_EQ(6.0f, copy->m_Ellipsoid.z);
        EXPECT_EQ(0.5f, copy->m_MinEmitterRange);

        const std::string tree = DumpTypeTree(serializetest::TreeOf(*e)).c_str();
        EXPECT_NE(std::string::npos, tree.find("bool m_Enabled size=1 flags=0x1"));
        EXPECT_NE(std::string::npos, tree.find("bool Simulate in Worldspace?"));
        EXPECT_LT(tree.find("m_Emit"), tree.find("minSize"));
        EXPECT_LT(tree.find("m_OneShot"), tree.find("m_Ellipsoid"));

        // Added after the emitter's bytes and tree were taken, so the emitter part of the test is
        // not affected by it.
        ParticleAnimator* animator = AddAnimator(*e);
        ASSERT_NE(nullptr, animator);
        animator->damping = 0.25f;
        animator->colorAnimation[2] = ColorRGBA32(1, 2, 3, 4);
        animator->SetAutodestruct(true);
        const std::vector<uint8_t> animatorBytes = serializetest::WriteObject(*animator);
        // A value that differs from the stored 0.25, so a read that skipped the field would be
        // noticed.
        animatorCopy->damping = 3.0f;
        ASSERT_TRUE(serializetest::ReadObject(*animatorCopy, animatorBytes));
        EXPECT_EQ(0.25f, animatorCopy->damping);
        EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), animatorCopy->colorAnimation[2]);
        // The state is not compared with a stored one: having autodestruct on after a load means
        // starting from armed, with no particles seen yet.
        EXPECT_EQ(ParticleAnimator::kAutodestructArmed, animatorCopy->GetAutodestructState());
        const std::string animatorTree = DumpTypeTree(serializetest::TreeOf(*animator)).c_str();
        EXPECT_NE(std::string::npos, animatorTree.find("ColorRGBA colorAnimation[0]"));
        EXPECT_NE(std::string::npos, animatorTree.find("bool stopSimulation size=1 flags=0x1"));
    }

    TEST_F(LegacyParticleTest, DampingIsClampedOnEveryRead)
    {
        EllipsoidParticleEmitter* e = MakeEmitter("clamped");
        ParticleAnimator* animator = AddAnimator(*e);
        // Written straight into the field, past any setter. The range is 0 to 1, so 5 has to come
        // back as 1 and -2 as 0.
        animator->damping = 5.0f;
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*animator);
        ASSERT_TRUE(serializetest::ReadObject(*animator, bytes));
        EXPECT_EQ(1.0f, animator->damping);
        animator->damping = -2.0f;
        // The tree is thrown away, because the pass itself is what matters here: building a type
        // tree walks the live object through the same transfer and so changes its damping.
        serializetest::TreeOf(*animator);
        EXPECT_EQ(0.0f, animator->damping) << "the type-tree pass clamps too";
    }

    TEST_F(LegacyParticleTest, VersionOneScalesLoadFortyTimesSmaller)
    {
        EllipsoidParticleEmitter* old = MakeEmitter("old");
        old->emitterVelocityScale = 2.0f;
        TypeTree stored = serializetest::TreeOf(*old);
        ASSERT_EQ(2, stored.Nodes()[0].version);
        // Only the root's version is altered. The layout and the bytes stay as they are, so the
        // difference in the result comes from the version alone: 2 / 40 = 0.05.
        stored.Nodes()[0].version = 1;
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*old);
        EllipsoidParticleEmitter* loaded = MakeEmitter("loaded");
        serializetest::ConvertingRead(*loaded, stored, bytes);
        EXPECT_FLOAT_EQ(0.05f, loaded->emitterVelocityScale);

        MeshParticleEmitter* meshEmitter =
            static_cast<MeshParticleEmitter*>(AddComponent(*MakeObject("mesh"), TypeOf<MeshParticleEmitter>()));
        meshEmitter->m_MaxNormalVelocity = 4.0f;
        meshEmitter->m_Systematic = true;
        const std::string meshTree = DumpTypeTree(serializetest::TreeOf(*meshEmitter)).c_str();
        EXPECT_LT(meshTree.find("m_OneShot"), meshTree.find("m_InterpolateTriangles"));
        EXPECT_NE(std::string::npos, meshTree.find("PPtr<Mesh> m_Mesh"));
        const std::vector<uint8_t> meshBytes = serializetest::WriteObject(*meshEmitter);
        // The mesh emitter reads back into itself, so it is reset first. The two checks before the
        // read prove that 4 and true were really gone.
        meshEmitter->Reset();
        EXPECT_EQ(0.0f, meshEmitter->m_MaxNormalVelocity);
        EXPECT_FALSE(meshEmitter->m_Systematic);
        ASSERT_TRUE(serializetest::ReadObject(*meshEmitter, meshBytes));
        EXPECT_EQ(4.0f, meshEmitter->m_MaxNormalVelocity);
        EXPECT_TRUE(meshEmitter->m_Systematic);

        EllipsoidParticleEmitter* current = MakeEmitter("current");
        // The counterpart with the same bytes and an unaltered tree: version 2 keeps the 2, so the
        // scaling must not be applied to current data.
        serializetest::ConvertingRead(*current, serializetest::TreeOf(*old), bytes);
        EXPECT_FLOAT_EQ(2.0f, current->emitterVelocityScale);
    }
}

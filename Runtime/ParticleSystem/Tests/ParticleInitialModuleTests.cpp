// The initial module on one block of four particles: birth values with the defaults, the fixed
// order of the generator's draws (replayed on a copy of the generator), the rotation sign, the
// emit axis, batches whose candidates are all dead, the gravity pass and its fallback, and a
// lifetime set to 0 through animation.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"

namespace particle_initial_module_tests
{
    using particletest::LogCapture;
    using particletest::ParticleFixture;

    // Runs the initial module on blocks of four particles, one for each lane of its generator, and
    // compares the arrays it fills with values worked out beside it. Block bundles settings,
    // particles and a module with a fixed seed, and its Start fills the whole block. Tests about
    // draws copy the module's generator before the run and then repeat the draws on the copy, so
    // both the moment of the copy and the order of the draws matter. The gravity tests use a real
    // system instead and read the velocities that UpdateBlock leaves in m_Velocity.
    const char* const kGravityWarning =
        "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value  of "
        "9.81m/sec/sec for gravity. Disable stripping in Player Settings to fix this.";

    // All that a birth needs, without a scene or a ParticleSystem. A new Block starts from the
    // same state each time, so the cases of a loop do not affect one another.
    struct Block
    {
        ParticleSystemReadOnlyState settings;
        ParticleSystemParticles p;
        InitialModule module;

        Block()
        {
            settings.Reset();
            p.Resize(4);
            // A fixed seed makes the draws repeat from run to run.
            module.ResetSeed(99u);
        }
        // The identity matrix keeps the emitter's axes equal to the world's, so expected
        // directions can be written down directly.
        void Start(float time = 0.0f) { module.Start(settings, p, Matrix4x4f::identity, 0, time); }
    };

    TEST(ParticleInitialModule, DefaultsGiveTheDocumentedParticle)
    {
        Block b;
        b.Start();
        for (size_t i = 0; i < 4; ++i)
        {
            // The module stores the reciprocal of the lifetime: 0.2 stands for the default of 5
            // seconds.
            EXPECT_FLOAT_EQ(0.2f, b.p.invStartLifetime[i]) << i;
            EXPECT_EQ(0.0f, b.p.velocity[0][i]);
            EXPECT_EQ(0.0f, b.p.velocity[1][i]);
            EXPECT_EQ(1.0f, b.p.velocity[2][i]) << "the emitter's z axis, before the start speed";
            EXPECT_EQ(1.0f, b.p.size[0][i]);
            EXPECT_EQ(0.0f, b.p.rotation[2][i]);
            EXPECT_EQ(0.0f, b.p.agePercent[i]);
            EXPECT_EQ(0xFFFFFFFFu, b.p.color[i].AsUInt32());
        }
    }

    // Each randomised setting reads its own draw, in the fixed order.
    TEST(ParticleInitialModule, DrawsFollowTheFixedOrder)
    {
        struct Case
        {
            // The first two are the module's settings, the third says whether the particles have
            // the arrays for the extra axes. The extra draws depend on both.
            bool size3D, rotation3D, arrays3D;
        };
        // The last case has the arrays but neither setting: the sizes along y and z then copy x,
        // and the rotations about x and y are 0.
        for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true},
                              Case{true, true, true}, Case{false, false, true}})
        {
            Block b;
            if (c.arrays3D)
            {
                // Enabled before Start, because the module writes the extra axes only where their
                // arrays exist.
                b.p.Enable3DSize();
                b.p.Enable3DRotation();
            }
            InitialModule& m = b.module;
            m.size3D = c.size3D;
            m.rotation3D = c.rotation3D;
            m.startLifetime.SetTwoConstants(1.0f, 3.0f);
            m.startSize.SetTwoConstants(0.5f, 2.0f);
            // The three size ranges do not overlap, and neither do the three rotation ranges, so a
            // value that lands on the wrong axis cannot match by chance.
            m.startSizeY.SetTwoConstants(3.0f, 4.0f);
            m.startSizeZ.SetTwoConstants(5.0f, 6.0f);
            m.startRotation.SetTwoConstants(-1.0f, 1.0f);
            m.startRotationX.SetTwoConstants(10.0f, 11.0f);
            m.startRotationY.SetTwoConstants(20.0f, 21.0f);
            m.startColor.Reset(kMinMaxGradientTwoColors);
            m.startColor.minColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
            m.startColor.maxColor = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
            // Copied by value before Start. Taken afterwards, the copy would already be past the
            // draws that it has to repeat.
            RandomGenerator4 replay = m.random;
            b.Start();

            // All lanes at time 0, the time that Start passes by default.
            const float t[4] = {0, 0, 0, 0};
            uint32_t seeds[4];
            // The seeds are the first draw, one integer per lane. Leaving this out would shift
            // each value after it.
            replay.Get(seeds);
            // Each call takes one draw of four floats and evaluates the curve with it, so the
            // order of the calls below is the order being tested.
            auto next = [&](const MinMaxCurve& curve, float out[4]) {
                float r[4];
                replay.GetFloat(r);
                curve.Evaluate4(t, r, out);
            };
            float life[4], size[4], sy[4], sz[4], rot[4], rx[4], ry[4];
            next(m.startLifetime, life);
            next(m.startSize, size);
            // The draws for y and z are taken only with both the setting and the arrays. A draw
            // taken in another case would move the generator on and change the rotation and colour
            // that follow.
            if (c.size3D && c.arrays3D)
            {
                next(m.startSizeY, sy);
                next(m.startSizeZ, sz);
            }
            // The rotation about z comes before those about x and y, unlike the sizes, which start
            // with x.
            next(m.startRotation, rot);
            if (c.rotation3D && c.arrays3D)
            {
                next(m.startRotationX, rx);
                next(m.startRotationY, ry);
            }
            // The colour takes the last draw, so it also shows whether the number of draws before
            // it was right.
            float r[4];
            replay.GetFloat(r);
            ColorRGBA32 colors[4];
            m.startColor.Evaluate4(t, r, colors);
            for (int i = 0; i < 4; ++i)
            {
                SCOPED_TRACE(testing::Message() << c.size3D << c.rotation3D << c.arrays3D << " lane " << i);
                EXPECT_EQ(seeds[i], b.p.randomSeed[i]);
                // Compared with a tolerance because of the division; the sizes and rotations below
                // have to match exactly.
                EXPECT_FLOAT_EQ(1.0f / life[i], b.p.invStartLifetime[i]);
                EXPECT_EQ(size[i], b.p.size[0][i]);
                if (c.arrays3D)
                {
                    EXPECT_EQ(c.size3D ? sy[i] : size[i], b.p.size[1][i]);
                    EXPECT_EQ(c.size3D ? sz[i] : size[i], b.p.size[2][i]);
                    EXPECT_EQ(c.rotation3D ? rx[i] : 0.0f, b.p.rotation[0][i]);
                    EXPECT_EQ(c.rotation3D ? ry[i] : 0.0f, b.p.rotation[1][i]);
                }
                EXPECT_EQ(rot[i], b.p.rotation[2][i]);
                EXPECT_EQ(colors[i].AsUInt32(), b.p.color[i].AsUInt32());
            }
        }
    }

    TEST(ParticleInitialModule, AFullRotationShareReversesEveryStartRotation)
    {
        Block b;
        b.module.startRotation.SetConstant(0.5f);
        // With a share of 1 the sign turns in all four lanes, whatever they draw, so the result
        // needs no replay.
        b.module.randomizeRotationDirection = 1.0f;
        b.Start();
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(-0.5f, b.p.rotation[2][i]) << i;
    }

    TEST(ParticleInitialModule, AnEmitAxisWithoutLengthStandsForTheZAxis)
    {
        struct Case
        {
            // The second case keeps its length of 2: an axis that has a length is stored as given,
            // not normalised.
            Vector3f given, expected;
        };
        for (const Case& c : {Case{Vector3f(0, 0, 0), Vector3f(0, 0, 1)}, Case{Vector3f(0, 2, 0), Vector3f(0, 2, 0)}})
        {
            Block b;
            // The axis is stored per particle, in arrays that have to exist before Start.
            b.p.EnableAxisOfRotation();
            b.module.SetEmitOverrides(ColorRGBA32(0xFFFFFFFFu), Vector3f(1, 1, 1), Vector3f(0, 0, 0), c.given);
            b.Start();
            for (size_t i = 0; i < 4; ++i)
                for (int axis = 0; axis < 3; ++axis)
                    EXPECT_EQ(c.expected[axis], b.p.axisOfRotation[axis][i]) << c.given.y << " lane " << i;
        }
    }

    TEST(ParticleInitialModule, ABatchOfDeadCandidatesAddsNothingButTakesOneDraw)
    {
        Block b;
        // Copied before the batch runs, as the reference for how far the module's generator may
        // move.
        RandomGenerator4 replay = b.module.random;
        ParticleSystemEmissionBatch batch{0.0f, 10.0f, 0.0f, 0.0f, 4, 0};
        // Goes in as 0 and has to come back as 0, since no candidate is kept.
        size_t running = 0;
        b.module.StartBatch(b.settings, b.p, Matrix4x4f::identity, Vector3f(0, 0, 0), batch, running);
        EXPECT_EQ(0u, running);
        float r[4];
        // Moves the copy on by the single draw expected of the batch. The integers that both
        // generators give next agree only if they stand at the same place; no draw or two draws
        // would make the lanes differ.
        replay.GetFloat(r);
        uint32_t expected[4], actual[4];
        replay.Get(expected);
        b.module.random.Get(actual);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(expected[i], actual[i]) << "exactly one draw was taken; lane " << i;
    }

    TEST_F(ParticleFixture, AnimatingTheLifetimeTo0StoresItAndParticlesLiveAMoment)
    {
        ParticleSystem* system = MakeSystem("Brief");
        InitialModulePropertyBindings bindings;
        // The place of the start lifetime's scalar among the bindings' properties, since
        // SetFloatValue takes an index and not a name.
        enum { kStartLifetimeScalar = 3 };
        bindings.SetFloatValue(*system, kStartLifetimeScalar, 0.0f);
        InitialModule& m = system->GetModules().initial;
        EXPECT_EQ(0.0f, m.startLifetime.GetScalar()) << "no clamp until the next transfer";
        // Separate particles, so the system's own are left alone while its settings and module are
        // used.
        ParticleSystemParticles p;
        p.Resize(4);
        m.Start(system->GetReadOnlyState(), p, Matrix4x4f::identity, 0, 0.0f);
        // 1e5 is 1 / 1e-5: the birth treats a lifetime of 0 as 0.00001 seconds, which keeps the
        // reciprocal finite.
        EXPECT_FLOAT_EQ(1e5f, p.invStartLifetime[0]);
    }

    class ParticleGravityTest : public ParticleFixture
    {
    protected:
        // The base fixture is set up first. A skip here also keeps the test body from running.
        void SetUp() override
        {
            ParticleFixture::SetUp();
            if (GetIPhysics() != nullptr)
                GTEST_SKIP() << "the fallback needs a player without 3D physics";
        }

        // One update of a block of four at rest with the system's initial module.
        void UpdateBlock(ParticleSystem& system, float dt)
        {
            ParticleSystemParticles p;
            p.Resize(4);
            for (size_t i = 0; i < 4; ++i)
            {
                // The seeds 0, 11, 22 and 33 differ, so a modifier that is random per particle
                // would not be tested with one value four times.
                p.randomSeed[i] = 11u * (uint32_t)i;
                // Starting at rest makes the velocity read afterwards exactly what this one update
                // added.
                for (int axis = 0; axis < 3; ++axis)
                    p.velocity[axis][i] = 0.0f;
            }
            ParticleSystemUpdateData data(system);
            // The pass takes a time step per particle; here all four are the same.
            const float lanes[4] = {dt, dt, dt, dt};
            ParticleModulePass pass{data, p, 0, 4, lanes};
            system.GetModules().initial.Update(pass, false);
            // Copied out because the particles are local and go at the end of the call.
            for (size_t i = 0; i < 4; ++i)
                m_Velocity[i] = Vector3f(p.velocity[0][i], p.velocity[1][i], p.velocity[2][i]);
        }

        // The result of the last UpdateBlock, overwritten by the next one.
        Vector3f m_Velocity[4];
    };

    TEST_F(ParticleGravityTest, RandomConstantsWithAZeroScalarApplyNoGravity)
    {
        ParticleSystem* system = MakeSystem("Floating");
        // The second constant becomes the scalar, as the assertion confirms. A value picked
        // between 2 and 0 would pull the particles down, but a scalar of 0 switches gravity off
        // for the whole module.
        system->GetModules().initial.gravityModifier.SetTwoConstants(2.0f, 0.0f);
        ASSERT_EQ(0.0f, system->GetModules().initial.gravityModifier.GetScalar());
        UpdateBlock(*system, 0.5f);
        for (const Vector3f& v : m_Velocity)
            EXPECT_EQ(0.0f, v.y);
    }

    TEST_F(ParticleGravityTest, WithoutPhysicsGravityFallsBackAndWarnsOnce)
    {
        // Opened before the first update, so that a warning from any of the three rounds is
        // caught.
        LogCapture log;
        for (int i = 0; i < 3; ++i)
        {
            // A new system in each round, so that a warning given once per system would be counted
            // three times.
            ParticleSystem* system = MakeSystem("Falling");
            system->GetReadOnlyState().moveWithTransform = kParticleSimulationWorld;
            system->GetModules().initial.gravityModifier.SetConstant(1.0f);
            UpdateBlock(*system, 0.5f);
            // Half a second from rest: -9.81 x 0.5 = -4.905. The fallback applies in each round,
            // also when no warning is logged.
            EXPECT_FLOAT_EQ(-9.81f * 0.5f, m_Velocity[0].y) << i;
        }
        // At most one rather than exactly one, since an earlier update in the same process may
        // already have used up the warning.
        EXPECT_LE(log.Count(kGravityWarning), 1) << "once per process";
    }
}

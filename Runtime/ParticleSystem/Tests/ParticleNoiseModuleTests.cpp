// The noise module over a hand-filled buffer: the job layout and a split run against block
// runs, new-particle blocks, the scroll, the per-system offsets, strength, damping, remap,
// one-dimensional sampling, the quality guard, far positions and a zero octave weight sum,
// the clamps, the properties, the stored form and the scroll reset on play.

#include "Runtime/ParticleSystem/Tests/ParticleMotionTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleStoredFormSupport.h"

#include <math.h>

#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/Modules/NoiseModule.h"

namespace particle_noise_module_tests
{
    using namespace particletest;

    // The tests drive the noise module's Update directly on a hand-filled buffer, so no emission
    // or other module has a part in the animated velocities they compare.
    class NoiseModuleTest : public ParticleFixture
    {
    protected:
        // n particles spread over a few units, age 30 %, seed 1234 for the system.
        ParticleSystem* Make(size_t n, uint32_t seed = 1234u)
        {
            ParticleSystem* system = MakeSystem("Noisy");
            FillMotionParticles(*system, n, 30.0f);
            ParticleSystemParticles& p = system->GetParticles();
            // Fills up to a whole block of four, so 1001 particles write 1004 entries and the
            // unused lanes of the last block hold ordinary positions too.
            for (size_t i = 0; i < RoundUpToMultipleOf4(n); ++i)
            {
                // x differs for every particle, while z repeats every seven; particle 0 sits at
                // (0, 1, 0).
                p.position[0].data()[i] = 0.37f * (float)i;
                p.position[1].data()[i] = 1.0f - 0.21f * (float)i;
                p.position[2].data()[i] = 0.13f * (float)(i % 7);
            }
            // Selects the region of the field that the system samples, so it has to be set before
            // the first Step.
            system->GetReadOnlyState().randomSeed = seed;
            return system;
        }
        NoiseModule& Module(ParticleSystem& system) { return system.GetModules().noise; }
        // Runs one Update over the particles from..to-1. firstPass true stands for the regular
        // step, which also advances the scroll; false stands for a block of new particles, which
        // leaves the scroll alone.
        void Step(ParticleSystem& system, size_t from, size_t to, bool firstPass = true, float dt = 0.02f, float time = 0.5f)
        {
            ParticleSystemUpdateData data(system);
            const float lanes[4] = {dt, dt, dt, dt};
            const ParticleModulePass pass{data, system.GetParticles(), from, to, lanes};
            Module(system).Update(pass, firstPass, time);
        }
        void Step(ParticleSystem& system) { Step(system, 0, system.GetParticles().GetParticleCount()); }
        // Returns a copy, so a result stays available after ClearAnimated and further steps.
        std::vector<Vector3f> Animated(ParticleSystem& system)
        {
            std::vector<Vector3f> out;
            for (size_t i = 0; i < system.GetParticles().GetParticleCount(); ++i)
                out.push_back(AnimatedOf(system.GetParticles(), i));
            return out;
        }
        // The module adds to the animated velocity instead of setting it, so without this call a
        // second Step would be compared with the sum of both.
        void ClearAnimated(ParticleSystem& system)
        {
            ParticleSystemParticles& p = system.GetParticles();
            for (int a = 0; a < 3; ++a)
                for (size_t i = 0; i < RoundUpToMultipleOf4(p.GetParticleCount()); ++i)
                    p.animatedVelocity[a].data()[i] = 0.0f;
        }
    };

    // The job count is n / 500 rounded up, and the length is n / count rounded up to a multiple of
    // 4, so that each job starts on a block of four lanes. For 1001: 3 jobs, 333.7 rounded up to
    // 336, and 1001 - 672 = 329 left for the last. For 501: 2 jobs of 252 and 249. No particles
    // give no jobs.
    TEST(ParticleNoiseJobs, TheLayoutCutsWholeBlocksOfAboutFiveHundred)
    {
        struct Case
        {
            // The particle count, then the wanted number of jobs and the wanted length of each job
            // but the last.
            size_t n, count, length;
        };
        for (const Case& c : {Case{0, 0, 0}, Case{4, 1, 4}, Case{500, 1, 500}, Case{1000, 2, 500}, Case{1001, 3, 336},
                              Case{501, 2, 252}})
        {
            const NoiseModule::JobLayout layout = NoiseModule::GetJobLayout(c.n);
            EXPECT_EQ(c.count, layout.count) << c.n;
            EXPECT_EQ(c.length, layout.length) << c.n;
        }
        EXPECT_EQ(329u, 1001u - 2u * NoiseModule::GetJobLayout(1001).length) << "the last job";
    }

    // Covers each quality with and without separate axes, since a split that goes wrong in one
    // combination need not show in another.
    TEST_F(NoiseModuleTest, JobsOnWorkersGiveWhatBlockByBlockCallsGive)
    {
        for (int quality = 0; quality < 3; ++quality)
            for (bool separate : {false, true})
            {
                ParticleSystem* system = Make(1001);
                NoiseModule& m = Module(*system);
                m.quality = quality;
                m.separateAxes = separate;
                m.octaves = 2;
                m.strengthY.SetTwoConstants(0.5f, 2.0f);
                Step(*system);
                const std::vector<Vector3f> split = Animated(*system);
                ClearAnimated(*system);
                // Calls the module 251 times, the last time for particle 1000 alone. firstPass is
                // false so that no call moves the scroll and all of them sample the same field.
                for (size_t first = 0; first < 1001; first += 4)
                    Step(*system, first, first + 4 < 1001 ? first + 4 : 1001, false);
                const std::vector<Vector3f> blocks = Animated(*system);
                // A tolerance of 0 demands equal values: how the particles are divided into jobs
                // must not affect a result.
                for (size_t i = 0; i < 1001; ++i)
                    ExpectVectorNear(blocks[i], split[i], 0.0f, "the same per particle");
                // Particle 1000 is alone in the final block, so it would stay at 0 if the last job
                // stopped at the last full block of four.
                EXPECT_NE(0.0f, split[1000].x) << "the last job reached the end";
            }
    }

    TEST_F(NoiseModuleTest, ABlockOfNewParticlesTouchesOnlyItself)
    {
        ParticleSystem* system = Make(12);
        Step(*system, 8, 12, false);
        for (size_t i = 0; i < 8; ++i)
            ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), AnimatedOf(system->GetParticles(), i), 0.0f, "untouched");
        // Tests the length, not the components, as one component of a valid result may happen to
        // be 0.
        for (size_t i = 8; i < 12; ++i)
            EXPECT_NE(0.0f, SqrMagnitude(AnimatedOf(system->GetParticles(), i))) << i;
    }

    TEST_F(NoiseModuleTest, TheFieldScrollsOnTheRegularStepOnly)
    {
        ParticleSystem* system = Make(8);
        NoiseModule& m = Module(*system);
        m.scrollSpeed.SetTwoConstants(1.0f, 3.0f);
        // The upper constant 3 times dt 0.5 gives 1.5.
        Step(*system, 0, 8, true, 0.5f);
        EXPECT_FLOAT_EQ(1.5f, m.scrollOffset) << "the upper value x dt";
        Step(*system, 4, 8, false, 0.5f);
        EXPECT_FLOAT_EQ(1.5f, m.scrollOffset) << "a new-particle step leaves it";
        // The steps below are regular ones, so the speed has to be 0 or they would move the offset
        // they are meant to sample at.
        m.scrollSpeed.SetConstant(0.0f);
        ClearAnimated(*system);
        Step(*system);
        const std::vector<Vector3f> scrolled = Animated(*system);
        // Puts the offset back from 1.5 to 0; nothing else changes between the two samples, so a
        // difference can only come from the scroll.
        m.ResetScroll();
        ClearAnimated(*system);
        Step(*system);
        EXPECT_NE(scrolled, Animated(*system)) << "the scroll moves the field";

        // Play starts the scroll again.
        m.scrollOffset = 4.0f;
        // The offset is given a value other than 0 first, otherwise the check after Play would
        // pass without any reset.
        system->Play(false);
        EXPECT_EQ(0.0f, m.scrollOffset);
    }

    // Particle seeds and positions depend on the index alone, so the runs differ only in the
    // system's seed: equal seeds must repeat exactly and a different one must not.
    TEST_F(NoiseModuleTest, EachSeedSamplesItsOwnRegion)
    {
        std::vector<Vector3f> runs[3];
        const uint32_t seeds[3] = {7u, 7u, 8u};
        for (int run = 0; run < 3; ++run)
        {
            ParticleSystem* system = Make(16, seeds[run]);
            Step(*system);
            runs[run] = Animated(*system);
        }
        EXPECT_EQ(runs[0], runs[1]);
        EXPECT_NE(runs[0], runs[2]);
    }

    TEST_F(NoiseModuleTest, StrengthDampingAndRemapScaleTheCurl)
    {
        ParticleSystem* system = Make(16);
        NoiseModule& m = Module(*system);
        // The tolerance below is 0, so even a tiny remainder of noise fails.
        m.strength.SetConstant(0.0f);
        Step(*system);
        for (const Vector3f& v : Animated(*system))
            ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), v, 0.0f, "strength 0 adds exactly 0");

        m.strength.SetConstant(1.0f);
        // One frequency on each side of 1: damping doubles the curl at 0.5 and halves it at 2, so
        // a version that only ever reduces it would fail.
        for (float frequency : {0.5f, 2.0f})
        {
            m.frequency = frequency;
            m.damping = false;
            ClearAnimated(*system);
            Step(*system);
            const std::vector<Vector3f> plain = Animated(*system);
            m.damping = true;
            ClearAnimated(*system);
            Step(*system);
            const std::vector<Vector3f> damped = Animated(*system);
            for (size_t i = 0; i < plain.size(); ++i)
                ExpectVectorNear(plain[i] / frequency, damped[i], 1e-5f, "divided by the frequency");
        }

        // The default remap is the identity inside [-2f, 2f]; two constants give the upper one x 2f.
        m.damping = false;
        // Makes 2f equal to 1, so the remap works on the range -1..1 and the expected values need
        // no further scaling.
        m.frequency = 0.5f;
        ClearAnimated(*system);
        Step(*system);
        const std::vector<Vector3f> plain = Animated(*system);
        // The curve is read at the curl's place within the range: a curl of 0.5 lies at 0.75 of
        // -1..1, where the default line gives 0.5 again.
        m.remapEnabled = true;
        ClearAnimated(*system);
        Step(*system);
        const std::vector<Vector3f> identity = Animated(*system);
        // 2f is 1 here: the default line keeps the curl inside [-1, 1] and clips it outside.
        auto clip = [](float c) { return fminf(1.0f, fmaxf(-1.0f, c)); };
        for (size_t i = 0; i < plain.size(); ++i)
            ExpectVectorNear(Vector3f(clip(plain[i].x), clip(plain[i].y), clip(plain[i].z)), identity[i], 2e-5f, "default remap");
        // Constants ignore the curl, so every particle gets 0.25 * 1 whatever the noise was.
        // Setting remap alone reaches all three axes here.
        m.remap.SetTwoConstants(-3.0f, 0.25f);
        ClearAnimated(*system);
        Step(*system);
        for (const Vector3f& v : Animated(*system))
            ExpectVectorNear(Vector3f(0.25f, 0.25f, 0.25f), v, 1e-6f, "upper constant x 2f");
    }

    TEST_F(NoiseModuleTest, OneDimensionReadsOneCoordinatePerAxis)
    {
        // Particles 0 and 1 share y, 0 and 2 share z, 0 and 3 share x.
        ParticleSystem* system = Make(4);
        // Quality 0 samples one dimension, 1 two and 2 three.
        Module(*system).quality = 0;
        ParticleSystemParticles& p = system->GetParticles();
        const float positions[4][3] = {{1.0f, 2.0f, 3.0f}, {5.5f, 2.0f, -1.0f}, {-2.0f, 7.0f, 3.0f}, {1.0f, -4.0f, 9.0f}};
        for (size_t i = 0; i < 4; ++i)
            for (int a = 0; a < 3; ++a)
                p.position[a].data()[i] = positions[i][a];
        // One seed for all four particles, so that only their positions can tell the results
        // apart.
        for (size_t i = 0; i < 4; ++i)
            p.randomSeed.data()[i] = 5u;
        Step(*system);
        const std::vector<Vector3f> v = Animated(*system);
        EXPECT_EQ(v[0].x, v[1].x) << "cx from y only";
        EXPECT_EQ(v[0].y, v[2].y) << "cy from z only";
        EXPECT_EQ(v[0].z, v[3].z) << "cz from x only";
        // The counterpart of the equalities above: particles 0 and 2 have y of 2 and 7, so their x
        // results must differ. Without these checks a constant field would pass.
        EXPECT_NE(v[0].x, v[2].x);
        EXPECT_NE(v[0].y, v[1].y);
        EXPECT_NE(v[0].z, v[1].z);
    }

    TEST_F(NoiseModuleTest, AnUnknownQualityIsReportedAndChangesNothing)
    {
        // Has to exist before the Step whose message it is to record.
        LogCapture log;
        ParticleSystem* system = Make(8);
        // Written straight to the field, one past the last valid value, so CheckConsistency does
        // not get to clamp it to 2.
        Module(*system).quality = 3;
        Step(*system);
        // One message for the whole step, not one for each block of particles.
        ASSERT_EQ(1, log.Count(kNoiseDimensionsError));
        for (const LogCapture::Entry& e : log.entries)
        {
            if (e.message == kNoiseDimensionsError)
            {
                EXPECT_EQ(kLogTypeError, e.logType);
            }
        }
        for (const Vector3f& v : Animated(*system))
            ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), v, 0.0f, "unchanged");
    }

    TEST_F(NoiseModuleTest, FarPositionsAndAZeroWeightSumStayFinite)
    {
        ParticleSystem* system = Make(8);
        NoiseModule& m = Module(*system);
        ParticleSystemParticles& p = system->GetParticles();
        // Each particle gets one far coordinate, on axis i % 3 with alternating sign: particle 4
        // gets y = -1e12, particle 5 z = 1e12.
        for (size_t i = 0; i < 8; ++i)
            p.position[i % 3].data()[i] = (i & 1) ? 1e12f : -1e12f;
        // Multiplied by 1e12 this gives 1e17, far outside the range of a 32-bit cell index.
        m.frequency = 100000.0f;
        m.scrollOffset = 3e30f;
        for (int quality = 0; quality < 3; ++quality)
        {
            m.quality = quality;
            // The buffer is not cleared between qualities; a non-finite value would stay in the
            // sum and still be caught by the checks that follow.
            Step(*system);
            for (const Vector3f& v : Animated(*system))
                EXPECT_TRUE(isfinite(v.x) && isfinite(v.y) && isfinite(v.z)) << quality;
        }

        // An animated multiplier of -1 with two octaves sums the weights to 0: nothing is added.
        ClearAnimated(*system);
        m.octaves = 2;
        // The weights are 1 and -1, and dividing by their sum of 0 would spread non-finite
        // velocities. CheckConsistency would raise the multiplier to 0, but a direct write such as
        // this one bypasses it.
        m.octaveMultiplier = -1.0f;
        Step(*system);
        for (const Vector3f& v : Animated(*system))
            ExpectVectorNear(Vector3f(0.0f, 0.0f, 0.0f), v, 0.0f, "no noise this step");
    }

    TEST(ParticleNoiseModule, DefaultsClampsAndStoredForm)
    {
        NoiseModule m;
        EXPECT_EQ(kMinMaxCurveCurve, m.remap.GetMode());
        EXPECT_TRUE(m.remap.IsOptimized());
        // The default remap is a line from -1 at 0 that reaches 0.5 at 0.75, which is what makes
        // it the identity in the remap test.
        EXPECT_NEAR(-1.0f, m.remap.Evaluate(0.0f, 1.0f), 1e-6f);
        EXPECT_NEAR(0.5f, m.remap.Evaluate(0.75f, 1.0f), 1e-6f);
        // Pins the names and their order. scrollOffset is not among them: it is running state, not
        // a setting.
        EXPECT_EQ((std::vector<std::string>{"enabled", "strength", "strengthY", "strengthZ", "separateAxes", "frequency",
                                            "damping", "octaves", "octaveMultiplier", "octaveScale", "quality", "scrollSpeed",
                                            "remap", "remapY", "remapZ", "remapEnabled"}),
                  StoredFieldNames(m));
        // Values other than the defaults, so that a reader which skips a field cannot pass by
        // leaving its default in place.
        m.enabled = true;
        m.strengthZ.SetTwoConstants(-1.0f, 4.0f);
        m.frequency = 3.0f;
        m.octaves = 3;
        m.quality = 1;
        m.remapEnabled = true;
        m.scrollOffset = 9.0f;
        ExpectEveryReaderKeepsTheBytes(m, "noise");

        // The values as loaded, followed by the values wanted after CheckConsistency. scalar goes
        // to both strength and remapZ.
        struct Case
        {
            int32_t quality, octaves;
            float frequency, multiplier, scale, scalar;
            int32_t wantQuality, wantOctaves;
            float wantFrequency, wantMultiplier, wantScale, wantScalar;
        };
        // The first two rows put every setting outside its range, and between them they reach both
        // ends: quality 0..2, octaves 1..4, frequency 0.0001..100000, multiplier 0..1, scale 1..4,
        // scalars -100000..100000. The third row lies inside and must come back unchanged.
        for (const Case& c : {Case{7, 0, 0.0f, -1.0f, 0.5f, 2e5f, 2, 1, 0.0001f, 0.0f, 1.0f, 100000.0f},
                              Case{-3, 9, 2e5f, 2.0f, 7.0f, -2e5f, 0, 4, 100000.0f, 1.0f, 4.0f, -100000.0f},
                              Case{1, 2, 0.5f, 0.5f, 2.0f, 3.0f, 1, 2, 0.5f, 0.5f, 2.0f, 3.0f}})
        {
            NoiseModule loaded;
            loaded.quality = c.quality;
            loaded.octaves = c.octaves;
            loaded.frequency = c.frequency;
            loaded.octaveMultiplier = c.multiplier;
            loaded.octaveScale = c.scale;
            loaded.strength.SetConstant(c.scalar);
            // Assigned to the field itself, not through a setter, so the curve has to be in its
            // optimized form again once CheckConsistency is done.
            loaded.remapZ.scalar = c.scalar;
            loaded.CheckConsistency();
            EXPECT_EQ(c.wantQuality, loaded.quality);
            EXPECT_EQ(c.wantOctaves, loaded.octaves);
            EXPECT_EQ(c.wantFrequency, loaded.frequency);
            EXPECT_EQ(c.wantMultiplier, loaded.octaveMultiplier);
            EXPECT_EQ(c.wantScale, loaded.octaveScale);
            EXPECT_EQ(c.wantScalar, loaded.strength.GetScalar());
            EXPECT_EQ(c.wantScalar, loaded.remapZ.GetScalar());
            EXPECT_TRUE(loaded.remapZ.IsOptimized()) << "rebuilt after the clamp";
        }
    }

    // Goes through a whole write and read of a system, to show that reading applies the module's
    // clamps: quality 7 arrives as 2 and octaves 0 as 1.
    TEST_F(NoiseModuleTest, TheSystemClampsTheReadSettings)
    {
        ParticleSystem* source = MakeSystem("Stored");
        source->GetModules().noise.quality = 7;
        source->GetModules().noise.octaves = 0;
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*source);
        ParticleSystem* loaded = MakeSystem("Loaded");
        ASSERT_TRUE(serializetest::ReadObject(*loaded, bytes));
        EXPECT_EQ(2, loaded->GetModules().noise.quality);
        EXPECT_EQ(1, loaded->GetModules().noise.octaves);
    }

    TEST_F(NoiseModuleTest, TheTwelveProperties)
    {
        // No particles are needed, as properties act on the module's settings alone.
        ParticleSystem* system = Make(0);
        NoiseModulePropertyBindings bindings;
        ParticlePropertyTable table(kMemDefault);
        bindings.RegisterProperties(table);
        ASSERT_EQ(12u, table.size());
        // The position in this list is the index that SetFloatValue and GetFloatValue take below,
        // so the order matters as much as the names.
        const char* const names[12] = {"NoiseModule.enabled", "NoiseModule.strength.scalar", "NoiseModule.strengthY.scalar",
                                       "NoiseModule.strengthZ.scalar", "NoiseModule.frequency", "NoiseModule.damping",
                                       "NoiseModule.octaveMultiplier", "NoiseModule.octaveScale",
                                       "NoiseModule.scrollSpeed.scalar", "NoiseModule.remap.scalar",
                                       "NoiseModule.remapY.scalar", "NoiseModule.remapZ.scalar"};
        for (int i = 0; i < 12; ++i)
        {
            EXPECT_EQ(ParticlePropertyHash(names[i]), table[i].hash) << names[i];
            // Only entries 0 and 5, enabled and damping, are booleans.
            EXPECT_EQ(i == 0 || i == 5 ? ::TypeOf<bool>() : ::TypeOf<float>(), table[i].valueType) << names[i];
        }
        NoiseModule& m = Module(*system);
        // Index 4 is the frequency. The value is kept as given, although CheckConsistency would
        // raise it to 0.0001.
        bindings.SetFloatValue(*system, 4, -2.0f);
        EXPECT_EQ(-2.0f, m.frequency) << "no clamp";
        // Index 10 is the scalar of remapY, and the curve must still be in its optimized form
        // after the change.
        bindings.SetFloatValue(*system, 10, 6.0f);
        EXPECT_EQ(6.0f, m.remapY.GetScalar());
        EXPECT_TRUE(m.remapY.IsOptimized());
        // Booleans are set through floats too; 0 means false.
        bindings.SetFloatValue(*system, 5, 0.0f);
        EXPECT_FALSE(m.damping);
        // Index 12 is one past the last property and reads as 0.
        EXPECT_EQ(0.0f, bindings.GetFloatValue(*system, 12));
    }
}

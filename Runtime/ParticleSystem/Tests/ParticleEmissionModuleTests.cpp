// The emission counts driven step by step: the rate's carried fraction, bursts in wrapping
// steps, repeats and their cycle counts, the burst count range and its draws, the draws of
// zero rates, and counts, intervals and burst numbers out of range.

#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

#include <math.h>

#include <vector>

#include "Runtime/ParticleSystem/Modules/EmissionModule.h"

namespace particle_emission_module_tests
{
    using particletest::ParticleFixture;

    // Runs an emission module against its own state, with no particle system around it. The fixed
    // seed makes each test's draws repeatable, and the zero time rate means that only bursts are
    // counted until a test sets a rate.
    struct Driver
    {
        EmissionModule module;
        ParticleSystemEmissionState state;
        float length = 5.0f;

        Driver()
        {
            state.Reset(42u);
            module.rateOverTime.SetConstant(0.0f);
        }
        void Burst(int slot, float time, uint32_t lo, uint32_t hi, uint32_t cycles = 1u, float interval = 0.01f)
        {
            // The count is set to just cover this slot, so slots must be filled in ascending
            // order; filling slot 0 after slot 1 would drop slot 1.
            module.burstCount = slot + 1;
            module.bursts[slot] = ParticleSystemEmissionBurst{time, lo, hi, cycles, interval};
        }
        uint64_t Count(float t0, float t1)
        {
            // Handed to the module and then dropped; the tests look only at the returned total.
            uint64_t rate = 0;
            return module.EmitCountOverTime(state, rate, t0, t1, length);
        }
        // The steps of [0, steps * dt) that emit, as step indices.
        std::vector<int> FiringSteps(int steps, float dt)
        {
            std::vector<int> fired;
            // The steps must run in order because the state carries over from call to call. Times
            // are computed from the index instead of being summed, so with a step of 0.125 each
            // boundary is exact.
            for (int i = 0; i < steps; ++i)
                if (Count((float)i * dt, (float)(i + 1) * dt) > 0)
                    fired.push_back(i);
            return fired;
        }
    };

    TEST(ParticleEmissionCounts, TenPerSecondAtThirtyStepsEmitsAboutEveryThirdStep)
    {
        Driver d;
        d.module.rateOverTime.SetConstant(10.0f);
        uint64_t total = 0;
        int emitting = 0;
        for (int i = 0; i < 30; ++i)
        {
            // Each step adds a third of a particle to the carried fraction, so about every third
            // call returns 1 and the rest return 0.
            const uint64_t n = d.Count((float)i / 30.0f, (float)(i + 1) / 30.0f);
            EXPECT_LE(n, 1u) << i;
            total += n;
            emitting += n > 0 ? 1 : 0;
            EXPECT_GE(d.state.fraction, 0.0f);
            EXPECT_LT(d.state.fraction, 1.0f);
        }
        // Ten is the ideal total for one second. Rounding in the thirds can leave the last
        // particle just short of whole, so 9 is accepted too.
        EXPECT_GE(total, 9u);
        EXPECT_LE(total, 10u);
        EXPECT_EQ((int)total, emitting);
    }

    TEST(ParticleEmissionCounts, BurstsInAWrappingStep)
    {
        struct Case
        {
            const char* what;
            float time;
            uint32_t cycles;
            float interval;
            uint64_t expected;
        };
        // The step goes from 0.95 over the end at 1.0 to 0.02. First firings at either edge of the
        // cycle are found, but a repeat is not looked for in such a step.
        const Case cases[] = {
            {"at 0, from the call on [0, t1)", 0.0f, 1u, 0.01f, 5u},
            {"at the cycle's end, through the tail", 1.0f, 1u, 0.01f, 5u},
            {"a repeat", 0.5f, 0u, 0.1f, 0u},
        };
        for (const Case& c : cases)
        {
            Driver d;
            d.length = 1.0f;
            d.Burst(0, c.time, 5u, 5u, c.cycles, c.interval);
            EXPECT_EQ(c.expected, d.Count(0.95f, 0.02f)) << c.what;
        }
        Driver control;
        control.length = 1.0f;
        // The repeat falls at 0.6, 0.7, 0.8, 0.9 and so on, and the one at 0.9 lies in this step.
        // That shows the zero above comes from the wrap and not from the burst's settings.
        control.Burst(0, 0.5f, 5u, 5u, 0u, 0.1f);
        EXPECT_EQ(5u, control.Count(0.85f, 0.95f)) << "the same repeat outside a wrapping step";
    }

    TEST(ParticleEmissionCounts, RepeatsFollowTheCycleCount)
    {
        Driver three;
        three.Burst(0, 1.0f, 2u, 2u, 3u, 0.5f);
        // The first firing lands in the step that starts at its time, step 8 being [1.0, 1.125).
        // Repeats land in the step that ends at theirs: step 11 ends at 1.5 and step 15 at 2.0.
        // Nothing fires at 2.5 because three cycles are used up.
        EXPECT_EQ((std::vector<int>{8, 11, 15}), three.FiringSteps(32, 0.125f)) << "1.0, 1.5 and 2.0";

        Driver endless;
        endless.length = 2.0f;
        // A cycle count of 0 means no limit, so the burst repeats at 1.0, 1.5 and 2.0, the last
        // being the end of the cycle.
        endless.Burst(0, 0.5f, 2u, 2u, 0u, 0.5f);
        EXPECT_EQ((std::vector<int>{4, 7, 11, 15}), endless.FiringSteps(16, 0.125f)) << "to the cycle's end";

        Driver once;
        once.Burst(0, 1.0f, 2u, 2u, 3u, 0.5f);
        // Both 1.5 and 2.0 lie inside this span, yet one burst of 2 is returned, not 4. Long steps
        // therefore lose repeats.
        EXPECT_EQ(2u, once.Count(1.2f, 3.0f)) << "at most once per call";
    }

    TEST(ParticleEmissionCounts, BurstCountsCoverTheRangeAndAlwaysDraw)
    {
        Driver d;
        d.Burst(0, 0.0f, 10u, 20u);
        uint64_t lowest = 100, highest = 0;
        for (int i = 0; i < 400; ++i)
        {
            // The same window is asked for each time and the burst fires each time; only the
            // random state moves on. 400 draws over the 11 values from 10 to 20 are enough to meet
            // both ends, which shows that the maximum is included.
            const uint64_t n = d.module.CountBursts(d.state, false, 0.0f, 1.0f);
            lowest = n < lowest ? n : lowest;
            highest = n > highest ? n : highest;
        }
        EXPECT_EQ(10u, lowest);
        EXPECT_EQ(20u, highest);

        Driver fixed;
        fixed.Burst(0, 0.0f, 7u, 7u);
        // A copy taken before the call. After one draw of its own it must be level with the
        // module's generator; an extra or missing draw would shift every later random value.
        RandomGenerator replay = fixed.state.random;
        EXPECT_EQ(7u, fixed.module.CountBursts(fixed.state, false, 0.0f, 1.0f));
        replay.Get();
        EXPECT_EQ(replay.Get(), fixed.state.random.Get()) << "one draw for min = max";
    }

    TEST(ParticleEmissionCounts, AZeroTimeRateDrawsButAZeroDistanceRateDoesNot)
    {
        Driver d;
        RandomGenerator replay = d.state.random;
        EXPECT_EQ(0u, d.Count(0.0f, 0.1f));
        replay.Get();
        // The system moved 10 units, so it is the zero rate that gives 0 here, and it must do so
        // without touching the generator.
        EXPECT_EQ(0u, d.module.EmitCountOverDistance(d.state, Vector3f(10.0f, 0.0f, 0.0f), 0.1f, 0.1f, d.length));
        EXPECT_EQ(replay.Get(), d.state.random.Get()) << "only the time rate drew";
    }

    TEST(ParticleEmissionCounts, OutOfRangeBurstNumbersAndIntervalsAreHarmless)
    {
        for (int32_t count : {9, -1, 1000000})
        {
            Driver d;
            // Every slot holds a burst of one particle at time 0, so the result equals the number
            // of slots visited: 8 for counts of 9 and 1000000, none for -1.
            for (int i = 0; i < EmissionModule::kMaxBursts; ++i)
                d.module.bursts[i] = ParticleSystemEmissionBurst{0.0f, 1u, 1u, 1u, 0.01f};
            d.module.burstCount = count;
            d.module.CheckConsistency(d.length);
            EXPECT_EQ(count, d.module.burstCount) << "kept as stored";
            EXPECT_EQ(count < 0 ? 0u : 8u, d.module.CountBursts(d.state, true, 0.0f, 1.0f)) << count;
        }
        // The window starts at 0.5, after the first firing at 0, so only a repeat could emit. An
        // interval that is zero, negative or not finite must give none, and must not hang or trap.
        for (float interval : {0.0f, -1.0f, NAN, INFINITY})
        {
            Driver d;
            d.Burst(0, 0.0f, 3u, 3u, 0u, interval);
            EXPECT_EQ(0u, d.module.CountBursts(d.state, true, 0.5f, 1.0f)) << interval;
        }
    }

    TEST(ParticleEmissionCounts, SignedCountsAreClampedOnTheNextCheck)
    {
        Driver d;
        // Read as signed numbers, these counts are -16, -1 and -2147483648, so each is clamped to
        // 0. The time is cut from 9 to the length of 5 and the interval is raised from 0 to 0.01.
        d.Burst(0, 9.0f, 0xFFFFFFF0u, 0xFFFFFFFFu, 0x80000000u, 0.0f);
        d.module.CheckConsistency(d.length);
        const ParticleSystemEmissionBurst& b = d.module.bursts[0];
        EXPECT_EQ(d.length, b.time);
        EXPECT_EQ(0u, b.minCount);
        EXPECT_EQ(0u, b.maxCount);
        EXPECT_EQ(0u, b.cycleCount);
        EXPECT_EQ(0.01f, b.repeatInterval);

        Driver whole;
        // As signed values this is the full 32-bit range. Its size, 2^32, wraps to 0 in 32 bits,
        // and a modulus by it would divide by zero. No consistency check runs first, so the raw
        // values reach the draw; the test passes by returning.
        whole.Burst(0, 0.0f, 0x80000000u, 0x7FFFFFFFu);
        whole.module.CountBursts(whole.state, false, 0.0f, 1.0f);  // a span of 2^32: no modulus
    }

    TEST_F(ParticleFixture, AnimatedCountsSaturate)
    {
        ParticleSystem* system = MakeSystem("Animated");
        EmissionModulePropertyBindings bindings;
        // The indices are part of the binding's layout and must move with it. Cycle counts and
        // intervals each take eight places, one per burst slot.
        enum { kMinCount0 = 3, kCycleCount0 = 27, kInterval0 = 35, kBurstCount = 43 };
        struct Case
        {
            int index;
            float value;
            float expected;
        };
        // Converting NaN or an out-of-range float to an integer is undefined in C++, so the
        // binding has to limit the value first. In-range values are cut toward zero: 12.75 gives
        // 12 and -2.5 gives -2. The interval keeps 0 here; it is the consistency check that raises
        // it.
        const Case cases[] = {
            {kMinCount0, NAN, 0.0f},           {kMinCount0, -3.0f, 0.0f},
            {kMinCount0, 1e20f, 4294967295.0f}, {kMinCount0, 12.75f, 12.0f},
            {kCycleCount0, 1e10f, 4294967295.0f}, {kBurstCount, NAN, 0.0f},
            {kBurstCount, -1e20f, -2147483648.0f}, {kBurstCount, 1e20f, 2147483647.0f},
            {kBurstCount, -2.5f, -2.0f},        {kInterval0, 0.0f, 0.0f},
        };
        for (const Case& c : cases)
        {
            bindings.SetFloatValue(*system, c.index, c.value);
            EXPECT_EQ(c.expected, bindings.GetFloatValue(*system, c.index)) << c.index << " " << c.value;
        }
    }
}

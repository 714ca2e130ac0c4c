// The time manager on a clock the test drives: the first frames after a reset, clamped
// and scaled frames, long runs without drift, the fixed-step clock, the time scale's range,
// and the serialized settings with their consistency rules.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace time_manager_tests
{

namespace
{
    // A plain static, because SetRealTimeFunction takes a bare function pointer that can't carry a
    // fixture. SetUp writes it anew, so no test inherits another's time.
    double s_Now = 0;
    double TestClock() { return s_Now; }

    // Drives one TimeManager by hand: Frame moves the clock and updates, FixedSteps drains the
    // fixed steps that the frame made due. Real time stands still between those calls, so expected
    // values can be worked out exactly.
    class TimeManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Starts well away from zero, so a clock that reads 0 after the reset must have taken
            // this value as its base.
            s_Now = 1000.0;
            // Installed before ResetClocks, so the clocks start from the test's time and not from
            // the real one.
            TimeManager::SetRealTimeFunction(&TestClock);
            m_Time = CreateTestObject<TimeManager>();
            ASSERT_NE(m_Time, nullptr);
            m_Time->Reset();
            m_Time->ResetClocks(true);
        }
        void TearDown() override
        {
            DeleteObjectInternal(m_Time);
            TimeManager::SetRealTimeFunction(nullptr);
        }

        // One frame that took seconds of real time.
        void Frame(double seconds)
        {
            // The clock moves first, so Update sees the frame as already over.
            s_Now += seconds;
            m_Time->Update();
        }
        // AdvanceFixedClock until false: how many steps ran.
        int FixedSteps()
        {
            int steps = 0;
            while (m_Time->AdvanceFixedClock())
            {
                ++steps;
                // Keeps a clock that never catches up from hanging the run; the count then comes
                // back as 1001 and fails the caller's check.
                if (steps > 1000)
                    break;
            }
            return steps;
        }

        TimeManager* m_Time = nullptr;
    };
}

TEST_F(TimeManagerTest, TheFirstUpdateAfterAResetAdvancesNothingAndTheSecondANominalStep)
{
    // A scale other than 1 shows which values are scaled: the delta below stays 0.02 on the first
    // update and becomes 0.01 on the second.
    m_Time->SetTimeScale(0.5f);
    Frame(0.5);
    EXPECT_EQ(m_Time->GetTime(), 0.0);
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.02f);
    EXPECT_EQ(m_Time->GetInverseDeltaTime(), 50.0f);
    // The real-time clock moved all the same.
    EXPECT_EQ(m_Time->GetDynamicState().unscaledTime, 0.5);
    EXPECT_EQ(m_Time->GetFrameCount(), 1);

    // The 0.7 s shows up only in the unscaled delta. Game time moves by the nominal 0.02 times
    // 0.5, which is 0.01.
    Frame(0.7);
    EXPECT_EQ(m_Time->GetTime(), (double)0.02f * 0.5);
    EXPECT_EQ(m_Time->GetDeltaTime(), (float)((double)0.02f * 0.5));
    EXPECT_FLOAT_EQ(m_Time->GetUnscaledDeltaTime(), 0.7f);

    // Later frames follow the real time, scaled.
    const double before = m_Time->GetTime();
    // The third update is the first to use measured time: 0.1 * 0.5 = 0.05. The tolerance covers
    // the rounding of subtracting clock values near 1000.
    Frame(0.1);
    EXPECT_NEAR(m_Time->GetTime() - before, 0.05, 1e-12);
    EXPECT_EQ(m_Time->GetFrameCount(), 3);
    EXPECT_EQ(m_Time->GetCacheFrameCount(), 3);
}

TEST_F(TimeManagerTest, OnlyTheUpdateRightAfterAPauseChangeTakesTheNominalStep)
{
    // The first two frames use up the reset's empty update and its nominal step, so the third is
    // an ordinary one and time stands at 0.12.
    Frame(0.1);
    Frame(0.1);
    Frame(0.1);
    const double beforePause = m_Time->GetTime();
    m_Time->OnPauseChanged();
    // Unlike a reset, a pause change has no empty update: this very frame takes the nominal 0.02,
    // and the five seconds are lost to game time.
    Frame(5.0);  // paused for five seconds
    EXPECT_EQ(m_Time->GetTime(), beforePause + (double)0.02f);
    // 0.25 stays below the maximum of 0.33333334, so it passes unclamped.
    Frame(0.25);
    EXPECT_NEAR(m_Time->GetTime(), beforePause + (double)0.02f + 0.25, 1e-12);
}

TEST_F(TimeManagerTest, AFrameOverTheMaximumAdvancesTheMaximumTimesTheScale)
{
    // The limit applies to the real delta before scaling. At scale 2 a long frame therefore
    // advances about 0.667, more than the maximum itself, and at 0.5 about 0.167.
    for (float scale : {1.0f, 0.5f, 2.0f})
    {
        m_Time->SetTimeScale(scale);
        m_Time->ResetClocks(true);
        Frame(0.1);
        Frame(0.1);
        const double before = m_Time->GetTime();
        Frame(2.0);
        // Exact equality can hold because the nominal step and the maximum are floats widened to
        // double, so adding and subtracting them loses no bits.
        EXPECT_EQ(m_Time->GetTime() - before, (double)0.33333334f * scale) << scale;
        EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.33333334f * scale) << scale;
        // The real time spent beyond the maximum is dropped, not caught up.
        Frame(0.1);
        EXPECT_NEAR(m_Time->GetTime() - before, (double)0.33333334f * scale + 0.1 * scale, 1e-9) << scale;
    }
}

TEST_F(TimeManagerTest, AMillionFramesAtScaleOneFollowTheRealTimeWithoutDrift)
{
    const double start = 12345.0;
    s_Now = start;
    m_Time->ResetClocks(true);
    m_Time->Update();
    s_Now = start + 1.0 / 60;
    m_Time->Update();
    // The nominal step is 0.02 while the clock moved 1/60, so game time and real time differ by a
    // constant from here on. Measuring from this point takes that constant out.
    const double afterNominal = m_Time->GetTime();
    const double nominalAt = s_Now;
    const int frames = 1000000;
    for (int i = 2; i < frames + 2; ++i)
    {
        // Computed from i instead of summed, so the test's own clock gathers no rounding error
        // over the million frames.
        s_Now = start + i / 60.0;
        m_Time->Update();
    }
    // About 16,667 seconds have passed. Summing deltas rounded to float could miss this tolerance
    // by far.
    EXPECT_NEAR(m_Time->GetTime(), afterNominal + (s_Now - nominalAt), 1e-9);
    EXPECT_NEAR(m_Time->GetDeltaTime(), 1.0f / 60, 1e-6);
}

TEST_F(TimeManagerTest, FixedStepsTrailTheFrameClockAndCarryTheRemainder)
{
    Frame(0.05);
    // The first fixed step after the reset runs at time 0, without advancing.
    ASSERT_TRUE(m_Time->IsFixedStepDue());
    EXPECT_TRUE(m_Time->AdvanceFixedClock());
    EXPECT_TRUE(m_Time->IsInFixedStep());
    EXPECT_EQ(m_Time->GetTime(), 0.0);
    EXPECT_EQ(m_Time->GetDeltaTime(), 0.02f);
    // The call that returns false also ends the step and hands GetTime back to the frame clock, so
    // callers must loop until they get false.
    EXPECT_FALSE(m_Time->AdvanceFixedClock());
    EXPECT_FALSE(m_Time->IsInFixedStep());

    Frame(0.05);  // nominal: the frame clock reads 0.02
    EXPECT_EQ(FixedSteps(), 1);

    // The frame clock goes to 0.07. Steps at 0.04 and 0.06 fit, the one at 0.08 does not.
    Frame(0.05);
    EXPECT_TRUE(m_Time->AdvanceFixedClock());
    EXPECT_NEAR(m_Time->GetTime(), 0.04, 1e-7);
    EXPECT_TRUE(m_Time->AdvanceFixedClock());
    EXPECT_NEAR(m_Time->GetTime(), 0.06, 1e-7);
    EXPECT_FALSE(m_Time->AdvanceFixedClock());
    // The reader sees the frame clock again; 0.01 s waits for the next frame.
    EXPECT_NEAR(m_Time->GetTime(), (double)0.02f + 0.05, 1e-12);
    EXPECT_NEAR(m_Time->GetTime() - m_Time->GetFixedState().time, 0.01, 1e-7);
    EXPECT_FALSE(m_Time->IsFixedStepDue());

    // The frame clock reaches 0.08, just enough for the step after 0.06. A step is due once the
    // frame clock has reached its time, not only when it has passed it.
    Frame(0.01);
    EXPECT_EQ(FixedSteps(), 1);
}

TEST_F(TimeManagerTest, AFixedStepsUnscaledTimeFollowsTheScale)
{
    Frame(0.1);
    FixedSteps();
    Frame(0.1);
    FixedSteps();
    m_Time->SetTimeScale(0.5f);
    Frame(0.08);  // the frame clock advances 0.04: two fixed steps of 0.02
    const double frameUnscaled = m_Time->GetDynamicState().unscaledTime;
    const double frameTime = m_Time->GetDynamicState().time;
    ASSERT_TRUE(m_Time->AdvanceFixedClock());
    const ClockState& fixed = m_Time->GetFixedState();
    // The fixed clock is at 0.04 and the frame clock at 0.06. That lag of 0.02 scaled seconds is
    // 0.04 real seconds at scale 0.5, so the result is 0.28 - 0.04 = 0.24.
    EXPECT_NEAR(fixed.unscaledTime, frameUnscaled + (fixed.time - frameTime) / 0.5, 1e-12);
}

TEST_F(TimeManagerTest, AScaleOfZeroFreezesTheFrameClockWhileRealTimeRuns)
{
    m_Time->SetTimeScale(0.0f);
    Frame(0.1);
    EXPECT_TRUE(m_Time->AdvanceFixedClock());  // the first fixed step, at time 0
    EXPECT_FALSE(m_Time->AdvanceFixedClock());
    for (int i = 0; i < 3; ++i)
    {
        Frame(0.1);
        EXPECT_EQ(m_Time->GetTime(), 0.0);
        EXPECT_EQ(m_Time->GetDeltaTime(), 0.0f);
        // A delta of 0 has no inverse, so readers get 1 instead of infinity.
        EXPECT_EQ(m_Time->GetInverseDeltaTime(), 1.0f);
        EXPECT_FLOAT_EQ(m_Time->GetUnscaledDeltaTime(), 0.1f);
        EXPECT_FALSE(m_Time->AdvanceFixedClock());
    }
    EXPECT_NEAR(m_Time->GetDynamicState().unscaledTime, 0.4, 1e-12);
    EXPECT_EQ(m_Time->GetFixedState().unscaledTime, 0.0);

    // Steps still due when the scale drops to 0 run, and their unscaled time stays.
    m_Time->SetTimeScale(1.0f);
    Frame(0.1);
    Frame(0.1);
    FixedSteps();
    // Leaves about 0.1 s of fixed steps undone before the scale drops.
    Frame(0.1);
    const double unscaledBefore = m_Time->GetFixedState().unscaledTime;
    m_Time->SetTimeScale(0.0f);
    // Whether a step is due depends on the two clocks, not on the current scale. The unscaled time
    // can't be derived by dividing by a scale of 0, so it keeps its last value.
    EXPECT_GT(FixedSteps(), 0);
    EXPECT_EQ(m_Time->GetFixedState().unscaledTime, unscaledBefore);
}

TEST_F(TimeManagerTest, TheTimeScaleAcceptsZeroToAHundred)
{
    const char* const kMessage = "Time.timeScale is out of range. Needs to be between 0 and 100.";
    struct Case
    {
        float scale;
        bool accepted;
    };
    // 100 and 100.5 pin the upper end as inclusive. NAN needs its own case because every ordered
    // comparison with it is false, so a test for "below 0 or above 100" would let it through.
    const Case cases[] = {{0.0f, true}, {100.0f, true}, {0.25f, true}, {100.5f, false}, {-1.0f, false}, {NAN, false}};
    for (const Case& c : cases)
    {
        // Gives each case a known earlier value. A refused scale must leave this 3 in place, not
        // be clamped to the nearest limit.
        m_Time->SetTimeScale(3.0f);
        serializetest::LogCapture log;
        m_Time->SetTimeScale(c.scale);
        if (c.accepted)
        {
            EXPECT_EQ(m_Time->GetTimeScale(), c.scale);
            EXPECT_TRUE(log.entries.empty());
        }
        else
        {
            EXPECT_EQ(m_Time->GetTimeScale(), 3.0f) << c.scale;
            ASSERT_EQ(log.entries.size(), 1u) << c.scale;
            EXPECT_EQ(log.entries[0].message, kMessage);
            EXPECT_EQ(log.entries[0].logType, kLogTypeError);
        }
    }
}

TEST_F(TimeManagerTest, ALevelLoadRestartsTheFrameWithANominalStep)
{
    Frame(0.1);
    Frame(0.1);
    Frame(0.3);
    const double loadedAt = m_Time->GetTime();
    m_Time->OnLevelLoaded();
    // Adding this offset to the current time gives the time since the load, which is 0 at this
    // moment.
    EXPECT_EQ(m_Time->GetLevelLoadOffset(), -loadedAt);
    // A load is followed by an empty update and then a nominal step, as after a reset, but the
    // clock keeps its value of about 0.32 instead of returning to 0.
    Frame(2.0);  // the load itself
    EXPECT_EQ(m_Time->GetTime(), loadedAt);
    Frame(0.1);
    EXPECT_EQ(m_Time->GetTime(), loadedAt + (double)0.02f);
}

TEST_F(TimeManagerTest, ResetGivesTheDefaultsAndTheTreeNamesTheFourSettings)
{
    EXPECT_EQ(m_Time->GetFixedDeltaTime(), 0.02f);
    EXPECT_EQ(m_Time->GetMaximumDeltaTime(), 0.33333334f);
    EXPECT_EQ(m_Time->GetTimeScale(), 1.0f);
    EXPECT_EQ(m_Time->GetMaximumParticleDeltaTime(), 0.03f);

    TypeTree tree;
    GenerateTypeTree(*m_Time, tree);
    // Pins names, order and sizes together: four floats of 4 bytes make up the 16 of the root.
    EXPECT_EQ(std::string(DumpTypeTree(tree).c_str()),
              "TimeManager Base size=16 flags=0x0\n"
              "  float Fixed Timestep size=4 flags=0x0\n"
              "  float Maximum Allowed Timestep size=4 flags=0x0\n"
              "  float m_TimeScale size=4 flags=0x0\n"
              "  float Maximum Particle Timestep size=4 flags=0x0\n");

    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*m_Time, bytes);
    const float expected[] = {0.02f, 0.33333334f, 1.0f, 0.03f};
    // Must hold before the memcmp, which would otherwise read past a shorter buffer. It also shows
    // that the data has no header or padding.
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(memcmp(bytes.data(), expected, sizeof(expected)), 0);
}

TEST_F(TimeManagerTest, LoadedSettingsAreMadeConsistent)
{
    struct Case
    {
        float stored[4];  // fixed, maximum, scale, particle
        float fixed, maximum, particle;
    };
    // The fixed step is held between 0.0001 and 10, and NAN ends at the lower limit. The maximum
    // and the particle step are then raised to at least the corrected fixed step: a stored 11
    // becomes 10 and lifts 0.5 and 0.03 to 10 as well. The last row is already consistent and must
    // come through unchanged.
    const Case cases[] = {
        {{0.0f, 0.5f, 1.0f, 0.03f}, 0.0001f, 0.5f, 0.03f},
        {{11.0f, 0.5f, 1.0f, 0.03f}, 10.0f, 10.0f, 10.0f},
        {{0.05f, 0.01f, 1.0f, 0.02f}, 0.05f, 0.05f, 0.05f},
        {{NAN, 0.5f, 1.0f, 0.03f}, 0.0001f, 0.5f, 0.03f},
        {{0.02f, 0.33333334f, 2.0f, 0.03f}, 0.02f, 0.33333334f, 0.03f},
    };
    for (const Case& c : cases)
    {
        TimeManager* loaded = CreateTestObject<TimeManager>();
        ASSERT_NE(loaded, nullptr);
        dynamic_array<uint8_t> bytes(kMemDefault);
        bytes.resize_without_fill(sizeof(c.stored), true);
        memcpy(bytes.data(), c.stored, sizeof(c.stored));
        EXPECT_TRUE(ReadObjectFromMemory(*loaded, bytes));
        // As the loader does after reading.
        loaded->CheckConsistency();
        loaded->AwakeAfterLoad(3);
        EXPECT_EQ(loaded->GetFixedDeltaTime(), c.fixed) << c.stored[0];
        EXPECT_EQ(loaded->GetMaximumDeltaTime(), c.maximum) << c.stored[0];
        EXPECT_EQ(loaded->GetMaximumParticleDeltaTime(), c.particle) << c.stored[0];
        EXPECT_EQ(loaded->GetTimeScale(), c.stored[2]);
        // The inverse has to follow the corrected step, not the stored one: a stored 0 gives 1 /
        // 0.0001.
        EXPECT_EQ(loaded->GetFixedState().inverseDeltaTime, 1.0f / c.fixed);
        DeleteObjectInternal(loaded);
    }
}

TEST(SafeInverseDelta, IsOneForStepsTooSmallToInvert)
{
    EXPECT_EQ(SafeInverseDelta(0.02f), 1.0f / 0.02f);
    // The true inverse would be 100000. The smallest fixed step allowed, 0.0001, is still
    // inverted, so the cutoff lies between the two.
    EXPECT_EQ(SafeInverseDelta(0.00001f), 1.0f);
    EXPECT_EQ(SafeInverseDelta(0.0f), 1.0f);
    EXPECT_EQ(SafeInverseDelta(-0.5f), 1.0f);
}

}  // namespace time_manager_tests

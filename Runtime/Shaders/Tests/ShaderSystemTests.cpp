// The shader time values: what SetShaderTimeValues writes into the device's built-in block
// for an explicit time, for -1 (the time manager's time since the last scene load) and for
// the time manager's clamped deltas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Shaders/ShaderStaticState.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace shader_system_tests
{

namespace
{
    // The clock reading that TestClock hands to the time manager, in seconds. It is shared by the
    // fixture's tests, so InstallRunningTimeManager sets it to 50 before every run instead of
    // relying on what the last test left.
    double s_Now = 0;
    double TestClock() { return s_Now; }

    // Each test gets its own null device, which is current from SetUp to TearDown, and starts with
    // no time manager. A test that needs one calls InstallRunningTimeManager. Expected values are
    // read back from the device's built-in block through Vec.
    class ShaderTimeTest : public ::testing::Test
    {
    protected:
        void SetUp() override { SetGfxDevice(&m_Device); }
        void TearDown() override
        {
            SetGfxDevice(nullptr);
            if (m_Time != nullptr)
            {
                // The slot is emptied before the object is deleted, so it does not point at a
                // destroyed manager in between.
                SetGameManager(kTimeManagerSlot, nullptr);
                DeleteObjectInternal(m_Time);
            }
            // The clock function is static to TimeManager and outlives the fixture, so it is
            // unhooked even when no manager was made.
            TimeManager::SetRealTimeFunction(nullptr);
        }

        // A time manager in its slot whose clock has run frames of step seconds.
        TimeManager& InstallRunningTimeManager(double step = 0.25, int frames = 4)
        {
            s_Now = 50.0;
            // The test clock goes in before the manager is created and reset, so a start time read
            // on the way comes from s_Now and not from the real clock. With the defaults the clock
            // then runs from 50 to 51 in four frames.
            TimeManager::SetRealTimeFunction(&TestClock);
            m_Time = static_cast<TimeManager*>(
                Object::CreateInstanceOfType(::TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            // EXPECT is used because a fatal ASSERT can only stand in a function returning void.
            EXPECT_NE(m_Time, nullptr);
            m_Time->Reset();
            m_Time->ResetClocks(true);
            RunFrames(step, frames);
            SetGameManager(kTimeManagerSlot, m_Time);
            return *m_Time;
        }
        // The clock moves before each Update, so every frame sees a difference of step, the first
        // one included. m_Time must already be set; the slot need not be, because Update is called
        // directly.
        void RunFrames(double step, int frames)
        {
            for (int frame = 0; frame < frames; ++frame)
            {
                s_Now += step;
                m_Time->Update();
            }
        }

        // Returns a reference into m_Device's own block, so a later SetShaderTimeValues can change
        // what it shows. It reads the fixture's member and not the current device, which is why it
        // still works after SetGfxDevice(nullptr).
        const BuiltinVector& Vec(BuiltinVectorParam param) { return m_Device.GetBuiltinParamValues().GetVector(param); }

        GfxDeviceNull m_Device;
        TimeManager* m_Time = nullptr;
    };

    // Compares with gtest's float tolerance of 4 ULPs, since the expected values may be computed
    // in a slightly different order.
    void ExpectVector(const BuiltinVector& v, float x, float y, float z, float w, const char* what)
    {
        EXPECT_FLOAT_EQ(v.x, x) << what;
        EXPECT_FLOAT_EQ(v.y, y) << what;
        EXPECT_FLOAT_EQ(v.z, z) << what;
        EXPECT_FLOAT_EQ(v.w, w) << what;
    }
}

TEST_F(ShaderTimeTest, AtTimeZeroOnlyTheCosineIsNonZero)
{
    SetShaderTimeValues(0.0f);
    ExpectVector(Vec(kShaderVecTime), 0, 0, 0, 0, "_Time");
    ExpectVector(Vec(kShaderVecSinTime), 0, 0, 0, 0, "_SinTime");
    ExpectVector(Vec(kShaderVecCosTime), 1, 1, 1, 1, "_CosTime");
    ExpectVector(Vec(kShaderVecPiTime), 0, 0, 0, 0, "_PiTime");
    // Without a time manager both deltas are 0, clamped up.
    ExpectVector(Vec(kShaderVecDeltaTime), 0.005f, 200.0f, 0.005f, 200.0f, "morva_DeltaTime");
}

TEST_F(ShaderTimeTest, AnExplicitTimeFillsTheTableAndIgnoresTheTimeManagersTime)
{
    // A step of 0.1 lies inside the clamp range of 0.005 to 0.2, so the delta can be compared
    // below with the manager's own value and no clamp.
    const TimeManager& time = InstallRunningTimeManager(0.1, 6);
    ASSERT_GT(time.GetTime(), 0.0);
    SetShaderTimeValues(12.5f);
    const float t = 12.5f;
    // For 12.5 the four values are 0.625, 12.5, 25 and 37.5.
    ExpectVector(Vec(kShaderVecTime), t * 0.05f, t, 2 * t, 3 * t, "_Time");
    ExpectVector(Vec(kShaderVecSinTime), std::sin(t / 8), std::sin(t / 4), std::sin(t / 2), std::sin(t), "_SinTime");
    ExpectVector(Vec(kShaderVecCosTime), std::cos(t / 8), std::cos(t / 4), std::cos(t / 2), std::cos(t), "_CosTime");
    const float pi = 3.1415927f;
    // The multiples of the time are wrapped into the range from 0 up to pi: 12.5 less three times
    // pi is about 3.075, and 25 less seven times pi is about 3.009.
    ExpectVector(Vec(kShaderVecPiTime), std::fmod(t, pi), std::fmod(2 * t, pi), std::fmod(3 * t, pi), std::fmod(4 * t, pi),
                 "_PiTime");
    // The deltas still come from the time manager.
    const BuiltinVector& delta = Vec(kShaderVecDeltaTime);
    EXPECT_FLOAT_EQ(delta.x, time.GetDeltaTime());
    EXPECT_FLOAT_EQ(delta.y, 1.0f / time.GetDeltaTime());
    EXPECT_FLOAT_EQ(delta.z, ClampShaderDeltaTime(time.GetSmoothDeltaTime()));
}

TEST_F(ShaderTimeTest, MinusOneCountsFromTheLastSceneLoad)
{
    TimeManager& time = InstallRunningTimeManager();
    ASSERT_GT(time.GetTime(), 0.0);
    SetShaderTimeValues(-1.0f);
    // No scene load has been reported yet, so the count covers the manager's whole time.
    EXPECT_FLOAT_EQ(Vec(kShaderVecTime).y, static_cast<float>(time.GetTime()));

    time.OnLevelLoaded();
    // Taken after OnLevelLoaded and before further frames, so the expected value is just the five
    // frames that follow, about 0.5 seconds.
    const double loadedAt = time.GetTime();
    RunFrames(0.1, 5);
    SetShaderTimeValues(-1.0f);
    EXPECT_FLOAT_EQ(Vec(kShaderVecTime).y, static_cast<float>(time.GetTime() - loadedAt));
    EXPECT_LT(Vec(kShaderVecTime).y, static_cast<float>(time.GetTime()));
}

TEST_F(ShaderTimeTest, MinusOneWithoutATimeManagerIsTimeZero)
{
    ASSERT_EQ(GetTimeManagerIfExists(), nullptr);
    // Leaves 3 in the block first, so the 0 read below must have been written by the call with -1.
    SetShaderTimeValues(3.0f);
    SetShaderTimeValues(-1.0f);
    EXPECT_EQ(Vec(kShaderVecTime).y, 0.0f);
}

TEST_F(ShaderTimeTest, TheTimeManagersDeltasAreClamped)
{
    struct Case { double step; float x, y; };
    // The second component is the reciprocal of the clamped delta, not of the raw one: a step of
    // 0.001 becomes 0.005 and gives 200, a step of 1 becomes 0.2 and gives 5, and 0.1 passes
    // through and gives 10.
    for (const Case& c : {Case{0.001, 0.005f, 200.0f}, Case{1.0, 0.2f, 5.0f}, Case{0.1, 0.1f, 10.0f}})
    {
        InstallRunningTimeManager(c.step, 30);
        SetShaderTimeValues(1.0f);
        const BuiltinVector& delta = Vec(kShaderVecDeltaTime);
        EXPECT_FLOAT_EQ(delta.x, c.x) << c.step;
        EXPECT_FLOAT_EQ(delta.y, c.y) << c.step;
        // InstallRunningTimeManager overwrites m_Time without deleting the old manager, so each
        // round releases its own. Clearing the pointer keeps TearDown from deleting it again.
        SetGameManager(kTimeManagerSlot, nullptr);
        DeleteObjectInternal(m_Time);
        m_Time = nullptr;
    }
}

TEST(ShaderTimeClamp, DeltasClampIntoTheRangeAndNaNToTheTop)
{
    struct Case { float in, out; };
    // Every comparison with NaN is false, so the order of the clamp's tests decides where NaN ends
    // up; here it must be the upper bound. The results are compared exactly, as a clamped value is
    // the bound itself.
    for (const Case& c : {Case{0.001f, 0.005f}, Case{-1.0f, 0.005f}, Case{1.0f, 0.2f},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0.2f}, Case{0.05f, 0.05f},
                          Case{std::numeric_limits<float>::infinity(), 0.2f}})
        EXPECT_EQ(ClampShaderDeltaTime(c.in), c.out) << c.in;
}

TEST_F(ShaderTimeTest, WithoutADeviceNothingIsWritten)
{
    SetShaderTimeValues(0.0f);
    // m_Device stays alive as a member, so its block can still be read. The y component keeps the
    // 0 from the first call, where a write would have made it 5.
    SetGfxDevice(nullptr);
    SetShaderTimeValues(5.0f);
    EXPECT_EQ(Vec(kShaderVecTime).y, 0.0f);
}

TEST(ShaderQueues, ProcessingEmptiesBothQueuesAndFreesThem)
{
    // The queues and the call counter outlive a single test, so leftovers are drained first and
    // the count is compared relative to before.
    ProcessQueuedShaderChanges();
    const int before = GetShaderSystemCallCounts().processQueuedShaderChanges;
    ProcessQueuedShaderChanges();  // both empty: nothing to do
    EXPECT_EQ(GetShaderSystemCallCounts().processQueuedShaderChanges, before + 1);

    QueueShaderForReset(0);
    QueueShaderForRecheck(12345);
    // The same ID is queued twice on purpose: the recheck list keeps duplicates and has two
    // entries.
    QueueShaderForRecheck(12345);
    ASSERT_EQ(GetShaderResetList().size(), 1u);
    ASSERT_EQ(GetShaderRecheckList().size(), 2u);
    EXPECT_EQ(GetShaderRecheckList()[0], 12345);
    ProcessQueuedShaderChanges();
    EXPECT_TRUE(GetShaderResetList().empty());
    EXPECT_TRUE(GetShaderRecheckList().empty());
    // Being empty is not enough, since a cleared array may keep its storage; a capacity of 0 shows
    // that the memory was given back.
    EXPECT_EQ(GetShaderResetList().capacity(), 0u);
    EXPECT_EQ(GetShaderRecheckList().capacity(), 0u);
}

}  // namespace shader_system_tests

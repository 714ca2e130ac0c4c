// The shaders' global time: an explicit time, and -1 for the time manager's current time.
#include <gtest/gtest.h>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace
{
    double s_Now = 0;
    double TestClock() { return s_Now; }

    class ShaderTimeTest : public ::testing::Test
    {
    protected:
        void TearDown() override
        {
            if (m_Time != nullptr)
            {
                SetGameManager(kTimeManagerSlot, nullptr);
                DeleteObjectInternal(m_Time);
            }
            TimeManager::SetRealTimeFunction(nullptr);
        }

        // A time manager in its slot whose clock has run a few frames.
        TimeManager& InstallRunningTimeManager()
        {
            s_Now = 50.0;
            TimeManager::SetRealTimeFunction(&TestClock);
            m_Time = static_cast<TimeManager*>(
                Object::CreateInstanceOfType(TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            EXPECT_NE(m_Time, nullptr);
            m_Time->Reset();
            m_Time->ResetClocks(true);
            for (int frame = 0; frame < 4; ++frame)
            {
                s_Now += 0.25;
                m_Time->Update();
            }
            SetGameManager(kTimeManagerSlot, m_Time);
            return *m_Time;
        }

        TimeManager* m_Time = nullptr;
    };
}

TEST_F(ShaderTimeTest, MinusOneTakesTheTimeManagersCurrentTime)
{
    const TimeManager& time = InstallRunningTimeManager();
    ASSERT_EQ(GetTimeManagerIfExists(), &time);
    ASSERT_GT(time.GetTime(), 0.0);

    SetGlobalShaderTimeParameters(-1);
    EXPECT_EQ(GetGlobalShaderTime(), time.GetTime());
}

TEST_F(ShaderTimeTest, AnExplicitTimeIsUsedAsGiven)
{
    InstallRunningTimeManager();
    SetGlobalShaderTimeParameters(12.5);
    EXPECT_EQ(GetGlobalShaderTime(), 12.5);
    SetGlobalShaderTimeParameters(0.0);
    EXPECT_EQ(GetGlobalShaderTime(), 0.0);
}

TEST_F(ShaderTimeTest, MinusOneWithoutATimeManagerIsTimeZero)
{
    ASSERT_EQ(GetTimeManagerIfExists(), nullptr);
    SetGlobalShaderTimeParameters(3.0);
    SetGlobalShaderTimeParameters(-1);
    EXPECT_EQ(GetGlobalShaderTime(), 0.0);
}

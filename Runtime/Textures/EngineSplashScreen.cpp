/*
 * The state queries return constants, while begin, close fade and clock hold only update
 * file-level variables that the getters report.
 */
#include "Runtime/Textures/EngineSplashScreen.h"

namespace
{
    constinit bool s_ClockHeld = false;
    constinit int s_BeginCount = 0;
    constinit int s_CloseFadeCount = 0;
}

bool IsSplashScreenEnabled()
{
    return false;
}

void BeginSplashScreen()
{
    ++s_BeginCount;
}

bool IsSplashScreenFinished()
{
    return true;
}

bool IsSplashScreenClosing()
{
    return false;
}

void SplashScreenBeginCloseFade()
{
    ++s_CloseFadeCount;
}

void SplashScreenHoldClock(bool hold)
{
    // Keeps the last value, not a depth: two holds and one release leave the clock running.
    s_ClockHeld = hold;
}

bool IsSplashScreenClockHeld()
{
    return s_ClockHeld;
}

int GetSplashScreenBeginCount()
{
    return s_BeginCount;
}

int GetSplashScreenCloseFadeCount()
{
    return s_CloseFadeCount;
}

void ResetSplashScreenState()
{
    s_ClockHeld = false;
    s_BeginCount = 0;
    s_CloseFadeCount = 0;
}

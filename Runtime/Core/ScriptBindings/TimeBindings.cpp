/*
 * Reads the time manager afresh on each call and keeps no state. The absolute times are cast to
 * float, so their steps coarsen as they grow: from 131072 seconds, neighbouring floats lie 1/64
 * second apart.
 */
#include "Runtime/Core/ScriptBindings/TimeBindings.h"

#include "Runtime/Core/Managers/TimeManager.h"

namespace TimeBindings
{
    float get_time() { return static_cast<float>(GetTimeManager().GetTime()); }
    float get_deltaTime() { return GetTimeManager().GetDeltaTime(); }
    float get_unscaledTime() { return static_cast<float>(GetTimeManager().GetUnscaledTime()); }
    float get_unscaledDeltaTime() { return GetTimeManager().GetUnscaledDeltaTime(); }
    void set_timeScale(float value) { GetTimeManager().SetTimeScale(value); }
    float get_realtimeSinceStartup() { return static_cast<float>(GetTimeManager().GetRealtime()); }
}

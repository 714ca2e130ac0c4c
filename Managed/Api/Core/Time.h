#pragma once
// [SECTION] MorvaEngine.Time: the frame's times, read from the engine.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    class Time final : public System::Object
    {
        QUORAX_CLASS(Time, "MorvaEngine", "Time", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static float get_time();                   // game time in seconds at the start of the frame
        static float get_deltaTime();              // seconds of the last frame
        static float get_unscaledTime();           // game time without the time scale
        static float get_unscaledDeltaTime();      // the last frame's unscaled seconds
        static void set_timeScale(float value);    // the engine checks the range
        static float get_realtimeSinceStartup();   // real seconds since start-up
    };
}

#include "Managed/Api/Core/Time.h"

namespace MorvaEngine
{
    float Time::get_time() { return QUORAX_ICALL("MorvaEngine.Time::get_time()", float (*)())(); }
    float Time::get_deltaTime() { return QUORAX_ICALL("MorvaEngine.Time::get_deltaTime()", float (*)())(); }
    float Time::get_unscaledTime() { return QUORAX_ICALL("MorvaEngine.Time::get_unscaledTime()", float (*)())(); }

    float Time::get_unscaledDeltaTime()
    {
        return QUORAX_ICALL("MorvaEngine.Time::get_unscaledDeltaTime()", float (*)())();
    }

    void Time::set_timeScale(float value) { QUORAX_ICALL("MorvaEngine.Time::set_timeScale(System.Single)", void (*)(float))(value); }

    float Time::get_realtimeSinceStartup()
    {
        return QUORAX_ICALL("MorvaEngine.Time::get_realtimeSinceStartup()", float (*)())();
    }
}

QUORAX_REGISTER(MorvaEngine::Time, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_time);
    QUORAX_METHOD(get_deltaTime);
    QUORAX_METHOD(get_unscaledTime);
    QUORAX_METHOD(get_unscaledDeltaTime);
    QUORAX_METHOD(set_timeScale);
    QUORAX_METHOD(get_realtimeSinceStartup);
}

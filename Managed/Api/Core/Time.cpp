#include "Managed/Api/Core/Time.h"

namespace MorvaEngine
{
    float Time::get_deltaTime() { return QUORAX_ICALL("MorvaEngine.Time::get_deltaTime()", float (*)())(); }

    float Time::get_realtimeSinceStartup()
    {
        return QUORAX_ICALL("MorvaEngine.Time::get_realtimeSinceStartup()", float (*)())();
    }

    int32_t Screen::get_width() { return QUORAX_ICALL("MorvaEngine.Screen::get_width()", int32_t (*)())(); }
    int32_t Screen::get_height() { return QUORAX_ICALL("MorvaEngine.Screen::get_height()", int32_t (*)())(); }
}

QUORAX_REGISTER(MorvaEngine::Time, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_deltaTime);
    QUORAX_METHOD(get_realtimeSinceStartup);
}

QUORAX_REGISTER(MorvaEngine::Screen, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_width);
    QUORAX_METHOD(get_height);
}

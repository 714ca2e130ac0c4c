/*
 * Fetches the active colour space through one engine call and returns the number without checking
 * or converting it.
 */
#include "Managed/Api/Settings/QualitySettings.h"

namespace MorvaEngine
{
    int32_t QualitySettings::get_activeColorSpace()
    {
        return QUORAX_ICALL("MorvaEngine.QualitySettings::get_activeColorSpace()", int32_t (*)())();
    }
}

QUORAX_REGISTER(MorvaEngine::QualitySettings, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_activeColorSpace);
}

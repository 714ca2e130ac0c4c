#include "Managed/Api/Core/Screen.h"

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/StringHelper.h"

namespace MorvaEngine
{
    Ref<System::String> Resolution::ToString() const
    {
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(3);
        args->at(0) = Box(m_Width);
        args->at(1) = Box(m_Height);
        args->at(2) = Box(m_RefreshRate);
        return StringHelper::Format(ApiTexts::ResolutionFormat(), args);
    }

    int32_t Screen::get_width() { return QUORAX_ICALL("MorvaEngine.Screen::get_width()", int32_t (*)())(); }
    int32_t Screen::get_height() { return QUORAX_ICALL("MorvaEngine.Screen::get_height()", int32_t (*)())(); }
    float Screen::get_dpi() { return QUORAX_ICALL("MorvaEngine.Screen::get_dpi()", float (*)())(); }

    void Screen::set_sleepTimeout(int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.Screen::set_sleepTimeout(System.Int32)", void (*)(int32_t))(value);
    }

    void Screen::SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate)
    {
        QUORAX_ICALL("MorvaEngine.Screen::SetResolution(System.Int32,System.Int32,System.Boolean,System.Int32)",
                     void (*)(int32_t, int32_t, bool, int32_t))(width, height, fullscreen, preferredRefreshRate);
    }

    void Screen::SetResolution(int32_t width, int32_t height, bool fullscreen) { SetResolution(width, height, fullscreen, 0); }

    int32_t SystemInfo::get_operatingSystemFamily()
    {
        return QUORAX_ICALL("MorvaEngine.SystemInfo::get_operatingSystemFamily()", int32_t (*)())();
    }

    Ref<System::String> SystemInfo::get_deviceUniqueIdentifier()
    {
        return Ref<System::String>::FromObject(
            QUORAX_ICALL("MorvaEngine.SystemInfo::get_deviceUniqueIdentifier()", QuoraxObject* (*)())());
    }
}

QUORAX_REGISTER(MorvaEngine::Resolution, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Width, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Height, QUORAX_PRIVATE);
    QUORAX_FIELD(m_RefreshRate, QUORAX_PRIVATE);
    QUORAX_METHOD(get_width);
    QUORAX_METHOD(get_height);
    QUORAX_METHOD(get_refreshRate);
    QUORAX_METHOD(ToString);
}

QUORAX_REGISTER(MorvaEngine::Screen, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_width);
    QUORAX_METHOD(get_height);
    QUORAX_METHOD(get_dpi);
    QUORAX_METHOD(set_sleepTimeout);
    QUORAX_OVERLOAD(SetResolution, void(int32_t, int32_t, bool, int32_t));
    QUORAX_OVERLOAD(SetResolution, void(int32_t, int32_t, bool));
}

QUORAX_REGISTER(MorvaEngine::SystemInfo, MorvaEngine::kImage)
{
    QUORAX_METHOD(get_operatingSystemFamily);
    QUORAX_METHOD(get_deviceUniqueIdentifier);
}

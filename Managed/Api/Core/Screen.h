#pragma once
// [SECTION] MorvaEngine.Screen, MorvaEngine.Resolution and MorvaEngine.SystemInfo: the
// screen's size, density and mode, and the facts of the device, read from the engine.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    struct Resolution
    {
        QUORAX_STRUCT(Resolution, "MorvaEngine", "Resolution")
        int32_t m_Width;
        int32_t m_Height;
        int32_t m_RefreshRate;

        int32_t get_width() const { return m_Width; }
        int32_t get_height() const { return m_Height; }
        int32_t get_refreshRate() const { return m_RefreshRate; }
        Ref<System::String> ToString() const;  // width, height and refresh rate
    };
    static_assert(sizeof(Resolution) == 12);

    class Screen final : public System::Object
    {
        QUORAX_CLASS(Screen, "MorvaEngine", "Screen", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static int32_t get_width();   // pixels
        static int32_t get_height();  // pixels
        static float get_dpi();
        static void set_sleepTimeout(int32_t value);
        static void SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate);
        static void SetResolution(int32_t width, int32_t height, bool fullscreen);  // refresh rate 0
    };

    class SystemInfo final : public System::Object
    {
        QUORAX_CLASS(SystemInfo, "MorvaEngine", "SystemInfo", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static int32_t get_operatingSystemFamily();  // the enumeration's value; 0 on this platform
        static Ref<System::String> get_deviceUniqueIdentifier();
    };
}

#include "Runtime/Scripting/ScriptBindings/Platform/ScreenBindings.h"

#include "Runtime/Core/Managers/ScreenManager.h"

namespace ScreenBindings
{
    void SetResolution(int32_t width, int32_t height, ScriptingBool fullscreen, int32_t preferredRefreshRate)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->RequestResolution(width, height, fullscreen ? 1 : 0, preferredRefreshRate);
    }

    int32_t get_width()
    {
        const ScreenManager* screen = GetScreenManagerPtr();
        return screen != nullptr ? screen->GetWidth() : 0;
    }

    int32_t get_height()
    {
        const ScreenManager* screen = GetScreenManagerPtr();
        return screen != nullptr ? screen->GetHeight() : 0;
    }

    float get_dpi()
    {
        const ScreenManager* screen = GetScreenManagerPtr();
        return screen != nullptr ? screen->GetDPI() : 0.0f;
    }

    void set_sleepTimeout(int32_t value)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->SetSleepTimeout(value);
    }
}

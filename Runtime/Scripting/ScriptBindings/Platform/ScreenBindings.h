#pragma once
// Internal calls of MorvaEngine.Screen: the installed screen manager's size, density, idle
// timer and resolution requests. Without a screen manager (before start-up) the getters
// answer 0 and the requests are dropped.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace ScreenBindings
{
    // Stored by the screen manager and applied later in the frame; the phone has no
    // full-screen switch or refresh rate, so those two are not used.
    void SetResolution(int32_t width, int32_t height, ScriptingBool fullscreen, int32_t preferredRefreshRate);
    int32_t get_width();
    int32_t get_height();
    float get_dpi();
    // -1 turns the device's idle timer off; any other value turns it on.
    void set_sleepTimeout(int32_t value);
}

#pragma once
// Internal calls of MorvaEngine.Display. A native display is one of the handles the shell
// put in the engine's display list: the host's first display for the main screen, the
// screen itself for the others. A handle the shell does not know has the size 0 x 0.
#include <stdint.h>

namespace DisplayBindings
{
    // The display's own resolution (its surface's system size).
    void GetSystemExtImpl(void* nativeDisplay, int32_t* width, int32_t* height);
    // The size its rendering surface renders at.
    void GetRenderingExtImpl(void* nativeDisplay, int32_t* width, int32_t* height);
    // Not supported on this platform: (0, 0) on display 0.
    int32_t RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY);
}

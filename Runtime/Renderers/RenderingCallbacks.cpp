#include "Runtime/Renderers/RenderingCallbacks.h"

namespace
{
    // Constant-initialised: ready before any static registers.
    constinit RenderingCallbacks s_RenderingCallbacks;
}

RenderingCallbacks& GetRenderingCallbacks()
{
    return s_RenderingCallbacks;
}

#include "Runtime/Core/Startup/EngineCallbacks.h"

namespace
{
    // Constant-initialised: no constructor runs, so it is ready before any static logs.
    constinit EngineCallbacks s_EngineCallbacks;
}

EngineCallbacks& GetEngineCallbacks()
{
    return s_EngineCallbacks;
}

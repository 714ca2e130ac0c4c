#pragma once
// Internal calls of MorvaEngine.Debug.

namespace DebugBindings
{
    // Asks the immediate-mode GUI module, when there is one, to empty its console.
    void ClearDeveloperConsole();
}

/*
 * Answers the screen manager's cursor lock state, or 0 while there is no screen manager.
 */
#include "Runtime/Scripting/ScriptBindings/Platform/CursorBindings.h"

#include "Runtime/Core/Managers/ScreenManager.h"

namespace CursorBindings
{
    int32_t get_lockState()
    {
        const ScreenManager* screen = GetScreenManagerPtr();
        return screen != nullptr ? screen->GetCursorLockState() : 0;
    }
}

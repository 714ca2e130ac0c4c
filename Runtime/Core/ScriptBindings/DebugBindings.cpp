#include "Runtime/Core/ScriptBindings/DebugBindings.h"

#include "Runtime/Core/Startup/IIMGUI.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"

namespace DebugBindings
{
    void ClearDeveloperConsole()
    {
        if (IIMGUI* imgui = GetIIMGUI())
            imgui->ClearDeveloperConsole();
    }
}

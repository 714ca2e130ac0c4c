#include "Runtime/Core/Managers/ScreenManager.h"

namespace
{
    ScreenManager* s_ScreenManager = nullptr;
}

ScreenManager& GetScreenManager() { return *s_ScreenManager; }
ScreenManager* GetScreenManagerPtr() { return s_ScreenManager; }
void SetScreenManager(ScreenManager* manager) { s_ScreenManager = manager; }

#include "Runtime/Core/Managers/ScriptingHooks.h"

namespace
{
constinit ScriptingHooks s_ScriptingHooks{};
}

ScriptingHooks& GetScriptingHooks()
{
    return s_ScriptingHooks;
}

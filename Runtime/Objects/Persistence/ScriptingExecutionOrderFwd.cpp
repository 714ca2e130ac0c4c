#include "Runtime/Objects/Persistence/ScriptingExecutionOrderFwd.h"

#include "Runtime/Core/Managers/ScriptingHooks.h"

// The table lives in the scripting bridge; without it no class overrides its queue and
// every order is 0.

int32_t GetTypeAwakeQueue(const TypeRecord* type)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    return hooks.getTypeAwakeQueue != nullptr ? hooks.getTypeAwakeQueue(type) : 16;
}

int32_t GetExecutionOrder(int32_t instanceID, const TypeRecord* type)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    return hooks.getExecutionOrder != nullptr ? hooks.getExecutionOrder(instanceID, type) : 0;
}

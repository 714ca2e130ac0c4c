#include "Runtime/Objects/Persistence/ScriptingExecutionOrderFwd.h"

// No scripting bridge is built yet: no class overrides its queue, every order is 0.

int32_t GetTypeAwakeQueue(const TypeRecord*)
{
    return 16;
}

int32_t GetExecutionOrder(int32_t, const TypeRecord*)
{
    return 0;
}

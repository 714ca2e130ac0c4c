#include "Runtime/Objects/Scenes/SceneBundleHooks.h"

namespace
{
    const SceneBundleHooks* s_Hooks = nullptr;
}

void SetSceneBundleHooks(const SceneBundleHooks* hooks)
{
    __atomic_store_n(&s_Hooks, hooks, __ATOMIC_RELEASE);
}

const SceneBundleHooks* GetSceneBundleHooks()
{
    return __atomic_load_n(&s_Hooks, __ATOMIC_ACQUIRE);
}

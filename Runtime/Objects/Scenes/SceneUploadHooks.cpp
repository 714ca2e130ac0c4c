#include "Runtime/Objects/Scenes/SceneUploadHooks.h"

namespace
{
    constinit const SceneUploadHooks* s_Hooks = nullptr;
}

void SetSceneUploadHooks(const SceneUploadHooks* hooks)
{
    __atomic_store_n(&s_Hooks, hooks, __ATOMIC_RELEASE);
}

const SceneUploadHooks* GetSceneUploadHooks()
{
    return __atomic_load_n(&s_Hooks, __ATOMIC_ACQUIRE);
}

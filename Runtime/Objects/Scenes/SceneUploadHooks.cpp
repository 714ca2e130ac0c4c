#include "Runtime/Objects/Scenes/SceneUploadHooks.h"

namespace
{
    constinit const SceneUploadHooks* s_SceneUploadHooks = nullptr;
}

void SetSceneUploadHooks(const SceneUploadHooks* hooks)
{
    __atomic_store_n(&s_SceneUploadHooks, hooks, __ATOMIC_RELEASE);
}

const SceneUploadHooks* GetSceneUploadHooks()
{
    return __atomic_load_n(&s_SceneUploadHooks, __ATOMIC_ACQUIRE);
}

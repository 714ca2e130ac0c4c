#pragma once
// [SECTION] MorvaEngine.SceneManagement.Scene: the engine's identity of a loaded scene, one
// int32 handle (the engine passes scenes as that int32).

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine::SceneManagement
{
    struct Scene
    {
        QUORAX_STRUCT(Scene, "MorvaEngine.SceneManagement", "Scene")
        int32_t m_Handle;

        int32_t get_handle() const { return m_Handle; }
        int32_t GetHashCode() const { return m_Handle; }
        // Only a boxed Scene with the same handle; null or any other type is unequal.
        bool Equals(Ref<System::Object> other) const;
    };
    static_assert(sizeof(Scene) == 4);
}

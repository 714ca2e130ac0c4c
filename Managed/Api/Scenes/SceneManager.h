#pragma once
// [SECTION] MorvaEngine.SceneManagement.SceneManager, as far as Application needs it yet: the
// load and unload of a scene by name.

#include "Managed/Api/ApiCommon.h"

namespace MorvaEngine
{
    class AsyncOperation;
}

namespace MorvaEngine::SceneManagement
{
    enum class LoadSceneMode : int32_t
    {
        Single = 0,
        Additive = 1,
    };
    QUORAX_ENUM(LoadSceneMode, "MorvaEngine.SceneManagement", "LoadSceneMode")

    class SceneManager final : public System::Object
    {
        QUORAX_CLASS(SceneManager, "MorvaEngine.SceneManagement", "SceneManager", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        // By name (build index -1), additive for mode 1, not forced to end in the next frame;
        // null when the engine started no load.
        static Ref<AsyncOperation> LoadSceneAsync(Ref<System::String> sceneName, LoadSceneMode mode);
        // By name, at once; the engine raises for a scene that is not loaded.
        static bool UnloadScene(Ref<System::String> sceneName);

        static Ref<AsyncOperation> LoadSceneAsyncNameIndexInternal(Ref<System::String> sceneName, int32_t sceneBuildIndex, bool isAdditive,
                                                                   bool mustCompleteNextFrame);
        static Ref<AsyncOperation> UnloadSceneNameIndexInternal(Ref<System::String> sceneName, int32_t sceneBuildIndex, bool immediately,
                                                                bool& outSuccess);
    };
}

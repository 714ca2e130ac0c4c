#pragma once
// [SECTION] MorvaEngine.SceneManagement.SceneManager: the load and unload of a scene by name,
// and the three scene events the engine raises by name. Nothing in the program subscribes to
// the events' slots, so they stay null unless set through reflection.

#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/Api/Scenes/Scene.h"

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
        // By name (build index -1), additive for mode 1 (any other value loads alone), not
        // forced to end in the next frame; null when the engine started no load.
        static Ref<AsyncOperation> LoadSceneAsync(Ref<System::String> sceneName, LoadSceneMode mode);
        // By name, at once; the engine raises for a scene that is not loaded.
        static bool UnloadScene(Ref<System::String> sceneName);

        // Called by the engine by name; each invokes its slot when it is set.
        static void Internal_SceneLoaded(Scene scene, LoadSceneMode mode);
        static void Internal_SceneUnloaded(Scene scene);
        static void Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene);

    private:
        static Ref<AsyncOperation> LoadSceneAsyncNameIndexInternal(Ref<System::String> sceneName, int32_t sceneBuildIndex, bool isAdditive,
                                                                   bool mustCompleteNextFrame);
        static Ref<AsyncOperation> UnloadSceneNameIndexInternal(Ref<System::String> sceneName, int32_t sceneBuildIndex, bool immediately,
                                                                bool& outSuccess);

        static inline Ref<Events::MorvaAction<Scene, LoadSceneMode>> sceneLoaded;
        static inline Ref<Events::MorvaAction<Scene>> sceneUnloaded;
        static inline Ref<Events::MorvaAction<Scene, Scene>> activeSceneChanged;
    };
}

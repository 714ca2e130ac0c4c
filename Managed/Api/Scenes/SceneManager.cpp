#include "Managed/Api/Scenes/SceneManager.h"

#include "Managed/Api/Core/AsyncOperation.h"

namespace MorvaEngine::SceneManagement
{
    Ref<AsyncOperation> SceneManager::LoadSceneAsync(Ref<System::String> sceneName, LoadSceneMode mode)
    {
        return LoadSceneAsyncNameIndexInternal(sceneName, -1, mode == LoadSceneMode::Additive, false);
    }

    bool SceneManager::UnloadScene(Ref<System::String> sceneName)
    {
        bool success = false;
        UnloadSceneNameIndexInternal(sceneName, -1, true, success);
        return success;
    }

    Ref<AsyncOperation> SceneManager::LoadSceneAsyncNameIndexInternal(Ref<System::String> sceneName, int32_t sceneBuildIndex, bool isAdditive,
                                                                      bool mustCompleteNextFrame)
    {
        return Ref<AsyncOperation>::FromObject(
            QUORAX_ICALL("MorvaEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,System.Boolean,"
                         "System.Boolean)",
                         QuoraxObject* (*)(QuoraxObject*, int32_t, bool, bool))(sceneName.GetObject(), sceneBuildIndex, isAdditive,
                                                                                 mustCompleteNextFrame));
    }

    Ref<AsyncOperation> SceneManager::UnloadSceneNameIndexInternal(Ref<System::String> sceneName, int32_t sceneBuildIndex, bool immediately,
                                                                   bool& outSuccess)
    {
        return Ref<AsyncOperation>::FromObject(
            QUORAX_ICALL("MorvaEngine.SceneManagement.SceneManager::UnloadSceneNameIndexInternal(System.String,System.Int32,System.Boolean,"
                         "System.Boolean&)",
                         QuoraxObject* (*)(QuoraxObject*, int32_t, bool, bool*))(sceneName.GetObject(), sceneBuildIndex, immediately,
                                                                                  &outSuccess));
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::SceneManagement::LoadSceneMode, MorvaEngine::kImage);

QUORAX_REGISTER(MorvaEngine::SceneManagement::SceneManager, MorvaEngine::kImage)
{
    QUORAX_METHOD(LoadSceneAsync);
    QUORAX_METHOD(UnloadScene);
    QUORAX_METHOD(LoadSceneAsyncNameIndexInternal, QUORAX_PRIVATE);
    QUORAX_METHOD(UnloadSceneNameIndexInternal, QUORAX_PRIVATE);
}

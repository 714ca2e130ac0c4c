/*
 * Carries scene loads and unloads to the engine and brings its scene notifications back to script
 * delegates. The public methods reduce their arguments to the form of two private internal calls,
 * which take a scene by name or by build index. In the other direction, each Internal_ method
 * reads one static delegate slot and invokes it if it is set. Scene equality and the registrations
 * that expose these members by name are here too.
 */
#include "Managed/Api/Scenes/SceneManager.h"

#include "Managed/Api/Core/AsyncOperation.h"

namespace MorvaEngine::SceneManagement
{
    Ref<AsyncOperation> SceneManager::LoadSceneAsync(Ref<System::String> sceneName, LoadSceneMode mode)
    {
        // The operation is handed on as the engine returned it, so a null reaches the caller and
        // must be tested there.
        return LoadSceneAsyncNameIndexInternal(sceneName, -1, mode == LoadSceneMode::Additive, false);
    }

    bool SceneManager::UnloadScene(Ref<System::String> sceneName)
    {
        // Starting at false gives a defined answer even if the engine leaves the flag unwritten.
        bool success = false;
        // The returned operation is dropped: with immediately set to true, the result is taken
        // from the flag alone.
        UnloadSceneNameIndexInternal(sceneName, -1, true, success);
        return success;
    }

    bool Scene::Equals(Ref<System::Object> other) const
    {
        // The order of the tests matters: null before the class is read, and the exact class
        // before the unboxing, which reads the bytes as a Scene. A boxed int32 of 7 is therefore
        // unequal to a Scene with handle 7, while two Scenes with handle 7 are equal and share the
        // hash code 7.
        QuoraxObject* object = other.GetObject();
        if (object == nullptr || object->QuoraxGetClass() != ClassOf<Scene>())
            return false;
        return static_cast<const Scene*>(QuoraxObjectUnbox(object))->m_Handle == m_Handle;
    }

    void SceneManager::Internal_SceneLoaded(Scene scene, LoadSceneMode mode)
    {
        // The local reference keeps this delegate for the whole call, even if a handler replaces
        // the slot meanwhile.
        Ref<Events::MorvaAction<Scene, LoadSceneMode>> handler = sceneLoaded;
        if (handler.Get() != nullptr)
            handler->Invoke(scene, mode);
    }

    void SceneManager::Internal_SceneUnloaded(Scene scene)
    {
        Ref<Events::MorvaAction<Scene>> handler = sceneUnloaded;
        if (handler.Get() != nullptr)
            handler->Invoke(scene);
    }

    void SceneManager::Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene)
    {
        Ref<Events::MorvaAction<Scene, Scene>> handler = activeSceneChanged;
        if (handler.Get() != nullptr)
            handler->Invoke(previousActiveScene, newActiveScene);
    }

    Ref<AsyncOperation> SceneManager::LoadSceneAsyncNameIndexInternal(Ref<System::String> sceneName, int32_t sceneBuildIndex, bool isAdditive,
                                                                      bool mustCompleteNextFrame)
    {
        // The text names the call and its parameter types; the function pointer type must follow
        // it in order and width, with String as an object pointer, Int32 as int32_t and Boolean as
        // bool.
        return Ref<AsyncOperation>::FromObject(
            QUORAX_ICALL("MorvaEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,System.Boolean,"
                         "System.Boolean)",
                         QuoraxObject* (*)(QuoraxObject*, int32_t, bool, bool))(sceneName.GetObject(), sceneBuildIndex, isAdditive,
                                                                                 mustCompleteNextFrame));
    }

    Ref<AsyncOperation> SceneManager::UnloadSceneNameIndexInternal(Ref<System::String> sceneName, int32_t sceneBuildIndex, bool immediately,
                                                                   bool& outSuccess)
    {
        // System.Boolean& becomes a bool pointer, so the engine writes directly into the variable
        // that UnloadScene returns.
        return Ref<AsyncOperation>::FromObject(
            QUORAX_ICALL("MorvaEngine.SceneManagement.SceneManager::UnloadSceneNameIndexInternal(System.String,System.Int32,System.Boolean,"
                         "System.Boolean&)",
                         QuoraxObject* (*)(QuoraxObject*, int32_t, bool, bool*))(sceneName.GetObject(), sceneBuildIndex, immediately,
                                                                                  &outSuccess));
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::SceneManagement::LoadSceneMode, MorvaEngine::kImage);

QUORAX_REGISTER(MorvaEngine::SceneManagement::Scene, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Handle, QUORAX_PRIVATE);
    QUORAX_METHOD(get_handle);
    QUORAX_METHOD(GetHashCode);
    QUORAX_METHOD(Equals);
}

QUORAX_REGISTER(MorvaEngine::SceneManagement::SceneManager, MorvaEngine::kImage)
{
    // Registering the slots is what lets reflection fill them; the methods above only read them.
    QUORAX_FIELD(sceneLoaded, QUORAX_PRIVATE);
    QUORAX_FIELD(sceneUnloaded, QUORAX_PRIVATE);
    QUORAX_FIELD(activeSceneChanged, QUORAX_PRIVATE);
    QUORAX_METHOD(LoadSceneAsync);
    QUORAX_METHOD(UnloadScene);
    QUORAX_METHOD(LoadSceneAsyncNameIndexInternal, QUORAX_PRIVATE);
    QUORAX_METHOD(UnloadSceneNameIndexInternal, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_SceneLoaded, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_SceneUnloaded, QUORAX_PRIVATE);
    QUORAX_METHOD(Internal_ActiveSceneChanged, QUORAX_PRIVATE);
}

/*
 * Starts scene loads and unloads for script and wraps the pending work as an AsyncOperation. Loads
 * go straight to the scene manager, while unloads first find the loaded scene through
 * FindSceneToUnload and then run at once or as an operation.
 */
#include "Runtime/Objects/ScriptBindings/SceneManagerBindings.h"

#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/Scenes/LoadSceneOperation.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Objects/Scenes/UnloadSceneOperation.h"
#include "Runtime/Scripting/ManagedWrappers.h"

namespace
{
    // Any index other than -1 wins and the name is ignored. Otherwise Level1 is matched as a scene
    // name, while Levels/Level1 contains a slash and is expanded to a scene path first.
    MorvaScene* FindSceneToUnload(RuntimeSceneManager& scenes, ScriptingStringPtr sceneName, int32_t sceneBuildIndex)
    {
        if (sceneBuildIndex != -1)
            return scenes.FindSceneByBuildIndex(sceneBuildIndex);
        const core::string name = ScriptingStringToCore(sceneName);
        if (name.find('/') == core::string::npos)
            return scenes.FindSceneByName(name);
        return scenes.FindSceneByPath(GetScenePathFromName(name));
    }
}

namespace SceneManagerBindings
{
    // Name and index are both passed on; choosing between them is left to the scene manager.
    ScriptingObjectPtr LoadSceneAsyncNameIndexInternal(ScriptingStringPtr sceneName, int32_t sceneBuildIndex,
                                                       ScriptingBool isAdditive, ScriptingBool mustCompleteNextFrame)
    {
        const core::string name = ScriptingStringToCore(sceneName);
        const int32_t mode = ScriptingBoolToNative(isAdditive) ? kSceneLoadAdditive : kSceneLoadSingle;
        LoadSceneOperation* operation =
            GetSceneManager().LoadSceneByNameOrIndex(name, sceneBuildIndex, mode, ScriptingBoolToNative(mustCompleteNextFrame));
        return ScriptingAsyncOperationNew(operation);
    }

    // Each normal return has written *outSuccess; the two raises here happen before it is touched.
    ScriptingObjectPtr UnloadSceneNameIndexInternal(ScriptingStringPtr sceneName, int32_t sceneBuildIndex,
                                                    ScriptingBool immediately, bool* outSuccess)
    {
        const bool now = ScriptingBoolToNative(immediately);
        // Checked before the scene is looked up, so a refused call changes nothing. Only the
        // immediate form is barred during these callbacks; the asynchronous one passes.
        if (now && (GetCallbackRestrictionFlags() & kCallbackRestrictionPhysicsAndAnimationEvents) != 0)
            RaiseInvalidOperationException(
                "Scene cannot be unloaded synchronous during physics callbacks, use UnloadSceneAsync(...)");
        RuntimeSceneManager& scenes = GetSceneManager();
        MorvaScene* scene = FindSceneToUnload(scenes, sceneName, sceneBuildIndex);
        if (scene == nullptr)
            RaiseArgumentException("Scene to unload is invalid");
        if (now)
        {
            *outSuccess = scenes.UnloadSceneNow(scene);
            return nullptr;
        }
        *outSuccess = false;
        // No operation means the unload was not started, and *outSuccess keeps the false written
        // above.
        UnloadSceneOperation* operation = scenes.BeginUnloadScene(scene);
        if (operation == nullptr)
            return nullptr;
        ScriptingObjectPtr wrapper = ScriptingAsyncOperationNew(operation);
        *outSuccess = wrapper != nullptr;
        return wrapper;
    }
}

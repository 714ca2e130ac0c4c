#pragma once
// Internal calls of MorvaEngine.SceneManagement.SceneManager: loading and unloading scenes.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace SceneManagerBindings
{
    // A new AsyncOperation for the load, or null when the scene manager refused it.
    ScriptingObjectPtr LoadSceneAsyncNameIndexInternal(ScriptingStringPtr sceneName, int32_t sceneBuildIndex,
                                                       ScriptingBool isAdditive, ScriptingBool mustCompleteNextFrame);
    // Build index -1 looks the scene up by name (a text with "/" as an asset path).
    // Immediately: *outSuccess is the unload's result and null is answered; otherwise an
    // AsyncOperation for the unload, or null (and false) when none was started. The out
    // boolean is the managed one-byte bool.
    ScriptingObjectPtr UnloadSceneNameIndexInternal(ScriptingStringPtr sceneName, int32_t sceneBuildIndex,
                                                    ScriptingBool immediately, bool* outSuccess);
}

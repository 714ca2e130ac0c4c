#pragma once
// Internal calls of MorvaEngine.Application, and the forwarder
// that hands engine log entries to Application.CallLogCallback.
#include <stdint.h>

#include "Runtime/Core/Utilities/CoreStringFwd.h"
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace ApplicationBindings
{
    void Quit();
    ScriptingBool get_isPlaying();
    ScriptingBool get_isEditor();
    int32_t get_platform();
    ScriptingBool get_runInBackground();
    ScriptingStringPtr get_dataPath();
    ScriptingStringPtr get_streamingAssetsPath();
    ScriptingStringPtr get_persistentDataPath();
    ScriptingStringPtr get_morvaVersion();
    // Hands the text, unchanged, to the system's URL opener; the outcome is not reported.
    void OpenURL(ScriptingStringPtr url);
    // The player's screenshot request for the next rendered frame (null is ""); dropped
    // without a player.
    void CaptureScreenshot(ScriptingStringPtr fileName, int32_t superSize);
    int32_t get_targetFrameRate();
    void set_targetFrameRate(int32_t value);
    // True registers the log forwarder once in the engine's log callbacks; false removes it.
    void SetLogCallbackDefined(ScriptingBool defined);

    // The forwarder itself: nothing without a scripting manager or on a thread the managed
    // runtime does not know. The logger drops what is logged while its callbacks run, so a
    // throwing managed callback never reaches it again.
    void ForwardLogToManaged(const core::string& message, const core::string& stackTrace, int logType, bool isMainThread);
}

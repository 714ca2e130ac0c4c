#include "Runtime/Core/ScriptBindings/ApplicationBindings.h"

#include "Platform/Host/HostURLOpener.h"
#include "Runtime/Core/Managers/DataFolders.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/PlatformFacts.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace ApplicationBindings
{
    void Quit() { GetInputManager().RequestQuit(); }
    ScriptingBool get_isPlaying() { return ScriptingBoolFromNative(IsWorldPlaying()); }
    ScriptingBool get_isEditor() { return ScriptingBoolFromNative(false); }
    int32_t get_platform() { return GetRuntimePlatform(); }

    ScriptingBool get_runInBackground()
    {
        const PlayerSettings* settings = GetPlayerSettingsIfExists();
        return ScriptingBoolFromNative(settings != nullptr && settings->runInBackground);
    }

    ScriptingStringPtr get_dataPath() { return ScriptingStringNew(GetDataFolder().c_str()); }
    ScriptingStringPtr get_streamingAssetsPath() { return ScriptingStringNew(GetStreamingAssetsFolder().c_str()); }
    ScriptingStringPtr get_persistentDataPath() { return ScriptingStringNew(GetPersistentDataFolder().c_str()); }
    ScriptingStringPtr get_morvaVersion() { return ScriptingStringNew(kEngineReleaseString); }
    void OpenURL(ScriptingStringPtr url)
    {
        ScriptingStringArgument text(url);
        host::OpenURLWithSystem(text.c_str());
    }
    void CaptureScreenshot(ScriptingStringPtr fileName, int32_t superSize)
    {
        ScriptingStringArgument name(fileName);
        if (ScreenshotRequestFunction request = GetScreenshotRequestFunction())
            request(name.c_str(), superSize);
    }
    int32_t get_targetFrameRate() { return GetTargetFrameRate(); }
    void set_targetFrameRate(int32_t value) { SetTargetFrameRate(value); }

    void SetLogCallbackDefined(ScriptingBool defined)
    {
        auto& callbacks = GetEngineCallbacks().logCallbacks;
        if (ScriptingBoolToNative(defined))
        {
            if (!callbacks.IsRegistered(&ForwardLogToManaged))
                callbacks.Register(&ForwardLogToManaged);
        }
        else if (callbacks.IsRegistered(&ForwardLogToManaged))
            callbacks.Unregister(&ForwardLogToManaged);
    }

    void ForwardLogToManaged(const core::string& message, const core::string& stackTrace, int logType, bool isMainThread)
    {
        if (GetManagedManagerIfExists() == nullptr || !ScriptingThreadIsAttached())
            return;
        // Only the main thread may build the table; other threads use it once it exists.
        const CoreManagedClassLookup* lookup =
            CurrentThreadIsMainThread() ? GetCoreManagedClassLookup() : GetCoreManagedClassLookupIfBuilt();
        if (lookup == nullptr || lookup->application_CallLogCallback.IsNull())
            return;
        ScriptingInvocation invocation(lookup->application_CallLogCallback);
        invocation.AddString(message.c_str());
        invocation.AddString(stackTrace.c_str());
        invocation.AddInt(logType);
        invocation.AddBoolean(isMainThread);
        invocation.Invoke();
    }
}

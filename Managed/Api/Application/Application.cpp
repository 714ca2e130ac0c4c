/*
 * Forwards the static Application calls to the engine through internal calls, each named by its
 * full managed signature, and carries log entries and memory warnings back to managed delegates.
 * Strings cross as raw object pointers and come back wrapped in a Ref. The two scene calls go
 * through SceneManager instead. The two log events are the state shared between threads:
 * subscribing fills one and then switches the engine's hook on, and CallLogCallback reads them for
 * each entry. The blocks at the end register the types and their members under kImage.
 */
#include "Managed/Api/Application/Application.h"

#include "Managed/Api/Core/AsyncOperation.h"
#include "Managed/Api/Scenes/SceneManager.h"

namespace MorvaEngine
{
    namespace
    {
        using StringGetter = QuoraxString* (*)();

        // Wraps the pointer as it comes, with no test, so a null result from the engine reaches
        // the caller of a path or version getter as a null Ref.
        Ref<System::String> Text(QuoraxString* text) { return Ref<System::String>(text); }
    }

    // [SECTION] The player
    void Application::Quit() { QUORAX_ICALL("MorvaEngine.Application::Quit()", void (*)())(); }
    bool Application::get_isPlaying() { return QUORAX_ICALL("MorvaEngine.Application::get_isPlaying()", bool (*)())(); }
    bool Application::get_isEditor() { return QUORAX_ICALL("MorvaEngine.Application::get_isEditor()", bool (*)())(); }

    RuntimePlatform Application::get_platform()
    {
        // The compiler cannot compare the signature text with the function-pointer type, so the
        // two must be changed together. The result needs no conversion because RuntimePlatform is
        // declared over int32_t.
        return QUORAX_ICALL("MorvaEngine.Application::get_platform()", RuntimePlatform (*)())();
    }

    void Application::CaptureScreenshot(Ref<System::String> filename, int32_t superSize)
    {
        // Both arguments go on unchanged; the clamp of the size factor is not done on this side of
        // the call.
        QUORAX_ICALL("MorvaEngine.Application::CaptureScreenshot(System.String,System.Int32)", void (*)(QuoraxObject*, int32_t))(
            filename.GetObject(), superSize);
    }

    bool Application::get_runInBackground()
    {
        return QUORAX_ICALL("MorvaEngine.Application::get_runInBackground()", bool (*)())();
    }

    Ref<System::String> Application::get_dataPath()
    {
        return Text(QUORAX_ICALL("MorvaEngine.Application::get_dataPath()", StringGetter)());
    }

    Ref<System::String> Application::get_streamingAssetsPath()
    {
        return Text(QUORAX_ICALL("MorvaEngine.Application::get_streamingAssetsPath()", StringGetter)());
    }

    Ref<System::String> Application::get_persistentDataPath()
    {
        return Text(QUORAX_ICALL("MorvaEngine.Application::get_persistentDataPath()", StringGetter)());
    }

    Ref<System::String> Application::get_morvaVersion()
    {
        return Text(QUORAX_ICALL("MorvaEngine.Application::get_morvaVersion()", StringGetter)());
    }

    void Application::OpenURL(Ref<System::String> url)
    {
        QUORAX_ICALL("MorvaEngine.Application::OpenURL(System.String)", void (*)(QuoraxObject*))(url.GetObject());
    }

    int32_t Application::get_targetFrameRate()
    {
        return QUORAX_ICALL("MorvaEngine.Application::get_targetFrameRate()", int32_t (*)())();
    }

    void Application::set_targetFrameRate(int32_t value)
    {
        QUORAX_ICALL("MorvaEngine.Application::set_targetFrameRate(System.Int32)", void (*)(int32_t))(value);
    }

    // [SECTION] Scenes by name
    Ref<AsyncOperation> Application::LoadSceneAdditiveAsync(Ref<System::String> levelName)
    {
        // Fixing the mode to Additive is all this adds. The name is not checked here, and the
        // operation handed back is the one SceneManager returns.
        return SceneManagement::SceneManager::LoadSceneAsync(levelName, SceneManagement::LoadSceneMode::Additive);
    }

    bool Application::UnloadScene(Ref<System::String> sceneName) { return SceneManagement::SceneManager::UnloadScene(sceneName); }

    // [SECTION] Log and low-memory callbacks
    void Application::add_logMessageReceived(Ref<LogCallback> value)
    {
        // Stored before the hook is switched on. In the reverse order, an entry logged between the
        // two steps would reach CallLogCallback, find no handler and be lost.
        s_LogCallbackHandler.Add(value);
        // Sent on every subscription, without asking whether the hook is on already.
        SetLogCallbackDefined(true);
    }

    // Leaves the hook alone because both events share it: switching it off here would also silence
    // the any-thread handlers.
    void Application::remove_logMessageReceived(Ref<LogCallback> value) { s_LogCallbackHandler.Remove(value); }

    void Application::add_logMessageAnyThread(Ref<LogCallback> value)
    {
        s_LogCallbackHandlerAnyThread.Add(value);
        SetLogCallbackDefined(true);
    }

    void Application::remove_logMessageAnyThread(Ref<LogCallback> value) { s_LogCallbackHandlerAnyThread.Remove(value); }

    void Application::SetLogCallbackDefined(bool defined)
    {
        QUORAX_ICALL("MorvaEngine.Application::SetLogCallbackDefined(System.Boolean)", void (*)(bool))(defined);
    }

    void Application::CallLogCallback(Ref<System::String> logString, Ref<System::String> stackTrace, LogType type, bool invokedOnMainThread)
    {
        // An entry from a worker thread arrives with false and skips this block, so just the
        // any-thread handler sees it. A main-thread entry goes to both, this one first.
        if (invokedOnMainThread)
        {
            // The local keeps the delegate that was tested. Reading the event a second time for
            // Invoke could find null if another thread unsubscribed in between. A handler removed
            // at that moment may therefore still get this entry.
            Ref<LogCallback> handler = s_LogCallbackHandler.Get();
            if (handler.Get() != nullptr)
                handler->Invoke(logString, stackTrace, type);
        }
        // Reached for entries of either kind, but not if an exception leaves the first Invoke.
        Ref<LogCallback> anyThread = s_LogCallbackHandlerAnyThread.Get();
        if (anyThread.Get() != nullptr)
            anyThread->Invoke(logString, stackTrace, type);
    }

    void Application::CallLowMemory()
    {
        // The same read-once pattern as in CallLogCallback; with no handler the warning ends here.
        Ref<LowMemoryCallback> callback = lowMemory;
        if (callback.Get() != nullptr)
            callback->Invoke();
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::RuntimePlatform, MorvaEngine::kImage);

QUORAX_REGISTER(MorvaEngine::Application::LogCallback, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(MorvaEngine::Application::LowMemoryCallback, MorvaEngine::kImage)
{
    QUORAX_METHOD(Invoke);
}

QUORAX_REGISTER(MorvaEngine::Application, MorvaEngine::kImage)
{
    QUORAX_FIELD(lowMemory, QUORAX_PRIVATE);
    QUORAX_FIELD(s_LogCallbackHandler, QUORAX_PRIVATE);
    QUORAX_FIELD(s_LogCallbackHandlerAnyThread, QUORAX_PRIVATE);
    QUORAX_METHOD(Quit);
    QUORAX_METHOD(get_isPlaying);
    QUORAX_METHOD(get_isEditor);
    QUORAX_METHOD(get_platform);
    QUORAX_METHOD(CaptureScreenshot);
    QUORAX_METHOD(get_runInBackground);
    QUORAX_METHOD(get_dataPath);
    QUORAX_METHOD(get_streamingAssetsPath);
    QUORAX_METHOD(get_persistentDataPath);
    QUORAX_METHOD(get_morvaVersion);
    QUORAX_METHOD(OpenURL);
    QUORAX_METHOD(get_targetFrameRate);
    QUORAX_METHOD(set_targetFrameRate);
    QUORAX_METHOD(LoadSceneAdditiveAsync);
    QUORAX_METHOD(UnloadScene);
    QUORAX_METHOD(add_logMessageReceived);
    QUORAX_METHOD(remove_logMessageReceived);
    QUORAX_METHOD(add_logMessageAnyThread);
    QUORAX_METHOD(remove_logMessageAnyThread);
    // This method and the two below are public in the C++ class but registered as private, so the
    // managed view of Application differs from the C++ one.
    QUORAX_METHOD(SetLogCallbackDefined, QUORAX_PRIVATE);
    QUORAX_METHOD(CallLogCallback, QUORAX_PRIVATE);
    QUORAX_METHOD(CallLowMemory, QUORAX_PRIVATE);
    // Ties each delegate type to its enclosing class, in addition to the type's own registration
    // block above.
    QUORAX_NESTED(MorvaEngine::Application::LogCallback);
    QUORAX_NESTED(MorvaEngine::Application::LowMemoryCallback);
}

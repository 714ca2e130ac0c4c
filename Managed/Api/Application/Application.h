#pragma once
// [SECTION] MorvaEngine.Application: the facts and controls of the running player, the scene
// load and unload by name, and the two callbacks the engine raises into managed code.
//   - Log delivery: while the engine's hook is registered (SetLogCallbackDefined), every log
//     entry of an attached thread reaches CallLogCallback on that thread; it hands the entry
//     to the main-thread handler (only for main-thread entries) and then to the any-thread
//     handler. Subscribing to either handler registers the hook; unsubscribing the last
//     handler leaves it (entries then end here).
//   - Subscription is a compare-and-exchange loop: safe against concurrent subscribing and
//     logging, so no handler is lost.
//   - The low-memory handler has no setter: the engine-facing method finds it null.

#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    class AsyncOperation;

    enum class RuntimePlatform : int32_t
    {
        IPhonePlayer = 8,  // this player
    };
    QUORAX_ENUM(RuntimePlatform, "MorvaEngine", "RuntimePlatform")

    class Application final : public System::Object
    {
        QUORAX_CLASS(Application, "MorvaEngine", "Application", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)

        // (message, stack trace, log type).
        class LogCallback final : public System::MulticastDelegate,
                                  public quorax::DelegateType<LogCallback, void(Ref<System::String>, Ref<System::String>, LogType)>
        {
            QUORAX_CLASS(LogCallback, "MorvaEngine", "LogCallback", System::MulticastDelegate)
        };

        class LowMemoryCallback final : public System::MulticastDelegate, public quorax::DelegateType<LowMemoryCallback, void()>
        {
            QUORAX_CLASS(LowMemoryCallback, "MorvaEngine", "LowMemoryCallback", System::MulticastDelegate)
        };

        // [SECTION] The player
        static void Quit();  // the player ends after the current frame
        static bool get_isPlaying();
        static bool get_isEditor();  // false in the player
        static RuntimePlatform get_platform();
        // The file joins the documents folder; the size factor is clamped to 0..16.
        static void CaptureScreenshot(Ref<System::String> filename, int32_t superSize);
        static bool get_runInBackground();
        static Ref<System::String> get_dataPath();
        static Ref<System::String> get_streamingAssetsPath();
        static Ref<System::String> get_persistentDataPath();
        static Ref<System::String> get_morvaVersion();
        static void OpenURL(Ref<System::String> url);
        static int32_t get_targetFrameRate();
        static void set_targetFrameRate(int32_t value);

        // [SECTION] Scenes by name
        static Ref<AsyncOperation> LoadSceneAdditiveAsync(Ref<System::String> levelName);
        static bool UnloadScene(Ref<System::String> sceneName);

        // [SECTION] Log and low-memory callbacks
        static void add_logMessageReceived(Ref<LogCallback> value);
        static void remove_logMessageReceived(Ref<LogCallback> value);
        static void add_logMessageAnyThread(Ref<LogCallback> value);
        static void remove_logMessageAnyThread(Ref<LogCallback> value);
        static void SetLogCallbackDefined(bool defined);
        // Called by the engine, on the thread that logged.
        static void CallLogCallback(Ref<System::String> logString, Ref<System::String> stackTrace, LogType type, bool invokedOnMainThread);
        // Called by the engine on the main thread when the system reports a memory warning.
        static void CallLowMemory();

    private:
        static inline Ref<LowMemoryCallback> lowMemory;
        static inline quorax::Event<LogCallback> s_LogCallbackHandler;
        static inline quorax::Event<LogCallback> s_LogCallbackHandlerAnyThread;
    };
}

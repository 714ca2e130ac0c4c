#pragma once
// [SECTION] StartupForm: the launch scene's start-up screen.
//   - Start (the first form only): becomes the instance, installs its launch handler in
//     element 0 of AppMain's ActionsA, hides the second field and places the root's
//     main prefab under the UI root.
//   - HandleLaunchEvent: 0 logs the message; 1 asks requestHandler (1 without one); 3, with
//     hand-over mode 1, the loader ready and the handler still installed, hides the start-up
//     panel and cover, opens the first screen and clears element 0 (the hand-over runs
//     once); 14 reports progress; others answer 0.
//   - ApplyLaunchSettings: reads the five fields (FormatException for a number field that
//     is no integer, before anything is applied or saved), hands them to the asset loader's
//     Configure (flag 2, n1 as the mode, n2 as the log level, the text as the base path,
//     flag 1 as the resource-loader flag) and saves them joined by kSeparator under the
//     persistent data path.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine::UI
{
    class InputField;
}

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    // (argument 1, argument 2) -> result.
    class LaunchRequestHandler final : public System::MulticastDelegate,
                                       public quorax::DelegateType<LaunchRequestHandler, int32_t(Ref<System::Object>, Ref<System::Object>)>
    {
        QUORAX_CLASS(LaunchRequestHandler, "", "LaunchRequestHandler", System::MulticastDelegate)
    };

    class StartupForm : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(StartupForm, "", "StartupForm", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        static constexpr const char* kSeparator = "|";
        static constexpr const char* kSettingsFile = "/launch_settings.txt";
        static constexpr const char* kLaunchTag = "startup";
        // The first screen opens as the build's scene of its name ("Start").
        static constexpr const char* kOpenPrefix = "";
        static constexpr const char* kOpenSuffix = "";
        static constexpr const char* kLoadedText = "loaded";
        static constexpr const char* kUpdatedText = "updated";

        StartupForm();
        void Start();
        void ApplyLaunchSettings();
        int32_t HandleLaunchEvent(int32_t code, Ref<System::Object> a, Ref<System::Object> b);
        static void LogLaunchMessage(StringRef text, bool isError);
        static Ref<StartupForm> get_Instance();

        int32_t handOverMode;
        Ref<MorvaEngine::UI::InputField> flagField1;
        Ref<MorvaEngine::UI::InputField> numberField1;
        Ref<MorvaEngine::UI::InputField> numberField2;
        Ref<MorvaEngine::UI::InputField> textField;
        Ref<MorvaEngine::UI::InputField> flagField2;
        Ref<LaunchRequestHandler> requestHandler;

        static inline Ref<StartupForm> Instance;
        static inline Ref<System::Action<Ref<System::Object>, float>> progressListener;

        // The asset loader's callback after its own handling of a loader event: the form adds
        // nothing there (its launch events come through AppMain's ActionsA), so it answers
        // not handled.
        bool OnLoaderEvent(Ref<System::Object>, int32_t, StringRef, bool) { return false; }
    };
}

/*
 * Runs the launch scene from its first frame to the hand-over to the first screen. Start claims
 * the static Instance and puts HandleLaunchEvent into element 0 of AppMain's ActionsA; from then
 * on launch events arrive there as a code with two loosely typed arguments. The hand-over event
 * opens the first screen and empties that element again, which ends the form's part.
 * ApplyLaunchSettings stands apart from this path: it takes the typed settings to the asset loader
 * and to a file.
 */
#include "Game/Common/StartupForm.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AppMain.h"
#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/PanelBase.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    namespace
    {
        bool IsTrueText(Ref<MorvaEngine::UI::InputField> field) { return String::op_Equality(field->get_text(), Text(GameRoot::kFirstScreenName)); }
    }

    StartupForm::StartupForm() : handOverMode(0) {}

    Ref<StartupForm> StartupForm::get_Instance() { return Instance; }

    void StartupForm::Start()
    {
        // Instance is set further down, so a form that starts later leaves here before it can
        // replace the installed handler or place a second main prefab.
        if (Instance.Get() != nullptr)
            return;
        LevelLog::Info(QUORAX_STR("StartupForm: starting"));
        GameUi::get_Instance()->Init();
        BundleManager::launchTag = Text(kLaunchTag);
        Ref<StartupForm> self(this);
        Instance = self;
        Ref<AppMain> app = AppMain::get_Instance();
        // Element 0 is both the route for events and the mark that the hand-over is still to come:
        // HandleLaunchEvent tests it and clears it for code 3.
        if (app.Get() != nullptr)
            app->ActionsA->at(0) = LaunchHandler::Bind<&StartupForm::HandleLaunchEvent>(self);
        LevelLog::Info(QUORAX_STR("StartupForm: launch handler installed"));
        LevelLog::Info(QUORAX_STR("StartupForm: form ready"));
        if (MorvaEngine::Object::op_Implicit(numberField1))
            numberField1->get_gameObject()->SetActive(false);
        Ref<GameRoot> root = GameRoot::get_Instance();
        // Both the root and its uiRoot must be alive, as the prefab is placed under the transform
        // of uiRoot.
        if (MorvaEngine::Object::op_Implicit(root) && MorvaEngine::Object::op_Implicit(root->uiRoot))
            GameUi::InstantiateUnder(root->mainPrefab, root->uiRoot->get_transform());
        LevelLog::Info(QUORAX_STR("StartupForm: main prefab placed"));
    }

    void StartupForm::ApplyLaunchSettings()
    {
        const bool flag1 = IsTrueText(flagField1);
        // The two parses stand before Configure and WriteFile, so a number field that fails to
        // parse leaves the loader and the settings file as they were.
        const int32_t n1 = System::Parse<int32_t>(numberField1->get_text());
        const int32_t n2 = System::Parse<int32_t>(numberField2->get_text());
        const Ref<String> t = textField->get_text();
        const bool flag2 = IsTrueText(flagField2);
        Ref<StartupForm> self(this);
        AssetLoader::Configure(flag2 ? 1 : 0, n1, n2, t, flag1, self, LoaderEventCallback::Bind<&StartupForm::OnLoaderEvent>(self));
        // The file keeps the raw texts in field order, not in Configure's argument order: number
        // fields 2 and 1 with the text "data" give "2|1|data" between the two flag texts.
        Ref<Array<Ref<String>>> texts = Array<Ref<String>>::New(5);
        texts->at(0) = flagField1->get_text();
        texts->at(1) = numberField1->get_text();
        texts->at(2) = numberField2->get_text();
        texts->at(3) = t;
        texts->at(4) = flagField2->get_text();
        // kSettingsFile brings its own leading slash, so plain joining gives a full path.
        BaseFun::WriteFile(String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(kSettingsFile)),
                           String::Join(Text(kSeparator), texts));
    }

    // What a and b hold depends on the code: a message and a boxed bool for 0, the request's own
    // arguments for 1, and a value passed through to the listener for 14.
    int32_t StartupForm::HandleLaunchEvent(int32_t code, Ref<System::Object> a, Ref<System::Object> b)
    {
        switch (code)
        {
        case 0:
            // Without b the message counts as no error; the null test has to come before Unbox.
            LogLaunchMessage(As<String>(a), b.Get() != nullptr && Unbox<bool>(b));
            return 0;
        case 1:
        {
            const int32_t result = requestHandler.Get() != nullptr ? requestHandler->Invoke(a, b) : 1;
            // The request is answered first and logged after, so the log level has no effect on
            // the result; a null a is logged as empty text.
            if (BaseFun::sharedLogLevel > 0)
                LevelLog::Info(String::Concat(QUORAX_STR("StartupForm: request answered "), System::ToString(result), QUORAX_STR(" for "),
                                              a.Get() != nullptr ? a->ToString() : String::Empty()));
            return result;
        }
        case 3:
        {
            Ref<AppMain> app = AppMain::get_Instance();
            // Each failed condition answers 0, the same as a completed hand-over, so the caller
            // can't tell the two apart. With element 0 already cleared, a second code 3 stops here
            // and opens nothing.
            if (handOverMode != 1 || !BundleManager::IsLoaderReady() || app.Get() == nullptr || app->ActionsA->at(0).Get() == nullptr)
                return 0;
            Ref<GameRoot> root = GameRoot::get_Instance();
            if (MorvaEngine::Object::op_Implicit(root))
            {
                if (MorvaEngine::Object::op_Implicit(root->startupPanel))
                    root->startupPanel->SetActive(false);
                if (MorvaEngine::Object::op_Implicit(root->startupCover))
                    root->startupCover->get_gameObject()->SetActive(false);
            }
            // Without a root the constant name stands in, so the hand-over still opens a screen.
            const Ref<String> first = MorvaEngine::Object::op_Implicit(root) ? root->firstScreenName : Text(GameRoot::kFirstScreenName);
            MorvaEngine::Debug::Log(String::Concat(QUORAX_STR("StartupForm: opening "), first));
            PanelRegistry::OpenPath(Text(kOpenPrefix), first, Text(kOpenSuffix), 1);
            // The first screen is the top-level one a switch of scenes closes.
            GameRoot::topScreen = String::Concat(Text(kOpenPrefix), first, Text(kOpenSuffix));
            // Cleared last, after the screen is opened; later events of any code no longer reach
            // this form through element 0.
            app->ActionsA->at(0) = nullptr;
            return 0;
        }
        case 14:
            // The progress figure comes from BundleManager, not from the event; b is ignored.
            if (progressListener.Get() != nullptr)
                progressListener->Invoke(a, BundleManager::downloadProgress);
            return 0;
        default:
            return 0;
        }
    }

    void StartupForm::LogLaunchMessage(StringRef text, bool isError)
    {
        LevelLog::Error(String::Concat(isError ? QUORAX_STR("Launch error: ") : QUORAX_STR("Launch: "), text));
        if (isError)
            return;
        // Whole texts are compared, so a longer message that merely contains "loaded" gets no
        // second line.
        if (String::op_Equality(text, Text(kLoadedText)))
            LevelLog::Info(QUORAX_STR("Launch: the assets are loaded"));
        else if (String::op_Equality(text, Text(kUpdatedText)))
            LevelLog::Info(QUORAX_STR("Launch: the assets are up to date"));
    }
}

QUORAX_REGISTER(game::LaunchRequestHandler, game::kGameImage) {}

QUORAX_REGISTER(game::StartupForm, game::kGameImage)
{
    QUORAX_FIELD(handOverMode);
    QUORAX_FIELD(flagField1);
    QUORAX_FIELD(numberField1);
    QUORAX_FIELD(numberField2);
    QUORAX_FIELD(textField);
    QUORAX_FIELD(flagField2);
    QUORAX_FIELD(requestHandler);
    QUORAX_FIELD(Instance);
    QUORAX_FIELD(progressListener);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(ApplyLaunchSettings);
    QUORAX_METHOD(HandleLaunchEvent);
    QUORAX_METHOD(LogLaunchMessage);
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(OnLoaderEvent);
}

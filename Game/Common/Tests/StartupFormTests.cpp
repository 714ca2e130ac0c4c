// The start-up form: its start (once, the handler installed, the main prefab placed), the
// launch events (the hand-over once, the request answer without a handler, progress), and
// the launch settings (applied and saved in form order, or refused whole for a bad number).
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/AppMain.h"
#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/StartupForm.h"
#include "Game/Common/ConfigLoader.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/RootReset.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/ScreenLoader.h"
#include "Game/UI/ResourceService.h"
#include "Managed/Api/Core/AsyncOperation.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace startup_form_tests
{

using namespace game_test;
using game::StartupForm;

namespace
{
    using Field = MorvaEngine::UI::InputField;
    constexpr const char* kLoadScene =
        "MorvaEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,System.Boolean,System.Boolean)";

    class StartupFormTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            game::ResourceService::IsSetUp = true;  // set up earlier: the form's start only initialises the UI service
            // The first screen has no prefab: it is a scene of the build, whose load answers an operation.
            fake_engine::Recorder().SetObjectResult(kLoadScene, fake_engine::NewOperation(ClassOf<MorvaEngine::AsyncOperation>()));
            s_Writes.clear();
            StartupForm::Instance = nullptr;
            ForgetRootInstance();
            s_App = AddScript<game::AppMain>("App");
            game::AppMain::SetInstance(s_App);
            s_Form = AddScript<StartupForm>("Form");
            s_Form->flagField1 = FieldWith("Flag 1", game::GameRoot::kFirstScreenName);
            s_Form->numberField1 = FieldWith("Number 1", "1");
            s_Form->numberField2 = FieldWith("Number 2", "5");
            s_Form->textField = FieldWith("Text", "night");
            s_Form->flagField2 = FieldWith("Flag 2", "no");
            game::BaseFun::hostHandler = game::HostHandler::Create([](int32_t op, game::ObjectArray args, game::ObjectArray) -> Ref<System::Object> {
                if (op == game::BaseFun::kOpWriteFile)
                    s_Writes.push_back(Utf8(Cast<System::String>(args->at(0))) + "=" + Utf8(Cast<System::String>(args->at(1))));
                return nullptr;
            });
        }
        void TearDown() override
        {
            game::BaseFun::hostHandler = nullptr;
            StartupForm::Instance = nullptr;
            game::BundleManager::loadMode = 0;
            game::BundleManager::logLevel = 0;
            game::BundleManager::offlineMode = true;
            game::BundleManager::useResourceLoader = true;
            game::BundleManager::SharedPackageName = nullptr;
            game::BundleManager::statusCallback = nullptr;
            game::BundleManager::resourceLoader = nullptr;
            game::AssetLoader::ResetForTests();
            game::ConfigLoader::ResetForTests();
            s_Form = nullptr;
            s_App = nullptr;
            ForgetRootInstance();
            game::ResourceService::IsSetUp = false;
            GameTest::TearDown();
        }
        Ref<Field> FieldWith(const char* name, const char* text)
        {
            Ref<Field> field = AddScript<Field>(name);
            field->set_text(Ref<System::String>(QuoraxStringNew(text)));
            return field;
        }
        static inline Ref<StartupForm> s_Form;
        static inline Ref<game::AppMain> s_App;
        static inline std::vector<std::string> s_Writes;
        GameLogCapture m_Log;
    };

    TEST_F(StartupFormTest, StartInstallsTheHandlerOnceAndTwoLoadedEventsHandOverOnce)
    {
        Ref<game::GameRoot> root = AddScript<game::GameRoot>("Root");
        root->startupPanel = Engine().CreateGameObject("Startup panel");
        root->startupCover = AddScript<game::ScreenLoader>("Cover");
        root->Awake();
        s_Form->handOverMode = 1;
        s_Form->Start();
        EXPECT_EQ(StartupForm::Instance.Get(), s_Form.Get());
        ASSERT_NE(game::GameUi::Instance.Get(), nullptr);  // the UI service initialised
        EXPECT_EQ(game::PanelRegistry::Host.Get(), game::GameUi::Instance.Get());
        EXPECT_EQ(Utf8(game::BundleManager::launchTag), StartupForm::kLaunchTag);
        ASSERT_NE(s_App->ActionsA->at(0).Get(), nullptr);
        EXPECT_FALSE(s_Form->numberField1->get_gameObject()->get_activeSelf());
        // A second form does nothing.
        Ref<StartupForm> second = AddScript<StartupForm>("Second form");
        second->Start();
        EXPECT_EQ(StartupForm::Instance.Get(), s_Form.Get());

        EXPECT_EQ(s_App->ActionsA->at(0)->Invoke(3, nullptr, nullptr), 0);
        EXPECT_EQ(s_App->ActionsA->at(0).Get(), nullptr);
        EXPECT_EQ(s_Form->HandleLaunchEvent(3, nullptr, nullptr), 0);
        EXPECT_EQ(RequestedPanels(),
                  (std::vector<std::string>{ std::string(StartupForm::kOpenPrefix) + game::GameRoot::kFirstScreenName + StartupForm::kOpenSuffix }));
        EXPECT_EQ(fake_engine::Recorder().Count(kLoadScene), 1u);
        EXPECT_EQ(fake_engine::Recorder().Last(kLoadScene)->args.rfind(std::string("\"") + game::GameRoot::kFirstScreenName + "\"", 0), 0u);
        EXPECT_EQ(Utf8(game::GameRoot::topScreen), RequestedPanels().at(0));
        EXPECT_FALSE(root->startupPanel->get_activeSelf());
        EXPECT_FALSE(root->startupCover->get_gameObject()->get_activeSelf());
    }

    TEST_F(StartupFormTest, TheHandOverWaitsForItsModeAndTheLoader)
    {
        s_Form->Start();
        s_Form->handOverMode = 0;
        s_Form->HandleLaunchEvent(3, nullptr, nullptr);
        s_Form->handOverMode = 1;
        game::BundleManager::loadMode = 1;  // not ready without a ready check
        s_Form->HandleLaunchEvent(3, nullptr, nullptr);
        EXPECT_TRUE(RequestedPanels().empty());
        EXPECT_NE(s_App->ActionsA->at(0).Get(), nullptr);
        game::BundleManager::loadMode = 0;
        s_Form->HandleLaunchEvent(3, nullptr, nullptr);
        EXPECT_EQ(RequestedPanels().size(), 1u);
    }

    TEST_F(StartupFormTest, RequestsAnswerOneWithoutAHandlerAndProgressReachesItsListener)
    {
        EXPECT_EQ(s_Form->HandleLaunchEvent(1, QUORAX_STR("a"), nullptr), 1);
        s_Form->requestHandler = game::LaunchRequestHandler::Create([](Ref<System::Object>, Ref<System::Object>) { return 7; });
        EXPECT_EQ(s_Form->HandleLaunchEvent(1, QUORAX_STR("a"), nullptr), 7);
        EXPECT_EQ(s_Form->HandleLaunchEvent(99, nullptr, nullptr), 0);
        static float s_Seen = -1.0f;
        game::BundleManager::downloadProgress = 0.5f;
        StartupForm::progressListener = System::Action<Ref<System::Object>, float>::Create([](Ref<System::Object>, float value) { s_Seen = value; });
        EXPECT_EQ(s_Form->HandleLaunchEvent(14, nullptr, nullptr), 0);
        EXPECT_EQ(s_Seen, 0.5f);
        StartupForm::progressListener = nullptr;
        game::BundleManager::downloadProgress = 0.0f;
    }

    TEST_F(StartupFormTest, TheSettingsAreAppliedAndSavedInFormOrderOrRefusedWhole)
    {
        s_Form->ApplyLaunchSettings();
        EXPECT_EQ(game::BundleManager::loadMode, 1);
        EXPECT_EQ(game::BundleManager::logLevel, 5);
        EXPECT_EQ(Utf8(game::BundleManager::SharedPackageName), "night");
        EXPECT_TRUE(game::BundleManager::useResourceLoader);
        ASSERT_NE(game::AssetLoader::loaderEventCallback.Get(), nullptr);
        EXPECT_EQ(game::AssetLoader::loaderEventCallback->get_Target().Get(), s_Form.Get());
        ASSERT_EQ(s_Writes.size(), 1u);
        const std::string saved = s_Writes[0].substr(s_Writes[0].find('=') + 1);
        EXPECT_EQ(saved, std::string(game::GameRoot::kFirstScreenName) + "|1|5|night|no");
        EXPECT_NE(s_Writes[0].find(StartupForm::kSettingsFile), std::string::npos);

        s_Form->numberField2->set_text(QUORAX_STR("5x"));
        game::BundleManager::loadMode = 0;
        EXPECT_TRUE(Raises<System::FormatException>([&] { s_Form->ApplyLaunchSettings(); }));
        EXPECT_EQ(game::BundleManager::loadMode, 0);
        EXPECT_EQ(s_Writes.size(), 1u);
    }
}

}  // namespace startup_form_tests

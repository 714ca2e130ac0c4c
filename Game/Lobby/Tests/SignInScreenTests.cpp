// The sign-in screen over the HTTP test server's frame gate: its start on a new and on a known
// device, the remember switch, the server choice, registration and the account check, the
// test-mode pair, and the connection's result with the account sign-in.
#include "Game/Lobby/Tests/Support/LobbyFixture.h"

#include "Game/Common/GameRoot.h"
#include "Game/Common/AccountFormTexts.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Requests/AppEvents.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/ControllerBase.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Tests/NoticeRig.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Lobby/LoginScreen.h"
#include "Game/Requests/ClientConfig.h"
#include "Game/Requests/ClientInfo.h"
#include "Game/Requests/ServerList.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Session/Pack/PackHead.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Settings/PlayerPrefs.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace
{
    using namespace lobby_test;
    using game::LoginController;
    using game::LoginView;
    using MorvaEngine::UI::InputField;
    using MorvaEngine::UI::Toggle;
    namespace texts = game::lobby_texts;

    // Installed by SetUp before a screen opens. The migration test seals a password with
    // EncryptText under this key and the screen reads it back, so both sides have to see the same
    // key text.
    constexpr const char* kCipherKey = "k3y!";

    // Joins the loopback web host, the notice list, the controller and the view of one screen. A
    // test prepares stored state first, then calls Open, because the screen reads saved
    // credentials, the channel and the chosen server when it starts. Open can be called again in
    // the same test to play the next start on the same device.
    class SignInTest : public LobbyTest
    {
    protected:
        void SetUp() override
        {
            // The base comes first, because api, used further down, is not a member of this class.
            LobbyTest::SetUp();
            ASSERT_TRUE(web.Start());
            web.UseServer();
            fake_engine::CoroutineDriver::Install();
            game::GameUtil::SetCipherKeyText(S(kCipherKey));
            notices = PlaceNoticeService(3);
            // Notice() reads the last entry of this shared list, so a text left by an earlier test
            // would be taken for one of this test.
            game::NoticeService::get_ShownTexts()->Clear();
            // Channel and selected server are statics that outlive a test. Zero means that no
            // banner is requested and that server one is offered.
            game::ClientConfig::channelId = 0;
            game::ServerList::selected = 0;
            api->set_Account(nullptr);
            api->set_Password(nullptr);
            api->externalKind = 0;
        }
        void TearDown() override
        {
            // A test that ends the view itself also sets view to null, so that OnDestroy does not
            // run a second time here.
            if (view.Get() != nullptr)
                view->OnDestroy();
            game::SignInSettings::testAccount = S("");
            game::SignInSettings::testPassword = S("");
            game::GameUtil::SetCipherKeyText(nullptr);
            game::NoticeService::set_Instance(nullptr);
            // The shared runner still points at this test's view and has to let go of it before
            // the references are dropped.
            game::BaseFun::coroutineRunner = nullptr;
            fake_engine::CoroutineDriver::StopAll();
            web.Stop();
            view = nullptr;
            controls = nullptr;
            LobbyTest::TearDown();
        }

        // The screen's prefab: the controller with its references, the view attached, woken
        // and started as the engine would.
        void Open()
        {
            // A former view is ended before the next one is built; otherwise its handlers would
            // still be registered beside those of the new screen.
            if (view.Get() != nullptr)
                view->OnDestroy();
            // A new controller with new widgets is made on each call. What a second Open shows
            // therefore comes from the preferences, files and credential store, not from fields
            // that kept their contents.
            controls = AddScript<LoginController>("Login");
            controls->accountInput = AddScript<InputField>("Account");
            controls->passwordInput = AddScript<InputField>("Password");
            // The array counts from 0 and the servers from 1: element 0 is server 1 and element 1
            // is server 2.
            controls->serverToggles = Array<Ref<Toggle>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
                controls->serverToggles->at(i) = AddScript<Toggle>("Server");
            controls->rememberToggle = AddScript<Toggle>("Remember");
            controls->registerForm = Engine().CreateGameObject("Register");
            // The order matters: 0 is the account, 1 the second text and 2 the password. Register
            // fills them by these indices.
            controls->registerInputs = Array<Ref<InputField>>::New(3);
            for (int32_t i = 0; i < 3; ++i)
                controls->registerInputs->at(i) = AddScript<InputField>("RegisterInput");
            controls->wxButton = Engine().CreateGameObject("Wx");
            controls->registerChoices = Array<Ref<Toggle>>::New(1);
            controls->registerChoices->at(0) = AddScript<Toggle>("Choice");
            controls->versionLabel = AddScript<MorvaEngine::UI::Text>("Version");
            controls->waitMask = Engine().CreateGameObject("Mask");
            // The mask starts hidden, so a test that finds it active knows the sign-in raised it.
            controls->waitMask->SetActive(false);
            // All references are bound before Awake, and the screen field is read only after it.
            // The view then gets its controller before it is itself woken and started.
            controls->Awake();
            Construct(controls->screen);
            view = Cast<LoginView>(controls->screen);
            view->view = controls;
            // Set ahead of the view's Awake and Start, so that during both the runner is this view
            // and not the one a former Open left behind.
            game::BaseFun::coroutineRunner = view;
            view->Awake();
            view->Start();
        }
        // A UI item of the screen with that object name.
        Ref<game::UiItem> Item(const std::string& name) { return AddScript<game::UiItem>(name.c_str()); }
        // The view tells buttons apart by the name of the item's object, so a fresh item with the
        // right name is enough and no real button has to exist in the prefab.
        void Click(const std::string& name) { view->OnClick(Item(name), nullptr); }
        // Goes through the form and its button rather than calling api, so the screen's own checks
        // run as well.
        void Register(const std::string& account, const std::string& second, const std::string& password)
        {
            controls->registerInputs->at(0)->set_text(S(account));
            controls->registerInputs->at(1)->set_text(S(second));
            controls->registerInputs->at(2)->set_text(S(password));
            Click(texts::kRegisterButton);
        }
        // Returns all requests since the server started, not just those since the last call. Each
        // is written as the message id and its arguments, such as 50003:[] for an account check
        // without arguments.
        std::vector<std::string> Asked()
        {
            // Settling comes before the list is read. Without it an empty list could mean that a
            // request is still under way, and the checks that nothing was sent would pass too
            // early.
            EXPECT_TRUE(LoopbackWebHost::Settle());
            return web.RequestArgs();
        }
        // Picks the frames with this id in the order of arrival. It does not wait, so callers
        // first settle through Asked or pump until the frame or its result is there.
        std::vector<loopback::Frame> GateFramesOf(int32_t id)
        {
            std::vector<loopback::Frame> out;
            for (const loopback::Frame& f : web.server.GateFrames())
                if (f.msgId == id)
                    out.push_back(f);
            return out;
        }
        // Gives only the newest text, or an empty string when none was shown. A test that expects
        // silence has to clear the list first, or it would see the previous notice.
        std::string Notice() const
        {
            Ref<game::NoticeService::TextList> shown = game::NoticeService::get_ShownTexts();
            return shown->get_Count() > 0 ? Utf8(shown->get_Item(shown->get_Count() - 1)) : "";
        }

        LoopbackWebHost web;
        Ref<game::NoticeService> notices;
        // Stays usable after the view has ended, which lets a test check that a later reply no
        // longer changes the fields.
        Ref<LoginController> controls;
        // Null means there is no view left to end; Open and TearDown both rely on that.
        Ref<LoginView> view;
    };

    TEST_F(SignInTest, TheFirstStartMakesTheRememberKeyAndOffersServerOne)
    {
        // Has to be set before Open, since the button's visibility is checked right after the
        // start with nothing in between to refresh it.
        shell->SetInstalled(true);
        Open();
        const Ref<System::String> key = S(texts::kRememberKey);
        ASSERT_TRUE(MorvaEngine::PlayerPrefs::HasKey(key));
        // No key was stored before, so the start writes 1 and the switch shows on. The password
        // field is still empty, because nothing has been saved yet.
        EXPECT_EQ(MorvaEngine::PlayerPrefs::GetInt(key), 1);
        EXPECT_TRUE(controls->rememberToggle->get_isOn());
        EXPECT_EQ(Utf8(controls->passwordInput->get_text()), "");
        EXPECT_EQ(Utf8(controls->accountInput->get_text()), "");
        EXPECT_TRUE(controls->wxButton->get_activeSelf());
        EXPECT_FALSE(controls->registerForm->get_activeSelf());
        // With selected at 0 the screen falls back to server 1, which is the toggle at index 0.
        EXPECT_EQ(view->serverIndex, 1);
        EXPECT_TRUE(controls->serverToggles->at(0)->get_isOn());
        EXPECT_EQ(Utf8(controls->versionLabel->get_text()), std::string(texts::kVersionPrefix) + game::ClientInfo::kVersionText);
        EXPECT_EQ(ReadFile(texts::kLaunchFile), texts::kLaunchText);
        EXPECT_TRUE(Asked().empty());  // no channel: no banner request

        // The messaging button follows the shell; a chosen server is the one offered.
        shell->SetInstalled(false);
        // The choice is static, so it carries over into the next Open: 2 gives serverIndex 2 and
        // switches on the toggle at index 1.
        game::ServerList::selected = 2;
        Open();
        EXPECT_FALSE(controls->wxButton->get_activeSelf());
        EXPECT_EQ(view->serverIndex, 2);
        EXPECT_TRUE(controls->serverToggles->at(1)->get_isOn());
    }

    TEST_F(SignInTest, ABannerIsAskedOnlyWithAChannel)
    {
        // Channel and scripted answer are both in place before Open, because the request is made
        // during the start.
        game::ClientConfig::channelId = 3;
        web.server.ScriptGate(texts::kConfigId, { httptest::GateAnswer::Reply(texts::kConfigId, texts::kBannerNone) });
        Open();
        // Exactly one request: id 60006 with the single argument 10701.
        EXPECT_EQ(Asked(), (std::vector<std::string>{ "60006:[10701]" }));
        EXPECT_EQ(bridge->bannerAddress.Get(), nullptr);  // the none-text is no address
        // The field is static and this fixture's TearDown does not put it back, so the test does.
        game::ClientConfig::channelId = 0;
    }

    TEST_F(SignInTest, TheBaseTakesItsFourButtonsAndNothingElse)
    {
        Open();
        Ref<game::GameRoot> root = AddScript<game::GameRoot>("Root");
        // The prompt button works on the root's busy indicator, so a root instance has to be in
        // place before the clicks.
        game::GameRoot::SetInstanceForTests(root);
        root->busyIndicator = AddScript<game::LobbyView>("Blocker");
        // Switched off first, so that finding it enabled later proves the prompt button did it.
        root->busyIndicator->set_enabled(false);
        const char* open = "MorvaEngine.Application::OpenURL(System.String)";
        // The recorder may already hold calls, so the test compares with this starting count
        // instead of expecting 1.
        const size_t opened = fake_engine::Recorder().Count(open);
        GameLogCapture log;
        // The qualified call bypasses the screen's override, so only the base's handling is
        // tested. True means that the base took the click.
        EXPECT_TRUE(view->LoginPanelBase::OnClick(Item(game::lobby_texts::kWxLoginButton)));
        EXPECT_TRUE(log.Contains("Sign-in of kind " + std::to_string(game::lobby_texts::kWxSignIn)));
        EXPECT_TRUE(view->LoginPanelBase::OnClick(Item(game::lobby_texts::kSecondLoginButton)));
        EXPECT_TRUE(log.Contains("Sign-in of kind " + std::to_string(game::lobby_texts::kSecondSignIn)));
        EXPECT_TRUE(view->LoginPanelBase::OnClick(Item(game::lobby_texts::kWebsiteButton)));
        ASSERT_EQ(fake_engine::Recorder().Count(open), opened + 1);
        EXPECT_NE(fake_engine::Recorder().Last(open)->args.find(game::lobby_texts::kWebsiteAddress), std::string::npos);
        EXPECT_TRUE(view->LoginPanelBase::OnClick(Item(game::lobby_texts::kPromptButton)));
        EXPECT_TRUE(root->busyIndicator->get_enabled());
        // Unnamed and other buttons are the screen's own.
        log.Clear();
        EXPECT_FALSE(view->LoginPanelBase::OnClick(Item("")));
        EXPECT_FALSE(view->LoginPanelBase::OnClick(Item(texts::kRegisterButton)));
        // The log was emptied just before these two clicks; the lines of the earlier sign-ins
        // would otherwise still match.
        EXPECT_FALSE(log.Contains("Sign-in of kind"));
        // Still one more than at the start: the website click counted, the two refused clicks
        // added nothing.
        EXPECT_EQ(fake_engine::Recorder().Count(open), opened + 1);
        // The instance is static, so it is removed before another test can find this root.
        game::GameRoot::SetInstanceForTests(nullptr);
    }

    TEST_F(SignInTest, TheViewIsLookedUpAgainAfterItWasDestroyed)
    {
        Open();
        EXPECT_EQ(view->get_View().Get(), controls.Get());
        // A second valid controller in the view field shows which one wins: the getter keeps the
        // cached one as long as that is alive.
        Ref<LoginController> next = AddScript<LoginController>("Login");
        view->view = next;
        EXPECT_EQ(view->get_View().Get(), controls.Get());  // cached while alive
        // After Destroy the reference itself is still set, but the engine object is dead. The
        // getter has to notice this and look at the view field again, which now holds the second
        // controller.
        Engine().Destroy(controls);
        EXPECT_EQ(view->get_View().Get(), next.Get());
        // A live component of another type must give null, not a controller reference to the wrong
        // object.
        view->view = AddScript<game::ControllerBase>("NotTheView");
        Engine().Destroy(next);
        EXPECT_EQ(view->get_View().Get(), nullptr);
        controls = AddScript<LoginController>("Login");
        view->view = controls;
        EXPECT_EQ(view->get_View().Get(), controls.Get());  // a null cache looks again
    }

    TEST_F(SignInTest, RememberOffForgetsThePasswordAndTheNextStartShowsNone)
    {
        // The two halves come from different places: the account from a file, the password from
        // the credential store. Both are filled before Open, which reads them into the fields.
        WriteFile(game::RequestApi::kAccountFile, "player1");
        ASSERT_TRUE(shell->Credentials().Put(game::RequestApi::kPasswordItem, "secret99"));
        Open();
        EXPECT_EQ(Utf8(controls->accountInput->get_text()), "player1");
        EXPECT_EQ(Utf8(controls->passwordInput->get_text()), "secret99");
        Ref<game::UiItem> remember = Item(texts::kRememberToggle);
        core::string kept;
        // The remember switch gives false in both directions, unlike the server toggles, although
        // switching it off does have an effect.
        EXPECT_FALSE(view->OnToggle(remember, true));
        EXPECT_TRUE(shell->Credentials().Get(game::RequestApi::kPasswordItem, kept));  // switching on keeps it
        EXPECT_FALSE(view->OnToggle(remember, false));
        EXPECT_EQ(MorvaEngine::PlayerPrefs::GetInt(S(texts::kRememberKey)), 0);
        // The password is gone at the moment of switching off, not only at the next start.
        EXPECT_FALSE(shell->Credentials().Get(game::RequestApi::kPasswordItem, kept));
        Open();
        // The controller is new, so its switch can be off only because the stored preference is 0.
        EXPECT_FALSE(controls->rememberToggle->get_isOn());
        EXPECT_EQ(Utf8(controls->passwordInput->get_text()), "");

        // A file that does not decipher reads as empty.
        MorvaEngine::PlayerPrefs::SetInt(S(texts::kRememberKey), 1);
        // The preference was set back to 1 because with 0 the field stays empty anyway and the
        // check would prove nothing. The store is empty since the switch went off, which leaves
        // this file as the only source.
        WriteFile(game::RequestApi::kPasswordFile, "AAAAAAAAAAAAAAAAAAAAAA==");
        Open();
        EXPECT_EQ(Utf8(controls->passwordInput->get_text()), "");
    }

    // A password saved before the credential store (in the old cipher, in the data folder) is
    // moved into the store; the file goes only once the store has it.
    TEST_F(SignInTest, APasswordFromBeforeTheStoreMovesIntoItAndItsFileGoes)
    {
        WriteFile(game::RequestApi::kAccountFile, "player1");
        // Sealed with the fixture's cipher key, which is still installed when the screen opens and
        // reads the file.
        const std::string sealed = Utf8(game::GameUtil::EncryptText(S("secret99")));
        // An empty result would make the file comparison below meaningless, so the test stops
        // here.
        ASSERT_FALSE(sealed.empty());
        MorvaEngine::PlayerPrefs::SetInt(S(texts::kRememberKey), 1);

        // A store that does not take it: the file stays, the password still shows.
        game::PlatformNatives refusing = game::GetPlatformNatives();
        // A copy of the untouched table, taken before the change, so that the same functions can
        // be installed again afterwards.
        const game::PlatformNatives saved = refusing;
        // Returning 0 reports that the store did not take the password. The lambda captures
        // nothing, so it can stand in as a plain function.
        refusing.credentialPut = [](const char*, const char*) { return 0; };
        game::InstallPlatformNatives(refusing);
        WriteFile(game::RequestApi::kPasswordFile, sealed);
        Open();
        EXPECT_EQ(Utf8(controls->passwordInput->get_text()), "secret99");
        // The file has to be unchanged to the byte. At this point it is the only place that holds
        // the password, and removing it before the store confirms would lose it.
        EXPECT_EQ(ReadFile(game::RequestApi::kPasswordFile), sealed);
        game::InstallPlatformNatives(saved);

        // With the working functions back, the same untouched file is moved on this start, so one
        // refusal does not stop a later attempt.
        Open();
        EXPECT_EQ(Utf8(controls->passwordInput->get_text()), "secret99");
        core::string kept;
        ASSERT_TRUE(shell->Credentials().Get(game::RequestApi::kPasswordItem, kept));
        EXPECT_STREQ(kept.c_str(), "secret99");
        EXPECT_FALSE(Exists(game::RequestApi::kPasswordFile));
        Open();  // from the store from now on
        EXPECT_EQ(Utf8(controls->passwordInput->get_text()), "secret99");
    }

    TEST_F(SignInTest, TheServerTogglesChooseTheirServerWhenSwitchedOn)
    {
        Open();
        // The number before the # names the server, so 2# followed by the toggle name selects
        // server 2. True means that the item was recognised as a server toggle.
        EXPECT_TRUE(view->OnToggle(Item("2#" + std::string(texts::kServerToggle)), true));
        EXPECT_EQ(view->serverIndex, 2);
        // Switching off is recognised too but chooses nothing. If it counted, 1# would set the
        // index back from 2 to 1.
        EXPECT_TRUE(view->OnToggle(Item("1#" + std::string(texts::kServerToggle)), false));
        EXPECT_EQ(view->serverIndex, 2);
        EXPECT_FALSE(view->OnToggle(Item("other"), true));
    }

    TEST_F(SignInTest, TheScreenHearsTheChecksOnlyWhileItLivesAndLeavesAnotherHandlerAlone)
    {
        Open();
        // Reported through api without any request, so the test covers just the path from a
        // check's code over the result callback to a notice.
        api->ReportError(texts::kAccountTooShort);
        EXPECT_EQ(Notice(), game::account_form_texts::kInvalidNotice);
        game::NoticeService::get_ShownTexts()->Clear();
        api->ReportError(1);  // not a check's code
        EXPECT_EQ(Notice(), "");
        view->OnDestroy();
        api->ReportError(texts::kAccountTooShort);
        EXPECT_EQ(Notice(), "");
        // The screen takes its own callback out when it ends; a callback left behind would call
        // into a destroyed view.
        EXPECT_EQ(game::SavedLogin::get_Instance()->resultCallback.Get(), nullptr);

        // A screen opened again, then a handler set over it (the hall's): its end keeps that one.
        view = nullptr;
        Open();
        std::vector<int32_t> heard;
        // Replaces the callback that Open had just set, so the screen no longer owns what is
        // stored there.
        game::SavedLogin::get_Instance()->resultCallback = System::Action<int32_t>::Create([&heard](int32_t code) { heard.push_back(code); });
        // The end of the screen may clear the callback only if it is still its own. Clearing it
        // blindly would silence the handler that took over, and heard would stay empty.
        view->OnDestroy();
        view = nullptr;
        api->ReportError(texts::kBadPasswordLength);
        EXPECT_EQ(heard, (std::vector<int32_t>{ texts::kBadPasswordLength }));
        // The handler captures the local vector by reference, so it has to go before that vector
        // does.
        game::SavedLogin::get_Instance()->resultCallback = nullptr;
    }

    TEST_F(SignInTest, RegistrationChecksItsFieldsBeforeAnythingIsSent)
    {
        Open();
        Click(texts::kOpenRegisterButton);
        EXPECT_TRUE(controls->registerForm->get_activeSelf());
        // The length checks' codes reach the screen as notices: the account form's rule for
        // names and passwords, the not-allowed notice for a nickname.
        const std::string lengthRule = game::account_form_texts::kInvalidNotice;
        // Each row breaks one rule and keeps the other fields good. The lengths lie on both sides
        // of the limits: 5 characters are too short for an account or a password, 17 too long, and
        // the 8 of goodname pass. The nickname that is refused has 20.
        const struct
        {
            const char* account;
            const char* second;
            const char* password;
            std::string notice;  // "" for none
        } cases[] = {
            { "abcde", "Nick", "goodpass", lengthRule },
            { "abcdefghijklmnopq", "Nick", "goodpass", lengthRule },
            { "goodname", "Nick", "abcdefghijklmnopq", lengthRule },
            { "goodname", "Nick", "short", lengthRule },
            { "goodname", "A very long nickname", "goodpass", texts::kNotAllowedNotice },
            { "", "Nick", "goodpass", texts::kEmptyFieldsNotice },
            { "bad name", "Nick", "goodpass", texts::kBadPatternNotice },
            { "goodname", "Ni|ck", "goodpass", "" },  // the separator: stopped without a word
        };
        for (const auto& c : cases)
        {
            // Cleared for each row, since several rows in turn expect the same text and an old one
            // would hide a missing notice.
            game::NoticeService::get_ShownTexts()->Clear();
            Register(c.account, c.second, c.password);
            EXPECT_EQ(Notice(), c.notice) << c.account << "/" << c.password;
            // The list covers the whole test so far, so a request sent by any earlier row would
            // show up here as well.
            EXPECT_TRUE(Asked().empty()) << c.account << "/" << c.password;
        }
        // A flag above 1 is refused before any other check (and remembers nothing).
        game::NoticeService::get_ShownTexts()->Clear();
        // The account and password are too short as well, so the missing length notice shows that
        // the flag of 2 was refused first. The remembered account is still goodname from the last
        // row, not abc.
        api->Register(S("abc"), S("Nick"), S("x"), 2, texts::kRegisterCode);
        EXPECT_EQ(Notice(), "");
        EXPECT_EQ(Utf8(api->get_RegisteredAccount()), "goodname");
        EXPECT_TRUE(Asked().empty());

        // A valid one goes out with the registration code and the choice as its flag.
        game::ClientConfig::clientTag = S("tag-1");
        // The only choice is the one at index 0, and it goes out as flag 0.
        controls->registerChoices->at(0)->set_isOn(true);
        Register("goodname", "Nick", "goodpass");
        // A single request although many attempts came before it: just this last one passed the
        // checks.
        EXPECT_EQ(Asked(), (std::vector<std::string>{ "50002:[]" }));
        Ref<game::RegisterBody> body = game::PackUtil::FromJson<game::RegisterBody>(S(GateFramesOf(texts::kRegisterId)[0].body));
        ASSERT_NE(body.Get(), nullptr);
        EXPECT_EQ(Utf8(body->account) + "/" + Utf8(body->secondText) + "/" + Utf8(body->password), "goodname/Nick/goodpass");
        EXPECT_EQ(body->code, texts::kRegisterCode);
        EXPECT_EQ(body->flag, 0);
        EXPECT_EQ(Utf8(body->clientTag), "tag-1");
        // Static, so it is reset before another test sends a registration.
        game::ClientConfig::clientTag = nullptr;
    }

    TEST_F(SignInTest, AnAcceptedRegistrationFillsTheSignInFields)
    {
        Open();
        Click(texts::kOpenRegisterButton);
        // Set directly in place of a sent form. The accepted reply carries no account data, so the
        // screen has to take the pair from here.
        api->registeredAccount = S("newname");
        api->registeredPassword = S("newpass1");
        Ref<game::PackHead> refused = New<game::PackHead>();
        refused->MsgId = texts::kRegisterId;
        // The one argument keeps the array's starting value, which must not count as acceptance:
        // the form stays open.
        refused->Args = Array<int32_t>::New(1);
        // The event is raised directly, so no server is involved. The body is empty because id and
        // first argument decide the outcome.
        game::AppEvents::OnHttpReply(refused, S(""));
        EXPECT_TRUE(controls->registerForm->get_activeSelf());
        Ref<game::PackHead> accepted = New<game::PackHead>();
        accepted->MsgId = texts::kRegisterId;
        accepted->Args = Array<int32_t>::New(1);
        accepted->Args->at(0) = texts::kRegisterAccepted;
        game::AppEvents::OnHttpReply(accepted, S(""));
        EXPECT_FALSE(controls->registerForm->get_activeSelf());
        EXPECT_EQ(Notice(), texts::kRegisteredNotice);
        EXPECT_EQ(Utf8(controls->accountInput->get_text()) + "/" + Utf8(controls->passwordInput->get_text()), "newname/newpass1");
        // Destroyed, the screen hears no more.
        view->OnDestroy();
        // Marks the view as ended, so TearDown does not destroy it again.
        view = nullptr;
        // Emptied so that a screen still listening would give itself away by writing newname a
        // second time.
        controls->accountInput->set_text(S(""));
        game::AppEvents::OnHttpReply(accepted, S(""));
        EXPECT_EQ(Utf8(controls->accountInput->get_text()), "");
    }

    TEST_F(SignInTest, TheAccountCheckSendsOnlyAGoodName)
    {
        Open();
        // The same field takes an empty, a badly formed and a good name in turn. The single
        // request at the end shows that the first two were stopped before sending.
        controls->registerInputs->at(0)->set_text(S(""));
        Click(texts::kCheckAccountButton);
        EXPECT_EQ(Notice(), texts::kNoAccountNotice);
        controls->registerInputs->at(0)->set_text(S("no good"));
        Click(texts::kCheckAccountButton);
        EXPECT_EQ(Notice(), texts::kBadAccountNotice);
        controls->registerInputs->at(0)->set_text(S("goodname"));
        Click(texts::kCheckAccountButton);
        EXPECT_EQ(Asked(), (std::vector<std::string>{ "50003:[]" }));
        Ref<game::AccountCheckBody> body = game::PackUtil::FromJson<game::AccountCheckBody>(S(GateFramesOf(texts::kAccountCheckId)[0].body));
        EXPECT_EQ(Utf8(body->account), "goodname");
    }

    TEST_F(SignInTest, TheTestPairMakesTheMarkerAndSendsNothing)
    {
        Open();
        // The pair is static; TearDown sets both back to empty, so later tests sign in the
        // ordinary way.
        game::SignInSettings::testAccount = S("tester");
        game::SignInSettings::testPassword = S("letmein1");
        const std::string marker = Utf8(game::SavedLogin::get_MarkerPath());
        api->set_Account(S("tester"));
        api->set_Password(S("letmein1"));
        // Login tells whether a request went out. For the test pair it is false, although the
        // marker file has been made.
        EXPECT_FALSE(api->Login(true));
        EXPECT_TRUE(std::filesystem::exists(marker));
        core::string kept;
        EXPECT_FALSE(shell->Credentials().Get(game::RequestApi::kPasswordItem, kept));  // nothing saved
        EXPECT_FALSE(Exists(game::RequestApi::kPasswordFile));
        // Only the password changes, which shows that the account alone does not make the test
        // pair. The ordinary sign-in also removes the marker.
        api->set_Password(S("another1"));
        EXPECT_TRUE(api->Login(false));  // the ordinary sign-in goes on
        EXPECT_FALSE(std::filesystem::exists(marker));
        EXPECT_EQ(Asked(), (std::vector<std::string>{ "50001:[]" }));
        // Empty fields: a styled notice, nothing sent.
        api->set_Account(S(""));
        EXPECT_FALSE(api->Login(true));
        EXPECT_EQ(Notice(), texts::kMissingCredentialsNotice);
        // Asked returns everything since the start, so a size of 1 is the earlier 50001 and the
        // empty account added nothing.
        EXPECT_EQ(Asked().size(), 1u);
    }

    TEST_F(SignInTest, SigningInConnectsAndTheResultSendsTheSignInOrTellsTheFailure)
    {
        // Built the same way as the address the client asks for, including the configuration name;
        // any other path would not be answered by the routes below.
        const std::string path = std::string(game::HttpApi::kPath) + texts::kConnectPath + Utf8(api->configName);
        Open();
        // The connection fails (no such document): the mask goes and a notice tells. The
        // failure comes a while later, so the mask is seen up however the threads run.
        web.server.AddRoute(httptest::MakeRoute(path, 404, "", {}, 300));
        controls->accountInput->set_text(S("player1"));
        controls->passwordInput->set_text(S("secret99"));
        // The click only starts the connection. The delayed answer is still to come, so the mask
        // can be checked before the pump lets the result in.
        Click(texts::kSignInButton);
        EXPECT_TRUE(controls->waitMask->get_activeSelf());
        ASSERT_TRUE(LoopbackWebHost::Pump([&] { return !controls->waitMask->get_activeSelf(); }));
        EXPECT_EQ(Notice(), texts::kConnectFailedNotice);
        // A failed connection must stop there: no sign-in request follows it.
        EXPECT_TRUE(GateFramesOf(50001).empty());

        // It answers: the sign-in goes out and the credentials are kept.
        web.server.AddRoute(httptest::MakeRoute(path, 200, "{}"));
        // The input fields still hold the same pair, since the screen was not reopened between the
        // two attempts.
        Click(texts::kSignInButton);
        // Waits for the frame and not for the mask, because after a sent sign-in the mask stays up
        // for a while longer.
        ASSERT_TRUE(LoopbackWebHost::Pump([&] { return !GateFramesOf(50001).empty(); }));
        core::string kept;
        ASSERT_TRUE(shell->Credentials().Get(game::RequestApi::kPasswordItem, kept));
        EXPECT_STREQ(kept.c_str(), "secret99");
        EXPECT_FALSE(Exists(game::RequestApi::kPasswordFile)) << "never in the data folder";
        // The account is kept as plain text in its file, while the password goes to the credential
        // store alone.
        EXPECT_EQ(ReadFile(game::RequestApi::kAccountFile), "player1");
    }

    TEST_F(SignInTest, ASentSignInHidesTheMaskTwoSecondsLater)
    {
        Open();
        // Routines from the screen's start are ended first, so they do not run in between the ones
        // counted here.
        fake_engine::CoroutineDriver::StopAll();
        // Keeps hold of the started routines, so the test can step the latest one by hand and
        // needs no real waiting time.
        StartedRoutines started;
        api->set_Account(S("player1"));
        api->set_Password(S("secret99"));
        view->ShowWaitMask();
        view->OnConnectResult(true);
        ASSERT_EQ(StartedRoutines::count, 2);  // the sign-in's request, then the mask's routine
        // The first step runs up to the wait, with the mask still up. The second step runs past
        // it, hides the mask and ends the routine.
        ASSERT_TRUE(StartedRoutines::routine->MoveNext());
        Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(StartedRoutines::routine->get_Current());
        ASSERT_NE(wait.Get(), nullptr);
        EXPECT_EQ(wait->seconds, texts::kMaskHideSeconds);
        EXPECT_TRUE(controls->waitMask->get_activeSelf());
        EXPECT_FALSE(StartedRoutines::routine->MoveNext());
        EXPECT_FALSE(controls->waitMask->get_activeSelf());
        // Nothing went out (empty fields): the mask goes at once, without a notice.
        api->set_Account(S(""));
        view->ShowWaitMask();
        game::NoticeService::get_ShownTexts()->Clear();
        view->OnConnectResult(true);
        EXPECT_FALSE(controls->waitMask->get_activeSelf());
        EXPECT_EQ(Notice(), texts::kMissingCredentialsNotice);
    }
}

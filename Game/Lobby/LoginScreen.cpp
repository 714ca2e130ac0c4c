#include "Game/Lobby/LoginScreen.h"

#include "Game/Common/AccountFormTexts.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Requests/AppEvents.h"
#include "Game/Common/UiItem.h"
#include "Game/Lobby/VersionedFileCache.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/ScreenCalls.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Lobby/SavedLogin.h"
#include "Game/Requests/ClientConfig.h"
#include "Game/Requests/ClientInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/ServerList.h"
#include "Game/Session/Pack/PackHead.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Settings/PlayerPrefs.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using StringRef = Ref<String>;
    namespace texts = lobby_texts;

    namespace
    {
        StringRef LoginText(const char* text) { return StringRef(QuoraxStringNew(text)); }
        bool LoginIs(const StringRef& text, const char* fixed) { return String::op_Equality(text, LoginText(fixed)); }
        StringRef InputText(const Ref<MorvaEngine::UI::InputField>& input)
        {
            return MorvaEngine::Object::op_Implicit(input) ? input->get_text() : String::Empty();
        }
    }

    // [SECTION] LoginController
    void LoginController::Awake() { AttachView(TypeOf<LoginView>()); }

    // [SECTION] LoginView
    LoginView::LoginView() { serverIndex = 1; }

    Ref<MorvaEngine::UI::InputField> LoginView::get_AccountInput() { return get_View()->accountInput; }
    Ref<MorvaEngine::UI::InputField> LoginView::get_PasswordInput() { return get_View()->passwordInput; }
    Ref<Array<Ref<MorvaEngine::UI::Toggle>>> LoginView::get_ServerToggles() { return get_View()->serverToggles; }
    Ref<MorvaEngine::UI::Toggle> LoginView::get_RememberToggle() { return get_View()->rememberToggle; }
    Ref<MorvaEngine::GameObject> LoginView::get_RegisterForm() { return get_View()->registerForm; }
    Ref<Array<Ref<MorvaEngine::UI::InputField>>> LoginView::get_RegisterInputs() { return get_View()->registerInputs; }
    Ref<MorvaEngine::GameObject> LoginView::get_WxButton() { return get_View()->wxButton; }
    Ref<Array<Ref<MorvaEngine::UI::Toggle>>> LoginView::get_RegisterChoices() { return get_View()->registerChoices; }
    Ref<MorvaEngine::GameObject> LoginView::get_WaitMask() { return get_View()->waitMask; }

    void LoginView::Awake()
    {
        LoginPanelBase::Awake();
        Prepare();
        serverIndex = 1;
        registeredHandler = System::Action<>::Bind<&LoginView::OnRegistered>(Ref<LoginView>(this));
        listsHandler = System::Action<bool, bool>::Bind<&LoginView::OnListsReady>(Ref<LoginView>(this));
        noticeHandler = System::Action<>::Bind<&LoginView::ShowWaitMask>(Ref<LoginView>(this));
        AppEvents::add_Reply50002Accepted(registeredHandler);
        AppEvents::add_RecordListsReady(listsHandler);
        SavedLogin::get_Instance()->add_SignedIn(noticeHandler);
        // The hall sets its own when it opens; until then the checks' codes come here.
        checkHandler = System::Action<int32_t>::Bind<&LoginView::OnRegisterCheck>(Ref<LoginView>(this));
        SavedLogin::get_Instance()->resultCallback = checkHandler;
    }

    void LoginView::OnDestroy()
    {
        LoginPanelBase::OnDestroy();
        AppEvents::remove_Reply50002Accepted(registeredHandler);
        AppEvents::remove_RecordListsReady(listsHandler);
        Ref<SavedLogin> service = SavedLogin::get_Instance();
        service->remove_SignedIn(noticeHandler);
        if (service->resultCallback.Get() == checkHandler.Get())
            service->resultCallback = nullptr;
    }

    void LoginView::OnRegisterCheck(int32_t code)
    {
        // The form's own style for what was typed wrong (as the pattern notice).
        constexpr int32_t kFormNoticeStyle = 1;
        switch (code)
        {
            case texts::kAccountTooLong:
            case texts::kAccountTooShort:
            case texts::kBadPasswordLength:
                NoticeService::get_Instance()->ShowStyled(LoginText(account_form_texts::kInvalidNotice), kFormNoticeStyle);
                break;
            case texts::kSecondTextTooLong: NoticeService::get_Instance()->ShowStyled(LoginText(texts::kNotAllowedNotice), kFormNoticeStyle); break;
            default: break;
        }
    }

    void LoginView::Start()
    {
        LoginPanelBase::Start();
        if (ClientConfig::channelId > 0)
        {
            Ref<MsgHead> header = New<MsgHead>(texts::kConfigId);
            header->Args = Array<int32_t>::New(1);
            header->Args->at(0) = texts::kBannerKey;
            HttpApi::get_Instance()->Send(header, Ref<System::Object>(),
                                          HttpApi::ReplyCallback::Bind<&LoginView::OnBannerAddress>(Ref<LoginView>(this)), true);
        }
        Ref<LoginController> controls = get_View();
        if (MorvaEngine::Object::op_Implicit(controls->wxButton))
            controls->wxButton->SetActive(PlatformBridge::get_Instance()->WxIsInstalled());
        GameSound::get_Instance()->Play(LoginText(texts::kLobbyMusic), texts::kMusicChannel, 1.0f);
        SavedLogin::get_Instance()->signInStarted = false;
        const StringRef folder = MorvaEngine::Application::get_persistentDataPath();
        BaseFun::WriteFile(String::Concat(folder, LoginText(texts::kLaunchFile)), LoginText(texts::kLaunchText));
        if (MorvaEngine::Object::op_Implicit(controls->registerForm))
            controls->registerForm->SetActive(false);
        Ref<RequestApi> api = RequestApi::get_Instance();
        const StringRef account = api->LoadSavedAccount();
        if (MorvaEngine::Object::op_Implicit(controls->accountInput))
            controls->accountInput->set_text(account);
        MorvaEngine::Debug::Log(String::Concat(QUORAX_STR("Saved account of "), System::ToString(account->get_Length()), QUORAX_STR(" characters")));
        const StringRef saved = api->LoadSavedPassword();
        const StringRef key = LoginText(texts::kRememberKey);
        bool remember = true;
        if (MorvaEngine::PlayerPrefs::HasKey(key))
            remember = MorvaEngine::PlayerPrefs::GetInt(key) == 1;
        else
            MorvaEngine::PlayerPrefs::SetInt(key, 1);
        if (MorvaEngine::Object::op_Implicit(controls->rememberToggle))
            controls->rememberToggle->set_isOn(remember);
        if (MorvaEngine::Object::op_Implicit(controls->passwordInput))
            controls->passwordInput->set_text(remember ? saved : String::Empty());
        if (PlatformBridge::get_Instance()->signInNotice)
        {
            if (Ref<VersionedFileCache> cache = VersionedFileCache::get_Instance(); cache.Get() != nullptr)
                cache->lastPrompt = System::DateTime::get_Now();
            GameUi::ShowMessageBox(LoginText(texts::kUpdateNoticeBox), LoginText(texts::kBoxTitle), LoginText(texts::kUpdateNoticeText), -1, 2,
                                   nullptr);
        }
        serverIndex = ServerList::selected != 0 ? ServerList::selected : 1;
        Ref<Array<Ref<MorvaEngine::UI::Toggle>>> toggles = controls->serverToggles;
        if (toggles.Get() != nullptr && serverIndex >= 1 && serverIndex <= toggles->get_Length() &&
            MorvaEngine::Object::op_Implicit(toggles->at(serverIndex - 1)))
            toggles->at(serverIndex - 1)->set_isOn(true);
        if (MorvaEngine::Object::op_Implicit(controls->versionLabel))
            controls->versionLabel->set_text(String::Concat(LoginText(texts::kVersionPrefix), ClientInfo::get_VersionText()));
    }

    void LoginView::ClickHookA(Sender sender, Text argument)
    {
        if (Ref<UiItem> item = As<UiItem>(sender); item.Get() != nullptr)
            OnClick(item, argument);
    }

    bool LoginView::OnClick(Ref<System::Object> item, StringRef)
    {
        if (LoginPanelBase::OnClick(item))
            return true;
        const StringRef name = ItemName(Cast<UiItem>(item), 0);
        Ref<LoginController> controls = get_View();
        Ref<RequestApi> api = RequestApi::get_Instance();
        if (LoginIs(name, texts::kSignInButton))
        {
            api->set_Account(InputText(controls->accountInput));
            api->set_Password(InputText(controls->passwordInput));
            api->set_GuestLogin(false);
            AppEvents::loginMark = MorvaEngine::Time::get_time();
            ShowWaitMask();
            api->Connect();
        }
        else if (LoginIs(name, texts::kOpenRegisterButton) || LoginIs(name, texts::kCloseRegisterButton))
        {
            if (MorvaEngine::Object::op_Implicit(controls->registerForm))
                controls->registerForm->SetActive(LoginIs(name, texts::kOpenRegisterButton));
        }
        else if (LoginIs(name, texts::kCheckAccountButton))
        {
            api->SendAccountCheck(InputText(controls->registerInputs->at(0)));
        }
        else if (LoginIs(name, texts::kRegisterButton))
        {
            Ref<Array<Ref<MorvaEngine::UI::InputField>>> inputs = controls->registerInputs;
            const bool first = controls->registerChoices.Get() != nullptr && controls->registerChoices->get_Length() > 0 &&
                               MorvaEngine::Object::op_Implicit(controls->registerChoices->at(0)) && controls->registerChoices->at(0)->get_isOn();
            api->Register(InputText(inputs->at(0)), InputText(inputs->at(1)), InputText(inputs->at(2)), first ? 0 : 1, texts::kRegisterCode);
        }
        else if (LoginIs(name, texts::kOpenScreenButton))
        {
            Ref<Array<Ref<System::Object>>> arguments = Array<Ref<System::Object>>::New(2);
            arguments->at(0) = LoginText(texts::kOpenScreenArgA);
            arguments->at(1) = LoginText(texts::kOpenScreenArgB);
            ScreenCalls::SendToPanel(get_gameObject(), LoginText(texts::kOpenScreenTarget), arguments);
            GameRoot::LoadScene(LoginText(texts::kOpenScreenTarget), 0, LoginText(texts::kOpenScreenTarget));
        }
        else
        {
            return false;
        }
        return true;
    }

    bool LoginView::OnToggle(Ref<System::Object> item, bool state)
    {
        if (LoginPanelBase::OnToggle(item, state))
            return true;
        Ref<UiItem> toggle = Cast<UiItem>(item);
        if (!LoginIs(ItemName(toggle, 1), texts::kServerToggle))
            return false;
        // The toggle that goes off in the group says nothing about the choice.
        int32_t server = 0;
        if (state && System::TryParse<int32_t>(ItemName(toggle, 0), server))
            serverIndex = server;
        return true;
    }

    void LoginView::OnConnectResult(bool ok)
    {
        if (ok)
        {
            Ref<MorvaEngine::UI::Toggle> remember = get_View()->rememberToggle;
            const bool keep = MorvaEngine::Object::op_Implicit(remember) && remember->get_isOn();
            if (RequestApi::get_Instance()->Login(keep))
            {
                StartCoroutine(MaskHideRoutine());
                return;
            }
        }
        SetWaitMask(false);
        if (!ok)
            NoticeService::get_Instance()->Show(LoginText(texts::kConnectFailedNotice));
    }

    void LoginView::OnRegistered()
    {
        Ref<LoginController> controls = get_View();
        if (MorvaEngine::Object::op_Implicit(controls->registerForm))
            controls->registerForm->SetActive(false);
        NoticeService::get_Instance()->Show(LoginText(texts::kRegisteredNotice));
        Ref<RequestApi> api = RequestApi::get_Instance();
        if (MorvaEngine::Object::op_Implicit(controls->accountInput))
            controls->accountInput->set_text(api->get_RegisteredAccount());
        if (MorvaEngine::Object::op_Implicit(controls->passwordInput))
            controls->passwordInput->set_text(api->get_RegisteredPassword());
    }

    void LoginView::SetWaitMask(bool shown)
    {
        Ref<MorvaEngine::GameObject> mask = get_View()->waitMask;
        if (MorvaEngine::Object::op_Implicit(mask))
            mask->SetActive(shown);
    }

    void LoginView::ShowWaitMask() { SetWaitMask(true); }

    LoginView::Routine LoginView::MaskHideRoutine()
    {
        co_yield New<MorvaEngine::WaitForSeconds>(texts::kMaskHideSeconds);
        SetWaitMask(false);
    }

    void LoginView::OnBannerAddress(Ref<PackHead> header, StringRef text)
    {
        // A failed request answers the service's failure text: no address either.
        if (header.Get() == nullptr || String::IsNullOrEmpty(text) || LoginIs(text, texts::kBannerNone) || LoginIs(text, HttpApi::kFailureText))
            return;
        PlatformBridge::get_Instance()->bannerAddress = text;
        BaseFun::StartCoroutine(BannerLoadRoutine(text));
    }

    LoginView::Routine LoginView::BannerLoadRoutine(StringRef address)
    {
        Ref<MorvaEngine::WWW> request = New<MorvaEngine::WWW>(address);
        while (!request->get_isDone())
            co_yield Ref<System::Object>();
        if (String::IsNullOrEmpty(request->get_error()))
        {
            PlatformBridge::get_Instance()->bannerTexture = request->get_texture();
            MorvaEngine::Debug::Log(QUORAX_STR("The sign-in banner arrived."));
        }
        else
        {
            MorvaEngine::Debug::Log(QUORAX_STR("The sign-in banner did not arrive."));
        }
    }

    StringRef LoginView::RandomText()
    {
        const int32_t count = MorvaEngine::Random::Range(1, 6);
        StringRef text = String::Empty();
        for (int32_t i = 0; i < count; ++i)
            text = String::Concat(text, LoginText(texts::kRandomPiece));
        return text;
    }
}

QUORAX_REGISTER(game::LoginController, game::kGameImage)
{
    QUORAX_FIELD(firstElement);
    QUORAX_FIELD(accountInput);
    QUORAX_FIELD(passwordInput);
    QUORAX_FIELD(serverToggles);
    QUORAX_FIELD(secondElement);
    QUORAX_FIELD(rememberToggle);
    QUORAX_FIELD(registerForm);
    QUORAX_FIELD(registerInputs);
    QUORAX_FIELD(wxButton);
    QUORAX_FIELD(registerChoices);
    QUORAX_FIELD(versionLabel);
    QUORAX_FIELD(waitMask);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
}

QUORAX_REGISTER(game::LoginView, game::kGameImage)
{
    QUORAX_FIELD(serverIndex);
    QUORAX_FIELD(registeredHandler, QUORAX_PRIVATE);
    QUORAX_FIELD(listsHandler, QUORAX_PRIVATE);
    QUORAX_FIELD(noticeHandler, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
    QUORAX_METHOD(OnDestroy, QUORAX_PRIVATE);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(ClickHookA);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnToggle);
    QUORAX_METHOD(OnConnectResult);
    QUORAX_METHOD(OnRegistered);
    QUORAX_METHOD(ShowWaitMask);
    QUORAX_METHOD(OnBannerAddress);
    QUORAX_METHOD(RandomText);
    QUORAX_METHOD(get_AccountInput);
    QUORAX_METHOD(get_PasswordInput);
    QUORAX_METHOD(get_ServerToggles);
    QUORAX_METHOD(get_RememberToggle);
    QUORAX_METHOD(get_RegisterForm);
    QUORAX_METHOD(get_RegisterInputs);
    QUORAX_METHOD(get_WxButton);
    QUORAX_METHOD(get_RegisterChoices);
    QUORAX_METHOD(get_WaitMask);
    QUORAX_METHOD(OnListsReady, QUORAX_PRIVATE);
    QUORAX_METHOD(MaskHideRoutine, QUORAX_PRIVATE);
    QUORAX_METHOD(BannerLoadRoutine, QUORAX_PRIVATE);
}

QUORAX_REGISTER(game::LoginDropdown, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
}

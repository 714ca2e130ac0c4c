#include "Game/Lobby/LoginPanelBase.h"

#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/ControllerBase.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/LoginScreen.h"
#include "Game/Lobby/SavedLogin.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Settings/PlayerPrefs.h"

namespace game
{
    using System::String;

    namespace
    {
        Ref<String> LoginBaseText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }
        bool LoginBaseIs(const Ref<String>& text, const char* fixed) { return String::op_Equality(text, LoginBaseText(fixed)); }
    }

    Ref<LoginController> LoginPanelBase::get_View()
    {
        if (MorvaEngine::Object::op_Implicit(cachedView))
            return cachedView;
        cachedView = As<LoginController>(view);
        return cachedView;
    }

    void LoginPanelBase::Prepare()
    {
        NoticeService::EnsureCreated();
        GameUi::get_Instance();
    }

    Ref<String> LoginPanelBase::ItemName(Ref<UiItem> item, int32_t part)
    {
        Ref<Array<Ref<String>>> parts = item->get_NameParts();
        if (parts.Get() == nullptr || part >= parts->get_Length() || parts->at(part).Get() == nullptr)
            return String::Empty();
        return parts->at(part);
    }

    bool LoginPanelBase::OnClick(Ref<System::Object> button)
    {
        const Ref<String> name = ItemName(Cast<UiItem>(button), 0);
        if (name->get_Length() == 0)
            return false;
        if (LoginBaseIs(name, lobby_texts::kWxLoginButton))
            SavedLogin::get_Instance()->TryAutoSignIn(lobby_texts::kWxSignIn);
        else if (LoginBaseIs(name, lobby_texts::kSecondLoginButton))
            SavedLogin::get_Instance()->TryAutoSignIn(lobby_texts::kSecondSignIn);
        else if (LoginBaseIs(name, lobby_texts::kWebsiteButton))
            MorvaEngine::Application::OpenURL(LoginBaseText(lobby_texts::kWebsiteAddress));
        else if (LoginBaseIs(name, lobby_texts::kPromptButton))
            GameUtil::ShowPromptWithIndicator();
        else
            return false;
        return true;
    }

    bool LoginPanelBase::OnToggle(Ref<System::Object> toggle, bool on)
    {
        if (!LoginBaseIs(ItemName(Cast<UiItem>(toggle), 0), lobby_texts::kRememberToggle))
            return false;
        MorvaEngine::PlayerPrefs::SetInt(LoginBaseText(lobby_texts::kRememberKey), on ? 1 : 0);
        if (!on)
            RequestApi::get_Instance()->ForgetSavedPassword();
        return false;
    }
}

QUORAX_REGISTER(game::LoginPanelBase, game::kGameImage)
{
    QUORAX_FIELD(cachedView, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_View);
    QUORAX_METHOD(Prepare);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnDestroy);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnToggle);
    QUORAX_METHOD(ItemName);
}

#include "Game/Lobby/HallScreenBase.h"
#include "Game/Lobby/Club/ClubListModel.h"
#include "Game/Lobby/Club/ClubService.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameRoot.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/UiItem.h"
#include "Game/Lobby/VersionedFileCache.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Requests/LobbyWebService.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SocketClient.h"
#include "Game/UI/UiFramework.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace game
{
    using System::String;
    using StringRef = Ref<String>;

    namespace
    {
        bool IsHallText(const StringRef& text, const char* fixed) { return String::op_Equality(text, game::Text(fixed)); }
    }

    Ref<HallController> HallScreenBase::get_Controller()
    {
        if (!MorvaEngine::Object::op_Implicit(hallController))
            hallController = As<HallController>(view);
        return hallController;
    }

    void HallScreenBase::EnsureStarted()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        if (api->get_PreviousScene() == 0)
            api->SendService39();
        // The hall's awake goes on after this call: a missing cache must not cut it short.
        if (Ref<VersionedFileCache> cache = VersionedFileCache::get_Instance(); MorvaEngine::Object::op_Implicit(cache))
            cache->StartPolling();
        else
            MorvaEngine::Debug::LogWarning(game::Text(kNoFileCache));
    }

    bool HallScreenBase::OnItemClick(Ref<System::Object> clicked)
    {
        Ref<UiItem> item = Cast<UiItem>(clicked);
        const StringRef name = item->actionName;
        if (name.Get() == nullptr)
            return false;
        if (commands.Get() == nullptr)
        {
            commands = New<System::Collections::Generic::Dictionary<StringRef, int32_t>>();
            for (int32_t i = 0; i < kCommandCount; ++i)
                commands->set_Item(game::Text(kCommands[i]), i);
        }
        int32_t command = -1;
        if (!commands->TryGetValue(name, command))
            return false;
        Ref<MorvaEngine::GameObject> self = get_gameObject();
        switch (command)
        {
            case 0: MorvaEngine::Application::OpenURL(game::Text(kWebAddress)); break;
            case 1: GameUi::ShowMessageBox(game::Text(kBoxId), game::Text(kBoxTitle), game::Text(kBoxText), -1, 1, nullptr); break;
            case 2: LobbyWebService::OpenScreenA(self); break;
            case 3:
            case 4: HallController::OpenScenePage(self, 1); break;
            case 5: HallController::OpenScenePage(self, 0); break;
            case 6: RequestApi::get_Instance()->ChangeScene(kRecordScene, -1); break;
            case 7:
                GameRoot::get_Instance()->BeginDelayedAction();
                RequestApi::get_Instance()->GoBack();
                MorvaEngine::Debug::LogError(game::Text(kBackError));
                break;
            case 8:
                if (UiFramework::GetSharedPanel().Get() != nullptr)
                    UiFramework::OpenSharedPanel(nullptr);
                break;
            case 9:
                GameRoot::get_Instance()->BeginDelayedAction();
                RequestApi::get_Instance()->ChangeScene(kLoginScene, -1);
                ClubService::get_Instance()->clubModel->Reset();
                SocketClient::get_Instance()->Close(false);
                break;
            default: LobbyWebService::OpenScreenB(self); break;
        }
        return true;
    }

    bool HallScreenBase::OnItemToggle(Ref<System::Object> toggled, bool on)
    {
        const StringRef note = Cast<UiItem>(toggled)->noteText;
        if (note.Get() == nullptr)
            return false;
        if (IsHallText(note, kEffectsToggle))
        {
            GameSound::get_Instance()->SetEffectsMuted(on);
            return true;
        }
        if (IsHallText(note, kMusicToggle))
        {
            GameSound::get_Instance()->SetMusicMuted(on);
            return true;
        }
        return false;
    }

    void HallScreenBase::OnNumberedClick(int32_t, Ref<System::Object>) {}

    void HallScreenBase::OnItem(Ref<UiItem>) {}

    void HallScreenBase::OnOpen() {}
}

QUORAX_REGISTER(game::HallScreenBase, game::kGameImage)
{
    QUORAX_FIELD(hallController);
    QUORAX_FIELD(commands);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Controller);
    QUORAX_METHOD(EnsureStarted);
    QUORAX_METHOD(OnItemClick);
    QUORAX_METHOD(OnItemToggle);
    QUORAX_METHOD(OnNumberedClick);
    QUORAX_METHOD(OnItem);
    QUORAX_METHOD(OnOpen);
}

// HallScreen: waking, starting and entering the hall, its modes and game list, the banner,
// the coroutines and the stored sign-in's form post.
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Common/GameText.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Common/DeferredCallHolder.h"
#include "Game/UI/GameResources.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/SettingsFile.h"
#include "Game/Requests/AppEvents.h"
#include "Game/Common/Services/GuideHooks.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/ScreenCalls.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Lobby/SavedLogin.h"
#include "Game/Requests/ClientConfig.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Lobby/LobbyRoutines.h"
#include "Game/Requests/RegionConfig.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/UI/MatchPanel.h"
#include "Game/UI/ResourceService.h"
#include "Game/UI/UiHelpers.h"
#include "Game/Requests/UiShared.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Settings/PlayerPrefs.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/ScrollRect.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using MorvaEngine::Object;
    using StringRef = HallScreen::StringRef;
    using Routine = HallScreen::Routine;
    namespace hall = lobby_texts::hall;

    namespace
    {
        using HallSelf = Ref<HallScreen>;

        // The label and the value are joined with nothing between them, so the label text must
        // carry its own separator.
        void Log(const char* text, const StringRef& value) { MorvaEngine::Debug::Log(String::Concat(game::Text(text), value)); }

        // The engine's running time in seconds, as text. Awake and OnEnterHall both log it, so the
        // difference between their two log lines is the time it took to get from one to the other.
        StringRef Seconds() { return System::ToString(MorvaEngine::Time::get_realtimeSinceStartup()); }

        // Two scene kinds count as the room list. SelectMode turns either into mode 1, and
        // OnConnectResult applies the same test to the scene the player came from.
        bool IsRoomListEntry(int32_t entry) { return entry == hall::kRoomListKinds[0] || entry == hall::kRoomListKinds[1]; }

        // A list view that has an item list and nothing in it.
        bool HasEmptyList(const Ref<ListView>& list) { return list->items.Get() != nullptr && list->items->get_Count() == 0; }
        // A null item list is kept apart from an empty one, because OnConnectResult refills an
        // empty list in any state but a null one only under further conditions.
        bool HasNoList(const Ref<ListView>& list) { return list->items.Get() == nullptr; }
        bool HasItems(const Ref<ListView>& list) { return list->items.Get() != nullptr && list->items->get_Count() > 0; }

        Ref<MorvaEngine::UI::ScrollRect> ListScroll(const Ref<HallController>& controller)
        {
            // The true argument includes inactive children, so the scroll view is found even while
            // the list is hidden.
            return controller->gameListView->GetComponentInChildren<MorvaEngine::UI::ScrollRect>(true);
        }
    }

    // [SECTION] Subscriptions: each made once, each removed by Unsubscribe.
    void HallScreen::Subscribe()
    {
        // The handlers that use the screen copy this reference, so they keep the screen object
        // referenced while they stay subscribed. Each handler is also kept in a field, since
        // removing it later needs the same delegate object that was added.
        HallSelf self(this);
        Ref<PlatformBridge> bridge = PlatformBridge::get_Instance();
        cityHandler = System::Action<StringRef, StringRef>::Create([self](StringRef p, StringRef c) { self->OnCityChanged(p, c); });
        bridge->add_CityChanged(cityHandler);
        // The first flag of the event is dropped. Only the second, the success flag, decides
        // whether OnConnectResult does anything.
        connectHandler = System::Action<bool, bool>::Create([self](bool, bool ok) { self->OnConnectResult(ok); });
        AppEvents::add_RecordListsReady(connectHandler);
        formHandler = System::Action<Ref<PackHead>>::Create([self](Ref<PackHead> header) { self->OnFormResult(header); });
        AppEvents::add_Reply60041(formHandler);
        recordsHandler = System::Action<Ref<Array<StringRef>>>::Create([self](Ref<Array<StringRef>> r) { self->OnDailyRecords(r); });
        AppEvents::add_Reply60050Texts(recordsHandler);
        queryHandler = System::Action<int32_t, bool>::Create([self](int32_t kind, bool ok) { self->OnSwitchChanged(kind, ok); });
        AppEvents::add_OperationResult(queryHandler);
        // This event carries no data, so the message is a fixed text.
        clubFormHandler = System::Action<>::Create([self] { self->ShowHallMessage(hall::kJoinedMessage); });
        AppEvents::add_Reply50010Done(clubFormHandler);
    }

    // [SECTION] Awake, Start and the hall's entry
    void HallScreen::Awake()
    {
        HallSelf self(this);
        PlatformBridge::get_Instance()->locationEnabled = true;
        // The handlers are added before the base is started, so an event raised while it starts
        // already finds them.
        Subscribe();
        HallScreenBase::EnsureStarted();
        MorvaEngine::Debug::Log(game::Text(hall::kAwakeLog));
        // From here on the sign-in callback made in CheckStoredSignIn can reach the screen. It
        // looks the screen up through Instance and does nothing while there is none.
        Instance = self;
        Log(hall::kInstanceLog, Seconds());
        slideOffset = MorvaEngine::Vector3(hall::kSlideX, hall::kSlideY, 0.0f);
        // The two parts are joined as they stand, so any path separator has to be part of
        // kSettingsFile.
        settingsFilePath = String::Concat(MorvaEngine::Application::get_persistentDataPath(), game::Text(hall::kSettingsFile));
        Ref<RequestApi> api = RequestApi::get_Instance();
        // The hall's scene serves kinds 1 to 3: a switch between them changes the mode.
        sceneHandler = RequestApi::SceneHandler::Create([self](int32_t, int32_t next) { self->OnModeTab(nullptr, next); });
        api->add_SceneChanged(sceneHandler);
        // This handler captures no screen, as a share result is only logged with its code.
        shareHandler = PlatformBridge::ShareHandler::Create([](StringRef tag, int32_t code) { LogError(tag, Box(code)); });
        PlatformBridge::get_Instance()->add_ShareResult(shareHandler);
        deferredHandler = System::Action<>::Create([self] { self->SlideMenu(); });
        // This is an assignment, not an added handler: the holder keeps one callback, and the
        // hall's replaces whatever was set before. The same goes for lobbyCallback below, while
        // lobbyEvent takes the handler next to others.
        DeferredCallHolder::get_Instance()->callback = deferredHandler;
        lobbyCallbackHandler = System::Action<>::Create([self] { self->OnGameListDirty(); });
        api->lobbyCallback = lobbyCallbackHandler;
        lobbyEventHandler = System::Action<>::Create([self] { self->RefreshGameLists(); });
        // The two lobby notifications differ. The callback goes to OnGameListDirty, which may
        // rebuild the order, and the event goes to RefreshGameLists.
        api->lobbyEvent.Add(lobbyEventHandler);
    }

    // The steps that do not need the guide file come first, because a false result from
    // LoadGuideFile ends the method. A new step placed after that test is skipped whenever the
    // guide file does not load.
    void HallScreen::Start()
    {
        HallSelf self(this);
        Ref<HallController> controller = get_Controller();
        // The game list's entries show their names, icons and banners through the hall.
        BindList(controller->gameListView, true);
        const StringRef scrollKey = game::Text(hall::kScrollKey);
        // Only the horizontal position is stored; the vertical one is set to 0. Without the key
        // test a first visit would move the content to x = 0 instead of leaving it where the
        // prefab has it.
        if (MorvaEngine::PlayerPrefs::HasKey(scrollKey))
            ListScroll(controller)->get_content()->set_anchoredPosition(MorvaEngine::Vector2(MorvaEngine::PlayerPrefs::GetFloat(scrollKey), 0.0f));
        // The player record comes with the sign-in's reply: without it the hall opens with no
        // avatar to load.
        if (Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer(); me.Get() == nullptr)
            MorvaEngine::Debug::LogWarning(game::Text(hall::kNoPlayerAvatarLog));
        else if (!String::IsNullOrEmpty(me->AvatarUrl))
            StartCoroutine(NewLoadAvatar());
        if (ClientConfig::channelId > 0)
            ShowBanner();
        controller->locationLabel->set_text(RoomOrderStore::get_Instance()->GetRegionPair().City);
        if (!LoadGuideFile())
            return;
        // The two guide timers form a pair: the first shows the start hint and the second hides
        // the hints again.
        guideHandlerA = System::Action<>::Create([self] { self->ShowStartHint(); });
        guideHandlerB = System::Action<>::Create([self] { self->HideHints(); });
        GuideHooks::add_FirstTimer(guideHandlerA);
        GuideHooks::add_SecondTimer(guideHandlerB);
        LoadRecordFile();
    }

    // Prepares what the page depends on before showing it: the entry callback, the session's close
    // event, the match panel and the badges come first, then the work for a first entry, and
    // SelectMode builds the page after all of them.
    void HallScreen::OnEnterHall()
    {
        HallSelf self(this);
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<PlatformBridge> bridge = PlatformBridge::get_Instance();
        if (bridge->entryCallback.Get() != nullptr)
        {
            Ref<GameEntry> entry = api->currentEntry;
            // Without a current game the callback still runs and gets an empty text in place of
            // the game id.
            bridge->entryCallback->Invoke(entry.Get() != nullptr ? System::ToString(entry->GameId) : String::Empty());
        }
        Ref<SessionController> session = SessionController::Instance;
        // The engine's own test is used instead of a null test, because a destroyed object can
        // still be referenced and must count as missing.
        if (Object::op_Implicit(session))
        {
            sessionHandler = System::Action<>::Create([self] { self->ResetPages(); });
            session->add_Closed(sessionHandler);
            // The session is remembered next to its handler, so the handler can be taken off the
            // same object even if SessionController::Instance has changed by then.
            sessionSource = session;
        }
        MatchPanel::EnsureCreated();
        Ref<MatchPanel> info = MatchPanel::get_Instance();
        const bool infoAlive = Object::op_Implicit(info);
        if (infoAlive)
        {
            // Made hidden and kept hidden: the panel opens from its own button, not over the
            // hall at each entry.
            info->Hide();
            gameInfoHandler = System::Action<>::Create([self] { self->RefreshAll(); });
            info->onOpenStateChanged = gameInfoHandler;
            info->SetMyUserId();
        }
        // The marker follows the panel: it is shown only when there is a live match panel.
        get_Controller()->overlayMarker->SetActive(infoAlive);
        ResetDailyBadges();
        // A previous scene of 0 marks the first entry. Coming back from another scene skips the
        // region load, the store refresh, the banner fade and the user query.
        if (api->get_PreviousScene() == 0)
        {
            RegionConfig::Load();
            UiShared::RefreshStores(api->get_MyPlayer()->UserId);
            StartCoroutine(UiTimers::FadeOut(get_Controller()->entryBanner));
            SendUserQuery(0);
        }
        // This value is a request to derive the mode from the current scene, in place of a mode
        // number.
        SelectMode(kFromRequestApi);
        Log(hall::kEnteredLog, Seconds());
        StartCoroutine(NewWatchIdle());
    }

    // [SECTION] Modes and the game list
    void HallScreen::SelectMode(int32_t value)
    {
        // The value is either a mode number or kFromRequestApi. The mode is settled and stored
        // first, then the objects are switched and the page is shown, and a waiting call to enter
        // a game runs after that.
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<HallController> controller = get_Controller();
        Log(hall::kSelectModeLog, System::ToString(value));
        sceneLoadBlocked = false;
        controller->variantChooser->SetActive(false);
        // A sub-panel whose prefab is missing stays null: there is nothing to hide then.
        Ref<PanelBase> first = get_Panel1();
        if (Object::op_Implicit(first))
            first->get_gameObject()->SetActive(false);
        // The scene kind is read even when the caller names a mode, because the waiting call
        // further down depends on it too.
        const int32_t kind = api->get_SceneIndex();
        // The main kind gives mode 0 and either room list kind gives mode 1. Any other kind is
        // logged with the previous scene and falls back to mode 0, so a page is still shown.
        if (value == kFromRequestApi)
        {
            if (kind == hall::kMainKind)
                mode = 0;
            else if (IsRoomListEntry(kind))
                mode = 1;
            else
            {
                mode = 0;
                LevelLog::Error(String::Concat(game::Text(hall::kBadKindLog), System::ToString(kind), game::Text(hall::kBadKindSeparator),
                                               System::ToString(api->get_PreviousScene())));
            }
        }
        else
            mode = value;
        controller->mode0Root->SetActive(mode == 0);
        // The extra object is only ever switched off here. In mode 1 it keeps the state it had.
        if (mode != 1)
            controller->mode1Extra->SetActive(false);
        controller->sharePanel->SetActive(false);
        // Every mode except 0 uses the hall page, not just mode 1.
        if (mode != 0)
        {
            MorvaEngine::Debug::Log(game::Text(hall::kHallPageLog));
            ShowHallPage();
        }
        else
        {
            MorvaEngine::Debug::Log(game::Text(hall::kMainPageLog));
            ShowMainPage();
        }
        if (kind == hall::kMainKind && String::op_Equality(openTag, game::Text(hall::kEnterGameCall)))
        {
            // The tag is cleared before the game is entered, so a further SelectMode does not
            // enter it a second time. The arguments must be an object array whose first element is
            // a boxed 32-bit integer, the game id.
            openTag = nullptr;
            Ref<Array<Ref<System::Object>>> arguments = As<Array<Ref<System::Object>>>(openArgs);
            PlatformBridge::get_Instance()->EnterGame(System::ToString(Unbox<int32_t>(arguments->at(0))), nullptr);
        }
        ScreenCalls::SendToPanel(get_gameObject(), nullptr, nullptr);
        PendingPanel::Close();
        GameResources::CheckCurrent();
        GameUi::HideAllPanels();
    }

    void HallScreen::ShowGameList(int32_t listMode, bool tick)
    {
        Log(hall::kGameListLog, System::ToString(listMode));
        // The mode is stored before the order is read, since GetOrdered is given no mode and the
        // toggle below reads the mode back from the store.
        RoomOrderStore::SetMode(listMode);
        RoomOrderStore::EntryArray entries = RoomOrderStore::get_Instance()->GetOrdered();
        // A missing order counts as zero entries, so the view is filled with an empty array and
        // the call is not skipped.
        const int32_t count = entries.Get() != nullptr ? entries->get_Length() : 0;
        Ref<Array<Ref<System::Object>>> items = Array<Ref<System::Object>>::New(count);
        for (int32_t i = 0; i < count; ++i)
            items->at(i) = entries->at(i);
        ListViewUtil::Fill(get_Controller()->gameListView, items, nullptr, 0);
        // The stored mode is the index into modeToggles, so there must be one toggle for each
        // mode. OnConnectResult and OnGameListDirty ask for the tick because they refill the list
        // without a click on a tab.
        if (tick)
            get_Controller()->modeToggles->at(RoomOrderStore::get_Mode())->set_isOn(true);
    }

    // Fills the game list once the records have arrived, if it still has nothing to show. A list
    // that already has items is left alone.
    void HallScreen::OnConnectResult(bool success)
    {
        Log(hall::kConnectResultLog, System::ToString(success));
        if (!success)
            return;
        Ref<ListView> list = get_Controller()->gameListView;
        // A null list is refilled only if it is visible and the player did not come from a room
        // list. An empty list is refilled whether it is visible or not.
        const bool refill = list->get_gameObject()->get_activeSelf() && !IsRoomListEntry(RequestApi::get_Instance()->get_PreviousScene()) && HasNoList(list)
                                ? true
                                : HasEmptyList(list);
        if (!refill)
            return;
        // The order is rebuilt before it is shown, and the dirty flag is cleared last, when the
        // view matches the new order.
        RoomOrderStore::get_Instance()->Rebuild();
        ShowGameList(RoomOrderStore::get_Mode(), true);
        RequestApi::get_Instance()->set_GameListDirty(false);
    }

    void HallScreen::OnGameListDirty()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<ListView> list = get_Controller()->gameListView;
        // The method returns early only when the view has items and the dirty flag is off. A view
        // with items has a list, so the scene test in the first part does not change that result.
        if (!(api->get_PreviousScene() != 2 && HasNoList(list)) && HasItems(list) && !api->get_GameListDirty())
            return;
        RoomOrderStore::EntryArray current = RoomOrderStore::get_Instance()->GetOrdered();
        // The stored order is reused only if it has entries and is not dirty. With 12 entries and
        // no flag, an empty view is refilled from them; with the flag set, the same 12 are rebuilt
        // first.
        if (!(current.Get() != nullptr && current->get_Length() > 0 && !api->get_GameListDirty()))
            RoomOrderStore::get_Instance()->Rebuild();
        ShowGameList(RoomOrderStore::get_Mode(), true);
        api->set_GameListDirty(false);
    }

    void HallScreen::ShowBanner()
    {
        Ref<MorvaEngine::Texture2D> banner = PlatformBridge::get_Instance()->bannerTexture;
        if (!Object::op_Implicit(banner) || ClientConfig::channelId < 1)
            return;
        Ref<MorvaEngine::UI::Image> image = get_Controller()->bannerImage;
        Ref<MorvaEngine::Texture2D> shown = image->get_sprite()->get_texture();
        // The area is measured on the texture shown now, so the new sprite keeps its pixel size.
        // If that is 600 by 200, the sprite takes 600 by 200 pixels of the banner from its corner
        // at 0, 0, and the banner must be at least that large.
        const MorvaEngine::Rect rect(0.0f, 0.0f, (float)shown->get_width(), (float)shown->get_height());
        image->set_sprite(MorvaEngine::Sprite::Create(banner, rect, MorvaEngine::Vector2(0.5f, 0.5f)));
    }

    // [SECTION] Coroutines and the stored sign-in
    Routine HallScreen::NewLoadAvatar() { return LobbyRoutines::OwnAvatarRoutine(HallSelf(this)); }

    Routine HallScreen::NewWatchIdle() { return LobbyRoutines::PresenceLoop(); }

    Routine HallScreen::NewHoldFlag(Ref<LobbyMainScreen> target) { return LobbyRoutines::ClickLockRoutine(target); }

    // The three texts are the pieces SplitToken makes, and they must be passed on in the same
    // order.
    Routine HallScreen::NewPostAccountForm(StringRef first, StringRef second, StringRef third)
    {
        return LobbyRoutines::ExternalFormPost(first, second, third);
    }

    void HallScreen::CheckStoredSignIn()
    {
        Ref<SavedLogin> service = SavedLogin::get_Instance();
        // The flag and the callback are set before the attempt starts, so a result that comes back
        // at once is still delivered.
        service->useCallback = true;
        // The callback captures no screen and looks up Instance when the result arrives. If the
        // hall has gone by then the result is dropped, and if a new hall has replaced it the new
        // one gets it.
        service->resultCallback = System::Action<int32_t>::Create([](int32_t code) {
            if (Object::op_Implicit(Instance))
                Instance->OnSignInChecked(code);
        });
        service->TryAutoSignIn(lobby_texts::kWxSignIn);
    }

    // Cuts a text into two pieces of at most 50 characters and a third with everything left, so
    // joining the three gives the text back. A length of 130 gives 50, 50 and 30; a length of 70
    // gives 50, 20 and an empty third. A null token gives three empty texts.
    void HallScreen::SplitToken(StringRef token, StringRef& first, StringRef& second, StringRef& third)
    {
        constexpr int32_t kPart = 50;
        const StringRef text = token.Get() != nullptr ? token : String::Empty();
        const int32_t length = text->get_Length();
        const int32_t a = length < kPart ? length : kPart;
        // The second length is taken from what the first piece left over, so a short text gives 0
        // here and Substring is never asked for more than there is.
        const int32_t b = length - a < kPart ? length - a : kPart;
        first = text->Substring(0, a);
        second = text->Substring(a, b);
        third = text->Substring(a + b);
    }

    void HallScreen::OnSignInChecked(int32_t code)
    {
        // An unexpected code is logged and does not end the method: the stored text is split and
        // posted either way.
        if (code != lobby_texts::kWxSignIn)
            MorvaEngine::Debug::LogError(String::Concat(game::Text(hall::kSignInCheckLog), System::ToString(code)));
        StringRef first, second, third;
        SplitToken(SavedLogin::get_Instance()->loginText, first, second, third);
        StartCoroutine(NewPostAccountForm(first, second, third));
    }
}

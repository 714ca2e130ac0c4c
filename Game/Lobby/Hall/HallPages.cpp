// HallScreen: the main page and the hall page, the room list's level rows and blank rows, the
// game lists' refresh and the slide menu.
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Common/GameText.h"

#include "Game/Common/GameSound.h"
#include "Game/Common/HallRecords.h"
#include "Game/Common/ListView.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Lobby/RoomTiers.h"
#include "Game/Common/ScrollingNotice.h"
#include "Game/Common/SettingsFile.h"
#include "Game/Common/Tween.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Lobby/PlatformBridge.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/RoomOrderStore.h"
#include "Game/Requests/SharedConfig.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Lobby/LobbyPanels.h"
#include "Game/UI/MatchPanel.h"
#include "Game/Requests/UiShared.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using MorvaEngine::Object;
    using StringRef = HallScreen::StringRef;
    using ObjectArray = Ref<Array<Ref<System::Object>>>;
    namespace hall = lobby_texts::hall;

    namespace hall_pages
    {
        constexpr float kShownAlpha = 1.0f;
        constexpr float kHiddenAlpha = 0.0f;
        constexpr float kMusicVolume = 1.0f;
        // Weekdays are stored as 1 for Monday to 7 for Sunday, while DayOfWeek counts from 0 for
        // Sunday.
        constexpr int32_t kSunday = 7;
        constexpr int32_t kMonday = 1;

        // Accepts a null or destroyed panel, so a sub-panel that did not load does no harm here.
        void Hide(const Ref<PanelBase>& panel)
        {
            if (Object::op_Implicit(panel))
                panel->get_gameObject()->SetActive(false);
        }

        void PlayMusic(const StringRef& clip)
        {
            GameSound::get_Instance()->Play(clip, hall::kMusicChannel, kMusicVolume);
        }

        // A row's items show what they hold as the list makes them: nothing else refreshes the
        // room list's items, so without it the rows keep their template's empty texts.
        void BindRoomRows(const Ref<HallScreen>& screen, const Ref<ListView>& list)
        {
            list->itemBinder = ItemBinder::Bind<&HallScreen::DisplayItem>(screen);
        }

        // Tells an empty list, 0, from one whose item collection was not made yet, -1;
        // ShowMainPage treats the two differently.
        int32_t ItemCount(const Ref<ListView>& list) { return list->items.Get() != nullptr ? list->items->get_Count() : -1; }

        // The notice texts, last first, each with the suffix; the first clears the list.
        void CopyNotices()
        {
            Ref<SharedConfig::TextList> texts = SharedConfig::get_Instance()->noticeTexts;
            const StringRef suffix = game::Text(hall::kNoticeSuffix);
            // With three texts the order is 2, 1, 0, and text 2 carries the clearing flag. An
            // empty list adds nothing, so the notices already there stay.
            for (int32_t i = texts->get_Count() - 1; i >= 0; --i)
                ScrollingNotice::AddText(String::Concat(texts->get_Item(i), suffix), ScrollingNotice::kStanding, i == texts->get_Count() - 1);
        }
    }

    // [SECTION] The two pages
    void HallScreen::ShowMainPage()
    {
        using namespace hall_pages;
        Ref<HallController> controller = get_Controller();
        Ref<RequestApi> api = RequestApi::get_Instance();
        controller->mainRoot->SetActive(true);
        controller->hallRoot->SetActive(false);
        Hide(get_Panel8());
        controller->fadeGroup->set_alpha(kShownAlpha);
        Ref<MatchPanel> info = MatchPanel::get_Instance();
        if (Object::op_Implicit(info))
            info->ClearSelection();
        CopyNotices();
        Ref<PlatformBridge> bridge = PlatformBridge::get_Instance();
        if (bridge->mainPageHook.Get() != nullptr)
            bridge->mainPageHook->Invoke();
        // Makes sure the static fields of UiShared are set up before the sound is read from them.
        TypeInit<UiShared>();
        PlayMusic(UiShared::mainPageSound);
        const int32_t entry = api->get_PreviousScene();
        if (entry == 0)
        {
            // The retry count is put back before the request, so coming from scene 0 starts a new
            // round of tries.
            dailyRetryCount = -1;
            RequestDailyInfo();
        }
        Ref<ListView> list = controller->gameListView;
        // Counted before a rebuild can change the list, so the log and the test below speak of the
        // list as it was found.
        const int32_t items = ItemCount(list);
        MorvaEngine::Debug::Log(String::Concat(game::Text(hall::kEntryValueLog), System::ToString(entry),
                                               items >= 0 ? String::Concat(game::Text(hall::kEntryItemsLog), System::ToString(items))
                                                          : game::Text(hall::kNoGameListLog)));
        // An empty list is rebuilt from wherever the player comes. A list without a collection is
        // rebuilt too, unless the previous scene was one of the two room list kinds. A list with
        // items is kept.
        if (items == 0 || (items < 0 && entry != hall::kRoomListKinds[0] && entry != hall::kRoomListKinds[1]))
        {
            MorvaEngine::Debug::Log(game::Text(hall::kRebuildLog));
            RoomOrderStore::get_Instance()->Rebuild();
            ShowGameList(RoomOrderStore::get_Mode(), true);
            // Cleared after the rebuild, as the list is now up to date.
            api->set_GameListDirty(false);
        }
        const int32_t day = (int32_t)System::DateTime::get_Now().get_DayOfWeek();
        // Sunday's 0 becomes 7 and the other days keep their number, so Wednesday stays 3.
        weekday = day == 0 ? kSunday : day;
        // Runs on each showing of the main page on a Monday, not just the first.
        if (weekday == kMonday)
            UiShared::settingsStoreB->SetInt(0);
        // Called last, so the callback finds the pages, the list and the weekday already set.
        if (UiShared::pageCallback.Get() != nullptr)
            UiShared::pageCallback->Invoke();
    }

    void HallScreen::ShowHallPage()
    {
        using namespace hall_pages;
        Ref<HallController> controller = get_Controller();
        Ref<RequestApi> api = RequestApi::get_Instance();
        controller->fadeGroup->set_alpha(kHiddenAlpha);
        // PanelAt creates the panel if it was not used yet, so this can load it merely to hide it.
        Hide(PanelAt(6));
        TypeInit<UiShared>();
        PlayMusic(UiShared::hallPageSound);
        const int32_t listMode = RoomOrderStore::get_Mode();
        Ref<game::RoomEntry> table = api->currentRoom;
        // The table config is fetched in list mode 0 alone. In other modes it stays null, and the
        // method ends before the room list and the match panel.
        Ref<TableConfig> info = listMode == 0 ? api->get_TableConfig() : Ref<TableConfig>();
        Ref<PlatformBridge> bridge = PlatformBridge::get_Instance();
        if (bridge->hallPageHook.Get() != nullptr)
            bridge->hallPageHook->Invoke();
        // Needs both a current room and list mode 1; a room left over in mode 0 still gets the
        // hall page.
        if (table.Get() != nullptr && listMode == 1)
        {
            // The table's own view shows instead; the pages stay as they are.
            MorvaEngine::Debug::Log(String::Concat(game::Text(hall::kSessionViewLog), System::ToString(true), QUORAX_STR(" "), System::ToString(false)));
            Ref<SessionController> session = SessionController::Instance;
            if (Object::op_Implicit(session))
                session->Show(Array<Ref<System::Object>>::New(0));
        }
        else
        {
            controller->mode1Extra->SetActive(true);
            controller->mainRoot->SetActive(false);
            controller->hallRoot->SetActive(true);
        }
        if (info.Get() == nullptr)
            return;
        // The layout kind picks the rows and whether the header shows. With any other kind the
        // header and the room list stay as they are.
        if (info->layoutKind == hall::kLayoutBlankRows)
        {
            controller->levelHeader->SetActive(false);
            ShowBlankRows();
        }
        else if (info->layoutKind == hall::kLayoutLevelRows)
        {
            controller->levelHeader->SetActive(true);
            ShowLevelRows();
        }
        Ref<MatchPanel> panel = MatchPanel::get_Instance();
        if (Object::op_Implicit(panel))
            panel->SelectMatch(info->gameId);
    }

    // Puts back the main page's visibility alone: no music, hooks, notices or list rebuild, which
    // ShowMainPage brings along.
    void HallScreen::ResetPages()
    {
        using namespace hall_pages;
        Ref<HallController> controller = get_Controller();
        MorvaEngine::Debug::Log(game::Text(hall::kResetPagesLog));
        controller->fadeGroup->set_alpha(kShownAlpha);
        controller->mainRoot->SetActive(true);
        controller->hallRoot->SetActive(false);
    }

    void HallScreen::RefreshGameLists()
    {
        // Outside mode 0 nothing is done, and the dirty mark stays set for a later refresh.
        if (mode != 0)
            return;
        MorvaEngine::Debug::Log(game::Text(hall::kRebuildLog));
        RoomOrderStore::get_Instance()->Rebuild();
        ShowGameList(RoomOrderStore::get_Mode(), true);
        Ref<GamePanel8> games = As<GamePanel8>(get_Panel8());
        // The games panel is refilled only while its list is switched on.
        if (Object::op_Implicit(games) && Object::op_Implicit(games->listView) && games->listView->get_gameObject()->get_activeSelf())
            games->Refill();
        RequestApi::get_Instance()->set_GameListDirty(false);
    }

    // [SECTION] The room list
    void HallScreen::ShowLevelRows()
    {
        Ref<TableConfig> info = RequestApi::get_Instance()->get_TableConfig();
        if (info.Get() == nullptr || info->levelRecords.Get() == nullptr)
        {
            MorvaEngine::Debug::Log(game::Text(hall::kNoLevelsLog));
            return;
        }
        // The config can hold back its last level: 9 records with excludeLastLevel at 1 count as
        // 8.
        const int32_t levels = info->levelRecords->get_Length() - (info->excludeLastLevel == 1 ? 1 : 0);
        const int32_t perRow = tiers::RoomTier::kEntriesPerTier;
        // A remainder is logged but does not stop the list. If a tier held 4 entries, 10 levels
        // would make 2 rows and the last 2 levels would have none.
        if (levels % perRow != 0)
            LevelLog::Error(String::Concat(game::Text(hall::kLevelCountLog), System::ToString(levels / perRow)));
        // An empty table with the last level excluded gives -1 levels; the test turns that into 0
        // rows instead of a negative array length.
        const int32_t count = levels > 0 ? levels / perRow : 0;
        ObjectArray rows = Array<Ref<System::Object>>::New(count);
        for (int32_t i = 0; i < count; ++i)
            rows->at(i) = tiers::RoomTier::FromTable(i);
        Ref<HallController> controller = get_Controller();
        // ShowBlankRows fills the same list view with another template, so the template is set on
        // each fill. The binder too has to be there before Fill makes the rows.
        controller->roomListView->itemTemplate = controller->levelRowTemplate;
        hall_pages::BindRoomRows(Ref<HallScreen>(this), controller->roomListView);
        ListViewUtil::Fill(controller->roomListView, rows, controller->levelRowTemplate, 0);
    }

    void HallScreen::ShowBlankRows()
    {
        MorvaEngine::Debug::Log(game::Text(hall::kBlankRowsLog));
        Ref<TableConfig> info = RequestApi::get_Instance()->get_TableConfig();
        // An empty variant list is refused as well, because the row count is read from its first
        // entry.
        if (info.Get() == nullptr || info->variants.Get() == nullptr || info->variants->get_Length() == 0)
        {
            MorvaEngine::Debug::Log(game::Text(hall::kNoCatalogueLog));
            return;
        }
        // The first variant alone sets the number of rows; a negative count is taken as 0 below.
        const int32_t count = info->variants->at(0)->count;
        ObjectArray rows = Array<Ref<System::Object>>::New(count > 0 ? count : 0);
        // Each row gets an object of its own, though it carries no data from the config.
        for (int32_t i = 0; i < rows->get_Length(); ++i)
            rows->at(i) = New<PlaceholderRow>();
        MorvaEngine::Debug::Log(game::Text(hall::kBlankRowsLog));
        Ref<HallController> controller = get_Controller();
        controller->roomListView->itemTemplate = controller->blankRowTemplate;
        hall_pages::BindRoomRows(Ref<HallScreen>(this), controller->roomListView);
        ListViewUtil::Fill(controller->roomListView, rows, controller->blankRowTemplate, 0);
    }

    // [SECTION] The slide menu: to its rest position shifted left by its own width, in its
    // parent's space, over one second.
    void HallScreen::SlideMenu()
    {
        Ref<MorvaEngine::RectTransform> panel = get_Controller()->slidePanel;
        const float width = panel->get_rect().get_width();
        // Keys and values alternate, so the length is twice the number of settings: three pairs
        // make six.
        ObjectArray pairs = Array<Ref<System::Object>>::New(6);
        pairs->at(0) = TWEEN_KEY(kPosition);
        // The target comes from slideOffset and not from the present position, so repeated calls
        // end at the same place. With an x of 100 and a width of 300 the menu goes to -200.
        pairs->at(1) = Box(slideOffset - MorvaEngine::Vector3(width, 0.0f, 0.0f));
        pairs->at(2) = TWEEN_KEY(kTime);
        pairs->at(3) = Box(hall::kSlideSeconds);
        pairs->at(4) = TWEEN_KEY(kIsLocal);
        // Makes the target count in the parent's space; read as a world position, the same vector
        // would be another place.
        pairs->at(5) = Box(true);
        Tween::MoveTo(panel->get_gameObject(), Tween::Hash(pairs));
    }
}

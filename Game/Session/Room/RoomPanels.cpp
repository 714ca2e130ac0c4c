/*
 * Shows a game room's status, rules, times and end result on screen. The panels keep little data
 * of their own: they read the room from RoomSession (CurrentRoom or QueriedRoom) and take modes,
 * item binders and the game's room panel from SessionController::Instance. RoomInfoPanel builds
 * the game's room panel and, in play mode 1, also replaces CurrentRoom, which the status item and
 * the times panel read later. A result travels from ResultPanel to the layout for its member count
 * and on to that layout's rows. Lists get their item binder before they are filled. The blocks at
 * the end register the classes with their fields and methods.
 */
#include "Game/Session/Room/RoomPanels.h"

#include "Game/Common/ListView.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Session/ResumeState.h"
#include "Game/Common/RoomNumberPad.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Common/TextLabel.h"
#include "Game/Common/AvatarCache.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomRules.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/SessionTexts.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::GameObject;
    using MorvaEngine::Object;
    using System::String;
    namespace texts = session_texts;

    namespace
    {
        // Copies the references one by one into an object array for the list filler; the elements
        // themselves are shared with the input. An empty input gives an empty array.
        template<class T>
        Ref<Array<Ref<System::Object>>> ToObjects(Ref<Array<Ref<T>>> items)
        {
            Ref<Array<Ref<System::Object>>> objects = Array<Ref<System::Object>>::New(items->get_Length());
            for (int32_t i = 0; i < items->get_Length(); ++i)
                objects->at(i) = items->at(i);
            return objects;
        }

        // Builds the prefab name as prefix, decimal type, suffix, and attaches the result to the
        // host. The result can be null, which the callers test for.
        Ref<GameObject> LoadRoomPanel(int32_t type, Ref<MorvaEngine::RectTransform> host)
        {
            Ref<String> name = String::Concat(texts::RoomPanelPrefix(), System::ToString(type), texts::RoomPanelSuffix());
            return AmountFormat::LoadAndAttach(name, host);
        }

        // The game type's room panel; an entry of its own for a variant of another game (the chip
        // room of variant B, whose table follows its own entry) takes its message game's.
        Ref<GameObject> LoadGameRoomPanel(int32_t type, Ref<MorvaEngine::RectTransform> host)
        {
            // The type's own prefab comes first; the game entries are searched when it yields
            // nothing.
            Ref<GameObject> instance = LoadRoomPanel(type, host);
            if (instance.Get() != nullptr)
                return instance;
            // The first entry of this type that names a different, positive message game decides.
            // With type 1203 and message game 1001, the panel of 1001 is loaded in its place. The
            // step is taken once: 1001 is not looked up in turn, and its load may also give null.
            // A missing entry list skips the loop.
            Ref<SessionState::GameEntryList> entries = SessionState::get_Instance()->gameEntries;
            for (int32_t i = 0; entries.Get() != nullptr && i < entries->get_Count(); ++i)
                if (Ref<GameEntry> entry = entries->get_Item(i);
                    entry.Get() != nullptr && entry->GameId == type && entry->MessageGameId != type && entry->MessageGameId > 0)
                {
                    LevelLog::Info(String::Concat(QUORAX_STR("Game type "), System::ToString(type), QUORAX_STR(" shows the room panel of its message game "),
                                                  System::ToString(entry->MessageGameId)));
                    return LoadRoomPanel(entry->MessageGameId, host);
                }
            // Reached with instance still null, so the caller learns that no panel was found.
            return instance;
        }
    }

    // Mode is stored even when hiding, and before Refresh, which picks the sprite and the counters
    // by it.
    void RoomStatusItem::Show(bool show, int32_t mode)
    {
        get_gameObject()->SetActive(show);
        Mode = mode;
        if (show)
            Refresh();
    }

    // [SECTION] Status item
    void RoomStatusItem::Refresh()
    {
        Ref<SessionController> controller = SessionController::Instance;
        // The user's presence in the room decides between two exclusive views: the group with
        // counters, or the card text.
        const bool inRoom = SessionController::IsUserInRoom(RoomSession::get_Instance()->CurrentRoom);
        InRoomGroup->SetActive(inRoom);
        CardText->get_gameObject()->SetActive(!inRoom);
        if (inRoom)
        {
            ModeImage->set_sprite(ModeSprites->at(Mode));
            ShowCounts();
        }
        else
        {
            CardText->set_text(String::Concat(texts::CardPrefix(), System::ToString(controller->CardCount())));
        }
    }

    // Reads CurrentRoom without a null test, so it is for use inside a room; Refresh calls it
    // after checking that.
    void RoomStatusItem::ShowCounts()
    {
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        if (Mode != 0)
        {
            // A running round counts as well as the finished ones: with 3 finished and round 4
            // running it shows 4, and between rounds, with CurrentRound 0, it shows 3.
            const int32_t count = room->CurrentRound > 0 ? room->FinishedRounds + 1 : room->FinishedRounds;
            CountText->set_text(System::ToString(count));
            TotalText->set_text(String::Concat(System::ToString(room->Rules->TotalRounds), texts::RoundsSuffix()));
        }
        else
        {
            // The member count stands against the length of the Members array, which is the number
            // of seats: 3 members in an array of 4 show 3 and 4.
            CountText->set_text(System::ToString(SessionController::MemberCount()));
            TotalText->set_text(String::Concat(System::ToString(room->Members->get_Length()), texts::SeatsSuffix()));
        }
    }

    // Hides the mark for the moment only: while a watcher runs, its next check turns the mark on
    // again if the room is still waiting.
    void RoomStatusItem::HideWaitingMark() { WaitingMark->SetActive(false); }

    void RoomStatusItem::SetPosition(float x, float y) { get_transform()->set_localPosition(MorvaEngine::Vector3(x, y, 0.0f)); }

    // Each call starts another endless Watch loop, so one call per item is enough.
    void RoomStatusItem::StartWatcher() { StartCoroutine(Watch()); }

    Ref<System::Collections::IEnumerator> RoomStatusItem::Watch()
    {
        for (;;)
        {
            // The wait comes first, so the first check happens 0.2 seconds after the start. It
            // also yields on every pass; without it the endless loop would never give control
            // back.
            co_yield New<MorvaEngine::WaitForSeconds>(kWatchSeconds);
            // The mark stays off unless there is a room with no round running and none finished,
            // outside playback.
            bool show = false;
            Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
            // No room is no waiting room: the loop must outlive the rooms it watches.
            if (!ResumeState::get_Instance()->isPlayback && room.Get() != nullptr && room->CurrentRound == 0)
                show = room->FinishedRounds == 0;
            // The object is switched only when its state differs, not on every pass.
            if (WaitingMark->get_activeSelf() != show)
                WaitingMark->SetActive(show);
        }
    }

    // [SECTION] Result
    ResultRow::ResultRow()
    {
        // Fill picks one of these by index 0 or 1, so both slots must be set before a row is used.
        // The two objects hold no data and differ by identity alone.
        FinalStyles = Array<Ref<System::Object>>::New(2);
        FinalStyles->at(0) = New<System::Object>();
        FinalStyles->at(1) = New<System::Object>();
    }

    void ResultRow::Fill(Ref<SeatScore> score, float multiplier)
    {
        // Clamped before both uses below, so the score line and the final value show the same
        // multiplier.
        if (multiplier < 0.0f)
            multiplier = 0.0f;
        // The picture is cast with As, which gives null for anything that is not a sprite.
        AvatarImage->set_sprite(As<MorvaEngine::Sprite>(AvatarCache::get_Instance()->GetPicture(score->UserId, score->AvatarUrl, score->AvatarKind)));
        IdText->set_text(String::Concat(texts::ResultIdPrefix(), System::ToString(score->UserId)));
        NameText->set_text(score->Name);
        ScoreText->set_text(String::Concat(System::ToString(score->Total), texts::ResultScoreTimes(), System::ToString(multiplier),
                                           texts::ResultScoreEnd()));
        // Total, not the multiplied value, chooses the style: a Total of 5 with multiplier 0 still
        // gets style 0.
        FinalLabel->Style = FinalStyles->at(score->Total >= 1 ? 0 : 1);
        // A Total of 12 with multiplier 0.5 gives 6, shown with the sign text in front. A Total of
        // -3 with multiplier 2 gives -6 and no added sign text.
        Ref<String> value = AmountFormat::FormatTrimmed(multiplier * (float)score->Total);
        FinalLabel->SetText(score->Total > 0 ? String::Concat(texts::ResultSign(), value) : value);
    }

    // A hidden layout returns before it touches scores or the queried room, so ResultPanel can
    // call this on all its layouts.
    void ResultLayout::Show(bool show, Ref<Array<Ref<SeatScore>>> scores)
    {
        get_gameObject()->SetActive(show);
        if (!show)
            return;
        // The binder is set before the list is filled at the end, so that the new items are bound
        // by it.
        RoundList->itemBinder = SessionController::Instance->get_ItemBinder();
        // A room whose rules carry no multiplier entry (a game without that option) counts 1.
        float multiplier = 1.0f;
        Ref<Array<Ref<String>>> settings = RoomSession::get_Instance()->QueriedRoom->Rules->Settings;
        // The multiplier is the text at index 1 of Settings, so at least two entries are needed.
        // The fallback sets 1 again because a failed parse can overwrite the variable, as .NET's
        // TryParse does with 0.
        if (settings.Get() == nullptr || settings->get_Length() < 2 || !System::TryParse<float>(settings->at(1), multiplier))
            multiplier = 1.0f;
        // The layout's rows set the count: scores needs at least as many entries as Rows, and
        // further ones are not shown.
        for (int32_t i = 0; i < Rows->get_Length(); ++i)
            Rows->at(i)->Fill(scores->at(i), multiplier);
        // The round list comes from the controller, not from scores.
        Ref<Array<Ref<RoundRow>>> rows = SessionController::Instance->BuildRoundRows();
        LevelLog::Info(String::Concat(QUORAX_STR("Result rounds: "), System::ToString(rows->get_Length())));
        ListViewUtil::Fill(RoundList, ToObjects(rows), nullptr, 0);
    }

    void ResultPanel::Show(Ref<Array<Ref<SeatScore>>> scores)
    {
        get_gameObject()->SetActive(true);
        Ref<RoomInfo> room = RoomSession::get_Instance()->QueriedRoom;
        GameNameText->set_text(SessionController::Instance->CurrentGameName());
        EndTimeText->set_text(room->EndTime.ToString(texts::ResultDateFormat()));
        // With 3 members shown is 1, the second layout. With 1 member it is -1, which matches no
        // index, so every layout is hidden; a count beyond the last layout ends the same way.
        const int32_t shown = room->CountMembers() - 2;
        for (int32_t i = 0; i < Layouts->get_Length(); ++i)
            Layouts->at(i)->Show(i == shown, scores);
    }

    // [SECTION] Information panel
    void RoomInfoPanel::Init(Ref<System::Object> argument)
    {
        // The panel's own binder is first in the combined delegate, so BindTab runs before the
        // controller's binder for the same item. Combine returns the base delegate type, hence the
        // cast.
        Ref<ItemBinder> own = ItemBinder::Bind<&RoomInfoPanel::BindTab>(Ref<RoomInfoPanel>(this));
        TabList->itemBinder = Cast<ItemBinder>(System::Delegate::Combine(own, SessionController::Instance->get_ItemBinder()));
        PopupPanelBase::Init(argument);
        ResetTabs();
        // The list is filled with nothing here; its real tabs come from FillTabs at the end of
        // ShowGameRoomPanel.
        ListViewUtil::Fill(TabList, Array<Ref<System::Object>>::New(0), nullptr, 0);
        ShowGameRoomPanel();
        const int32_t mode = SessionController::Instance->PlayMode;
        TitleText->set_text(mode == 0 ? texts::InfoTitleRoom() : texts::InfoTitleClub());
        RoomModeGroup->SetActive(mode == 0);
    }

    void RoomInfoPanel::OnEnable()
    {
        // Init uses both references at once, and activation can come before either is there.
        if (Object::op_Implicit(TabList) && Object::op_Implicit(SessionController::Instance))
            Init(nullptr);
    }

    void RoomInfoPanel::ResetTabs()
    {
        // With KeepTab set, the list keeps its value when the panel is opened again.
        if (!KeepTab)
            TabList->SetValueAndReset(1);
    }

    int32_t RoomInfoPanel::TabCount()
    {
        const int32_t type = SessionController::CurrentGameType();
        // The two comparisons are joined before the choice is made: 1001 and 1005 give 3, every
        // other type gives 1.
        return type == 1001 || type == 1005 ? 3 : 1;
    }

    void RoomInfoPanel::FillTabs()
    {
        // A tab's data is its own index: 0, 1 and 2 for three tabs, or just 0 for one.
        Ref<Array<int32_t>> tabs = Array<int32_t>::New(TabCount());
        for (int32_t i = 0; i < tabs->get_Length(); ++i)
            tabs->at(i) = i;
        ListViewUtil::Fill(TabList, tabs, nullptr, 0);
    }

    // Makes the game's room panel if the type has changed, settles which room to show, then shows
    // it and fills the tabs. The panel is kept in the controller, so it outlasts a single opening
    // of this one.
    void RoomInfoPanel::ShowGameRoomPanel()
    {
        Ref<SessionController> controller = SessionController::Instance;
        const int32_t type = controller->GetGameType();
        if (controller->GameRoomPanelType != type)
        {
            // The old panel's object goes before the new one is loaded into the same host.
            if (Object::op_Implicit(controller->GameRoomPanel))
                Object::Destroy(Ref<Object>(controller->GameRoomPanel->get_gameObject()));
            // Cleared at once, so that a failed load does not leave a reference to the destroyed
            // panel.
            controller->GameRoomPanel = nullptr;
            Ref<GameObject> instance = LoadGameRoomPanel(type, controller->GameRoomPanelHost);
            // A prefab that does not load leaves the panel unset; showing it below raises.
            if (instance.Get() != nullptr)
            {
                Ref<MorvaEngine::RectTransform> rect = Cast<MorvaEngine::RectTransform>(instance->get_transform());
                const MorvaEngine::Rect size = rect->get_rect();
                // The host takes the size of the loaded panel, whatever the game's prefab
                // measures.
                controller->GameRoomPanelHost->set_sizeDelta(MorvaEngine::Vector2(size.get_width(), size.get_height()));
                // A panel of 400 by 300 is placed at (200, -150). With a centred pivot, this puts
                // its top left corner on the host's origin.
                rect->set_localPosition(MorvaEngine::Vector3(size.get_width() * 0.5f, size.get_height() * -0.5f, 0.0f));
                controller->GameRoomPanel = instance->GetComponent<GameRoomPanelBase>();
                // Subscribed once per created panel, inside the branch that makes it; doing this
                // on every opening would call the controller several times for one change.
                controller->GameRoomPanel->add_Changed(System::Action<>::Bind<&SessionController::OnGameRoomPanelChanged>(controller));
                // The type is recorded last, after a successful load, so a type whose prefab did
                // not load is tried again on the next call.
                controller->GameRoomPanelType = type;
                LevelLog::Info(String::Concat(QUORAX_STR("Room panel made for game type "), System::ToString(type)));
            }
        }
        LevelLog::Info(QUORAX_STR("Showing the game's room panel."));
        if (controller->PlayMode == 1)
        {
            Ref<GameEntry> record = controller->GameRecord;
            // A negative QueryValue leaves CurrentRoom as it is and marks no game type as loaded,
            // with -1.
            if (record->QueryValue < 0)
            {
                controller->LoadedGameType = -1;
            }
            else
            {
                // A fresh room stands in as the session's CurrentRoom. Its Rules are the record's
                // own object, not a copy, so a change made through one is seen through the other.
                Ref<RoomInfo> room = New<RoomInfo>();
                room->Rules = record->Rules;
                RoomSession::get_Instance()->CurrentRoom = room;
                LevelLog::Info(String::Concat(QUORAX_STR("Club room rules: "), room->Rules->ToString()));
                controller->LoadedGameType = controller->GetGameType();
            }
        }
        // CurrentRoom may be null here in the other play modes and is passed on untested, so a
        // ShowRoom override has to cope with that.
        controller->GameRoomPanel->ShowRoom(RoomSession::get_Instance()->CurrentRoom);
        FillTabs();
    }

    bool RoomInfoPanel::SelectMultiplierEntry(Ref<ListView> list)
    {
        // An empty list has no entry to mark and no first child to fall back on.
        if (list->items->get_Count() == 0)
            return true;
        Ref<MorvaEngine::Transform> entry;
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        if (room.Get() != nullptr)
            entry = list->FindByData(room->Rules->Settings->at(1));
        // Reached without a room, or when no entry's data matches the room's multiplier text.
        if (entry.Get() == nullptr)
            entry = list->GetActiveChild(0);
        entry->GetComponentInChildren<MorvaEngine::UI::Selectable>(true)->set_interactable(false);
        return true;
    }

    // Acts when the pressed object is a list item, belongs to a list with a select mode other than
    // 0 and bears the tab's object name. The item is tested before its list, since the list is
    // read through it.
    bool RoomInfoPanel::OnPointerClick(Ref<GameObject> pressed)
    {
        Ref<ListItemView> item = pressed->GetComponent<ListItemView>();
        if (Object::op_Implicit(item) && Object::op_Implicit(item->list) && item->list->get_SelectMode() != 0 &&
            String::op_Equality(pressed->get_name(), texts::TabObjectName()))
        {
            item->list->ToggleEntry(item->entry);
            // The controller is told of a click on the tab list's object, not on the pressed tab,
            // and after the entry has been toggled, so it finds the new selection.
            SessionController::Instance->OnObjectClick(TabList->get_gameObject());
        }
        return false;
    }

    void RoomInfoPanel::OpenKeypad() { SessionController::Instance->DigitPad->get_gameObject()->SetActive(true); }

    // Writes a log line and nothing else; the controller's binder, chained behind it in Init,
    // handles the same item next.
    void RoomInfoPanel::BindTab(Ref<UiItem> item)
    {
        LevelLog::Info(String::Concat(QUORAX_STR("Room tab bound: "), item->get_name()));
    }

    // [SECTION] Times panel
    RoomTimesPanel::RoomTimesPanel() { TimeTexts = Array<Ref<MorvaEngine::UI::Text>>::New(2); }

    void RoomTimesPanel::Init(Ref<System::Object> argument)
    {
        Ref<SessionController> controller = SessionController::Instance;
        // Set ahead of the base Init and of the summary fill below, so the lines are bound by the
        // controller.
        SummaryList->itemBinder = controller->get_ItemBinder();
        PopupPanelBase::Init(argument);
        CurrentOnlyGroup->SetActive(controller->ShownRoomView == 0);
        ShowTimes();
        Ref<RoomSession> session = RoomSession::get_Instance();
        Ref<RoomInfo> room;
        // ShownRoomView 0 stands for the current room, any other value for the queried one. The
        // chosen room must exist, as its times and number are read without a test.
        if (controller->ShownRoomView != 0)
        {
            // PageCode is static, so the value chosen here stays in force after Init returns.
            SessionController::PageCode = SessionController::kQueriedPageCode;
            room = session->QueriedRoom;
        }
        else
        {
            SessionController::PageCode = SessionController::kCurrentPageCode;
            LevelLog::Info(String::Concat(QUORAX_STR("Room summary of the current room; no room: "),
                                          System::ToString(session->CurrentRoom.Get() == nullptr)));
            room = session->CurrentRoom;
        }
        Ref<RoomRulesDescription> description = RoomSession::CreateRules(room, -1);
        // The round list is filled for the current room's view alone, after PageCode has been set
        // for it.
        if (controller->ShownRoomView == 0)
            controller->FillRoundList();
        // The number is set before GetSummaryLines is called, so the lines can include it.
        description->RoomNumber = room->RoomNumber;
        ListViewUtil::Fill(SummaryList, ToObjects(description->GetSummaryLines()), nullptr, 0);
    }

    void RoomTimesPanel::ShowTimes()
    {
        Ref<RoomSession> session = RoomSession::get_Instance();
        if (SessionController::Instance->ShownRoomView != 0)
        {
            LevelLog::Error(QUORAX_STR("Room summary of a queried room."));
            TimeTexts->at(0)->set_text(String::Concat(texts::QueriedStartPrefix(), FormatTime(session->QueriedRoom->StartTime, true)));
            TimeTexts->at(1)->set_text(String::Concat(texts::QueriedEndPrefix(), FormatTime(session->QueriedRoom->EndTime, true)));
            return;
        }
        // Slot 0 takes RoomTimeB and slot 1 takes RoomTimeA; the letters run against the order of
        // the slots, so keep the pairs together when editing.
        TimeTexts->at(0)->set_text(String::Concat(texts::CurrentOpenPrefix(), FormatTime(session->CurrentRoom->RoomTimeB, true)));
        TimeTexts->at(1)->set_text(String::Concat(texts::CurrentClosePrefix(), FormatTime(session->CurrentRoom->RoomTimeA, true)));
    }

    Ref<System::String> RoomTimesPanel::FormatTime(System::DateTime time, bool withMinutes)
    {
        // Numbers sit at even positions with their unit texts after them. 5 March 14:07 gives 3,
        // 5, 14 and 7, or 0 as the last number when withMinutes is false. The year is not shown.
        Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(8);
        parts->at(0) = System::ToString(time.get_Month());
        parts->at(1) = texts::TimeAfterMonth();
        parts->at(2) = System::ToString(time.get_Day());
        parts->at(3) = texts::TimeAfterDay();
        parts->at(4) = System::ToString(time.get_Hour());
        parts->at(5) = texts::TimeAfterHour();
        parts->at(6) = System::ToString(withMinutes ? time.get_Minute() : 0);
        parts->at(7) = texts::TimeAfterMinute();
        return System::String::Concat(parts);
    }

    // Recomputes every control from the room's present state, so it can be called again after any
    // change.
    void RoomTimesPanel::RefreshControls()
    {
        if (!get_gameObject()->get_activeSelf())
            return;
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        // A round running or finished counts as begun. Without a room this is false, and so is
        // ownerIdle below.
        const bool begun = room.Get() != nullptr && (room->CurrentRound > 0 || room->FinishedRounds > 0);
        const bool currentView = SessionController::Instance->ShownRoomView == 0;
        const bool open = !begun && currentView;
        const bool ownerIdle = room.Get() != nullptr && room->State == 0 && room->OwnerId == SessionController::CurrentUserId();
        const bool expired = SessionController::IsRoomExpired();
        // A, B and C need the current view and a game not yet begun. B and C exclude each other
        // through ownerIdle, and B does not depend on expiry. An idle owner before expiry sees A
        // and B; another member sees A and C.
        ControlA->get_gameObject()->SetActive(open && !expired);
        ControlB->get_gameObject()->SetActive(open && ownerIdle);
        ControlC->get_gameObject()->SetActive(open && !ownerIdle && !expired);
        HiddenObject->SetActive(false);
        // Takes over once the game has begun or the room has expired. In an expired room that has
        // not begun, an idle owner sees this one beside ControlB.
        ControlE->get_gameObject()->SetActive((begun || expired) && currentView);
    }

    // [SECTION] Avatar item and seat markers
    void ScoreAvatarItem::OnAvatarLoaded(int32_t userId)
    {
        // Downloads for other users are ignored. The picture is then fetched by ScoreIndex, not by
        // userId, so both fields must describe the same score.
        if (userId == UserId)
            AvatarImage->set_sprite(As<MorvaEngine::Sprite>(SessionController::Instance->AvatarForScore(ScoreIndex)));
    }

    void SeatMarker::OnEndDrag()
    {
        if (Released.Get() != nullptr)
            Released->Invoke(get_gameObject());
    }
}

// Watch is private and absent from this list; StartWatcher is the registered way to it.
QUORAX_REGISTER(game::RoomStatusItem, game::kGameImage)
{
    QUORAX_FIELD(Mode);
    QUORAX_FIELD(CountText);
    QUORAX_FIELD(CardText);
    QUORAX_FIELD(TotalText);
    QUORAX_FIELD(InRoomGroup);
    QUORAX_FIELD(ModeSprites);
    QUORAX_FIELD(ModeImage);
    QUORAX_FIELD(WaitingMark);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(ShowCounts);
    QUORAX_METHOD(HideWaitingMark);
    QUORAX_METHOD(SetPosition);
    QUORAX_METHOD(StartWatcher);
}

QUORAX_REGISTER(game::SeatMarker, game::kGameImage)
{
    QUORAX_FIELD(Node);
    QUORAX_FIELD(Released);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnEndDrag);
}

// The hooks stand in the same order as in the interface's Table and kTable. A new hook needs the
// same place in all three.
QUORAX_REGISTER(game::IRoomExtension, game::kGameImage)
{
    QUORAX_METHOD(OnValue);
    QUORAX_METHOD(FillRules);
    QUORAX_METHOD(OnPageInput);
    QUORAX_METHOD(OnItemClick);
    QUORAX_METHOD(OnPanelInput);
    QUORAX_METHOD(OnEndEdit);
}

// Changed is registered as private although the C++ member is public; handlers are meant to go
// through add_Changed and remove_Changed.
QUORAX_REGISTER(game::GameRoomPanelBase, game::kGameImage)
{
    QUORAX_FIELD(Changed, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowRoom);
    QUORAX_METHOD(OnValue);
    QUORAX_METHOD(FillRules);
    QUORAX_METHOD(OnPageInput);
    QUORAX_METHOD(OnItemClick);
    QUORAX_METHOD(OnPanelInput);
    QUORAX_METHOD(OnEndEdit);
    QUORAX_METHOD(add_Changed);
    QUORAX_METHOD(remove_Changed);
}

QUORAX_REGISTER(game::ResultRow, game::kGameImage)
{
    QUORAX_FIELD(AvatarImage);
    QUORAX_FIELD(NameText);
    QUORAX_FIELD(IdText);
    QUORAX_FIELD(ScoreText);
    QUORAX_FIELD(FinalLabel);
    QUORAX_FIELD(FinalStyles);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Fill);
}

QUORAX_REGISTER(game::ResultLayout, game::kGameImage)
{
    QUORAX_FIELD(Rows);
    QUORAX_FIELD(RoundList);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
}

QUORAX_REGISTER(game::ResultPanel, game::kGameImage)
{
    QUORAX_FIELD(GameNameText);
    QUORAX_FIELD(EndTimeText);
    QUORAX_FIELD(Layouts);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
}

// TabCount, SelectMultiplierEntry and OpenKeypad are static, yet they are listed in the same way
// as the instance methods.
QUORAX_REGISTER(game::RoomInfoPanel, game::kGameImage)
{
    QUORAX_FIELD(TabList);
    QUORAX_FIELD(TitleText);
    QUORAX_FIELD(RoomModeGroup);
    QUORAX_FIELD(KeepTab);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Init);
    QUORAX_METHOD(ResetTabs);
    QUORAX_METHOD(TabCount);
    QUORAX_METHOD(FillTabs);
    QUORAX_METHOD(ShowGameRoomPanel);
    QUORAX_METHOD(OnEnable);
    QUORAX_METHOD(SelectMultiplierEntry);
    QUORAX_METHOD(OnPointerClick);
    QUORAX_METHOD(OpenKeypad);
    QUORAX_METHOD(BindTab);
}

// Getters exist for the first four fields alone; the remaining controls are registered as fields
// without one.
QUORAX_REGISTER(game::RoomTimesPanel, game::kGameImage)
{
    QUORAX_FIELD(TimeTexts);
    QUORAX_FIELD(CurrentOnlyGroup);
    QUORAX_FIELD(SummaryList);
    QUORAX_FIELD(ControlA);
    QUORAX_FIELD(ControlB);
    QUORAX_FIELD(ControlC);
    QUORAX_FIELD(HiddenObject);
    QUORAX_FIELD(ControlE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Init);
    QUORAX_METHOD(ShowTimes);
    QUORAX_METHOD(FormatTime);
    QUORAX_METHOD(RefreshControls);
    QUORAX_METHOD(get_TimeTexts);
    QUORAX_METHOD(get_CurrentOnlyGroup);
    QUORAX_METHOD(get_SummaryList);
    QUORAX_METHOD(get_ControlA);
}

// UserId is -1 from construction until it is assigned, and ScoreIndex has to be set along with it.
QUORAX_REGISTER(game::ScoreAvatarItem, game::kGameImage)
{
    QUORAX_FIELD(AvatarImage);
    QUORAX_FIELD(UserId);
    QUORAX_FIELD(ScoreIndex);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnAvatarLoaded);
}

// The class overrides nothing, so its opening follows PopupPanelBase's Init.
QUORAX_REGISTER(game::RoomLinkPanel, game::kGameImage)
{
    QUORAX_FIELD(Target);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Target);
}

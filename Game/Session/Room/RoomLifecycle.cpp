// [SECTION] SessionController: creation, start and destruction, the handlers it wires, and
// the room panel's lifecycle (table start, show, open, hide, clear, refresh after a table,
// the room-code view).

#include "Game/Session/Room/SessionController.h"

#include "Game/Common/AppMain.h"
#include "Game/Common/AutoStartControl.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/ItemPanelBase.h"
#include "Game/Common/ListView.h"
#include "Game/Common/UiItem.h"
#include "Game/Session/VoiceManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Session/ResumeState.h"
#include "Game/Common/RoomNumberPad.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomPanels.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Common/SessionTexts.h"
#include "Game/Common/DataTables.h"
#include "Game/Session/StartHelper.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::GameObject;
    using MorvaEngine::Object;
    using System::String;
    namespace texts = session_texts;

    namespace
    {
        // EnsureCreated loads this table and PrepareForTable reads positions from it. Both go
        // through the one constant so that the load and the reads cannot drift apart.
        constexpr int32_t kLayoutTable = 204;
        // Index into AppMain's ActionsA. Start adds OnLaunchEvent at this slot and OnDestroy
        // removes it from the same one; with differing indexes the handler would outlive the
        // screen.
        constexpr int32_t kAppMainSlot = 11;

        // Show and SwitchPage get an empty array, not null, because Show reads the length without
        // a null check. A length of 0 makes Show fall back to play mode 0.
        Ref<Array<Ref<System::Object>>> NoLifecycleArguments() { return Array<Ref<System::Object>>::New(0); }

        // The argument PrepareForTable hands to page 3: a single boxed int32 0.
        Ref<Array<Ref<System::Object>>> PageThreeArguments()
        {
            Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(1);
            args->at(0) = Box(0);
            return args;
        }
    }

    // [SECTION] Creation
    void SessionController::EnsureCreated()
    {
        // A second call ends here, so an existing screen gets neither another prefab nor a second
        // seated-state subscription.
        if (Object::op_Implicit(Instance))
            return;
        // Loaded before the screen exists, since PrepareForTable later takes the widget positions
        // from this table.
        DataTables::Load(Ref<String>(QuoraxStringNew(GameRoot::kTableFolder)), kLayoutTable, false);
        Ref<MorvaEngine::Transform> parent = GameRoot::get_Instance()->uiRoot->get_transform();
        Ref<GameObject> made = AmountFormat::LoadAndAttach(texts::SessionPrefab(), parent);
        if (made.Get() == nullptr)
        {
            LevelLog::Error(String::Concat(QUORAX_STR("The room screen could not be made from "), texts::SessionPrefab()));
            return;
        }
        Instance = made->GetComponent<SessionController>();
        Ref<SessionController> instance = Instance;
        // A prefab that lacks the component ends here, before any event is bound to it.
        if (!Object::op_Implicit(instance))
            return;
        // A missing hook is logged but does not stop creation: the seated-state subscription below
        // is still made.
        if (lobbyHooks.bindPlatform == nullptr)
            LevelLog::Error(QUORAX_STR("Nothing registered binds the room screen to the platform's events."));
        else
            lobbyHooks.bindPlatform(instance);
        GameBase::add_SeatedStateChanged(System::Action<>::Bind<&SessionController::OnSeatedStateChanged>(instance));
    }

    // Wires the running screen. Single-owner callbacks are assigned and replace what was there,
    // while the launch and voice events are shared, so handlers are added to them. OnDestroy has
    // to undo whatever is hooked here on objects that outlive the screen.
    void SessionController::Start()
    {
        // The screen's items are heard through the game's hub: without one no click arrives.
        GameEventHub::GetOrInstall();
        PagedScreenBase::Start();
        RequestedRoomView = 0;
        Ref<SessionController> self = Self();
        // Rows of the round list are filled through RefreshItem, which this binder is bound to.
        RoundList->itemBinder = get_ItemBinder();
        DigitPad->onComplete = System::Action<int32_t>::Bind<&SessionController::JoinRoomByNumber>(self);
        RoomSession::get_Instance()->Callback = System::Action<bool>::Bind<&SessionController::OnQueryResult>(self);
        Ref<Array<Ref<LaunchHandler>>> handlers = AppMain::get_Instance()->ActionsA;
        // Delegates are immutable: Combine returns a new one, which must be stored back into the
        // slot. Handlers already there are kept, and an empty slot is accepted.
        handlers->at(kAppMainSlot) = Cast<LaunchHandler>(
            System::Delegate::Combine(handlers->at(kAppMainSlot), LaunchHandler::Bind<&SessionController::OnLaunchEvent>(self)));
        VoiceManager::get_Instance()->add_VoicePlayed(VoicePlayedHandler::Bind<&SessionController::OnVoicePlayed>(self));
        for (int32_t i = 0; i < SeatViews->get_Length(); ++i)
        {
            Ref<SeatMarker> seat = SeatViews->at(i);
            seat->Released = SeatMarker::ReleaseCallback::Bind<&SessionController::OnSeatMarkerDropped>(self);
            // Records each marker's local position as it stands at start. The loop runs over
            // SeatViews, so SeatHomePositions needs at least as many entries.
            SeatHomePositions->at(i) = seat->get_transform()->get_localPosition();
        }
        VoicePlayer = VoiceCallback::Bind<&SessionController::OnPageVoice>(self);
        AutoStartControl->Finished = Callback::Bind<&SessionController::OnAutoStartFinished>(self);
    }

    // Takes down the outside references to this screen. The delegates bound here are new objects,
    // yet removal works because delegates are compared by target and method; each must therefore
    // name the same method as in the matching add.
    void SessionController::OnDestroy()
    {
        Ref<SessionController> self = Self();
        if (lobbyHooks.releasePlatform != nullptr)
            lobbyHooks.releasePlatform(self);
        // The pad may already be gone when the screen is torn down, so it is tested before it is
        // touched.
        if (Object::op_Implicit(DigitPad))
            DigitPad->onComplete = nullptr;
        // The session is reached through a singleton, so a callback left in it would still lead to
        // this screen.
        RoomSession::get_Instance()->Callback = nullptr;
        // Each on its own: one event that cannot take the removal leaves the others unwired.
        try
        {
            GameBase::remove_SeatedStateChanged(System::Action<>::Bind<&SessionController::OnSeatedStateChanged>(self));
        }
        catch (const QuoraxExceptionWrapper&)
        {
        }
        Ref<AppMain> app = AppMain::get_Instance();
        // AppMain may no longer exist at this point. Without it there is no slot to clean and the
        // remaining steps go on.
        if (app.Get() != nullptr)
        {
            Ref<Array<Ref<LaunchHandler>>> handlers = app->ActionsA;
            // Remove also returns a new delegate, or null when the last handler goes, so the
            // result is written back.
            handlers->at(kAppMainSlot) = Cast<LaunchHandler>(
                System::Delegate::Remove(handlers->at(kAppMainSlot), LaunchHandler::Bind<&SessionController::OnLaunchEvent>(self)));
        }
        VoiceManager::get_Instance()->remove_VoicePlayed(VoicePlayedHandler::Bind<&SessionController::OnVoicePlayed>(self));
        PagedScreenBase::OnDestroy();
    }

    void SessionController::ShowWhenInRoom()
    {
        // Nothing is done for a panel already up, nor while the user is seated, when
        // PrepareForTable decides what is visible.
        if (IsShown() || IsSeated)
            return;
        if (!HasGameEntry() || !IsUserInRoom(RoomSession::get_Instance()->CurrentRoom))
            return;
        Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(4);
        parts->at(0) = QUORAX_STR("Room panel shown for the room; seated: ");
        parts->at(1) = System::ToString(IsSeated);
        parts->at(2) = QUORAX_STR(" | game entry: ");
        parts->at(3) = System::ToString(HasGameEntry());
        LevelLog::Info(String::Concat(parts));
        // With empty arguments Show picks play mode 0, and as the user was just found to be in the
        // room it goes on to page 2.
        Show(NoLifecycleArguments());
    }

    // Goes through Instance, so EnsureCreated must have succeeded first. The result is true
    // whatever the click led to.
    bool SessionController::ForwardObjectClick(Ref<MorvaEngine::Component> component)
    {
        Instance->OnObjectClick(component->get_gameObject());
        return true;
    }

    // Tells whether an item belongs to this screen by climbing from it through its parents. The
    // result panel is tested as a second root, so its items count even if it does not sit under
    // Root.
    bool SessionController::OwnsItem(Ref<UiItem> item)
    {
        if (!Object::op_Implicit(item))
            return false;
        // A root that does not exist becomes null and is skipped in the comparisons below, so one
        // missing panel does not prevent a match on the other.
        Ref<MorvaEngine::Transform> resultRoot = Object::op_Implicit(EndResultPanel) ? EndResultPanel->get_transform() : nullptr;
        Ref<MorvaEngine::Transform> root = Object::op_Implicit(Root) ? Root->get_transform() : nullptr;
        // The climb starts at the item itself, so a root is its own item too; it ends when there
        // is no parent left.
        for (Ref<MorvaEngine::Transform> t = item->get_transform(); Object::op_Implicit(t); t = t->get_parent())
            if ((root.Get() != nullptr && t.Get() == root.Get()) || (resultRoot.Get() != nullptr && t.Get() == resultRoot.Get()))
                return true;
        return false;
    }

    void SessionController::OnHubClick(Ref<UiItem> item, Ref<String> text)
    {
        // Forwarding comes first and a true result consumes the click, so OnClick does not handle
        // it a second time.
        if (ForwardEvent(item, text))
            return;
        // Clicks on items outside the two roots are dropped here.
        if (OwnsItem(item))
            OnClick(item, text);
    }

    Ref<ItemBinder> SessionController::get_ItemBinder() { return ItemBinder::Bind<&SessionController::RefreshItem>(Self()); }

    // [SECTION] Handlers: what the bridge, the table games, the start-up object and the
    // voice chat report is traced here; the panel itself acts on the room messages.
    void SessionController::OnRoomState() { LevelLog::Info(QUORAX_STR("Room panel: the platform reported the room state.")); }
    void SessionController::OnBridgeEvent() { LevelLog::Info(QUORAX_STR("Room panel: platform event.")); }
    void SessionController::OnTableBound() { LevelLog::Info(QUORAX_STR("Room panel: a table became current.")); }
    // Logs IsSeated as it stands and does not recompute it; PrepareForTable derives it from the
    // player record.
    void SessionController::OnSeatedStateChanged()
    {
        LevelLog::Info(String::Concat(QUORAX_STR("Room panel: seated "), System::ToString(IsSeated)));
    }

    // Both object arguments are ignored and the answer is 0 for any code.
    int32_t SessionController::OnLaunchEvent(int32_t code, Ref<System::Object>, Ref<System::Object>)
    {
        LevelLog::Info(String::Concat(QUORAX_STR("Room panel: launch event "), System::ToString(code)));
        return 0;
    }

    void SessionController::OnVoicePlayed(Ref<MorvaEngine::AudioClip>, int32_t viewSeat, int32_t, bool started)
    {
        LevelLog::Info(String::Concat(QUORAX_STR("Room panel: a voice message at seat "), System::ToString(viewSeat),
                                      started ? QUORAX_STR(" starts.") : QUORAX_STR(" ends.")));
    }

    void SessionController::OnPageVoice(uint8_t fromPage, uint8_t toPage, bool before)
    {
        Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(5);
        parts->at(0) = QUORAX_STR("Room panel page ");
        // The page bytes are widened to int32 so that they are printed as numbers.
        parts->at(1) = System::ToString((int32_t)fromPage);
        parts->at(2) = QUORAX_STR(" -> ");
        parts->at(3) = System::ToString((int32_t)toPage);
        parts->at(4) = before ? QUORAX_STR(" (before)") : QUORAX_STR(" (after)");
        LevelLog::Info(String::Concat(parts));
    }

    void SessionController::OnAutoStartFinished() { LevelLog::Info(QUORAX_STR("Room panel: the automatic start finished.")); }

    // Unlike the tracing handlers above, this one also redraws the panel.
    void SessionController::OnGameRoomPanelChanged()
    {
        LevelLog::Info(QUORAX_STR("Room panel: the game's room panel changed."));
        Refresh();
    }

    // [SECTION] Panel lifecycle
    void SessionController::PrepareForTable()
    {
        InputLocked = false;
        Ref<PlayerInfo> me = SessionState::get_Instance()->get_MyPlayer();
        // Without a player record the user counts as not seated; with one, TableValue must be
        // above 0.
        IsSeated = me.Get() != nullptr && me->TableValue > 0;
        Ref<ResumeState> resume = ResumeState::get_Instance();
        bool placed = false;
        // Resume mode 1 keeps the room widgets off even for a seated user, since placed stays
        // false.
        if (IsSeated && resume->Mode != 1)
        {
            const int32_t type = CurrentGameType();
            // Positions depend on the game type: entries 4 and 5 place the room widget, 12 and 13
            // the status item.
            const float x = DataTables::GetFloat(kLayoutTable, 4, type);
            const float y = DataTables::GetFloat(kLayoutTable, 5, type);
            RoomWidget->get_transform()->set_localPosition(MorvaEngine::Vector3(x, y, 0.0f));
            RoomStatusItem->SetPosition(DataTables::GetFloat(kLayoutTable, 12, type), DataTables::GetFloat(kLayoutTable, 13, type));
            placed = true;
        }
        RoomStatusItem->Show(placed, 1);
        RoomWidget->SetActive(placed);
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        // Testing placed first means the room is not read for an unplaced user, so CurrentRoom may
        // be null then. For a placed user it must be set. A room with one finished round is no
        // longer startable, even in state 5.
        const bool startable = placed && room->State == 5 && room->FinishedRounds == 0 && room->CurrentRound == 0;
        StartControl->SetActive(startable);
        if (startable)
            StartHelper->set_OwnerId(room->OwnerId);
        // Independent of startable: the room's state is not tested here, but resume mode 0 and the
        // rules' ModeFlag are required. Here too placed guards the reads of the room.
        if (placed && resume->Mode == 0 && room->Rules->ModeFlag == 1 && room->CurrentRound == 0 && room->FinishedRounds == 0)
            AutoStartControl->Start();
        // The widget's own flag was set from placed above, so a placed user gets page 3 and anyone
        // else has the panel closed.
        if (RoomWidget->get_activeSelf())
        {
            LevelLog::Info(QUORAX_STR("Room panel: the table's room view."));
            SwitchPage(3, PageThreeArguments());
        }
        else
        {
            Close();
        }
        PromptRoomVote();
    }

    // Resets the panel and picks its first page from the arguments: an optional boxed int32 play
    // mode, then for mode 1 an optional GameEntry. The array itself must not be null.
    void SessionController::Show(ObjectArray args)
    {
        LevelLog::Info(QUORAX_STR("Room panel: show."));
        PlayMode = args->get_Length() >= 1 ? Unbox<int32_t>(args->at(0)) : 0;
        PagedScreenBase::Show(args);
        for (int32_t i = 0; i < SeatViews->get_Length(); ++i)
            SeatViews->at(i)->set_enabled(false);
        PendingValue = 0;
        SetPageState(-1);
        NumberInput->set_onValidateInput(MorvaEngine::UI::InputField::ValidateInputHandler::Bind<&SessionController::ValidateNumberChar>());
        // No page counts as current before SwitchPage chooses one below.
        CurrentPage = -1;
        Root->SetActive(true);
        RequestedRoomView = 0;
        // Arguments {1, entry} store the entry and open page 1. Modes other than 0 and 1 switch to
        // no page here.
        if (PlayMode == 1)
        {
            // A missing second argument, or one of another type, leaves GameRecord null instead of
            // raising.
            GameRecord = args->get_Length() >= 2 ? As<GameEntry>(args->at(1)) : Ref<GameEntry>();
            SwitchPage(1, NoLifecycleArguments());
        }
        else if (PlayMode == 0)
        {
            const bool inRoom = IsUserInRoom(RoomSession::get_Instance()->CurrentRoom);
            LevelLog::Info(String::Concat(QUORAX_STR("Room panel: the user is in the room: "), System::ToString(inRoom)));
            SwitchPage(inRoom ? 2 : 0, NoLifecycleArguments());
        }
    }

    // Unlike Show this accepts null arguments, and it only stores the mode and activates Root,
    // without switching pages.
    void SessionController::OpenWithArgs(ObjectArray args)
    {
        const int32_t mode = args.Get() != nullptr && args->get_Length() >= 1 ? Unbox<int32_t>(args->at(0)) : 0;
        LevelLog::Info(String::Concat(QUORAX_STR("Room panel: open in mode "), System::ToString(mode)));
        // Mode 1 implies that args is not null, so the length can be read. In other cases ClubJoin
        // is cleared, so no value from an earlier opening remains.
        ClubJoin = mode == 1 && args->get_Length() >= 2 ? args->at(1) : Ref<System::Object>();
        PlayMode = mode;
        Root->SetActive(true);
    }

    void SessionController::Close() { Hide(); }

    // Returning 0 makes the input field reject the character: '7' is kept, while '-' or a letter
    // never reaches the text.
    char16_t SessionController::ValidateNumberChar(StringRef, int32_t, char16_t typed) { return typed >= u'0' && typed <= u'9' ? typed : 0; }

    void SessionController::OpenRoom(RoomRef room)
    {
        LevelLog::Error(QUORAX_STR("Room panel: a room opened from a list."));
        SetOpenedFromRecord(true);
        Ref<RoomSession> session = RoomSession::get_Instance();
        // The record is passed on through LastQuery, so one is made when there is none. An
        // existing query keeps its Kind and GameId and only has its Room replaced.
        if (session->LastQuery.Get() == nullptr)
        {
            Ref<ReqG5020> query = New<ReqG5020>();
            query->Kind = 1;
            query->GameId = room->Rules->GameId;
            session->LastQuery = query;
        }
        // Stamped now, the record is no room the user is in.
        room->EndTime = System::DateTime::get_Now();
        session->LastQuery->Room = room;
        RequestedRoomView = 1;
        // Has to follow the assignment of LastQuery->Room. CurrentRoom is read right after it and
        // must be set by then.
        session->ApplyQueryReply();
        StartControl->SetActive(session->CurrentRoom->State == 5);
        RoomWidget->SetActive(false);
        RoomStatusItem->Show(false, 0);
        // The last sibling is drawn over the others, which brings the panel to the front.
        get_transform()->SetAsLastSibling();
    }

    void SessionController::Hide()
    {
        Root->SetActive(false);
        EndResultPanel->get_gameObject()->SetActive(false);
        // The qualified call matters: this class's own Close calls Hide, so an unqualified one
        // would recurse without end.
        PagedScreenBase::Close();
        // Raised last, so subscribers find the panel already hidden.
        Closed.Invoke();
    }

    void SessionController::HideStartControls()
    {
        StartControl->SetActive(false);
        StartHelper->get_gameObject()->SetActive(false);
    }

    // Forgets the room before closing, so that subscribers to Closed no longer find it in the
    // session.
    void SessionController::ClearRoom()
    {
        Ref<RoomSession> session = RoomSession::get_Instance();
        session->CurrentRoom = nullptr;
        session->QueriedRoom = nullptr;
        StartHelper->get_gameObject()->SetActive(false);
        StartControl->SetActive(false);
        Close();
    }

    // ClearRoom leaves the room widget and the status item as they are; this variant turns them
    // off as well.
    void SessionController::ClearRoomAndWidgets()
    {
        ClearRoom();
        RoomWidget->SetActive(false);
        RoomStatusItem->Show(false, 0);
    }

    // Decides whether the session's room still fits after a table: with no room, or one of another
    // game, the saved room is loaded.
    void SessionController::RefreshAfterTable()
    {
        RoomWidget->SetActive(false);
        RoomStatusItem->Show(false, 0);
        LevelLog::Info(QUORAX_STR("Room panel: back from the table."));
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        if (room.Get() == nullptr)
        {
            LoadSavedRoom();
            return;
        }
        Ref<GameEntry> entry = SessionState::get_Instance()->FindGameEntry(CurrentGameType());
        // Without an entry for the current game type there is no game id to compare, so the room
        // is kept.
        if (entry.Get() == nullptr)
            return;
        if (room->Rules.Get() == nullptr)
            LevelLog::Info(QUORAX_STR("Room panel: the current room has no rules."));
        if (room->Rules->GameId != entry->GameId)
            LoadSavedRoom();
    }

    // Shows one of three states: nothing, a count with an optional hint, or a code with its hint.
    // The marker text and a user already in the room take precedence over the rest.
    void SessionController::SetRoomCodeView(int32_t count, bool showHint, StringRef code)
    {
        if (String::op_Equality(code, texts::NoCode()) || IsUserInRoom(RoomSession::get_Instance()->CurrentRoom))
        {
            CodeLabel->get_gameObject()->SetActive(false);
            CodeHint->get_gameObject()->SetActive(false);
            return;
        }
        if (String::IsNullOrEmpty(code))
        {
            // With no code, a count of 3 shows the prefix, "3" and the suffix; a count of 0 hides
            // the label.
            CodeLabel->get_gameObject()->SetActive(count > 0);
            if (count > 0)
                CodeLabel->set_text(String::Concat(texts::CodeCountPrefix(), System::ToString(count), texts::CodeCountSuffix()));
            CodeHint->get_gameObject()->SetActive(showHint);
            // The hint's text is written only in play mode 0; in other modes it appears with the
            // text it already has.
            if (showHint && PlayMode == 0)
                CodeHint->set_text(texts::CodeHintRoom());
            return;
        }
        // A given code shows both texts, whatever count and showHint say.
        CodeLabel->get_gameObject()->SetActive(true);
        CodeHint->get_gameObject()->SetActive(true);
        CodeLabel->set_text(String::Concat(texts::CodePrefix(), code));
        CodeHint->set_text(texts::CodeHintCode());
    }

    bool SessionController::RegisterComponentsUnder(Ref<GameObject> gameObject)
    {
        // A hidden screen registers nothing, unless the result panel is open, which can be active
        // on its own.
        if (!IsShown() && !EndResultPanel->get_gameObject()->get_activeSelf())
            return false;
        return PagedScreenBase::RegisterComponentsUnder(gameObject);
    }
}

// [SECTION] SessionController: construction, state, queries and pages. The dispatcher, the
// boards, the room queries, the timers, the creation and panel lifecycle, the item binding,
// the commands and the shares have units of their own (SessionDispatch.cpp, RoomBoards.cpp,
// RoomQueries.cpp, RoomTimers.cpp, RoomLifecycle.cpp, RoomItems.cpp, RoomCommands.cpp,
// RoomShares.cpp).

#include "Game/Session/Room/SessionController.h"

#include "Game/Common/AutoStartControl.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/ListView.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/RoomNumberPad.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomOptionHelper.h"
#include "Game/Session/Room/RoomPanels.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/RowTemplates.h"
#include "Game/Common/SessionTexts.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/StartHelper.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace
    {
        // The platform's location record, or null (logged) while the lobby lent none.
        Ref<LocationInfo> SessionLocation()
        {
            // Tested here once for all the location texts and the join request. The registered
            // function's own result is passed on unchecked, so callers test the record they get
            // and not the hook.
            if (SessionController::lobbyHooks.location == nullptr)
            {
                LevelLog::Error(QUORAX_STR("Nothing registered gives the platform's location."));
                return Ref<LocationInfo>();
            }
            return SessionController::lobbyHooks.location();
        }
    }

    using MorvaEngine::Object;
    using System::String;

    namespace
    {
        // ShowRoomPage passes the same number as a literal, so the two have to change together.
        constexpr int32_t kRoomPage = 2;
        constexpr int32_t kRoomTitleKind = 2;  // the room's number, or the queried room's title
    }

    void SessionController::StaticConstructor()
    {
        PageCode = 0;
        Ref<Array<StringRef>> names = Array<StringRef>::New(5);
        names->at(0) = QUORAX_STR("East");
        names->at(1) = QUORAX_STR("South");
        names->at(2) = QUORAX_STR("West");
        names->at(3) = QUORAX_STR("North");
        names->at(4) = QUORAX_STR("Centre");
        // Stored after the five entries are filled, so DirectionNames does not refer to a partly
        // filled array.
        DirectionNames = names;
    }

    SessionController::SessionController()
    {
        TypeInit<SessionController>();
        SeatHomePositions = Array<MorvaEngine::Vector3>::New(5);
        // -1 is also the state that SetPageState leaves after hiding the page.
        PageState = -1;
        // -1 rather than 0, because GetGameType returns 0 when there is no entry; the first real
        // comparison with a game type then cannot match by accident.
        LoadedGameType = -1;
        GameRoomPanelType = -1;
        PrefillGameId = -1;
        LabelTextA = QUORAX_STR("Room");
        LabelTextB = QUORAX_STR("Club");
        LabelTextA2 = LabelTextA;
        LabelTextC = session_texts::RoomNumberPad();
        // Starts as the empty text, so get_KindText gives a text before the first SetKindText.
        KindText = String::Empty();
    }

    // [SECTION] State
    void SessionController::SetPageState(int32_t state)
    {
        // States other than -1 are just recorded. -1 is a command to hide the page and has the
        // side effects below.
        if (state != -1)
        {
            PageState = state;
            return;
        }
        PageObject->SetActive(false);
        // Reads the state being left, which is why PageState is overwritten last. Going from -3 to
        // -1 disables the seat views as well; going from 2 to -1 leaves them as they are.
        if (PageState == -3)
            for (int32_t i = 0; i < SeatViews->get_Length(); ++i)
                SeatViews->at(i)->set_enabled(false);
        PageState = -1;
    }

    // Runs the callback for the new value and then stores it, so a callback that reads
    // get_PanelFlag still sees the old value. Setting the value it already has runs the callback
    // again.
    void SessionController::SetPanelFlag(bool value)
    {
        Ref<Callback> callback = value ? FlagChangedToTrue : FlagChangedToFalse;
        if (callback.Get() != nullptr)
            callback->Invoke();
        PanelFlag = value;
    }

    void SessionController::SetOpenedFromRecord(bool value)
    {
        LevelLog::Info(String::Concat(QUORAX_STR("Room opened from a record: "), System::ToString(value)));
        OpenedFromRecord = value;
    }

    // Keeps the text whatever it holds, but passes it on to the location record as a number only
    // if it parses. "12" sets Kind to 12; "abc" changes KindText and leaves Kind alone.
    void SessionController::SetKindText(StringRef text)
    {
        KindText = text;
        int32_t kind;
        if (System::TryParse<int32_t>(text, kind))
        {
            // Asked for after the parse, so a text that is no number does not cause the log line
            // about a missing location.
            if (Ref<LocationInfo> location = SessionLocation(); location.Get() != nullptr)
                location->Kind = kind;
        }
    }

    void SessionController::InitCanvas()
    {
        PagedScreenBase::InitCanvas();
        PanelCanvas->set_overrideSorting(false);
        // Read after overrideSorting is cleared, so that the kept order is the one the canvas
        // reports in that state.
        SortingOrder = PanelCanvas->get_sortingOrder();
    }

    bool SessionController::RegisterParts()
    {
        // The end result panel can show while the screen itself is hidden, and its parts are
        // needed then too. The panel is looked at only when IsShown is false.
        if (!IsShown() && !EndResultPanel->get_gameObject()->get_activeSelf())
            return false;
        return PagedScreenBase::RegisterParts();
    }

    // [SECTION] Queries
    int32_t SessionController::GetGameType()
    {
        // Any mode but 0 takes the id from GameRecord, so GameRecord has to be set before PlayMode
        // leaves 0.
        if (PlayMode != 0)
            return GameRecord->GameId;
        Ref<GameEntry> entry = SessionState::get_Instance()->currentEntry;
        // 0 means that no game is chosen. The price, score unit and round action lookups pass it
        // on to FindGameEntry and fall back to their own defaults if nothing is found.
        return entry.Get() != nullptr ? entry->GameId : 0;
    }

    int32_t SessionController::get_PremiumPrice()
    {
        Ref<GameEntry> entry = SessionState::get_Instance()->FindGameEntry(get_CurrentGameId());
        // A caller cannot tell a missing entry from one whose cost is 0.
        return entry.Get() != nullptr ? entry->CostValue : 0;
    }

    CostKind SessionController::get_PremiumKind() { return CostKind::Default; }
    CostKind SessionController::get_StandardKind() { return CostKind::Default; }

    int32_t SessionController::CurrentGameType()
    {
        if (Instance.Get() == nullptr)
            LevelLog::Error(QUORAX_STR("The room screen does not exist yet."));
        return Instance->GetGameType();
    }

    // Gives 0 while there is no player, so callers need no null test of their own.
    int32_t SessionController::CurrentUserId()
    {
        Ref<PlayerInfo> me = SessionState::get_Instance()->get_MyPlayer();
        return me.Get() != nullptr ? me->UserId : 0;
    }

    // Beyond membership, the room must have a positive number, no end time and at least one
    // member. The cheap tests come first, and the member scan runs only for a room that passes
    // them.
    bool SessionController::IsUserInRoom(RoomRef room)
    {
        if (room.Get() == nullptr)
            return false;
        int32_t number;
        // The number is kept as text: "", "abc" and "0" are refused here, while "00123" parses to
        // 123 and passes.
        if (!System::TryParse<int32_t>(room->RoomNumber, number) || number < 1)
            return false;
        // An end time that was not set has hour 0 and reads as a room still open. The null test of
        // Members has to stand before its length is read.
        if (room->EndTime.get_Hour() != 0 || room->Members.Get() == nullptr || room->Members->get_Length() < 1)
            return false;
        const int32_t me = CurrentUserId();
        for (int32_t i = 0; i < room->Members->get_Length(); ++i)
        {
            Ref<RoomMember> member = room->Members->at(i);
            // Empty slots can be null, so they are stepped over instead of ending the search.
            if (member.Get() != nullptr && member->UserId == me)
                return true;
        }
        return false;
    }

    bool SessionController::HasGameEntry() { return SessionState::get_Instance()->currentEntry.Get() != nullptr; }
    // Needs a current entry; ask HasGameEntry first.
    bool SessionController::IsEntryModeOne() { return SessionState::get_Instance()->currentEntry->Mode == 1; }
    bool SessionController::HasPlayer() { return SessionState::get_Instance()->get_MyPlayer().Get() != nullptr; }

    void SessionController::StampActivity()
    {
        // With LastStamp at 100, a call at 105 changes nothing and one at 111 moves it to 111.
        // Without a player the stamp stays where it is.
        if (HasPlayer() && MorvaEngine::Time::get_realtimeSinceStartup() - LastStamp > 10.0f)
            LastStamp = MorvaEngine::Time::get_realtimeSinceStartup();
    }

    int32_t SessionController::CardCount()
    {
        // Tests for mode 1 exactly, while GetGameType treats every mode but 0 alike. Other modes
        // read the player's own count.
        if (PlayMode == 1)
        {
            if (lobbyHooks.selectedClubCards == nullptr)
            {
                LevelLog::Error(QUORAX_STR("Nothing registered gives the selected club's cards."));
                // Reads like a club without cards, so the log line is the sole sign that the hook
                // is unset.
                return 0;
            }
            return lobbyHooks.selectedClubCards();
        }
        // Needs a player, which HasPlayer tells.
        return SessionState::get_Instance()->get_MyPlayer()->ValueD;
    }

    bool SessionController::EntryHasRoundAction()
    {
        Ref<GameEntry> entry = SessionState::get_Instance()->FindGameEntry(GetGameType());
        // A game without an entry counts as having no round action; the null test has to come
        // first.
        return entry.Get() != nullptr && entry->RoundAction > 0;
    }

    int32_t SessionController::ScoreUnit()
    {
        Ref<GameEntry> entry = SessionState::get_Instance()->FindGameEntry(GetGameType());
        // As with the price, 0 covers both a missing entry and a stored 0, so test it before
        // dividing by it.
        return entry.Get() != nullptr ? entry->ScoreUnit : 0;
    }

    Ref<String> SessionController::GameName(int32_t type)
    {
        Ref<GameEntry> entry = SessionState::get_Instance()->FindGameEntry(type);
        // An unknown type gives null and not the empty text. CurrentGameName hands that null on,
        // and ShowRoomTitle passes it to the title item for kind 0.
        return entry.Get() != nullptr ? entry->Name : Ref<String>();
    }

    Ref<String> SessionController::CurrentGameName()
    {
        // Read once, so the type in the log is the one that is looked up.
        const int32_t type = GetGameType();
        LevelLog::Info(String::Concat(QUORAX_STR("Game name of type "), System::ToString(type)));
        return GameName(type);
    }

    Ref<ReqG5020> SessionController::GetRoomQuery()
    {
        Ref<RoomSession> session = RoomSession::get_Instance();
        // While a queried room is shown, its query is returned untouched. It can be null before a
        // first query is made; ShowRoomEnd tests for that and makes one.
        if (ShownRoomView != 0)
            return session->LastQuery;
        // Made on the first call and then kept in the session, with Kind and GameId as set here.
        // Making it needs a current entry.
        if (session->OwnQuery.Get() == nullptr)
        {
            Ref<ReqG5020> query = New<ReqG5020>();
            query->Kind = 0;
            query->GameId = SessionState::get_Instance()->currentEntry->QueryValue;  // the entry's query value
            session->OwnQuery = query;
        }
        // Set on each call, because CurrentRoom may have been replaced since the query was made;
        // otherwise the kept query would go on pointing to the earlier room.
        session->OwnQuery->Room = session->CurrentRoom;
        return session->OwnQuery;
    }

    Ref<RoomInfo> SessionController::CurrentRoomRecord() { return RoomSession::get_Instance()->CurrentRoom; }

    namespace
    {
        // A text equal to the value's own text changes nothing; one that is no number neither.
        void SetNumberText(double& field, Ref<String> text)
        {
            // Compares texts, not numbers. If the text form has fewer digits than the stored
            // double, handing the shown text back unedited would otherwise round the field. "1.50"
            // against 1.5 differs as text, goes on to the parse and stores 1.5 again.
            if (String::op_Equality(text, System::ToString(field)))
                return;
            // Parsed into a local, so a failed parse cannot touch the field: with 3 stored, "12.5"
            // makes it 12.5, while "" or "abc" leaves it at 3.
            double value;
            if (System::TryParse<double>(text, value))
                field = value;
        }
    }

    // The four location texts share one pattern: without a record the getter gives the empty text
    // and the setter does nothing. They are static and work without a live Instance.
    Ref<String> SessionController::CoordYText()
    {
        Ref<LocationInfo> location = SessionLocation();
        return location.Get() != nullptr ? System::ToString(location->Y) : String::Empty();
    }
    void SessionController::SetCoordYText(StringRef text)
    {
        // The field is passed by reference, so the record that the hook returned is changed
        // itself, not a copy of it.
        if (Ref<LocationInfo> location = SessionLocation(); location.Get() != nullptr)
            SetNumberText(location->Y, text);
    }
    Ref<String> SessionController::CoordXText()
    {
        Ref<LocationInfo> location = SessionLocation();
        return location.Get() != nullptr ? System::ToString(location->X) : String::Empty();
    }
    void SessionController::SetCoordXText(StringRef text)
    {
        if (Ref<LocationInfo> location = SessionLocation(); location.Get() != nullptr)
            SetNumberText(location->X, text);
    }
    // The record's third text (TextC of the platform's record) is the device identifier.
    Ref<String> SessionController::ExtraTextC()
    {
        Ref<LocationInfo> location = SessionLocation();
        // The stored text is returned as it stands; the empty text replaces a missing record, not
        // a null DeviceId.
        return location.Get() != nullptr ? location->DeviceId : String::Empty();
    }
    void SessionController::SetExtraTextC(StringRef value)
    {
        // Unlike the coordinate setters, this stores any text without a check, null included.
        if (Ref<LocationInfo> location = SessionLocation(); location.Get() != nullptr)
            location->DeviceId = value;
    }
    Ref<String> SessionController::ExtraTextH()
    {
        Ref<LocationInfo> location = SessionLocation();
        return location.Get() != nullptr ? location->TextH : String::Empty();
    }
    void SessionController::SetExtraTextH(StringRef value)
    {
        if (Ref<LocationInfo> location = SessionLocation(); location.Get() != nullptr)
            location->TextH = value;
    }

    void SessionController::ShowBusyNotice() { NoticeService::get_Instance()->Show(session_texts::SessionBusy()); }

    // Sends the join request for a typed room number. The answer is not waited for here, and
    // nothing of the room state changes.
    void SessionController::JoinRoomByNumber(int32_t number)
    {
        LevelLog::Info(String::Concat(QUORAX_STR("Joining room "), System::ToString(number)));
        Ref<ReqG5013> body = New<ReqG5013>();
        // Sent as plain decimal text without padding: 42 goes out as "42".
        body->Text1 = System::ToString(number);
        body->Text2 = String::Empty();
        // Null while no location is registered; the request is sent all the same.
        body->LocationInfo = SessionLocation();
        // Emptied before the send, so the next number starts from a blank pad. The screen may have
        // no pad.
        if (Object::op_Implicit(DigitPad))
            DigitPad->Clear();
        Ref<MsgHead> header = New<MsgHead>(SessionState::get_Instance()->get_IdBase() + 5013);
        SocketClient::get_Instance()->SendMessage(header, body);
    }

    // Names the page by kind: 0 the current game, 1 the club, 2 the shown room. Kind 2 also fills
    // the seat values; other kinds leave title and seats alone.
    void SessionController::ShowRoomTitle(int32_t kind, bool skip)
    {
        if (skip)
            return;
        switch (kind)
        {
            case 0:
                GameUi::SetItemVisual(RoomTitleItem, nullptr, CurrentGameName(), false, nullptr, 3);
                break;
            case 1:
                GameUi::SetItemVisual(RoomTitleItem, nullptr, session_texts::RoomTitleClub(), false, nullptr, 3);
                break;
            case 2:
            {
                // A queried room gets a fixed title, the user's own room the prefix and its padded
                // number.
                Ref<String> text = ShownRoomView != 0
                                       ? session_texts::RoomTitleQueried()
                                       : String::Concat(session_texts::RoomTitlePrefix(), RoomSession::get_Instance()->PadRoomNumber(nullptr));
                GameUi::SetItemVisual(RoomTitleItem, nullptr, text, false, nullptr, 3);
                // Chosen by the same test as the title, so that the title and the seat values
                // belong to the same room.
                Ref<ScoreArray> board = ShownRoomView != 0 ? QueriedScores : CurrentScores;
                Ref<Array<Ref<System::Object>>> values;
                if (board.Get() != nullptr)
                {
                    // SetParamValues takes an array of plain objects, so the references are moved
                    // into one of that type. A board of 4 gives 4 values, and they are the board's
                    // own entries, not copies: a later refill in place shows through them.
                    values = Array<Ref<System::Object>>::New(board->get_Length());
                    for (int32_t i = 0; i < board->get_Length(); ++i)
                        values->at(i) = board->at(i);
                }
                else
                {
                    // Without a board an empty array is passed in place of null, so SetParamValues
                    // gets an array either way.
                    values = Array<Ref<System::Object>>::New(0);
                }
                SetParamValues(values);
                break;
            }
            default:
                break;
        }
    }

    // [SECTION] Pages
    void SessionController::SwitchPage(int32_t page, ObjectArray args)
    {
        // Told of the change twice. This call has to come before the selection, while CurrentPage
        // is still the page being left. The casts keep the low 8 bits, so page numbers must lie
        // between 0 and 255.
        if (VoicePlayer.Get() != nullptr)
            VoicePlayer->Invoke((uint8_t)CurrentPage, (uint8_t)page, true);
        // The base's version is named outright: SelectPage is overridden to call SwitchPage, so an
        // unqualified call would recurse without end.
        PagedScreenBase::SelectPage(page, args);
        PageThreeHidden->SetActive(page != 3);
        // Hidden on every switch, whatever the page; showing it again is left to other code.
        StartHelper->get_gameObject()->SetActive(false);
        // The room page names its room and hands the shown room's board to the seat views; a
        // page without a room to name keeps its title.
        if (page == kRoomPage && (ShownRoomView != 0 || RoomSession::get_Instance()->CurrentRoom.Get() != nullptr))
            ShowRoomTitle(kRoomTitleKind, false);
        // The second call takes both pages from the fields, so it reports what the base's
        // selection recorded and not the page asked for.
        if (VoicePlayer.Get() != nullptr)
            VoicePlayer->Invoke((uint8_t)PreviousPage, (uint8_t)CurrentPage, false);
        // Comes last, once the title and the seat values of the new page are set.
        Refresh();
    }

    void SessionController::SelectPage(int32_t index, ObjectArray args) { SwitchPage(index, args); }

    // Needs a live Instance. The arguments are an empty array, so the page selection is not handed
    // a null.
    void SessionController::ShowRoomPage() { Instance->SwitchPage(2, Array<Ref<System::Object>>::New(0)); }
}

QUORAX_REGISTER(game::SeatScore, game::kGameImage)
{
    QUORAX_FIELD(UserId);
    QUORAX_FIELD(Name);
    QUORAX_FIELD(SlotState);
    QUORAX_FIELD(Total);
    QUORAX_FIELD(ViewIndex);
    QUORAX_FIELD(MemberIndex);
    QUORAX_FIELD(IsOwner);
    QUORAX_FIELD(AvatarKind);
    QUORAX_FIELD(Filled);
    QUORAX_FIELD(AvatarUrl);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Fill);
    // True for a UserId above 0, so a fresh entry (-1) and one filled from a null slot (0) both
    // count as free.
    QUORAX_METHOD(get_IsOccupied);
    QUORAX_METHOD(ToString);
}

QUORAX_REGISTER(game::RoundCell, game::kGameImage)
{
    QUORAX_FIELD(Score);
    // Stored with the score, so a cell can be matched to its seat view without relying on its
    // position in the row.
    QUORAX_FIELD(ViewSlot);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::RoundRow, game::kGameImage)
{
    QUORAX_FIELD(Index);
    QUORAX_FIELD(ShowAction);
    QUORAX_FIELD(ActionEnabled);
    // Holds the row's RoundCell objects, one type registered just above.
    QUORAX_FIELD(Cells);
    QUORAX_CONSTRUCTOR();
}

// Names here must match the members of the class, so renaming a member means changing its entry
// too. The lobby hooks are plain function pointers and are left out.
QUORAX_REGISTER(game::SessionController, game::kGameImage)
{
    QUORAX_FIELD(PageCode);
    QUORAX_FIELD(Instance);
    QUORAX_FIELD(DirectionNames);
    // This table and the next stay null until ItemKeys and ClickNames are first called; read them
    // through those methods.
    QUORAX_FIELD(ItemKeyTable, QUORAX_PRIVATE);
    QUORAX_FIELD(ClickNameTable, QUORAX_PRIVATE);
    QUORAX_FIELD(AutoStartControl);
    QUORAX_FIELD(SeatViews);
    QUORAX_FIELD(SeatHomePositions);
    QUORAX_FIELD(PanelRef2, QUORAX_PRIVATE);
    QUORAX_FIELD(RoomTitleItem);
    QUORAX_FIELD(PanelRef4, QUORAX_PRIVATE);
    QUORAX_FIELD(StartControl);
    QUORAX_FIELD(StartHelper);
    QUORAX_FIELD(RoomWidget);
    QUORAX_FIELD(PageThreeHidden);
    QUORAX_FIELD(ItemColours);
    // The events are registered as private fields; handlers are added and removed through the add_
    // and remove_ pairs further down.
    QUORAX_FIELD(Closed, QUORAX_PRIVATE);
    QUORAX_FIELD(Code5041Received, QUORAX_PRIVATE);
    QUORAX_FIELD(Code5042Received, QUORAX_PRIVATE);
    QUORAX_FIELD(RoundList);
    QUORAX_FIELD(TitleLabel);
    QUORAX_FIELD(PlayMode);
    QUORAX_FIELD(ClubJoin);
    QUORAX_FIELD(PanelRef11, QUORAX_PRIVATE);
    QUORAX_FIELD(GameRecord);
    QUORAX_FIELD(PageObject);
    QUORAX_FIELD(PanelCanvas);
    QUORAX_FIELD(PageState);
    QUORAX_FIELD(LastStamp);
    QUORAX_FIELD(SortingOrder);
    QUORAX_FIELD(ExitCallback);
    QUORAX_FIELD(FlagChangedToFalse);
    QUORAX_FIELD(FlagChangedToTrue);
    QUORAX_FIELD(PanelFlag);
    QUORAX_FIELD(PendingValue);
    QUORAX_FIELD(InputLocked);
    QUORAX_FIELD(OpenedFromRecord);
    QUORAX_FIELD(IsSeated);
    QUORAX_FIELD(RequestedRoomView);
    QUORAX_FIELD(ShownRoomView);
    QUORAX_FIELD(LoadedGameType);
    QUORAX_FIELD(CodeLabel);
    QUORAX_FIELD(CodeHint);
    QUORAX_FIELD(CurrentRoomKey);
    QUORAX_FIELD(CurrentScores);
    QUORAX_FIELD(QueriedRoomKey);
    QUORAX_FIELD(QueriedScores);
    QUORAX_FIELD(DigitPad);
    // Listed here beside the digit pad, although the class declares it as its last public field.
    QUORAX_FIELD(rowTemplates);
    QUORAX_FIELD(RoomStatusItem);
    QUORAX_FIELD(GameRoomPanelHost);
    QUORAX_FIELD(SoundSources);
    QUORAX_FIELD(NumberInput);
    QUORAX_FIELD(GameRoomPanel);
    QUORAX_FIELD(GameRoomPanelType);
    QUORAX_FIELD(PrefillGameId);
    QUORAX_FIELD(OptionsContainer);
    QUORAX_FIELD(EndResultPanel);
    QUORAX_FIELD(LabelTextA);
    QUORAX_FIELD(LabelTextB);
    QUORAX_FIELD(LabelTextA2);
    QUORAX_FIELD(LabelTextUnset);
    QUORAX_FIELD(LabelTextC);
    QUORAX_FIELD(KindText);
    QUORAX_FIELD(Code5025Callback, QUORAX_PRIVATE);
    QUORAX_FIELD(Code5029Callback, QUORAX_PRIVATE);
    QUORAX_FIELD(VoicePlayer);
    QUORAX_FIELD(fourSeatSwitch);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(EnsureCreated);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(OnDestroy, QUORAX_PRIVATE);
    QUORAX_METHOD(ShowWhenInRoom);
    QUORAX_METHOD(ForwardObjectClick);
    QUORAX_METHOD(get_ItemBinder);
    QUORAX_METHOD(OnRoomState, QUORAX_PRIVATE);
    QUORAX_METHOD(OnBridgeEvent, QUORAX_PRIVATE);
    QUORAX_METHOD(OnTableBound, QUORAX_PRIVATE);
    QUORAX_METHOD(OnSeatedStateChanged, QUORAX_PRIVATE);
    QUORAX_METHOD(OnLaunchEvent, QUORAX_PRIVATE);
    QUORAX_METHOD(OnVoicePlayed, QUORAX_PRIVATE);
    QUORAX_METHOD(OnPageVoice, QUORAX_PRIVATE);
    QUORAX_METHOD(OnAutoStartFinished, QUORAX_PRIVATE);
    QUORAX_METHOD(OnGameRoomPanelChanged, QUORAX_PRIVATE);
    QUORAX_METHOD(SendCreateRoom);
    QUORAX_METHOD(ShareRoomInvite);
    QUORAX_METHOD(ShareScreenshot);
    QUORAX_METHOD(SafeFileName, QUORAX_PRIVATE);
    QUORAX_METHOD(PrepareForTable);
    QUORAX_METHOD(Show);
    QUORAX_METHOD(OpenWithArgs);
    QUORAX_METHOD(Close);
    QUORAX_METHOD(OpenRoom);
    QUORAX_METHOD(Hide);
    QUORAX_METHOD(HideStartControls);
    QUORAX_METHOD(ClearRoom);
    QUORAX_METHOD(ClearRoomAndWidgets);
    QUORAX_METHOD(RefreshAfterTable);
    QUORAX_METHOD(SetRoomCodeView);
    QUORAX_METHOD(RegisterComponentsUnder);
    QUORAX_METHOD(ClearShownRoomView);
    QUORAX_METHOD(ValidateNumberChar, QUORAX_PRIVATE);
    QUORAX_METHOD(RefreshItem);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnPageInput);
    QUORAX_METHOD(OnPanelInput);
    QUORAX_METHOD(OnEndEdit);
    QUORAX_METHOD(OnDialogAnswer);
    QUORAX_METHOD(OnSeatMarkerDropped);
    QUORAX_METHOD(SamePosition);
    QUORAX_METHOD(PlayPanelSound);
    QUORAX_METHOD(ItemKeys, QUORAX_PRIVATE);
    QUORAX_METHOD(ClickNames, QUORAX_PRIVATE);
    // Each pair works on the event of the same name. A handler is taken off again with the
    // matching remove_ call.
    QUORAX_METHOD(add_Closed);
    QUORAX_METHOD(remove_Closed);
    QUORAX_METHOD(add_Code5041Received);
    QUORAX_METHOD(remove_Code5041Received);
    QUORAX_METHOD(add_Code5042Received);
    QUORAX_METHOD(remove_Code5042Received);
    QUORAX_METHOD(add_Code5025Callback);
    QUORAX_METHOD(remove_Code5025Callback);
    QUORAX_METHOD(add_Code5029Callback);
    QUORAX_METHOD(remove_Code5029Callback);
    QUORAX_METHOD(get_CurrentGameId);
    QUORAX_METHOD(get_PremiumPrice);
    // Returns the premium price, so a change to get_PremiumPrice changes both.
    QUORAX_METHOD(get_StandardPrice);
    QUORAX_METHOD(get_PremiumKind);
    QUORAX_METHOD(get_StandardKind);
    QUORAX_METHOD(get_IsSeated);
    QUORAX_METHOD(set_IsSeated);
    QUORAX_METHOD(get_PlayMode);
    QUORAX_METHOD(set_PlayMode);
    QUORAX_METHOD(get_GameRecord);
    QUORAX_METHOD(set_GameRecord);
    QUORAX_METHOD(get_ShownRoomView);
    QUORAX_METHOD(set_ShownRoomView);
    QUORAX_METHOD(get_InputLocked);
    QUORAX_METHOD(set_InputLocked);
    QUORAX_METHOD(get_PageState);
    QUORAX_METHOD(get_SortingOrder);
    QUORAX_METHOD(get_PanelFlag);
    QUORAX_METHOD(get_OpenedFromRecord);
    QUORAX_METHOD(get_KindText);
    QUORAX_METHOD(SetPageState);
    QUORAX_METHOD(SetPanelFlag);
    QUORAX_METHOD(SetOpenedFromRecord);
    QUORAX_METHOD(SetKindText);
    QUORAX_METHOD(InitCanvas);
    QUORAX_METHOD(RegisterParts);
    QUORAX_METHOD(GetGameType);
    QUORAX_METHOD(CurrentGameType);
    QUORAX_METHOD(CurrentUserId);
    QUORAX_METHOD(IsUserInRoom);
    QUORAX_METHOD(HasGameEntry);
    QUORAX_METHOD(IsEntryModeOne);
    QUORAX_METHOD(HasPlayer);
    QUORAX_METHOD(CardCount);
    QUORAX_METHOD(EntryHasRoundAction);
    QUORAX_METHOD(ScoreUnit);
    // A second name that forwards to ScoreUnit; the two give the same value.
    QUORAX_METHOD(ScoreUnit2);
    QUORAX_METHOD(GameName);
    QUORAX_METHOD(CurrentGameName);
    QUORAX_METHOD(GetRoomQuery);
    QUORAX_METHOD(CurrentRoomRecord);
    QUORAX_METHOD(CoordYText);
    QUORAX_METHOD(SetCoordYText);
    QUORAX_METHOD(CoordXText);
    QUORAX_METHOD(SetCoordXText);
    QUORAX_METHOD(ExtraTextC);
    QUORAX_METHOD(SetExtraTextC);
    QUORAX_METHOD(ExtraTextH);
    QUORAX_METHOD(SetExtraTextH);
    QUORAX_METHOD(ShowBusyNotice);
    QUORAX_METHOD(JoinRoomByNumber);
    QUORAX_METHOD(ShowRoomTitle);
    QUORAX_METHOD(Dispatch);
    QUORAX_METHOD(CurrentRoomKeyText);
    QUORAX_METHOD(QueriedRoomKeyText);
    QUORAX_METHOD(IsCurrentBoardValid);
    QUORAX_METHOD(IsQueriedBoardValid);
    QUORAX_METHOD(BuildCurrentBoard);
    QUORAX_METHOD(BuildQueriedBoard);
    QUORAX_METHOD(FillBoard);
    QUORAX_METHOD(AvatarForScore);
    QUORAX_METHOD(SetParamValues);
    QUORAX_METHOD(OnQueryResult);
    QUORAX_METHOD(FillRoundList);
    QUORAX_METHOD(MemberCount);
    QUORAX_METHOD(EmptySeatMap);
    QUORAX_METHOD(SeatMap);
    QUORAX_METHOD(LoadSavedRoom);
    QUORAX_METHOD(SaveRoom);
    QUORAX_METHOD(GameVariantName);
    QUORAX_METHOD(StampActivity);
    QUORAX_METHOD(SendRoomRequest5012);
    QUORAX_METHOD(SendRoomRequest5014);
    QUORAX_METHOD(SendRoomFlag5015);
    QUORAX_METHOD(IndexOfMember);
    QUORAX_METHOD(FindNewMember);
    QUORAX_METHOD(MemberSeat);
    QUORAX_METHOD(MemberNameAt);
    QUORAX_METHOD(MemberNameAtSeat);
    QUORAX_METHOD(ResumeMemberName);
    QUORAX_METHOD(ResumeRoundMemberName);
    QUORAX_METHOD(TotalForSeat);
    QUORAX_METHOD(LastRoundScore);
    QUORAX_METHOD(RecomputeTotals);
    QUORAX_METHOD(IndexOf);
    QUORAX_METHOD(RefillSeatScores);
    QUORAX_METHOD(AvatarAtSeat);
    QUORAX_METHOD(BuildRoundRows);
    QUORAX_METHOD(IsRoomExpired);
    QUORAX_METHOD(ShowRoomEnd);
    QUORAX_METHOD(TryStartRoomTimer);
    QUORAX_METHOD(PromptRoomVote);
    QUORAX_METHOD(SendRoomQuery);
    QUORAX_METHOD(SwitchPage);
    // Forwards to SwitchPage, so selections made through the base class also get the voice calls
    // and the room title.
    QUORAX_METHOD(SelectPage);
    QUORAX_METHOD(ShowRoomPage);
}

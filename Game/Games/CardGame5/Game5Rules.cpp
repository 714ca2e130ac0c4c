/*
 * Keeps the client's copy of a five-seat card table, turning received records into redraws and the
 * player's actions into outgoing records. A message is decoded, told apart by its byte length and
 * copied into State, Cards or SeatRecord; for table data ApplyPhase then picks the drawing method
 * from State.Phase. A play travels the other way: it is written into State.MyPlay and leaves with
 * the whole state. Between messages Tick runs the result countdown, the seat markers and the turn
 * display. Seats are 1-based and pass through SeatToView before reaching the view, so the mapping
 * depends on MySeat being known.
 */
#include "Game/Games/CardGame5/Game5Rules.h"

#include <algorithm>

#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/CardGame5/Game5TableView.h"
#include "Game/Games/CardGame5/Game5Texts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame5
{
    using System::String;
    using StringRef = Ref<String>;

    namespace
    {
        StringRef Text(const char* text) { return StringRef(QuoraxStringNew(text)); }

        // Subtracts the code of '0', so '3' gives 3. The index is not checked here; the caller
        // must have tested the text's length.
        int32_t DigitAt(const StringRef& text, int32_t i) { return (int32_t)text->get_Chars(i) - (int32_t)u'0'; }

        // Builds a new array per call, so the per-seat fields filled from it in the constructor do
        // not share storage.
        Ref<Array<int32_t>> Ints(int32_t value)
        {
            Ref<Array<int32_t>> values = Array<int32_t>::New(Game5Rules::kSeatCount);
            for (int32_t i = 0; i < Game5Rules::kSeatCount; ++i)
                values->at(i) = value;
            return values;
        }

        // Guards the seat - 1 indexing used below. It turns away both 0 and the -1 that MySeat
        // holds while my seat is unknown.
        bool SeatInRange(int32_t seat) { return seat >= 1 && seat <= Game5Rules::kSeatCount; }
    }

    // [SECTION] Room options
    Game5RoomOptions Game5RoomOptions::FromText(StringRef text)
    {
        Game5RoomOptions o{};
        // The highest place read is 12, hence the minimum of 13 characters.
        if (text.Get() == nullptr || text->get_Length() < kMinTextLength)
            return o;
        o.OptionA = DigitAt(text, 2);
        o.OptionB = DigitAt(text, 3);
        o.JokerRule = DigitAt(text, 4);
        o.OptionD = DigitAt(text, 5);
        o.OptionE = DigitAt(text, 6);
        // Two digits fold into one option: place 7 wins with 1, place 8 counts as 2 when place 7
        // is 0, and neither gives 0.
        o.OptionF = DigitAt(text, 7) != 0 ? 1 : DigitAt(text, 8) != 0 ? 2 : 0;
        o.OptionG = DigitAt(text, 9);
        // The order of the tests decides when several digits are set: place 10, then 11, then 12.
        // With none set ResultMode stays 0.
        if (DigitAt(text, 10) != 0)
            o.ResultMode = 3;
        else if (DigitAt(text, 11) != 0)
            o.ResultMode = 1;
        else if (DigitAt(text, 12) != 0)
            o.ResultMode = 2;
        return o;
    }

    // [SECTION] Construction, the current object and the view
    Game5Rules::Game5Rules()
        : State{}, Cards{}, SeatRecord{}, Options{}, MyCoins(-1), AutoPlayOn(false), FirstRefresh(false), GameResultShown(false),
          Countdown(false), ViewReady(false), PhaseZeroTicks(0), ChatCooldown(0), CountdownValue(0), SeatStateTicks(0), RoomCountdown(0),
          GroupCount(0), MySeat(-1)
    {
        Game5TableState::Init(State);
        Game5CardTable::Init(Cards);
        RoomRuleText = String::Empty();
        Groups = Array<Game5CardGroup>::New(kSeatCount * kGroupsPerSeat);
        // Entries start with an empty text instead of a null reference, so a row can be read
        // before a hand has been analysed.
        for (int32_t i = 0; i < Groups->get_Length(); ++i)
            Groups->at(i).CardText = String::Empty();
        // Allocated once at the hand limit of 88 cards.
        m_WorkList = Array<Game5CardRecord>::New(kMaxHandCards);
        ResultLines = Array<Ref<Game5ResultLine>>::New(kSeatCount);
        RoomResultLines = Array<Ref<Game5ResultLine>>::New(kSeatCount);
        RoomTotals = Ints(0);
        SeatNames = Array<StringRef>::New(kSeatCount);
        Announced = Ints(0);
        LastScoreA = Ints(0);
        LastScoreD = Ints(0);
        LastCountA = Ints(0);
        // Starts at 0, not at the "off" value -1, so the first marker pass in Tick hides the
        // markers and then moves the entries to -1.
        MarkerCountdown = Ints(0);
        SeatEffect = Ints(0);
        // Replaces the default of 30 given at the declaration.
        CardSpacing = 40;
        // The seat array comes from the base class; its entries are filled here with fresh
        // objects.
        Ref<Array<Ref<game::SeatData>>> seats = get_SeatData();
        for (int32_t i = 0; i < seats->get_Length(); ++i)
            seats->at(i) = New<game::SeatData>();
    }

    // Caches the typed form of the base class's current object. A null result is not remembered,
    // so the next call looks again.
    Ref<Game5Rules> Game5Rules::get_Current()
    {
        if (s_Current.Get() == nullptr)
            s_Current = As<Game5Rules>(TableRulesBase::get_Current());
        return s_Current;
    }

    // Change the current object through here: the typed cache has to be dropped with it, or
    // get_Current would go on returning the previous table's object.
    void Game5Rules::SetCurrent(Ref<Game5Rules> rules)
    {
        s_Current = nullptr;
        TableRulesBase::SetCurrent(rules);
    }

    // Drops the typed cache along with the view, for the same reason as SetCurrent; get_TypedView
    // fills it again on its next call.
    void Game5Rules::SetView(Ref<System::Object> view)
    {
        m_TypedView = nullptr;
        set_View(view);
    }

    Ref<Game5TableView> Game5Rules::get_TypedView()
    {
        if (m_TypedView.Get() == nullptr)
            m_TypedView = As<Game5TableView>(get_View());
        return m_TypedView;
    }

    // The controller may not exist yet, so it is tested before it is asked; without one the answer
    // is false.
    bool Game5Rules::IsSeatedInRoom()
    {
        return SessionController::Instance.Get() != nullptr && SessionController::Instance->get_IsSeated();
    }

    StringRef Game5Rules::GetModeText() { return Text(IsSeatedInRoom() ? texts::kModeRoom : texts::kModeCoins); }

    // An object that does not pass the engine's test is skipped, which lets callers hand in an
    // empty reference, as ToggleSeatMarker does for a missing marker.
    void Game5Rules::ShowObject(ObjectRef object, bool active)
    {
        if (MorvaEngine::Object::op_Implicit(object))
            object->SetActive(active);
    }

    // [SECTION] Seats, options and the table's lifetime
    void Game5Rules::UpdateMySeat()
    {
        Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
        MySeat = me.Get() != nullptr ? me->Place + 1 : -1;
    }

    // Rotates the seats so that mine comes first: with MySeat 4, seat 4 gives 1 and seat 2 gives
    // (2 - 4 + 5) % 5 + 1 = 4. Returns 0, which is no view position, when either seat is out of
    // range.
    int32_t Game5Rules::SeatToView(int32_t seat)
    {
        if (MySeat <= 0)
            UpdateMySeat();
        if (!SeatInRange(MySeat) || !SeatInRange(seat))
            return 0;
        // Adding kSeatCount keeps the left side of % from going negative, since C++ would then
        // give a negative remainder.
        return ((seat - MySeat + kSeatCount) % kSeatCount) + 1;
    }

    // Inverts SeatToView by trying seats 1 to count: with MySeat 4, view position 4 finds seat 2.
    // For positions from 1 up, 0 means that no seat tried sits there or that my own seat is
    // unknown.
    int32_t Game5Rules::FindSeatIndex(int32_t viewPosition, int32_t count)
    {
        for (int32_t i = 1; i <= count; ++i)
            if (SeatToView(i) == viewPosition)
                return i;
        return 0;
    }

    // Clears State but leaves Cards, SeatRecord and Options as they are. MySeat goes back to -1,
    // which makes the next SeatToView look my seat up again.
    void Game5Rules::ResetTableState()
    {
        PhaseZeroTicks = 0;
        myPlayerId = -1;
        MySeat = -1;
        levelRate = 0;
        State = Game5TableState{};
        // The blank value needs Init again, just as in the constructor, before State is used.
        Game5TableState::Init(State);
    }

    // Outside a room the previous Options stay in place. The rule text is fetched only while
    // RoomRuleText is empty, so a text already held is parsed again until something clears it.
    void Game5Rules::ParseRoomOptions()
    {
        if (!IsSeatedInRoom())
            return;
        if (String::IsNullOrEmpty(RoomRuleText))
            RoomRuleText = GameBase::GetRoomText(1);
        Options = Game5RoomOptions::FromText(RoomRuleText);
    }

    // Sends a state for all five seats, not just the one whose turn changed, so the seat that held
    // the turn before falls back to waiting.
    void Game5Rules::RefreshSeatStates()
    {
        Ref<Game5TableView> view = get_TypedView();
        if (view.Get() == nullptr)
            return;
        for (int32_t seat = 1; seat <= kSeatCount; ++seat)
        {
            const bool onTurn = seat == State.TurnSeat;
            view->SetSeatState(SeatToView(seat), onTurn ? kSeatStateTurn : kSeatStateWaiting, onTurn);
        }
    }

    void Game5Rules::RefreshSeats()
    {
        if (MySeat <= 0)
            UpdateMySeat();
        // An unknown seat is logged but does not stop the refresh; the seat views are still reset.
        if (MySeat <= 0)
            LevelLog::Error(Text(texts::kNoSeat));
        if (Ref<Game5TableView> view = get_TypedView(); view.Get() != nullptr)
            view->RefreshSeat(-1);
        ResetSeatViews();
    }

    // Clears the typed cache and the base class's current object before the base releases the
    // table, so get_Current no longer hands out the old rules object from the cache.
    void Game5Rules::ReleaseTable()
    {
        SetCurrent(nullptr);
        GameBase::ReleaseTable();
    }

    // [SECTION] Table messages and the phases
    void Game5Rules::HandleQueuedMessage(Ref<ReceivedMessage> message)
    {
        if (message.Get() != nullptr)
            OnTableMessage(message->Body);
    }

    // The byte length is the sole sign of a record's kind, so two record types must not share a
    // size. An automatic-play or seat record returns early, without ApplyPhase or the closing of
    // panels.
    void Game5Rules::OnTableMessage(StringRef text)
    {
        // The view is told before the text is decoded, so messages ignored further down count as
        // received too.
        if (Ref<Game5TableView> view = get_TypedView(); view.Get() != nullptr)
            view->OnRecordReceived();
        Bytes bytes = GameUtil::DecodeBase64(text);
        const int32_t length = bytes->get_Length();
        if (length == 0)
            return;
        if (MySeat < 0)
            UpdateMySeat();
        constexpr int32_t kIgnored = 4;
        if (length == kIgnored)
            return;
        if (length == records::LayoutOf<Game5AutoPlayRecord>::kSize)
        {
            const Game5AutoPlayRecord r = GameUtil::BytesToStruct<Game5AutoPlayRecord>(bytes);
            // The seat indexes the AutoPlay array, so a value outside 1 to 5 is logged and the
            // record dropped.
            if (!SeatInRange(r.Seat))
                return LevelLog::Error(String::Concat(Text(texts::kBadRecordSeat), System::ToString(r.Seat)));
            State.AutoPlay->at(r.Seat - 1) = Int32Pair{ r.Mode, r.On };
            return;
        }
        if (length == records::LayoutOf<Game5SeatRecord>::kSize)
        {
            SeatRecord = GameUtil::BytesToStruct<Game5SeatRecord>(bytes);
            ShowSeatRecordResult();
            return;
        }
        if (length == records::LayoutOf<Game5TableState>::kSize)
            State = GameUtil::BytesToStruct<Game5TableState>(bytes);
        else if (length == records::LayoutOf<Game5CardTable>::kSize)
            Cards = GameUtil::BytesToStruct<Game5CardTable>(bytes);
        else if (length == records::LayoutOf<Game5FullState>::kSize)
        {
            const Game5FullState full = GameUtil::BytesToStruct<Game5FullState>(bytes);
            // Both halves are stored before ApplyPhase runs, so the drawing does not mix new state
            // with old cards.
            State = full.State;
            Cards = full.CardTable;
        }
        ApplyPhase();
        GameBase::HidePanels(nullptr);
    }

    // A phase value without a case, such as 2, draws nothing. A managed exception stops here, so
    // OnTableMessage still goes on to hide the panels; what was drawn before the failure is not
    // undone.
    void Game5Rules::ApplyPhase()
    {
        try
        {
            switch ((Game5Phase)State.Phase)
            {
            case Game5Phase::Waiting: RefreshSeats(); break;
            case Game5Phase::Dealing: ShowHandPhase(); break;
            case Game5Phase::Playing: RefreshPlayPhase(); break;
            case Game5Phase::RoundResult: ShowRoundResult(); break;
            }
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            MorvaEngine::Debug::LogError(String::Concat(Text(texts::kPhaseFailed), System::ToString((int32_t)State.Phase),
                                                        Text(texts::kPhaseFailedReason), w.Exception()->ToString()));
        }
    }

    // Reads up to the first zero byte or the allowed length, whichever comes first. With a prefix,
    // a 10-byte field whose first byte is 12 reads at most 9 bytes, places 1 to 9. A null or empty
    // field gives an empty string.
    StringRef Game5Rules::DecodeText(Bytes bytes, bool lengthPrefixed)
    {
        if (bytes.Get() == nullptr || bytes->get_Length() == 0)
            return String::Empty();
        const int32_t length = bytes->get_Length();
        int32_t from = 0, end = 0;
        if (lengthPrefixed)
        {
            // The prefix comes from the server: never past the field nor past 99.
            const int32_t n = std::min(std::min((int32_t)bytes->at(0), kMaxCardTextBytes), length - 1);
            from = 1;
            end = 1;
            while (end < 1 + n && bytes->at(end) != 0)
                ++end;
        }
        else
        {
            while (end < length && bytes->at(end) != 0)
                ++end;
        }
        return BaseFun::GetTextEncoding()->GetString(bytes, from, end - from);
    }

    // An empty id text gives a field with nothing written, not null, so SendPlay can tell a play
    // without cards from one that is too long.
    Game5Rules::Bytes Game5Rules::EncodeCardText(StringRef idText)
    {
        Bytes field = Array<uint8_t>::New(Game5Play::kCardTextBytes);
        if (String::IsNullOrEmpty(idText))
            return field;
        Bytes encoded = BaseFun::GetTextEncoding()->GetBytes(idText);
        // The limit is on encoded bytes, separators included, so it is tested after the encoding
        // and not on the string's length.
        if (encoded->get_Length() > kMaxCardTextBytes)
            return nullptr;
        field->at(0) = (uint8_t)encoded->get_Length();
        for (int32_t i = 0; i < encoded->get_Length(); ++i)
            field->at(1 + i) = encoded->at(i);
        return field;
    }

    // The seat's previous cards must move to kPlayedEarlier before the new ones are put on the
    // table; in the other order the new cards would be swept away too. If seat 3 had id 7 on the
    // table and now plays id 30, 7 becomes kPlayedEarlier and 30 kOnTable. An empty text still
    // moves the old cards.
    void Game5Rules::MarkTableCards(int32_t seat, StringRef cardText)
    {
        for (int32_t i = 0; i < Cards.Cards->get_Length(); ++i)
        {
            Game5CardRecord& card = Cards.Cards->at(i);
            if (card.Owner == seat && card.Location == kOnTable)
                card.Location = kPlayedEarlier;
        }
        if (!String::IsNullOrEmpty(cardText))
            SetCardLocation(cardText, kOnTable);
    }

    // Changes Location alone; the owner stays. Ids are 1-based, so id 7 writes entry 6, and ids
    // outside the card range, such as 0 or 541, are skipped without stopping the rest.
    void Game5Rules::SetCardLocation(StringRef cardText, uint8_t location)
    {
        if (State.MyPlay.Seat == MySeat && String::IsNullOrEmpty(cardText))
            return;
        if (cardText.Get() == nullptr)
            return;
        Ref<Array<StringRef>> ids = cardText->Split(texts::kSeparatorChar);
        for (int32_t i = 0; i < ids->get_Length(); ++i)
        {
            // The fallback 0 lies below the first id, so a piece that is not a number fails the
            // range test.
            const int32_t id = GameUtil::ParseIntOr(ids->at(i), 0);
            if (id >= 1 && id <= Game5CardTable::kCardCount)
                Cards.Cards->at(id - 1).Location = location;
        }
    }

    // [SECTION] What the rules send
    void Game5Rules::SendRecordBytes(Bytes bytes) { GameBase::SendBytes(bytes); }

    // With keep false, MyPlay is replaced by a play holding just my seat, which is a pass. With
    // keep true, the play already stored goes out, so it must be set beforehand. Either way the
    // whole state is sent.
    void Game5Rules::SendTableState(bool keep)
    {
        if (!keep)
        {
            Game5Play pass{};
            Game5Play::Init(pass);
            pass.Seat = (uint8_t)MySeat;
            State.MyPlay = pass;
        }
        SendRecord(State);
    }

    // True means the play was handed on for sending, not that the server accepted it. Card
    // locations are not changed here.
    bool Game5Rules::SendPlay(StringRef idText, int32_t rank, int32_t level, int32_t smallJokers)
    {
        // Encoding comes first so that a play that is too long leaves State.MyPlay as it was.
        Bytes field = EncodeCardText(idText);
        if (field.Get() == nullptr)
        {
            LevelLog::Error(Text(texts::kPlayTooLong));
            return false;
        }
        Game5Play play{};
        Game5Play::Init(play);
        play.Seat = (uint8_t)MySeat;
        play.Rank = (uint8_t)rank;
        play.Level = (uint8_t)level;
        play.SmallJokers = (uint8_t)smallJokers;
        play.CardText = field;
        State.MyPlay = play;
        // True is needed here: false would overwrite the play just stored with a pass.
        SendTableState(true);
        return true;
    }

    // Stamps my seat on the record; the caller must have filled the other fields.
    void Game5Rules::SendSeatRecord()
    {
        SeatRecord.Seat = MySeat;
        SendRecord(SeatRecord);
    }

    void Game5Rules::StartAutoPlay()
    {
        // The seat range is tested before CardsLeft because the seat is its index. A second start,
        // a phase other than Playing or an empty hand sends nothing.
        if ((Game5Phase)State.Phase != Game5Phase::Playing || AutoPlayOn || !SeatInRange(MySeat) || State.CardsLeft->at(MySeat - 1) == 0)
            return;
        // The local flag is set at once, without waiting for an answer. State.AutoPlay is separate
        // and changes when an automatic-play record arrives.
        AutoPlayOn = true;
        ShowObject(get_StateObject(), true);
        SendRecord(Game5AutoPlayRecord{ kAutoPlayOnMode, 1, MySeat, State.Phase });
    }

    void Game5Rules::CancelAutoPlay()
    {
        if (!AutoPlayOn)
            return;
        AutoPlayOn = false;
        ShowObject(get_StateObject(), false);
        SendRecord(Game5AutoPlayRecord{ 0, 0, MySeat, State.Phase });
        if (SeatInRange(MySeat) && State.TurnSeat == MySeat && State.CardsLeft->at(MySeat - 1) != 0)
            ShowObject(ActionBar, true);
    }

    // With keep, the marker is shown and its countdown restarted; without it, the marker is
    // switched over. The view position must be 1 to 5, as the countdown and effect arrays are
    // indexed directly; the bounds test covers SeatMarkers alone.
    void Game5Rules::ToggleSeatMarker(int32_t viewPosition, bool keep)
    {
        const int32_t i = viewPosition - 1;
        ObjectRef marker = SeatMarkers.Get() != nullptr && i >= 0 && i < SeatMarkers->get_Length() ? SeatMarkers->at(i) : ObjectRef();
        if (keep)
        {
            if (Ref<Game5TableView> view = get_TypedView(); view.Get() != nullptr)
                view->PlaySeatAnim(viewPosition, SeatEffect->at(i));
            // The stored effect is used up once its animation has been asked for, so the next call
            // does not play it again.
            SeatEffect->at(i) = 0;
            ShowObject(marker, true);
            MarkerCountdown->at(i) = kMarkerTicks;
            return;
        }
        // A negative countdown stands for a hidden marker, so its sign alone decides which way to
        // switch.
        const bool off = MarkerCountdown->at(i) < 0;
        ShowObject(marker, off);
        MarkerCountdown->at(i) = off ? kMarkerTicks : -1;
    }

    // Does nothing without a usable view. A running result countdown ends the tick early, so
    // marker countdowns and turn display stand still until it is over.
    void Game5Rules::Tick()
    {
        Ref<Game5TableView> view = get_TypedView();
        if (!MorvaEngine::Object::op_Implicit(view))
            return;
        const Game5Phase phase = (Game5Phase)State.Phase;
        if (phase == Game5Phase::Waiting)
        {
            // In the waiting phase three ticks in a row hide the panels; the fourth skips that and
            // restarts the count.
            if (PhaseZeroTicks < kPhaseZeroHideTicks)
            {
                GameUtil::HideAllPanels();
                ++PhaseZeroTicks;
            }
            else
                PhaseZeroTicks = 0;
        }
        else
            PhaseZeroTicks = 0;
        const bool seated = IsSeatedInRoom();
        if (ChatCooldown > 0)
            --ChatCooldown;
        if (!seated && RoomCountdown > 0)
            --RoomCountdown;
        // The label shows 14 at value 0 and 1 at value 13; the tick that finds 14 closes the
        // result.
        if (Countdown)
        {
            if (CountdownValue > kCountdownTicks - 1)
            {
                view->CloseResult();
                Countdown = false;
                CountdownValue = 0;
            }
            else if (MorvaEngine::Object::op_Implicit(CountdownLabel))
                GameUtil::SetItemVisual(CountdownLabel, nullptr, System::ToString(kCountdownTicks - CountdownValue), false, nullptr);
            ++CountdownValue;
            return;
        }
        if (phase == Game5Phase::Waiting)
            return;
        // Marks the turn while at least two seats are still playing: with five players, three out
        // passes the test and four out does not. The call takes a 0-based position, hence the - 1.
        if (State.OutCount < State.PlayerCount - 1 && SeatInRange(State.TurnSeat))
            RequestApi::get_Instance()->MarkPlayerAtSeat(SeatToView(State.TurnSeat) - 1);
        for (int32_t i = 0; i < kSeatCount; ++i)
        {
            // The test for 0 comes before the decrement, so a marker set to 6 is hidden on the
            // seventh pass and then rests at -1.
            if (MarkerCountdown->at(i) == 0 && SeatMarkers.Get() != nullptr && i < SeatMarkers->get_Length())
                ShowObject(SeatMarkers->at(i), false);
            if (MarkerCountdown->at(i) >= 0)
                --MarkerCountdown->at(i);
        }
        if (phase == Game5Phase::Playing)
        {
            // Refreshes on the first playing tick and then on every sixth, since the counter wraps
            // at kSeatStateTicks.
            if (SeatStateTicks == 0)
                RefreshSeatStates();
            SeatStateTicks = (SeatStateTicks + 1) % kSeatStateTicks;
        }
    }

    // [SECTION] Layout helpers
    int32_t Game5Rules::CenteredStart(int32_t length, int32_t a)
    {
        if (a >= length)
            return 1;
        return (length + length % 2) / 2 + (a == 1 || a == 2 ? 0 : 1 - (a + a % 2) / 2);
    }

    // Indexes are 1-based and share an offset in pairs, while the last one sits at base. With base
    // 100, step 20 and count 5, indexes 1 and 2 give 60, 3 and 4 give 80, and 5 gives 100.
    int32_t Game5Rules::CenteredOffset(int32_t base, int32_t step, int32_t index, int32_t count)
    {
        if (index == count)
            return base;
        return base + step * ((index + index % 2) / 2 - 1) - (step * (count - 1)) / 2;
    }

    // Five cards start at 8 - 3 = 5 and fill columns 5 to 9; 14 start at column 1. Without the
    // limit, 17 cards would start at 8 - 9 = -1.
    int32_t Game5Rules::PlayStartColumn(int32_t count)
    {
        constexpr int32_t kCentredLimit = 14, kCentreColumn = 8;
        return count > kCentredLimit ? 0 : kCentreColumn - (count + count % 2) / 2;
    }
}

// The registrations stand outside the namespace, so the types are written with their full names.
QUORAX_REGISTER(game::cardgame5::Game5CardGroup, game::kGameImage)
{
    QUORAX_FIELD(Rank);
    QUORAX_FIELD(Level);
    QUORAX_FIELD(Index);
    QUORAX_FIELD(CardText);
    QUORAX_FIELD(SmallJokers);
    QUORAX_FIELD(BigJokers);
    QUORAX_FIELD(Extra0);
    QUORAX_FIELD(Extra1);
    QUORAX_FIELD(Extra2);
}

QUORAX_REGISTER(game::cardgame5::Game5RoomOptions, game::kGameImage)
{
    QUORAX_FIELD(OptionA);
    QUORAX_FIELD(OptionB);
    QUORAX_FIELD(JokerRule);
    QUORAX_FIELD(OptionD);
    QUORAX_FIELD(OptionE);
    QUORAX_FIELD(OptionF);
    QUORAX_FIELD(OptionG);
    QUORAX_FIELD(ResultMode);
    QUORAX_METHOD(FromText);
}

QUORAX_REGISTER(game::cardgame5::Game5ResultLine, game::kGameImage)
{
    QUORAX_FIELD(Score);
    QUORAX_FIELD(Column1);
    QUORAX_FIELD(Column2);
    QUORAX_FIELD(Column3);
    QUORAX_FIELD(Column4);
    QUORAX_FIELD(Marked);
    QUORAX_CONSTRUCTOR();
}

// Members are listed by hand and not all are here: the tick counters and RefreshSeats, for
// example, are left out. Adding a member to the class does not add it to this list.
QUORAX_REGISTER(game::cardgame5::Game5Rules, game::kGameImage)
{
    QUORAX_FIELD(State);
    QUORAX_FIELD(Cards);
    QUORAX_FIELD(SeatRecord);
    QUORAX_FIELD(Options);
    QUORAX_FIELD(RoomRuleText);
    QUORAX_FIELD(Groups);
    QUORAX_FIELD(ResultLines);
    QUORAX_FIELD(RoomResultLines);
    QUORAX_FIELD(MyCoins);
    QUORAX_FIELD(CardSpacing);
    QUORAX_FIELD(AutoPlayOn);
    QUORAX_FIELD(MySeat);
    QUORAX_FIELD(ActionBar);
    QUORAX_FIELD(SeatMarkers);
    QUORAX_FIELD(s_Current, QUORAX_PRIVATE);
    QUORAX_FIELD(m_TypedView, QUORAX_PRIVATE);
    QUORAX_FIELD(m_WorkList, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(SetCurrent);
    QUORAX_METHOD(SetView);
    QUORAX_METHOD(get_TypedView);
    QUORAX_METHOD(GetModeText);
    QUORAX_METHOD(SeatToView);
    QUORAX_METHOD(FindSeatIndex);
    QUORAX_METHOD(ResetTableState);
    QUORAX_METHOD(ParseRoomOptions);
    QUORAX_METHOD(RefreshSeatStates);
    QUORAX_METHOD(ReleaseTable);
    QUORAX_METHOD(HandleQueuedMessage);
    QUORAX_METHOD(OnTableMessage);
    QUORAX_METHOD(ApplyPhase);
    QUORAX_METHOD(DecodeText);
    QUORAX_METHOD(MarkTableCards);
    QUORAX_METHOD(SetCardLocation);
    QUORAX_METHOD(SendTableState);
    QUORAX_METHOD(SendPlay);
    QUORAX_METHOD(SendSeatRecord);
    QUORAX_METHOD(StartAutoPlay);
    QUORAX_METHOD(CancelAutoPlay);
    QUORAX_METHOD(ToggleSeatMarker);
    QUORAX_METHOD(Tick);
    QUORAX_METHOD(AnalyseHand);
    QUORAX_METHOD(GroupLevel);
    QUORAX_METHOD(Beats);
    QUORAX_METHOD(CanBeat);
    QUORAX_METHOD(FindHint);
    QUORAX_METHOD(CountCardsOfRank);
    QUORAX_METHOD(NetDifference);
    QUORAX_METHOD(CountActiveSeats);
    QUORAX_METHOD(CardSuit);
    QUORAX_METHOD(CardSpriteIndex);
    QUORAX_METHOD(CenteredStart);
    QUORAX_METHOD(CenteredOffset);
}

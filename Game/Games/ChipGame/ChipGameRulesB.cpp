/*
 * Keeps the state of one five-seat banker game and moves it between the network messages, the
 * room's options and the view. Enter binds the object to the table, clears the records, replays
 * queued messages and then subscribes to chat, and Release undoes this. An incoming message is
 * decoded, measured and checked before it replaces the table record, and ApplyTableState then
 * shows the new phase. The senders work the other way, building a small record for the own seat,
 * keeping a copy and passing its bytes to GameBase. Seats count from 1 in the records, while the
 * view counts positions from the own seat, so display code converts with SeatToView first.
 */
#include "Game/Games/ChipGame/ChipGameRulesB.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/ChipGame/ChipGameTexts.h"
#include "Game/Games/ChipGame/ChipGameViewB.h"
#include "Game/Games/ChipGame/ChipSceneSteps.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"
#include "Platform/Quorax/QuoraxReflection.h"

namespace game::chipgame
{
    using System::String;

    namespace chip_game_rules_b
    {
        using namespace scene;
        // HandleMessage takes a message for a table record by this length alone, so a change to
        // the record's layout also changes which messages are accepted.
        constexpr int32_t kTableRecordBytes = records::LayoutOf<ChipBTableRecord>::kSize;
        constexpr float kCameraBackB = -1.0f, kCameraFrontB = 1.0f;

        // The record of a zero-filled buffer of its converted size: every array at its declared length.
        template<class R>
        R ZeroRecord()
        {
            // BytesToStruct hands back a boxed object here, which UnboxRecord turns into a plain
            // R. The buffer has exactly the record's converted size, so the conversion has bytes
            // for every field.
            return GameUtil::UnboxRecord<R>(GameUtil::BytesToStruct(Array<uint8_t>::New(records::LayoutOf<R>::kSize), System::Type::FromClass(ClassOf<R>())));
        }
    }

    using namespace chip_game_rules_b;
    using namespace scene;

    // Sets every field to its state before a round. The managed arrays are created here at fixed
    // lengths, so later code can index them by seat or stake level without a null test.
    ChipGameRulesB::ChipGameRulesB()
        : chipThresholds(Array<int32_t>::New(kThresholdCount)), chipThresholdsB2(Array<int32_t>::New(kThresholdCountB2)), cardBase(0),
          roundOver(false), roundOverTimerOn(false), spareFlag(false), chipCount(0), dealing(false), dealRoundPending(false),
          dealOrder(String::Empty()), dealSeatCount(0), dealIndex(0), dealRound(0), dealRounds(0), dealCardSlot(0), dealSkipTick(false),
          tickCounter(-1), needsRestore(false), ownKind14Number(0), panelResetTicks(0), viewLevel(1), viewCountdown(0), selectedStake(0),
          optionB3(0), optionB2(0), readyAllowed(true), optionsLoaded(false), timerSoundPlayed(false), phaseTimerStarted(false),
          seatResultShown(Array<int32_t>::New(kSeats)), seatTexts(Array<StringRef>::New(kSeats)), seatScores(Array<int32_t>::New(kSeats)),
          optionsReadsLeft(kOptionsReads), bidPending(0), showPending(0), readyPlayed(Array<int32_t>::New(kSeats))
    {
        // The constexpr tables are copied into managed arrays, which are the ones SendStake reads
        // and the class registers.
        for (int32_t i = 0; i < kThresholdCount; ++i)
            chipThresholds->at(i) = kChipThresholds[i];
        for (int32_t i = 0; i < kThresholdCountB2; ++i)
            chipThresholdsB2->at(i) = kChipThresholdsB2[i];
        // A new reference array holds nulls, so each text starts as an empty string instead.
        for (int32_t i = 0; i < kSeats; ++i)
            seatTexts->at(i) = String::Empty();
        // The table and the room options contain arrays of their own, which Init prepares; the
        // three action records are simply value-initialized.
        ChipBTableRecord::Init(table);
        bidRecord = {};
        stakeRecord = {};
        showRecord = {};
        ChipBRoomOptions::Init(roomOptions);
        roundOverTimer = SeatState();
        turnTimer = {};
        // The seat data array belongs to the base class, so its own length is the bound here, not
        // kSeats. Each entry gets a separate object.
        Ref<Array<Ref<game::SeatData>>> data = get_SeatData();
        for (int32_t i = 0; i < data->get_Length(); ++i)
            data->at(i) = New<game::SeatData>();
    }

    ChipGameRulesB::StringRef ChipGameRulesB::GetGameName() { return Text(kGameName); }

    // [SECTION] Life cycle
    Ref<ChipGameRulesB> ChipGameRulesB::get_Current() { return As<ChipGameRulesB>(TableRulesBase::get_Current()); }

    void ChipGameRulesB::SetCurrent(Ref<ChipGameRulesB> rules) { TableRulesBase::SetCurrent(rules); }

    // get_Current is also null while another game's rules object is current, so that object is
    // replaced too. An existing object of this class is kept with its state.
    void ChipGameRulesB::EnsureCurrent()
    {
        if (get_Current().Get() == nullptr)
            SetCurrent(New<ChipGameRulesB>());
    }

    Ref<ChipGameViewB> ChipGameRulesB::get_ChipView()
    {
        // The cached view is looked up again whenever it is missing or no longer alive. The result
        // can still be null, when no view is set or it is of another type, so callers test it.
        if (!Alive(chipView))
            chipView = As<ChipGameViewB>(get_View());
        return chipView;
    }

    void ChipGameRulesB::set_ChipView(Ref<ChipGameViewB> view)
    {
        // Dropping the cache makes the next get_ChipView fetch the view set here; otherwise an old
        // view that is still alive would go on being returned.
        chipView = nullptr;
        set_View(view);
    }

    // The order matters: the room options are read after ResetRecords, which would wipe them, and
    // the chat handler is added after the old one is removed.
    void ChipGameRulesB::Enter()
    {
        SetLabelMode(Text(kGameName));
        BindTable(Ref<GameBase>(this));
        ResetRecords();  // before the kept messages replay into the fresh records
        ReplayQueued();
        ReadRoomOptions();
        Unsubscribe();  // entering twice keeps one subscription
        // The handler is kept in a field because Unsubscribe needs the same object to take it off
        // again. Overwriting it without unsubscribing first would leave the old one registered.
        m_TextHandler = System::Action<StringRef>::Bind<&ChipGameRulesB::OnChatText>(Ref<ChipGameRulesB>(this));
        RequestApi::get_Instance()->AddTextHandler(m_TextHandler);
        Ref<ChipGameViewB> view = get_ChipView();
        if (view.Get() != nullptr && Alive(view->voiceButton))
            view->voiceButton->SetEnabled(true);
    }

    void ChipGameRulesB::Resume()
    {
        // The pool is created once and survives later calls. chipCount goes back to 0 together
        // with a new pool, since all its entries are null.
        if (chipPool.Get() == nullptr)
        {
            chipPool = Array<ObjectRef>::New(kChipsMax);
            chipCount = 0;
        }
        RefreshSeats(kRefreshReasonRestart);
        ShowRestoredMarks();
        // With nothing to restore, only the budget of option reads is refilled, and the panels are
        // left as they are.
        if (!needsRestore)
        {
            optionsReadsLeft = kOptionsReads;
            return;
        }
        // A round in progress is rebuilt from the kept table record. In the waiting phase there is
        // nothing to rebuild, so the timer is stopped and the restore request is cleared here.
        if (table.state.phase != kPhaseWaiting)
            ApplyTableState();
        else
        {
            HideTimer();
            phaseTimerStarted = false;
            needsRestore = false;
            ScaleSeatPanels();
        }
        GameUtil::HideAllPanels();
    }

    // The banker's mark, the bid labels and the stake marks as the table record has them.
    void ChipGameRulesB::ShowRestoredMarks()
    {
        // Seat 0 means no banker. These marks are indexed from 0: with own seat 4 and banker seat
        // 2, the position is ((2 - 4) mod 5) + 1 = 4, so entry 3 is shown.
        if (table.state.bankerSeat != 0)
            ShowAt(bankerMarks, SeatToView(table.state.bankerSeat) - 1, true);
        ShowBankerBids();
        // Stake marks are indexed by the position itself, without the - 1 used for the banker's
        // mark. An empty seat gets no mark even if the record holds a stake for it.
        for (int32_t seat = 1; seat <= kSeats; ++seat)
            if (IsSeatTaken(seat - 1) && SeatEntry(seat).numbers->at(ChipBSeatEntry::kStake) > 0)
                ShowAt(seatStakeMarks, SeatToView(seat), true);
    }

    void ChipGameRulesB::Release()
    {
        SetCurrent(nullptr);
        GameBase::ReleaseTable();
        Unsubscribe();
    }

    void ChipGameRulesB::Unsubscribe()
    {
        // A null handler means not subscribed, so repeated calls do nothing. Both Enter and
        // Release rely on this.
        if (m_TextHandler.Get() == nullptr)
            return;
        RequestApi::get_Instance()->RemoveTextHandler(m_TextHandler);
        m_TextHandler = nullptr;
    }

    void ChipGameRulesB::OnChatText(StringRef text) { OnTextMessage(text, ChipGameRules::kTextChat); }

    // [SECTION] Seats and view positions
    int32_t ChipGameRulesB::OwnSeat() { return ChipGameRules::OwnSeatOf(*this, kNoSeatError); }
    int32_t ChipGameRulesB::SeatToView(int32_t seat) { return ChipGameRules::SeatToViewFor(OwnSeat(), seat); }
    int32_t ChipGameRulesB::ViewToSeat(int32_t viewPosition) { return ChipGameRules::ViewToSeatFor(OwnSeat(), viewPosition); }
    // Takes an index from 0, as GetSeatPlayerNumber does, while SeatToView and the records' seat
    // fields count from 1; callers pass seat - 1.
    bool ChipGameRulesB::IsSeatTaken(int32_t seatIndex) { return ChipGameRules::IsSeatTakenAt(*this, seatIndex); }
    int32_t ChipGameRulesB::GetSeatPlayerNumber(int32_t seatIndex, int32_t kind)
    {
        return ChipGameRules::SeatPlayerNumberAt(*this, seatIndex, kind);
    }

    // Maps the position back to a seat before reading the record. With own seat 4, position 3 is
    // seat 1, so handTypes entry 0 is returned. The 0 given for an unknown position is also a
    // valid hand type, so the caller can't tell the two apart.
    uint8_t ChipGameRulesB::GetHandTypeAtView(int32_t viewPosition)
    {
        const int32_t seat = ViewToSeat(viewPosition);
        if (seat < 1)
        {
            LevelLog::Error(String::Concat(Text(kNoSeatAtView), System::ToString(viewPosition)));
            return 0;
        }
        return table.state.handTypes->at(seat - 1);
    }

    void ChipGameRulesB::LeaveOrAuto()
    {
        // The id is looked up only while it is negative; OnSeatedChanged renews it when the
        // seating changes.
        if (myPlayerId < 0)
            myPlayerId = GameBase::GetMyPlayerId();
        const bool leaving = GameBase::GetPlayerNumber(myPlayerId, ChipGameRules::kKindPlayState) == ChipGameRules::kPlayStateLeaving;
        GameBase::HandleExitCode(leaving ? ChipGameRules::kExitAuto : ChipGameRules::kExitLeave);
    }

    int32_t ChipGameRulesB::OwnPlayState() { return GameBase::GetPlayerNumber(GameBase::GetMyPlayerId(), ChipGameRules::kKindPlayState); }

    // [SECTION] Records and options
    void ChipGameRulesB::ResetRecords()
    {
        // These two flags are cleared even when the records below are kept.
        roundOver = false;
        spareFlag = false;
        // While a restore is due in a running round the records must survive, because Resume
        // rebuilds the scene from them.
        if (needsRestore && table.state.phase != kPhaseWaiting)
            return;
        table = ZeroRecord<ChipBTableRecord>();
        bidRecord = ZeroRecord<ChipBBidRecord>();
        stakeRecord = ZeroRecord<ChipBStakeRecord>();
        showRecord = ZeroRecord<ChipBShowRecord>();
        roomOptions = ZeroRecord<ChipBRoomOptions>();
    }

    void ChipGameRulesB::ReadRoomOptions()
    {
        // Without a session or a seat the options keep their earlier values.
        if (SessionController::Instance.Get() == nullptr || !SessionController::Instance->get_IsSeated())
            return;
        // Starting from zeros means that digits a short text doesn't reach read as 0 and not as
        // those of an earlier room.
        roomOptions = ZeroRecord<ChipBRoomOptions>();
        // The room's options travel in its option text (the host reads the same digits there).
        const Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        const Ref<String> text = room.Get() != nullptr && room->Rules.Get() != nullptr ? room->Rules->OptionText : Ref<String>();
        // The order of the targets is the order of the digits: index 51 goes to mode, 52 to
        // optionB2, 53 to optionB3 and 54-56 to the picked bytes. The list and the range
        // kOptionsFirst..kOptionsLast must change together.
        uint8_t* const targets[] = { &roomOptions.mode,           &roomOptions.optionB2,         &roomOptions.optionB3,
                                     &roomOptions.pickedBytes->at(0), &roomOptions.pickedBytes->at(1), &roomOptions.pickedBytes->at(2) };
        for (int32_t i = kOptionsFirst; i <= kOptionsLast; ++i)
        {
            // For example, a text of length 54 fills mode, optionB2 and optionB3 in the record and
            // returns at index 54; the class fields optionB2 and optionB3 below keep their old
            // values.
            if (text.Get() == nullptr || i >= text->get_Length())
                return;  // a short text: the digits read stay, the options are not loaded
            *targets[i - kOptionsFirst] = (uint8_t)DigitValue(text->get_Chars(i));
        }
        // Reached only after all six digits are read, so the fields that steer the round change
        // together.
        optionB2 = roomOptions.optionB2;
        optionB3 = roomOptions.optionB3;
        optionsLoaded = true;
        if (Ref<ChipGameViewB> view = get_ChipView(); view.Get() != nullptr)
        {
            // Exactly one of the two objects is asked to show: entry 0 for optionB2 = 0, entry 1
            // for any other value.
            ShowAt(view->optionObjects, 0, optionB2 == 0);
            ShowAt(view->optionObjects, 1, optionB2 != 0);
        }
    }

    // [SECTION] Table messages
    void ChipGameRulesB::HandleQueuedMessage(Ref<ReceivedMessage> message)
    {
        if (message.Get() != nullptr)
            HandleMessage(message->Body);
    }

    // Tests the values that later serve as a seat or a hand type number. bankerSeat 0 passes as no
    // banker; a hand type of 14 fails. The first bad field ends the search and is named in the
    // log.
    bool ChipGameRulesB::CheckTable(const ChipBTableRecord& record)
    {
        const char* bad = nullptr;
        if (record.state.bankerSeat > kSeats)
            bad = "bankerSeat";
        for (int32_t i = 0; bad == nullptr && i < kSeats; ++i)
            if (record.state.handTypes->at(i) >= kHandTypes)
                bad = "handTypes";
        if (bad == nullptr)
            return true;
        LevelLog::Error(String::Concat(Text(kRecordDropped), System::ToString(kTableRecordBytes), Text(" "), Text(bad)));
        return false;
    }

    void ChipGameRulesB::HandleMessage(StringRef text)
    {
        const Bytes bytes = GameUtil::DecodeBase64(text);
        // Text that can't be decoded and empty text both end up as length 0; only non-empty text
        // is logged as an error.
        const int32_t length = bytes.Get() != nullptr ? bytes->get_Length() : 0;
        if (length == 0 && !String::IsNullOrEmpty(text))
            LevelLog::Error(Text(kNotBase64));
        if (length == kTableRecordBytes)
        {
            // The record is decoded into a local, so a rejected one leaves the current table
            // untouched.
            const ChipBTableRecord received = GameUtil::BytesToStruct<ChipBTableRecord>(bytes);
            if (CheckTable(received))
            {
                // The table must be replaced before ApplyTableState, which takes the phase from
                // it.
                table = received;
                ApplyTableState();
            }
        }
        GameBase::HidePanels(nullptr);
    }

    // [SECTION] Senders
    void ChipGameRulesB::SendTable() { GameBase::SendRecordTo(kSendTarget, GameUtil::StructToBytes(table)); }

    // Only bidRecord is changed locally; the table record stays as it is.
    void ChipGameRulesB::SendBid(int32_t bid)
    {
        ChipBBidRecord record = {};  // made anew; kept as the last one sent
        record.seat = OwnSeat();
        record.bid = bid;
        bidRecord = record;
        GameBase::SendRecordTo(kSendTarget, GameUtil::StructToBytes(record));
    }

    void ChipGameRulesB::SendStake()
    {
        ChipBStakeRecord record = {};  // made anew; kept as the last one sent
        record.seat = OwnSeat();
        // selectedStake counts from 1 and must be set before this call, as level 0 has no entry.
        // Level 3 sends 5 from chipThresholds, or 3 from chipThresholdsB2 when optionB2 is not 0.
        record.amount = (optionB2 != 0 ? chipThresholdsB2 : chipThresholds)->at(selectedStake - 1);
        record.count = 1;
        stakeRecord = record;
        GameBase::SendRecordTo(kSendTarget, GameUtil::StructToBytes(record));
    }

    void ChipGameRulesB::SendShow()
    {
        ChipBShowRecord record = {};  // made anew; kept as the last one sent
        record.seat = OwnSeat();
        record.opened = 1;
        showRecord = record;
        GameBase::SendRecordTo(kSendTarget, GameUtil::StructToBytes(record));
    }

    // Changes state only: the new phase is neither applied to the scene nor sent from here.
    void ChipGameRulesB::StartBidding()
    {
        // Seat states are stored by view position - 1, so entry 0 is position 1, the own seat.
        SeatState& first = get_SeatStates()->at(0);
        first.timerOn = 1;
        first.timerTicks = kBiddingTicks;
        table.state.phase = kFourBidding;
    }

    void ChipGameRulesB::AdvanceFromPhase1()
    {
        // Any other phase is left alone, so a second call has no effect once the bidding has
        // started. The test is on the number 1, which is also the value of kFiveBidding.
        if (table.state.phase == kFourDealt)
            StartBidding();
    }

    ChipGameRulesB::StringRef ChipGameRulesB::GetBidText(int32_t bid)
    {
        // Bid 255 stands for the fixed label and must be caught before the number is appended; a
        // bid of 2 gives the prefix followed by 2.
        if (bid == kBidFixed)
            return Text(texts::kBidFixedText);
        return String::Concat(Text(texts::kBidPrefix), System::ToString(bid));
    }

    // [SECTION] Table texts, the seated state and small operations
    void ChipGameRulesB::OnTextMessage(StringRef text, int32_t kind)
    {
        bool handled = false;
        const StringRef line = ChipGameRules::TableTextLine(*this, text, kind, handled);
        if (!handled || line.Get() == nullptr)
            return;  // other codes are not variant B's
        if (Ref<ChipGameViewB> view = get_ChipView(); view.Get() != nullptr)
            view->AddChatLine(line);
    }

    void ChipGameRulesB::OnSeatedChanged()
    {
        // The refresh comes first so that the id and numbers read below belong to the new seating.
        GameBase::RefreshSeatedState();
        const int32_t me = GameBase::GetMyPlayerId();
        MorvaEngine::Debug::Log(String::Concat(Text(texts::kSeatedLog), System::ToString(GameBase::GetPlayerNumber(me, ChipGameRules::kKindSeatedLog))));
        myPlayerValue = GameBase::GetPlayerNumber(me, ChipGameRules::kKindUserId);
        // Kept for LeaveOrAuto, which uses the stored id as long as it is not negative.
        myPlayerId = me;
        ResetToWaiting();
        if (Ref<ChipGameViewB> view = get_ChipView(); view.Get() != nullptr)
            view->ClearSeatGridCell();
    }

    void ChipGameRulesB::ForwardToView(int32_t index)
    {
        if (Ref<ChipGameViewB> view = get_ChipView(); view.Get() != nullptr)
            view->OnIndexedCall(index);
    }

    void ChipGameRulesB::SetObjectActive(ObjectRef object, bool show) { Show(object, show); }

    void ChipGameRulesB::ShowObject(const ComponentRef& component, bool shown) { Show(ObjectOf(component), shown); }

    void ChipGameRulesB::PlayHandTypeAnim(ObjectRef object, int32_t number)
    {
        // The animator state's name ends in the number, so each number passed needs a state of
        // that name on the object.
        if (Alive(object))
            PlayAnimatorState(object, String::Concat(Text(texts::kHandTypePrefix), System::ToString(number)), -1, 1);
    }

    void ChipGameRulesB::ResetSeatPanels()
    {
        Ref<ChipGameViewB> view = get_ChipView();
        if (view.Get() == nullptr)
            return;
        // Covers all five seats, taken or not, so a panel left by a departed player is reset as
        // well.
        for (int32_t seat = 1; seat <= kSeats; ++seat)
            view->PlaySeatVariant(SeatToView(seat), ChipGameRules::kPanelResetKind, ChipGameRules::kPanelResetValue);
    }

    void ChipGameRulesB::ApplySeatScore(int32_t seat, int32_t amount, int32_t kind)
    {
        const int32_t id = GetSeatPlayerNumber(seat - 1, ChipGameRules::kKindPlayerId);
        // A negative id means there is no player to score, so neither the score nor the display
        // changes.
        if (id < 0)
            return;
        GameBase::ApplyScore(seat - 1, kind, amount);
        const int32_t p = SeatToView(seat);
        // The coins are read after ApplyScore, so the displayed score includes whatever that call
        // changed. A seat without a view position still has its score applied but gets no display
        // update.
        if (p >= 1)
            StateAtView(p).score = GameBase::GetPlayerNumber(id, ChipGameRules::kKindCoins);
    }

    void ChipGameRulesB::SetSeatCameraDepth(int32_t viewPosition, float depth)
    {
        Ref<ChipGameViewB> view = get_ChipView();
        // Positions run from 1 to the number of cameras; 0, or a position beyond the array, is
        // skipped before the - 1 index is formed.
        if (view.Get() == nullptr || view->seatCameras.Get() == nullptr || viewPosition < 1 || viewPosition > view->seatCameras->get_Length())
            return;
        if (Alive(view->seatCameras->at(viewPosition - 1)))
            view->seatCameras->at(viewPosition - 1)->set_depth(depth);
    }

    void ChipGameRulesB::SetCameraDepths(float depth)
    {
        // A seat that is empty now still counts if the record holds a score change for it. For
        // example, seat 3 with a change of -20 has its camera moved although its player has left.
        for (int32_t seat = 1; seat <= kSeats; ++seat)
            if (IsSeatTaken(seat - 1) || SeatEntry(seat).numbers->at(ChipBSeatEntry::kScoreChange) != 0)
                SetSeatCameraDepth(SeatToView(seat), depth);
    }

    void ChipGameRulesB::SetSeatCamerasBack() { SetCameraDepths(kCameraBackB); }

    void ChipGameRulesB::SetSeatCamerasFront() { SetCameraDepths(kCameraFrontB); }

    void ChipGameRulesB::ScaleSeatPanels()
    {
        // The null test sits in the loop condition, so a missing array means no iterations.
        for (int32_t i = 0; seatPlayerPanels.Get() != nullptr && i < seatPlayerPanels->get_Length(); ++i)
            if (Alive(seatPlayerPanels->at(i)))
                seatPlayerPanels->at(i)->get_transform()->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
    }
}

// Lists the members that reflection can find by name. It is a selection: the dealing fields apart
// from dealOrder, the timers and the three sent action records are not in it.
QUORAX_REGISTER(game::chipgame::ChipGameRulesB, game::kGameImage)
{
    // The entries name the members directly, so renaming or removing one in the class means
    // changing its entry here too.
    QUORAX_FIELD(chipThresholds);
    QUORAX_FIELD(chipThresholdsB2);
    QUORAX_FIELD(table);
    QUORAX_FIELD(roomOptions);
    QUORAX_FIELD(cardBase);
    QUORAX_FIELD(roundOver);
    QUORAX_FIELD(roundOverTimerOn);
    QUORAX_FIELD(chipCount);
    QUORAX_FIELD(dealOrder);
    QUORAX_FIELD(tickCounter);
    QUORAX_FIELD(needsRestore);
    QUORAX_FIELD(viewLevel);
    QUORAX_FIELD(viewCountdown);
    QUORAX_FIELD(selectedStake);
    QUORAX_FIELD(optionB3);
    QUORAX_FIELD(optionB2);
    QUORAX_FIELD(readyAllowed);
    QUORAX_FIELD(optionsLoaded);
    QUORAX_FIELD(phaseTimerStarted);
    QUORAX_FIELD(bidPending);
    QUORAX_FIELD(showPending);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Current);
    QUORAX_METHOD(SetCurrent);
    QUORAX_METHOD(EnsureCurrent);
    QUORAX_METHOD(GetGameName);
    QUORAX_METHOD(GetPlayerCount);
    QUORAX_METHOD(get_ChipView);
    QUORAX_METHOD(set_ChipView);
    QUORAX_METHOD(Enter);
    QUORAX_METHOD(Resume);
    QUORAX_METHOD(Release);
    QUORAX_METHOD(Unsubscribe);
    QUORAX_METHOD(SeatToView);
    QUORAX_METHOD(ViewToSeat);
    QUORAX_METHOD(IsSeatTaken);
    QUORAX_METHOD(GetSeatPlayerNumber);
    QUORAX_METHOD(GetHandTypeAtView);
    QUORAX_METHOD(LeaveOrAuto);
    QUORAX_METHOD(ResetRecords);
    QUORAX_METHOD(ReadRoomOptions);
    QUORAX_METHOD(HandleQueuedMessage);
    QUORAX_METHOD(HandleMessage);
    QUORAX_METHOD(SendTable);
    QUORAX_METHOD(SendBid);
    QUORAX_METHOD(SendStake);
    QUORAX_METHOD(SendShow);
    QUORAX_METHOD(StartBidding);
    QUORAX_METHOD(AdvanceFromPhase1);
    QUORAX_METHOD(GetZero);
    QUORAX_METHOD(GetBidText);
    QUORAX_METHOD(OnTextMessage);
    QUORAX_METHOD(OnSeatedChanged);
    QUORAX_METHOD(ApplyTableState);
    QUORAX_METHOD(ResetToWaiting);
    QUORAX_METHOD(OnSecondTick);
    QUORAX_METHOD(DealStep);
    QUORAX_METHOD(OnStakeButton);
    QUORAX_METHOD(HideActionPanel);
    QUORAX_METHOD(ShowSeatResults);
    QUORAX_METHOD(OnRoundEnd);
    QUORAX_METHOD(ApplyScores);
    QUORAX_METHOD(RefreshSeats);
    QUORAX_METHOD(ShowRoundOverLater);
    QUORAX_METHOD(SetSeatCamerasBack);
    QUORAX_METHOD(SetSeatCamerasFront);
    QUORAX_METHOD(ShowRoundOverPanel);
    QUORAX_METHOD(HideRoundOverPanel);
}

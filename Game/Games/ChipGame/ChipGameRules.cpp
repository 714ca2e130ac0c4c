/*
 * Holds the life cycle of the chip-betting table rules, the seat arithmetic and the sending of
 * records. One rules object is registered as the current one; Enter binds it to the table, Resume
 * redraws after a return, and Release unregisters it and ends the chat subscription. Seats are
 * numbered from 1 and turned into view positions in which the own player sits at 1, and nearly all
 * display code relies on that mapping. The Send methods fill a record and send it as bytes without
 * changing the shared table; that happens when a record arrives in HandleMessage.
 */
#include "Game/Games/ChipGame/ChipGameRules.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/ChipGame/ChipGameView.h"
#include "Game/Games/ChipGame/ChipTableParts.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/String.h"

namespace game::chipgame
{
    namespace
    {
        Ref<System::String> ChipText(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }
    }

    // The starting values carry meaning: tickCounter begins at -1 so the turn sound does not fire
    // on the first tick, and optionsReadsLeft allows the early option reads in ApplyTableState.
    ChipGameRules::ChipGameRules()
        : chipThresholds(Array<int32_t>::New(kThresholdCount)), roundOver(false), roundOverTimerOn(false), showcaseCountdown(0),
          settleCountdown(0), spareFlag(false), chipCount(0), dealing(false), dealRoundPending(false), dealOrder(System::String::Empty()),
          dealSeatCount(0), dealIndex(0), dealRound(0), dealRounds(0), dealCardSlot(0), dealSkipTick(false), tickCounter(-1),
          needsRestore(false), ownKind14Number(0), seatFlags(Array<int32_t>::New(kSeats)), seatBeeped(Array<int32_t>::New(kSeats)),
          effectsMutedCopy(0), viewLevel(1), viewCountdown(0), refreshCount(0), selectedStake(0), optionB3(0), optionB2(0),
          readyAllowed(true), optionsLoaded(false), handVoicePlayed(Array<int32_t>::New(kSeats)), seatTexts(Array<StringRef>::New(kSeats)),
          seatScores(Array<int32_t>::New(kSeats)), optionsReadsLeft(kOptionsReads), delayedFlag2(0), delayedFlag1(0),
          readyPlayed(Array<int32_t>::New(kSeats)), compareNameA(System::String::Empty()), compareNameB(System::String::Empty()),
          resultCountdown(0)
    {
        // Building an object may itself trigger the one-time registration. The nested object made
        // there finds s_TypeReady set and returns at once.
        EnsureType();
        for (int32_t i = 0; i < kThresholdCount; ++i)
            chipThresholds->at(i) = kChipThresholds[i];
        for (int32_t i = 0; i < kSeats; ++i)
            seatTexts->at(i) = System::String::Empty();
        lookRecord = {};
        foldRecord = {};
        stakeRecord = {};
        compareRecord = {};
        showRecord = {};
        turnTimer = {};
        // Value records are cleared by assignment, while the table and the options go through
        // Init, as they contain arrays that are indexed later.
        roundOverTimer = SeatState();
        ChipTableRecord::Init(table);
        ChipRoomOptions::Init(roomOptions);
        Ref<Array<Ref<game::SeatData>>> data = get_SeatData();
        // Every seat slot gets a new object, so data left from an earlier rules object is dropped.
        for (int32_t i = 0; i < data->get_Length(); ++i)
            data->at(i) = New<game::SeatData>();
    }

    void ChipGameRules::EnsureType()
    {
        if (s_TypeReady)
            return;
        s_TypeReady = true;  // before the calls below, which come back here
        // Registers a rules object only if none of this type is current.
        if (get_Instance().Get() == nullptr)
            Register(New<ChipGameRules>());
    }

    Ref<ChipGameRules> ChipGameRules::get_Instance()
    {
        EnsureType();
        // The result is null when no rules are registered and also when the current rules are of
        // another type.
        return As<ChipGameRules>(TableRulesBase::get_Current());
    }

    void ChipGameRules::Register(Ref<ChipGameRules> rules)
    {
        EnsureType();
        TableRulesBase::SetCurrent(rules);
    }

    // Needed in addition to EnsureType, which acts only once: after Release has registered null,
    // this is the call that creates a new rules object.
    void ChipGameRules::EnsureCurrent()
    {
        if (get_Instance().Get() == nullptr)
            Register(New<ChipGameRules>());
    }

    Ref<ChipGameView> ChipGameRules::get_ChipView()
    {
        // The engine's test is also false for a destroyed view, so a stale cached view is fetched
        // again and not returned.
        if (!MorvaEngine::Object::op_Implicit(chipView))
            chipView = As<ChipGameView>(get_View());
        return chipView;
    }

    void ChipGameRules::set_ChipView(Ref<ChipGameView> view)
    {
        // Clearing the cache makes the next get_ChipView read the view that is set here.
        chipView = nullptr;
        set_View(view);
    }

    void ChipGameRules::Enter()
    {
        SetLabelMode(ChipText(kGameName));
        BindTable(Ref<GameBase>(this));
        // The reset has to come before the options are read, because it initialises roomOptions
        // again.
        ResetRecords();
        ReadRoomOptions();
        Unsubscribe();  // entering twice keeps one subscription
        // The handler is kept in a field because Unsubscribe has to pass the same object to remove
        // it.
        m_TextHandler = System::Action<StringRef>::Bind<&ChipGameRules::OnChatText>(Ref<ChipGameRules>(this));
        RequestApi::get_Instance()->AddTextHandler(m_TextHandler);
        Ref<ChipGameView> view = get_ChipView();
        if (view.Get() != nullptr && MorvaEngine::Object::op_Implicit(view->voiceButton))
            view->voiceButton->SetEnabled(true);
    }

    void ChipGameRules::Resume()
    {
        // The chip pool is made once and kept over later resumes; its count starts at 0 together
        // with the new array.
        if (chipPool.Get() == nullptr)
        {
            chipPool = Array<ObjectRef>::New(kChipsMax);
            chipCount = 0;
        }
        RefreshSeats(kRefreshReasonRestart);
        // Without a pending restore there is nothing to redraw; only the number of option reads is
        // refilled.
        if (!needsRestore)
        {
            optionsReadsLeft = kOptionsReads;
            return;
        }
        // A waiting table needs no more than its panel scales put back. In any other phase
        // ApplyTableState rebuilds the display from the stored table.
        if (table.state.phase == kPhaseWaiting)
        {
            needsRestore = false;
            for (int32_t i = 0; seatPlayerPanels.Get() != nullptr && i < seatPlayerPanels->get_Length(); ++i)
                if (MorvaEngine::Object::op_Implicit(seatPlayerPanels->at(i)))
                    seatPlayerPanels->at(i)->get_transform()->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
        }
        else
            ApplyTableState();
        GameUtil::HideAllPanels();
    }

    void ChipGameRules::Release()
    {
        // After this get_Instance returns null until EnsureCurrent or Register supplies an object
        // again.
        Register(nullptr);
        GameBase::ReleaseTable();
        Unsubscribe();
    }

    void ChipGameRules::Unsubscribe()
    {
        // An empty handler means "not subscribed", which lets Enter and Release both call this in
        // any order and more than once.
        if (m_TextHandler.Get() == nullptr)
            return;
        RequestApi::get_Instance()->RemoveTextHandler(m_TextHandler);
        m_TextHandler = nullptr;
    }

    void ChipGameRules::OnChatText(StringRef text) { OnTextMessage(text, kTextChat); }

    ChipGameRules::StringRef ChipGameRules::GetGameName() { return ChipText(kGameName); }

    // Asks for one refresh if the own seat is unknown and logs an error if it stays so. The result
    // can therefore still be below 1, and callers must be ready for that.
    int32_t ChipGameRules::OwnSeatOf(TableRulesBase& rules, const char* noSeatError)
    {
        int32_t own = rules.get_MySeatNumber();
        if (own < 1)
        {
            rules.RefreshMySeat();
            own = rules.get_MySeatNumber();
            if (own < 1)
                LevelLog::Error(ChipText(noSeatError));
        }
        return own;
    }

    // Turns the table so that the own seat is position 1. With five seats, own seat 3 and seat 1:
    // (1 - 3 + 5) % 5 + 1 = 4. An invalid seat on either side gives 0.
    int32_t ChipGameRules::SeatToViewFor(int32_t own, int32_t seat)
    {
        if (own < 1 || own > kSeats || seat < 1 || seat > kSeats)
            return 0;
        // Adding kSeats keeps the left side positive; in C++ the remainder of a negative number
        // would be negative.
        return (seat - own + kSeats) % kSeats + 1;
    }

    int32_t ChipGameRules::ViewToSeatFor(int32_t own, int32_t viewPosition)
    {
        if (own < 1 || own > kSeats || viewPosition < 1 || viewPosition > kSeats)
            return 0;
        // The inverse of SeatToViewFor: with five seats, own seat 3 and position 4, (2 + 3) % 5 +
        // 1 gives seat 1 again.
        return (own - 1 + viewPosition - 1) % kSeats + 1;
    }

    bool ChipGameRules::IsSeatTakenAt(TableRulesBase& rules, int32_t seatIndex)
    {
        // The own seat counts as taken without looking up a player. Other seats need a player id
        // and a play state that are both not negative. The index counts from 0, the seat number
        // from 1.
        if (seatIndex + 1 == rules.get_MySeatNumber())
            return true;
        const int32_t id = GameBase::GetPlayerIdAt(seatIndex);
        return id >= 0 && GameBase::GetPlayerNumber(id, kKindPlayState) >= 0;
    }

    int32_t ChipGameRules::SeatPlayerNumberAt(TableRulesBase& rules, int32_t seatIndex, int32_t kind)
    {
        // The own id is taken directly and not through the seat lookup, in line with
        // IsSeatTakenAt. For kKindPlayerId the id itself is the answer, even a negative one.
        const int32_t id = seatIndex + 1 == rules.get_MySeatNumber() ? GameBase::GetMyPlayerId() : GameBase::GetPlayerIdAt(seatIndex);
        return kind == kKindPlayerId ? id : GameBase::GetPlayerNumber(id, kind);
    }

    int32_t ChipGameRules::OwnSeat() { return OwnSeatOf(*this, kNoSeatError); }
    int32_t ChipGameRules::SeatToView(int32_t seat) { return SeatToViewFor(OwnSeat(), seat); }
    int32_t ChipGameRules::ViewToSeat(int32_t viewPosition) { return ViewToSeatFor(OwnSeat(), viewPosition); }
    bool ChipGameRules::IsSeatTaken(int32_t seatIndex) { return IsSeatTakenAt(*this, seatIndex); }
    int32_t ChipGameRules::GetSeatPlayerNumber(int32_t seatIndex, int32_t kind) { return SeatPlayerNumberAt(*this, seatIndex, kind); }

    uint8_t ChipGameRules::GetHandTypeAtView(int32_t viewPosition)
    {
        return table.state.handTypes->at(ViewToSeat(viewPosition) - 1);  // position 0: the bounds check stops it
    }

    void ChipGameRules::LeaveOrAuto()
    {
        // The own id is looked up only while it is still negative and then kept.
        if (myPlayerId < 0)
            myPlayerId = GameBase::GetMyPlayerId();
        GameBase::HandleExitCode(GameBase::GetPlayerNumber(myPlayerId, kKindPlayState) == kPlayStateLeaving ? kExitAuto : kExitLeave);
    }

    int32_t ChipGameRules::OwnPlayState() { return GameBase::GetPlayerNumber(GameBase::GetMyPlayerId(), kKindPlayState); }

    void ChipGameRules::ClearRoundFlags()
    {
        roundOver = false;
        spareFlag = false;
        showcaseCountdown = 0;
        settleCountdown = 0;
    }

    // Returns flags, options and table to their initial values; the single message records are not
    // touched.
    void ChipGameRules::ResetRecords()
    {
        ClearRoundFlags();
        ChipRoomOptions::Init(roomOptions);
        ChipTableRecord::Init(table);
    }

    void ChipGameRules::ReadRoomOptions()
    {
        // Without a seat the options read earlier stay in force, since the reset comes only after
        // this test.
        if (SessionController::Instance.Get() == nullptr || !SessionController::Instance->get_IsSeated())
            return;
        // Decoding a zero-filled buffer of the record's own size gives a record with every option
        // at 0 before the digits are filled in.
        roomOptions = GameUtil::BytesToStruct<ChipRoomOptions>(Array<uint8_t>::New(records::LayoutOf<ChipRoomOptions>::kSize));
        // The room's options travel in its option text (the host reads the same digits there);
        // the rule key is never filled for a room.
        const Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        const Ref<System::String> text = room.Get() != nullptr && room->Rules.Get() != nullptr ? room->Rules->OptionText : Ref<System::String>();
        // The order of this list is the order of the digits in the text: the digit at
        // kOptionsFirst goes to mode, the next one to optionB2, and so on. Changing it changes
        // what every room's text means.
        uint8_t* const targets[] = { &roomOptions.mode,
                                     &roomOptions.optionB2,
                                     &roomOptions.optionB3,
                                     &roomOptions.pickedBytes->at(0),
                                     &roomOptions.pickedBytes->at(1),
                                     &roomOptions.pickedBytes->at(2),
                                     &roomOptions.optionB4,
                                     &roomOptions.optionB1 };
        for (int32_t i = kOptionsFirst; i <= kOptionsLast; ++i)
        {
            if (text.Get() == nullptr || i >= text->get_Length())
                return;  // a short text: the digits read stay, the options are not loaded
            *targets[i - kOptionsFirst] = System::Convert::ToByte(DigitValue(text->get_Chars(i)));
        }
        // The working copies are updated only after a complete read, so a short text leaves them
        // at their earlier values.
        optionB2 = roomOptions.optionB2;
        optionB3 = roomOptions.optionB3;
        optionsLoaded = true;
    }

    void ChipGameRules::SendLook()
    {
        // Only the record is filled; the own entry is marked as looked in OnLook, when a look
        // record is received.
        lookRecord.seat = OwnSeat();
        GameBase::SendRecordTo(kSendTarget, GameUtil::StructToBytes(lookRecord));
    }

    void ChipGameRules::SendFold()
    {
        TableRulesBase::SetActiveSafe(compareChoosePanel, false);
        const int32_t own = OwnSeat();
        foldRecord.seat = own;
        // The record goes out with the sender's own seat here. The turn moves only in OnFold, by
        // the value in the received record.
        foldRecord.nextSeat = own;
        GameBase::SendRecordTo(kSendTarget, GameUtil::StructToBytes(foldRecord));
    }

    // Takes the amount for a player who has not looked and doubles it after a look: 10 is sent as
    // 20, which OnStake halves again for the stake level.
    void ChipGameRules::SendStake(int32_t amount)
    {
        const int32_t own = OwnSeat();
        stakeRecord.seat = own;
        // Without a seat of our own (logged above) there is no look to double the stake.
        const bool looked = own >= 1 && own <= kSeats && table.seats->at(own - 1).looked != 0;
        stakeRecord.amount = looked ? amount * 2 : amount;
        // The step is copied from the table as last received, as in SendCompare.
        stakeRecord.step = table.state.step;
        stakeRecord.nextSeat = System::Convert::ToByte(own);
        GameBase::SendRecordTo(kSendTarget, GameUtil::StructToBytes(stakeRecord));
    }

    // Takes the target as a view position, as the buttons show it, and sends it as a seat number.
    void ChipGameRules::SendCompare(int32_t targetPosition, int32_t mode)
    {
        const int32_t own = OwnSeat();
        int32_t target = 0;
        // Searches for the seat shown at that position and stops at the first match. A position of
        // 0 or less, or one without a seat, leaves the target at 0.
        for (int32_t seat = 1; targetPosition > 0 && seat <= kSeats && target == 0; ++seat)
            if (SeatToView(seat) == targetPosition)
                target = seat;
        // This is the same record that stores a received comparison, so sending overwrites what
        // OnSecondTick reads while a result is still counting down.
        compareRecord.seat = own;
        compareRecord.target = target;
        compareRecord.step = table.state.step;
        compareRecord.mode = mode;
        compareRecord.nextSeat = System::Convert::ToByte(own);
        GameBase::SendRecordTo(kSendTarget, GameUtil::StructToBytes(compareRecord));
    }

    void ChipGameRules::SendShow()
    {
        showRecord.seat = OwnSeat();
        GameBase::SendRecordTo(kSendTarget, GameUtil::StructToBytes(showRecord));
    }

    // Sends the whole table, which HandleMessage on the receiving side takes over as a full
    // replacement.
    void ChipGameRules::SendTable() { GameBase::SendRecordTo(kSendTarget, GameUtil::StructToBytes(table)); }

    void ChipGameRules::SplitTensUnits(int32_t number, int32_t& tens, int32_t& units)
    {
        // Meant for values below 100: 47 gives tens 4 and units 7, while 120 would give tens 12,
        // which is no single digit.
        tens = number / 10;
        units = number % 10;
    }

    // Counts by dividing by ten, so 305 gives 3. Both 0 and negative numbers give 0 digits.
    int32_t ChipGameRules::DigitCount(int32_t number)
    {
        int32_t count = 0;
        for (; number > 0; number /= 10)
            ++count;
        return count;
    }
}

// Both fields are written by ArmTurnTimer.
QUORAX_REGISTER(game::chipgame::ChipTurnTimer, game::kGameImage)
{
    QUORAX_FIELD(active);
    QUORAX_FIELD(seconds);
}
// These are the fields that LaunchCard and AimFlight fill for a flying card.
QUORAX_REGISTER(game::chipgame::ChipCardFlight, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(cardSlot);
    QUORAX_FIELD(targetPosition);
    QUORAX_FIELD(targetMesh);
    QUORAX_FIELD(cardText);
    QUORAX_FIELD(lastCard);
    QUORAX_FIELD(started);
}
QUORAX_REGISTER(game::chipgame::ChipToken, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(moving);
    QUORAX_FIELD(sourcePosition);
}
// The list covers only part of the class: dealIndex, dealRound and the single message records, for
// example, are used by the methods but have no entry here.
QUORAX_REGISTER(game::chipgame::ChipGameRules, game::kGameImage)
{
    QUORAX_FIELD(s_TypeReady);
    QUORAX_FIELD(chipThresholds);
    QUORAX_FIELD(table);
    QUORAX_FIELD(roomOptions);
    QUORAX_FIELD(roundOver);
    QUORAX_FIELD(roundOverTimerOn);
    QUORAX_FIELD(showcaseCountdown);
    QUORAX_FIELD(settleCountdown);
    QUORAX_FIELD(chipCount);
    QUORAX_FIELD(dealOrder);
    QUORAX_FIELD(tickCounter);
    QUORAX_FIELD(needsRestore);
    QUORAX_FIELD(viewCountdown);
    QUORAX_FIELD(viewLevel);
    QUORAX_FIELD(effectsMutedCopy);
    QUORAX_FIELD(delayedFlag1);
    QUORAX_FIELD(delayedFlag2);
    QUORAX_FIELD(readyAllowed);
    QUORAX_FIELD(optionB3);
    QUORAX_FIELD(optionB2);
    QUORAX_FIELD(optionsLoaded);
    QUORAX_FIELD(resultCountdown);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Register);
    QUORAX_METHOD(EnsureCurrent);
    QUORAX_METHOD(GetGameName);
    QUORAX_METHOD(get_ChipView);
    QUORAX_METHOD(set_ChipView);
    QUORAX_METHOD(Enter);
    QUORAX_METHOD(Resume);
    QUORAX_METHOD(Release);
    QUORAX_METHOD(Unsubscribe);
    QUORAX_METHOD(OnChatText);
    QUORAX_METHOD(SeatToView);
    QUORAX_METHOD(ViewToSeat);
    QUORAX_METHOD(IsSeatTaken);
    QUORAX_METHOD(GetSeatPlayerNumber);
    QUORAX_METHOD(LeaveOrAuto);
    QUORAX_METHOD(ResetRecords);
    QUORAX_METHOD(ReadRoomOptions);
    QUORAX_METHOD(ClearRoundFlags);
    QUORAX_METHOD(SendLook);
    QUORAX_METHOD(SendFold);
    QUORAX_METHOD(SendStake);
    QUORAX_METHOD(SendCompare);
    QUORAX_METHOD(SendShow);
    QUORAX_METHOD(SendTable);
    QUORAX_METHOD(DigitCount);
    QUORAX_METHOD(HandleQueuedMessage);
    QUORAX_METHOD(HandleMessage);
    QUORAX_METHOD(ApplyTableState);
    QUORAX_METHOD(ResetToWaiting);
    QUORAX_METHOD(OnSecondTick);
    QUORAX_METHOD(OnTurnTick);
    QUORAX_METHOD(ArmTurnTimer);
    QUORAX_METHOD(QuitTable);
    QUORAX_METHOD(PrepareDeal);
    QUORAX_METHOD(PrepareDealN);
    QUORAX_METHOD(DealFive);
    QUORAX_METHOD(DealStep);
    QUORAX_METHOD(ShowStakeButtons);
    QUORAX_METHOD(OnStakeButton);
    QUORAX_METHOD(ShowStakingTurn);
    QUORAX_METHOD(HideActions);
    QUORAX_METHOD(ShowAnte);
    QUORAX_METHOD(UpdateLabels);
    QUORAX_METHOD(CollectChips);
    QUORAX_METHOD(RefreshSeats);
    QUORAX_METHOD(ResetTable);
    QUORAX_METHOD(ShowSeatMarks);
    QUORAX_METHOD(ShowSettlement);
    QUORAX_METHOD(OnRoundEnd);
    QUORAX_METHOD(ShowRoundOver);
    QUORAX_METHOD(ApplyScores);
    QUORAX_METHOD(SetSeatCamerasBack);
    QUORAX_METHOD(SetSeatCamerasFront);
    QUORAX_METHOD(OnSeatedChanged);
    QUORAX_METHOD(OnTextMessage);
    QUORAX_METHOD(ShowRoundOverPanel);
    QUORAX_METHOD(HideRoundOverPanel);
}

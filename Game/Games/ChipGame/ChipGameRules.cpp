#include "Game/Games/ChipGame/ChipGameRules.h"

#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Convert.h"

namespace game::chipgame
{
    namespace
    {
        Ref<System::String> ChipText(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }
    }

    ChipGameRules::ChipGameRules()
        : chipThresholds(Array<int32_t>::New(kThresholdCount)), roundOver(false), roundOverTimerOn(false), showcaseCountdown(0),
          settleCountdown(0), spareFlag(false), chipCount(0), optionB3(0), optionB2(0), optionsLoaded(false)
    {
        EnsureType();
        for (int32_t i = 0; i < kThresholdCount; ++i)
            chipThresholds->at(i) = kChipThresholds[i];
        lookRecord = {};
        foldRecord = {};
        stakeRecord = {};
        compareRecord = {};
        showRecord = {};
        ChipTableRecord::Init(table);
        ChipRoomOptions::Init(roomOptions);
        Ref<Array<Ref<game::SeatData>>> data = get_SeatData();
        for (int32_t i = 0; i < data->get_Length(); ++i)
            data->at(i) = New<game::SeatData>();
    }

    void ChipGameRules::EnsureType()
    {
        if (s_TypeReady)
            return;
        s_TypeReady = true;  // before the calls below, which come back here
        if (get_Instance().Get() == nullptr)
            Register(New<ChipGameRules>());
    }

    Ref<ChipGameRules> ChipGameRules::get_Instance()
    {
        EnsureType();
        return As<ChipGameRules>(TableRulesBase::get_Current());
    }

    void ChipGameRules::Register(Ref<ChipGameRules> rules)
    {
        EnsureType();
        TableRulesBase::SetCurrent(rules);
    }

    ChipGameRules::StringRef ChipGameRules::GetGameName() { return ChipText(kGameName); }

    int32_t ChipGameRules::OwnSeat()
    {
        int32_t own = get_MySeatNumber();
        if (own < 1)
        {
            RefreshMySeat();
            own = get_MySeatNumber();
            if (own < 1)
                LevelLog::Error(ChipText(kNoSeatError));
        }
        return own;
    }

    int32_t ChipGameRules::SeatToView(int32_t seat)
    {
        const int32_t own = OwnSeat();
        if (own < 1 || own > kSeats || seat < 1 || seat > kSeats)
            return 0;
        return (seat - own + kSeats) % kSeats + 1;
    }

    int32_t ChipGameRules::ViewToSeat(int32_t viewPosition)
    {
        const int32_t own = OwnSeat();
        if (own < 1 || own > kSeats || viewPosition < 1 || viewPosition > kSeats)
            return 0;
        return (own - 1 + viewPosition - 1) % kSeats + 1;
    }

    bool ChipGameRules::IsSeatTaken(int32_t seatIndex)
    {
        if (seatIndex + 1 == get_MySeatNumber())
            return true;
        const int32_t id = GameBase::GetPlayerIdAt(seatIndex);
        return id >= 0 && GameBase::GetPlayerNumber(id, kKindPlayState) >= 0;
    }

    int32_t ChipGameRules::GetSeatPlayerNumber(int32_t seatIndex, int32_t kind)
    {
        const int32_t id = seatIndex + 1 == get_MySeatNumber() ? GameBase::GetMyPlayerId() : GameBase::GetPlayerIdAt(seatIndex);
        return kind == kKindPlayerId ? id : GameBase::GetPlayerNumber(id, kind);
    }

    uint8_t ChipGameRules::GetHandTypeAtView(int32_t viewPosition)
    {
        return table.state.handTypes->at(ViewToSeat(viewPosition) - 1);  // position 0: the bounds check stops it
    }

    void ChipGameRules::LeaveOrAuto()
    {
        if (myPlayerId < 0)
            myPlayerId = GameBase::GetMyPlayerId();
        GameBase::HandleExitCode(GameBase::GetPlayerNumber(myPlayerId, kKindPlayState) == kPlayStateLeaving ? kExitAuto : kExitLeave);
    }

    void ChipGameRules::ClearRoundFlags()
    {
        roundOver = false;
        spareFlag = false;
        showcaseCountdown = 0;
        settleCountdown = 0;
    }

    void ChipGameRules::ResetRecords()
    {
        ClearRoundFlags();
        ChipRoomOptions::Init(roomOptions);
        ChipTableRecord::Init(table);
    }

    void ChipGameRules::ReadRoomOptions()
    {
        if (SessionController::Instance.Get() == nullptr || !SessionController::Instance->get_IsSeated())
            return;
        roomOptions = GameUtil::BytesToStruct<ChipRoomOptions>(Array<uint8_t>::New(records::LayoutOf<ChipRoomOptions>::kSize));
        const Ref<System::String> text = RoomSession::get_Instance()->CurrentRoom->Rules->RuleKey;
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
            if (i >= text->get_Length())
                return;  // a short text: the digits read stay, the options are not loaded
            *targets[i - kOptionsFirst] = System::Convert::ToByte(DigitValue(text->get_Chars(i)));
        }
        optionB2 = roomOptions.optionB2;
        optionB3 = roomOptions.optionB3;
        optionsLoaded = true;
    }

    void ChipGameRules::SendLook()
    {
        lookRecord.seat = OwnSeat();
        GameBase::SendRecordTo(kSendTarget, GameUtil::StructToBytes(lookRecord));
    }

    void ChipGameRules::SendFold()
    {
        TableRulesBase::SetActiveSafe(compareChoosePanel, false);
        const int32_t own = OwnSeat();
        foldRecord.seat = own;
        foldRecord.nextSeat = own;
        GameBase::SendRecordTo(kSendTarget, GameUtil::StructToBytes(foldRecord));
    }

    void ChipGameRules::SendStake(int32_t amount)
    {
        const int32_t own = OwnSeat();
        stakeRecord.seat = own;
        stakeRecord.amount = table.seats->at(own - 1).looked != 0 ? amount * 2 : amount;
        stakeRecord.step = table.state.step;
        stakeRecord.nextSeat = System::Convert::ToByte(own);
        GameBase::SendRecordTo(kSendTarget, GameUtil::StructToBytes(stakeRecord));
    }

    void ChipGameRules::SendCompare(int32_t targetPosition, int32_t mode)
    {
        const int32_t own = OwnSeat();
        int32_t target = 0;
        for (int32_t seat = 1; targetPosition > 0 && seat <= kSeats && target == 0; ++seat)
            if (SeatToView(seat) == targetPosition)
                target = seat;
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

    void ChipGameRules::SendTable() { GameBase::SendRecordTo(kSendTarget, GameUtil::StructToBytes(table)); }

    void ChipGameRules::SplitTensUnits(int32_t number, int32_t& tens, int32_t& units)
    {
        tens = number / 10;
        units = number % 10;
    }

    int32_t ChipGameRules::DigitCount(int32_t number)
    {
        int32_t count = 0;
        for (; number > 0; number /= 10)
            ++count;
        return count;
    }
}

QUORAX_REGISTER(game::chipgame::ChipGameRules, game::kGameImage)
{
    QUORAX_FIELD(s_TypeReady);
    QUORAX_FIELD(chipThresholds);
    QUORAX_FIELD(compareChoosePanel);
    QUORAX_FIELD(roundOver);
    QUORAX_FIELD(roundOverTimerOn);
    QUORAX_FIELD(showcaseCountdown);
    QUORAX_FIELD(settleCountdown);
    QUORAX_FIELD(chipCount);
    QUORAX_FIELD(optionB3);
    QUORAX_FIELD(optionB2);
    QUORAX_FIELD(optionsLoaded);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Register);
    QUORAX_METHOD(GetGameName);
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
}

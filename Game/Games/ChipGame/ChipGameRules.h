#pragma once
// [SECTION] ChipGameRules: the rules and state object of the chip-betting game's variant A,
// five seats. It keeps the server's table record and the last record of each own action,
// maps seats to view positions (the own seat at 1) and builds the own action records.
//   - Type initialisation (EnsureType) runs once per process, before the first get_Instance,
//     Register or constructor goes on: when no ChipGameRules is current it creates one and
//     registers it. It never runs again, also not once that object is unregistered.
//   - The own seat comes from the base; a seat below 1 runs RefreshMySeat and asks again, and
//     one still below 1 is logged once per operation (kNoSeatError), which then goes on.
//   - The own action records go to GameBase.SendRecordTo(-1, bytes): nothing reaches the
//     server. Byte-range fields of a sent record pass System.Convert.ToByte.
//   - ReadRoomOptions reads the digits at kOptionsFirst..kOptionsLast of the current room's
//     rule text while seated; a shorter text keeps the digits read and leaves optionsLoaded.
// Main thread only.

#include "Game/Common/Records/ChipGameRecords.h"
#include "Game/Common/TableRulesBase.h"

namespace game::chipgame
{
    class ChipGameRules : public NamedRulesBase
    {
        QUORAX_CLASS(ChipGameRules, "", "ChipGameRules", NamedRulesBase)

    public:
        static constexpr int32_t kSeats = 5;
        static constexpr int32_t kCardsPerHand = 5;
        static constexpr int32_t kChipsMax = 500;
        static constexpr int32_t kSendTarget = -1;
        static constexpr int32_t kOptionsFirst = 51;  // mode, optionB2, optionB3, 3 picked, optionB4, optionB1
        static constexpr int32_t kOptionsLast = 58;
        static constexpr int32_t kKindPlayState = 3;
        static constexpr int32_t kKindPlayerId = 1;
        static constexpr int32_t kPlayStateLeaving = 2;
        static constexpr int32_t kExitAuto = 2;
        static constexpr int32_t kExitLeave = 1;
        static constexpr const char* kGameName = "chipgame";
        static constexpr const char* kNoSeatError = "ChipGameRules: the own seat is not known";

        ChipGameRules();
        int32_t PlayerCount() override { return kSeats; }
        StringRef GetGameName();

        // The current game object when it is a ChipGameRules, else null.
        static Ref<ChipGameRules> get_Instance();
        static void Register(Ref<ChipGameRules> rules);
        static void EnsureType();  // the one-time type initialisation

        // [SECTION] Seats and view positions
        int32_t OwnSeat();  // refreshed once when below 1, logged when still below 1
        int32_t SeatToView(int32_t seat);
        int32_t ViewToSeat(int32_t viewPosition);
        int32_t ViewPosOf(int32_t seat) { return SeatToView(seat); }
        bool IsSeatTaken(int32_t seatIndex);
        int32_t GetSeatPlayerNumber(int32_t seatIndex, int32_t kind);
        uint8_t GetHandTypeAtView(int32_t viewPosition);
        void LeaveOrAuto();

        // [SECTION] Records and options
        void ResetRecords();
        void ReadRoomOptions();
        void ClearRoundFlags();
        void SendLook();
        void SendFold();
        void SendStake(int32_t amount);
        void SendCompare(int32_t targetPosition, int32_t mode);
        void SendShow();
        void SendTable();

        // [SECTION] Small number helpers
        static void SplitTensUnits(int32_t number, int32_t& tens, int32_t& units);
        static int32_t DigitCount(int32_t number);
        static int32_t DigitValue(char16_t c) { return (int32_t)c - '0'; }

        Ref<Array<int32_t>> chipThresholds;
        ObjectRef compareChoosePanel;
        ChipTableRecord table;
        ChipLookRecord lookRecord;
        ChipFoldRecord foldRecord;
        ChipStakeRecord stakeRecord;
        ChipCompareRecord compareRecord;
        ChipShowRecord showRecord;
        ChipRoomOptions roomOptions;
        bool roundOver;
        bool roundOverTimerOn;
        int32_t showcaseCountdown;
        int32_t settleCountdown;
        bool spareFlag;
        int32_t chipCount;
        int32_t optionB3;
        int32_t optionB2;
        bool optionsLoaded;

        // Ascending amount thresholds of the chip breakdown, one per chip kind.
        static constexpr int32_t kThresholdCount = 12;
        static constexpr int32_t kChipThresholds[kThresholdCount] = { 1, 2, 3, 4, 5, 500, 500, 5000, 5000, 50000, 50000, 500000 };

        static inline bool s_TypeReady;
    };
}

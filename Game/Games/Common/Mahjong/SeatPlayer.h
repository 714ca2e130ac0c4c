#pragma once
// [SECTION] SeatPlayer: the model of one seat of the 136-tile table, kept by the seat board
// (TileSeatBoard) at its screen slot: who sits there, the player's numbers and nickname.
// Every change of a value with a change code is announced through the board's flag, number
// or text callback as (slot, code, value); setting a value equal to the stored one announces
// nothing. A changed user id refreshes the nickname first (code 9), then announces itself
// (code 2). Refresh reads the seat's player from the live table, or from the room record
// while a table resumes; it never lets an error escape, it logs the step that failed.
//
// [SECTION] TileCodes: the honour tile sets and the successor rule of tile codes.
// [SECTION] HandRecord and HandSeatRecord: a hand's opening state from the server's integer
// array (indicator tile, dealer, one entry per seat that takes part).
// [SECTION] HandSummary and SummarySeatRecord: the per-hand container the variants fill (a
// pair of integers, 0 and 0, and four seat entries, null until a variant makes them).
// [SECTION] TileTable: the two lookups into data table 200 (GetName column 2, GetNumber
// column 1, by integer key; a table that is not loaded gives null and 0).
// TileCount and TileBadge are in TileBadge.h.

#include "Game/GameImages.h"

namespace System::Collections::Generic
{
    template<class T> class HashSet;
}

namespace game
{
    class TileSeatBoard;

    class SeatPlayer final : public System::Object
    {
        QUORAX_CLASS(SeatPlayer, "", "SeatPlayer", System::Object)

    public:
        // The change codes the seat views receive.
        enum ChangeCode : int32_t
        {
            kCodeSlotValue = 0,
            kCodeMarkD = 1,
            kCodeUserId = 2,
            kCodeCoins = 3,
            kCodeLevel = 4,
            kCodeStatus = 5,
            kCodeMarkA = 6,
            kCodeMarkB = 7,
            kCodeMarkC = 8,
            kCodeNickname = 9,
            kCodeHandScore = 10,
        };
        // The player attribute kinds read here.
        static constexpr int32_t kAttrStatus = 3;
        static constexpr int32_t kAttrCoins = 4;
        static constexpr int32_t kAttrState = 5;
        static constexpr int32_t kAttrLevel = 7;
        static constexpr int32_t kAttrUserId = 12;
        static constexpr int32_t kAttrSeated = 13;
        static constexpr int32_t kTextNickname = 0;
        static constexpr int32_t kNoPlayer = -1;

        SeatPlayer() { playerId = kNoPlayer; }
        // Slot (b - a + 4) mod 4 for server seat a and base seat b; one outside 0..3 is logged
        // and kept.
        SeatPlayer(int32_t serverSeat, int32_t baseSeat, Ref<TileSeatBoard> owner);

        // [SECTION] Setters: each announces a change under its code.
        void SetStatusFlag(bool value) { SetFlag(kCodeStatus, statusFlag, value); }
        void SetMarkA(bool value) { SetFlag(kCodeMarkA, markA, value); }
        void SetMarkB(bool value) { SetFlag(kCodeMarkB, markB, value); }
        void SetMarkC(bool value) { SetFlag(kCodeMarkC, markC, value); }
        void SetMarkD(bool value) { SetFlag(kCodeMarkD, markD, value); }
        void SetHandScore(int32_t value) { SetNumber(kCodeHandScore, handScore, value); }
        void SetSlotValue(int32_t value) { SetNumber(kCodeSlotValue, slotValue, value); }
        void SetCoins(int32_t value) { SetNumber(kCodeCoins, coins, value); }
        void SetLevel(int32_t value) { SetNumber(kCodeLevel, level, value); }
        void SetNickname(Ref<System::String> value);
        void SetUserId(int32_t value);

        // [SECTION] The seat's player
        void SetPlayer(int32_t id);
        void Refresh();
        // coins + handScore x the board's multiplier while its multiplier switch is on.
        int32_t GetScore();
        bool IsSeated();
        bool IsStatusSet();
        Ref<System::String> ToText();
        // A copy of this seat that reports to another board.
        Ref<SeatPlayer> CopyFor(Ref<TileSeatBoard> other);

        // [SECTION] Getters
        Ref<TileSeatBoard> get_owner() { return owner; }
        int32_t get_playerState() { return playerState; }
        int32_t get_baseSeat() { return baseSeat; }
        int32_t get_seat() { return seat; }
        int32_t get_slot() { return slot; }
        bool get_statusFlag() { return statusFlag; }
        bool get_markA() { return markA; }
        bool get_markB() { return markB; }
        bool get_markC() { return markC; }
        bool get_markD() { return markD; }
        int32_t get_handScore() { return handScore; }
        int32_t get_userId() { return userId; }
        int32_t get_slotValue() { return slotValue; }
        int32_t get_PlayerId() { return playerId; }
        int32_t get_coins() { return coins; }
        int32_t get_level() { return level; }
        Ref<System::String> get_nickname() { return nickname; }

        Ref<TileSeatBoard> owner;
        int32_t playerState;
        int32_t baseSeat;
        int32_t seat;
        int32_t slot;
        bool statusFlag;
        bool markA;
        bool markB;
        bool markC;
        bool markD;
        int32_t handScore;
        int32_t userId;
        int32_t slotValue;
        int32_t playerId;
        int32_t coins;
        int32_t level;
        Ref<System::String> nickname;

    private:
        void SetFlag(int32_t code, bool& field, bool value);
        void SetNumber(int32_t code, int32_t& field, int32_t value);
    };

    class TileCodes final : public System::Object
    {
        QUORAX_CLASS(TileCodes, "", "TileCodes", System::Object)

    public:
        using CodeSet = System::Collections::Generic::HashSet<int32_t>;

        TileCodes();
        static int32_t NextTileCode(int32_t code);

        Ref<CodeSet> winds;
        Ref<CodeSet> dragons;
        Ref<CodeSet> honours;
    };

    class HandSeatRecord final : public System::Object
    {
        QUORAX_CLASS(HandSeatRecord, "", "HandSeatRecord", System::Object)

    public:
        HandSeatRecord() {}
        int32_t amount;
        bool flag;
        int32_t extra;
    };

    class HandRecord final : public System::Object
    {
        QUORAX_CLASS(HandRecord, "", "HandRecord", System::Object)

    public:
        static constexpr int32_t kMinLength = 15;
        static constexpr int32_t kIndicatorIndex = 14;
        static constexpr int32_t kDealerIndex = 1;
        static constexpr int32_t kAmountStart = 6;
        static constexpr int32_t kFlagStart = 10;
        static constexpr int32_t kExtraStart = 15;

        HandRecord();
        // data: the server's array (IndexOutOfRangeException when too short); baseSeat: the
        // user's seat.
        HandRecord(Ref<Array<int32_t>> data, int32_t baseSeat);
        int32_t GetWildTile();

        uint8_t indicator;
        int32_t dealer;
        Ref<Array<Ref<HandSeatRecord>>> seats;
    };

    class SummarySeatRecord final : public System::Object
    {
        QUORAX_CLASS(SummarySeatRecord, "", "SummarySeatRecord", System::Object)

    public:
        SummarySeatRecord() {}
    };

    class HandSummary final : public System::Object
    {
        QUORAX_CLASS(HandSummary, "", "HandSummary", System::Object)

    public:
        static constexpr int32_t kPairLength = 2;
        static constexpr int32_t kSeatCount = 4;

        HandSummary();

        Ref<Array<int32_t>> pair;
        Ref<Array<Ref<SummarySeatRecord>>> seats;
    };

    class TileTable final : public System::Object
    {
        QUORAX_CLASS(TileTable, "", "TileTable", System::Object)

    public:
        static constexpr int32_t kTable = 200;
        static constexpr int32_t kNameColumn = 2;
        static constexpr int32_t kNumberColumn = 1;

        TileTable() {}
        static Ref<System::String> GetName(int32_t key);
        static int32_t GetNumber(int32_t key);
    };
}

#pragma once
// [SECTION] MahjongRoundState: the 136-tile table controller's record of the current round
// (its properties only store what the controller sets), with the wall computations drawn
// from the dice and the dealer seat:
//   - dice matrix: pairs 0 and 1 from DiceValues (first face v[i+1] rem 6 + 1, unclamped;
//     second |v[i] - first| + 1, at most 6), pair 2 split from ThirdDiceTotal; without
//     DiceValues the faces the deal told (SetDealDice, the deal event's pairs); built once,
//     kept until ClearDerived;
//   - the break side and the wall start (mode 0 by the first two pair sums, mode 1 by the
//     first pair's faces; another mode answers -1 and caches nothing), the live wall's tail,
//     the last dealt position, the tail draws' positions, the marks of the used slots.
//   Every position maps to a wall side and a slot with the non-negative remainder, so a
//   negative dice value still lands on a slot of the wall. Tile totals and the player count
//   are SeatUtil's.
//   A null or short DiceValues, or a null wall side, raises the platform's error.
// The round state is also the table's tile state (MahjongTable.get_TileState): the claim
// offers and declare state of the own seat are names over the event fields it keeps, in the
// event's own order (actSeat, actTile, pairs, flagA, flagB, numberPairs, the seat bytes):
//   claim tile = ActTile (-1 none); the source seat = ActPosition (seen from the own seat);
//   sequence options = Pairs (rows of the two hand tiles, Count); triplet seat = FlagA and
//   quad seat = FlagB (server seats as sent); quad options = NumberPairs (tile, kind);
//   confirm tiles = WildTiles; win flags = FlagBytes (seatBytesD); hand locked = SeatBytesA;
//   marked suits = SeatBytesB; declare blocked = SeatBytesC; declare count = SeatBytesH;
//   declare codes = DeclareCodes (seatNumbers); the per-seat arrays by position, entry 0 the
//   own seat. Hint tiles = the first EntryCount entries' first bytes; seat codes = Shorts20,
//   five per server seat as sent. A missing array reads as 0 (none offered).

#include "Game/GameImages.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class BytePairRecord;
    class SeatTiles;

    // One entry of an event's entry list: two bytes and 48 more.
    class RoundEntry final : public System::Object
    {
        QUORAX_CLASS(RoundEntry, "", "RoundEntry", System::Object)

    public:
        RoundEntry() {}
        uint8_t first;
        uint8_t second;
        Ref<Array<uint8_t>> bytes;
    };

    // One of an event's number pairs.
    class NumberPair final : public System::Object
    {
        QUORAX_CLASS(NumberPair, "", "NumberPair", System::Object)

    public:
        NumberPair() {}
        int32_t first;
        int32_t second;
    };

    // One side of the wall: a slot per tile position (-1 once used) and the controller's list.
    class MahjongWallSide final : public System::Object
    {
        QUORAX_CLASS(MahjongWallSide, "", "MahjongWallSide", System::Object)

    public:
        MahjongWallSide() {}
        Ref<Array<int8_t>> Slots;
        Ref<System::Collections::Generic::List<int32_t>> Entries;
    };

    class MahjongRoundState final : public System::Object
    {
        QUORAX_CLASS(MahjongRoundState, "", "MahjongRoundState", System::Object)

    public:
        MahjongRoundState();

        // [SECTION] Properties
        Ref<Array<uint8_t>> get_SeatMarks() { return m_SeatMarks; }
        void set_SeatMarks(Ref<Array<uint8_t>> value) { m_SeatMarks = value; }
        Ref<Array<int32_t>> get_Codes() { return m_Codes; }
        void set_Codes(Ref<Array<int32_t>> value) { m_Codes = value; }
        Ref<Array<uint8_t>> get_SpecialTiles() { return m_SpecialTiles; }
        void set_SpecialTiles(Ref<Array<uint8_t>> value) { m_SpecialTiles = value; }
        Ref<Array<int8_t>> get_WildTiles() { return m_WildTiles; }
        void set_WildTiles(Ref<Array<int8_t>> value) { m_WildTiles = value; }
        int8_t get_DealerSeat() { return m_DealerSeat; }
        void set_DealerSeat(int8_t value) { m_DealerSeat = value; }
        uint8_t get_IsServerEvent() { return m_IsServerEvent; }
        void set_IsServerEvent(uint8_t value) { m_IsServerEvent = value; }
        int8_t get_BasePosition() { return m_BasePosition; }
        void set_BasePosition(int8_t value) { m_BasePosition = value; }
        int8_t get_ActPosition() { return m_ActPosition; }
        void set_ActPosition(int8_t value) { m_ActPosition = value; }
        Ref<Array<Ref<SeatTiles>>> get_SeatTiles() { return m_SeatTiles; }
        void set_SeatTiles(Ref<Array<Ref<SeatTiles>>> value) { m_SeatTiles = value; }
        int8_t get_DrawPosition() { return m_DrawPosition; }
        void set_DrawPosition(int8_t value) { m_DrawPosition = value; }
        int8_t get_TurnPosition() { return m_TurnPosition; }
        void set_TurnPosition(int8_t value) { m_TurnPosition = value; }
        Ref<BytePairRecord> get_Pairs() { return m_Pairs; }
        void set_Pairs(Ref<BytePairRecord> value) { m_Pairs = value; }
        Ref<System::Collections::Generic::List<Ref<NumberPair>>> get_NumberPairs() { return m_NumberPairs; }
        void set_NumberPairs(Ref<System::Collections::Generic::List<Ref<NumberPair>>> value) { m_NumberPairs = value; }
        Ref<Array<int8_t>> get_SeatBytesA() { return m_SeatBytesA; }
        void set_SeatBytesA(Ref<Array<int8_t>> value) { m_SeatBytesA = value; }
        Ref<Array<uint8_t>> get_FlagBytes() { return m_FlagBytes; }
        void set_FlagBytes(Ref<Array<uint8_t>> value) { m_FlagBytes = value; }
        Ref<Array<int8_t>> get_SeatBytesB() { return m_SeatBytesB; }
        void set_SeatBytesB(Ref<Array<int8_t>> value) { m_SeatBytesB = value; }
        Ref<Array<uint8_t>> get_SeatBytesC() { return m_SeatBytesC; }
        void set_SeatBytesC(Ref<Array<uint8_t>> value) { m_SeatBytesC = value; }
        Ref<Array<int16_t>> get_DiceValues() { return m_DiceValues; }
        void set_DiceValues(Ref<Array<int16_t>> value) { m_DiceValues = value; }
        int8_t get_ActTile() { return m_ActTile; }
        void set_ActTile(int8_t value) { m_ActTile = value; }
        int8_t get_DrawnTile() { return m_DrawnTile; }
        void set_DrawnTile(int8_t value) { m_DrawnTile = value; }
        int8_t get_FlagA() { return m_FlagA; }
        void set_FlagA(int8_t value) { m_FlagA = value; }
        int8_t get_FlagB() { return m_FlagB; }
        void set_FlagB(int8_t value) { m_FlagB = value; }
        int16_t get_ShortValue() { return m_ShortValue; }
        void set_ShortValue(int16_t value) { m_ShortValue = value; }
        int8_t get_ExtraDealtCount() { return m_ExtraDealtCount; }
        void set_ExtraDealtCount(int8_t value) { m_ExtraDealtCount = value; }
        int8_t get_TailDrawCount() { return m_TailDrawCount; }
        void set_TailDrawCount(int8_t value) { m_TailDrawCount = value; }
        int8_t get_ThirdDiceTotal() { return m_ThirdDiceTotal; }
        void set_ThirdDiceTotal(int8_t value) { m_ThirdDiceTotal = value; }
        int8_t get_FlagC() { return m_FlagC; }
        void set_FlagC(int8_t value) { m_FlagC = value; }
        uint8_t get_HoldBeforeDiscard() { return m_HoldBeforeDiscard; }
        void set_HoldBeforeDiscard(uint8_t value) { m_HoldBeforeDiscard = value; }
        Ref<Array<uint8_t>> get_WallTiles() { return m_WallTiles; }
        void set_WallTiles(Ref<Array<uint8_t>> value) { m_WallTiles = value; }
        uint8_t get_EchoPending() { return m_EchoPending; }
        void set_EchoPending(uint8_t value) { m_EchoPending = value; }
        int32_t get_EntryCount() { return m_EntryCount; }
        void set_EntryCount(int32_t value) { m_EntryCount = value; }
        int32_t get_SeatCountValue() { return m_SeatCountValue; }
        void set_SeatCountValue(int32_t value) { m_SeatCountValue = value; }
        Ref<Array<int16_t>> get_Shorts20() { return m_Shorts20; }
        void set_Shorts20(Ref<Array<int16_t>> value) { m_Shorts20 = value; }
        Ref<Array<int32_t>> get_TableCounts() { return m_TableCounts; }
        void set_TableCounts(Ref<Array<int32_t>> value) { m_TableCounts = value; }
        Ref<System::Collections::Generic::List<Ref<RoundEntry>>> get_Entries() { return m_Entries; }
        void set_Entries(Ref<System::Collections::Generic::List<Ref<RoundEntry>>> value) { m_Entries = value; }

        Ref<Array<int16_t>> get_Counters() { return m_Counters; }
        void set_Counters(Ref<Array<int16_t>> value) { m_Counters = value; }
        Ref<Array<uint8_t>> get_Bytes5() { return m_Bytes5; }
        void set_Bytes5(Ref<Array<uint8_t>> value) { m_Bytes5 = value; }
        int32_t get_IntValue() { return m_IntValue; }
        void set_IntValue(int32_t value) { m_IntValue = value; }
        Ref<Array<uint8_t>> get_Bytes4() { return m_Bytes4; }
        void set_Bytes4(Ref<Array<uint8_t>> value) { m_Bytes4 = value; }
        Ref<Array<uint8_t>> get_SeatBytesF() { return m_SeatBytesF; }
        void set_SeatBytesF(Ref<Array<uint8_t>> value) { m_SeatBytesF = value; }
        Ref<Array<uint8_t>> get_SeatBytesH() { return m_SeatBytesH; }
        void set_SeatBytesH(Ref<Array<uint8_t>> value) { m_SeatBytesH = value; }
        Ref<Array<int32_t>> get_DeclareCodes() { return m_DeclareCodes; }
        void set_DeclareCodes(Ref<Array<int32_t>> value) { m_DeclareCodes = value; }

        // [SECTION] The tile state's names (see the header)
        int8_t get_ClaimTile() { return m_ActTile; }
        int32_t get_SourcePosition() { return m_ActPosition; }
        Ref<BytePairRecord> get_SequenceOptions() { return m_Pairs; }
        int32_t SequenceOptionCount();
        int8_t SequenceTile(int32_t option, int32_t column);
        Ref<Array<int8_t>> get_ConfirmTiles() { return m_WildTiles; }
        int8_t get_TripletSeat() { return m_FlagA; }
        int8_t get_QuadSeat() { return m_FlagB; }
        Ref<System::Collections::Generic::List<Ref<NumberPair>>> get_QuadOptions() { return m_NumberPairs; }
        int32_t QuadOptionCount();
        bool WinOffered();
        bool HandLocked();
        int32_t HintCount();
        int8_t HintTile(int32_t index);
        uint8_t DeclareBlocked();
        uint8_t DeclareCount();
        int32_t DeclareCode();
        int16_t SeatCode(int32_t index);  // 0 outside Shorts20
        int8_t MarkedSuit(int32_t position);

        // [SECTION] Derived values
        Ref<Array<Ref<Array<int32_t>>>> GetDiceMatrix();
        // The deal's throws as faces (3 rows of 2); a new deal's drop the derived values.
        void SetDealDice(Ref<Array<Ref<Array<int32_t>>>> throws);
        bool HasDice() { return m_DiceValues.Get() != nullptr || DealDice.Get() != nullptr; }
        int32_t GetDicePairSum(int32_t pair);  // 0 outside 0..2
        int32_t SplitDiceTotal(int32_t total, int32_t hint);
        int32_t GetBreakFromFirstPair(int32_t& high, int32_t& low);
        int32_t GetBreakSide();
        int32_t GetWallStart();
        int32_t GetTailPosition();
        int32_t GetLastDealtPosition();
        int32_t GetTailSlot(int32_t n);
        void MarkDealtSlots();
        bool AnySideHasEntries();
        bool FirstFlagIsOne();
        void ClearDerived();

    private:
        void MarkPosition(int32_t position);

        Ref<Array<uint8_t>> m_SeatMarks;
        Ref<Array<int32_t>> m_Codes;
        Ref<Array<uint8_t>> m_SpecialTiles;
        Ref<Array<int8_t>> m_WildTiles;
    public:  // the controller reaches these fields directly
        Ref<Array<Ref<MahjongWallSide>>> WallSides;  // exactly 4, filled by the controller

    private:
        int8_t m_DealerSeat;
        uint8_t m_IsServerEvent;
        int8_t m_BasePosition;
        int8_t m_ActPosition;
        Ref<Array<Ref<SeatTiles>>> m_SeatTiles;
        int8_t m_DrawPosition;
        int8_t m_TurnPosition;
        Ref<BytePairRecord> m_Pairs;
        Ref<System::Collections::Generic::List<Ref<NumberPair>>> m_NumberPairs;
        Ref<Array<int8_t>> m_SeatBytesA;
        Ref<Array<uint8_t>> m_FlagBytes;
        Ref<Array<int8_t>> m_SeatBytesB;
        Ref<Array<uint8_t>> m_SeatBytesC;
        Ref<Array<int16_t>> m_DiceValues;
    public:
        int32_t WallMode;  // 0 break by the first two pairs' sum, 1 by the first pair's faces, other: none
        int32_t WallStartCache;  // -1: not computed
        Ref<Array<int32_t>> DiceSplitTable;
        Ref<Array<Ref<Array<int32_t>>>> DiceMatrixCache;  // 3 pairs x 2 faces; null until built
        Ref<Array<Ref<Array<int32_t>>>> DealDice;         // the deal's faces; null until a deal
        uint8_t extraTileCode;  // the single piece's tile, read as a signed byte (above 127: hidden)

    private:
        int8_t m_ActTile;
        int8_t m_DrawnTile;
        int8_t m_FlagA;
        int8_t m_FlagB;
        int16_t m_ShortValue;
        int8_t m_ExtraDealtCount;
        int8_t m_TailDrawCount;
        int8_t m_ThirdDiceTotal;
        int8_t m_FlagC;
        uint8_t m_HoldBeforeDiscard;
        Ref<Array<uint8_t>> m_WallTiles;
        uint8_t m_EchoPending;
        int32_t m_EntryCount;
        int32_t m_SeatCountValue;
        Ref<Array<int16_t>> m_Shorts20;
        Ref<Array<int32_t>> m_TableCounts;
        Ref<System::Collections::Generic::List<Ref<RoundEntry>>> m_Entries;
        Ref<Array<int16_t>> m_Counters;
        Ref<Array<uint8_t>> m_Bytes5;
        int32_t m_IntValue;
        Ref<Array<uint8_t>> m_Bytes4;
        Ref<Array<uint8_t>> m_SeatBytesF;
        Ref<Array<uint8_t>> m_SeatBytesH;
        Ref<Array<int32_t>> m_DeclareCodes;
    };

    // A queued event's pairs as the controller converts them: rows of (first, second) bytes
    // (3 until the controller fills it) and how many rows it filled.
    class BytePairRecord final : public System::Object
    {
        QUORAX_CLASS(BytePairRecord, "", "BytePairRecord", System::Object)

    public:
        BytePairRecord();
        Ref<Array<Ref<Array<int8_t>>>> Pairs;
        int32_t Count;
    };
}

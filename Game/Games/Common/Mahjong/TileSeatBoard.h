#pragma once
// [SECTION] TileSeatBoard: the seats around the 136-tile table. It owns the four seat objects
// by view position and answers the table's questions about the user, live from the current
// game and room state or, once Snapshot made a frozen copy, from that copy's fields.
//   - The live answers need the current 136-tile table's game (MahjongTable.get_Current, or
//     the revealed-hands table's tile game, TileGameBase.get_Current); a missing one raises
//     NullReferenceException. GetRate is 1 while seated, frozen or not.
//   - BuildSeats (a): the player at slot i (server seat d = (a - i + 4) mod 4) exists when the
//     seat count n is 4, or 3 and d is not 3, or 2 and d is even.
//   - Snapshot copies the board with copies of its seats that report to the copy, so the
//     copy shares nothing mutable with the live board.
// Main thread only.
//
// TileEntryList and TileValuePair: two small records the table fills from native data.

#include "Game/GameImages.h"

namespace System
{
    template<class... T> class Action;
}

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class SeatPlayer;

    class TileSeatBoard final : public System::Object
    {
        QUORAX_CLASS(TileSeatBoard, "", "TileSeatBoard", System::Object)

    public:
        using SwitchCallback = System::Action<int32_t, int32_t, bool>;
        using ValueCallback = System::Action<int32_t, int32_t, int32_t>;
        using TextCallback = System::Action<int32_t, int32_t, Ref<System::String>>;

        TileSeatBoard() {}

        // [SECTION] The user's attributes
        bool get_frozen() { return frozen; }
        void set_frozen(bool value) { frozen = value; }
        int32_t GetPlayerId();
        int32_t GetLevelIndex();
        int32_t GetAttr16();
        int32_t GetAttr0();
        int32_t GetPlayerCount();
        bool HasPlayerAt(int32_t seat);  // a seat object with a player id; false outside the seats
        int32_t GetRate();

        // [SECTION] Seats
        void BuildSeats(int32_t mySeat);
        void RefreshSeats();
        void ClearSeats();
        // flags and values are the state message's per-player arrays.
        void ApplySeatStates(int32_t mySeat, Ref<Array<uint8_t>> flags, Ref<Array<int8_t>> values);
        void RefreshPlayStates(int32_t mySeat);
        Ref<TileSeatBoard> Snapshot();

        bool wallFlag;  // read by the board's wall-break reveal; set when the table makes the set
        Ref<Array<Ref<SeatPlayer>>> seats;
        Ref<SwitchCallback> onSeatSwitch;
        Ref<ValueCallback> onSeatValue;
        Ref<TextCallback> onSeatText;
        bool scoreMultiplierOn;  // the seats' scores count their hand score times GetRate
        bool frozen;
        int32_t frozenLevelIndex;
        int32_t frozenAttr16;
        int32_t frozenAttr0;
        int32_t frozenPlayerCount;
        int32_t frozenRate;
        int32_t frozenPlayerId;

    private:
        int32_t SeatCount();
        void SetPlayingSwitch(Ref<SeatPlayer> seat);
    };

    class TileEntryList final : public System::Object
    {
        QUORAX_CLASS(TileEntryList, "", "TileEntryList", System::Object)

    public:
        TileEntryList();
        Ref<System::Collections::Generic::List<Ref<System::Object>>> entries;
        int32_t count;
    };

    class TileValuePair final : public System::Object
    {
        QUORAX_CLASS(TileValuePair, "", "TileValuePair", System::Object)

    public:
        TileValuePair() {}
        int32_t first;
        int32_t second;
    };
}

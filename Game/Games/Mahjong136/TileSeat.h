#pragma once
// [SECTION] TileSeat, first cut: one seat object of the 136-tile table, kept by the seat board
// at a view position. It holds the seat's player id (-1 none), its table position, three
// switches (kinds 6, 7 and 8) and a number (kind 0); each setter reports a change through the
// board's callbacks when the board has them. Its refresh is recorded ("TileSeat.Refresh(p)");
// reading the seat's player comes with the table.

#include "Game/GameImages.h"

namespace game
{
    class TileSeatBoard;

    class TileSeat final : public System::Object
    {
        QUORAX_CLASS(TileSeat, "", "TileSeat", System::Object)

    public:
        TileSeat() { playerId = -1; }
        // Position (a - d + 4) mod 4; one above 3 (a seat number out of range) is logged.
        TileSeat(int32_t viewPosition, int32_t mySeat, Ref<TileSeatBoard> board);

        int32_t get_PlayerId() { return playerId; }
        void SetSwitch6(bool value) { SetSwitch(6, switch6, value); }
        void SetSwitch7(bool value) { SetSwitch(7, switch7, value); }
        void SetSwitch8(bool value) { SetSwitch(8, switch8, value); }
        void SetNumber(int32_t value);
        void Refresh();
        // A copy of this seat that reports to another board.
        Ref<TileSeat> CopyFor(Ref<TileSeatBoard> other);

        int32_t playerId;
        int32_t position;
        int32_t viewPosition;
        bool switch6;
        bool switch7;
        bool switch8;
        int32_t number;
        Ref<TileSeatBoard> board;

    private:
        void SetSwitch(int32_t kind, bool& field, bool value);
    };
}

#pragma once
// [SECTION] SeatTiles: the tiles of one screen position of a 136-tile table as the round
// state keeps them (rebuilt from each table event); the board and the views read its
// members. MeldView: one meld of a seat as the views read it, with the position it was taken
// from.
//   - hand: signed tile bytes (11 = a hidden tile, below 0 = no tile); wallSegment: the
//     seat's side of the wall, 255 = taken (null until the table gives it one); tableTiles
//     and extra: tile bytes; melds: MeldView; drawnTile: 255 = none.

#include "Game/GameImages.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class MeldView final : public System::Object
    {
        QUORAX_CLASS(MeldView, "", "MeldView", System::Object)

    public:
        MeldView() {}
        uint8_t kind;
        uint8_t sourceSeat;      // as sent
        uint8_t third;
        Ref<Array<uint8_t>> tiles;
        uint8_t trailing;
        int32_t sourcePosition;  // seen from the meld's owner, 0..3; sourceSeat when that is above 3
    };

    class SeatTiles final : public System::Object
    {
        QUORAX_CLASS(SeatTiles, "", "SeatTiles", System::Object)

    public:
        static constexpr uint8_t kNoTile = 255;
        SeatTiles();

        Ref<System::Collections::Generic::List<int8_t>> hand;
        Ref<Array<int8_t>> wallSegment;
        Ref<System::Collections::Generic::List<uint8_t>> tableTiles;
        Ref<System::Collections::Generic::List<uint8_t>> extra;
        Ref<System::Collections::Generic::List<Ref<MeldView>>> melds;
        uint8_t drawnTile;
    };
}

/*
 * Creates a seat's four tile lists empty, so they can be read and added to at once, and registers
 * the class together with the meld class it holds.
 */
#include "Game/Common/SeatTiles.h"

#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    SeatTiles::SeatTiles()
    {
        hand = New<System::Collections::Generic::List<int8_t>>();
        tableTiles = New<System::Collections::Generic::List<uint8_t>>();
        extra = New<System::Collections::Generic::List<uint8_t>>();
        melds = New<System::Collections::Generic::List<Ref<MeldView>>>();
        // The marker suits this unsigned field; in the signed hand list the same byte reads as -1,
        // which also means no tile there.
        drawnTile = kNoTile;
    }
}

QUORAX_REGISTER(game::MeldView, game::kGameImage)
{
    QUORAX_FIELD(kind);
    QUORAX_FIELD(sourceSeat);
    QUORAX_FIELD(third);
    QUORAX_FIELD(tiles);
    QUORAX_FIELD(trailing);
    QUORAX_FIELD(sourcePosition);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::SeatTiles, game::kGameImage)
{
    QUORAX_FIELD(hand);
    QUORAX_FIELD(wallSegment);
    QUORAX_FIELD(tableTiles);
    QUORAX_FIELD(extra);
    QUORAX_FIELD(melds);
    QUORAX_FIELD(drawnTile);
    QUORAX_CONSTRUCTOR();
}

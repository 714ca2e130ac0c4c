#pragma once
// [SECTION] SeatTileRow: one piece group of the 136-tile board laid out in a table scene: it
// shows its part of its seat's tiles (the round state's SeatTiles of that screen position)
// by its slot, and as it wakes it takes its place in its board's seat set (seat, slot),
// when its piece list is empty its pieces from its children in order, and each piece's pose
// in the scene as its rest pose (the board's resets bring the pieces back to it); the user's
// own hand and drawn tile rows (seat 0) go on the board's own tile layer, where the table
// picks tiles.
//   - Slots as the board's groups: 0 the hand (a hand that still counts the drawn tile, 3n + 2
//     tiles, leaves one of the drawn tile's code to the drawn row), 1 the wall side (a tile still there shows its
//     back; 255 is taken), 2 the discards, 4 the melds (meld k on pieces 4k .. 4k + 3, the
//     fourth only for a quad), 5 the set-aside tiles, 6 the drawn tile (255: none).
//   - SetPieces (the board's binding) shows the record; Refresh shows it only for its own
//     slot's refresh argument (the board refreshes by slot); any other record is left alone.
//   - A face-down row (another seat's hand and drawn tile) shows the hidden tile code as the
//     tile's back; every wall tile is a back. A back is value 0 (a blank piece keeps its
//     face), its card mesh put on the atlas's back cell (backColumn, backRow).
//   - Pieces past the tiles are hidden (-1). Main thread only.

#include "Game/Common/PieceGroup.h"

namespace game
{
    class SeatTiles;
    class TileBoard;

    class SeatTileRow final : public PieceGroup
    {
        QUORAX_CLASS(SeatTileRow, "", "SeatTileRow", PieceGroup)

    public:
        static constexpr int32_t kHandSlot = 0;
        static constexpr int32_t kWallSlot = 1;
        static constexpr int32_t kDiscardSlot = 2;
        static constexpr int32_t kMeldSlot = 4;
        static constexpr int32_t kSetAsideSlot = 5;
        static constexpr int32_t kDrawnSlot = 6;
        static constexpr int32_t kPiecesPerMeld = 4;
        static constexpr int32_t kQuadTiles = 4;
        static constexpr int32_t kMeldTiles = 3;
        static constexpr int32_t kWithDrawn = 2;  // a hand's count mod 3 while it holds the drawn tile
        static constexpr uint8_t kNoTile = 255;
        static constexpr int8_t kHiddenTile = 11;  // the table's code of a tile the user cannot see

        SeatTileRow() {}
        void Awake();
        void SetPieces(Ref<System::Object> record) override;
        void Refresh(Ref<System::Object> record, int32_t argument) override;
        void AfterLayout() override {}
        // The codes this row shows for the seat's tiles, one per piece (0: a back, -1: none).
        Ref<Array<int32_t>> CodesFor(Ref<SeatTiles> tiles);
        void Show(Ref<SeatTiles> tiles);

        Ref<TileBoard> board;
        int32_t seat;
        int32_t slot;
        bool faceDown;
        int32_t backColumn;
        int32_t backRow;
    };
}

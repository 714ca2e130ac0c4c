/*
 * Shows one part of a seat's tiles, such as the hand, the discards or the melds, on a fixed row of
 * pieces. Awake gathers the pieces and enters the row in the board's group set; later SetPieces
 * and Refresh take records and pass those of type SeatTiles to Show. Show gets one code per piece
 * from CodesFor and applies them by index, so the order of the pieces list decides where a tile
 * appears.
 */
#include "Game/Games/Common/Mahjong/SeatTileRow.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    void SeatTileRow::Awake()
    {
        // A list that already has pieces keeps them and their order; the children are gathered
        // only into an empty one, so none is added twice.
        if (pieces->get_Count() == 0)
            for (Ref<PieceView> piece : *GetComponentsInChildren<PieceView>(true))
                pieces->Add(piece);
        // The scene's layout is the rest pose the board's resets bring the pieces back to.
        for (Ref<PieceView> piece : *pieces)
            piece->SaveRestPose();
        // The user's own hand and drawn tile are picked by a ray on the own tile layer.
        if (seat == 0 && (slot == kHandSlot || slot == kDrawnSlot))
            TileBoard::SetLayerDeep(get_transform(), TileBoard::kOwnTileLayer);
        // A row without a board, or with a seat or slot out of range, is not entered. An entry
        // already at that slot is replaced.
        if (MorvaEngine::Object::op_Implicit(board) && seat >= 0 && seat < TileBoard::kSeatCount)
        {
            Ref<PieceGroupSet> set = board->get_Seats()->at(seat);
            if (slot >= 0 && slot < set->groups->get_Length())
                set->groups->at(slot) = Ref<SeatTileRow>(this);
        }
    }

    void SeatTileRow::SetPieces(Ref<System::Object> record)
    {
        PieceGroup::SetPieces(record);
        if (Ref<SeatTiles> tiles = As<SeatTiles>(record); tiles.Get() != nullptr)
            Show(tiles);
    }

    // argument is the slot to redraw: the base class gets each call, but only the row with that
    // slot shows the record again.
    void SeatTileRow::Refresh(Ref<System::Object> record, int32_t argument)
    {
        PieceGroup::Refresh(record, argument);
        if (Ref<SeatTiles> tiles = As<SeatTiles>(record); tiles.Get() != nullptr && argument == slot)
            Show(tiles);
    }

    Ref<Array<int32_t>> SeatTileRow::CodesFor(Ref<SeatTiles> tiles)
    {
        const int32_t count = pieces->get_Count();
        Ref<Array<int32_t>> codes = Array<int32_t>::New(count);
        // Starting from kNone empties the pieces that the record has no tile for. Tiles beyond the
        // last piece are dropped by the bounds in the loops below.
        for (int32_t k = 0; k < count; ++k)
            codes->at(k) = PieceView::kNone;
        auto faced = [this](int32_t code) { return faceDown && code == kHiddenTile ? PieceView::kBlank : code; };
        switch (slot)
        {
            case kHandSlot:
            {
                const int32_t held = tiles->hand.Get() != nullptr ? tiles->hand->get_Count() : 0;
                // A hand that still counts the drawn tile (one over a whole number of melds and
                // a pair) leaves it to the drawn tile's own row.
                bool drawnLeft = tiles->drawnTile == kNoTile || held % kMeldTiles != kWithDrawn;
                // Only one copy of the drawn tile is left out: a hand of 11, 12, 12 that counts a
                // drawn 12 gives 11, 12. at moves only when a code is placed, so the skipped tile
                // leaves no gap.
                for (int32_t k = 0, at = 0; k < held && at < count; ++k)
                {
                    const int8_t code = tiles->hand->get_Item(k);
                    if (!drawnLeft && (uint8_t)code == tiles->drawnTile)
                    {
                        drawnLeft = true;
                        continue;
                    }
                    // A negative code still uses up a piece, which stays empty, so the tiles after
                    // it keep their places.
                    codes->at(at++) = code < 0 ? PieceView::kNone : faced(code);
                }
                break;
            }
            case kWallSlot:
                // Wall tiles show their backs whatever their code; the record only decides whether
                // a piece is there.
                for (int32_t k = 0; tiles->wallSegment.Get() != nullptr && k < tiles->wallSegment->get_Length() && k < count; ++k)
                    codes->at(k) = (uint8_t)tiles->wallSegment->at(k) == kNoTile ? PieceView::kNone : PieceView::kBlank;
                break;
            case kDiscardSlot:
            case kSetAsideSlot:
            {
                Ref<System::Collections::Generic::List<uint8_t>> shown = slot == kDiscardSlot ? tiles->tableTiles : tiles->extra;
                // An empty entry keeps its place as a gap, and the codes do not pass through
                // faced, so faceDown has no effect on these rows.
                for (int32_t k = 0; shown.Get() != nullptr && k < shown->get_Count() && k < count; ++k)
                    codes->at(k) = shown->get_Item(k) == kNoTile ? PieceView::kNone : shown->get_Item(k);
                break;
            }
            case kMeldSlot:
                for (int32_t m = 0; tiles->melds.Get() != nullptr && m < tiles->melds->get_Count(); ++m)
                {
                    Ref<MeldView> meld = tiles->melds->get_Item(m);
                    const int32_t n = meld.Get() != nullptr && meld->tiles.Get() != nullptr ? meld->tiles->get_Length() : 0;
                    // Each meld starts at its own block of kPiecesPerMeld pieces. A short or null
                    // meld leaves the rest of its block empty, and the melds after it do not move.
                    for (int32_t k = 0; k < n && k < kQuadTiles && m * kPiecesPerMeld + k < count; ++k)
                        codes->at(m * kPiecesPerMeld + k) = meld->tiles->at(k) == kNoTile ? PieceView::kNone : meld->tiles->at(k);
                }
                break;
            case kDrawnSlot:
                // The drawn tile uses the first piece alone; without one the whole row is empty.
                if (count > 0 && tiles->drawnTile != kNoTile)
                    codes->at(0) = faced((int8_t)tiles->drawnTile);
                break;
            // An unknown slot leaves each code at kNone, so Show empties the row.
            default: break;
        }
        return codes;
    }

    void SeatTileRow::Show(Ref<SeatTiles> tiles)
    {
        Ref<Array<int32_t>> codes = CodesFor(tiles);
        for (int32_t k = 0; k < codes->get_Length(); ++k)
        {
            Ref<PieceView> piece = pieces->get_Item(k);
            // A piece reset to its rest pose is hidden with its value kept: the face is shown again.
            piece->SetValue(codes->at(k));
            piece->RefreshFace(codes->at(k));
            // The back's cell is chosen after RefreshFace so that it is the last one set. A piece
            // without a card mesh only gets its value and face.
            if (codes->at(k) == PieceView::kBlank)
            {
                if (MorvaEngine::Object::op_Implicit(piece->cardMesh))
                    piece->cardMesh->SetCell(backColumn, backRow, false);
            }
        }
    }
}

QUORAX_REGISTER(game::SeatTileRow, game::kGameImage)
{
    QUORAX_FIELD(board);
    QUORAX_FIELD(seat);
    QUORAX_FIELD(slot);
    QUORAX_FIELD(faceDown);
    QUORAX_FIELD(backColumn);
    QUORAX_FIELD(backRow);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(SetPieces);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(CodesFor);
    QUORAX_METHOD(Show);
}

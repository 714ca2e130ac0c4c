/*
 * Colours, lifts and orders the tiles. The tint methods compare each piece's value with the
 * highlight code or the wild codes and paint it in a colour or in white, so a later pass replaces
 * an earlier one on the pieces it visits. The sort and shuffle methods work on lists of tile codes
 * and touch no piece; a new order shows only after a refresh, which the two Refresh methods here
 * do themselves and the own-hand methods leave to their caller. Seat 0 is the player's own seat.
 */
#include "Game/Games/Common/Mahjong/TileBoard.h"

#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Games/Common/Mahjong/BoardTexts.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Games/Common/Mahjong/TableSound.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Common/MahjongRoundState.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using MorvaEngine::Color;
    using PieceList = System::Collections::Generic::List<Ref<PieceView>>;
    using CodeList = System::Collections::Generic::List<int8_t>;

    namespace
    {
        // Game kinds whose hands carry wild tiles, and those whose hands are sorted with them.
        bool TintsWildsForKind(int32_t kind) { return kind == 0 || kind == 2 || kind == 3; }
        // The two sets overlap without being equal: kinds 0 and 2 are tinted and sorted, kind 3 is
        // only tinted and kind 1 is only sorted.
        bool SortsForKind(int32_t kind) { return kind >= 0 && kind <= 2; }

        // A wild becomes code + 156 as a signed byte (code - 100 for every real code) while sorting.
        constexpr int32_t kWildShift = 156;
        // The round trip holds for codes 0 to 99: 17 + 156 is 173, stored as -83, and -83 + 100 is
        // 17 again. A code of 100 would become 0, which SortHand would not recognise as shifted.
        constexpr int32_t kWildBack = 100;

        // A round before its first event has no wild codes: then no tile is wild.
        bool IsWild(int8_t value, Ref<Array<int8_t>> wild)
        {
            // Only the first two entries are compared, and each is read only if the array is long
            // enough.
            const int32_t count = wild.Get() != nullptr ? wild->get_Length() : 0;
            return (count > 0 && value == wild->at(0)) || (count > 1 && value == wild->at(1));
        }
    }

    // [SECTION] Highlight

    void TileBoard::SetHighlightCode(int32_t code)
    {
        // Only the low byte counts, so 273 and 17 are the same highlight. An unchanged code
        // returns without repainting; pieces that changed in the meantime need ApplyHighlight or
        // TintPieces.
        const uint8_t low = static_cast<uint8_t>(code);
        if (low == highlightCode)
            return;
        highlightCode = low;
        ApplyHighlight();
    }

    void TileBoard::ApplyHighlight()
    {
        for (int32_t seat = 0; seat < kSeatCount; ++seat)
        {
            Ref<Array<Ref<PieceGroup>>> groups = get_Seats()->at(seat)->groups;
            // A seat whose groups are not set up yet is skipped by the null test in the loop
            // condition.
            for (int32_t g = 0; groups.Get() != nullptr && g < groups->get_Length(); ++g)
            {
                Ref<PieceGroup> group = groups->at(g);
                if (highlightCode == kNoHighlight)
                    group->ClearTints();
                else
                    group->HighlightValue(highlightCode, highlightColor);
            }
        }
    }

    void TileBoard::TintPieces(Ref<PieceList> pieces)
    {
        for (Ref<PieceView> piece : *pieces)
        {
            // A null entry is taken as the end of the list, so pieces after it keep their tint.
            if (piece.Get() == nullptr)
                return;
            const bool lit = highlightCode != kNoHighlight && static_cast<uint8_t>(piece->value) == highlightCode;
            piece->SetTint(lit ? highlightColor : Color::get_white());
        }
    }

    // [SECTION] Wild tint

    void TileBoard::TintWildSeat(Ref<Array<int8_t>> wild, int32_t seat)
    {
        // Blank hand pieces keep the tint they have, while the single drawn piece is painted even
        // when blank. The drawn group must therefore hold at least one piece.
        Ref<PieceList> hand = GroupAt(seat, kHand)->pieces;
        for (int32_t i = hand->get_Count() - 1; i >= 0; --i)
        {
            Ref<PieceView> piece = hand->get_Item(i);
            if (piece->value == PieceView::kNone)
                continue;
            piece->SetTint(IsWild(piece->value, wild) ? wildColor : Color::get_white());
        }
        Ref<PieceView> drawn = GroupAt(seat, kDrawn)->pieces->get_Item(0);
        drawn->SetTint(IsWild(drawn->value, wild) ? wildColor : Color::get_white());
    }

    // Without everySeat only seat 0 is painted. With it, seats that have no player are left alone,
    // and without seat panels nothing is painted.
    void TileBoard::TintWild(Ref<Array<int8_t>> wild, bool everySeat)
    {
        if (!everySeat)
        {
            TintWildSeat(wild, 0);
            return;
        }
        Ref<TileSeatBoard> panels = As<TileSeatBoard>(get_Table()->seatPanels);
        Ref<Array<Ref<SeatPlayer>>> players = panels.Get() != nullptr ? panels->seats : Ref<Array<Ref<SeatPlayer>>>();
        for (int32_t seat = 0; players.Get() != nullptr && seat < kSeatCount && seat < players->get_Length(); ++seat)
            if (players->at(seat).Get() != nullptr)
                TintWildSeat(wild, seat);
    }

    // For other kinds this does nothing at all; it does not clear an earlier wild tint.
    void TileBoard::TintWildForKind(int32_t kind, Ref<Array<int8_t>> wild)
    {
        if (TintsWildsForKind(kind))
            TintWildSeat(wild, 0);
    }

    // Marks a tile code and the code that follows it by SeatUtil::NextTileCode, in every group of
    // every seat. Both are cut to a byte so that they compare equal with the piece values, which
    // are cut the same way.
    void TileBoard::TintCodeAndNext(int32_t code)
    {
        const uint8_t low = static_cast<uint8_t>(code);
        const uint8_t next = static_cast<uint8_t>(SeatUtil::NextTileCode(code));
        for (int32_t seat = 0; seat < kSeatCount; ++seat)
        {
            Ref<Array<Ref<PieceGroup>>> groups = get_Seats()->at(seat)->groups;
            for (int32_t g = 0; groups.Get() != nullptr && g < groups->get_Length(); ++g)
                for (Ref<PieceView> piece : *groups->at(g)->pieces)
                {
                    const uint8_t value = static_cast<uint8_t>(piece->value);
                    piece->SetTint(value == low || value == next ? wildColor : Color::get_white());
                }
        }
    }

    // [SECTION] Selection lift

    void TileBoard::SelectHandTile(Ref<PieceView> piece)
    {
        if (MorvaEngine::Object::op_Implicit(piece))
        {
            // A blank piece returns before anything moves, so the earlier selection stays raised.
            // A null piece skips this block instead and lowers the raised tile without a sound.
            if (piece->value == PieceView::kNone)
                return;
            Ref<TableSound> sound = get_Table()->GetSound();
            if (sound.Get() != nullptr)
                sound->PlayEffectThrottled(Ref<System::String>(QuoraxStringNew(board_texts::kPickSound)));
        }
        // Both groups are passed over because the old and new choice may lie in different ones:
        // picking a hand tile has to lower a raised drawn tile.
        RaiseSelected(GroupAt(0, kDrawn)->pieces, piece);
        RaiseSelected(GroupAt(0, kHand)->pieces, piece);
    }

    void TileBoard::RaiseSelected(Ref<PieceList> pieces, Ref<PieceView> chosen)
    {
        for (Ref<PieceView> piece : *pieces)
        {
            Ref<MorvaEngine::Transform> transform = piece->get_transform();
            // The lift is added to restPosition and not to the current position, so choosing the
            // same tile twice does not raise it further.
            if (MorvaEngine::Object::op_Equality(piece, chosen))
                transform->set_localPosition(piece->restPosition + MorvaEngine::Vector3(0.0f, kSelectedLift, 0.0f));
            else if (transform->get_localPosition() != piece->restPosition)
                transform->set_localPosition(piece->restPosition);
        }
    }

    // [SECTION] Hand order

    void TileBoard::SortDescending(Ref<CodeList> codes)
    {
        // Selection sort in place: the largest remaining code is swapped to position i, so 5, 17,
        // 9 becomes 17, 5, 9 and then 17, 9, 5. Lists of fewer than two codes are left as they
        // are.
        const int32_t n = codes->get_Count();
        for (int32_t i = 0; i + 1 < n; ++i)
        {
            int32_t best = i;
            for (int32_t j = i + 1; j < n; ++j)
                if (codes->get_Item(j) > codes->get_Item(best))
                    best = j;
            if (best != i)
            {
                const int8_t kept = codes->get_Item(i);
                codes->set_Item(i, codes->get_Item(best));
                codes->set_Item(best, kept);
            }
        }
    }

    // Sorts downwards with the wilds last. With 17 wild, 5, 17, 9 becomes 5, -83, 9, sorts to 9,
    // 5, -83 and is turned back to 9, 5, 17. The codes must not be negative on entry, because a
    // negative value is how a shifted wild is recognised.
    void TileBoard::SortHand(Ref<CodeList> codes, Ref<Array<int8_t>> wild)
    {
        const int32_t n = codes->get_Count();
        for (int32_t i = 0; i < n; ++i)
            for (int32_t w = 0; w < wild->get_Length(); ++w)
                if (codes->get_Item(i) == wild->at(w))
                    codes->set_Item(i, static_cast<int8_t>(codes->get_Item(i) + kWildShift));
        SortDescending(codes);
        for (int32_t i = 0; i < n; ++i)
            if (codes->get_Item(i) < 0)
                codes->set_Item(i, static_cast<int8_t>(codes->get_Item(i) + kWildBack));
    }

    // The caller's list is reordered in place, then the whole board is redrawn, also for kinds
    // that are not sorted.
    void TileBoard::RefreshTinted(int32_t kind, Ref<CodeList> codes, Ref<Array<int8_t>> wild)
    {
        if (SortsForKind(kind))
            SortHand(codes, wild);
        RefreshAll(kRefreshPlain);
    }

    void TileBoard::RefreshSeatTinted(int32_t kind, int32_t seat, Ref<Array<int8_t>> wild)
    {
        if (SortsForKind(kind))
            SortHand(round->get_SeatTiles()->at(seat)->hand, wild);
        RefreshSeat(kRefreshPlain, seat);
    }

    void TileBoard::ShuffleOwnHand()
    {
        Ref<CodeList> hand = round->get_SeatTiles()->at(0)->hand;
        const int32_t n = hand->get_Count();
        for (int32_t i = 0; i < n; ++i)
        {
            // The upper bound is exclusive, so j stays a valid index. Only swaps are made, which
            // keeps the same tiles in the hand.
            const int32_t j = BaseFun::RandomRange(0, n);
            const int8_t kept = hand->get_Item(i);
            hand->set_Item(i, hand->get_Item(j));
            hand->set_Item(j, kept);
        }
    }

    // A plain descending sort: wild tiles get no special place here, unlike in SortHand.
    void TileBoard::SortOwnHand() { SortDescending(round->get_SeatTiles()->at(0)->hand); }
}

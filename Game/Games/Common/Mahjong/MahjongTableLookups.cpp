/*
 * Finds the pieces, hand slots and effect numbers that other parts of the table ask for, and
 * places the hint markers. Two sources are read side by side: the round's tile data through
 * PositionTiles and the pieces on the board through BoardGroup, both by position, where 0 is the
 * user's own seat. The hand lookups return -1 when the tile is the drawn one, and
 * ChooseLeavingPiece builds on them to tell which piece left the hand and where the drawn one
 * goes. The win lookups start from result.winSource, so the result must be in before they are
 * called.
 */
#include "Game/Games/Common/Mahjong/MahjongTable.h"

#include <algorithm>

#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/Tween.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Games/Common/CameraRig.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using namespace table_texts;
    using System::String;
    using MorvaEngine::Vector3;

    namespace
    {
        // Each meld takes four places in the board's meld group, so meld k starts at piece 4 * k.
        constexpr int32_t kPiecesPerMeld = 4;
        constexpr uint8_t kRobbedMeldKind = 4;
        constexpr uint8_t kConcealedMeldKind = 0;
        constexpr int32_t kGameKindArranged = 6;
        constexpr float kHandSpacingExtra = 0.005f;
        // In viewport units, where the screen is 1 high: a lift of 13 percent of its height.
        constexpr float kPointLift = 0.13f;

        // Only the low byte counts, so a code of -1 matches a piece value of 255.
        bool ShowsCode(Ref<PieceView> piece, int32_t code) { return static_cast<uint8_t>(piece->value) == static_cast<uint8_t>(code); }
        bool IsLive(Ref<PieceView> piece) { return MorvaEngine::Object::op_Implicit(piece); }
    }

    Ref<PieceGroup> MahjongTable::BoardGroup(int32_t position, int32_t group)
    {
        return GetScene()->board->get_Seats()->at(position)->groups->at(group);
    }

    Ref<SeatTiles> MahjongTable::PositionTiles(int32_t position) { return GetRoundData()->get_SeatTiles()->at(position); }

    // Returns the first match, so of two equal tiles the lower slot wins. The result -1 means
    // either that the drawn piece shows the code or that nothing does; only the second logs an
    // error. The drawn group must hold at least one piece.
    int32_t MahjongTable::FindHandSlot(int32_t code, int32_t position)
    {
        Ref<PieceGroup::PieceList> hand = BoardGroup(position, TileBoard::kHand)->pieces;
        for (int32_t i = 0; i < hand->get_Count(); ++i)
            if (ShowsCode(hand->get_Item(i), code))
                return i;
        if (ShowsCode(BoardGroup(position, TileBoard::kDrawn)->pieces->get_Item(0), code))
            return -1;
        LevelLog::Error(String::Concat(TableText(kNoHandSlotLog), ToText(code)));
        return -1;
    }

    // Compares the objects and not their values, so two equal tiles in the hand are told apart. As
    // in FindHandSlot, -1 stands for the drawn piece or, with an error logged, for no match.
    int32_t MahjongTable::IndexOfHandPiece(Ref<PieceView> piece)
    {
        Ref<PieceGroup::PieceList> hand = BoardGroup(0, TileBoard::kHand)->pieces;
        for (int32_t i = 0; i < hand->get_Count(); ++i)
            if (MorvaEngine::Object::op_Equality(hand->get_Item(i), piece))
                return i;
        if (MorvaEngine::Object::op_Equality(BoardGroup(0, TileBoard::kDrawn)->pieces->get_Item(0), piece))
            return -1;
        LevelLog::Error(String::Concat(TableText(kNoHandPieceLog), ToText(piece->value)));
        return -1;
    }

    // Finds where a tile stands in the seat's hand data. In a hand of 3, 5, 5, 9 the code 5 gives
    // slot 1. A code of -1 passes through as -1, but a missing tile logs an error and gives 0, so
    // the caller still has a slot to use.
    int32_t MahjongTable::FindSortedSlot(int32_t position, int32_t removed, int32_t code)
    {
        (void)removed;
        if (code == -1)
            return -1;
        Ref<MahjongRoundState> round = GetRoundData();
        // The user's hand is put in order before the search, so the index is the tile's place in
        // the arranged hand. Other seats are searched as they stand.
        if (position == 0)
        {
            if (GetGameKind() == kGameKindArranged)
                ArrangeHandHook(0);
            else
                GetScene()->board->SortHand(PositionTiles(0)->hand, round->get_WildTiles());
        }
        Ref<HandList> hand = PositionTiles(position)->hand;
        for (int32_t i = 0; i < hand->get_Count(); ++i)
            if (static_cast<uint8_t>(hand->get_Item(i)) == static_cast<uint8_t>(code))
                return i;
        LevelLog::Error(String::Concat(TableText(kNoSortedSlotLog), ToText(code)));
        return 0;
    }

    // Works out which piece the acting seat gave up, reports its slot in removed and the drawn
    // tile's new slot in insert, and blanks the piece. Both are -1 when the drawn piece itself
    // left. If the user plays slot 4 and the drawn tile sorts into slot 9, they are 4 and 9.
    void MahjongTable::ChooseLeavingPiece(Ref<PieceGroup::PieceList> pieces, Ref<PieceView> drawn, int32_t position, int32_t& removed, int32_t& insert)
    {
        Ref<MahjongRoundState> round = GetRoundData();
        Ref<PieceView> leaving;
        const int32_t actTile = round->get_ActTile();
        if (position != 0 && !GetScene()->board->get_Seats()->at(position)->tilted)
        {
            // A hand the user cannot see: any piece may be the one that left.
            if (round->get_SeatBytesF()->at(round->get_ActPosition()) < 1)
            {
                const int32_t count = PositionTiles(position)->hand->get_Count();
                removed = BaseFun::RandomRange(0, count);
                insert = BaseFun::RandomRange(0, count);
                leaving = pieces->get_Item(removed);
            }
            else
            {
                removed = insert = -1;
                leaving = drawn;
            }
        }
        else
        {
            // The piece the user picked comes first, because with two equal tiles a search by code
            // could blank the other one. It counts only if it shows the tile that was played; then
            // the drawn piece is tried, then the hand.
            if (IsLive(discardTile) && ShowsCode(discardTile, actTile))
            {
                removed = IndexOfHandPiece(discardTile);
                leaving = discardTile;
            }
            else if (ShowsCode(drawn, actTile))
            {
                removed = insert = -1;
                leaving = drawn;
            }
            else
            {
                removed = FindHandSlot(actTile, position);
                // The drawn piece was ruled out just above, so -1 can only mean not found here.
                // The method leaves with removed at -1, insert as the caller had it and no piece
                // blanked.
                if (removed == -1)
                {
                    LevelLog::Error(TableText(kNoLeavingPieceLog));
                    return;
                }
                leaving = pieces->get_Item(removed);
            }
            // The hand data must already hold the drawn tile, or FindSortedSlot logs an error and
            // gives 0. This also has to run before the blanking below.
            insert = removed != -1 ? FindSortedSlot(position, removed, drawn->value) : removed;
        }
        if (IsLive(leaving))
            leaving->SetValue(PieceView::kNone);
        else
            LevelLog::Error(TableText(kLeavingPieceGoneLog));
    }

    // Moves the first tile of the hand data to the drawn place: 3, 5, 9 becomes drawn 3 with 5, 9
    // left. The tile is copied before it is removed, and the hand must not be empty.
    void MahjongTable::TakeFirstAsDrawn(int32_t position)
    {
        Ref<SeatTiles> tiles = PositionTiles(position);
        tiles->drawnTile = static_cast<uint8_t>(tiles->hand->get_Item(0));
        tiles->hand->RemoveAt(0);
    }

    void MahjongTable::ShiftHandForMelds()
    {
        if (PositionTiles(0)->melds->get_Count() >= 2)
            GetScene()->board->ShiftHand();
    }

    // Turns the event's first code into an index from 0: kEventMeldFirst gives 0 and the next code
    // 1. The code list must not be empty.
    int32_t MahjongTable::ClaimEffectIndex() { return GetRoundData()->get_Codes()->at(0) - kEventMeldFirst; }

    // Slides the pieces from a to b, both included, by one tile width plus the small gap. With a =
    // 2 and b = 5, pieces 2 to 5 move by +step; with a = 5 and b = 2 the same pieces move by
    // -step. Equal slots move that one piece by -step. Both must be valid hand slots.
    void MahjongTable::ShiftHandPieces(int32_t a, int32_t b, int32_t position, float seconds)
    {
        const float step = SeatUtil::get_tileWidth() + kHandSpacingExtra;
        const float amount = a < b ? step : -step;
        Ref<PieceGroup::PieceList> hand = BoardGroup(position, TileBoard::kHand)->pieces;
        for (int32_t i = std::min(a, b); i <= std::max(a, b); ++i)
        {
            // Names and values alternate, so every name must be followed directly by its own
            // value.
            Ref<Array<Ref<System::Object>>> pairs = Array<Ref<System::Object>>::New(6);
            pairs->at(0) = TableText(Tween::kX);
            pairs->at(1) = Box(amount);
            pairs->at(2) = TableText(Tween::kSpace);
            pairs->at(3) = Box(MorvaEngine::Space::Self);
            pairs->at(4) = TableText(Tween::kTime);
            pairs->at(5) = Box(seconds);
            Tween::MoveBy(hand->get_Item(i)->get_gameObject(), Tween::Hash(pairs));
        }
    }

    // Takes the meld offset off the source: kWinSourceMeld + 2 gives 2, as does a plain 2. Every
    // negative source becomes -1. The result is a seat number and not yet a board position.
    int32_t MahjongTable::GetWinSource()
    {
        const int32_t w = result.winSource;
        if (w < 0)
            return -1;
        return w >= kWinSourceMeld ? w - kWinSourceMeld : w;
    }

    bool MahjongTable::IsSelfDrawnWin() { return result.winSource < 0; }

    // For a win on another seat's tile only; PlayHandEnd handles the self-drawn win itself, as a
    // negative source names no seat. The offset has to come off before ToPosition.
    Ref<PieceView> MahjongTable::FindWinningPiece()
    {
        const int32_t w = result.winSource;
        if (w >= kWinSourceMeld)
            return FindMeldPiece(ToPosition(w - kWinSourceMeld));
        return LastTablePiece(ToPosition(w), 0, 0);
    }

    // The discards fill their group from the front, so the walk stops at the first piece with no
    // value. Values 7, 3, 12, 0 give the piece at index 2. With no discard yet, the blank piece at
    // index 0 is returned, so the group must have at least one.
    Ref<PieceView> MahjongTable::LastTablePiece(int32_t position, int32_t unusedA, int32_t unusedB)
    {
        (void)unusedA, (void)unusedB;
        Ref<PieceGroup::PieceList> pieces = BoardGroup(position, TileBoard::kDiscards)->pieces;
        int32_t last = 0;
        for (int32_t i = 0; i < pieces->get_Count() && pieces->get_Item(i)->value > 0; ++i)
            last = i;
        return pieces->get_Item(last);
    }

    Ref<PieceView> MahjongTable::FindMeldPiece(int32_t position)
    {
        // The melds come from the server's records: a seat without them (or without the
        // pieces they name) has no piece to light, which the hand's end takes as none.
        Ref<MeldList> melds = PositionTiles(position)->melds;
        Ref<PieceGroup::PieceList> pieces = BoardGroup(position, TileBoard::kMelds)->pieces;
        const int32_t meldCount = melds.Get() != nullptr ? melds->get_Count() : 0;
        // Without a matching meld the last piece of the last meld is taken: 3 melds give index 11.
        // No melds give -1, which the range test below catches.
        int32_t index = kPiecesPerMeld * meldCount - 1;
        for (int32_t k = 0; k < meldCount; ++k)
        {
            Ref<MeldView> meld = melds->get_Item(k);
            // Only these two kinds are considered, and the first one whose first tile is the
            // winning tile decides. A missing meld or an empty tile list is passed over.
            if (meld.Get() != nullptr && (meld->kind == kRobbedMeldKind || meld->kind == kConcealedMeldKind) &&
                meld->tiles.Get() != nullptr && meld->tiles->get_Length() > 0 && meld->tiles->at(0) == result.winTile)
            {
                // The fourth piece of meld k, so the second meld gives index 7.
                index = kPiecesPerMeld * k + kPiecesPerMeld - 1;
                break;
            }
        }
        if (pieces.Get() == nullptr || index < 0 || index >= pieces->get_Count())
        {
            LevelLog::Error(String::Concat(TableText(kNoMeldPieceLog), ToText(position)));
            return Ref<PieceView>();
        }
        return pieces->get_Item(index);
    }

    bool MahjongTable::HasEntryKind(uint8_t kind)
    {
        Ref<MahjongRoundState> round = GetRoundData();
        Ref<RoundEntryList> entries = round->get_Entries();
        // Goes by the round's own entry count and not by the length of the list, so the list must
        // hold at least that many entries.
        for (int32_t i = 0; i < round->get_EntryCount(); ++i)
            if (entries->get_Item(i)->first == kind)
                return true;
        return false;
    }

    // The lift is added in viewport space, so the point stands the same share of the screen above
    // the piece at any resolution or distance.
    Vector3 MahjongTable::ScreenPointAbove(Ref<PieceView> piece)
    {
        Ref<MorvaEngine::Camera> camera = GetScene()->camera;
        Vector3 point = camera->WorldToViewportPoint(piece->get_transform()->get_position());
        point.y += kPointLift;
        return camera->ViewportToScreenPoint(point);
    }

    // Collects a screen point above each of the user's pieces that shows a hint tile and hands the
    // list to the markers. Turning the markers off, a missing camera or round state and a hand
    // without hints all end in the same call with a null list.
    void MahjongTable::ShowHintMarkers(bool on)
    {
        Ref<TableUiHub> hud = GetHud();
        if (!Object::op_Implicit(hud) || !Object::op_Implicit(hud->actionPanel) || !Object::op_Implicit(hud->actionPanel->hintMarkers))
            return;
        Ref<System::Collections::Generic::List<Vector3>> points;
        Ref<TableScene> scene = GetScene();
        // This camera comes from the rig and not from the scene's camera field that
        // ScreenPointAbove uses, which is why the point is worked out again below.
        Ref<MorvaEngine::Camera> camera = Object::op_Implicit(scene) && Object::op_Implicit(scene->cameraRig) ? scene->cameraRig->markerCamera
                                                                                                                 : Ref<MorvaEngine::Camera>();
        Ref<MahjongRoundState> state = get_TileState();
        if (on && Object::op_Implicit(camera) && state.Get() != nullptr)
        {
            points = New<System::Collections::Generic::List<Vector3>>();
            // A piece that is gone matches no hint, so addAbove, which reads its transform, is
            // reached only with a live one.
            auto isHint = [&](Ref<PieceView> piece) {
                if (!Object::op_Implicit(piece))
                    return false;
                for (int32_t i = 0; i < state->HintCount(); ++i)
                    if (piece->GetValue() == state->HintTile(i))
                        return true;
                return false;
            };
            auto addAbove = [&](Ref<PieceView> piece) {
                Vector3 point = camera->WorldToViewportPoint(piece->get_transform()->get_position());
                point.y += kPointLift;
                points->Add(camera->ViewportToScreenPoint(point));
            };
            Ref<PieceGroup::PieceList> hand = BoardGroup(0, TileBoard::kHand)->pieces;
            for (int32_t i = 0; i < hand->get_Count(); ++i)
                if (isHint(hand->get_Item(i)))
                    addAbove(hand->get_Item(i));
            Ref<PieceGroup::PieceList> extra = BoardGroup(0, TileBoard::kDrawn)->pieces;
            // The drawn group may be empty here, so its count is tested before the first piece is
            // read.
            if (extra->get_Count() > 0 && isHint(extra->get_Item(0)))
                addAbove(extra->get_Item(0));
            // An empty list becomes null, so ShowAt gets one form for nothing to show.
            if (points->get_Count() == 0)
                points = nullptr;
        }
        hud->actionPanel->hintMarkers->ShowAt(points);
    }
}

// TileBoard: the deal in passes from the wall, the drop of a drawn tile, the walls' sink and
// rise, the walk to the wall break with its reveal, the indicator tile's flip and the break
// tiles turned face up.
#include "Game/Games/Common/Mahjong/TileBoard.h"

#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/Tween.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/BoardTexts.h"
#include "Game/Games/Common/Mahjong/TweenArgs.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Requests/TableSettings.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    using MorvaEngine::Object;
    using MorvaEngine::Vector3;

    namespace
    {
        constexpr int32_t kBreakPieceCount = 2;
        constexpr int32_t kBreakOption = 0;        // configuration option: break tiles at all
        constexpr int32_t kSecondBreakOption = 2;  // 1: a second break tile beside the first
        constexpr int32_t kBackDrawCount = 1;      // bytes5: the tiles drawn from the back
        // Index of the second break tile's code in the shown special tiles; the first tile reads
        // index 0.
        constexpr int32_t kSecondBreakCode = 2;
        constexpr int32_t kStageRecordOnly = 1;

        // Brings any wall index into 0 to count - 1. Callers step backwards past 0, and % keeps
        // the minus sign, so the count is added before the second modulo: with 136 tiles, -3
        // becomes 133 and 138 becomes 2.
        int32_t WrapWall(int32_t w)
        {
            const int32_t count = SeatUtil::get_wallTileCount();
            return ((w % count) + count) % count;
        }

        // Logs a null or an empty array but returns it all the same, so callers still have to
        // check the length before reading.
        Ref<Array<uint8_t>> BreakCodes(Ref<MahjongTable> table)
        {
            Ref<Array<uint8_t>> codes = table->GetShownSpecialTiles();
            if (codes.Get() == nullptr || codes->get_Length() == 0)
                LevelLog::Error(Ref<System::String>(QuoraxStringNew(board_texts::kNoBreakCodesLog)));
            return codes;
        }
    }

    // False when the table has no seat panels, in which case the deal and the draw leave the wall
    // codes alone.
    bool TileBoard::WallTracking()
    {
        Ref<TileSeatBoard> panels = get_Table()->seatPanels;
        return panels.Get() != nullptr && panels->wallFlag;
    }

    // Checks the upper bound only, so the seat must not be negative. Missing panels count as an
    // empty seat.
    bool TileBoard::SeatHasPlayer(int32_t seat)
    {
        Ref<TileSeatBoard> panels = get_Table()->seatPanels;
        return panels.Get() != nullptr && panels->seats.Get() != nullptr && seat < panels->seats->get_Length() &&
               panels->seats->at(seat).Get() != nullptr;
    }

    bool TileBoard::HandAnimated()
    {
        Ref<TableSettings> settings = get_Table()->settings;
        return settings.Get() != nullptr && settings->secondSwitch;
    }

    TileBoard::Routine TileBoard::DealOrDraw(bool draw)
    {
        Ref<TileBoard> self(this);
        // The chosen flow is awaited, so whoever waits for this routine continues only after the
        // deal or the draw has ended.
        co_yield StartCoroutine(draw ? DrawFlow() : DealFlow());
    }

    // Deals in passes, each one going round the seats that have a player, then tips all hands and
    // tips them back, and finally places the dealer's extra tile. An empty seat is skipped without
    // using up wall tiles.
    TileBoard::Routine TileBoard::DealFlow()
    {
        Ref<TileBoard> self(this);
        ClearHands();
        // Runs on without being wrapped and is carried from seat to seat by reference through
        // DealTiles. It is wrapped only where a wall slot is addressed.
        int32_t position = round->GetWallStart();
        ShuffleOwnHand();
        for (int32_t pass = 0; pass < kDealPasses; ++pass)
        {
            const int32_t n = pass < kDealPasses - 1 ? kDealPassTiles : kDealLastTiles;
            for (int32_t seat = 0; seat < kSeatCount; ++seat)
            {
                if (!SeatHasPlayer(seat))
                    continue;
                DealTiles(position, pass, n, seat);
                co_yield New<MorvaEngine::WaitForSeconds>(kDealGap);
            }
            PlayBoardEffect(board_texts::kDealSound);
        }
        SortOwnHand();
        co_yield New<MorvaEngine::WaitForSeconds>(kSortPause);
        // The two tips use opposite angles of the same size, so the hands end as they began. The
        // pause between them lets the first one be seen.
        TipHands(-kTipDegrees);
        co_yield New<MorvaEngine::WaitForSeconds>(kTipPause);
        TipHands(kTipDegrees);
        RefreshSeat(kRefreshPlain, 0);
        // One more wall tile goes for the dealer's extra tile. Say four seats got 13 tiles each:
        // position is then start + 52, and that slot is emptied.
        if (WallTracking())
            SetWallCode(WrapWall(position), kNoTile);
        // Must be set before the drawn groups are refreshed at the end, so that the dealer's tile
        // is there to be shown.
        round->get_SeatTiles()->at(round->get_BasePosition())->drawnTile = dealerTile;
        PlayBoardEffect(board_texts::kDealDoneSound);
        RefreshAll(kRefreshWall);
        RefreshAll(kRefreshDrawn);
    }

    // Gives n tiles to one seat, emptying one wall slot per tile when tracking is on, and moves
    // position on by n either way. The wall is redrawn once at the end and not for each tile.
    void TileBoard::DealTiles(int32_t& position, int32_t pass, int32_t n, int32_t seat)
    {
        Ref<PieceGroup> hand = GroupAt(seat, kHand);
        Ref<System::Collections::Generic::List<int8_t>> codes = round->get_SeatTiles()->at(seat)->hand;
        // The hand fills from its last piece towards the first. With 13 pieces and passes of 4,
        // pass 0 fills 12 to 9, pass 1 fills 8 to 5, pass 2 fills 4 to 1, and a last pass of one
        // tile fills piece 0. The group needs as many pieces as the passes deal, or the index
        // drops below 0.
        int32_t i = hand->pieces->get_Count() - kDealPassTiles * pass - 1;
        const bool tracking = WallTracking();
        for (int32_t k = 0; k < n; ++k)
        {
            if (tracking)
                SetWallCode(WrapWall(position), kNoTile);
            Ref<PieceView> piece = hand->pieces->get_Item(i);
            StandUpPiece(piece);
            // A hand shorter than its group (not dealt yet) leaves the piece hidden.
            piece->SetValue(codes.Get() != nullptr && i < codes->get_Count() ? codes->get_Item(i) : PieceView::kNone);
            ++position;
            --i;
        }
        RefreshAll(kRefreshWall);
    }

    void TileBoard::StandUpPiece(Ref<PieceView> piece)
    {
        // A piece without a PieceMover is left as it stands and still gets its value in DealTiles.
        Ref<PieceMover> mover = piece->GetComponent<PieceMover>();
        if (!Object::op_Implicit(mover))
            return;
        mover->TipOrSet(false, false, -kTipDegrees);
        mover->TipOver(false);
    }

    void TileBoard::TipHands(float angle)
    {
        for (int32_t seat = 0; seat < kSeatCount; ++seat)
            if (Ref<PieceGroup> hand = GroupAt(seat, kHand); Object::op_Implicit(hand))
                hand->TipAllOrSet(false, false, angle);
    }

    // Starts two tweens of equal length together, so the piece turns over while it drops back to
    // its place from one unit above. It doesn't wait; callers pause for as long as they need.
    void TileBoard::FlipPiece(Ref<PieceView> piece, float seconds)
    {
        Ref<MorvaEngine::GameObject> go = piece->get_gameObject();
        Ref<Array<Vector3>> path = Array<Vector3>::New(1);
        path->at(0) = piece->get_transform()->get_position() + Vector3(0.0f, 1.0f, 0.0f);
        Tween::MoveFrom(go, TweenArgs().Add(TWEEN_KEY(kPath), path).Add(TWEEN_KEY(kTime), Box(seconds)).Table());
        // Rotation amounts of the by method are whole turns: half a turn turns the face over.
        Tween::RotateBy(go, TweenArgs().Add(TWEEN_KEY(kX), Box(0.5f)).Add(TWEEN_KEY(kTime), Box(seconds)).Table());
    }

    TileBoard::Routine TileBoard::DrawFlow()
    {
        Ref<TileBoard> self(this);
        const int32_t drawPosition = round->get_DrawPosition();
        if (WallTracking())
        {
            // Picks the wall slot the tile came from: counted from the tail when FlagC is set, for
            // a draw from the back, and otherwise the last dealt position.
            int32_t w = round->get_FlagC() != 0 ? round->GetTailSlot(round->get_Bytes5()->at(kBackDrawCount)) : round->GetLastDealtPosition();
            SetWallCode(WrapWall(w), kNoTile);
            RefreshAll(kRefreshWall);
            // The pause lets the gap in the wall show before another seat's tile appears. Seat 0
            // gets its own tile at once.
            if (drawPosition != 0)
                co_yield New<MorvaEngine::WaitForSeconds>(kOtherDrawPause);
        }
        // The refresh comes before the tween so that the group already shows the new tile when it
        // starts to drop.
        RefreshSeat(kRefreshDrawn, drawPosition);
        Ref<MorvaEngine::GameObject> drawn = GroupAt(drawPosition, kDrawn)->get_gameObject();
        Tween::MoveFrom(drawn, drawn->get_transform()->get_position() + Vector3(0.0f, kDrawDrop, 0.0f), kDrawDropTime);
    }

    // Walks the pointer along the wall by the dice sum, sets the break marker, turns the first
    // break tile up and shows it for a while. The break tile is optional: get_BreakPieces leaves
    // it null when the table's option is off, and the rest still runs.
    TileBoard::Routine TileBoard::RevealBreak()
    {
        Ref<TileBoard> self(this);
        const int32_t steps = round->GetDicePairSum(2);
        int32_t w = round->GetWallStart() - kStackHeight;
        // Each hop goes back one stack. With a stack height of 2, a wall start of 20 and a sum of
        // 5, the pointer stops at 18, 16, 14, 12 and 10.
        for (int32_t k = 0; k < steps; ++k)
        {
            PointAt(GetWallPiece(w)->get_transform());
            w = WrapWall(w - kStackHeight);
            co_yield New<MorvaEngine::WaitForSeconds>(kBreakHopGap);
        }
        RefreshAll(kRefreshWall);
        PointAt(nullptr);
        const int32_t breakIndex = round->GetTailPosition();
        co_yield StartCoroutine(PlaceBreakMarker(breakIndex));
        Ref<PieceView> first = get_BreakPieces()->at(0);
        if (HandAnimated())
        {
            // The side to reach for is the wrapped index divided by the tiles per side, so index
            // 40 with 34 per side is side 1. The index has to be wrapped first to keep the side
            // within the wall.
            co_yield StartCoroutine(ReachWallFlow(WrapWall(breakIndex) / SeatUtil::TilesPerSide()));
            if (Object::op_Implicit(first))
                FlipPiece(first, kFlipTime);
        }
        else if (Object::op_Implicit(first))
            first->get_transform()->set_localEulerAngles(Vector3(90.0f, 0.0f, 0.0f));
        Ref<Array<uint8_t>> codes = BreakCodes(get_Table());
        if (Object::op_Implicit(first) && codes.Get() != nullptr && codes->get_Length() > 0)
            first->SetValue((int8_t)codes->at(0));
        co_yield New<MorvaEngine::WaitForSeconds>(kBreakShowTime);
        // Ends the phase that PlaceBreakMarker opened with true. The marker then goes back to its
        // rest pose, from which the next placement starts.
        get_Table()->OnBreakMarkerPhase(false);
        ResetBreakMarker();
    }

    TileBoard::Routine TileBoard::RevealIndicator()
    {
        Ref<TileBoard> self(this);
        Ref<PieceView> piece = GetWallPiece(round->GetTailPosition() + 1);
        // The value is set before the tile moves, so the right face is there when the flip brings
        // it into view.
        piece->SetValue((int8_t)(uint8_t)round->get_Codes()->at(kIndicatorCode));
        Ref<MorvaEngine::GameObject> go = piece->get_gameObject();
        // Kept as a lambda because the same local move is played twice, once to raise the tile and
        // once to lower it. It holds its own reference to the object, as the second call comes
        // after two pauses.
        auto lift = [go]() {
            Tween::MoveBy(go, TweenArgs()
                                  .Add(TWEEN_KEY(kY), Box(kIndicatorLift))
                                  .Add(TWEEN_KEY(kIsLocal), Box(true))
                                  .Add(TWEEN_KEY(kTime), Box(kIndicatorLiftTime))
                                  .Table());
        };
        lift();
        co_yield New<MorvaEngine::WaitForSeconds>(kIndicatorLiftTime);
        FlipPiece(piece, kFlipTime);
        // The flip has to be over before the second lift, since that one depends on which way the
        // tile's own up axis points.
        co_yield New<MorvaEngine::WaitForSeconds>(kIndicatorFlipPause);
        // After the half turn the piece's own up points down: the same lift lowers it.
        lift();
    }

    // Lowers the walls, refreshes their tiles and brings them up again while each wall slides in
    // from the side.
    TileBoard::Routine TileBoard::SinkAndRaiseWalls()
    {
        Ref<TileBoard> self(this);
        if (wallLifters.Get() != nullptr)
            for (Ref<System::Object> item : *wallLifters)
            {
                Ref<MorvaEngine::GameObject> lifter = As<MorvaEngine::GameObject>(item);
                if (!Object::op_Implicit(lifter))
                    continue;
                Tween::MoveTo(lifter, TweenArgs()
                                          .Add(TWEEN_KEY(kPosition), Box(Vector3(0.0f, kWallSink, 0.0f)))
                                          .Add(TWEEN_KEY(kTime), Box(kWallSinkTime))
                                          .Add(TWEEN_KEY(kIsLocal), Box(true))
                                          .Table());
                // Both moves are queued at once; the delay alone keeps the rise behind the sink,
                // so kWallRiseDelay and kWallSinkTime have to be changed together.
                Tween::MoveTo(lifter, TweenArgs()
                                          .Add(TWEEN_KEY(kPosition), Box(Vector3(0.0f, 0.0f, 0.0f)))
                                          .Add(TWEEN_KEY(kTime), Box(kWallRiseTime))
                                          .Add(TWEEN_KEY(kDelay), Box(kWallRiseDelay))
                                          .Add(TWEEN_KEY(kIsLocal), Box(true))
                                          .Table());
            }
        co_yield New<MorvaEngine::WaitForSeconds>(kWallSinkTime);
        // The refresh waits for the end of the sink, so the tiles change while the walls are down.
        RefreshAll(kRefreshWall);
        for (int32_t seat = 0; seat < kSeatCount; ++seat)
            if (Ref<PieceGroup> wall = GroupAt(seat, kWall); Object::op_Implicit(wall))
                Tween::MoveFrom(wall->get_gameObject(), TweenArgs()
                                                            .Add(TWEEN_KEY(kPosition), Box(Vector3(0.0f, 0.0f, kWallSlide)))
                                                            .Add(TWEEN_KEY(kTime), Box(kWallRiseTime))
                                                            .Add(TWEEN_KEY(kIsLocal), Box(true))
                                                            .Table());
        co_yield New<MorvaEngine::WaitForSeconds>(2.0f * kWallRiseTime);
    }

    // Works out the break tiles on the first call and keeps them, so later calls return the same
    // pieces even if the tail position has moved since.
    Ref<Array<Ref<PieceView>>> TileBoard::get_BreakPieces()
    {
        if (breakPieces.Get() != nullptr)
            return breakPieces;
        // Stored before the options are read, so callers get an array of two entries in every
        // case, with null for a tile that the options leave out.
        breakPieces = Array<Ref<PieceView>>::New(kBreakPieceCount);
        Ref<Array<uint8_t>> options = get_Table()->config.wildOptions;
        if (options.Get() == nullptr || options->at(kBreakOption) == 0)
            return breakPieces;
        const int32_t breakIndex = round->GetTailPosition();
        breakPieces->at(0) = GetWallPiece(breakIndex);
        if (options->at(kSecondBreakOption) == 1)
            breakPieces->at(1) = GetWallPiece(breakIndex + 1);
        return breakPieces;
    }

    // Turns the break tiles face up according to the current event. On a stage event, code 0 turns
    // only the first tile and code 1 turns neither; with another code, or outside a stage event,
    // both are turned. At the start of a playback nothing is turned.
    void TileBoard::ShowBreakTiles(int32_t stage)
    {
        (void)stage;
        if (round->get_WildTiles().Get() == nullptr)
            return;
        Ref<Array<Ref<PieceView>>> pieces = get_BreakPieces();
        if (!Object::op_Implicit(pieces->at(0)))
            return;
        Ref<Array<int32_t>> eventCodes = round->get_Codes();
        // The length is checked before either entry is read, as other events may carry fewer than
        // two codes.
        const bool stageEvent = eventCodes.Get() != nullptr && eventCodes->get_Length() > 1 && eventCodes->at(0) == MahjongTable::kEventStage;
        const int32_t stageCode = stageEvent ? eventCodes->at(1) : -1;
        Ref<ResumeState> resume = ResumeState::get_Instance();
        const bool resumeStart = resume.Get() != nullptr && resume->isPlayback && get_Table()->replayIndex == 0;
        Ref<Array<uint8_t>> codes;
        for (int32_t i = 0; i < kBreakPieceCount; ++i)
        {
            Ref<PieceView> piece = pieces->at(i);
            // The second tile is set only when the first one is, so the first gap ends the loop.
            if (!Object::op_Implicit(piece))
                break;
            if (i == 0 && stageEvent && stageCode == kStageRecordOnly)
                continue;
            if (i == 1 && stageEvent && (stageCode == 0 || stageCode == kStageRecordOnly))
                continue;
            if (resumeStart)
                continue;
            // Fetched only when a tile is really going to be turned, so events that turn nothing
            // don't log missing codes.
            if (codes.Get() == nullptr)
                codes = BreakCodes(get_Table());
            const int32_t index = i == 0 ? 0 : kSecondBreakCode;
            // The second tile needs at least three codes. With fewer it stays face down, while the
            // first is still shown.
            if (codes.Get() == nullptr || index >= codes->get_Length())
                continue;
            // Rotate adds half a turn to the present pose, so turning the same tile twice would
            // put it face down again.
            piece->get_transform()->Rotate(Vector3(180.0f, 0.0f, 0.0f));
            piece->SetValue((int8_t)codes->at(index));
        }
    }
}

// MahjongTable: the follow-ups of live play: the deal with its dice throws and the wall
// break, the draw, the discard with the tile moves that close the hand, the claims and a
// seat's signal. HUD members that are missing skip their steps.
#include "Game/Games/Common/Mahjong/MahjongTable.h"

#include "Game/Common/GameSound.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/SmallHelpers.h"
#include "Game/Common/Tween.h"
#include "Game/Session/ResumeState.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/TweenArgs.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/HandAnimator.h"
#include "Game/Games/Common/Mahjong/PlayTexts.h"
#include "Game/Games/Common/Mahjong/TableController.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Games/Common/Mahjong/SeatInfoView.h"
#include "Game/Games/Common/Mahjong/TablePlugins.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Games/Common/Mahjong/TableSound.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Requests/TableSettings.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    using MorvaEngine::Object;
    using MorvaEngine::Vector3;
    using System::Collections::IEnumerator;

    namespace
    {
        constexpr int32_t kDrawnPiece = 0;
        constexpr int32_t kDiscardVoice = 0;  // the voice category of a discard, named by its tile

        Ref<ActionPanel> ActionsOf(Ref<TableUiHub> hud)
        {
            // Folding both checks into one result lets callers test a single reference instead of
            // the HUD and its member separately.
            return Object::op_Implicit(hud) && Object::op_Implicit(hud->actionPanel) ? hud->actionPanel : Ref<ActionPanel>();
        }

        Ref<TableEffects> EffectsOf(Ref<TableUiHub> hud)
        {
            return Object::op_Implicit(hud) && Object::op_Implicit(hud->effects) ? hud->effects : Ref<TableEffects>();
        }

        void HideActionOptions(Ref<TableUiHub> hud)
        {
            if (Ref<ActionPanel> panel = ActionsOf(hud); panel.Get() != nullptr)
                panel->HideOptions();
        }

        // Gives the caller a row of its own, so RollDiceOnce can reorder the values without
        // writing into the round's row.
        Ref<Array<int32_t>> CopyRow(Ref<Array<int32_t>> row)
        {
            Ref<Array<int32_t>> copy = Array<int32_t>::New(row->get_Length());
            for (int32_t i = 0; i < row->get_Length(); ++i)
                copy->at(i) = row->at(i);
            return copy;
        }

        bool PlayResuming()
        {
            Ref<ResumeState> resume = ResumeState::get_Instance();
            return resume.Get() != nullptr && resume->isPlayback;
        }

        // At most the first two entries are compared. A null or empty array means no tile is wild,
        // and a one-entry array never has index 1 read.
        bool IsWild(int8_t tile, Ref<Array<int8_t>> wild)
        {
            return wild.Get() != nullptr && ((wild->get_Length() > 0 && wild->at(0) == tile) || (wild->get_Length() > 1 && wild->at(1) == tile));
        }
    }

    Ref<TileBoard> MahjongTable::GetBoard()
    {
        Ref<TableScene> scene = GetScene();
        return Object::op_Implicit(scene) && Object::op_Implicit(scene->board) ? scene->board : Ref<TileBoard>();
    }

    // [SECTION] Deal and dice

    Ref<IEnumerator> MahjongTable::PlayDeal()
    {
        // This local reference stays in the coroutine frame across each wait, so the table is
        // still referenced when the code resumes.
        Ref<MahjongTable> self(this);
        Ref<TableUiHub> hud = GetHud();
        if (Ref<TableEffects> effects = EffectsOf(hud); effects.Get() != nullptr)
            effects->ShowBannerA();
        co_yield New<MorvaEngine::WaitForSeconds>(kDealBannerPause);

        // The round and the board are fetched after the banner pause, so the steps below work with
        // what is current then.
        Ref<MahjongRoundState> round = GetRoundData();
        Ref<TileBoard> board = GetBoard();
        if (Ref<TableEffects> effects = EffectsOf(hud); effects.Get() != nullptr)
            effects->SetMarker(round->get_BasePosition());
        GameSound::get_Instance()->Play(TableText(play_texts::kDealStartSound), GameSound::kEffectsChannel, kDealSoundVolume);
        // Picking stays off until the deal is done; presses in between only clear the selection.
        pickEnabled = false;
        if (Ref<SeatInfoList> views = GetSeatViews(); views.Get() != nullptr)
            views->MarkDealer(round->get_BasePosition());
        // The walls move alongside this coroutine: their animation is started without being waited
        // for, and kDealerPause runs at the same time.
        if (seatPanels.Get() != nullptr && seatPanels->wallFlag)
            board->StartCoroutine(board->SinkAndRaiseWalls());
        co_yield New<MorvaEngine::WaitForSeconds>(kDealerPause);

        // The seat count decides between one throw and two. Either way the tiles are dealt only
        // after the dice coroutine has finished.
        if (GetSeatCountValue() == kSingleThrow)
            co_yield StartCoroutine(RollDiceOnce());
        else
            co_yield StartCoroutine(RollDiceTwice());
        co_yield StartCoroutine(board->DealOrDraw(false));

        // Picking comes back once the dealt tiles are in place, before the turn is marked and
        // before any follow-up the rules ask for.
        pickEnabled = true;
        if (HasNoWildTiles())
            StartTurn(kWildRuleAny);
        MarkTurn(kTurnFromRound);
        if (config.ruleBytes->at(0) == 1)
            co_yield StartCoroutine(RunAfterReveal(0));
    }

    // Holds the dice back until the own player throws. Only position 0 waits: position 2 leaves
    // the flag false and the loop is never entered, while position 0 checks again each frame until
    // the flag is cleared.
    Ref<IEnumerator> MahjongTable::AwaitDiceThrow(int32_t position)
    {
        Ref<MahjongTable> self(this);
        // Nobody can throw here when the player is not seated or the round is a playback, so the
        // wait is skipped and the dice roll at once.
        if (!RoomSeated() || PlayResuming())
            co_return;
        awaitingThrow = position == 0;
        // The action panel's throw prompt is the variants' view; the throw action clears the flag.
        while (awaitingThrow)
            co_yield nullptr;
    }

    Ref<IEnumerator> MahjongTable::RollDiceOnce()
    {
        Ref<MahjongTable> self(this);
        Ref<MahjongRoundState> round = GetRoundData();
        Ref<Array<int32_t>> values = CopyRow(round->GetDiceMatrix()->at(0));
        // The larger value goes first: a row of 2 and 5 becomes 5 and 2, while 5 and 2 or an equal
        // pair stays as it is.
        if (values->at(0) < values->at(1))
        {
            const int32_t larger = values->at(1);
            values->at(1) = values->at(0);
            values->at(0) = larger;
        }
        const int32_t dealer = round->get_BasePosition();
        co_yield StartCoroutine(AwaitDiceThrow(dealer));
        Ref<TileBoard> board = GetBoard();
        co_yield board->StartCoroutine(board->RollDice(values, dealer));
    }

    Ref<IEnumerator> MahjongTable::RollDiceTwice()
    {
        Ref<MahjongTable> self(this);
        Ref<MahjongRoundState> round = GetRoundData();
        Ref<Array<Ref<Array<int32_t>>>> dice = round->GetDiceMatrix();
        const int32_t dealer = round->get_BasePosition();
        // The panels' own player count is preferred; the shared SeatUtil count serves when no
        // panels exist.
        const int32_t players = seatPanels.Get() != nullptr ? seatPanels->GetPlayerCount() : SeatUtil::get_playerCount();
        // The second thrower follows from the dealer and the sum of the first pair. Both pairs are
        // already in the round data, so this can be worked out before the first roll is shown.
        const int32_t second = SeatUtil::DiceSeat(players, dealer, round->GetDicePairSum(0));
        Ref<TileBoard> board = GetBoard();
        // Each roll waits for its own thrower and then for its animation, so the second prompt
        // cannot appear while the first dice are still rolling.
        co_yield StartCoroutine(AwaitDiceThrow(dealer));
        co_yield board->StartCoroutine(board->RollDice(CopyRow(dice->at(0)), dealer));
        co_yield StartCoroutine(AwaitDiceThrow(second));
        co_yield board->StartCoroutine(board->RollDice(CopyRow(dice->at(1)), second));
    }

    Ref<IEnumerator> MahjongTable::RevealWallBreak()
    {
        Ref<MahjongTable> self(this);
        Ref<TileBoard> board = GetBoard();
        co_yield board->StartCoroutine(board->RevealBreak());
        Ref<Array<int8_t>> wild = GetRoundData()->get_WildTiles();
        // Only the first wild tile is shown. A missing or empty list passes kNoTile instead.
        ShowWildTile(wild.Get() != nullptr && wild->get_Length() > 0 ? wild->at(0) : (int8_t)kNoTile);
    }

    Ref<IEnumerator> MahjongTable::RunAfterReveal(int32_t value)
    {
        (void)value;
        // This version ends at once; the co_return makes it a coroutine, so PlayDeal can wait on
        // it like any other.
        co_return;
    }

    // [SECTION] Draw, discard, claims and signals

    Ref<IEnumerator> MahjongTable::PlayDraw()
    {
        Ref<MahjongTable> self(this);
        Ref<MahjongRoundState> round = GetRoundData();
        Ref<TileBoard> board = GetBoard();
        // Set before the animation starts, because Discard may clear it while the draw is still
        // running.
        drawShown = true;
        HideActionOptions(GetHud());
        MarkTurn(kTurnFromRound);
        // The clock starts before the draw animation, so the time the animation takes is part of
        // the player's time.
        board->StartClock(round->get_ShortValue(), true);
        co_yield board->StartCoroutine(board->DrawFlow());
        if (Ref<ActionPanel> panel = ActionsOf(GetHud()); panel.Get() != nullptr)
        {
            // The options are refreshed after every draw, but the marks only if no discard was
            // made during the wait above.
            panel->Refresh();
            if (drawShown)
                panel->RefreshMarks();
        }
        board->TintWildForKind(GetGameKind(), round->get_WildTiles());
    }

    Ref<IEnumerator> MahjongTable::PlayDiscard()
    {
        Ref<MahjongTable> self(this);
        Ref<MahjongRoundState> round = GetRoundData();
        // The server has confirmed the own discard, so the next one may be sent. If the local echo
        // is pending, the discard is already being shown and nothing is played again.
        if (round->get_IsServerEvent() && round->get_ActPosition() == 0)
        {
            discardSent = false;
            if (echoPending)
                co_return;
        }
        // Read before the waits below, so the hold, the effect and the indicator all rest on the
        // same answer.
        const bool declared = CodeIs(round->get_Codes(), kDeclaredCode, 1);
        // PlaySeatSignal asks for this hold so its effect can be seen before the discard. A plain
        // discard waits one kSignalHold, a declared one waits two.
        if (holdBeforeDiscard)
        {
            co_yield New<MorvaEngine::WaitForSeconds>(kSignalHold);
            if (declared)
                co_yield New<MorvaEngine::WaitForSeconds>(kSignalHold);
        }
        // The hold applies to one discard only; without the reset every later discard would be
        // delayed as well.
        holdBeforeDiscard = false;
        Ref<TableUiHub> hud = GetHud();
        HideActionOptions(hud);
        // ChooseLeavingPiece settles these two indices. `leaving` later picks the kind of move and
        // `insert` tells where the hand shifts.
        int32_t insert = 0;
        int32_t leaving = 0;
        const int32_t position = round->get_ActPosition();
        Ref<TileBoard> board = GetBoard();
        Ref<PieceGroupSet> set = board->get_Seats()->at(position);
        Ref<PieceList> hand = set->groups->at(TileBoard::kHand)->pieces;
        // The drawn group must hold at least one piece, even if that piece shows no tile;
        // AnimateDiscard tests for an empty face.
        Ref<PieceView> drawn = set->groups->at(TileBoard::kDrawn)->pieces->get_Item(kDrawnPiece);
        ChooseLeavingPiece(hand, drawn, position, leaving, insert);
        co_yield StartCoroutine(PlayDiscardHand(position));

        board->RefreshAll(kRefreshDiscards);
        // The newest discard is the last table tile, so with 7 tiles on the table index 6 is
        // marked. This comes after the refresh of the discards.
        if (GetGameKind() == kKindWildsB && IsWild(round->get_ActTile(), round->get_WildTiles()))
            board->MarkDiscardTile(position, PositionTiles(position)->tableTiles->get_Count() - 1);
        if (declared)
        {
            if (Ref<TableEffects> effects = EffectsOf(hud); effects.Get() != nullptr)
                effects->PlaySeatEffect(position, kDeclaredEffect);
            SetSeatIndicator(position, kIndicatorB, true);
            co_yield New<MorvaEngine::WaitForSeconds>(kDeclaredPause);
        }
        ShowHudNumber(position);
        // The clock is hidden first and started again below only if the own player has something
        // to decide.
        board->ShowClock(false);
        board->PointAtLastDiscard();
        // The order of the tests matters: Refresh runs only for a server event with a panel
        // present, and its result tells whether the own player gets a turn to react.
        if (Ref<ActionPanel> panel = ActionsOf(hud); round->get_IsServerEvent() && panel.Get() != nullptr && panel->Refresh())
        {
            MarkTurn(0);
            const float now = MorvaEngine::Time::get_realtimeSinceStartup();
            // Time already gone since halfSecondTick is taken off the allowance. A value of 8000
            // with 1.5 seconds elapsed gives 8000 - 1500 = 6500.
            board->StartClock((int32_t)((float)round->get_ShortValue() + (now - halfSecondTick) * -1000.0f), true);
        }
        // In live play with an untilted hand the moves run on their own, and this coroutine ends
        // without waiting for them. A tilted hand or a playback skips the moves and binds the seat
        // records directly.
        if (!set->tilted && !PlayResuming())
        {
            StartCoroutine(AnimateDiscard(drawn, leaving, hand, insert, position));
            co_return;
        }
        board->BindSeatRecords();
        board->TintWildForKind(GetGameKind(), round->get_WildTiles());
    }

    Ref<IEnumerator> MahjongTable::AnimateDiscard(Ref<PieceView> drawn, int32_t leaving, Ref<PieceList> hand, int32_t insert, int32_t position)
    {
        // Picks one of three moves. A drawn tile with `leaving` 0 slides to the first hand slot,
        // one with `leaving` 4 is carried to slot 4, and with no drawn tile showing the hand just
        // closes its gap.
        const bool showsTile = Object::op_Implicit(drawn) && drawn->GetValue() != PieceView::kNone;
        if (showsTile && leaving == 0)
            StartCoroutine(MoveTileToHand(drawn, hand, insert, 0, position));
        else if (showsTile)
            StartCoroutine(MoveTileWithHand(drawn, leaving, insert, hand, position));
        else
            StartCoroutine(CloseHandGap(insert, hand, position));
        GetBoard()->TintWildForKind(GetGameKind(), GetRoundData()->get_WildTiles());
        // The own hand is being rearranged, so the selection, its callback and the board highlight
        // are dropped together.
        if (position == 0)
            SelectTile(nullptr);
        // Nothing here waits: the chosen move goes on as a separate coroutine after this one has
        // ended.
        co_return;
    }

    Ref<IEnumerator> MahjongTable::PlayDiscardHand(int32_t position)
    {
        Ref<MahjongTable> self(this);
        if (Ref<TableController> controller = GetController(); Object::op_Implicit(controller))
            controller->PlayVoice(kDiscardVoice, position, ToText(GetRoundData()->get_ActTile()));
        // The hand animation is optional. With the switch off this adds no wait, and PlayDiscard
        // goes straight on to refreshing the discards.
        if (GetSettings()->secondSwitch)
        {
            Ref<TileBoard> board = GetBoard();
            co_yield board->StartCoroutine(board->DiscardHandFlow(position));
        }
    }

    Ref<IEnumerator> MahjongTable::PlayMeld()
    {
        Ref<MahjongTable> self(this);
        Ref<MahjongRoundState> round = GetRoundData();
        Ref<TableUiHub> hud = GetHud();
        HideActionOptions(hud);
        const int32_t claim = ClaimEffectIndex();
        int32_t position = round->get_TurnPosition();
        // For this claim the seat comes from the second code, converted from the server's
        // numbering to a position relative to the viewer. Other claims belong to the seat whose
        // turn it is.
        if (claim == kClaimFromCodes)
            position = SeatUtil::RelativeSeat(round->get_Codes()->at(1), viewSeat);
        if (Ref<TableEffects> effects = EffectsOf(hud); effects.Get() != nullptr)
            effects->PlaySeatEffect(position, claim);
        if (Object::op_Implicit(hud) && hud->seatNumbers.Get() != nullptr)
            hud->seatNumbers->ShowAt(NumberRow::kHideAll, NumberRow::kHideAll);
        // The first tile is taken as the drawn one before the refreshes below, so they already
        // work with the changed hand. A claim read from the codes leaves the hand as it is.
        if (claim != kClaimFromCodes)
            TakeFirstAsDrawn(position);

        Ref<TileBoard> board = GetBoard();
        board->StartClock(round->get_ShortValue(), true);
        if (Ref<TableSound> sound = GetSound(); sound.Get() != nullptr)
            sound->PlayEffect(TableText(play_texts::kMeldSound));
        board->RefreshAll(kRefreshDiscards);
        board->RefreshAll(TileBoard::kRefreshPlain);
        board->RefreshSeat(TileBoard::kRefreshDrawn, position);
        board->TintWildForKind(GetGameKind(), round->get_WildTiles());

        MarkTurn(kTurnFromRound);
        board->PointAt(nullptr);
        board->ApplyHighlight();
        // The melds are refreshed before their groups are bound and before wild tiles are marked,
        // so both steps work on the current melds.
        board->RefreshAll(kRefreshMelds);
        board->BindMeldGroups(position);
        if (GetGameKind() == kKindWildsB)
            board->MarkWildTiles();
        if (Ref<ActionPanel> panel = ActionsOf(hud); panel.Get() != nullptr)
        {
            panel->Refresh();
            panel->RefreshMarks();
        }
        // The hand is shifted last, after the melds that take up its room have been refreshed.
        ShiftHandForMelds();
        // One yield keeps this coroutine alive for another frame before its caller goes on.
        co_yield nullptr;
    }

    Ref<IEnumerator> MahjongTable::PlaySeatSignal()
    {
        Ref<MahjongTable> self(this);
        // RelativeSeat expands the server's seat for the player count itself.
        const int32_t position = SeatUtil::RelativeSeat(GetRoundData()->get_Codes()->at(1), viewSeat);
        if (Ref<TableEffects> effects = EffectsOf(GetHud()); effects.Get() != nullptr)
            effects->PlaySeatEffectAlt(position, kSignalEffect);
        // The position is checked against the panels' array because the seat comes from the
        // server's codes. Only a player whose status is set makes the next PlayDiscard hold.
        if (seatPanels.Get() != nullptr && seatPanels->seats.Get() != nullptr && position >= 0 && position < seatPanels->seats->get_Length())
            if (Ref<SeatPlayer> player = seatPanels->seats->at(position); player.Get() != nullptr && player->IsStatusSet())
                holdBeforeDiscard = true;
        co_yield nullptr;
    }
}

// [SECTION] Tile moves of a discard
namespace game
{
    // Keeps the callback for Finish and reports the carried stage at once, inside this call. A
    // null callback is allowed and simply reports nothing.
    void HandAnimator::Play(Ref<StageCallback> callback)
    {
        onStage = callback;
        if (onStage.Get() != nullptr)
            onStage->Invoke(kStageCarried);
    }

    // Reports the put-down stage to the callback given to Play, which releases the second wait in
    // MoveTileWithHand.
    void HandAnimator::Finish()
    {
        if (onStage.Get() != nullptr)
            onStage->Invoke(kStagePutDown);
    }

    // The answer goes into the shared Busy flag, which RepeatWhileBusy waits on. The wait is over
    // once the stage has left kStageWaiting.
    void HandMoveStage::WhileStage0() { AmountFormat::Busy = stage == HandAnimator::kStageWaiting; }

    // Same pattern for the second wait: it lasts while the tile is carried and ends when Finish
    // reports the next stage.
    void HandMoveStage::WhileStage1() { AmountFormat::Busy = stage == HandAnimator::kStageCarried; }

    namespace
    {
        // Moving the parent carries the drawn piece with it, so the piece's own local position
        // stays untouched and putting the parent back is enough to undo the move.
        void MoveParentBy(Ref<MorvaEngine::Transform> parent, Vector3 amount, float seconds)
        {
            Tween::MoveBy(parent->get_gameObject(), TweenArgs()
                                                        .Add(TWEEN_KEY(kAmount), Box(amount))
                                                        .Add(TWEEN_KEY(kTime), Box(seconds))
                                                        .Add(TWEEN_KEY(kEase), Box(Tween::EaseKind::Linear))
                                                        .Table());
        }

        // A tween still running when its wait is over would move its piece off the slot it is
        // put back at, so the moves stop before the pieces go back.
        void StopMoves(Ref<MorvaEngine::Transform> parent, Ref<MahjongTable::PieceList> hand)
        {
            // The parent may be null, as it is from CloseHandGap, which moves only hand pieces.
            // Pieces that no longer live are skipped.
            if (Object::op_Implicit(parent))
                Tween::Stop(parent->get_gameObject());
            for (Ref<PieceView> piece : *hand)
                if (Object::op_Implicit(piece))
                    Tween::Stop(piece->get_gameObject());
        }
    }

    // Used when `leaving` is 0. The hand pieces shift while the drawn tile slides to the first
    // slot; then the pieces return to their places and the seat is redrawn from its data.
    Ref<IEnumerator> MahjongTable::MoveTileToHand(Ref<PieceView> drawn, Ref<PieceList> hand, int32_t insert, int32_t second, int32_t position)
    {
        Ref<MahjongTable> self(this);
        // Only the own hand can be picked from, so moves at other seats leave picking alone.
        if (position == 0)
            pickEnabled = false;
        Ref<MorvaEngine::Transform> parent = drawn->get_transform()->get_parent();
        // The parent's place is saved before the tween because the same object serves again for
        // the next drawn tile.
        const Vector3 saved = parent->get_position();
        const float seconds = tileMoveTime;
        ShiftHandPieces(insert, second, position, seconds);
        // The distance runs from the drawn piece to the first hand piece: from x 9 to x 2 the
        // parent moves by -7. The hand must therefore hold at least one piece.
        MoveParentBy(parent, hand->get_Item(0)->get_transform()->get_position() - drawn->get_transform()->get_position(), seconds);
        co_yield New<MorvaEngine::WaitForSeconds>(seconds);
        // Tweens stop first, then the pieces and the parent go back, and only then are the tiles
        // refreshed, so the new faces appear on pieces standing in their slots.
        StopMoves(parent, hand);
        Ref<TileBoard> board = GetBoard();
        board->RestoreGroup(TileBoard::kHand, position);
        parent->set_position(saved);
        board->RefreshSeat(TileBoard::kRefreshPlain, position);
        board->RefreshSeat(TileBoard::kRefreshDrawn, position);
        board->TintWildForKind(GetGameKind(), GetRoundData()->get_WildTiles());
        if (position == 0)
            pickEnabled = true;
    }

    // Carries the drawn tile to a slot further inside the hand in two timed stages: wait until the
    // animator has picked it up, slide it, then wait until it is put down.
    Ref<IEnumerator> MahjongTable::MoveTileWithHand(Ref<PieceView> drawn, int32_t leaving, int32_t insert, Ref<PieceList> hand, int32_t position)
    {
        Ref<MahjongTable> self(this);
        if (position == 0)
            pickEnabled = false;
        Ref<MorvaEngine::Transform> parent = drawn->get_transform()->get_parent();
        const Vector3 saved = parent->get_position();
        // The offset is measured from the parent, not from the drawn piece as in MoveTileToHand,
        // and must be taken before the hand starts to shift. `leaving` has to be a valid hand
        // index.
        const Vector3 offset = hand->get_Item(leaving)->get_transform()->get_position() - saved;
        Ref<HandAnimator> animator = drawn->GetComponent<HandAnimator>();
        // The slide, the restoring and the refresh all depend on the animator; without one only
        // the picking flag is switched off and on again.
        if (Object::op_Implicit(animator))
        {
            // Each move gets a stage object of its own, shared by the animator's callback and the
            // two waits, so moves at different seats do not mix their stages.
            Ref<HandMoveStage> stage = New<HandMoveStage>();
            animator->Play(HandAnimator::StageCallback::Bind<&HandMoveStage::SetStage>(stage));
            co_yield StartCoroutine(AmountFormat::RepeatWhileBusy(System::Action<>::Bind<&HandMoveStage::WhileStage0>(stage)));
            // A slot further along takes longer: index 3 needs three times kSlidePerIndex plus
            // kSlideBase. The hand shift and the slide share this time and end together.
            const float seconds = (float)leaving * kSlidePerIndex + kSlideBase;
            ShiftHandPieces(insert, leaving, position, seconds);
            MoveParentBy(parent, offset, seconds);
            co_yield New<MorvaEngine::WaitForSeconds>(seconds);
            // Must come before the second wait, since it is this call that moves the stage on from
            // kStageCarried.
            animator->Finish();
            co_yield StartCoroutine(AmountFormat::RepeatWhileBusy(System::Action<>::Bind<&HandMoveStage::WhileStage1>(stage)));
            StopMoves(parent, hand);
            // The drawn piece is emptied before its parent returns, otherwise the tile would show
            // again in the drawn slot after moving into the hand.
            drawn->SetValue(PieceView::kNone);
            parent->set_position(saved);
            Ref<TileBoard> board = GetBoard();
            board->RestoreGroup(TileBoard::kDrawn, position);
            board->RestoreGroup(TileBoard::kHand, position);
            board->RefreshSeat(TileBoard::kRefreshPlain, position);
            board->TintWildForKind(GetGameKind(), GetRoundData()->get_WildTiles());
        }
        if (position == 0)
            pickEnabled = true;
    }

    // Closes the hand when there is no drawn tile to move in. An `insert` of -1 means there is no
    // gap, so nothing moves and no time passes.
    Ref<IEnumerator> MahjongTable::CloseHandGap(int32_t insert, Ref<PieceList> hand, int32_t position)
    {
        Ref<MahjongTable> self(this);
        if (position == 0)
            pickEnabled = false;
        if (insert != -1)
        {
            // The shift reaches to the last piece: a hand of 13 passes 12 as its end index.
            ShiftHandPieces(insert, hand->get_Count() - 1, position, kGapCloseTime);
            co_yield New<MorvaEngine::WaitForSeconds>(kGapCloseTime);
            // No parent was moved here, so only the hand pieces' tweens have to stop.
            StopMoves(nullptr, hand);
            Ref<TileBoard> board = GetBoard();
            board->RestoreGroup(TileBoard::kHand, position);
            board->RefreshSeat(TileBoard::kRefreshPlain, position);
            board->TintWildForKind(GetGameKind(), GetRoundData()->get_WildTiles());
            board->RefreshSeat(TileBoard::kRefreshDrawn, position);
        }
        // Reached with or without a gap, so picking is switched back on in both cases.
        if (position == 0)
            pickEnabled = true;
    }

    Ref<IEnumerator> MahjongTable::MoveAndSettleTile(int32_t a, int32_t b, int32_t position)
    {
        Ref<MahjongTable> self(this);
        // The shift is started and not waited for; the drawn tile's flow begins alongside it.
        // Arranging the hand and the closing pause then follow one after the other.
        ShiftHandPieces(a, b, position, kSettleShiftTime);
        Ref<TileBoard> board = GetBoard();
        co_yield board->StartCoroutine(board->DrawnTileFlow(position));
        co_yield board->StartCoroutine(board->ArrangeHandFlow(position, b));
        co_yield New<MorvaEngine::WaitForSeconds>(kSettlePause);
    }
}

// The entries use the members' C++ names, so renaming one in the class means changing it here too.
QUORAX_REGISTER(game::HandAnimator, game::kGameImage)
{
    QUORAX_FIELD(onStage);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Play);
    QUORAX_METHOD(Finish);
}

QUORAX_REGISTER(game::HandMoveStage, game::kGameImage)
{
    QUORAX_FIELD(stage);
    QUORAX_CONSTRUCTOR();
    // SetStage and the two stage tests are the methods MoveTileWithHand binds as callbacks.
    QUORAX_METHOD(SetStage);
    QUORAX_METHOD(WhileStage0);
    QUORAX_METHOD(WhileStage1);
}

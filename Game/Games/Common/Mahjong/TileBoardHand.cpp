// TileBoard: the animated hand. Its states report their frames to the board, which shows,
// fills and hides the three held tiles and frees the hand; the flows turn the rig to the
// acting seat, aim it at a tile and wait for the state that ends them.
#include "Game/Games/Common/Mahjong/TileBoard.h"

#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Games/Common/Mahjong/BoardTexts.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/UI/AnimatorHelpers.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Particles/ParticleSystem.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using MorvaEngine::Object;
    using MorvaEngine::Vector3;

    namespace
    {
        // The hand's states, numbered as the animator's controller numbers them.
        enum HandState : int32_t
        {
            // Numbering starts at 1, which leaves 0 free for StateOf to mean no state; the tables
            // are read at state - 1.
            kStateDice = 1,
            // The three discard states must stay consecutive, because DiscardHandFlow adds a
            // random variant to the first: 2 + 2 gives kStateDiscardC.
            kStateDiscardA = 2,
            kStateDiscardB = 3,
            kStateDiscardC = 4,
            kStateHeld = 5,
            // DrawnTileFlow plays kStateDrawn, but its wait is released only when this state ends.
            kStateDrawnEnd = 6,
            kStateReach = 7,
            kStateDrawn = 8,
            kStateArrange = 9,
            kStateAside = 10,
        };
        // Frame counts for AddStateEvents, read at state - 1: kStateDiscardC is 4, so it takes
        // entry 3, which is 118. Each event frame below lies within its state's count, as
        // kAsideFrame 15 does within 31.
        constexpr int32_t kStateFrames[TileBoard::kHandStates] = { 100, 100, 100, 118, 100, 100, 100, 200, 200, 31 };
        constexpr int32_t kThrowFrame = 30;
        constexpr int32_t kDiceFreeFrame = 45;
        // One frame per discard variant, at which the held tile is hidden. Hiding it also ends the
        // flow, so changing a frame here changes how long the discard holds up its caller.
        constexpr int32_t kDiscardFrames[3] = { 60, 83, 100 };
        constexpr int32_t kReachFreeFrame = 20;
        constexpr int32_t kDrawnTakeFrame = 36;
        constexpr int32_t kArrangeFrame = 155;
        constexpr int32_t kAsideFrame = 15;
        constexpr int32_t kMaxModelKind = 1;
        constexpr int32_t kRigEulerStep = 2;     // TransformKeyframe: Euler angles
        constexpr int32_t kRigPositionAdd = 1;   // TransformKeyframe: position added
        constexpr float kAsideTurnDegrees = 90.0f;
        const Vector3 kHeldTileReach(0.8f, 0.0f, -0.8f);

        // The state must be 1 to kHandStates, since 0 would read before the table. Paths register
        // the states and identify reported ones, while the names from StateName are what the flows
        // pass to Play.
        Ref<System::String> StatePath(int32_t state) { return Ref<System::String>(QuoraxStringNew(board_texts::kHandStatePaths[state - 1])); }
        Ref<System::String> StateName(int32_t state) { return Ref<System::String>(QuoraxStringNew(board_texts::kHandStateNames[state - 1])); }

        Ref<Array<int32_t>> Frames(std::initializer_list<int32_t> frames)
        {
            Ref<Array<int32_t>> result = Array<int32_t>::New((int32_t)frames.size());
            int32_t i = 0;
            for (int32_t f : frames)
                result->at(i++) = f;
            return result;
        }

        // The state number of a reported hash; 0 for a hash no state has.
        int32_t StateOf(Ref<AnimatorTransformPlayer> player, int32_t hash)
        {
            // The player reports only a hash, so it is turned into a path and compared with each
            // known path. A missing player, a missing map or an unlisted hash gives 0, which both
            // handlers ignore through their default case.
            Ref<System::String> name;
            if (!Object::op_Implicit(player) || player->StateNames.Get() == nullptr || !player->StateNames->TryGetValue(hash, name))
                return 0;
            for (int32_t state = 1; state <= TileBoard::kHandStates; ++state)
                if (System::String::op_Equality(name, StatePath(state)))
                    return state;
            return 0;
        }

        void SetShown(Ref<PieceView> piece, bool shown)
        {
            if (Object::op_Implicit(piece))
                piece->get_gameObject()->SetActive(shown);
        }

        Vector3 PositionOf(Ref<PieceView> piece) { return piece->get_transform()->get_position(); }
    }

    // Must run before a flow is started: the flows end only when the callbacks bound here hide a
    // held tile or clear handBusy.
    void TileBoard::RegisterHandStates()
    {
        if (!Object::op_Implicit(handPlayer))
            return;
        Ref<TileBoard> self(this);
        handPlayer->OnStateStarted = AnimStateCallback::Bind<&TileBoard::OnHandStateBegin>(self);
        handPlayer->OnStatePoint = AnimPointCallback::Bind<&TileBoard::OnHandStateEvent>(self);
        handPlayer->OnStateLeaving = AnimStateCallback::Bind<&TileBoard::OnHandStateEnd>(self);
        // Entries follow the order of HandState. The two nullptr entries are kStateHeld and
        // kStateDrawnEnd, which have no frame event and do their work in OnHandStateEnd instead.
        const Ref<Array<int32_t>> events[kHandStates] = {
            Frames({ kThrowFrame, kDiceFreeFrame }), Frames({ kDiscardFrames[0] }), Frames({ kDiscardFrames[1] }),
            Frames({ kDiscardFrames[2] }), nullptr, nullptr, Frames({ kReachFreeFrame }), Frames({ kDrawnTakeFrame }),
            Frames({ kArrangeFrame }), Frames({ kAsideFrame }),
        };
        for (int32_t state = 1; state <= kHandStates; ++state)
            handPlayer->AddStateEvents(StatePath(state), 0, kStateFrames[state - 1], events[state - 1]);
    }

    // Does the mid-clip work. Only kStateDice has two event frames and so tests the frame; the
    // other states have one, so the state alone decides.
    void TileBoard::OnHandStateEvent(int32_t hash, int32_t frame)
    {
        switch (StateOf(handPlayer, hash))
        {
        case kStateDice:
            // throwSeat comes from ThrowDiceFlow and is range-checked because it indexes an array
            // that may be shorter than the number of seats. The later kDiceFreeFrame releases the
            // flow while the clip still has frames left.
            if (frame == kThrowFrame && throwEffects.Get() != nullptr && throwSeat >= 0 && throwSeat < throwEffects->get_Length())
            {
                if (Ref<MorvaEngine::ParticleSystem> effect = throwEffects->at(throwSeat); Object::op_Implicit(effect))
                    effect->Play();
            }
            else if (frame == kDiceFreeFrame)
                handBusy = false;
            break;
        case kStateDiscardA:
        case kStateDiscardB:
        case kStateDiscardC:
            // DiscardHandFlow is waiting for this tile to become inactive, so hiding it is what
            // lets the flow finish.
            SetShown(heldTileA, false);
            break;
        case kStateReach:
            // Frees the flow at frame 20 of 100, so the caller continues while the reach is still
            // playing.
            handBusy = false;
            break;
        case kStateDrawn:
            // The held copy appears in the same step as the seat's drawn piece is blanked, so the
            // tile seems to pass into the hand. drawnSeat was stored by DrawnTileFlow.
            SetShown(heldTileA, true);
            GetGroupPiece(drawnSeat, kDrawn, 0)->SetValue(PieceView::kNone);
            break;
        case kStateArrange:
            // ArrangeHandFlow resumes once heldTileA is hidden, so the group is restored and the
            // board redrawn before that.
            RestoreGroup(kHand, restoreSeat);
            RefreshAll(kRefreshPlain);
            SetShown(heldTileA, false);
            break;
        case kStateAside:
            SetShown(heldTileC, false);
            break;
        default:
            break;
        }
    }

    // Handles the states whose result is due when they are left, not at a frame within them.
    void TileBoard::OnHandStateEnd(int32_t hash)
    {
        switch (StateOf(handPlayer, hash))
        {
        case kStateHeld:
            SetShown(heldTileB, false);
            // The seat is the round's draw position at this moment, not the one given to
            // HeldTileFlow, so the round must not move on before the state ends.
            RefreshSeat(kRefreshDrawn, round->get_DrawPosition());
            break;
        case kStateDrawnEnd:
            handBusy = false;
            SetShown(heldTileA, false);
            break;
        default:
            break;
        }
    }

    // Enables the one hand model whose index equals the seat player's playerState. A missing
    // panel, seat or player leaves kind at 0, the default model.
    void TileBoard::ShowHandModel(int32_t seat)
    {
        int32_t kind = 0;
        Ref<TileSeatBoard> panels = get_Table()->seatPanels;
        if (panels.Get() != nullptr && panels->seats.Get() != nullptr && seat >= 0 && seat < panels->seats->get_Length())
            if (Ref<SeatPlayer> player = panels->seats->at(seat); player.Get() != nullptr)
                kind = player->playerState;
        // Kinds above 1 have no model of their own: a playerState of 3 falls back to model 0.
        if (kind > kMaxModelKind)
            kind = 0;
        if (handModels.Get() != nullptr)
            for (int32_t i = 0; i < handModels->get_Length(); ++i)
                if (Object::op_Implicit(handModels->at(i)))
                    handModels->at(i)->set_enabled(i == kind);
    }

    // Plays a state with the rig only turned to the seat; PlayHandAt is the form that also moves
    // it. The seat must be a valid index into seatRigEuler.
    void TileBoard::PlayHand(Ref<System::String> name, int32_t seat)
    {
        ShowHandModel(seat);
        const Vector3 euler = seatRigEuler->at(seat);
        Ref<Array<TransformKeyframe>> steps = Array<TransformKeyframe>::New(1);
        steps->at(0) = TransformKeyframe{ kRigEulerStep, euler.x, euler.y, euler.z, true, false };
        handPlayer->Play(name, steps);
    }

    // The offset is added to the rig's position, so it must be a difference between two points, as
    // the Offset methods return, and not a target position.
    void TileBoard::PlayHandAt(Ref<System::String> name, int32_t seat, Vector3 offset)
    {
        ShowHandModel(seat);
        const Vector3 euler = seatRigEuler->at(seat);
        Ref<Array<TransformKeyframe>> steps = Array<TransformKeyframe>::New(2);
        steps->at(0) = TransformKeyframe{ kRigEulerStep, euler.x, euler.y, euler.z, true, false };
        steps->at(1) = TransformKeyframe{ kRigPositionAdd, offset.x, offset.y, offset.z, false, false };
        handPlayer->Play(name, steps);
    }

    // Measured from hand piece 0, so k = 0 gives a zero offset and leaves the rig where the clip
    // puts it.
    Vector3 TileBoard::OffsetInHand(int32_t seat, int32_t k)
    {
        return PositionOf(GetGroupPiece(seat, kHand, k)) - PositionOf(GetGroupPiece(seat, kHand, 0));
    }

    Vector3 TileBoard::OffsetToDrawn(int32_t seat)
    {
        return PositionOf(GetGroupPiece(seat, kDrawn, 0)) - PositionOf(GetGroupPiece(seat, kHand, 0));
    }

    // n counts from 1: with five discards, piece 4 is the target. It must be at least 1, and
    // two-player tables measure from a different piece.
    Vector3 TileBoard::OffsetToDiscard(int32_t seat, int32_t n)
    {
        const int32_t reference = SeatUtil::get_playerCount() == 2 ? kTwoPlayerDiscardReference : 0;
        return PositionOf(GetGroupPiece(seat, kDiscards, n - 1)) - PositionOf(GetGroupPiece(seat, kDiscards, reference));
    }

    // Measures from the first wall piece of the seat's own side: if a side held 34 tiles, seat 2
    // would start at piece 68.
    Vector3 TileBoard::OffsetToWall(int32_t seat)
    {
        return PositionOf(get_BreakPieces()->at(0)) - PositionOf(GetWallPiece(seat * SeatUtil::TilesPerSide()));
    }

    // The wait tests the shared AmountFormat::Busy, so this callback carries the board's own flag
    // over to it.
    void TileBoard::CopyHandBusy() { AmountFormat::Busy = handBusy; }

    TileBoard::Routine TileBoard::WhileHandBusy()
    {
        Ref<TileBoard> self(this);
        return AmountFormat::RepeatWhileBusy(System::Action<>::Bind<&TileBoard::CopyHandBusy>(self));
    }

    // throwSeat and handBusy are set before the state plays, because its events read the first and
    // clear the second; the wait would end at once if handBusy were still false.
    TileBoard::Routine TileBoard::ThrowDiceFlow(int32_t seat)
    {
        Ref<TileBoard> self(this);
        throwSeat = seat;
        handBusy = true;
        PlayHand(StateName(kStateDice), seat);
        co_yield StartCoroutine(WhileHandBusy());
    }

    TileBoard::Routine TileBoard::ReachWallFlow(int32_t seat)
    {
        Ref<TileBoard> self(this);
        handBusy = true;
        PlayBoardEffect(board_texts::kReachSound);
        PlayHandAt(StateName(kStateReach), seat, OffsetToWall(seat));
        co_yield StartCoroutine(WhileHandBusy());
    }

    // Ends when OnHandStateEnd hides heldTileB. The tile must be shown before the wait starts, or
    // the wait would already be satisfied.
    TileBoard::Routine TileBoard::HeldTileFlow(int32_t seat)
    {
        Ref<TileBoard> self(this);
        SetShown(heldTileB, true);
        heldTileB->RefreshFace(round->get_DrawnTile());
        PlayHand(StateName(kStateHeld), seat);
        co_yield StartCoroutine(AmountFormat::WaitActive(heldTileB->get_gameObject(), false));
    }

    // Differs from the base flow by a fixed rig offset, kHeldTileReach, which is the same for
    // every seat.
    TileBoard::Routine TileBoardVariant::HeldTileFlow(int32_t seat)
    {
        Ref<TileBoard> self(this);
        heldTileB->get_gameObject()->SetActive(true);
        heldTileB->RefreshFace(round->get_DrawnTile());
        PlayHandAt(StateName(kStateHeld), seat, kHeldTileReach);
        co_yield StartCoroutine(AmountFormat::WaitActive(heldTileB->get_gameObject(), false));
    }

    // drawnSeat tells the frame event which drawn piece to blank. handBusy stays set through
    // kStateDrawn and is cleared when kStateDrawnEnd is left.
    TileBoard::Routine TileBoard::DrawnTileFlow(int32_t seat)
    {
        Ref<TileBoard> self(this);
        handBusy = true;
        drawnSeat = seat;
        PlayHandAt(StateName(kStateDrawn), seat, OffsetToDrawn(seat));
        co_yield StartCoroutine(WhileHandBusy());
    }

    // k is the hand position the rig is aimed at. restoreSeat is kept for the event at frame 155,
    // which restores that seat's hand and then hides the tile this flow waits on.
    TileBoard::Routine TileBoard::ArrangeHandFlow(int32_t seat, int32_t k)
    {
        Ref<TileBoard> self(this);
        restoreSeat = seat;
        SetShown(heldTileA, true);
        PlayHandAt(StateName(kStateArrange), seat, OffsetInHand(seat, k));
        co_yield StartCoroutine(AmountFormat::WaitActive(heldTileA->get_gameObject(), false));
    }

    TileBoard::Routine TileBoard::DiscardHandFlow(int32_t seat)
    {
        Ref<TileBoard> self(this);
        SetShown(heldTileA, true);
        heldTileA->RefreshFace(round->get_ActTile());
        const int32_t variant = BaseFun::RandomRange(0, kDiscardVariants);
        // The discard must already be in tableTiles, since the count itself picks the target: the
        // last piece on the table.
        const int32_t discards = round->get_SeatTiles()->at(seat)->tableTiles->get_Count();
        PlayHandAt(StateName(kStateDiscardA + variant), seat, OffsetToDiscard(seat, discards));
        co_yield StartCoroutine(AmountFormat::WaitActive(heldTileA->get_gameObject(), false));
    }

    TileBoard::Routine TileBoard::SetAsideFlow(int32_t tile, int32_t seat)
    {
        Ref<TileBoard> self(this);
        SetShown(heldTileC, true);
        heldTileC->SetValue(tile);
        // The pivot is turned before the offset is measured, so a reference that moves with it is
        // read in its turned place. Seat 3 turns it by 270 degrees.
        asideRigPivot->get_transform()->set_localEulerAngles(Vector3(0.0f, kAsideTurnDegrees * (float)seat, 0.0f));
        const Vector3 offset = PositionOf(GetGroupPiece(seat, kSetAside, 0)) - asideRigReference->get_transform()->get_position();
        PlayHandAt(StateName(kStateAside), seat, offset);
        co_yield StartCoroutine(AmountFormat::WaitActive(heldTileC->get_gameObject(), false));
    }
}

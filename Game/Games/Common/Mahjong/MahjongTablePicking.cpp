// MahjongTable: picking the own hand's tiles by touch (mouse button 0): select, drag and
// discard, one discard per turn, echoed locally while the clock leaves time for it.
#include "Game/Games/Common/Mahjong/MahjongTable.h"

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Common/MahjongRoundState.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Physics/Physics.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Platform/ClassLibrary/Action.h"

#include <limits>

namespace game
{
    using MorvaEngine::Input;
    using MorvaEngine::Object;
    using MorvaEngine::Vector3;

    namespace
    {
        // The piece a press lands on: a live piece on the own tiles' layer, else null with
        // `missed` telling whether the press hit nothing or another layer.
        Ref<PieceView> PieceUnder(MorvaEngine::Ray ray, bool& missed)
        {
            // A miss is assumed until a tile-layer hit proves otherwise, so both early returns
            // leave `missed` true and the caller clears its selection.
            MorvaEngine::RaycastHit hit{};
            missed = true;
            if (!MorvaEngine::Physics::Raycast(ray, hit, std::numeric_limits<float>::infinity(), MorvaEngine::Physics::DefaultRaycastLayers))
                return nullptr;
            Ref<MorvaEngine::GameObject> go = hit.get_collider()->get_gameObject();
            if (go->get_layer() != MahjongTable::kPickLayer)
                return nullptr;
            // From here on a null result no longer counts as a miss: an object on the pick layer
            // without a live PieceView makes PickUpdate leave the current selection alone.
            missed = false;
            Ref<PieceView> piece = go->GetComponent<PieceView>();
            return Object::op_Implicit(piece) ? piece : Ref<PieceView>();
        }
    }

    bool MahjongTable::MovedEnough(Vector3 pointer)
    {
        // The threshold is a share of the reference screen length, so a larger kDragStartFraction
        // means a shorter pull starts the drag. With a length of 1000 and a fraction of 50, the
        // pointer must travel more than 20.
        return Vector3::Distance(pointer, pressPosition) > BaseFun::ReferenceScreenLength() / kDragStartFraction;
    }

    // Only the rise above the press point counts. A sideways or downward drag gives zero or a
    // negative difference and never discards.
    bool MahjongTable::ReleasedHighEnough(float y) { return y - pressPosition.y > BaseFun::ReferenceScreenLength() / kDragDiscardFraction; }

    bool MahjongTable::EchoEnabled()
    {
        // Without a board there is no clock to read, so the echo is off and the discard shows only
        // when the server's event is played.
        Ref<TileBoard> board = GetBoard();
        return board.Get() != nullptr && board->clockSeconds > kEchoClockSeconds;
    }

    void MahjongTable::OnSelectedValue(int32_t before, int32_t now)
    {
        (void)before;
        SetBoardHighlight(now);
    }

    void MahjongTable::SetBoardHighlight(int32_t code)
    {
        if (Ref<TileBoard> board = GetBoard(); board.Get() != nullptr)
            board->SetHighlightCode(code);
    }

    void MahjongTable::PickUpdate()
    {
        // Each link of the chain is checked before use, because the code below reads the camera
        // and the held piece without further tests.
        Ref<TableScene> scene = GetScene();
        if (!Object::op_Implicit(scene) || !Object::op_Implicit(scene->camera) || !Object::op_Implicit(scene->board) ||
            !Object::op_Implicit(scene->board->heldTileExtra))
            return;
        Ref<MorvaEngine::Camera> camera = scene->camera;
        Ref<PieceView> drag = scene->board->heldTileExtra;
        const Vector3 pointer = Input::get_mousePosition();
        if (Input::GetMouseButtonDown(kPickButton))
        {
            pickRay = camera->ScreenPointToRay(pointer);
            // A press while picking is off, for example during the deal or a move in the own hand,
            // still drops the selection but never records a pressed tile.
            if (!pickEnabled || PanelRegistry::IsPointerOverUi())
                SelectTile(nullptr);
            else
            {
                bool missed = true;
                Ref<PieceView> piece = PieceUnder(pickRay, missed);
                if (missed)
                    SelectTile(nullptr);
                else if (piece.Get() != nullptr)
                {
                    // The press only records the tile and its place. Whether it becomes a
                    // selection, a drag or a discard is decided on release.
                    pressedTile = piece;
                    pressPosition = pointer;
                }
            }
        }
        if (Input::GetMouseButton(kPickButton))
        {
            // The drag starts once per press. The held extra piece takes over the pressed tile's
            // face and follows the pointer, while `dragging` keeps this block from running again.
            if (!dragging && MovedEnough(pointer) && Object::op_Implicit(pressedTile))
            {
                drag->SetValue(pressedTile->GetValue());
                dragging = true;
            }
            if (dragging)
            {
                // The held piece is set off along the view direction and looks further along it,
                // so it keeps facing the same way relative to the camera wherever the pointer
                // goes.
                const Vector3 forward = camera->get_transform()->get_forward();
                const Vector3 point = camera->ScreenToWorldPoint(pointer) + forward;
                drag->get_transform()->set_position(point);
                drag->get_transform()->LookAt(point + forward, Vector3(0.0f, 1.0f, 0.0f));
            }
        }
        if (!Input::GetMouseButtonUp(kPickButton))
            return;
        // Position 0 is the own seat, so a discard below is possible only while the round's turn
        // is there.
        const bool myTurn = GetRoundData()->get_TurnPosition() == 0;
        if (!dragging)
        {
            // A first tap selects and a second tap on the same tile discards it. Tapping an
            // unselected tile of value 5 calls SelectTile; tapping it again on the own turn calls
            // Discard(5). Values of 0 or less are not discarded.
            if (Object::op_Implicit(pressedTile) && !Object::op_Equality(pressedTile, selectedTile))
                SelectTile(pressedTile);
            else if (Object::op_Implicit(pressedTile) && myTurn && pressedTile->GetValue() > 0)
            {
                discardTile = pressedTile;
                Discard(pressedTile->GetValue());
            }
            pressedTile = nullptr;
            return;
        }
        if (!myTurn)
            SelectTile(pressedTile);
        else if (ReleasedHighEnough(pointer.y) && Object::op_Implicit(pressedTile) && pressedTile->GetValue() > 0)
        {
            // The piece is remembered before the call, since Discard may start the local echo
            // before it returns.
            discardTile = pressedTile;
            Discard(pressedTile->GetValue());
        }
        else
            SelectTile(pressedTile);
        // Every drag ends here whatever its outcome: the held piece is emptied and the state
        // reset, so the next press starts afresh.
        drag->SetValue(PieceView::kNone);
        dragging = false;
        pressedTile = nullptr;
    }

    void MahjongTable::SelectTile(Ref<PieceView> tile)
    {
        // Selecting the same tile again changes nothing, so the callback is not bound twice and
        // the board is not told again.
        if (Object::op_Equality(tile, selectedTile))
            return;
        // The old tile must lose its callback before `selectedTile` is overwritten, or a later
        // change of its face would still move the highlight.
        if (Object::op_Implicit(selectedTile))
            selectedTile->onValueChanged = nullptr;
        selectedTile = tile;
        Ref<TileBoard> board = GetBoard();
        if (board.Get() != nullptr)
            board->SelectHandTile(tile);
        if (Object::op_Implicit(tile))
        {
            // A selected tile that changes its face moves the table's highlight with it.
            tile->onValueChanged = PieceView::ValueChanged::Bind<&MahjongTable::OnSelectedValue>(Ref<MahjongTable>(this));
        }
        SetBoardHighlight(Object::op_Implicit(tile) ? tile->GetValue() : kNoTile);
        // The raised and lowered tiles moved: switched-on hint markers follow them.
        if (Ref<TableUiHub> hud = GetHud(); Object::op_Implicit(hud) && Object::op_Implicit(hud->actionPanel) && hud->actionPanel->get_HintsShown())
            ShowHintMarkers(true);
    }

    void MahjongTable::Discard(int32_t tile)
    {
        // Both the rule check for this tile and the general permission must hold; otherwise
        // nothing is sent and no state changes.
        if (!CanDiscard((int8_t)tile) || !discardAllowed)
            return;
        // A turn event skips the one-discard check below and also gets no local echo.
        const bool turnEvent = CodeIs(GetRoundData()->get_Codes(), 0, kEventStage);
        if (!turnEvent && discardSent)
            return;
        // PlayDraw reads this flag after its animation, so a discard made during the draw keeps
        // the marks from being refreshed afterwards.
        drawShown = false;
        if (Ref<TableUiHub> hud = GetHud(); Object::op_Implicit(hud) && Object::op_Implicit(hud->actionPanel))
            hud->actionPanel->HideOptions();
        Ref<Array<int32_t>> action = Array<int32_t>::New(4);
        action->at(0) = kDiscardAction;
        action->at(1) = SeatUtil::ScaleForMode(viewSeat);
        action->at(2) = tile;
        action->at(3) = 0;  // the action panel's declaration switch: the variants' panels set it
        SendAction(action);
        // The flag blocks a second send until PlayDiscard handles the server's discard event for
        // position 0 and clears it.
        discardSent = true;
        if (EchoEnabled() && !turnEvent)
        {
            // The pending flag is set before the echo starts. PlayDiscard sees it when the
            // server's own-seat event arrives and returns early, so the same discard is not played
            // twice.
            echoPending = true;
            EchoLocalDiscard(action);
        }
    }
}

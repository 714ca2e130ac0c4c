/*
 * Keeps the mahjong table's pieces in step with the round's tile records. Each seat has a
 * PieceGroupSet, reached through get_Seats, whose groups hold the pieces on show, while the shared
 * round object holds the codes. Binding hands the round's seat records to the sets, refreshing
 * passes the records to them again with an argument, and restoring puts groups back in place
 * without reading the round. Wall access turns one running index into a seat and a place on that
 * seat's side. The layout methods move, tilt and hide whole groups, and the registration blocks at
 * the end list the members by name.
 */
#include "Game/Games/Common/Mahjong/TileBoard.h"

#include "Game/Common/GameText.h"
#include "Game/Common/MeldGroup.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/Tween.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/BoardTexts.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/CameraRig.h"
#include "Game/Games/Common/Mahjong/MahjongTable.h"
#include "Game/Common/SeatUtil.h"
#include "Game/UI/AnimatorHelpers.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Particles/ParticleSystem.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    using MorvaEngine::Vector3;

    namespace
    {
        // The remainder taken non-negative.
        int32_t Wrap(int32_t value, int32_t count) { return ((value % count) + count) % count; }

        // Euler angles in degrees, one row per die face index counted from 0. The constructor
        // copies kDieFaces rows, so that constant must not exceed the six rows here. Index 1, for
        // example, becomes Vector3(270, 0, 0), and index 5 is the unrotated die.
        constexpr float kDieFaceEuler[6][3] = { { 180, 0, 0 }, { 270, 0, 0 }, { 0, 0, 270 }, { 0, 0, 90 }, { 90, 0, 0 }, { 0, 0, 0 } };
    }

    // Sets up the state that needs neither the scene nor the seat groups. The scene reference,
    // seatAnchors and meldPositionsAlt are not created here, so methods that use them depend on
    // their being assigned first or test for null.
    TileBoard::TileBoard()
    {
        // One place per seat. The alternative style's array gets no such default, which is why
        // ApplyLayout tests its chosen array for null.
        meldPositions = Array<Vector3>::New(kSeatCount);
        round = New<MahjongRoundState>();
        spawned = New<GameObjectList>();
        // -1 lies outside the seat indexes, so no seat is the actor until set_ActorSeat is called.
        actorSeat = -1;
        clockVisible = true;
        clockWarnArmed = true;
        // slotPrefabs and slotKinds are parallel arrays indexed by group number, both sized by the
        // groups per seat. board_texts::kSlotKinds must have at least that many entries, since the
        // loop below reads one for each.
        slotPrefabs = Array<Ref<MorvaEngine::GameObject>>::New(SeatUtil::get_groupsPerSeat());
        slotKinds = Array<Ref<System::String>>::New(SeatUtil::get_groupsPerSeat());
        for (int32_t i = 0; i < slotKinds->get_Length(); ++i)
            slotKinds->at(i) = Text(board_texts::kSlotKinds[i]);
        highlightCode = kNoHighlight;
        dieFaceEuler = Array<Vector3>::New(kDieFaces);
        for (int32_t i = 0; i < kDieFaces; ++i)
            dieFaceEuler->at(i) = Vector3(kDieFaceEuler[i][0], kDieFaceEuler[i][1], kDieFaceEuler[i][2]);
        // The two names are hashed once here, so later comparisons can use integers instead of
        // strings.
        effectEndA = MorvaEngine::Animator::StringToHash(Text(board_texts::kEffectEndA));
        effectEndB = MorvaEngine::Animator::StringToHash(Text(board_texts::kEffectEndB));
        textureProperty = Text(board_texts::kTextureProperty);
        // Only the slots are allocated; each one stays null until an effect is stored in it.
        effects = Array<Ref<BoardEffect>>::New(kEffectCount);
    }

    // [SECTION] Engine hooks

    void TileBoard::Start()
    {
        RegisterHandStates();
        SaveBreakMarkerPose();
        ResetClockTextures();
        // Runs as a coroutine, so Start returns without waiting for the preload to finish. Code
        // that reads the effects array must allow for slots that are still empty.
        StartCoroutine(PreloadEffects());
    }

    void TileBoard::Update()
    {
        // The clock and both effects are polled once per frame, so an effect that has ended is
        // hidden by the next Update at the earliest.
        ClockTick();
        HideEffectAWhenDone();
        HideEffectBWhenDone();
    }


    // [SECTION] Seats and table

    Ref<MahjongTable> TileBoard::get_Table() { return scene->table; }

    // Creates the sets on first use, so callers need no set-up order and should come through here
    // instead of reading seatSets, which may still be null.
    Ref<Array<Ref<PieceGroupSet>>> TileBoard::get_Seats()
    {
        if (seatSets.Get() == nullptr)
        {
            // All seats are filled before the array is returned, so no caller sees a null set for
            // a valid seat.
            seatSets = Array<Ref<PieceGroupSet>>::New(kSeatCount);
            for (int32_t i = 0; i < kSeatCount; ++i)
                seatSets->at(i) = New<PieceGroupSet>();
        }
        return seatSets;
    }

    void TileBoard::set_ActorSeat(int32_t position)
    {
        if (actorSeat != position)
            actorSeat = position;
    }

    // Takes the seat first and the group second, and checks neither index. The result may be a
    // group that no longer exists, so callers that can meet one test it with op_Implicit before
    // use.
    Ref<PieceGroup> TileBoard::GroupAt(int32_t seat, int32_t group) { return get_Seats()->at(seat)->groups->at(group); }

    // [SECTION] Binding, refreshing and restoring

    void TileBoard::BindSeatRecords()
    {
        // The loop stops at the shorter of the seat count and the record count, so a round with
        // fewer records leaves the remaining seats as they were.
        Ref<Array<Ref<SeatTiles>>> records = round->get_SeatTiles();
        for (int32_t i = 0; i < kSeatCount && i < records->get_Length(); ++i)
            get_Seats()->at(i)->ForEachA(records->at(i));
    }

    // Binds the meld records of one seat, or of every seat when seat is -1. Unlike BindSeatRecords
    // it does not check the record count, so the round must have a record for each seat bound.
    void TileBoard::BindMeldGroups(int32_t seat)
    {
        Ref<Array<Ref<SeatTiles>>> records = round->get_SeatTiles();
        for (int32_t i = 0; i < kSeatCount; ++i)
        {
            if (seat != -1 && seat != i)
                continue;
            // The cast gives null for a group that is not a MeldGroup, and such a seat is passed
            // over.
            Ref<MeldGroup> melds = As<MeldGroup>(GroupAt(i, kMelds));
            if (melds.Get() != nullptr)
                melds->Bind(records->at(i)->melds);
        }
    }

    void TileBoard::BindSeats()
    {
        BindSeatRecords();
        BindMeldGroups(-1);
        // get_Table goes through scene, so the scene must be assigned before BindSeats is called.
        TintWildForKind(get_Table()->GetGameKind(), round->get_WildTiles());
    }

    void TileBoard::RefreshAll(int32_t argument)
    {
        Ref<Array<Ref<SeatTiles>>> records = round->get_SeatTiles();
        for (int32_t i = 0; i < kSeatCount && i < records->get_Length(); ++i)
            get_Seats()->at(i)->ForEachB(records->at(i), argument);
    }

    // The argument comes before the seat. Both are int32_t, so swapped values still compile and
    // would refresh the wrong seat. The seat index is not checked, unlike the loop bound in
    // RefreshAll.
    void TileBoard::RefreshSeat(int32_t argument, int32_t seat) { get_Seats()->at(seat)->ForEachB(round->get_SeatTiles()->at(seat), argument); }

    // The group comes before the seat here, the reverse of GroupAt. The wider restore methods all
    // end in this call.
    void TileBoard::RestoreGroup(int32_t group, int32_t seat) { get_Seats()->at(seat)->RestorePositions(group); }

    void TileBoard::RestoreSeatGroups(int32_t seat)
    {
        for (int32_t group = 0; group < SeatUtil::get_groupsPerSeat(); ++group)
            RestoreGroup(group, seat);
    }

    void TileBoard::RestoreGroupAllSeats(int32_t group)
    {
        for (int32_t seat = 0; seat < kSeatCount; ++seat)
            RestoreGroup(group, seat);
    }

    void TileBoard::RestoreAllGroups()
    {
        for (int32_t seat = 0; seat < kSeatCount; ++seat)
            RestoreSeatGroups(seat);
    }

    // Blanks the pieces on show but leaves the round's records alone, so the codes are still there
    // for a later refresh. Groups that do not exist are skipped.
    void TileBoard::ClearAllValues()
    {
        for (Ref<PieceGroupSet> set : *get_Seats())
            for (Ref<PieceGroup> group : *set->groups)
                if (MorvaEngine::Object::op_Implicit(group))
                    for (Ref<PieceView> piece : *group->pieces)
                        piece->SetValue(PieceView::kNone);
    }

    // Destroys each group's game object but leaves the references in the sets. Code that walks the
    // groups afterwards needs the same op_Implicit test as here.
    void TileBoard::DestroyAllGroups()
    {
        for (Ref<PieceGroupSet> set : *get_Seats())
            for (Ref<PieceGroup> group : *set->groups)
                if (MorvaEngine::Object::op_Implicit(group))
                    MorvaEngine::Object::Destroy(group->get_gameObject());
    }

    // Blanks only the hand group of each seat. There is no existence test, so every seat's hand
    // group must be present.
    void TileBoard::ClearHands()
    {
        for (int32_t seat = 0; seat < kSeatCount; ++seat)
            for (Ref<PieceView> piece : *GroupAt(seat, kHand)->pieces)
                piece->SetValue(PieceView::kNone);
    }

    Ref<PieceView> TileBoard::GetGroupPiece(int32_t seat, int32_t group, int32_t k) { return GroupAt(seat, group)->pieces->get_Item(k); }

    // [SECTION] The wall

    Ref<PieceView> TileBoard::GetWallPiece(int32_t w)
    {
        // With 136 wall tiles and 34 a side, w = -1 becomes 135, which is side 135 / 34 = 3 and
        // piece 135 - 102 = 33, the last of the wall. An index past the end wraps in the same way:
        // 136 is piece 0 of side 0.
        const int32_t count = SeatUtil::get_wallTileCount();
        const int32_t perSide = SeatUtil::TilesPerSide();
        if (w < 0)
            w += count;
        return GroupAt(Wrap(w, count) / perSide, kWall)->pieces->get_Item(Wrap(w, perSide));
    }

    int32_t TileBoard::GetWallCode(int32_t w)
    {
        // The place within the side is wrapped from w itself, not from the index already wrapped
        // to the wall. This matches GetWallPiece as long as the wall count is a multiple of the
        // tiles per side.
        const int32_t perSide = SeatUtil::TilesPerSide();
        const int32_t side = Wrap(w, SeatUtil::get_wallTileCount()) / perSide;
        // The cast to uint8_t undoes the signed storage, so the answer is always 0 to 255: a
        // stored -56 is read as 200.
        return static_cast<uint8_t>(round->get_SeatTiles()->at(side)->wallSegment->at(Wrap(w, perSide)));
    }

    void TileBoard::SetWallCode(int32_t w, int32_t code)
    {
        const int32_t perSide = SeatUtil::TilesPerSide();
        const int32_t side = Wrap(w, SeatUtil::get_wallTileCount()) / perSide;
        // Changes the record only; the wall piece on show keeps its value until it is refreshed or
        // set. Just the low eight bits survive, so codes must fit in 0 to 255 to be read back
        // unchanged.
        round->get_SeatTiles()->at(side)->wallSegment->at(Wrap(w, perSide)) = static_cast<int8_t>(code);
    }

    // [SECTION] Layout and laying down

    void TileBoard::ApplyLayout(bool alt)
    {
        // The alternative style hides every wall and uses its own meld places; the normal style
        // reverses both. Positions and scales are set as absolute values, so switching repeatedly
        // does not accumulate.
        for (int32_t i = 0; i < kSeatCount; ++i)
        {
            Ref<PieceGroup> wall = GroupAt(i, kWall);
            if (MorvaEngine::Object::op_Implicit(wall))
                wall->get_gameObject()->SetActive(!alt);
            // A style the scene gives no meld places for leaves the melds where the scene put them.
            Ref<PieceGroup> melds = GroupAt(i, kMelds);
            // The chosen array may be null or shorter than the seat count, and both cases are
            // tested before a place is read.
            Ref<Array<Vector3>> places = alt ? meldPositionsAlt : meldPositions;
            if (MorvaEngine::Object::op_Implicit(melds) && places.Get() != nullptr && i < places->get_Length())
                melds->get_transform()->set_localPosition(places->at(i));
        }
        // Only the opposite seat's melds are scaled, and only in depth. The alternative style must
        // write 1 explicitly, or the depth from the normal style would remain.
        Ref<PieceGroup> opposite = GroupAt(kOppositeSeat, kMelds);
        if (MorvaEngine::Object::op_Implicit(opposite))
            opposite->get_transform()->set_localScale(alt ? Vector3(1.0f, 1.0f, 1.0f) : Vector3(1.0f, 1.0f, kOppositeMeldDepth));
    }

    void TileBoard::SetSeatLaidDown(int32_t seat, bool down)
    {
        Ref<PieceGroupSet> set = get_Seats()->at(seat);
        // A repeated call is ignored in normal play, but during playback the tilt is applied again
        // even when the flag already matches.
        if (set->tilted == down && !ResumeState::get_Instance()->isPlayback)
            return;
        set->SetTilted(down);
    }

    void TileBoard::SetSeatLaidDownShifted(int32_t seat, bool down)
    {
        Ref<PieceGroupSet> set = get_Seats()->at(seat);
        // This guard has no playback exception because the shift and turn below are relative: a
        // second pass would move and turn the groups further. A seat laid down here should also be
        // raised here, since SetSeatLaidDown uses the same flag but neither shifts nor turns.
        if (set->tilted == down)
            return;
        Ref<MorvaEngine::Transform> hand = set->groups->at(kHand)->get_transform();
        // Read before SetTilted, so the tilt change made in this call cannot alter the direction
        // of the shift. The direction comes from the drawn group although it is the hand that
        // moves.
        const Vector3 forward = set->groups->at(kDrawn)->get_transform()->get_forward();
        if (down)
        {
            // Laying down shifts the hand against that direction and then tilts; raising takes the
            // tilt off first and then shifts along it.
            hand->set_position(hand->get_position() + forward * -kLaidDownShift);
            set->SetTilted(true);
        }
        else
        {
            set->SetTilted(false);
            hand->set_position(hand->get_position() + forward * kLaidDownShift);
        }
        Ref<MorvaEngine::Transform> root = seatAnchors->at(seat)->root;
        const float degrees = down ? -kShiftedTurnDegrees : kShiftedTurnDegrees;
        // Turns the wall and hand groups about the seat root's up axis, so they swing around the
        // seat and not around their own centres. The sign of degrees reverses between laying down
        // and raising.
        for (int32_t group : { kWall, kHand })
            set->groups->at(group)->get_transform()->RotateAround(root->get_position(), root->get_up(), degrees);
    }

    // Slides seat 0's hand and drawn groups by the same distance with opposite signs. If the
    // distance came to 1.5, the hand would move by 1.5 and the drawn group by -1.5.
    void TileBoard::ShiftHand()
    {
        if (handShifted)
            return;
        // Set before the tweens start, so a second call while they are still running cannot add
        // another relative move.
        handShifted = true;
        const float amount = kShiftTileWidths * SeatUtil::get_tileWidth();
        for (int32_t group : { kHand, kDrawn })
        {
            // A flat list of three name and value pairs, names at even places and values at odd
            // ones. The numbers and the enum are boxed because the array holds objects.
            Ref<Array<Ref<System::Object>>> pairs = Array<Ref<System::Object>>::New(6);
            pairs->at(0) = Text(Tween::kX);
            pairs->at(1) = Box(group == kHand ? amount : -amount);
            pairs->at(2) = Text(Tween::kSpace);
            // The move is measured along each group's own x axis, so it follows the way the group
            // is turned on the table.
            pairs->at(3) = Box(MorvaEngine::Space::Self);
            pairs->at(4) = Text(Tween::kTime);
            pairs->at(5) = Box(kShiftTime);
            Tween::MoveBy(GroupAt(0, group)->get_gameObject(), Tween::Hash(pairs));
        }
    }
}

// The macros take members by their C++ names, so a member renamed in the class must be renamed
// here too. The same holds for the blocks below.
QUORAX_REGISTER(game::DigitSet, game::kGameImage)
{
    QUORAX_FIELD(digits);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::SeatAnchor, game::kGameImage)
{
    // The root registered next to this is the pivot that SetSeatLaidDownShifted turns a seat's
    // groups around.
    QUORAX_FIELD(slotAnchors);
    QUORAX_FIELD(root);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::TileBoard, game::kGameImage)
{
    QUORAX_FIELD(scene);
    // Null until get_Seats is first called.
    QUORAX_FIELD(seatSets);
    QUORAX_FIELD(meldPositions);
    QUORAX_FIELD(meldPositionsAlt);
    // Once true, it makes every further ShiftHand call do nothing.
    QUORAX_FIELD(handShifted);
    QUORAX_FIELD(round);
    QUORAX_FIELD(markerPrefab);
    QUORAX_FIELD(spawned);
    QUORAX_FIELD(dealerTile);
    QUORAX_FIELD(ownTileMaterial);
    QUORAX_FIELD(actorSeat);
    QUORAX_FIELD(lightNormal);
    QUORAX_FIELD(lightLit);
    QUORAX_FIELD(directionLights);
    QUORAX_FIELD(clockDigits);
    QUORAX_FIELD(clockMaterials);
    QUORAX_FIELD(clockObject);
    QUORAX_FIELD(clockRenderers);
    QUORAX_FIELD(clockTickTime);
    QUORAX_FIELD(clockSeconds);
    QUORAX_FIELD(claimSeconds);
    QUORAX_FIELD(clockVisible);
    QUORAX_FIELD(clockWarnArmed);
    QUORAX_FIELD(onClockWarning);
    QUORAX_FIELD(seatMarkers);
    QUORAX_FIELD(seatMarkerMaterials);
    QUORAX_FIELD(built);
    // Must hold an anchor with a root for each seat passed to SetSeatLaidDownShifted, which reads
    // it unchecked.
    QUORAX_FIELD(seatAnchors);
    QUORAX_FIELD(slotPrefabs);
    QUORAX_FIELD(slotKinds);
    QUORAX_FIELD(breakPieces);
    QUORAX_FIELD(highlightColor);
    QUORAX_FIELD(highlightCode);
    QUORAX_FIELD(wildColor);
    QUORAX_FIELD(pointer);
    QUORAX_FIELD(dice);
    QUORAX_FIELD(throwSeat);
    QUORAX_FIELD(dieFaceEuler);
    QUORAX_FIELD(diceRolling);
    QUORAX_FIELD(drawnSeat);
    QUORAX_FIELD(wallLifters);
    QUORAX_FIELD(effectAnimA);
    QUORAX_FIELD(effectAnimB);
    QUORAX_FIELD(effectEndA);
    QUORAX_FIELD(effectEndB);
    QUORAX_FIELD(counterValue);
    QUORAX_FIELD(counterMaterials);
    QUORAX_FIELD(counterDigits);
    QUORAX_FIELD(extraRenderers);
    QUORAX_FIELD(textureProperty);
    QUORAX_FIELD(breakMarker);
    QUORAX_FIELD(breakMarkerRestPosition);
    QUORAX_FIELD(breakMarkerRestRotation);
    QUORAX_FIELD(effectParent);
    QUORAX_FIELD(effectPrefab);
    QUORAX_FIELD(effects);
    QUORAX_FIELD(handPlayer);
    QUORAX_FIELD(heldTileA);
    QUORAX_FIELD(heldTileExtra);
    QUORAX_FIELD(heldTileB);
    QUORAX_FIELD(heldTileC);
    QUORAX_FIELD(asideRigPivot);
    QUORAX_FIELD(asideRigReference);
    QUORAX_FIELD(seatRigEuler);
    QUORAX_FIELD(handModels);
    QUORAX_FIELD(handBusy);
    QUORAX_FIELD(throwEffects);
    QUORAX_FIELD(restoreSeat);
    QUORAX_FIELD(label);
    QUORAX_FIELD(labelText);
    QUORAX_FIELD(tableRenderers);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
    QUORAX_METHOD(OnBoardIdle);
    QUORAX_METHOD(get_Table);
    QUORAX_METHOD(get_Seats);
    QUORAX_METHOD(set_Seats);
    QUORAX_METHOD(get_ActorSeat);
    QUORAX_METHOD(set_ActorSeat);
    QUORAX_METHOD(BindSeatRecords);
    QUORAX_METHOD(BindMeldGroups);
    QUORAX_METHOD(BindSeats);
    QUORAX_METHOD(RefreshAll);
    QUORAX_METHOD(RefreshSeat);
    QUORAX_METHOD(RestoreGroup);
    QUORAX_METHOD(RestoreSeatGroups);
    QUORAX_METHOD(RestoreGroupAllSeats);
    QUORAX_METHOD(RestoreAllGroups);
    QUORAX_METHOD(ClearAllValues);
    QUORAX_METHOD(DestroyAllGroups);
    QUORAX_METHOD(ClearHands);
    QUORAX_METHOD(GetGroupPiece);
    QUORAX_METHOD(GetGroupPieceAlt);
    QUORAX_METHOD(GetWallPiece);
    QUORAX_METHOD(GetWallCode);
    QUORAX_METHOD(SetWallCode);
    QUORAX_METHOD(ApplyLayout);
    QUORAX_METHOD(SetSeatLaidDown);
    QUORAX_METHOD(SetSeatLaidDownShifted);
    QUORAX_METHOD(ShiftHand);
    QUORAX_METHOD(LoadSlotPrefab);
    QUORAX_METHOD(LoadSlot);
    QUORAX_METHOD(LoadAllSlots);
    QUORAX_METHOD(LoadHandSlot);
    QUORAX_METHOD(LoadWallSlot);
    QUORAX_METHOD(LoadDiscardSlot);
    QUORAX_METHOD(LoadRowSlot);
    QUORAX_METHOD(LoadMeldSlot);
    QUORAX_METHOD(LoadSetAsideSlot);
    QUORAX_METHOD(LoadDrawnSlot);
    QUORAX_METHOD(CloneUnder);
    QUORAX_METHOD(SetLayerDeep);
    QUORAX_METHOD(EnableCollidersDeep);
    QUORAX_METHOD(PreloadSlots);
    QUORAX_METHOD(BuildFlow);
    QUORAX_METHOD(MarkPositivePieces);
    QUORAX_METHOD(ClearSpawned);
    QUORAX_METHOD(SetCounter);
    QUORAX_METHOD(StartClock);
    QUORAX_METHOD(ClockTick);
    QUORAX_METHOD(LightSeat);
    QUORAX_METHOD(PointAt);
    QUORAX_METHOD(PlaceBreakMarker);
    QUORAX_METHOD(PreloadEffects);
    QUORAX_METHOD(CreateEffect);
    QUORAX_METHOD(ReleaseEffects);
    QUORAX_METHOD(ReleaseStaleEffects);
    QUORAX_METHOD(ClaimEffect);
    QUORAX_METHOD(MarkWildTiles);
    QUORAX_METHOD(MarkDiscardTile);
    QUORAX_METHOD(DealOrDraw);
    QUORAX_METHOD(DealFlow);
    QUORAX_METHOD(DrawFlow);
    QUORAX_METHOD(RevealBreak);
    QUORAX_METHOD(RevealIndicator);
    QUORAX_METHOD(SinkAndRaiseWalls);
    QUORAX_METHOD(get_BreakPieces);
    QUORAX_METHOD(ClearBreakPieces);
    QUORAX_METHOD(ShowBreakTiles);
    QUORAX_METHOD(RollDice);
    QUORAX_METHOD(ClearDiceRolling);
    QUORAX_METHOD(RegisterHandStates);
    QUORAX_METHOD(OnHandStateBegin);
    QUORAX_METHOD(OnHandStateEvent);
    QUORAX_METHOD(OnHandStateEnd);
    QUORAX_METHOD(ShowHandModel);
    QUORAX_METHOD(ThrowDiceFlow);
    QUORAX_METHOD(ReachWallFlow);
    QUORAX_METHOD(HeldTileFlow);
    QUORAX_METHOD(DrawnTileFlow);
    QUORAX_METHOD(ArrangeHandFlow);
    QUORAX_METHOD(DiscardHandFlow);
    QUORAX_METHOD(SetAsideFlow);
}

QUORAX_REGISTER(game::DiePath, game::kGameImage)
{
    QUORAX_FIELD(path);
    QUORAX_CONSTRUCTOR();
}

// Adds no fields or methods of its own to the registration, only a constructor.
QUORAX_REGISTER(game::TileBoardVariant, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::TableScene, game::kGameImage)
{
    // The board reaches its table through this field, by way of its own scene reference.
    QUORAX_FIELD(table);
    QUORAX_FIELD(cameraRig);
    QUORAX_FIELD(board);
    QUORAX_FIELD(camera);
    QUORAX_FIELD(colors);
    QUORAX_FIELD(material);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Init);
}

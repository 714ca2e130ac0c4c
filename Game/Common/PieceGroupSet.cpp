/*
 * Passes one seat's calls on to its piece groups, slot by slot, skipping null slots. The
 * constructor only sizes the slot array, so other code must fill it before a call reaches a piece.
 * Tilting touches just the hand and the drawn tile, and relies on rest positions that the groups
 * saved earlier.
 */
#include "Game/Common/PieceGroupSet.h"

#include "Game/Common/GameText.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Common/SeatUtil.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    PieceGroupSet::PieceGroupSet() { groups = Array<Ref<PieceGroup>>::New(SeatUtil::get_groupsPerSeat()); }

    void PieceGroupSet::ForEachA(Ref<System::Object> record)
    {
        for (Ref<PieceGroup> group : *groups)
            if (group.Get() != nullptr)
                group->SetPieces(record);
    }

    void PieceGroupSet::ForEachB(Ref<System::Object> record, int32_t argument)
    {
        if (groups.Get() == nullptr)
            return LevelLog::Error(Text(kNoGroupsLog));
        for (Ref<PieceGroup> group : *groups)
            if (group.Get() != nullptr)
                group->Refresh(record, argument);
    }

    void PieceGroupSet::ForEachC(int32_t seat)
    {
        for (Ref<PieceGroup> group : *groups)
        {
            if (group.Get() != nullptr)
                group->Init(seat);
            tilted = false;
        }
    }

    void PieceGroupSet::ResetAll()
    {
        for (Ref<PieceGroup> group : *groups)
            if (group.Get() != nullptr)
                group->ResetAll();
    }

    void PieceGroupSet::SetTilted(bool down)
    {
        tilted = down;
        // The turn is relative: 90 lays the pieces down and -90 takes that same turn back.
        const float degrees = down ? (float)kTiltDegrees : (float)-kTiltDegrees;
        for (int32_t index : { kHandGroup, kDrawnGroup })
        {
            // A set of six or fewer slots has no index 6, so the length test must come before the
            // read.
            if (index >= groups->get_Length() || !MorvaEngine::Object::op_Implicit(groups->at(index)))
                continue;
            // Tipping pivots on a bottom edge, which also shifts the piece, so laying down starts
            // from the rest positions.
            if (down)
                RestorePositions(index);
            groups->at(index)->TipAllOrSet(false, true, degrees);
        }
    }

    void PieceGroupSet::RestorePositions(int32_t group)
    {
        // Rotation and scale stay as they are; ResetAll restores the whole pose.
        for (Ref<PieceView> piece : *groups->at(group)->pieces)
            piece->get_transform()->set_localPosition(piece->restPosition);
    }
}

QUORAX_REGISTER(game::PieceGroupSet, game::kGameImage)
{
    QUORAX_FIELD(relativeSeat);
    QUORAX_FIELD(tilted);
    QUORAX_FIELD(groups);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ForEachA);
    QUORAX_METHOD(ForEachB);
    QUORAX_METHOD(ForEachC);
    QUORAX_METHOD(ResetAll);
    QUORAX_METHOD(SetTilted);
    QUORAX_METHOD(RestorePositions);
}

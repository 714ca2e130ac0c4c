// [SECTION] The room queries over a room record and the round list's rows. Member slots are
// read as the table games expect them: every slot holds a member (an empty seat has a user
// id of 0 or less); only the in-room test and the member count skip absent slots.

#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/AvatarCache.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    // Only types 1001 and 1005 are named by kind: with 1001, kind 2 gives "Classic, two decks" and
    // a kind other than 1 or 2 gives plain "Classic". For the other types kind is ignored.
    Ref<String> SessionController::GameVariantName(int32_t kind, int32_t gameType)
    {
        if (gameType == -1)
            gameType = CurrentGameType();
        if (gameType == 1001)
            return kind == 2 ? QUORAX_STR("Classic, two decks") : kind == 1 ? QUORAX_STR("Classic, one deck") : QUORAX_STR("Classic");
        if (gameType == 1005)
            return kind == 2 ? QUORAX_STR("Quick, high stakes") : kind == 1 ? QUORAX_STR("Quick, low stakes") : QUORAX_STR("Quick");
        return GameName(gameType);
    }

    // A miss is logged and gives 0, the same result as a match in slot 0, so the return value
    // alone does not tell the two apart.
    int32_t SessionController::IndexOfMember(int32_t userId, RoomRef room)
    {
        for (int32_t i = 0; i < room->Members->get_Length(); ++i)
            if (room->Members->at(i)->UserId == userId)
                return i;
        LevelLog::Error(String::Concat(QUORAX_STR("No member slot holds user "), System::ToString(userId)));
        return 0;
    }

    // Compares two states of a room slot by slot and gives the first slot that was empty and is
    // now taken: user ids {7, 0, 0} then {7, 0, 9} give 2. One user replacing another in a slot
    // does not count, since the earlier id must be 0 or less.
    int32_t SessionController::FindNewMember(RoomRef previous, RoomRef current)
    {
        // -1 is kept for an earlier room that fails the in-room test; a comparison that finds
        // nothing gives 0.
        if (!IsUserInRoom(previous))
            return -1;
        // The bound comes from current, so previous must have at least as many slots.
        for (int32_t i = 0; i < current->Members->get_Length(); ++i)
            if (previous->Members->at(i)->UserId <= 0 && current->Members->at(i)->UserId > 0)
                return i;
        LevelLog::Error(QUORAX_STR("No new member was found."));
        return 0;
    }

    // Only the length of the seat array is tested, not index, which must be a valid member slot.
    int32_t SessionController::MemberSeat(int32_t index, RoomRef room)
    {
        const int32_t members = room->Members->get_Length();
        // A missing seat array counts as length 0, so it ends in the same log line and -1 as one
        // that is too short, such as 3 seats for 4 members.
        const int32_t seats = room->MemberSeats.Get() != nullptr ? room->MemberSeats->get_Length() : 0;
        if (members > 0 && seats >= members)
            return room->MemberSeats->at(index);
        LevelLog::Error(String::Concat(QUORAX_STR("Member seats do not cover the members: "), System::ToString(members),
                                       QUORAX_STR(" members, seats "), System::ToString(seats)));
        return -1;
    }

    // Out of range gives the empty string, where MemberNameAtSeat gives null.
    Ref<String> SessionController::MemberNameAt(int32_t index, RoomRef room)
    {
        if (index >= 0 && index < room->Members->get_Length())
            return room->Members->at(index)->Name;
        return String::Empty();
    }

    // Finds the slot whose MemberSeats entry is the seat, then gives that slot's name: with
    // MemberSeats {2, 0, 1}, seat 2 is slot 0. Null covers a failed in-room test, a seat out of
    // range and a seat nobody holds; only the range case is logged here.
    Ref<String> SessionController::MemberNameAtSeat(int32_t seat)
    {
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        if (!IsUserInRoom(room))
            return Ref<String>();
        const int32_t count = room->Members->get_Length();
        if (seat < 0 || seat >= count)
        {
            LevelLog::Error(String::Concat(QUORAX_STR("No member at seat "), System::ToString(seat)));
            return Ref<String>();
        }
        for (int32_t i = 0; i < count; ++i)
            if (room->MemberSeats->at(i) == seat)
                return room->Members->at(i)->Name;
        return Ref<String>();
    }

    // index is a member slot, not a seat, and is used as given, so the caller keeps it in range.
    Ref<String> SessionController::ResumeMemberName(int32_t index)
    {
        return ResumeState::get_Instance()->GetRoomRecord()->Members->at(index)->Name;
    }

    Ref<String> SessionController::ResumeRoundMemberName(int32_t index)
    {
        Ref<ResumeState> resume = ResumeState::get_Instance();
        Ref<RoomInfo> room = resume->GetRoomRecord();
        // dealIndex must be a valid position in Rounds, since the round is fetched before index is
        // tested.
        Ref<RoundRecord> round = room->Rounds->get_Item(resume->dealIndex);
        if (index < 0 || round->Seats->get_Length() <= index)
            return Ref<String>();
        LevelLog::Info(String::Concat(QUORAX_STR("Resume round names, member seats missing: "), System::ToString(room->MemberSeats.Get() == nullptr)));
        for (int32_t j = 0; j < round->Seats->get_Length(); ++j)
            if (round->Seats->at(j) == index)
                return room->Members->at(index)->Name;
        return Ref<String>();
    }

    // Scores are ordered by member slot, so the seat is turned into a slot first. With MemberSeats
    // {2, 0, 1}, seat 0 is slot 1, and rounds of {5, -3, -2} and {1, 4, -5} give -3 + 4 = 1.
    int32_t SessionController::TotalForSeat(int32_t seat)
    {
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        if (seat < 0 || seat >= room->Members->get_Length())
            return -1;
        // Returning before MemberSeats is read lets a room without rounds give 0 with no need of
        // the seat array.
        if (room->Rounds->get_Count() == 0)
            return 0;
        const int32_t slot = IndexOf(room->MemberSeats, seat);
        if (slot < 0)
            return -1;
        int32_t total = 0;
        for (int32_t r = 0; r < room->Rounds->get_Count(); ++r)
            total += room->Rounds->get_Item(r)->Scores->at(slot);
        return total;
    }

    // index is a member slot. At least one round must exist, since an empty list would be asked
    // for item -1.
    int32_t SessionController::LastRoundScore(int32_t index)
    {
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        return room->Rounds->get_Item(room->Rounds->get_Count() - 1)->Scores->at(index);
    }

    // A null room means the current one; with neither, the old totals stay. The result goes to the
    // session's MemberTotals whichever room was passed.
    void SessionController::RecomputeTotals(RoomRef room)
    {
        Ref<RoomSession> session = RoomSession::get_Instance();
        if (room.Get() == nullptr)
            room = session->CurrentRoom;
        if (room.Get() == nullptr)
            return;
        const int32_t count = room->Members->get_Length();
        if (session->MemberTotals.Get() == nullptr || session->MemberTotals->get_Length() != count)
            session->MemberTotals = Array<int32_t>::New(count);
        Ref<Array<int32_t>> totals = session->MemberTotals;
        // An array of the right length is reused and still holds the last totals; without this
        // clearing a second call would add the same rounds again.
        for (int32_t j = 0; j < count; ++j)
            totals->at(j) = 0;
        for (int32_t r = 0; r < room->Rounds->get_Count(); ++r)
        {
            Ref<Array<int32_t>> scores = room->Rounds->get_Item(r)->Scores;
            for (int32_t j = 0; j < count; ++j)
                totals->at(j) += scores->at(j);
        }
    }

    int32_t SessionController::IndexOf(Ref<Array<int32_t>> values, int32_t value)
    {
        for (int32_t i = 0; i < values->get_Length(); ++i)
            if (values->at(i) == value)
                return i;
        return -1;
    }

    void SessionController::RefillSeatScores()
    {
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        // Entries of CurrentScores stand in member slot order, which AvatarAtSeat relies on when
        // it looks one up by slot.
        for (int32_t i = 0; i < CurrentScores->get_Length(); ++i)
            CurrentScores->at(i)->Fill(room, i, i, room->OwnerId);
    }

    Ref<System::Object> SessionController::AvatarAtSeat(int32_t seat)
    {
        if (CurrentScores.Get() == nullptr || seat < 0)
            return Ref<System::Object>();
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        if (seat >= room->Members->get_Length())
            return Ref<System::Object>();
        const int32_t slot = IndexOf(room->MemberSeats, seat);
        if (slot < 0)
            return Ref<System::Object>();
        Ref<SeatScore> score = CurrentScores->at(slot);
        // A slot can be without a score entry, and the picture is looked up from that entry's own
        // fields.
        if (score.Get() == nullptr)
            return Ref<System::Object>();
        return AvatarCache::get_Instance()->GetPicture(score->UserId, score->AvatarUrl, score->AvatarKind);
    }

    // Makes one row per round and one cell per member. A nonzero ShownRoomView takes the rounds
    // from the last query's room, 0 from the own query's room.
    Ref<Array<Ref<RoundRow>>> SessionController::BuildRoundRows()
    {
        Ref<RoomSession> session = RoomSession::get_Instance();
        Ref<RoomInfo> source = ShownRoomView != 0 ? session->LastQuery->Room : session->OwnQuery->Room;
        const int32_t n = source->Rounds->get_Count();
        Ref<Array<Ref<RoundRow>>> rows = Array<Ref<RoundRow>>::New(n);
        // The cell count comes from the session's room but the rounds from the query's, so each
        // round's Scores and Seats must hold at least this many entries.
        const int32_t count = (ShownRoomView != 0 ? session->QueriedRoom : session->CurrentRoom)->Members->get_Length();
        // Stays 0 when the current user is not among the members, and ToViewIndex then gets slot 0
        // as the viewer's.
        int32_t myIndex = 0;
        const int32_t me = CurrentUserId();
        for (int32_t i = 0; i < source->Members->get_Length(); ++i)
        {
            Ref<RoomMember> member = source->Members->at(i);
            if (member.Get() != nullptr && member->UserId == me)
            {
                myIndex = i;
                break;
            }
        }
        const bool showAction = EntryHasRoundAction();
        for (int32_t j = 0; j < n; ++j)
        {
            Ref<RoundRecord> round = source->Rounds->get_Item(j);
            Ref<RoundRow> row = New<RoundRow>();
            row->Index = j;
            row->ShowAction = showAction;
            if (showAction)
            {
                Ref<SessionState> api = SessionState::get_Instance();
                row->ActionEnabled = api->get_MyPlayer()->Kind < 2 && api->currentTable.Get() == nullptr;
            }
            row->Cells = Array<Ref<RoundCell>>::New(count);
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<RoundCell> cell = New<RoundCell>();
                cell->Score = round->Scores->at(i);
                // The view slot follows the seat held in this round, so cells keep member order
                // while their view slots can differ from row to row.
                cell->ViewSlot = SeatViewGroup::ToViewIndex(round->Seats->at(i), 0, myIndex, count);
                row->Cells->at(i) = cell;
            }
            rows->at(j) = row;
        }
        return rows;
    }
}

// [SECTION] The score boards, the query result and the saved room file.

#include "Game/Common/ListView.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/RoomTexts.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Common/AvatarCache.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/RoomPanels.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/SessionTexts.h"
#include "Managed/Api/Application/Application.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using ObjectArray = Ref<Array<Ref<System::Object>>>;

    // [SECTION] SeatScore
    void SeatScore::Fill(Ref<RoomInfo> room, int32_t memberIndex, int32_t viewIndex, int32_t ownerId)
    {
        // Rewrites this entry in place from one seat of the room. FillBoard calls it again on the
        // same object at each refresh, so both branches have to account for every field, or a
        // value of the seat's last occupant would stay on the board.
        Ref<RoomMember> member = room->Members->at(memberIndex);
        if (member.Get() == nullptr)
        {
            // An empty seat keeps its place on the board with user id 0 and slot state -2;
            // RefreshItem turns that id into a placeholder name and switches the avatar off.
            UserId = 0;
            Name = String::Empty();
            SlotState = -2;
            Total = 0;
            ViewIndex = viewIndex;
            MemberIndex = memberIndex;
            IsOwner = ownerId == 0;
            AvatarKind = 0;
            Filled = 1;
            AvatarUrl = nullptr;
            return;
        }
        // The name is copied only when the seat changes hands; while the same user sits here, a
        // refill keeps the name already stored.
        if (member->UserId != UserId)
        {
            UserId = member->UserId;
            Name = member->Name;
        }
        SlotState = 0;
        // The sum starts from zero on each call, so refilling never counts a round twice: round
        // scores of 10, -4 and 6 give 12. Each round's Scores must have an entry at memberIndex.
        int32_t total = 0;
        for (int32_t r = 0; r < room->Rounds->get_Count(); ++r)
            total += room->Rounds->get_Item(r)->Scores->at(memberIndex);
        Total = total;
        ViewIndex = viewIndex;
        MemberIndex = memberIndex;
        IsOwner = UserId == ownerId;
        AvatarKind = member->AvatarKind;
        Filled = 1;
        AvatarUrl = member->AvatarUrl;
    }

    Ref<String> SeatScore::ToString()
    {
        Ref<Array<Ref<System::Object>>> v = Array<Ref<System::Object>>::New(10);
        v->at(0) = Box(UserId);
        v->at(1) = Name;
        v->at(2) = Box(SlotState);
        v->at(3) = Box(Total);
        v->at(4) = Box(ViewIndex);
        v->at(5) = Box(MemberIndex);
        v->at(6) = Box(IsOwner);
        v->at(7) = Box(AvatarKind);
        v->at(8) = Box(Filled);
        v->at(9) = AvatarUrl;
        return String::Format(QUORAX_STR("UserId: {0}\nName: {1}\nSlotState: {2}\nTotal: {3}\nViewIndex: {4}\nMemberIndex: {5}\n"
                                         "IsOwner: {6}\nAvatarKind: {7}\nFilled: {8}\nAvatarUrl: {9}"),
                              v);
    }

    // [SECTION] Room keys and boards
    Ref<String> SessionController::RoomKey(RoomRef room)
    {
        // A null key means there is no room. Both validity checks test for it first, so a missing
        // room can't match a stored key that is null too.
        if (room.Get() == nullptr)
            return Ref<String>();
        Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(5);
        // The key joins game type, room number and the current user's id, so a change in any of
        // the three makes a stored key stale.
        parts->at(0) = System::ToString(GetGameType());
        parts->at(1) = session_texts::KeySeparator();
        parts->at(2) = room->RoomNumber;
        parts->at(3) = session_texts::KeySeparator();
        parts->at(4) = System::ToString(CurrentUserId());
        return String::Concat(parts);
    }

    Ref<String> SessionController::CurrentRoomKeyText() { return RoomKey(RoomSession::get_Instance()->CurrentRoom); }
    Ref<String> SessionController::QueriedRoomKeyText() { return RoomKey(RoomSession::get_Instance()->QueriedRoom); }

    bool SessionController::IsCurrentBoardValid()
    {
        // The key is worked out afresh from the session's room and compared with the one kept when
        // the board was made, so nobody has to mark the board stale when the room changes.
        Ref<String> key = CurrentRoomKeyText();
        return key.Get() != nullptr && String::op_Equality(key, CurrentRoomKey);
    }

    bool SessionController::IsQueriedBoardValid()
    {
        Ref<String> key = QueriedRoomKeyText();
        return key.Get() != nullptr && String::op_Equality(key, QueriedRoomKey);
    }

    void SessionController::BuildCurrentBoard(bool force)
    {
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        // A new array is made only for another room or on force; otherwise the entries are reused
        // and FillBoard just refreshes them. The board gets one entry per member slot, empty slots
        // included. A current room must be set before the call.
        if (!IsCurrentBoardValid() || force)
        {
            CurrentScores = ScoreArray::New(room->Members->get_Length());
            CurrentRoomKey = CurrentRoomKeyText();
            LevelLog::Info(String::Format(QUORAX_STR("Current board rebuilt: null {0}, entries {1}"), Box(CurrentScores.Get() == nullptr),
                                          Box(CurrentScores->get_Length())));
        }
        FillBoard(false, room);
    }

    void SessionController::BuildQueriedBoard()
    {
        Ref<RoomInfo> room = RoomSession::get_Instance()->QueriedRoom;
        // If the queried room is also the current one, both fields refer to the same array, so the
        // fill below updates the entries of both boards at once.
        if (IsCurrentBoardValid() && CurrentRoomKey.Get() != nullptr && String::op_Equality(CurrentRoomKey, QueriedRoomKeyText()))
        {
            QueriedScores = CurrentScores;
        }
        else if (!IsQueriedBoardValid())
        {
            QueriedScores = ScoreArray::New(room->Members->get_Length());
            QueriedRoomKey = QueriedRoomKeyText();
        }
        LevelLog::Info(QUORAX_STR("Queried board filled."));
        FillBoard(true, room);
    }

    void SessionController::FillBoard(bool queried, RoomRef room)
    {
        Ref<ScoreArray> board = queried ? QueriedScores : CurrentScores;
        LevelLog::Info(String::Concat(QUORAX_STR("Board entries: "), System::ToString(board->get_Length())));
        for (int32_t i = 0; i < board->get_Length(); ++i)
        {
            // Entries are created on the first fill and kept, which lets Fill compare the old user
            // id with the new one.
            if (board->at(i).Get() == nullptr)
                board->at(i) = New<SeatScore>();
            board->at(i)->Fill(room, i, i, room->OwnerId);
        }
    }

    Ref<System::Object> SessionController::AvatarForScore(int32_t index)
    {
        Ref<SeatScore> score = QueriedScores->at(index);
        if (score.Get() == nullptr)
            return Ref<System::Object>();
        return AvatarCache::get_Instance()->GetPicture(score->UserId, score->AvatarUrl, score->AvatarKind);
    }

    void SessionController::SetParamValues(ObjectArray values)
    {
        // The nodes set the count: with 5 nodes and 3 values, nodes 3 and 4 are set to null rather
        // than left with their earlier value, and values past the last node are ignored.
        for (int32_t i = 0; i < ParamNodes->get_Count(); ++i)
            ParamNodes->get_Item(i)->SetRootValue(i < values->get_Length() ? values->at(i) : Ref<System::Object>());
    }

    void SessionController::OnQueryResult(bool ok)
    {
        if (ok)
        {
            if (RequestedRoomView != 0)
                BuildQueriedBoard();
            else
                BuildCurrentBoard(false);
            // With OpenedFromRecord set, the reply goes to the end result panel and this screen
            // closes. The kQueryRoom click clears the flag before it sends, so that its reply
            // takes the page branches instead.
            if (OpenedFromRecord)
            {
                ShownRoomView = RequestedRoomView;
                Close();
                // The room-end timer asks as its last round ends, before the room is closed and
                // stamped: the result shows when it opened, as a room opened to its end does.
                Ref<RoomInfo> queried = RoomSession::get_Instance()->QueriedRoom;
                if (queried.Get() != nullptr && queried->EndTime.get_Ticks() == 0)
                    queried->EndTime = System::DateTime::get_Now();
                EndResultPanel->Show(QueriedScores);
                FillRoundList();
            }
            else if (CurrentPage == 2 && ShownRoomView == RequestedRoomView)
            {
                // Page 2 already shows this view, so its rows are refilled without a page switch.
                // The test needs the old ShownRoomView, which is why the field is updated only
                // inside the other branches.
                FillRoundList();
            }
            else
            {
                // The requested view becomes the shown one before the page switch and the row
                // fill, so code run by either sees the new view. CurrentPage still names the page
                // being left when it goes into the arguments.
                ShownRoomView = RequestedRoomView;
                LevelLog::Info(String::Concat(QUORAX_STR("Room view shown: "), System::ToString(ShownRoomView)));
                ObjectArray args = Array<Ref<System::Object>>::New(2);
                args->at(0) = Box(CurrentPage);
                args->at(1) = Box(RequestedRoomView);
                SwitchPage(2, args);
                FillRoundList();
            }
            return;
        }
        LevelLog::Info(QUORAX_STR("The room query found no room."));
        // Only a failed request for view 1 goes on to the error message; for another view the
        // failure is just logged, and the round list is refilled if view 0 is on screen.
        if (RequestedRoomView != 1)
        {
            if (ShownRoomView == 0)
                FillRoundList();
            return;
        }
        // A failed reply carries its error code in the room's owner field.
        const int32_t code = RoomSession::get_Instance()->QueriedRoom->OwnerId;
        Ref<Array<Ref<String>>> errors = RoomTexts::get_Errors();
        // The code is an index into the error texts; outside the table it is logged and no notice
        // appears.
        if (code >= 0 && code < errors->get_Length())
            NoticeService::get_Instance()->Show(String::Concat(session_texts::QueryFailedPrefix(), errors->at(code)));
        else
            LevelLog::Error(String::Concat(QUORAX_STR("Room query failed with an unknown code: "), System::ToString(code)));
    }

    void SessionController::FillRoundList()
    {
        // The list gets an array in either case: without a room query it is one of length 0,
        // instead of the list being left as it was.
        ObjectArray items;
        if (GetRoomQuery().Get() != nullptr)
        {
            Ref<Array<Ref<RoundRow>>> rows = BuildRoundRows();
            LevelLog::Info(String::Concat(QUORAX_STR("Round rows: "), System::ToString(rows->get_Length())));
            items = Array<Ref<System::Object>>::New(rows->get_Length());
            for (int32_t i = 0; i < rows->get_Length(); ++i)
                items->at(i) = rows->at(i);
        }
        else
        {
            LevelLog::Info(QUORAX_STR("No room query: the round list is empty."));
            items = Array<Ref<System::Object>>::New(0);
        }
        ListViewUtil::Fill(RoundList, items, Ref<MorvaEngine::GameObject>(), 0);
    }

    int32_t SessionController::MemberCount()
    {
        Ref<Array<Ref<RoomMember>>> members = RoomSession::get_Instance()->CurrentRoom->Members;
        int32_t count = 0;
        // A null member and a user id of 0 or less both count as a free seat, so the result can be
        // below the length of Members.
        for (int32_t i = 0; i < members->get_Length(); ++i)
            if (members->at(i).Get() != nullptr && members->at(i)->UserId > 0)
                ++count;
        return count;
    }

    Ref<Array<int32_t>> SessionController::EmptySeatMap()
    {
        Ref<Array<int32_t>> map = Array<int32_t>::New(5);
        for (int32_t i = 0; i < 5; ++i)
            map->at(i) = -1;
        return map;
    }

    Ref<Array<int32_t>> SessionController::SeatMap(int32_t seats, int32_t first)
    {
        // View slots a seat count leaves out, as a bit per slot.
        const uint32_t skipped = seats == 4 ? 0x08u : seats == 3 ? 0x0Cu : seats == 2 ? 0x1Au : 0u;
        // The map starts with -1 in all slots, so the ones skipped below stay unused. Four seats
        // leave out slot 3, three leave out 2 and 3, two leave out 1, 3 and 4, and other counts
        // fill all five.
        Ref<Array<int32_t>> map = EmptySeatMap();
        int32_t next = first;
        for (int32_t slot = 0; slot < 5; ++slot)
        {
            if ((skipped >> slot) & 1u)
                continue;
            // Seats are dealt out from first and wrap to 0 at the seat count: 4 seats with first 2
            // give {2, 3, 0, -1, 1}, and 3 seats with first 1 give {1, 2, -1, -1, 0}. The wrap
            // tests for equality, so first must be from 0 to seats - 1.
            map->at(slot) = next;
            if (++next == seats)
                next = 0;
        }
        return map;
    }

    // [SECTION] The saved room file
    Ref<String> SessionController::SavedRoomPath()
    {
        // The game type ends the name, so each game type has a saved room file of its own.
        return String::Concat(MorvaEngine::Application::get_persistentDataPath(), session_texts::SavedRoomFile(),
                              System::ToString(GetGameType()));
    }

    void SessionController::LoadSavedRoom()
    {
        try
        {
            Ref<LoadResult> data = BaseFun::ReadFile(SavedRoomPath(), 0);
            if (data.Get() == nullptr || data->bytes.Get() == nullptr)
                return;
            Ref<Array<uint8_t>> bytes = data->bytes;
            // The first four bytes hold the version; a file of exactly four bytes passes and
            // leaves an empty text to parse.
            if (bytes->get_Length() < 4)
                ThrowArgument("The saved room file is shorter than its version.");
            // Low byte first, the order SaveRoom writes: bytes 2, 1, 0, 0 read as 2 + 256 = 258.
            // The casts to uint32_t keep the shift by 24 from running into a signed int's sign
            // bit.
            const int32_t version = (int32_t)((uint32_t)bytes->at(0) | ((uint32_t)bytes->at(1) << 8) | ((uint32_t)bytes->at(2) << 16) |
                                              ((uint32_t)bytes->at(3) << 24));
            Ref<String> text = System::Text::Encoding::get_UTF8()->GetString(bytes, 4, bytes->get_Length() - 4);
            Ref<RoomRule> rules = PackUtil::FromJson<RoomRule>(text);
            // The session has not been changed up to here, so a refused file leaves the current
            // room as it was.
            if (version != session_texts::kSavedRoomVersion || rules.Get() == nullptr)
            {
                LevelLog::Info(QUORAX_STR("The saved room file is of another version or unreadable."));
                return;
            }
            LoadedGameType = GetGameType();
            // The file holds the rules alone, so the loaded room is a new RoomInfo with only Rules
            // set here; members, rounds and owner are not restored.
            Ref<RoomInfo> room = New<RoomInfo>();
            room->Rules = rules;
            RoomSession::get_Instance()->CurrentRoom = room;
            LevelLog::Info(String::Concat(QUORAX_STR("Saved room loaded: "), rules->Settings->at(1), QUORAX_STR(" rounds "),
                                          System::ToString(rules->TotalRounds)));
        }
        catch (const QuoraxExceptionWrapper& e)
        {
            LevelLog::Error(String::Concat(QUORAX_STR("The saved room could not be loaded: "), e.Exception()->ToString()));
        }
    }

    void SessionController::SaveRoom()
    {
        LevelLog::Error(QUORAX_STR("Saving the room."));
        Ref<String> json = PackUtil::ToJson(RoomSession::get_Instance()->CurrentRoom->Rules);
        Ref<Array<uint8_t>> text = System::Text::Encoding::get_UTF8()->GetBytes(json);
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(text->get_Length() + 4);
        const uint32_t version = (uint32_t)session_texts::kSavedRoomVersion;
        // The version goes in front, low byte first: 258 becomes 2, 1, 0, 0. LoadSavedRoom accepts
        // only an equal number, so raising kSavedRoomVersion makes it refuse the files written
        // before.
        for (int32_t i = 0; i < 4; ++i)
            bytes->at(i) = (uint8_t)(version >> (8 * i));
        // The text starts at byte 4, so 100 text bytes make a file of 104.
        for (int32_t i = 0; i < text->get_Length(); ++i)
            bytes->at(i + 4) = text->at(i);
        LevelLog::Info(String::Concat(QUORAX_STR("Saved room bytes: "), System::ToString(bytes->get_Length())));
        BaseFun::WriteBytes(SavedRoomPath(), bytes);
    }
}

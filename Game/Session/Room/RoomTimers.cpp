// [SECTION] Room expiry, the room-end timer and the vote prompt.

#include "Game/Common/GameUi.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomPanels.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/SessionTexts.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    namespace
    {
        constexpr float kRoomEndSeconds = 2.0f;

        // The room-end timer: a notice, 2 s on the owner, then the room query of the game, whose
        // reply opens the room's result (the timer runs only once the room's rounds are played,
        // so its reply is the room's end, not the room's page of a running room).
        // Stopping the owner's coroutines before the wait ends sends nothing.
        Ref<System::Collections::IEnumerator> RoomEndRoutine(int32_t gameId)
        {
            NoticeService::get_Instance()->Show(session_texts::RoomEnding());
            co_yield New<MorvaEngine::WaitForSeconds>(kRoomEndSeconds);
            // Set before the query goes out, so the flag is already up when a reply arrives.
            SessionController::Instance->SetOpenedFromRecord(true);
            SessionController::Instance->SendRoomQuery(gameId, 1);
        }
    }

    // True once the current room's limit is reached. A start at 14:35:20 gives 16:35:20, cut back
    // to 16:00:00, so the room lasts a little under an hour and a half; a start at 14:00:00 gets
    // the full two hours.
    bool SessionController::IsRoomExpired()
    {
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        // A start time that was not set has hour 0, so the hour test also keeps a room without a
        // start from counting as expired.
        if (room.Get() == nullptr || room->State != 0 || room->StartTime.get_Hour() < 1)
            return false;
        const System::DateTime now = SessionState::get_Instance()->GetNow();
        System::DateTime limit = room->StartTime.AddHours(2.0);
        // The Add calls return a new value and leave limit as it was, hence the assignment back on
        // both lines.
        limit = limit.AddMinutes(-(double)limit.get_Minute());
        limit = limit.AddSeconds(-(double)limit.get_Second());
        return System::DateTime::Compare(now, limit) >= 0;
    }

    void SessionController::ShowRoomEnd(Ref<RoomInfo> room)
    {
        MorvaEngine::Debug::Log(QUORAX_STR("The room has ended."));
        if (room.Get() == nullptr)
        {
            LevelLog::Error(QUORAX_STR("Room end: there is no room."));
            return;
        }
        SetOpenedFromRecord(true);
        Ref<RoomSession> session = RoomSession::get_Instance();
        // A query that already exists keeps its Kind and GameId; further down just its Room is
        // replaced.
        if (session->LastQuery.Get() == nullptr)
        {
            Ref<ReqG5020> query = New<ReqG5020>();
            query->Kind = 1;
            query->GameId = room->Rules.Get() != nullptr ? room->Rules->GameId : 0;
            session->LastQuery = query;
        }
        // IsUserInRoom reads the hour of this stamp: an end at 15:10 has hour 15, and the room no
        // longer counts as one the user is in.
        room->EndTime = SessionState::get_Instance()->GetNow();
        // The ended room is what the room panel's summary shows from now on.
        session->LastQuery->Room = room;
        session->QueriedRoom = room;
        RequestedRoomView = 1;
        if (MorvaEngine::Object::op_Implicit(StartControl))
            StartControl->SetActive(room->State == 5);
        if (MorvaEngine::Object::op_Implicit(RoomWidget))
            RoomWidget->SetActive(false);
        if (MorvaEngine::Object::op_Implicit(RoomStatusItem))
            RoomStatusItem->Show(false, 0);
        if (MorvaEngine::Object::op_Implicit(Root))
            Root->SetActive(true);
    }

    // Tells the caller whether the wait was started. Needs a live Instance, and for a seated user
    // a current room with its rules. The value goes to RoomEndRoutine as the game id.
    bool SessionController::TryStartRoomTimer(Ref<MorvaEngine::ManagedBehaviour> owner, int32_t value)
    {
        if (!Instance->IsSeated)
            return false;
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        // With 8 rounds in the rules, 7 finished rounds return false and the eighth lets the timer
        // start.
        if (room->FinishedRounds < room->Rules->TotalRounds)
            return false;
        owner->StartCoroutine(RoomEndRoutine(value));
        return true;
    }

    void SessionController::PromptRoomVote()
    {
        if (!Instance->IsSeated)
            return;
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        if (!room->VoteOpen)
            return;
        const int32_t me = CurrentUserId();
        const int32_t count = room->Members->get_Length();
        int32_t mine = -1;  // no slot of the user's: a log line, not member 0's answer
        for (int32_t i = 0; i < count; ++i)
        {
            // The loop runs on after the user's slot is found, so that this test sees each member:
            // votes 0, -1, 1 stop at the second one and no box appears.
            if (room->MemberVotes->at(i) == -1)
                return;
            if (room->Members->at(i)->UserId == me)
                mine = i;
        }
        if (mine >= 0 && mine < count)
        {
            // Votes 1, 0, 1 with the user in slot 1 open the box; a 1 in that slot would end the
            // call quietly.
            if (room->MemberVotes->at(mine) != 0)
                return;
            Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(1);
            args->at(0) = Box(0);
            GameUi::ShowMessageBox(session_texts::VoteData(), session_texts::VoteTitle(), session_texts::VoteText(), room->VoteValue, 2, args);
            return;
        }
        LevelLog::Error(QUORAX_STR("The vote prompt found no member slot of the user."));
    }

    // Marks the queried view as requested before sending, whatever the kind.
    void SessionController::SendRoomQuery(int32_t value, int32_t kind)
    {
        RequestedRoomView = 1;
        Ref<ReqG5020> body = New<ReqG5020>();
        body->Kind = kind;
        body->GameId = value;
        SocketClient::get_Instance()->SendMessage(New<MsgHead>(SessionState::get_Instance()->get_IdBase() + 5020), body);
    }

    namespace
    {
        // Codes are relative to the session's id base, so code 5012 travels as the base plus 5012.
        // A null body stands for a request without content.
        void SendRoomCode(int32_t code, Ref<System::Object> body)
        {
            SocketClient::get_Instance()->SendMessage(New<MsgHead>(SessionState::get_Instance()->get_IdBase() + code), body);
        }
    }

    void SessionController::SendRoomRequest5012()
    {
        LevelLog::Info(QUORAX_STR("Room request 5012."));
        SendRoomCode(5012, nullptr);
    }

    void SessionController::SendRoomRequest5014()
    {
        LevelLog::Info(QUORAX_STR("Room request 5014."));
        SendRoomCode(5014, nullptr);
    }

    void SessionController::SendRoomFlag5015(bool flag)
    {
        LevelLog::Info(System::String::Concat(QUORAX_STR("Room flag 5015: "), System::ToString(flag)));
        // Boxed because SendRoomCode takes its body as an object reference.
        SendRoomCode(5015, quorax::Box(flag));
    }
}

/*
 * Keeps the client's room state in one shared object and answers questions about it. A query reply
 * is taken over by ApplyQueryReply, which stores the room and then tells the callback; the member
 * lookups and the number padding read CurrentRoom instead. SendSeatRequest changes no state here
 * and only passes a message to the socket client.
 */
#include "Game/Session/Room/RoomSession.h"

#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomRules.h"
#include "Game/Common/SessionTexts.h"
#include "Game/Session/SocketClient.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    Ref<RoomSession> RoomSession::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<RoomSession>();
        return s_Instance;
    }

    void RoomSession::ApplyQueryReply()
    {
        // Stored before the callback runs, so the callback can already read the queried room. The
        // number is parsed only when a callback is set.
        QueriedRoom = LastQuery->Room;
        if (Callback.Get() != nullptr)
            Callback->Invoke(System::Parse<int32_t>(LastQuery->Room->RoomNumber) >= 0);
    }

    Ref<String> RoomSession::GetMemberName(int32_t userId)
    {
        if (CurrentRoom.Get() == nullptr)
            return String::Empty();
        Ref<Array<Ref<RoomMember>>> members = CurrentRoom->Members;
        for (int32_t i = 0; i < members->get_Length(); ++i)
            if (members->at(i)->UserId == userId)
                return members->at(i)->Name;
        return session_texts::UnknownPlayer();
    }

    int32_t RoomSession::IndexOfMember(int32_t id)
    {
        if (CurrentRoom.Get() == nullptr)
        {
            MorvaEngine::Debug::LogError(QUORAX_STR("No current room to look a member up in."));
            return -1;
        }
        Ref<Array<Ref<RoomMember>>> members = CurrentRoom->Members;
        // A room may come without a member array and the array may have empty slots; both are
        // passed over here, and the index returned is the slot's, empty ones counted.
        if (members.Get() == nullptr)
            return -1;
        for (int32_t i = 0; i < members->get_Length(); ++i)
            if (members->at(i).Get() != nullptr && members->at(i)->UserId == id)
                return i;
        return -1;
    }

    void RoomSession::SendSeatRequest(Ref<String> roomKey, int32_t position)
    {
        LevelLog::Error(String::Concat(QUORAX_STR("Seat request for position "), System::ToString(position)));
        Ref<ReqG5021> body = New<ReqG5021>();
        body->RoomKey = roomKey;
        body->Position = position;
        // The header's number is the session's id base plus 5021; the body type ReqG5021 has to
        // match it.
        Ref<MsgHead> header = New<MsgHead>(SessionState::get_Instance()->get_IdBase() + 5021);
        SocketClient::get_Instance()->SendMessage(header, body);
        LevelLog::Info(QUORAX_STR("Seat request sent."));
    }

    Ref<String> RoomSession::PadRoomNumber(Ref<String> text)
    {
        if (text.Get() == nullptr)
            text = CurrentRoom->RoomNumber;
        // Six characters or more are returned unchanged, never cut.
        if (text->get_Length() > 5)
            return text;
        Ref<String> padded = String::Empty();
        // Pads collect in a separate string, so the length in the loop condition stays fixed: "42"
        // gets four pads in front.
        for (int32_t i = 0; i < 6 - text->get_Length(); ++i)
            padded = String::Concat(padded, session_texts::RoomNumberPad());
        return String::Concat(padded, text);
    }
}

QUORAX_REGISTER(game::RoomSession, game::kGameImage)
{
    QUORAX_FIELD(Callback);
    QUORAX_FIELD(CurrentRoom);
    QUORAX_FIELD(MemberTotals);
    QUORAX_FIELD(QueriedRoom);
    QUORAX_FIELD(LastQuery);
    QUORAX_FIELD(OwnQuery);
    QUORAX_FIELD(IsSeated);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(ApplyQueryReply);
    QUORAX_METHOD(GetMemberName);
    QUORAX_METHOD(SendSeatRequest);
    QUORAX_METHOD(PadRoomNumber);
    QUORAX_METHOD(CreateRules);
    QUORAX_METHOD(IndexOfMember);
    QUORAX_METHOD(get_IsSeated);
    QUORAX_METHOD(set_IsSeated);
}

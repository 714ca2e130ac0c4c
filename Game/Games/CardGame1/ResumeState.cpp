/*
 * Hands out the one shared ResumeState and, through it, one of the two rooms that RoomSession
 * holds. The registrations at the end list the members of ResumeState and RecordedEntry for the
 * runtime.
 */
#include "Game/Games/CardGame1/ResumeState.h"

#include "Game/Common/CallRecord.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    Ref<ResumeState> ResumeState::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<ResumeState>();
        return s_Instance;
    }

    // The reply's text is ignored: the parameter has no name, and the call alone is recorded.
    void ResumeState::ApplyRoomList(Ref<System::String>) { CallRecord::Add(QUORAX_STR("ResumeState.ApplyRoomList()")); }

    Ref<RoomInfo> ResumeState::GetRoomRecord()
    {
        Ref<RoomSession> session = RoomSession::get_Instance();
        // Chosen anew on each call, so a change of RoomFlag takes effect at the next one.
        return RoomFlag ? session->CurrentRoom : session->QueriedRoom;
    }
}

QUORAX_REGISTER(game::ResumeState, game::kGameImage)
{
    QUORAX_FIELD(Resuming);
    QUORAX_FIELD(Mode);
    QUORAX_FIELD(RoundIndex);
    QUORAX_FIELD(RoomFlag);
    QUORAX_FIELD(Busy);
    QUORAX_FIELD(Callback);
    QUORAX_FIELD(RecordedHand);
    QUORAX_FIELD(viewOnly);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(ApplyRoomList);
    QUORAX_METHOD(GetRoomRecord);
}

QUORAX_REGISTER(game::RecordedEntry, game::kGameImage)
{
    QUORAX_FIELD(kind);
    QUORAX_FIELD(text);
    QUORAX_CONSTRUCTOR();
}

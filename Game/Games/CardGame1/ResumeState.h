#pragma once
// [SECTION] ResumeState: the table-resume state of card table game 1. First cut: the
// instance (made on first use), its resuming flag, mode byte, round index (-1 none) and room
// flag, the busy flag and callback the tile table uses, the room it points at, and the
// room-list reply (code 5021), which records
// "ResumeState.ApplyRoomList()".

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    class RoomInfo;

    class ResumeState final : public System::Object
    {
        QUORAX_CLASS(ResumeState, "", "ResumeState", System::Object)

    public:
        ResumeState() { RoundIndex = -1; }
        static Ref<ResumeState> get_Instance();
        void ApplyRoomList(Ref<System::String> body);
        // RoomSession.CurrentRoom with the room flag set, else RoomSession.QueriedRoom.
        Ref<RoomInfo> GetRoomRecord();

        bool Resuming;
        uint8_t Mode;
        int32_t RoundIndex;
        bool RoomFlag;
        bool Busy;                           // the table's room progress is being saved
        Ref<System::Action<>> Callback;      // run when the resume has settled

    private:
        static inline Ref<ResumeState> s_Instance;
    };
}

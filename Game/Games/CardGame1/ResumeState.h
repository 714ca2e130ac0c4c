#pragma once
// [SECTION] ResumeState: the table-resume state of card table game 1. First cut: the
// instance (made on first use), its resuming flag, mode byte, round index (-1 none) and room
// flag, the busy flag and callback the tile table uses, the room it points at, and the
// room-list reply (code 5021), which records
// "ResumeState.ApplyRoomList()"; the recorded hand a tile table replays (entry 0 its
// configuration, then kind 2 events and kind 3 results, each the Base64 text of a record).

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Action.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class RoomInfo;

    // One entry of a recorded hand: its kind and the Base64 text of its record.
    class RecordedEntry final : public System::Object
    {
        QUORAX_CLASS(RecordedEntry, "", "RecordedEntry", System::Object)

    public:
        static constexpr int32_t kEvent = 2;
        static constexpr int32_t kResult = 3;
        RecordedEntry() {}
        int32_t kind;
        Ref<System::String> text;
    };
    using RecordedHand = System::Collections::Generic::List<Ref<RecordedEntry>>;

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
        Ref<::game::RecordedHand> RecordedHand;
        bool viewOnly;  // a watcher's table: the tile tests count empty seats too

    private:
        static inline Ref<ResumeState> s_Instance;
    };
}

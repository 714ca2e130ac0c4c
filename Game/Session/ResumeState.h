#pragma once
// [SECTION] ResumeState: the client's one shared state of the playback of a recorded deal.
//   - The deal list asks for a deal (code 5021) while dealIndex is -1 and sets dealIndex and
//     useFirstRoom; GameBase.ReleaseTable sets dealIndex -1 and isPlayback false.
//   - ApplyRecord takes every 5021 reply: it keeps the record, hands a record with entries
//     to recordHandler and, while autoEnter is set, starts the playback and switches to the
//     current entry's table scene. An unreadable body or a record without deal data logs an
//     error; a record without entries shows a notice unless a handler waits for it.
//   - The tile tables also keep their progress flag (Busy), settle callback and the
//     recorded hand they replay here.
// A deal's entries: entry 0 the table's configuration, then kind 2 events and kind 3
// results, each the Base64 text of a record. Main thread only.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Action.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class RoomInfo;

    // One entry of a recorded deal: its kind and the Base64 text of its record.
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

    // The deal data of a 5021 reply: its entries first.
    class DealData final : public System::Object
    {
        QUORAX_CLASS(DealData, "", "DealData", System::Object)

    public:
        DealData() {}
        Ref<RecordedHand> entries;
    };

    // The body of a 5021 reply; its second field holds the deal data.
    class DealRecord final : public System::Object
    {
        QUORAX_CLASS(DealRecord, "", "DealRecord", System::Object)

    public:
        DealRecord() {}
        int32_t code;
        Ref<DealData> data;
    };

    class ResumeState final : public System::Object
    {
        QUORAX_CLASS(ResumeState, "", "ResumeState", System::Object)

    public:
        using RecordHandler = System::Action<Ref<DealRecord>>;
        static constexpr int32_t kNoDeal = -1;
        static constexpr int32_t kTableScene = 4;
        static constexpr const char* kUnreadableLog = "ResumeState: the deal record does not read";
        static constexpr const char* kNoEntryLog = "ResumeState: no current game entry for the playback";
        static constexpr const char* kEmptyNotice = "本局没有记录。";

        ResumeState()
        {
            autoEnter = true;
            dealIndex = kNoDeal;
        }
        static Ref<ResumeState> get_Instance();
        void ApplyRecord(Ref<System::String> body);
        Ref<DealRecord> get_Record() { return record; }
        // RoomSession.CurrentRoom with useFirstRoom set, else RoomSession.QueriedRoom.
        Ref<RoomInfo> GetRoomRecord();

        Ref<DealRecord> record;
        bool autoEnter;
        bool isPlayback;
        int32_t dealIndex;
        bool useFirstRoom;
        Ref<RecordHandler> recordHandler;
        uint8_t Mode;
        bool Busy;                           // the table's room progress is being saved
        Ref<System::Action<>> Callback;      // run when the resume has settled
        Ref<::game::RecordedHand> RecordedHand;
        bool viewOnly;  // a watcher's table: the tile tests count empty seats too

    private:
        static inline Ref<ResumeState> s_Instance;
    };
}

/*
 * Receives a recorded deal, keeps it in one shared object and, if allowed, leads the client into
 * the table scene to play it back. ApplyRecord goes from parsing through the checks to the handler
 * and then the scene change, and stops at the first step that cannot go on. What it leaves in
 * record and isPlayback stays available through get_Instance after the scene has changed.
 */
#include "Game/Session/ResumeState.h"

#include "Game/Common/GameText.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/SessionState.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    Ref<ResumeState> ResumeState::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<ResumeState>();
        return s_Instance;
    }

    void ResumeState::ApplyRecord(Ref<System::String> body)
    {
        // Assigned before any check, so a body that does not read also replaces the previous
        // record, and get_Record then returns null.
        record = PackUtil::FromJson<DealRecord>(body);
        if (record.Get() == nullptr || record->data.Get() == nullptr)
        {
            MorvaEngine::Debug::LogError(Text(kUnreadableLog));
            return;
        }
        Ref<::game::RecordedHand> entries = record->data->entries;
        if (entries.Get() == nullptr || entries->get_Count() == 0)
        {
            // An empty record is not passed to the handler; having one set only suppresses the
            // notice.
            if (recordHandler.Get() == nullptr)
                NoticeService::get_Instance()->Show(Text(kEmptyNotice));
            return;
        }
        if (recordHandler.Get() != nullptr)
            recordHandler->Invoke(record);
        // Read after the handler has run, so a handler can still clear autoEnter to stay in the
        // present scene.
        if (!autoEnter)
            return;
        // Set ahead of ChangeScene so that code run by the change already finds the playback on.
        // Without a current entry it is taken back, as no table will open.
        isPlayback = true;
        Ref<SessionState> api = SessionState::get_Instance();
        if (api->currentEntry.Get() == nullptr)
        {
            MorvaEngine::Debug::LogError(Text(kNoEntryLog));
            isPlayback = false;
            return;
        }
        api->ChangeScene(kTableScene, 0);
    }

    Ref<RoomInfo> ResumeState::GetRoomRecord()
    {
        Ref<RoomSession> session = RoomSession::get_Instance();
        return useFirstRoom ? session->CurrentRoom : session->QueriedRoom;
    }
}

QUORAX_REGISTER(game::ResumeState, game::kGameImage)
{
    QUORAX_FIELD(record);
    QUORAX_FIELD(autoEnter);
    QUORAX_FIELD(isPlayback);
    QUORAX_FIELD(dealIndex);
    QUORAX_FIELD(useFirstRoom);
    QUORAX_FIELD(recordHandler);
    QUORAX_FIELD(Mode);
    QUORAX_FIELD(Busy);
    QUORAX_FIELD(Callback);
    QUORAX_FIELD(RecordedHand);
    QUORAX_FIELD(viewOnly);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(ApplyRecord);
    QUORAX_METHOD(get_Record);
    QUORAX_METHOD(GetRoomRecord);
}

// The three records below nest: a DealRecord holds a DealData, whose entries are RecordedEntry
// objects.
QUORAX_REGISTER(game::RecordedEntry, game::kGameImage)
{
    QUORAX_FIELD(kind);
    QUORAX_FIELD(text);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::DealData, game::kGameImage)
{
    QUORAX_FIELD(entries);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::DealRecord, game::kGameImage)
{
    QUORAX_FIELD(code);
    QUORAX_FIELD(data);
    QUORAX_CONSTRUCTOR();
}

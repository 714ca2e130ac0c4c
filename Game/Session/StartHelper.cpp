/*
 * Turns a press of the start control into a start request: the owner is settled first, then
 * compared with the current user, and only a match reaches the session controller.
 */
#include "Game/Session/StartHelper.h"

#include "Game/Common/Services/NoticeService.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/SessionTexts.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    void StartHelper::StartRoom()
    {
        // Set at the room's table; on the room page the current room names its owner.
        int32_t owner = OwnerId;
        // The unset -1 and a 0 both fall back to the current room; with no room the owner stays
        // unset and the next test refuses.
        if (owner <= 0)
            if (Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom; room.Get() != nullptr)
                owner = room->OwnerId;
        if (owner <= 0 || owner != SessionController::CurrentUserId())
        {
            LevelLog::Info(QUORAX_STR("Room start asked by a member who is not the owner."));
            NoticeService::get_Instance()->Show(session_texts::OwnerStartsOnly());
            return;
        }
        SessionController::SendRoomFlag5015(true);
        // The refusal returned earlier, so the object stays active after a refused press.
        get_gameObject()->SetActive(false);
    }
}

QUORAX_REGISTER(game::StartHelper, game::kGameImage)
{
    QUORAX_FIELD(OwnerId);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_OwnerId);
    QUORAX_METHOD(set_OwnerId);
    QUORAX_METHOD(StartRoom);
}

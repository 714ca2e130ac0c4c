/*
 * Lets the room's owner, and no other member, start the room. StartRoom checks the stored owner id
 * against the current user, then either sends the room flag and hides its own object, or shows a
 * notice and changes nothing.
 */
#include "Game/UI/StartHelper.h"

#include "Game/Common/Services/NoticeService.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/Room/SessionTexts.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    void StartHelper::StartRoom()
    {
        // The first test refuses an owner still at -1, whatever the current id is.
        if (OwnerId <= 0 || OwnerId != SessionController::CurrentUserId())
        {
            LevelLog::Info(QUORAX_STR("Room start asked by a member who is not the owner."));
            NoticeService::get_Instance()->Show(session_texts::OwnerStartsOnly());
            return;
        }
        SessionController::SendRoomFlag5015(true);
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

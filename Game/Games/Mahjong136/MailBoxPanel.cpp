/*
 * Forwards the mail box's presence calls to PresenceService, so the panel itself stores the unread
 * count and nothing about the request.
 */
#include "Game/Games/Mahjong136/MailBoxPanel.h"

#include "Game/Games/Mahjong136/PresenceService.h"

namespace game
{
    // Read from the service at each call, so there is no second copy of the time to keep in step.
    float MailBoxPanel::get_UnreadAskedAt() { return PresenceService::LastReportTime(); }

    void MailBoxPanel::RequestUnreadCount() { PresenceService::SendPresence(); }
}

QUORAX_REGISTER(game::MailBoxPanel, game::kGameImage)
{
    QUORAX_FIELD(unreadCount);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_UnreadCount);
    QUORAX_METHOD(set_UnreadCount);
    QUORAX_METHOD(get_UnreadAskedAt);
    QUORAX_METHOD(RequestUnreadCount);
}

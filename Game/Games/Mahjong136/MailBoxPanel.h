#pragma once
// [SECTION] MailBoxPanel: the lobby's mail box. First cut: the unread counter the hall shows
// (set from element 0 of the presence report's reply, PresenceService.OnReply) and the time
// it was last asked for; RequestUnreadCount sends the report (PresenceService.SendPresence,
// message 60022). Main thread only.

#include "Game/UI/PanelBase.h"

namespace game
{
    class MailBoxPanel : public PanelBase
    {
        QUORAX_CLASS(MailBoxPanel, "", "MailBoxPanel", PanelBase)

    public:
        MailBoxPanel() {}
        static int32_t get_UnreadCount() { return unreadCount; }
        static void set_UnreadCount(int32_t value) { unreadCount = value; }
        static float get_UnreadAskedAt();
        static void RequestUnreadCount();

        static inline int32_t unreadCount;
    };
}

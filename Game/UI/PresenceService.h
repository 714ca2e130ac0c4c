#pragma once
// [SECTION] PresenceService: the presence report of the lobby: the time of the last report
// (real seconds since start-up) and SendPresence, message 60022 with {0, 1} over
// HttpApi, its reply handler made once; the reply's first integer is the mail box's unread
// counter (MailBoxPanel.unreadCount), a reply without one leaves it.

#include "Game/GameImages.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class PackHead;

    class PresenceService final : public System::Object
    {
        QUORAX_CLASS(PresenceService, "", "PresenceService", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static constexpr int32_t kPresenceId = 60022;
        static float LastReportTime() { return lastReportTime; }
        static void SendPresence();
        static void OnReply(Ref<PackHead> header, Ref<System::String> text);

        static inline float lastReportTime;
        static inline Ref<System::Action<Ref<PackHead>, Ref<System::String>>> replyHandler;
    };
}

/*
 * Reports the player's presence to the server and turns the reply into the mail box's unread
 * counter, with the send time and the reply handler kept in static fields.
 */
#include "Game/UI/PresenceService.h"

#include "Game/Common/GameText.h"
#include "Game/UI/MailBoxPanel.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Action.h"

namespace game
{
    void PresenceService::SendPresence()
    {
        Ref<PackHead> header = New<MsgHead>(kPresenceId);
        header->Args = Array<int32_t>::New(2);
        header->Args->at(0) = 0;
        header->Args->at(1) = 1;
        // Stamped before sending, so it tells when a report was last attempted, whether or not an
        // answer comes.
        lastReportTime = MorvaEngine::Time::get_realtimeSinceStartup();
        MorvaEngine::Debug::Log(QUORAX_STR("PresenceService: presence reported"));
        if (replyHandler.Get() == nullptr)
            replyHandler = HttpApi::ReplyCallback::Bind<&PresenceService::OnReply>();
        HttpApi::get_Instance()->Send(header, nullptr, replyHandler, false);
    }

    // The failure test must come first: the request's own header carries {0, 1}, so reading its
    // first integer would set the unread counter to 0 after a failed request.
    void PresenceService::OnReply(Ref<PackHead> header, Ref<System::String> text)
    {
        // A failure hands back the request's own header, whose integers are no count.
        if (System::String::op_Equality(text, Text(HttpApi::kFailureText)))
            return;
        if (header.Get() != nullptr && header->Args.Get() != nullptr && header->Args->get_Length() > 0)
            MailBoxPanel::unreadCount = header->Args->at(0);
    }
}

QUORAX_REGISTER(game::PresenceService, game::kGameImage)
{
    QUORAX_FIELD(lastReportTime);
    QUORAX_FIELD(replyHandler);
    QUORAX_METHOD(LastReportTime);
    QUORAX_METHOD(SendPresence);
    QUORAX_METHOD(OnReply);
}

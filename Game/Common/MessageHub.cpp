/*
 * Routes a reply to whoever waits for it, chosen by the message id in its header. Deliver reads
 * the body into a record only for the chat ids; the others need just the header's codes or the
 * header itself. The three chat events are static, so subscribers stay until they remove
 * themselves or ResetForTests clears the lists.
 */
#include "Game/Common/MessageHub.h"

#include "Game/Common/AccountFormPanel.h"
#include "Game/Common/GameText.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/Services/AppEvents.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/UI/PrivateChatCenter.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    void MessageHub::add_UserInfoReplied(Ref<UserInfoHandler> handler) { UserInfoReplied.Add(handler); }
    void MessageHub::remove_UserInfoReplied(Ref<UserInfoHandler> handler) { UserInfoReplied.Remove(handler); }
    void MessageHub::add_PageReplied(Ref<PageHandler> handler) { PageReplied.Add(handler); }
    void MessageHub::remove_PageReplied(Ref<PageHandler> handler) { PageReplied.Remove(handler); }
    void MessageHub::add_SendReplied(Ref<SendResultHandler> handler) { SendReplied.Add(handler); }
    void MessageHub::remove_SendReplied(Ref<SendResultHandler> handler) { SendReplied.Remove(handler); }

    // A reply without a header is dropped, as the id that picks the case is missing.
    void MessageHub::Deliver(Ref<PackHead> header, Ref<System::String> body)
    {
        if (header.Get() == nullptr)
            return;
        switch (header->MsgId)
        {
        case kChatUserId:
            // The listener test comes first, so a body nobody waits for is not parsed.
            if (UserInfoReplied)
                if (Ref<game::ChatUserInfo> info = PackUtil::FromJson<game::ChatUserInfo>(body); info.Get() != nullptr)
                    UserInfoReplied.Invoke(info);
            break;
        case kChatPageId:
            if (PageReplied)
                if (Ref<ChatPageReply> page = PackUtil::FromJson<ChatPageReply>(body); page.Get() != nullptr)
                    PageReplied.Invoke(page);
            break;
        case kChatSendId:
            // No null test on the page: the header still tells the sender how the request ended,
            // so the event is raised either way.
            if (SendReplied)
                SendReplied.Invoke(header, PackUtil::FromJson<ChatPageReply>(body));
            break;
        case AccountFormPanel::kRequestId:
            // The length is tested before element 0 is read; without a code the form still gets
            // its call, with a null text.
            AccountFormPanel::HandleReply(header->Args.Get() != nullptr && header->Args->get_Length() > 0
                                              ? System::ToString(header->Args->at(0))
                                              : Ref<System::String>());
            break;
        case lobby_texts::kRegisterId:
            // Other codes, or none at all, raise nothing here.
            if (header->Args.Get() != nullptr && header->Args->get_Length() > 0 && header->Args->at(0) == lobby_texts::kRegisterAccepted)
                AppEvents::RaiseReply50002Accepted();
            break;
        default:
            // A failed request comes back with its own header: no answer to hand on.
            if (!System::String::op_Equality(body, Text(HttpApi::kFailureText)))
                AppEvents::RaiseHallReply(header);
            break;
        }
    }

    // Static events outlive a single test, so leftover handlers would be called in the next one.
    void MessageHub::ResetForTests()
    {
        UserInfoReplied.Clear();
        PageReplied.Clear();
        SendReplied.Clear();
    }
}

QUORAX_REGISTER(game::MessageHub, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(add_UserInfoReplied);
    QUORAX_METHOD(remove_UserInfoReplied);
    QUORAX_METHOD(add_PageReplied);
    QUORAX_METHOD(remove_PageReplied);
    QUORAX_METHOD(add_SendReplied);
    QUORAX_METHOD(remove_SendReplied);
    QUORAX_METHOD(Deliver);
}

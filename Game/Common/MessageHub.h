#pragma once
// [SECTION] MessageHub: where replies that a request sent without a callback of its own are
// handed (HttpApi's default callback). First cut: the private chat's three reply events,
// raised on the main thread with the reply read into its record; ids nobody listens for are
// dropped. Subscriptions are lock-free (Event's compare-and-exchange loop).
//   70031 UserInfoReplied the user's info, null bodies dropped
//   70030 PageReplied     the page, null bodies dropped
//   70029 SendReplied     the reply header and the page (null when the body did not read)
//   50002 AppEvents.Reply50002Accepted when the reply's first code is 1
//   50007 AccountFormPanel.HandleReply with the reply's first code as text (null without one)
//   60041, 60050, 50011, 50010: the hall's answers (AppEvents.RaiseHallReply), not for a
//   failed request

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
}

namespace game
{
    class PackHead;
    class ChatUserInfo;
    class ChatPageReply;

    class MessageHub final : public System::Object
    {
        QUORAX_CLASS(MessageHub, "", "MessageHub", System::Object)

    public:
        using UserInfoHandler = System::Action<Ref<ChatUserInfo>>;
        using PageHandler = System::Action<Ref<ChatPageReply>>;
        using SendResultHandler = System::Action<Ref<PackHead>, Ref<ChatPageReply>>;

        static constexpr int32_t kChatSendId = 70029;
        static constexpr int32_t kChatPageId = 70030;
        static constexpr int32_t kChatUserId = 70031;

        MessageHub() {}

        static void add_UserInfoReplied(Ref<UserInfoHandler> handler);
        static void remove_UserInfoReplied(Ref<UserInfoHandler> handler);
        static void add_PageReplied(Ref<PageHandler> handler);
        static void remove_PageReplied(Ref<PageHandler> handler);
        static void add_SendReplied(Ref<SendResultHandler> handler);
        static void remove_SendReplied(Ref<SendResultHandler> handler);

        // Reads the body by the header's id and raises the matching event.
        static void Deliver(Ref<PackHead> header, Ref<System::String> body);
        static void ResetForTests();

        static inline quorax::Event<UserInfoHandler> UserInfoReplied;
        static inline quorax::Event<PageHandler> PageReplied;
        static inline quorax::Event<SendResultHandler> SendReplied;
    };
}

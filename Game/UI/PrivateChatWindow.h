#pragma once
// [SECTION] PrivateChatWindow: the window of one private conversation. On becoming active it
// shows the conversation and polls: about once a second it asks the centre for newer
// messages, and right after for older ones while the conversation has a gap or older server
// history; every cycle (0.2 s, 0.1 s after an older fetch) it takes the centre's new messages
// into Pending and places at most 10 of them, newest first, after the newest shown item not
// newer than each (an id already shown is dropped; a message older than every item of a full
// list stays pending). The poll ends when the window is no longer active. Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System
{
    namespace Collections
    {
        class IEnumerator;
    }
    namespace Collections::Generic
    {
        template<class T> class List;
    }
}

namespace MorvaEngine::UI
{
    class InputField;
}

namespace game
{
    class ChatHeaderView;
    class ChatListView;
    class ChatMessage;

    class PrivateChatWindow final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PrivateChatWindow, "", "PrivateChatWindow", MorvaEngine::ManagedBehaviour)

    public:
        using MessageList = System::Collections::Generic::List<Ref<ChatMessage>>;
        static constexpr int32_t kPlacedPerRefresh = 10;
        static constexpr int32_t kSendType = 1;

        PrivateChatWindow() {}
        int32_t get_FriendId() { return FriendId; }
        void SetFriend(int32_t userId);
        void ShowConversation();
        void OnEnable();
        void OnSend();
        void Refresh();
        Ref<System::Collections::IEnumerator> Poll();

        Ref<ChatListView> ChatList;
        Ref<MorvaEngine::UI::InputField> InputBox;
        int32_t FriendId;
        int32_t ShownFriendId;
        Ref<MessageList> Pending;
        Ref<ChatHeaderView> HeaderView;
        bool ScrollToNewest;
    };
}

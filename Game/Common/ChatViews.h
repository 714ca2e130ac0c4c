#pragma once
// [SECTION] The shared scene helpers' chat views. First cut of what the private chat window
// uses:
//   - ChatListView: the chat list: its items' messages in child order, at most MaxItems;
//     Insert (child position, message) follows the view's child convention (child 0 comes
//     before the first item, child i + 2 follows item i); Clear empties it; scrollbar is the
//     view's scroll bar (null: none). The item visuals come with the view's own issue.
//   - ChatHeaderView: the window's second view; it keeps the friend the window shows.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace MorvaEngine::UI
{
    class Scrollbar;
}

namespace game
{
    class ChatMessage;

    class ChatListView final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ChatListView, "", "ChatListView", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr int32_t kDefaultMaxItems = 50;

        ChatListView() { MaxItems = kDefaultMaxItems; }
        int32_t get_Count();
        Ref<ChatMessage> GetMessage(int32_t index);
        void Insert(int32_t childPosition, Ref<ChatMessage> message);
        void Clear();

        int32_t MaxItems;
        Ref<MorvaEngine::UI::Scrollbar> scrollbar;

    private:
        Ref<System::Collections::Generic::List<Ref<ChatMessage>>> items;
    };

    class ChatHeaderView final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ChatHeaderView, "", "ChatHeaderView", MorvaEngine::ManagedBehaviour)

    public:
        ChatHeaderView() {}
        void SetFriend(int32_t userId) { FriendId = userId; }
        int32_t FriendId;
    };
}

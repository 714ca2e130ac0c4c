/*
 * Holds the messages of a chat list and maps view child positions to list indexes. The list is
 * made by the first Insert, so the other methods must cope with its absence.
 */
#include "Game/Common/ChatViews.h"

#include "Game/UI/PrivateChatCenter.h"
#include "Managed/UI/Widgets/Scrollbar.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using MessageList = System::Collections::Generic::List<Ref<ChatMessage>>;

    int32_t ChatListView::get_Count() { return items.Get() != nullptr ? items->get_Count() : 0; }

    Ref<ChatMessage> ChatListView::GetMessage(int32_t index)
    {
        // Before the first Insert no index is valid, so this fails as an index outside an empty
        // list would.
        if (items.Get() == nullptr)
            Throw(New<System::ArgumentOutOfRangeException>(QUORAX_STR("index")));
        return items->get_Item(index);
    }

    void ChatListView::Insert(int32_t childPosition, Ref<ChatMessage> message)
    {
        if (items.Get() == nullptr)
            items = New<MessageList>();
        // Child 3 becomes index 2, right after item 1. Child 0 gives -1 and is raised to 0; with
        // two messages, child 9 is lowered to 2, the end.
        int32_t index = childPosition - 1;
        index = index < 0 ? 0 : index > items->get_Count() ? items->get_Count() : index;
        items->Insert(index, message);
    }

    void ChatListView::Clear()
    {
        if (items.Get() != nullptr)
            items->Clear();
    }
}

QUORAX_REGISTER(game::ChatListView, game::kGameImage)
{
    QUORAX_FIELD(MaxItems);
    QUORAX_FIELD(scrollbar);
    QUORAX_FIELD(items, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Count);
    QUORAX_METHOD(GetMessage);
    QUORAX_METHOD(Insert);
    QUORAX_METHOD(Clear);
}

QUORAX_REGISTER(game::ChatHeaderView, game::kGameImage)
{
    QUORAX_FIELD(FriendId);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetFriend);
}

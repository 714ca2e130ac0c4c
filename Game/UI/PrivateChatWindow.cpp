/*
 * Drives the window of one conversation by a coroutine that pulls messages from PrivateChatCenter
 * and places them in ChatList in id order. ShowConversation loads the backlog into Pending,
 * Refresh adds what the centre has newly received and moves a few entries per pass into the list.
 * The scroll request stays set until the list has an item to scroll to.
 */
#include "Game/UI/PrivateChatWindow.h"

#include "Game/UI/ChatViews.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/UI/DialogTexts.h"
#include "Game/UI/PrivateChatCenter.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Scrollbar.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace game
{
    namespace
    {
        template<class T> bool WindowPartAlive(const Ref<T>& object) { return MorvaEngine::Object::op_Implicit(object); }
    }

    // Only the id and the header change here. The list changes over in ShowConversation, which
    // compares this id with ShownFriendId.
    void PrivateChatWindow::SetFriend(int32_t userId)
    {
        FriendId = userId;
        if (WindowPartAlive(HeaderView))
            HeaderView->SetFriend(userId);
    }

    void PrivateChatWindow::ShowConversation()
    {
        if (FriendId != ShownFriendId)
        {
            ChatList->Clear();
            ShownFriendId = FriendId;
        }
        ScrollToNewest = true;
        // A list that still has this friend's items is kept, so reopening only asks for the
        // scroll. After a change of friend the list is empty here, and the assignment below
        // replaces whatever the previous friend left in Pending.
        if (ChatList->get_Count() > 0)
            return;
        Pending = PrivateChatCenter::get_Instance()->GetAllMessages(FriendId);
    }

    void PrivateChatWindow::OnEnable()
    {
        ShowConversation();
        StartCoroutine(Poll());
    }

    Ref<System::Collections::IEnumerator> PrivateChatWindow::Poll()
    {
        // The coroutine outlives this call, so it holds its own reference to the window across the
        // waits.
        Ref<PrivateChatWindow> self(this);
        co_yield New<MorvaEngine::WaitForSeconds>(0.1f);
        float interval = 0.2f;
        int32_t counter = 0;
        while (self->get_isActiveAndEnabled())
        {
            interval = 0.2f;
            // Passes 1 to 4 only refresh; the fifth raises the counter to 5, requests and starts
            // again from 0, which at 0.2 s a pass is about a second.
            if (++counter > 4)
            {
                counter = 0;
                Ref<PrivateChatCenter> center = PrivateChatCenter::get_Instance();
                center->RequestMessages(self->FriendId, true);
                Ref<ChatConversation> conversation = center->GetConversation(self->FriendId);
                if (conversation.Get() != nullptr && conversation->HasOlderMessages())
                {
                    interval = 0.1f;
                    co_yield New<MorvaEngine::WaitForSeconds>(0.2f);
                    // FriendId is read again after the wait, so a change of friend in between
                    // applies to this request.
                    center->RequestMessages(self->FriendId, false);
                }
            }
            self->Refresh();
            co_yield New<MorvaEngine::WaitForSeconds>(interval);
        }
    }

    void PrivateChatWindow::Refresh()
    {
        if (Pending.Get() == nullptr)
            Pending = New<MessageList>();
        Ref<MessageList> taken = PrivateChatCenter::get_Instance()->TakeNewMessages(FriendId);
        if (taken.Get() != nullptr && taken->get_Count() > 0)
        {
            for (const Ref<ChatMessage>& m : *taken)
                Pending->Add(m);
            // The loop below takes from the end of Pending and relies on ascending ids. The ids
            // are 64-bit, so they are compared rather than subtracted into the 32-bit result.
            Pending->Sort(System::Comparison<Ref<ChatMessage>>::Create(
                [](Ref<ChatMessage> a, Ref<ChatMessage> b) { return a->Id < b->Id ? -1 : a->Id > b->Id ? 1 : 0; }));
        }
        int32_t placed = 0;
        // Going backwards keeps the remaining indexes valid after RemoveAt.
        for (int32_t p = Pending->get_Count() - 1; p >= 0 && placed < kPlacedPerRefresh; --p)
        {
            Ref<ChatMessage> m = Pending->get_Item(p);
            int32_t at = ChatList->get_Count() - 1;
            // With 3, 5 and 9 shown, message 7 passes 9 and stops at 5, index 1.
            while (at >= 0 && ChatList->GetMessage(at)->Id > m->Id)
                --at;
            if (at >= 0)
            {
                if (ChatList->GetMessage(at)->Id != m->Id)
                    ChatList->AddMessage(m, at + 2);
                Pending->RemoveAt(p);
                // A dropped duplicate counts towards the limit as well.
                ++placed;
            }
            else if (ChatList->get_Count() < ChatList->MaxItems)
            {
                ChatList->AddMessage(m, 0);
                Pending->RemoveAt(p);
                ++placed;
            }
        }
        if (ChatList->get_Count() > 0 && ScrollToNewest)
        {
            // Cleared only once an item exists, so a window opened before its first message still
            // scrolls later.
            ScrollToNewest = false;
            if (WindowPartAlive(ChatList->scrollbar))
                ChatList->scrollbar->set_value(0.0f);
        }
    }

    void PrivateChatWindow::OnSend()
    {
        Ref<System::String> text = InputBox->get_text();
        if (System::String::IsNullOrEmpty(text))
        {
            NoticeService::get_Instance()->Show(Ref<System::String>(QuoraxStringNew(dialog_texts::kEmptyMessagePrompt)));
            // Nothing is sent and the input stays as it is.
            return;
        }
        PrivateChatCenter::get_Instance()->SendMessage(FriendId, kSendType, text);
        InputBox->set_text(System::String::Empty());
    }
}

QUORAX_REGISTER(game::PrivateChatWindow, game::kBaseUiImage)
{
    QUORAX_FIELD(ChatList);
    QUORAX_FIELD(InputBox);
    QUORAX_FIELD(FriendId);
    QUORAX_FIELD(ShownFriendId);
    QUORAX_FIELD(Pending);
    QUORAX_FIELD(HeaderView);
    QUORAX_FIELD(ScrollToNewest);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_FriendId);
    QUORAX_METHOD(SetFriend);
    QUORAX_METHOD(ShowConversation);
    QUORAX_METHOD(OnEnable, QUORAX_PRIVATE);
    QUORAX_METHOD(OnSend);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(Poll);
}

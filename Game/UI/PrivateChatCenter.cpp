/*
 * Holds private conversations on the client and fills them from server replies. Requests go out
 * through HttpApi without a callback; answers come back through the AppEvents handlers bound in
 * the constructor, which merge pages into a ChatConversation or store a ChatUserInfo. Each
 * conversation keeps its messages sorted by id, plus the id ranges already fetched, so gaps can be
 * asked for later. User details and failed avatar downloads wait in two queues that Tick drains
 * slowly. Views poll: a name or picture may be absent at first and appear on a later call.
 */
#include "Game/UI/PrivateChatCenter.h"
#include "Game/Common/GameText.h"

#include "Game/Common/AppMain.h"
#include "Game/Common/AssetLoader.h"
#include "Game/Session/VoiceManager.h"
#include "Game/Requests/AppEvents.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/HttpApi.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/UI/DialogTexts.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Networking/WWW.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Collections/Queue.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;
    using System::String;
    using StringRef = PrivateChatCenter::StringRef;

    namespace
    {
        // Lent to the voice recorder: a chat recording goes out as a message of this centre.
        struct VoiceChatHook
        {
            VoiceChatHook()
            {
                VoiceManager::sendChat = [](int32_t toUserId, int32_t kind, Ref<System::String> text) {
                    PrivateChatCenter::get_Instance()->SendMessage(toUserId, kind, text);
                };
            }
        } s_VoiceChatHook;

        bool IsEmpty(const StringRef& text) { return text.Get() == nullptr || text->get_Length() == 0; }

        // Only web addresses are fetched: a server-given file: or other address never is.
        bool IsWebAddress(const StringRef& url)
        {
            if (url.Get() == nullptr)
                return false;
            auto startsWith = [&](const char* prefix) {
                int32_t i = 0;
                for (; prefix[i] != 0; ++i)
                {
                    if (i >= url->get_Length())
                        return false;
                    char16_t c = url->get_Chars(i);
                    if (c >= u'A' && c <= u'Z')
                        c = (char16_t)(c - u'A' + u'a');
                    if (c != (char16_t)prefix[i])
                        return false;
                }
                return true;
            };
            return startsWith("http://") || startsWith("https://");
        }

        // Merge relies on this test: MergeRange reads the first and last item of the list, which
        // an empty page does not have.
        bool HasMessages(const Ref<ChatPageReply>& page)
        {
            return page.Get() != nullptr && page->Messages.Get() != nullptr && page->Messages->get_Count() > 0;
        }
    }

    // [SECTION] ChatIdRange, ChatMessage

    bool ChatIdRange::Overlaps(Ref<ChatIdRange> other)
    {
        return (other->FromId >= FromId && other->FromId <= ToId) || (other->ToId >= FromId && other->ToId <= ToId);
    }

    // Gives the smallest range covering both, such as [10,30] for [10,20] and [15,30], and null
    // when a does not report an overlap with b. The argument order therefore matters in the same
    // way as for Overlaps. The inputs are left unchanged.
    Ref<ChatIdRange> ChatIdRange::Merge(Ref<ChatIdRange> a, Ref<ChatIdRange> b)
    {
        if (!a->Overlaps(b))
            return Ref<ChatIdRange>();
        return New<ChatIdRange>(a->FromId < b->FromId ? a->FromId : b->FromId, a->ToId > b->ToId ? a->ToId : b->ToId);
    }

    // Copies the record's values only. The sender's name and picture are not part of it and are
    // looked up later by the getters.
    ChatMessage::ChatMessage(Ref<ChatMessageRecord> record)
    {
        Id = record->Id;
        SenderId = record->SenderId;
        Kind = record->Kind;
        Text1 = record->Text1;
        Long1 = record->Long1;
        Long2 = record->Long2;
    }

    // Long1 counts milliseconds from the start of 1970 in UTC, and the result is in local time:
    // 86400000 is midnight UTC on 2 January 1970, shifted to the local zone.
    System::DateTime ChatMessage::get_SendTime()
    {
        const System::DateTime epoch(1970, 1, 1, 0, 0, 0, System::DateTimeKind::Utc);
        const int64_t ticksPerMs = System::TimeSpan::TicksPerMillisecond;
        // A peer's value: kept inside the calendar rather than raising.
        const int64_t lowest = -(epoch.get_Ticks() / ticksPerMs), highest = (System::DateTime::MaxTicks - epoch.get_Ticks()) / ticksPerMs;
        const int64_t ms = Long1 < lowest ? lowest : (Long1 > highest ? highest : Long1);
        return System::DateTime(epoch.get_Ticks() + ms * ticksPerMs, System::DateTimeKind::Utc).ToLocalTime();
    }

    // Remembers the name once it is known. Until then the call returns null, and GetUserInfo
    // queues a request for the sender, so asking again later is what brings the name in.
    StringRef ChatMessage::GetSenderName()
    {
        if (SenderName.Get() != nullptr)
            return SenderName;
        if (Ref<ChatUserInfo> info = PrivateChatCenter::get_Instance()->GetUserInfo(SenderId); info.Get() != nullptr)
            SenderName = info->Name;
        return SenderName;
    }

    // Unlike the name, the picture is read anew on each call, because OnUserInfo first stores a
    // default one and DownloadPicture may replace it later.
    Ref<MorvaEngine::Sprite> ChatMessage::GetSenderAvatar()
    {
        if (Ref<ChatUserInfo> info = PrivateChatCenter::get_Instance()->GetUserInfo(SenderId); info.Get() != nullptr)
            SenderAvatar = As<MorvaEngine::Sprite>(info->Picture);
        return SenderAvatar;
    }

    // [SECTION] ChatConversation

    ChatConversation::ChatConversation()
    {
        Ranges = New<RangeList>();
        Messages = New<MessageList>();
        NewMessages = New<MessageList>();
    }

    ChatConversation::ChatConversation(int32_t userId) : ChatConversation() { UserId = userId; }

    // Two or more ranges mean a gap between them, so something older than the newest range is
    // still to be fetched. With a single range the server's oldest id decides: 5 against a range
    // [40,60] gives true, 40 gives false.
    bool ChatConversation::HasOlderMessages()
    {
        const int32_t count = Ranges->get_Count();
        if (count == 0)
            return false;
        if (count >= 2)
            return true;
        return ServerOldestId < Ranges->get_Item(0)->FromId;
    }

    // The server's values are taken even from a page without messages, since HasOlderMessages
    // depends on ServerOldestId. The range and the messages are merged only when there are some.
    void ChatConversation::Merge(Ref<ChatPageReply> page)
    {
        ServerValue = page->ServerValue;
        ServerOldestId = page->ServerOldestId;
        if (!HasMessages(page))
            return;
        MergeRange(page);
        MergeMessages(page);
        if (Messages->get_Count() == 0)
            return;
        // Messages is sorted by id, so its two ends give the oldest and newest id. RequestMessages
        // sends NewestId as the point to continue from.
        OldestId = Messages->get_Item(0)->Id;
        NewestId = Messages->get_Item(Messages->get_Count() - 1)->Id;
        if (Messages->get_Count() > kMostMessages)
        {
            Debug::LogError(Text(dialog_texts::kLogTooManyMessages));
            // Drops the surplus from the front, which is the oldest part, so NewestId stays right
            // and only OldestId has to be read again.
            Messages->RemoveRange(0, Messages->get_Count() - kMostMessages);
            OldestId = Messages->get_Item(0)->Id;
        }
    }

    // Keeps Ranges ascending and free of overlaps. The page's range starts as what was requested,
    // swallows the stored ranges it touches, is then trimmed to the ids that arrived, and goes
    // back in at its sorted place.
    void ChatConversation::MergeRange(const Ref<ChatPageReply>& page)
    {
        Ref<ChatIdRange> r = New<ChatIdRange>(page->RequestedStart, page->RequestedEnd);
        // A stored range that holds the page's whole range, or lies wholly inside it, is
        // merged too: either way they cover common ids.
        for (int32_t i = 0; i < Ranges->get_Count();)
        {
            Ref<ChatIdRange> e = Ranges->get_Item(i);
            Ref<ChatIdRange> merged = e->Overlaps(r) ? ChatIdRange::Merge(e, r) : r->Overlaps(e) ? ChatIdRange::Merge(r, e) : Ref<ChatIdRange>();
            if (merged.Get() == nullptr)
            {
                ++i;
                continue;
            }
            // The grown range takes the place of both. The merged one is removed and the scan
            // starts over, so the remaining ranges are compared with the larger span.
            r = merged;
            Ranges->RemoveAt(i);
            i = 0;
        }
        const auto& list = page->Messages;
        // An end that still equals the requested one was not extended by a stored range, so it
        // shrinks to a real message id. With [40,60] stored and a page for [50,100] holding 61 to
        // 80, the union is [40,100]; 40 stays and 100 becomes 80. This reads the page's list as
        // ascending by id.
        if (r->FromId == page->RequestedStart)
            r->FromId = list->get_Item(0)->Id;
        if (r->ToId == page->RequestedEnd)
            r->ToId = list->get_Item(list->get_Count() - 1)->Id;
        // Looks from the back for the last range that ends before r and inserts after it. For
        // [1,5] and [40,60], a new [10,20] finds [1,5] and goes in at 1; when no range lies below,
        // it goes in at 0.
        int32_t at = 0;
        for (int32_t i = Ranges->get_Count() - 1; i >= 0; --i)
            if (Ranges->get_Item(i)->ToId < r->FromId)
            {
                at = i + 1;
                break;
            }
        Ranges->Insert(at, r);
    }

    // Inserts each unknown record at its sorted place, so pages may arrive in any order and may
    // overlap. A new message enters Messages and NewMessages as the same object; NewMessages keeps
    // the order of arrival, not of ids.
    void ChatConversation::MergeMessages(const Ref<ChatPageReply>& page)
    {
        for (const Ref<ChatMessageRecord>& record : *page->Messages)
        {
            if (record.Get() == nullptr)
                continue;
            // The first stored message whose id is not below the record's.
            int32_t low = 0, high = Messages->get_Count();
            // With ids 10, 20, 30 and a record 25, mid is 1 and 20 is below it, so low becomes 2;
            // then 30 is not below it, so high becomes 2 and the record goes in at 2. An id above
            // them all ends at the count, which appends it.
            while (low < high)
            {
                const int32_t mid = low + (high - low) / 2;
                if (Messages->get_Item(mid)->Id < record->Id)
                    low = mid + 1;
                else
                    high = mid;
            }
            // An id already stored is skipped, so the existing object stays and is not announced
            // as new a second time.
            if (low < Messages->get_Count() && Messages->get_Item(low)->Id == record->Id)
                continue;
            Debug::Log(String::Concat(Text(dialog_texts::kLogPageMessage), System::ToString(record->Id)));
            Ref<ChatMessage> message = New<ChatMessage>(record);
            Messages->Insert(low, message);
            NewMessages->Add(message);
        }
    }

    // [SECTION] PrivateChatCenter

    void PrivateChatCenter::StaticConstructor()
    {
        Conversations = New<ConversationMap>();
        Instance = New<PrivateChatCenter>();
    }

    // TypeInit makes sure StaticConstructor has run, so both the map and the instance exist before
    // the instance is handed out.
    Ref<PrivateChatCenter> PrivateChatCenter::get_Instance()
    {
        TypeInit<PrivateChatCenter>();
        return Instance;
    }

    PrivateChatCenter::PrivateChatCenter()
    {
        InfoQueue = New<IdQueue>();
        AvatarQueue = New<IdQueue>();
        UserInfos = New<InfoMap>();
        TickCountdown = kTickPeriod;
        // No real user id is negative here; TakeLast likewise uses -1 for "none".
        lastInfoQueued = -1;
        Ref<PrivateChatCenter> self(this);
        AppEvents::add_Reply70031(AppEvents::UserInfoHandler::Bind<&PrivateChatCenter::OnUserInfo>(self));
        AppEvents::add_Reply70030(AppEvents::PageHandler::Bind<&PrivateChatCenter::OnMessagePage>(self));
        AppEvents::add_Reply70029(AppEvents::SendResultHandler::Bind<&PrivateChatCenter::OnSendResult>(self));
        // Tick is hooked only if AppMain and a long enough ActionsB exist at this moment, so
        // AppMain has to be set up before the centre is first used. Combine adds Tick to whatever
        // the slot already calls.
        if (Ref<AppMain> app = AppMain::get_Instance(); app.Get() != nullptr && app->ActionsB.Get() != nullptr &&
                                                        app->ActionsB->get_Length() >= kTickSlot + 1)
        {
            Ref<System::Action<>> tick = System::Action<>::Bind<&PrivateChatCenter::Tick>(self);
            app->ActionsB->at(kTickSlot) = Cast<System::Action<>>(System::Delegate::Combine(app->ActionsB->at(kTickSlot), tick));
        }
        // The index into this array is a user's PictureKind, which OnUserInfo limits to 0 or 1.
        DefaultAvatars = Array<Ref<MorvaEngine::Sprite>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
            DefaultAvatars->at(i) = As<MorvaEngine::Sprite>(
                AssetLoader::Load(String::Concat(Text(dialog_texts::kAvatarFolder), Text(dialog_texts::kDefaultAvatarFiles[i])), StringRef(), 3, true));
    }

    // The old centre's handlers and its tick are removed before the new one is made, since the
    // constructor subscribes again and the old object would go on receiving replies. TypeInit
    // comes first so that a later first use cannot run StaticConstructor over the new instance.
    void PrivateChatCenter::ResetForTests()
    {
        TypeInit<PrivateChatCenter>();
        AppEvents::ResetForTests();
        if (Ref<AppMain> app = AppMain::get_Instance(); app.Get() != nullptr && app->ActionsB.Get() != nullptr &&
                                                        app->ActionsB->get_Length() > kTickSlot)
            app->ActionsB->at(kTickSlot) = nullptr;
        Conversations = New<ConversationMap>();
        Instance = New<PrivateChatCenter>();
    }

    Ref<ChatConversation> PrivateChatCenter::GetConversation(int32_t userId)
    {
        Ref<ChatConversation> conversation;
        Conversations->TryGetValue(userId, conversation);
        return conversation;
    }

    // Asks for the messages after the newest known id, or for those before the newest fetched
    // range. With ranges [1,5] and [40,60] an older request names 40, so the gap next to the
    // latest messages is filled first. Without a fetched range there is no such point, and nothing
    // is sent.
    void PrivateChatCenter::RequestMessages(int32_t userId, bool newer)
    {
        Ref<Req70030> body = New<Req70030>();
        body->Int1 = userId;
        body->Long1 = kNotGiven;
        body->Long2 = kNotGiven;
        if (Ref<ChatConversation> conversation = GetConversation(userId); conversation.Get() != nullptr)
        {
            if (newer)
                body->Long1 = conversation->NewestId;
            else if (conversation->Ranges->get_Count() == 0)
                return;
            else
                body->Long2 = conversation->Ranges->get_Item(conversation->Ranges->get_Count() - 1)->FromId;
        }
        else
        {
            // The conversation must exist before the answer arrives, because OnMessagePage drops
            // pages for users without one.
            Conversations->set_Item(userId, New<ChatConversation>(userId));
            if (!newer)
                return;
            body->Long1 = 0;
        }
        HttpApi::get_Instance()->Send(New<MsgHead>(kPageId), body, Ref<HttpApi::ReplyCallback>(), true);
    }

    // Nothing is added to the conversation here; the message shows up when OnSendResult merges the
    // returned page. The player's own data must be present, as the sender id is read from it.
    void PrivateChatCenter::SendMessage(int32_t toUserId, int32_t type, StringRef text)
    {
        Ref<Req70029> body = New<Req70029>();
        body->Int1 = toUserId;
        body->Int2 = RequestApi::get_Instance()->get_MyPlayer()->UserId;
        body->Int3 = type;
        body->Text1 = text;
        HttpApi::get_Instance()->Send(New<MsgHead>(kSendId), body, Ref<HttpApi::ReplyCallback>(), true);
    }

    // Returns null for a user not yet known and queues the id for a later Tick. Asking for 7 three
    // times in a row queues it once; alternating 7 and 8 queues each call, and TakeLast drops the
    // repeats. Once the queue is empty the same id may enter again, so an unanswered request gets
    // repeated.
    Ref<ChatUserInfo> PrivateChatCenter::GetUserInfo(int32_t userId)
    {
        Ref<ChatUserInfo> info;
        if (UserInfos->TryGetValue(userId, info))
            return info;
        // The queue's last element is not appended again: a view asking every frame would
        // grow the queue without end between two ticks.
        if (InfoQueue->get_Count() == 0 || lastInfoQueued != userId)
        {
            InfoQueue->Enqueue(userId);
            lastInfoQueued = userId;
        }
        return Ref<ChatUserInfo>();
    }

    // Hands over the unread messages and forgets them, so a second call right after gives an empty
    // list. A user without a conversation gives null instead. The copy is needed because the
    // internal list is cleared.
    Ref<PrivateChatCenter::MessageList> PrivateChatCenter::TakeNewMessages(int32_t userId)
    {
        Ref<ChatConversation> conversation = GetConversation(userId);
        if (conversation.Get() == nullptr)
            return Ref<MessageList>();
        Ref<MessageList> taken = New<MessageList>();
        for (const Ref<ChatMessage>& message : *conversation->NewMessages)
            taken->Add(message);
        conversation->NewMessages->Clear();
        return taken;
    }

    Ref<PrivateChatCenter::MessageList> PrivateChatCenter::GetAllMessages(int32_t userId)
    {
        Ref<MessageList> all = New<MessageList>();
        Ref<ChatConversation> conversation = GetConversation(userId);
        if (conversation.Get() == nullptr)
            return all;
        // The full list includes the new messages, so they are cleared here; otherwise a following
        // TakeNewMessages would deliver them again.
        conversation->NewMessages->Clear();
        for (const Ref<ChatMessage>& message : *conversation->Messages)
            all->Add(message);
        return all;
    }

    // Only looks: the new messages stay until TakeNewMessages or GetAllMessages fetches them.
    bool PrivateChatCenter::HasNewMessages(int32_t userId)
    {
        Ref<ChatConversation> conversation = GetConversation(userId);
        if (conversation.Get() == nullptr)
            return false;
        Debug::LogError(String::Concat(Text(dialog_texts::kLogStoredCount), System::ToString(conversation->Messages->get_Count())));
        return conversation->NewMessages->get_Count() > 0;
    }

    void PrivateChatCenter::OnUserInfo(Ref<ChatUserInfo> info)
    {
        if (info.Get() == nullptr)  // a body that did not read
            return;
        // The value indexes the two default pictures, so anything else from the server falls back
        // to 0 instead of leaving the array.
        if (info->PictureKind != 0 && info->PictureKind != 1)
            info->PictureKind = 0;
        info->Picture = DefaultAvatars->at(info->PictureKind);
        // The first answer for a user stays, along with any picture downloaded for it; a repeated
        // answer neither replaces it nor starts another download.
        if (UserInfos->ContainsKey(info->UserId))
            return;
        // Stored before the download starts, because DownloadPicture finds the user in this map to
        // set the picture.
        UserInfos->set_Item(info->UserId, info);
        if (!IsEmpty(info->PictureUrl))
            StartDownload(info->UserId, info->PictureUrl);
    }

    void PrivateChatCenter::OnMessagePage(Ref<ChatPageReply> page)
    {
        if (page.Get() == nullptr)
            return;
        if (Ref<ChatConversation> conversation = GetConversation(page->UserId); conversation.Get() != nullptr)
            conversation->Merge(page);
    }

    // When no message came back, the header's first text, if it has one, is shown to the player as
    // a notice. The page is still merged when it exists, as even an empty one carries the server's
    // values.
    void PrivateChatCenter::OnSendResult(Ref<PackHead> header, Ref<ChatPageReply> page)
    {
        if (!HasMessages(page) && header->Texts.Get() != nullptr && header->Texts->get_Length() > 0)
            NoticeService::get_Instance()->Show(header->Texts->at(0));
        Debug::LogError(Text(dialog_texts::kLogSendResult));
        if (page.Get() != nullptr)
            OnMessagePage(page);
    }

    // Counts down to 0 and works on the call after that: from 2, two calls only count and the
    // third acts, so the work happens every kTickPeriod + 1 calls. One firing sends at most one
    // info request and starts at most one avatar download.
    void PrivateChatCenter::Tick()
    {
        if (TickCountdown > 0)
        {
            --TickCountdown;
            return;
        }
        TickCountdown = kTickPeriod;
        SendInfoRequest();
        StartNextDownload();
    }

    // Takes the next id of which no further copy is waiting. From 7, 8, 7 the first 7 is dropped
    // because another follows, 8 is returned and 7 stays for the next call. An empty queue gives
    // -1, and so does a negative id, which is used up.
    int32_t PrivateChatCenter::TakeLast(const Ref<IdQueue>& queue)
    {
        while (queue->get_Count() > 0)
        {
            const int32_t id = queue->Dequeue();
            if (id < 0)
                return -1;
            if (!queue->Contains(id))
                return id;
        }
        return -1;
    }

    void PrivateChatCenter::SendInfoRequest()
    {
        const int32_t id = TakeLast(InfoQueue);
        if (id < 0)
            return;
        Ref<MsgHead> header = New<MsgHead>(kUserInfoId);
        header->Args = Array<int32_t>::New(1);
        header->Args->at(0) = id;
        HttpApi::get_Instance()->Send(header, Ref<System::Object>(), Ref<HttpApi::ReplyCallback>(), true);
    }

    // DownloadPicture queues ids here after a failed fetch. An id without stored user details is
    // simply dropped, as there is no address to load from.
    void PrivateChatCenter::StartNextDownload()
    {
        const int32_t id = TakeLast(AvatarQueue);
        Ref<ChatUserInfo> info;
        if (id < 0 || !UserInfos->TryGetValue(id, info))
            return;
        StartDownload(id, info->PictureUrl);
    }

    // Both first downloads and retries pass through here, so the address check covers them. A
    // refused or null address is not queued again.
    void PrivateChatCenter::StartDownload(int32_t userId, StringRef url)
    {
        if (!IsWebAddress(url))
        {
            Debug::LogWarning(String::Concat(Text(dialog_texts::kLogRefusedAddress), url));
            return;
        }
        BaseFun::StartCoroutine(DownloadPicture(userId, url));
    }

    // Waits by yielding until the request is done, then works on the centre that is current at
    // that time. The centre and the user entry are looked up after the wait, since either may have
    // changed meanwhile.
    Ref<System::Collections::IEnumerator> PrivateChatCenter::DownloadPicture(int32_t userId, StringRef url)
    {
        Ref<MorvaEngine::WWW> www = New<MorvaEngine::WWW>(url);
        while (!www->get_isDone())
            co_yield Ref<System::Object>();
        Ref<PrivateChatCenter> self = get_Instance();
        Ref<ChatUserInfo> info;
        const bool known = self->UserInfos->TryGetValue(userId, info);
        if (!IsEmpty(www->get_error()))
        {
            Debug::LogWarning(String::Concat(Text(dialog_texts::kLogDownloadFailed), www->get_error()));
            // A picture already downloaded stays; else the id waits for a later tick.
            if (known && info->Picture.Get() != nullptr && info->Picture.Get() != self->DefaultAvatars->at(info->PictureKind).Get())
                co_return;
            // Retried when the queue reaches this id on a later Tick, without a limit on the
            // number of attempts.
            self->AvatarQueue->Enqueue(userId);
            co_return;
        }
        Ref<MorvaEngine::Texture2D> texture = New<MorvaEngine::Texture2D>(kPictureSize, kPictureSize);
        if (!texture->LoadImage(www->get_bytes()))
        {
            // The default picture stays; asking again would fetch the same bytes.
            Debug::LogWarning(String::Concat(Text(dialog_texts::kLogUndecodable), url));
            co_return;
        }
        // Read after decoding, so the sprite covers the whole picture whatever the starting size
        // of the texture was.
        const MorvaEngine::Rect whole(0.0f, 0.0f, (float)texture->get_width(), (float)texture->get_height());
        Ref<MorvaEngine::Sprite> sprite = MorvaEngine::Sprite::Create(texture, whole, MorvaEngine::Vector2(0.5f, 0.5f));
        if (self->UserInfos->TryGetValue(userId, info))
            info->Picture = sprite;
    }
}


QUORAX_REGISTER(game::ChatIdRange, game::kBaseUiImage)
{
    QUORAX_FIELD(FromId);
    QUORAX_FIELD(ToId);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Overlaps);
    QUORAX_METHOD(Merge);
}

QUORAX_REGISTER(game::ChatMessage, game::kBaseUiImage)
{
    QUORAX_FIELD(Id);
    QUORAX_FIELD(SenderId);
    QUORAX_FIELD(Kind);
    QUORAX_FIELD(Text1);
    QUORAX_FIELD(Long1);
    QUORAX_FIELD(Long2);
    QUORAX_FIELD(SenderAvatar);
    QUORAX_FIELD(SenderName);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetSenderName);
    QUORAX_METHOD(GetSenderAvatar);
    QUORAX_METHOD(get_Text);
    QUORAX_METHOD(get_SendTime);
}

// MergeRange and MergeMessages are not registered: they are steps of Merge, which checks the page
// before them and updates OldestId and NewestId after them.
QUORAX_REGISTER(game::ChatConversation, game::kBaseUiImage)
{
    QUORAX_FIELD(UserId);
    QUORAX_FIELD(NewestId);
    QUORAX_FIELD(OldestId);
    QUORAX_FIELD(ServerValue);
    QUORAX_FIELD(ServerOldestId);
    QUORAX_FIELD(Ranges);
    QUORAX_FIELD(Messages);
    QUORAX_FIELD(NewMessages);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(HasOlderMessages);
    QUORAX_METHOD(Merge);
}

// The queue and download steps behind Tick are left out, as are GetConversation and ResetForTests;
// the registered methods are the requests, the queries, the reply handlers and Tick itself.
QUORAX_REGISTER(game::PrivateChatCenter, game::kBaseUiImage)
{
    QUORAX_FIELD(Instance);
    QUORAX_FIELD(Conversations);
    QUORAX_FIELD(DefaultAvatars);
    QUORAX_FIELD(UserInfos);
    QUORAX_FIELD(InfoQueue);
    QUORAX_FIELD(AvatarQueue);
    QUORAX_FIELD(TickCountdown);
    QUORAX_FIELD(lastInfoQueued, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(RequestMessages);
    QUORAX_METHOD(SendMessage);
    QUORAX_METHOD(GetUserInfo);
    QUORAX_METHOD(TakeNewMessages);
    QUORAX_METHOD(GetAllMessages);
    QUORAX_METHOD(HasNewMessages);
    QUORAX_METHOD(OnUserInfo);
    QUORAX_METHOD(OnMessagePage);
    QUORAX_METHOD(OnSendResult);
    QUORAX_METHOD(Tick);
}

#pragma once
// [SECTION] The private chat centre: one-to-one conversations with other users.
//   - PrivateChatCenter (one instance, made on first use): fetches pages (70030), merges them
//     into one ordered, duplicate-free store per conversation with the fetched id ranges,
//     sends messages (70029), and resolves the other users' names and pictures through a
//     queue worked one request (70031) and one picture download every 11th Tick. Requests go
//     out through HttpApi.Send without a callback; the replies come back through AppEvents (a reply that does not read is skipped).
//   - ChatConversation: one other user's messages (at most 500, ascending by id), the new
//     ones the views have not taken, the fetched ranges and the server's oldest id.
//   - ChatIdRange: inclusive id range; ChatMessage: one stored message with its sender's
//     name and picture looked up on demand (ChatUserInfo, the 70031 reply: Game/Requests).
// Pictures come only from http and https addresses; one that does not decode keeps the
// default picture and is not asked again. Conversations and user infos are never removed.
// Main thread only.

#include "Game/GameImages.h"
#include "Game/Requests/ChatUserInfo.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Platform/ClassLibrary/DateTime.h"

namespace System
{
    namespace Collections
    {
        class IEnumerator;
    }
    namespace Collections::Generic
    {
        template<class T> class List;
        template<class T> class Queue;
        template<class K, class V> class Dictionary;
    }
}

namespace MorvaEngine
{
    class Sprite;
}

namespace game
{
    class PackHead;

    class ChatIdRange final : public System::Object
    {
        QUORAX_CLASS(ChatIdRange, "", "ChatIdRange", System::Object)

    public:
        ChatIdRange() {}
        ChatIdRange(int64_t from, int64_t to) : FromId(from), ToId(to) {}

        // The other range's start or end lies within this one, bounds included.
        bool Overlaps(Ref<ChatIdRange> other);
        // Null without an overlap (a.Overlaps(b)); else the range over both.
        static Ref<ChatIdRange> Merge(Ref<ChatIdRange> a, Ref<ChatIdRange> b);

        int64_t FromId;
        int64_t ToId;
    };

    class ChatMessage final : public System::Object
    {
        QUORAX_CLASS(ChatMessage, "", "ChatMessage", System::Object)

    public:
        ChatMessage() {}
        explicit ChatMessage(Ref<ChatMessageRecord> record);

        // The cached name, else the stored user info's (then cached); null while unknown.
        Ref<System::String> GetSenderName();
        // The stored user info's picture (cached, may be null), else the cached one.
        Ref<MorvaEngine::Sprite> GetSenderAvatar();
        Ref<System::String> get_Text() { return Text1; }
        // Long1 is the send time in Unix milliseconds (UTC); answered as local time, a
        // value beyond the calendar as its first or last instant.
        System::DateTime get_SendTime();

        int64_t Id;
        int32_t SenderId;
        int32_t Kind;
        Ref<System::String> Text1;
        int64_t Long1;
        int64_t Long2;
        Ref<MorvaEngine::Sprite> SenderAvatar;
        Ref<System::String> SenderName;
    };

    class ChatConversation final : public System::Object
    {
        QUORAX_CLASS(ChatConversation, "", "ChatConversation", System::Object)

    public:
        using MessageList = System::Collections::Generic::List<Ref<ChatMessage>>;
        using RangeList = System::Collections::Generic::List<Ref<ChatIdRange>>;
        static constexpr int32_t kMostMessages = 500;

        ChatConversation();
        explicit ChatConversation(int32_t userId);

        // False without ranges, true with two or more, else whether the server holds older.
        bool HasOlderMessages();
        // A page's bookkeeping: its range merged into Ranges, its new messages inserted.
        void Merge(Ref<ChatPageReply> page);

        int32_t UserId;
        int64_t NewestId;
        int64_t OldestId;
        int64_t ServerValue;
        int64_t ServerOldestId;
        Ref<RangeList> Ranges;
        Ref<MessageList> Messages;
        Ref<MessageList> NewMessages;

    private:
        void MergeRange(const Ref<ChatPageReply>& page);
        void MergeMessages(const Ref<ChatPageReply>& page);
    };

    class PrivateChatCenter final : public System::Object
    {
        QUORAX_CLASS(PrivateChatCenter, "", "PrivateChatCenter", System::Object)
        QUORAX_CCTOR(PrivateChatCenter)

    public:
        using StringRef = Ref<System::String>;
        using MessageList = ChatConversation::MessageList;
        using ConversationMap = System::Collections::Generic::Dictionary<int32_t, Ref<ChatConversation>>;
        using InfoMap = System::Collections::Generic::Dictionary<int32_t, Ref<ChatUserInfo>>;
        using IdQueue = System::Collections::Generic::Queue<int32_t>;

        static constexpr int32_t kSendId = 70029;
        static constexpr int32_t kPageId = 70030;
        static constexpr int32_t kUserInfoId = 70031;
        static constexpr int32_t kTickPeriod = 10;
        static constexpr int32_t kTickSlot = 15;
        static constexpr int32_t kPictureSize = 64;
        static constexpr int64_t kNotGiven = -1;

        PrivateChatCenter();
        static Ref<PrivateChatCenter> get_Instance();
        // Tests only: unsubscribes the instance and forgets it with every conversation.
        static void ResetForTests();

        void RequestMessages(int32_t userId, bool newer);
        void SendMessage(int32_t toUserId, int32_t type, StringRef text);
        Ref<ChatUserInfo> GetUserInfo(int32_t userId);
        Ref<MessageList> TakeNewMessages(int32_t userId);
        Ref<MessageList> GetAllMessages(int32_t userId);
        bool HasNewMessages(int32_t userId);
        Ref<ChatConversation> GetConversation(int32_t userId);

        void OnUserInfo(Ref<ChatUserInfo> info);
        void OnMessagePage(Ref<ChatPageReply> page);
        void OnSendResult(Ref<PackHead> header, Ref<ChatPageReply> page);
        void Tick();

        static inline Ref<PrivateChatCenter> Instance;
        static inline Ref<ConversationMap> Conversations;

        Ref<Array<Ref<MorvaEngine::Sprite>>> DefaultAvatars;
        Ref<InfoMap> UserInfos;
        Ref<IdQueue> InfoQueue;
        Ref<IdQueue> AvatarQueue;
        int32_t TickCountdown;

    private:
        int32_t lastInfoQueued;  // the id InfoQueue ends with while it is not empty
        void SendInfoRequest();
        void StartNextDownload();
        void StartDownload(int32_t userId, StringRef url);
        // The next id of the queue that does not occur again later in it; -1 when none.
        static int32_t TakeLast(const Ref<IdQueue>& queue);
        static Ref<System::Collections::IEnumerator> DownloadPicture(int32_t userId, StringRef url);
    };
}

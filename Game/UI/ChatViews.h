#pragma once
// [SECTION] The shared scene helpers' chat views:
//   - ChatListView: the chat list on the scroll area. AddMessage clones the prefab of the
//     message's kind (kPrefabFormat with the kind, kind 3 assets; loaded once per kind, a
//     kind that does not load is logged and tried again next time) under content at the
//     given sibling index, binds it (its ChatEntryBase answers the height), drops the oldest
//     entry of a full list (MaxItems) and grows the content: the view's own size until the
//     entries are taller, then their summed height. Entries are kept oldest first, each with
//     its message as its value holder's root value. GetMessage reads them back in the order
//     the sibling indexes make by the view's child convention (child 0 comes before the first
//     entry, child i + 2 follows entry i). Clear destroys them all. scrollbar is the view's
//     scroll bar (null: none).
//   - VoiceChatEntry: the entry of a voice message (kind VoiceManager::kChatVoiceKind): the
//     own or the others' side with name and time, and the message's voice record (the
//     sender and the Base64-decoded content). A content that is not Base64 leaves the entry
//     without a voice (one log line); a click then plays nothing, else it plays at once on
//     the voice channel.
//   - ChatHeaderView: the window's second view; it keeps the friend the window shows.
// Main thread only.

#include "Game/GameImages.h"
#include "Game/UI/ChatEntryBase.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections::Generic
{
    template<class T> class List;
    template<class K, class V> class Dictionary;
}

namespace MorvaEngine
{
    class RectTransform;
}

namespace MorvaEngine::UI
{
    class LayoutElement;
    class Scrollbar;
}

namespace game
{
    class ChatBubbleView;
    class ChatMessage;
    class ParamNode;
    class VoiceRecord;

    class ChatListView final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ChatListView, "", "ChatListView", MorvaEngine::ManagedBehaviour)

    public:
        using PrefabCache = System::Collections::Generic::Dictionary<int32_t, Ref<MorvaEngine::GameObject>>;
        using EntryList = System::Collections::Generic::List<Ref<ParamNode>>;
        static constexpr int32_t kDefaultMaxItems = 50;
        static constexpr int32_t kPrefabCacheCapacity = 10;
        static constexpr int32_t kPrefabKind = 3;
        static constexpr const char* kPrefabFormat = "ui/chat_entry_{0}";
        static constexpr const char* kMissingPrefabLog = "ChatListView: no entry prefab for kind ";
        static constexpr const char* kLostPrefabLog = "ChatListView: the entry prefab is gone for kind ";
        static constexpr const char* kNoEntryLog = "ChatListView: the entry prefab has no chat entry for kind ";

        ChatListView();
        void Start();  // engine message: the view's own size
        void AddMessage(Ref<ChatMessage> message, int32_t siblingIndex);
        void Clear();
        static void DestroyEntry(Ref<MorvaEngine::Component> entry);
        int32_t get_Count();
        Ref<ChatMessage> GetMessage(int32_t index);  // oldest first

        Ref<PrefabCache> prefabCache;
        Ref<MorvaEngine::RectTransform> content;
        float minimumWidth;
        float minimumHeight;
        int32_t MaxItems;
        Ref<EntryList> entries;
        float contentHeight;
        Ref<MorvaEngine::UI::Scrollbar> scrollbar;
        Ref<EntryList> shownOrder;  // the entries by the child convention

    private:
        Ref<MorvaEngine::GameObject> PrefabOf(int32_t kind);  // null after its log line
    };

    class VoiceChatEntry final : public ChatEntryBase
    {
        QUORAX_CLASS(VoiceChatEntry, "", "VoiceChatEntry", ChatEntryBase)

    public:
        static constexpr const char* kNotVoiceLog = "VoiceChatEntry: the message holds no voice: ";
        static constexpr const char* kClickLog = "VoiceChatEntry: play";

        VoiceChatEntry() {}
        void Awake();  // engine message: the height source
        float Bind(Ref<ChatMessage> bound) override;
        void Refresh() override;
        void OnClick();

        Ref<ChatMessage> message;
        Ref<MorvaEngine::UI::LayoutElement> heightSource;
        Ref<ChatBubbleView> ownSide;
        Ref<ChatBubbleView> otherSide;
        Ref<ChatBubbleView> currentSide;
        Ref<VoiceRecord> voice;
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

/*
 * Builds a scrolling chat list from one prefab per message kind, and plays voice messages from
 * their entries. AddMessage clones the prefab, binds the message through ChatEntryBase and puts
 * one holder into two lists: entries, in order of arrival, decides what is dropped, and
 * shownOrder, in order of display, is what GetMessage reads. Both lists must hold the same
 * holders, and contentHeight must follow each add and drop. Start has to measure the view before
 * the first message, as the content's minimum size comes from it. A voice entry decodes its sound
 * in Bind, so OnClick only has to play it.
 */
#include "Game/UI/ChatViews.h"

#include "Game/Common/AssetLoader.h"
#include "Game/UI/ChatMessageItem.h"
#include "Game/Common/GameText.h"
#include "Game/Session/VoiceManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/UI/PrivateChatCenter.h"
#include "Game/UI/ScrollingTextList.h"
#include "Managed/UI/Layout/LayoutElement.h"
#include "Managed/UI/Widgets/Scrollbar.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::GameObject;
    using MorvaEngine::Object;
    using System::String;

    namespace
    {
        bool Live(const Ref<Object>& o) { return Object::op_Implicit(o); }
    }

    // [SECTION] ChatListView
    ChatListView::ChatListView()
    {
        prefabCache = New<PrefabCache>(kPrefabCacheCapacity);
        entries = New<EntryList>();
        shownOrder = New<EntryList>();
        MaxItems = kDefaultMaxItems;
    }

    // Clear calls this too, so a view that has changed size is measured again for the next
    // messages.
    void ChatListView::Start()
    {
        const MorvaEngine::Rect own = Cast<MorvaEngine::RectTransform>(get_transform())->get_rect();
        minimumWidth = own.get_width();
        minimumHeight = own.get_height();
    }

    Ref<GameObject> ChatListView::PrefabOf(int32_t kind)
    {
        Ref<GameObject> prefab;
        if (!prefabCache->TryGetValue(kind, prefab))
        {
            // Kind 4 gives the name "ui/chat_entry_4".
            Ref<String> name = String::Format(Text(kPrefabFormat), Box(kind));
            prefab = As<GameObject>(AssetLoader::Load(name, Ref<String>(), kPrefabKind, false));
            if (!Live(prefab))
            {
                LevelLog::Error(String::Concat(Text(kMissingPrefabLog), System::ToString(kind)));
                return nullptr;
            }
            prefabCache->Add(kind, prefab);
        }
        // Catches a cached prefab that was destroyed after loading; one loaded just now has
        // already passed this test.
        if (!Live(prefab))
        {
            LevelLog::Error(String::Concat(Text(kLostPrefabLog), System::ToString(kind)));
            return nullptr;
        }
        return prefab;
    }

    void ChatListView::AddMessage(Ref<ChatMessage> message, int32_t siblingIndex)
    {
        const int32_t kind = message->Kind;
        Ref<GameObject> prefab = PrefabOf(kind);
        if (prefab.Get() == nullptr)
            return;
        Ref<GameObject> entry = Object::Instantiate(prefab);
        Ref<ChatEntryBase> bound = entry->GetComponent<ChatEntryBase>();
        if (!Live(bound))
        {
            LevelLog::Error(String::Concat(Text(kNoEntryLog), System::ToString(kind)));
            // The clone already exists at this point, so it must be destroyed; the lists and the
            // content height are still unchanged.
            return Object::Destroy(entry);
        }
        Ref<MorvaEngine::RectTransform> rect = entry->GetComponent<MorvaEngine::RectTransform>();
        rect->SetParent(content);
        // The scale is set after parenting, so that attaching the entry under content can't leave
        // it with another scale. The sibling index also has to wait, since it counts among the new
        // parent's children.
        rect->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
        rect->SetSiblingIndex(siblingIndex);
        const float height = bound->Bind(message);
        // The oldest holder is fetched before the drop, because afterwards index 0 is a different
        // entry. The change in count then tells whether it went, and shownOrder must lose the same
        // holder.
        Ref<ParamNode> oldest = entries->get_Count() > 0 ? entries->get_Item(0) : nullptr;
        const int32_t before = entries->get_Count();
        const float removed = ScrolledEntries::DropOldest(entries, MaxItems);
        if (entries->get_Count() < before)
            shownOrder->Remove(oldest);
        // With a content height of 1000, a new entry of 80 and 60 removed, the result is 1020.
        contentHeight += height - removed;
        ScrolledEntries::FitContent(content, contentHeight, minimumWidth, minimumHeight);
        Ref<ParamNode> holder = ScrolledEntries::Register(entry, message);
        entries->Add(holder);
        // One child precedes the entries, hence the minus 1. The result is clamped to keep Insert
        // in range: with five holders, sibling index 0 goes to position 0, 3 to position 2 and 9
        // to position 5.
        const int32_t at = siblingIndex - 1;
        shownOrder->Insert(at < 0 ? 0 : at > shownOrder->get_Count() ? shownOrder->get_Count() : at, holder);
    }

    void ChatListView::Clear()
    {
        // The entry objects are destroyed through this list alone; shownOrder refers to the same
        // holders and just needs emptying. The prefab cache is kept, so the next messages need no
        // reload.
        ScrolledEntries::DestroyAll(entries);
        shownOrder->Clear();
        contentHeight = 0.0f;
        Start();
    }

    void ChatListView::DestroyEntry(Ref<MorvaEngine::Component> entry) { ScrolledEntries::Destroy(entry); }

    int32_t ChatListView::get_Count() { return entries->get_Count(); }

    // The index must be from 0 to get_Count() - 1 and follows the display order, which differs
    // from arrival order when a message was inserted above earlier ones.
    Ref<ChatMessage> ChatListView::GetMessage(int32_t index) { return As<ChatMessage>(shownOrder->get_Item(index)->GetValue()); }

    // [SECTION] VoiceChatEntry
    void VoiceChatEntry::Awake() { heightSource = GetComponent<MorvaEngine::UI::LayoutElement>(); }

    float VoiceChatEntry::Bind(Ref<ChatMessage> bound)
    {
        currentSide = ChatBubbleView::ShowSide(bound, ownSide, otherSide);
        message = bound;
        // Cleared first, so that a failed decode leaves no voice from an earlier message. Unlike
        // the text entry, this one carries on when its side is missing, so the voice is still
        // decoded.
        voice = nullptr;
        try
        {
            voice = New<VoiceRecord>(bound->SenderId, System::Convert::FromBase64String(bound->get_Text()), 0);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // Only malformed Base64 and a null text count as a message without voice; other
            // exceptions go on to the caller.
            if (As<System::FormatException>(w.Exception()).Get() == nullptr && As<System::ArgumentNullException>(w.Exception()).Get() == nullptr)
                throw;
            LevelLog::Error(String::Concat(Text(kNotVoiceLog), w.Exception()->get_Message()));
        }
        return Live(heightSource) ? heightSource->get_preferredHeight() : 0.0f;
    }

    void VoiceChatEntry::Refresh()
    {
        if (get_gameObject()->get_activeInHierarchy() && message.Get() != nullptr && Live(currentSide))
            currentSide->ShowSender(message);
    }

    void VoiceChatEntry::OnClick()
    {
        LevelLog::Info(Text(kClickLog));
        if (voice.Get() != nullptr)
            VoiceManager::get_Instance()->PlayVoice(voice, true);
    }
}

QUORAX_REGISTER(game::ChatListView, game::kGameImage)
{
    QUORAX_FIELD(prefabCache, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(content);
    QUORAX_FIELD(minimumWidth, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(minimumHeight, QUORAX_NOT_SERIALIZED);
    // MaxItems is serialized, so a saved scene or prefab can carry its own limit in place of the
    // constructor's 50.
    QUORAX_FIELD(MaxItems);
    QUORAX_FIELD(entries, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(contentHeight, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(scrollbar);
    QUORAX_FIELD(shownOrder, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(AddMessage);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(DestroyEntry);
    QUORAX_METHOD(get_Count);
    QUORAX_METHOD(GetMessage);
}

QUORAX_REGISTER(game::VoiceChatEntry, game::kGameImage)
{
    QUORAX_FIELD(message, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(heightSource, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(ownSide);
    QUORAX_FIELD(otherSide);
    QUORAX_FIELD(currentSide, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(voice, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Bind);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(OnClick);
}

QUORAX_REGISTER(game::ChatHeaderView, game::kGameImage)
{
    QUORAX_FIELD(FriendId);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetFriend);
}

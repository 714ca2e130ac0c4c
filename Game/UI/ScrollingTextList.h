#pragma once
// [SECTION] The UI framework's text list and the tip bubble.
//   - TextListEntry: one text record (kind, first text, second text); a new one has kind 0
//     and no texts.
//   - TextListItem: the item prefab's component. At Start, or at the first SetRecord when
//     that comes first (a fresh clone), it takes its LayoutElement and the second text's
//     rectangle height as its base, once; SetRecord shows a record and grows the preferred
//     height by as much as the second text is taller than the base.
//   - ScrollingTextList: the list under a scrolled content rectangle, oldest item first, at
//     most MaxItems items: each AddRecord clones the prefab under the content, and when full
//     drops the oldest item (its preferred height off the content's). The content is the
//     list's own size until the items are taller, then as tall as they are. Each item's
//     record sits in a value holder on the item that the item's other holders read.
//   - ScrolledEntries: what such lists share (the chat list too): an entry's value holder
//     (on the entry, the source of every holder inside it that has none), dropping the oldest
//     entry of a full list (its layout element's preferred height comes off), and the
//     content's size (the view's own until the entries are taller).
//   - TipBubble: a speech bubble sized to its text (preferred width + Margin), placed to
//     the right or the left of its anchor, hidden by the first frame later than Duration
//     seconds of real time after Show.
// Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections::Generic
{
    template<class T>
    class List;
}

namespace MorvaEngine
{
    class GameObject;
    class RectTransform;
    namespace UI
    {
        class Graphic;
        class LayoutElement;
        class Text;
    }
}

namespace game
{
    class ParamNode;

    class TextListEntry final : public System::Object
    {
        QUORAX_CLASS(TextListEntry, "", "TextListEntry", System::Object)

    public:
        TextListEntry() {}
        int32_t kind;
        Ref<System::String> firstText;
        Ref<System::String> secondText;
    };

    class TextListItem final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TextListItem, "", "TextListItem", MorvaEngine::ManagedBehaviour)

    public:
        TextListItem() {}
        void Start();
        // The item's preferred height after showing the record.
        float SetRecord(Ref<TextListEntry> record);
        static Ref<System::String> LabelForKind(int32_t kind);

        Ref<MorvaEngine::UI::Text> KindLabel;
        Ref<MorvaEngine::UI::Text> FirstText;
        Ref<MorvaEngine::UI::Text> SecondText;
        Ref<MorvaEngine::RectTransform> SecondTextRect;
        Ref<MorvaEngine::UI::LayoutElement> Layout;
        float BaseHeight;
    };

    class ScrolledEntries final : public System::Object
    {
        QUORAX_CLASS(ScrolledEntries, "", "ScrolledEntries", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using HolderList = System::Collections::Generic::List<Ref<ParamNode>>;

        // The holder put on the entry, with value as its root value.
        static Ref<ParamNode> Register(Ref<MorvaEngine::GameObject> entry, Ref<System::Object> value);
        // With count entries at most: the oldest leaves and is destroyed; its height (else 0).
        static float DropOldest(Ref<HolderList> entries, int32_t count);
        static void FitContent(Ref<MorvaEngine::RectTransform> content, float contentHeight, float viewWidth, float viewHeight);
        static void DestroyAll(Ref<HolderList> entries);
        static void Destroy(Ref<MorvaEngine::Component> component);  // its game object, when alive
    };

    class ScrollingTextList final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ScrollingTextList, "", "ScrollingTextList", MorvaEngine::ManagedBehaviour)

    public:
        using HolderList = System::Collections::Generic::List<Ref<ParamNode>>;

        ScrollingTextList() {}
        void Start();
        void AddRecord(Ref<TextListEntry> record);
        void Clear();
        static void DestroyItem(Ref<MorvaEngine::Component> component);
        int32_t get_Count();
        Ref<TextListEntry> GetRecord(int32_t index);  // oldest first

        Ref<MorvaEngine::GameObject> ItemPrefab;
        Ref<MorvaEngine::RectTransform> Content;
        float ViewWidth;
        float ViewHeight;
        int32_t MaxItems;
        Ref<HolderList> Items;
        float ContentHeight;

    private:
        void ReadViewSize();
    };

    class TipBubble final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(TipBubble, "", "TipBubble", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kDefaultDuration = 2.5f;

        TipBubble() { Duration = kDefaultDuration; }
        void Show(Ref<System::String> text, float duration);
        void Update();

        float Duration;
        Ref<MorvaEngine::UI::Graphic> Background;
        Ref<MorvaEngine::UI::Text> Label;
        bool ExtendsRight;
        float ShownAt;
        bool Visible;

        static inline float Margin = 10.0f;
    };
}

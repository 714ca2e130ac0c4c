/*
 * Keeps a scrolling list of text records with a limit on its length, and shows a timed tip bubble.
 * AddRecord clones the item prefab, lets TextListItem fill and measure it, drops the oldest entry
 * if the list is full, resizes the content and stores the entry's ParamNode, from which GetRecord
 * later reads the record. ContentHeight is a running sum, so each height added must come off again
 * when its entry goes. The ScrolledEntries helpers hold no state and work on the list or content
 * passed to them. TipBubble is independent of the list.
 */
#include "Game/UI/ScrollingTextList.h"
#include "Game/Common/GameText.h"

#include "Game/Common/effect_param/ParamNode.h"
#include "Game/UI/DialogTexts.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Layout/LayoutElement.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using MorvaEngine::Object;
    using MorvaEngine::Vector2;
    using MorvaEngine::Vector3;

    namespace
    {
        template<class T> bool ItemAlive(const Ref<T>& object) { return Object::op_Implicit(object); }
    }

    // [SECTION] TextListItem

    void TextListItem::Start()
    {
        // The list shows a record on a fresh clone before the engine starts it; the base taken
        // then stays (the rectangle may have grown to the text since).
        if (ItemAlive(Layout))
            return;
        Layout = GetComponent<MorvaEngine::UI::LayoutElement>();
        // The height before any growth, against which SetRecord measures the second text.
        BaseHeight = SecondTextRect->get_rect().get_height();
    }

    // Returns the item's preferred height, grown by what the second text needs beyond BaseHeight.
    // With a base of 20, a text of 50 and a layout of 60, the excess is 30 and the result 90. The
    // excess is added to the current height, so the method counts on one call for each clone, as
    // AddRecord makes.
    float TextListItem::SetRecord(Ref<TextListEntry> record)
    {
        if (!ItemAlive(Layout))
            Start();
        if (ItemAlive(KindLabel))
            KindLabel->set_text(LabelForKind(record->kind));
        if (ItemAlive(FirstText))
            FirstText->set_text(record->firstText);
        if (ItemAlive(SecondText))
            SecondText->set_text(record->secondText);
        // Measured only after the new text is set, since the preferred height depends on it.
        const float excess = SecondText->get_preferredHeight() - BaseHeight;
        if (excess > 0.0f)
            Layout->set_preferredHeight(Layout->get_preferredHeight() + excess);
        return Layout->get_preferredHeight();
    }

    // Kinds -4 to -1 map to label indexes 0 to 3; all other kinds, zero and positive ones
    // included, share one label.
    Ref<System::String> TextListItem::LabelForKind(int32_t kind)
    {
        if (kind >= -4 && kind <= -1)
            return Text(dialog_texts::kKindLabels[kind + 4]);
        return Text(dialog_texts::kOtherKindLabel);
    }

    // [SECTION] ScrollingTextList

    void ScrollingTextList::Start()
    {
        // AddRecord may already have made the list, and replacing it here would lose its entries.
        if (Items.Get() == nullptr)
            Items = New<HolderList>();
        ReadViewSize();
    }

    // The size is a snapshot taken by Start and Clear; a later change of the rectangle is not seen
    // until one of them runs again.
    void ScrollingTextList::ReadViewSize()
    {
        const MorvaEngine::Rect own = Cast<MorvaEngine::RectTransform>(get_transform())->get_rect();
        ViewWidth = own.get_width();
        ViewHeight = own.get_height();
    }

    void ScrollingTextList::AddRecord(Ref<TextListEntry> record)
    {
        if (Items.Get() == nullptr)
            Items = New<HolderList>();
        Ref<MorvaEngine::GameObject> item = Cast<MorvaEngine::GameObject>(Object::Instantiate(ItemPrefab));
        Ref<MorvaEngine::Transform> itemTransform = item->get_transform();
        itemTransform->SetParent(Content);
        // Changing the parent can alter the local scale, so it is put back to 1.
        itemTransform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
        const float height = item->GetComponent<TextListItem>()->SetRecord(record);
        // Runs before the new entry is added, so a full list drops one and ends at MaxItems again.
        // A limit of 0 still leaves the newest entry, because an empty list has nothing to drop.
        const float removed = ScrolledEntries::DropOldest(Items, MaxItems);
        // With a content height of 100, a new item of 40 and a dropped one of 30, the sum becomes
        // 110.
        ContentHeight += height - removed;
        ScrolledEntries::FitContent(Content, ContentHeight, ViewWidth, ViewHeight);
        Items->Add(ScrolledEntries::Register(item, record));
    }

    // Works before Start too, as DestroyAll accepts a null list. Content keeps its size until the
    // next AddRecord fits it.
    void ScrollingTextList::Clear()
    {
        ScrolledEntries::DestroyAll(Items);
        ContentHeight = 0.0f;
        ReadViewSize();
    }

    void ScrollingTextList::DestroyItem(Ref<MorvaEngine::Component> component) { ScrolledEntries::Destroy(component); }

    // [SECTION] ScrolledEntries
    Ref<ParamNode> ScrolledEntries::Register(Ref<MorvaEngine::GameObject> entry, Ref<System::Object> value)
    {
        Ref<ParamNode> holder = entry->AddComponent<ParamNode>();
        holder->SetRootValue(value);
        // The true argument includes inactive children, so hidden nodes are linked as well.
        Ref<MorvaEngine::ArrayOf<MorvaEngine::Component>> inner = entry->GetComponentsInChildren(TypeOf<ParamNode>(), true);
        for (int32_t i = 0; inner.Get() != nullptr && i < inner->get_Length(); ++i)
        {
            Ref<ParamNode> node = Cast<ParamNode>(inner->at(i));
            // The search also finds the new holder, which must not become its own parent. Nodes
            // that already have a living parent keep it, which preserves links inside the entry.
            if (node.Get() != holder.Get() && !ItemAlive(node->parent))
                node->parent = holder;
        }
        return holder;
    }

    // Returns the height removed, or 0 when there is still room. At most one entry goes per call,
    // so a list of 5 under a limit lowered to 3 stays at 5 as records are added.
    float ScrolledEntries::DropOldest(Ref<HolderList> entries, int32_t count)
    {
        if (entries->get_Count() < count || entries->get_Count() == 0)
            return 0.0f;
        Ref<ParamNode> oldest = entries->get_Item(0);
        entries->RemoveAt(0);
        // Read before the entry is destroyed, because the caller subtracts it from its sum.
        const float height = oldest->GetComponent<MorvaEngine::UI::LayoutElement>()->get_preferredHeight();
        Destroy(oldest);
        return height;
    }

    // Content of 500 in a view of 300 keeps its width and becomes 500 high; content of 300 or less
    // takes the size of the view, so it never gets smaller than that.
    void ScrolledEntries::FitContent(Ref<MorvaEngine::RectTransform> content, float contentHeight, float viewWidth, float viewHeight)
    {
        if (contentHeight > viewHeight)
            content->set_sizeDelta(Vector2(content->get_sizeDelta().x, contentHeight));
        else
            content->set_sizeDelta(Vector2(viewWidth, viewHeight));
    }

    void ScrolledEntries::DestroyAll(Ref<HolderList> entries)
    {
        if (entries.Get() == nullptr)
            return;
        for (const Ref<ParamNode>& holder : *entries)
            Destroy(holder);
        // The holders are removed only after the loop, so the list does not change while it is
        // walked.
        entries->Clear();
    }

    // Takes the whole game object, not just the component, and does nothing for one that is null
    // or already destroyed.
    void ScrolledEntries::Destroy(Ref<MorvaEngine::Component> component)
    {
        if (ItemAlive(component))
            Object::Destroy(component->get_gameObject());
    }

    int32_t ScrollingTextList::get_Count() { return Items.Get() != nullptr ? Items->get_Count() : 0; }

    Ref<TextListEntry> ScrollingTextList::GetRecord(int32_t index)
    {
        // Before the list exists every index counts as out of range.
        if (Items.Get() == nullptr)
            Throw(New<System::ArgumentOutOfRangeException>(QUORAX_STR("index")));
        // A stored value of another type comes back as null.
        return As<TextListEntry>(Items->get_Item(index)->GetValue());
    }

    // [SECTION] TipBubble

    void TipBubble::Show(Ref<System::String> text, float duration)
    {
        Duration = duration;
        Ref<MorvaEngine::RectTransform> background = Background->get_rectTransform();
        // The height is kept; only the width follows the text.
        const float height = background->get_rect().get_height();
        Label->set_text(text);
        // The new text must be set before this, or the width would fit the old one.
        const float width = Label->get_preferredWidth() + Margin;
        background->set_sizeDelta(Vector2(width, height));
        Vector3 at = background->get_localPosition();
        // With a text width of 80 and a Margin of 20, width is 100: the background goes to x = 50
        // and the label to -40 when ExtendsRight is set, otherwise to -50 and 40.
        at.x = ExtendsRight ? width / 2.0f : -width / 2.0f;
        background->set_localPosition(at);
        Ref<MorvaEngine::Transform> label = Label->get_transform();
        Vector3 labelAt = label->get_localPosition();
        labelAt.x = ExtendsRight ? (Margin - width) / 2.0f : (width - Margin) / 2.0f;
        label->set_localPosition(labelAt);
        Visible = true;
        Background->get_gameObject()->SetActive(true);
        // Real time keeps running when game time is slowed or paused. Calling Show again restarts
        // the wait.
        ShownAt = MorvaEngine::Time::get_realtimeSinceStartup();
    }

    void TipBubble::Update()
    {
        // Visible makes the hiding happen once for each Show.
        if (Visible && MorvaEngine::Time::get_realtimeSinceStartup() - ShownAt > Duration)
        {
            Visible = false;
            Background->get_gameObject()->SetActive(false);
        }
    }
}

QUORAX_REGISTER(game::ScrolledEntries, game::kBaseUiImage)
{
    QUORAX_METHOD(Register);
    QUORAX_METHOD(DropOldest);
    QUORAX_METHOD(FitContent);
    QUORAX_METHOD(DestroyAll);
    QUORAX_METHOD(Destroy);
}

QUORAX_REGISTER(game::TextListEntry, game::kBaseUiImage)
{
    QUORAX_FIELD(kind);
    QUORAX_FIELD(firstText);
    QUORAX_FIELD(secondText);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::TextListItem, game::kBaseUiImage)
{
    QUORAX_FIELD(KindLabel);
    QUORAX_FIELD(FirstText);
    QUORAX_FIELD(SecondText);
    QUORAX_FIELD(SecondTextRect);
    QUORAX_FIELD(Layout);
    QUORAX_FIELD(BaseHeight);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(SetRecord);
    QUORAX_METHOD(LabelForKind);
}

QUORAX_REGISTER(game::ScrollingTextList, game::kBaseUiImage)
{
    QUORAX_FIELD(ItemPrefab);
    QUORAX_FIELD(Content);
    QUORAX_FIELD(ViewWidth);
    QUORAX_FIELD(ViewHeight);
    QUORAX_FIELD(MaxItems);
    QUORAX_FIELD(Items);
    QUORAX_FIELD(ContentHeight);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start);
    QUORAX_METHOD(AddRecord);
    QUORAX_METHOD(Clear);
    QUORAX_METHOD(DestroyItem);
    QUORAX_METHOD(get_Count);
    QUORAX_METHOD(GetRecord);
}

QUORAX_REGISTER(game::TipBubble, game::kBaseUiImage)
{
    QUORAX_FIELD(Duration);
    QUORAX_FIELD(Background);
    QUORAX_FIELD(Label);
    QUORAX_FIELD(ExtendsRight);
    QUORAX_FIELD(ShownAt);
    QUORAX_FIELD(Visible);
    QUORAX_FIELD(Margin);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Show);
    QUORAX_METHOD(Update);
}

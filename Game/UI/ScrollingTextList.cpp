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
        BaseHeight = SecondTextRect->get_rect().get_height();
    }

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
        const float excess = SecondText->get_preferredHeight() - BaseHeight;
        if (excess > 0.0f)
            Layout->set_preferredHeight(Layout->get_preferredHeight() + excess);
        return Layout->get_preferredHeight();
    }

    Ref<System::String> TextListItem::LabelForKind(int32_t kind)
    {
        if (kind >= -4 && kind <= -1)
            return Text(dialog_texts::kKindLabels[kind + 4]);
        return Text(dialog_texts::kOtherKindLabel);
    }

    // [SECTION] ScrollingTextList

    void ScrollingTextList::Start()
    {
        if (Items.Get() == nullptr)
            Items = New<HolderList>();
        ReadViewSize();
    }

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
        itemTransform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
        const float height = item->GetComponent<TextListItem>()->SetRecord(record);
        float removed = 0.0f;
        if (Items->get_Count() >= MaxItems && Items->get_Count() > 0)
        {
            Ref<ParamNode> oldest = Items->get_Item(0);
            Items->RemoveAt(0);
            removed = oldest->GetComponent<MorvaEngine::UI::LayoutElement>()->get_preferredHeight();
            DestroyItem(oldest);
        }
        ContentHeight += height - removed;
        if (ContentHeight > ViewHeight)
            Content->set_sizeDelta(Vector2(Content->get_sizeDelta().x, ContentHeight));
        else
            Content->set_sizeDelta(Vector2(ViewWidth, ViewHeight));
        Ref<ParamNode> holder = item->AddComponent<ParamNode>();
        holder->SetRootValue(record);
        Ref<MorvaEngine::ArrayOf<MorvaEngine::Component>> inner = item->GetComponentsInChildren(TypeOf<ParamNode>(), true);
        for (int32_t i = 0; inner.Get() != nullptr && i < inner->get_Length(); ++i)
        {
            Ref<ParamNode> node = Cast<ParamNode>(inner->at(i));
            if (node.Get() != holder.Get() && !ItemAlive(node->parent))
                node->parent = holder;
        }
        Items->Add(holder);
    }

    void ScrollingTextList::Clear()
    {
        if (Items.Get() != nullptr)
        {
            for (const Ref<ParamNode>& holder : *Items)
                DestroyItem(holder);
            Items->Clear();
        }
        ContentHeight = 0.0f;
        ReadViewSize();
    }

    void ScrollingTextList::DestroyItem(Ref<MorvaEngine::Component> component)
    {
        if (ItemAlive(component))
            Object::Destroy(component->get_gameObject());
    }

    int32_t ScrollingTextList::get_Count() { return Items.Get() != nullptr ? Items->get_Count() : 0; }

    Ref<TextListEntry> ScrollingTextList::GetRecord(int32_t index)
    {
        if (Items.Get() == nullptr)
            Throw(New<System::ArgumentOutOfRangeException>(QUORAX_STR("index")));
        return As<TextListEntry>(Items->get_Item(index)->GetValue());
    }

    // [SECTION] TipBubble

    void TipBubble::Show(Ref<System::String> text, float duration)
    {
        Duration = duration;
        Ref<MorvaEngine::RectTransform> background = Background->get_rectTransform();
        const float height = background->get_rect().get_height();
        Label->set_text(text);
        const float width = Label->get_preferredWidth() + Margin;
        background->set_sizeDelta(Vector2(width, height));
        Vector3 at = background->get_localPosition();
        at.x = ExtendsRight ? width / 2.0f : -width / 2.0f;
        background->set_localPosition(at);
        Ref<MorvaEngine::Transform> label = Label->get_transform();
        Vector3 labelAt = label->get_localPosition();
        labelAt.x = ExtendsRight ? (Margin - width) / 2.0f : (width - Margin) / 2.0f;
        label->set_localPosition(labelAt);
        Visible = true;
        Background->get_gameObject()->SetActive(true);
        ShownAt = MorvaEngine::Time::get_realtimeSinceStartup();
    }

    void TipBubble::Update()
    {
        if (Visible && MorvaEngine::Time::get_realtimeSinceStartup() - ShownAt > Duration)
        {
            Visible = false;
            Background->get_gameObject()->SetActive(false);
        }
    }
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

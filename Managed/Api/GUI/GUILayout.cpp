#include "Managed/Api/GUI/GUILayout.h"

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/Screen.h"
#include "Managed/Api/GUI/Event.h"
#include "Managed/Api/GUI/GUI.h"
#include "Managed/Api/GUI/GUISkin.h"
#include "Managed/Api/GUI/GUIStyle.h"
#include "Managed/Api/GUI/GUIUtility.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Math/Mathf.h"

namespace MorvaEngine
{
    namespace
    {
        // At most max, then at least min (min wins when they cross).
        float Clamp(float value, float min, float max)
        {
            if (value > max)
                value = max;
            if (value < min)
                value = min;
            return value;
        }
        float Larger(float a, float b) { return a > b ? a : b; }
        float Smaller(float a, float b) { return a < b ? a : b; }
        int32_t Larger(int32_t a, int32_t b) { return a > b ? a : b; }
        int32_t Smaller(int32_t a, int32_t b) { return a < b ? a : b; }
        float HintValue(const Ref<GUILayoutHint>& hint) { return Unbox<float>(hint->value); }
    }

    // [SECTION] GUILayoutItem
    void GUILayoutItem::Setup(float minWidth_, float maxWidth_, float minHeight_, float maxHeight_)
    {
        rect = Rect(0, 0, 0, 0);
        minWidth = minWidth_;
        maxWidth = maxWidth_;
        minHeight = minHeight_;
        maxHeight = maxHeight_;
    }

    GUILayoutItem::GUILayoutItem(float minWidth_, float maxWidth_, float minHeight_, float maxHeight_, Ref<GUIStyle> style)
    {
        Setup(minWidth_, maxWidth_, minHeight_, maxHeight_);
        if (style.Get() == nullptr)
            style = GUIStyle::get_none();
        AdoptStyle(style);
    }

    GUILayoutItem::GUILayoutItem(float minWidth_, float maxWidth_, float minHeight_, float maxHeight_, Ref<GUIStyle> style,
                                 Ref<GUILayoutHints> hints)
    {
        Setup(minWidth_, maxWidth_, minHeight_, maxHeight_);
        AdoptStyle(style);
        ApplyHints(hints);
    }

    Ref<RectOffset> GUILayoutItem::get_margin() { return m_Style->get_margin(); }

    void GUILayoutItem::PlaceHorizontally(float x, float width)
    {
        rect.m_XMin = x;
        rect.m_Width = width;
    }

    void GUILayoutItem::PlaceVertically(float y, float height)
    {
        rect.m_YMin = y;
        rect.m_Height = height;
    }

    void GUILayoutItem::AdoptStyle(Ref<GUIStyle> style)
    {
        stretchWidth = style->get_fixedWidth() == 0.0f && style->get_stretchWidth() ? 1 : 0;
        stretchHeight = style->get_fixedHeight() == 0.0f && style->get_stretchHeight() ? 1 : 0;
        m_Style = style;
    }

    void GUILayoutItem::ApplyHints(Ref<GUILayoutHints> hints)
    {
        if (hints.Get() == nullptr)
            return;
        for (int32_t i = 0; i < hints->get_Length(); ++i)
        {
            Ref<GUILayoutHint> hint = hints->at(i);
            if (hint->kind == GUILayoutHint::kFixedWidth)
            {
                minWidth = maxWidth = HintValue(hint);
                stretchWidth = 0;
            }
            else if (hint->kind == GUILayoutHint::kFixedHeight)
            {
                minHeight = maxHeight = HintValue(hint);
                stretchHeight = 0;
            }
        }
    }

    Ref<System::String> GUILayoutItem::ItemText()
    {
        Ref<System::String> indent = System::String::Empty();
        for (int32_t i = 0; i < s_Indent; ++i)
            indent = System::String::Concat(indent, ApiTexts::LayoutIndentUnit());
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(9);
        args->at(0) = m_Style.Get() != nullptr ? Ref<System::Object>(m_Style->get_name()) : Ref<System::Object>(ApiTexts::LayoutNoStyle());
        args->at(1) = GetType()->get_Name();
        args->at(2) = Box(rect.get_x());
        args->at(3) = Box(rect.get_xMax());
        args->at(4) = Box(rect.get_y());
        args->at(5) = Box(rect.get_yMax());
        args->at(6) = System::String::Format(ApiTexts::LayoutExtentFormat(), Box(minWidth), Box(maxWidth),
                                             stretchWidth != 0 ? ApiTexts::LayoutStretches() : ApiTexts::LayoutFixed());
        args->at(7) = System::String::Format(ApiTexts::LayoutExtentFormat(), Box(minHeight), Box(maxHeight),
                                             stretchHeight != 0 ? ApiTexts::LayoutStretches() : ApiTexts::LayoutFixed());
        args->at(8) = indent;
        return System::String::Concat(indent, System::String::Format(ApiTexts::LayoutItemFormat(), args));
    }

    Ref<System::String> GUILayoutItem::ToString() { return ItemText(); }

    // [SECTION] GUIWrappedTextItem
    GUIWrappedTextItem::GUIWrappedTextItem(Ref<GUIStyle> style, Ref<GUIContent> content_, Ref<GUILayoutHints> hints)
        : GUILayoutItem(0, 0, 0, 0, style)
    {
        content = New<GUIContent>(content_);
        ApplyHints(hints);
        forcedMinHeight = minHeight;
        forcedMaxHeight = maxHeight;
    }

    void GUIWrappedTextItem::MeasureWidth()
    {
        if (minWidth != 0.0f && maxWidth != 0.0f)
            return;
        float min = 0, max = 0;
        get_style()->CalcMinMaxWidth(content, &min, &max);
        if (minWidth == 0.0f)
            minWidth = min;
        if (maxWidth == 0.0f)
            maxWidth = max;
    }

    void GUIWrappedTextItem::MeasureHeight()
    {
        if (forcedMinHeight != 0.0f && forcedMaxHeight != 0.0f)
            return;
        const float h = get_style()->CalcHeight(content, rect.get_width());
        minHeight = forcedMinHeight != 0.0f ? forcedMinHeight : h;
        maxHeight = forcedMaxHeight != 0.0f ? forcedMaxHeight : h;
    }

    // [SECTION] GUILayoutContainer
    GUILayoutContainer::GUILayoutContainer()
    {
        entries = New<EntryList>();
        windowId = -1;
        cursor = 0;
        heightHintGiven = widthHintGiven = false;
        ownMargin = New<RectOffset>();
        Setup(0, 0, 0, 0);
        AdoptStyle(GUIStyle::get_none());
    }

    void GUILayoutContainer::AdoptStyle(Ref<GUIStyle> style)
    {
        GUILayoutItem::AdoptStyle(style);
        Ref<RectOffset> margin = style->get_margin();
        ownMargin->set_left(margin->get_left());
        ownMargin->set_right(margin->get_right());
        ownMargin->set_top(margin->get_top());
        ownMargin->set_bottom(margin->get_bottom());
    }

    void GUILayoutContainer::ApplyHints(Ref<GUILayoutHints> hints)
    {
        if (hints.Get() == nullptr)
            return;
        GUILayoutItem::ApplyHints(hints);
        for (int32_t i = 0; i < hints->get_Length(); ++i)
        {
            const int32_t kind = hints->at(i)->kind;
            if (kind == GUILayoutHint::kFixedWidth)
                widthHintGiven = true;
            else if (kind == GUILayoutHint::kFixedHeight)
                heightHintGiven = true;
        }
    }

    Ref<GUILayoutItem> GUILayoutContainer::NextItem()
    {
        if (cursor < entries->get_Count())
            return entries->get_Item(cursor++);
        Ref<MorvaEngine::Event> current = MorvaEngine::Event::get_current();
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(3);
        args->at(0) = Box(cursor);
        args->at(1) = Box(entries->get_Count());
        args->at(2) = current.Get() != nullptr ? Ref<System::Object>(Box(current->get_rawType())) : Ref<System::Object>();
        Throw(New<System::ArgumentException>(System::String::Format(ApiTexts::LayoutNextItemError(), args)));
    }

    bool GUILayoutContainer::StyleIsNone() { return ReferenceEquals(get_style(), GUIStyle::get_none()); }

    void GUILayoutContainer::MeasureWidth()
    {
        Ref<RectOffset> padding = get_style()->get_padding();
        const int32_t count = entries->get_Count();
        if (count == 0)
        {
            minWidth = maxWidth = (float)padding->get_horizontal();
            return;
        }
        childMinWidth = childMaxWidth = 0;
        stretchCountX = 0;
        int32_t left = 0, right = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutItem> entry = entries->get_Item(i);
            entry->MeasureWidth();
            Ref<RectOffset> m = entry->get_margin();
            if (i == 0)
            {
                left = m->get_left();
                right = m->get_right();
            }
            else
            {
                left = Smaller(m->get_left(), left);
                right = Smaller(m->get_right(), right);
            }
            childMinWidth = Larger(entry->minWidth + (float)m->get_horizontal(), childMinWidth);
            childMaxWidth = Larger(entry->maxWidth + (float)m->get_horizontal(), childMaxWidth);
            stretchCountX += entry->stretchWidth;
        }
        childMinWidth -= (float)(left + right);
        childMaxWidth -= (float)(left + right);
        int32_t padL = 0, padR = 0;
        if (!StyleIsNone() || heightHintGiven)
        {
            padL = Larger(padding->get_left(), left);
            padR = Larger(padding->get_right(), right);
        }
        else
        {
            ownMargin->set_left(left);
            ownMargin->set_right(right);
        }
        minWidth = Larger(minWidth, childMinWidth + (float)(padL + padR));
        if (maxWidth == 0.0f)
        {
            stretchWidth += stretchCountX + (get_style()->get_stretchWidth() ? 1 : 0);
            maxWidth = childMaxWidth + (float)(padL + padR);
        }
        else
            stretchWidth = 0;
        maxWidth = Larger(maxWidth, minWidth);
        const float fixedWidth = get_style()->get_fixedWidth();
        if (fixedWidth != 0.0f)
        {
            minWidth = maxWidth = fixedWidth;
            stretchWidth = 0;
        }
    }

    void GUILayoutContainer::MeasureHeight()
    {
        Ref<RectOffset> padding = get_style()->get_padding();
        const int32_t count = entries->get_Count();
        if (count == 0)
        {
            minHeight = maxHeight = (float)padding->get_vertical();
            return;
        }
        childMinHeight = childMaxHeight = 0;
        stretchCountY = 0;
        int32_t lastBottom = 0, top = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutItem> entry = entries->get_Item(i);
            entry->MeasureHeight();
            Ref<RectOffset> m = entry->get_margin();
            if (i == 0)
                top = m->get_top();
            const float gap = i == 0 ? 0.0f : (float)Larger(lastBottom, m->get_top());
            childMinHeight += entry->minHeight + gap;
            childMaxHeight += entry->maxHeight + gap;
            lastBottom = m->get_bottom();
            stretchCountY += entry->stretchHeight;
        }
        const int32_t bottom = lastBottom;
        int32_t padT = 0, padB = 0;
        if (StyleIsNone() && !widthHintGiven)
        {
            ownMargin->set_top(top);
            ownMargin->set_bottom(bottom);
        }
        else
        {
            padT = Larger(padding->get_top(), top);
            padB = Larger(padding->get_bottom(), bottom);
        }
        minHeight = Larger(minHeight, childMinHeight + (float)(padT + padB));
        if (maxHeight == 0.0f)
        {
            stretchHeight += stretchCountY + (get_style()->get_stretchHeight() ? 1 : 0);
            maxHeight = childMaxHeight + (float)(padT + padB);
        }
        else
            stretchHeight = 0;
        maxHeight = Larger(maxHeight, minHeight);
        const float fixedHeight = get_style()->get_fixedHeight();
        if (fixedHeight != 0.0f)
        {
            minHeight = maxHeight = fixedHeight;
            stretchHeight = 0;
        }
    }

    void GUILayoutContainer::PlaceHorizontally(float x, float width)
    {
        GUILayoutItem::PlaceHorizontally(x, width);
        const int32_t count = entries->get_Count();
        Ref<RectOffset> padding = get_style()->get_padding();
        if (!StyleIsNone())
        {
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<GUILayoutItem> e = entries->get_Item(i);
                Ref<RectOffset> m = e->get_margin();
                const float l = (float)Larger(m->get_left(), padding->get_left());
                const float r = (float)Larger(m->get_right(), padding->get_right());
                float w = width - r - l;
                if (e->stretchWidth == 0)
                    w = Clamp(w, e->minWidth, e->maxWidth);
                e->PlaceHorizontally(x + l, w);
            }
            return;
        }
        const float bx = x - (float)ownMargin->get_left();
        const float bw = width + (float)ownMargin->get_horizontal();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutItem> e = entries->get_Item(i);
            Ref<RectOffset> m = e->get_margin();
            float w = bw - (float)m->get_horizontal();
            if (e->stretchWidth == 0)
                w = Clamp(w, e->minWidth, e->maxWidth);
            e->PlaceHorizontally(bx + (float)m->get_left(), w);
        }
    }

    void GUILayoutContainer::PlaceVertically(float y, float height)
    {
        GUILayoutItem::PlaceVertically(y, height);
        const int32_t count = entries->get_Count();
        if (count == 0)
            return;
        if (!StyleIsNone())
        {
            Ref<RectOffset> padding = get_style()->get_padding();
            const float top = (float)Larger(padding->get_top(), entries->get_Item(0)->get_margin()->get_top());
            const float bottom = (float)Larger(padding->get_bottom(), entries->get_Item(count - 1)->get_margin()->get_bottom());
            y += top;
            height -= bottom + top;
        }
        float scale = 0.0f;
        if (childMinHeight != childMaxHeight)
            scale = Clamp((height - childMinHeight) / (childMaxHeight - childMinHeight), 0.0f, 1.0f);
        float extra = 0.0f;
        if (height > childMaxHeight && stretchCountY > 0)
            extra = (height - childMaxHeight) / (float)stretchCountY;
        int32_t lastBottom = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutItem> e = entries->get_Item(i);
            Ref<RectOffset> m = e->get_margin();
            float h = Mathf::Lerp(e->minHeight, e->maxHeight, scale);
            const float gap = i == 0 ? 0.0f : (float)Larger(lastBottom, m->get_top());
            lastBottom = m->get_bottom();
            y += gap;
            h += extra * (float)e->stretchHeight;
            e->PlaceVertically(Mathf::Round(y), Mathf::Round(h));
            y += h;
        }
    }

    Ref<System::String> GUILayoutContainer::ToString()
    {
        Ref<System::String> text = System::String::Concat(ItemText(), ApiTexts::LayoutChildHeightLabel(),
                                                          Box(childMinHeight)->ToString(), ApiTexts::LayoutEntriesOpen());
        s_Indent += 4;
        const int32_t count = entries->get_Count();
        for (int32_t i = 0; i < count; ++i)
            text = System::String::Concat(text, entries->get_Item(i)->ToString(), ApiTexts::LayoutLineEnd());
        s_Indent -= 4;
        Ref<System::String> indent = System::String::Empty();
        for (int32_t i = 0; i < s_Indent; ++i)
            indent = System::String::Concat(indent, ApiTexts::LayoutIndentUnit());
        return System::String::Concat(text, indent, ApiTexts::LayoutEntriesClose());
    }

    // [SECTION] GUILayoutUtility
    GUILayoutUtility::LayoutSet::LayoutSet()
    {
        root = New<GUILayoutContainer>();
        containerStack = New<Stack>();
        windows = New<GUILayoutContainer>();
        containerStack->Add(root);
    }

    void GUILayoutUtility::LayoutSet::CopyFrom(Ref<LayoutSet> other)
    {
        root = other->root;
        containerStack = other->containerStack;
        windows = other->windows;
    }

    void GUILayoutUtility::StaticConstructor()
    {
        s_LayoutSets = New<SetMap>();
        s_WindowLayoutSets = New<SetMap>();
        s_ActiveSet = New<LayoutSet>();
        s_PlaceholderRect = Rect(0, 0, 1, 1);
    }

    Ref<GUILayoutUtility::LayoutSet> GUILayoutUtility::SelectLayoutSet(int32_t id, bool isWindow)
    {
        TypeInit<GUILayoutUtility>();
        Ref<SetMap> map = isWindow ? s_WindowLayoutSets : s_LayoutSets;
        Ref<LayoutSet> set;
        if (!map->TryGetValue(id, set))
        {
            set = New<LayoutSet>();
            map->set_Item(id, set);
        }
        s_ActiveSet->CopyFrom(set);
        return set;
    }

    void GUILayoutUtility::BeginSet(Ref<LayoutSet> set, Ref<GUIStyle> style, int32_t windowId, Ref<GUILayoutHints> hints, bool isWindow)
    {
        if (MorvaEngine::Event::get_current()->get_type() != EventType::Layout)
        {
            s_ActiveSet->CopyFrom(set);
            return;
        }
        Ref<GUILayoutContainer> root = New<GUILayoutContainer>();
        if (isWindow)
        {
            root->set_style(style);
            root->windowId = windowId;
            if (hints.Get() != nullptr)
                root->ApplyHints(hints);
        }
        set->root = root;
        s_ActiveSet->root = root;
        s_ActiveSet->containerStack->Clear();
        s_ActiveSet->containerStack->Add(root);
        Ref<GUILayoutContainer> windows = New<GUILayoutContainer>();
        set->windows = windows;
        s_ActiveSet->windows = windows;
    }

    void GUILayoutUtility::BeginLayout(int32_t ownerId) { BeginSet(SelectLayoutSet(ownerId, false), nullptr, -1, nullptr, false); }

    void GUILayoutUtility::BeginWindowLayout(int32_t windowId, Ref<GUIStyle> style, Ref<GUILayoutHints> hints)
    {
        BeginSet(SelectLayoutSet(windowId, true), style, windowId, hints, true);
    }

    void GUILayoutUtility::RunLayout()
    {
        TypeInit<GUILayoutUtility>();
        Ref<GUILayoutContainer> root = s_ActiveSet->root;
        if (root->windowId == -1)
        {
            const float pixelsPerPoint = GUIUtility::get_pixelsPerPoint();
            root->MeasureWidth();
            root->PlaceHorizontally(0, Smaller((float)Screen::get_width() / pixelsPerPoint, root->maxWidth));
            root->MeasureHeight();
            root->PlaceVertically(0, Smaller((float)Screen::get_height() / pixelsPerPoint, root->maxHeight));
        }
        else
            RelayoutContainer(root);
        LayoutFreeContainers(s_ActiveSet->windows);
    }

    void GUILayoutUtility::RunFullScreenLayout()
    {
        TypeInit<GUILayoutUtility>();
        Ref<GUILayoutContainer> root = s_ActiveSet->root;
        const float pixelsPerPoint = GUIUtility::get_pixelsPerPoint();
        root->MeasureWidth();
        root->PlaceHorizontally(0, (float)Screen::get_width() / pixelsPerPoint);
        root->MeasureHeight();
        root->PlaceVertically(0, (float)Screen::get_height() / pixelsPerPoint);
        LayoutFreeContainers(s_ActiveSet->windows);
    }

    void GUILayoutUtility::LayoutFreeContainers(Ref<GUILayoutContainer> container)
    {
        const int32_t count = container->entries->get_Count();
        for (int32_t i = 0; i < count; ++i)
            RelayoutContainer(Cast<GUILayoutContainer>(container->entries->get_Item(i)));
        container->cursor = 0;
    }

    void GUILayoutUtility::RelayoutContainer(Ref<GUILayoutContainer> c)
    {
        const float keptMinWidth = c->minWidth, keptMaxWidth = c->maxWidth;
        c->MeasureWidth();
        c->PlaceHorizontally(c->rect.get_x(), Clamp(c->maxWidth, keptMinWidth, keptMaxWidth));
        const float keptMinHeight = c->minHeight, keptMaxHeight = c->maxHeight;
        c->MeasureHeight();
        c->PlaceVertically(c->rect.get_y(), Clamp(c->maxHeight, keptMinHeight, keptMaxHeight));
    }

    Rect GUILayoutUtility::ReserveRect(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutHints> hints)
    {
        TypeInit<GUILayoutUtility>();
        GUIUtility::CheckInsideGUIPass();
        const EventType type = MorvaEngine::Event::get_current()->get_type();
        if (type == EventType::Layout)
        {
            if (style->get_isHeightDependentOnWidth())
                s_ActiveSet->root->AddItem(New<GUIWrappedTextItem>(style, content, hints));
            else
            {
                const Vector2 size = style->CalcSizeWithConstraints(content, Vector2(0, 0));
                s_ActiveSet->root->AddItem(New<GUILayoutItem>(size.x, size.x, size.y, size.y, style, hints));
            }
            return s_PlaceholderRect;
        }
        if (type == EventType::Used)
            return s_PlaceholderRect;
        return s_ActiveSet->root->NextItem()->rect;
    }

    // [SECTION] GUIAutoLayout
    void GUIAutoLayout::Label(Ref<System::String> text, Ref<GUILayoutHints> hints)
    {
        DoLabel(GUIContent::TempText(text), GUI::get_skin()->get_label(), hints);
    }
    void GUIAutoLayout::DoLabel(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutHints> hints)
    {
        GUI::Label(GUILayoutUtility::ReserveRect(content, style, hints), content, style);
    }
    bool GUIAutoLayout::Button(Ref<System::String> text, Ref<GUILayoutHints> hints)
    {
        return DoButton(GUIContent::TempText(text), GUI::get_skin()->get_button(), hints);
    }
    bool GUIAutoLayout::DoButton(Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutHints> hints)
    {
        return GUI::Button(GUILayoutUtility::ReserveRect(content, style, hints), content, style);
    }
    bool GUIAutoLayout::Toggle(bool value, Ref<System::String> text, Ref<GUILayoutHints> hints)
    {
        return DoToggle(value, GUIContent::TempText(text), GUI::get_skin()->get_toggle(), hints);
    }
    bool GUIAutoLayout::DoToggle(bool value, Ref<GUIContent> content, Ref<GUIStyle> style, Ref<GUILayoutHints> hints)
    {
        return GUI::Toggle(GUILayoutUtility::ReserveRect(content, style, hints), value, content, style);
    }
    Ref<System::String> GUIAutoLayout::TextField(Ref<System::String> text, Ref<GUILayoutHints> hints)
    {
        return DoTextField(text, -1, false, GUI::get_skin()->get_textField(), hints);
    }

    Ref<System::String> GUIAutoLayout::DoTextField(Ref<System::String> text, int32_t maxLength, bool multiline, Ref<GUIStyle> style,
                                                   Ref<GUILayoutHints> hints)
    {
        const int32_t id = GUIUtility::GetControlID(0, FocusType::Keyboard);
        const bool focused = GUIUtility::get_keyboardControl() == id;
        Ref<GUIContent> content = GUIContent::TempText(focused ? System::String::Concat(text, Input::get_compositionString()) : text);
        const Rect rect = GUILayoutUtility::ReserveRect(content, style, hints);
        if (focused)
            content = GUIContent::TempText(text);
        GUI::DoTextField(rect, id, content, multiline, maxLength, style);
        return content->get_text();
    }

    Ref<GUILayoutHint> GUIAutoLayout::Width(float width) { return New<GUILayoutHint>(GUILayoutHint::kFixedWidth, Box(width)); }
    Ref<GUILayoutHint> GUIAutoLayout::Height(float height) { return New<GUILayoutHint>(GUILayoutHint::kFixedHeight, Box(height)); }
}

QUORAX_REGISTER(MorvaEngine::GUILayoutHint, MorvaEngine::kImage)
{
    QUORAX_FIELD(kind);
    QUORAX_FIELD(value);
}

QUORAX_REGISTER(MorvaEngine::GUILayoutItem, MorvaEngine::kImage)
{
    QUORAX_FIELD(minWidth);
    QUORAX_FIELD(maxWidth);
    QUORAX_FIELD(minHeight);
    QUORAX_FIELD(maxHeight);
    QUORAX_FIELD(rect);
    QUORAX_FIELD(stretchWidth);
    QUORAX_FIELD(stretchHeight);
    QUORAX_FIELD(m_Style, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Indent, QUORAX_PROTECTED);
    QUORAX_METHOD(get_margin);
    QUORAX_METHOD(MeasureWidth);
    QUORAX_METHOD(MeasureHeight);
    QUORAX_METHOD(PlaceHorizontally);
    QUORAX_METHOD(PlaceVertically);
    QUORAX_METHOD(AdoptStyle);
    QUORAX_METHOD(ApplyHints);
    QUORAX_METHOD(ToString);
}

QUORAX_REGISTER(MorvaEngine::GUIWrappedTextItem, MorvaEngine::kImage)
{
    QUORAX_FIELD(content);
    QUORAX_FIELD(forcedMinHeight);
    QUORAX_FIELD(forcedMaxHeight);
}

QUORAX_REGISTER(MorvaEngine::GUILayoutContainer, MorvaEngine::kImage)
{
    QUORAX_FIELD(entries);
    QUORAX_FIELD(windowId);
    QUORAX_FIELD(cursor);
    QUORAX_FIELD(stretchCountX);
    QUORAX_FIELD(stretchCountY);
    QUORAX_FIELD(heightHintGiven);
    QUORAX_FIELD(widthHintGiven);
    QUORAX_FIELD(childMinWidth);
    QUORAX_FIELD(childMaxWidth);
    QUORAX_FIELD(childMinHeight);
    QUORAX_FIELD(childMaxHeight);
    QUORAX_FIELD(ownMargin);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(AddItem);
    QUORAX_METHOD(NextItem);
    QUORAX_METHOD(RewindCursor);
}

QUORAX_REGISTER(MorvaEngine::GUILayoutUtility::LayoutSet, MorvaEngine::kImage)
{
    QUORAX_FIELD(root);
    QUORAX_FIELD(containerStack);
    QUORAX_FIELD(windows);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(MorvaEngine::GUILayoutUtility, MorvaEngine::kImage)
{
    QUORAX_FIELD(s_LayoutSets, QUORAX_PRIVATE);
    QUORAX_FIELD(s_WindowLayoutSets, QUORAX_PRIVATE);
    QUORAX_FIELD(s_ActiveSet, QUORAX_PRIVATE);
    QUORAX_FIELD(s_PlaceholderRect, QUORAX_PRIVATE);
    QUORAX_METHOD(SelectLayoutSet);
    QUORAX_METHOD(BeginLayout);
    QUORAX_METHOD(BeginWindowLayout);
    QUORAX_METHOD(RunLayout);
    QUORAX_METHOD(RunFullScreenLayout);
    QUORAX_METHOD(LayoutFreeContainers);
    QUORAX_METHOD(RelayoutContainer);
    QUORAX_METHOD(ReserveRect);
    QUORAX_NESTED(MorvaEngine::GUILayoutUtility::LayoutSet);
}

QUORAX_REGISTER(MorvaEngine::GUIAutoLayout, MorvaEngine::kImage)
{
    QUORAX_METHOD(Label);
    QUORAX_METHOD(DoLabel);
    QUORAX_METHOD(Button);
    QUORAX_METHOD(DoButton);
    QUORAX_METHOD(Toggle);
    QUORAX_METHOD(DoToggle);
    QUORAX_METHOD(TextField);
    QUORAX_METHOD(DoTextField);
    QUORAX_METHOD(Width);
    QUORAX_METHOD(Height);
}

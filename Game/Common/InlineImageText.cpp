#include "Game/Common/InlineImageText.h"

#include <math.h>

#include "Game/Common/ChatMarkupTexts.h"
#include "Managed/Api/Assets/Resources.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/UI/RectTransformUtility.h"
#include "Managed/UI/Utility/DefaultControls.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/RegularExpressions/Regex.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    using MorvaEngine::Rect;
    using MorvaEngine::UIVertex;
    using MorvaEngine::Vector2;
    using MorvaEngine::Vector3;
    using MorvaEngine::UI::Image;
    using StringRef = Ref<System::String>;
    using MatchRef = Ref<System::Text::RegularExpressions::Match>;
    using System::Text::RegularExpressions::Regex;
    using System::Text::RegularExpressions::RegexOptions;

    namespace
    {
        // A size the image may take: a plain decimal number (no exponent, no NaN or infinity),
        // held to 0..kLargestImage; false for anything else.
        bool ParseImageSize(StringRef text, float& size)
        {
            float value = 0.0f;
            if (!System::TryParse<float>(text, System::NumberStyles::AllowLeadingSign | System::NumberStyles::AllowDecimalPoint, value) ||
                !isfinite(value))
                return false;
            size = value < 0.0f ? 0.0f : (value > InlineImageText::kLargestImage ? InlineImageText::kLargestImage : value);
            return true;
        }

        StringRef GroupText(const MatchRef& m, int32_t number) { return m->get_Groups()->get_Item(number)->get_Value(); }
    }

    LinkInfo::LinkInfo() { boxes = New<BoxList>(); }

    void InlineImageText::StaticConstructor()
    {
        imageTagPattern = New<Regex>(chat_markup::ImageTagPattern(), RegexOptions::Singleline);
        linkTagPattern = New<Regex>(chat_markup::LinkTagPattern(), RegexOptions::Singleline);
        textBuilder = New<System::Text::StringBuilder>();
    }

    InlineImageText::InlineImageText()
    {
        TypeInit<InlineImageText>();
        imagePool = New<ImageList>();
        imageVertexIndices = New<IndexList>();
        links = New<LinkList>();
        onLinkClick = New<LinkClickEvent>();
    }

    bool InlineImageText::IsMissing(Ref<Image> image) { return !MorvaEngine::Object::op_Implicit(image); }

    StringRef InlineImageText::SplitLinkTarget(StringRef target, StringRef& name)
    {
        TypeInit<InlineImageText>();
        const int32_t bar = target->IndexOf(chat_markup::kLinkColorSeparator);
        if (bar < 0)
        {
            name = target;
            return chat_markup::LinkDefaultColor();
        }
        name = target->Substring(0, bar);
        // Only the second part is the colour, as a split at every '|' would give.
        const int32_t next = target->IndexOf(chat_markup::kLinkColorSeparator, bar + 1);
        return next < 0 ? target->Substring(bar + 1) : target->Substring(bar + 1, next - bar - 1);
    }

    void InlineImageText::SetVerticesDirty()
    {
        Text::SetVerticesDirty();
        UpdateInlineImages();
    }

    StringRef InlineImageText::BuildLinkText()
    {
        TypeInit<InlineImageText>();
        textBuilder->Clear();
        links->Clear();
        StringRef source = get_text();
        if (source.Get() == nullptr)
            source = System::String::Empty();
        int32_t p = 0;
        for (MatchRef m = linkTagPattern->Match(source, 0); m->get_Success(); m = linkTagPattern->Match(source, p))
        {
            textBuilder->Append(source, p, m->get_Index() - p);
            StringRef name;
            StringRef color = SplitLinkTarget(GroupText(m, 1), name);
            textBuilder->Append(chat_markup::LinkColorOpen());
            textBuilder->Append(color);
            textBuilder->Append(chat_markup::LinkColorBracket());
            StringRef shown = GroupText(m, 2);
            Ref<LinkInfo> link = New<LinkInfo>();
            link->startIndex = textBuilder->get_Length() * 4;
            link->endIndex = (textBuilder->get_Length() + shown->get_Length()) * 4 - 1;
            link->name = name;
            links->Add(link);
            textBuilder->Append(shown);
            textBuilder->Append(chat_markup::LinkColorClose());
            p = m->get_Index() + m->get_Length();
        }
        textBuilder->Append(source, p, source->get_Length() - p);
        return textBuilder->ToString();
    }

    void InlineImageText::UpdateInlineImages()
    {
        TypeInit<InlineImageText>();
        parsedText = BuildLinkText();
        imageVertexIndices->Clear();
        for (MatchRef m = imageTagPattern->Match(parsedText, 0); m->get_Success();
             m = imageTagPattern->Match(parsedText, m->get_Index() + m->get_Length()))
        {
            imageVertexIndices->Add(m->get_Index() * 4 + 3);
            for (int32_t i = imagePool->get_Count() - 1; i >= 0; --i)
                if (IsMissing(imagePool->get_Item(i)))
                    imagePool->RemoveAt(i);
            if (imagePool->get_Count() == 0)
            {
                Ref<Array<Ref<Image>>> found = GetComponentsInChildren<Image>();
                for (int32_t i = 0; i < found->get_Length(); ++i)
                    imagePool->Add(found->at(i));
            }
            const int32_t slot = imageVertexIndices->get_Count() - 1;
            if (imagePool->get_Count() <= slot)
            {
                Ref<MorvaEngine::GameObject> go = MorvaEngine::UI::DefaultControls::CreateImage(MorvaEngine::UI::DefaultControls::Resources{});
                go->set_layer(get_gameObject()->get_layer());
                Ref<MorvaEngine::RectTransform> rt = Cast<MorvaEngine::RectTransform>(go->get_transform());
                rt->SetParent(get_rectTransform());
                rt->set_localPosition(Vector3::get_zero());
                rt->set_localRotation(MorvaEngine::Quaternion::get_identity());
                rt->set_localScale(Vector3::get_one());
                imagePool->Add(go->GetComponent<Image>());
            }
            Ref<Image> image = imagePool->get_Item(slot);
            float size = 0.0f;
            if (!ParseImageSize(GroupText(m, 2), size))
            {
                // Not a size: no image for this tag (its placeholder still collapses).
                image->set_enabled(false);
                continue;
            }
            StringRef spriteName = GroupText(m, 1);
            Ref<MorvaEngine::Sprite> current = image->get_sprite();
            if (!MorvaEngine::Object::op_Implicit(current) || !System::String::op_Equality(current->get_name(), spriteName))
                image->set_sprite(As<MorvaEngine::Sprite>(MorvaEngine::Resources::Load(spriteName, TypeOf<MorvaEngine::Sprite>())));
            image->get_rectTransform()->set_sizeDelta(Vector2(size, size));
            image->set_enabled(true);
        }
        for (int32_t i = imageVertexIndices->get_Count(); i < imagePool->get_Count(); ++i)
        {
            Ref<Image> image = imagePool->get_Item(i);
            if (!IsMissing(image))
                image->set_enabled(false);
        }
    }

    void InlineImageText::OnPopulateMesh(Ref<MorvaEngine::UI::VertexHelper> toFill)
    {
        // Built from the parsed text; the own text goes back as it was, marking nothing.
        StringRef own = m_Text;
        m_Text = parsedText.Get() != nullptr ? parsedText : own;
        try
        {
            Text::OnPopulateMesh(toFill);
        }
        catch (...)
        {
            m_Text = own;
            throw;
        }
        m_Text = own;

        const int32_t count = toFill->get_currentVertCount();
        UIVertex vertex{};
        for (int32_t i = 0; i < imageVertexIndices->get_Count() && i < imagePool->get_Count(); ++i)
        {
            const int32_t e = imageVertexIndices->get_Item(i);
            if (e >= count)
                continue;
            Ref<Image> image = imagePool->get_Item(i);
            toFill->PopulateUIVertex(vertex, e);
            if (!IsMissing(image))
            {
                Ref<MorvaEngine::RectTransform> rt = image->get_rectTransform();
                const Vector2 size = rt->get_sizeDelta();
                rt->set_anchoredPosition(Vector2(vertex.position.x + size.x * 0.5f, vertex.position.y + size.y * 0.5f));
            }
            UIVertex first{};
            toFill->PopulateUIVertex(first, e - 3);
            UIVertex collapsed = vertex;
            collapsed.position = first.position;
            for (int32_t k = 0; k < 3; ++k)
                toFill->SetUIVertex(collapsed, e - k);
        }
        if (imageVertexIndices->get_Count() > 0)
            imageVertexIndices->Clear();

        for (int32_t l = 0; l < links->get_Count(); ++l)
        {
            Ref<LinkInfo> link = links->get_Item(l);
            link->boxes->Clear();
            if (link->startIndex >= count)
                continue;
            toFill->PopulateUIVertex(vertex, link->startIndex);
            Vector3 min = vertex.position, max = min;
            for (int32_t v = link->startIndex; v < link->endIndex && v < count; ++v)
            {
                toFill->PopulateUIVertex(vertex, v);
                const Vector3 at = vertex.position;
                if (at.x < min.x)
                {
                    // Wrapped onto the next line: the box so far is done.
                    link->boxes->Add(Rect(min.x, min.y, max.x - min.x, max.y - min.y));
                    min = max = at;
                    continue;
                }
                min = Vector3::Min(min, at);
                max = Vector3::Max(max, at);
            }
            link->boxes->Add(Rect(min.x, min.y, max.x - min.x, max.y - min.y));
        }
    }

    void InlineImageText::OnPointerClick(Ref<MorvaEngine::EventSystems::PointerEventData> eventData)
    {
        Vector2 local;
        if (!MorvaEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(get_rectTransform(), eventData->get_position(),
                                                                                  eventData->get_pressEventCamera(), local))
            return;
        for (int32_t l = 0; l < links->get_Count(); ++l)
        {
            Ref<LinkInfo> link = links->get_Item(l);
            for (int32_t b = 0; b < link->boxes->get_Count(); ++b)
                if (link->boxes->get_Item(b).Contains(local))
                {
                    onLinkClick->Invoke(link->name);
                    return;
                }
        }
    }
}

QUORAX_REGISTER(game::LinkInfo, game::kGameImage)
{
    QUORAX_FIELD(startIndex);
    QUORAX_FIELD(endIndex);
    QUORAX_FIELD(name);
    QUORAX_FIELD(boxes);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::LinkClickEvent, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

QUORAX_REGISTER(game::InlineImageText, game::kGameImage)
{
    QUORAX_FIELD(imagePool, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(imageVertexIndices, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(parsedText, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(links, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(onLinkClick, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(imageTagPattern, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(linkTagPattern, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_FIELD(textBuilder, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(SetVerticesDirty);
    QUORAX_METHOD(UpdateInlineImages);
    QUORAX_METHOD(BuildLinkText);
    QUORAX_METHOD(OnPopulateMesh, QUORAX_PROTECTED);
    QUORAX_METHOD(OnPointerClick);
    QUORAX_METHOD(get_onLinkClick);
    QUORAX_METHOD(set_onLinkClick);
    QUORAX_METHOD(SplitLinkTarget);
    QUORAX_METHOD(IsMissing);
}

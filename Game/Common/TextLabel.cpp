/*
 * Turns a string into a row of images, one per character. Init builds a fixed pool of disabled
 * images under a container, and Draw reuses that pool: PlaceChar fills one image per character and
 * advances pen, then Draw moves the whole container for the alignment. pen is the running x within
 * one Draw, while shown keeps the character count for the next one.
 */
#include "Game/Common/TextLabel.h"
#include "Game/Common/GameText.h"

#include "Managed/Api/Application/Application.h"
#include "Platform/ClassLibrary/String.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Utility/DefaultControls.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using MorvaEngine::Object;
    using MorvaEngine::RectTransform;
    using MorvaEngine::Vector2;
    using MorvaEngine::Vector3;
    using MorvaEngine::UI::Image;
    using ImageList = System::Collections::Generic::List<Ref<Image>>;

    TextLabel::TextLabel() : capacity(kDefaultCapacity), pen(0.0f), shown(0), initialised(false) { images = New<ImageList>(); }

    Ref<RectTransform> TextLabel::OwnRect() { return Cast<RectTransform>(get_transform()); }

    void TextLabel::Init()
    {
        // container is not serialized, so a label without it may still have children from an
        // earlier build; the other branch then removes every child, whatever it is.
        if (Object::op_Implicit(container))
        {
            Object::Destroy(container->get_gameObject());
            images->Clear();
        }
        else
        {
            Ref<MorvaEngine::Transform> own = get_transform();
            for (int32_t i = own->get_childCount() - 1; i >= 0; --i)
                Object::Destroy(own->GetChild(i)->get_gameObject());
        }
        Ref<Array<Ref<System::Type>>> types = Array<Ref<System::Type>>::New(1);
        types->at(0) = TypeOf<RectTransform>();
        Ref<MorvaEngine::GameObject> holder = New<MorvaEngine::GameObject>(Text(kContainerName), types);
        container = holder->GetComponent<RectTransform>();
        container->SetParent(get_transform());
        container->set_localPosition(Vector3::get_zero());
        container->set_localScale(Vector3::get_one());
        // The pool size is fixed here, so a later change of capacity takes effect only at the next
        // Init.
        for (int32_t i = 0; i < capacity; ++i)
        {
            Ref<Image> image = MorvaEngine::UI::DefaultControls::CreateImage(MorvaEngine::UI::DefaultControls::Resources{})->GetComponent<Image>();
            image->set_raycastTarget(false);  // a display-only row
            images->Add(image);
            Ref<MorvaEngine::Transform> t = image->get_transform();
            t->SetParent(container);
            t->set_localScale(Vector3::get_one());
            image->set_enabled(false);
        }
        initialised = true;
    }

    void TextLabel::OnEnable()
    {
        if (MorvaEngine::Application::get_isPlaying() && !initialised)
            Init();
    }

    void TextLabel::Start()
    {
        // A non-empty tag takes precedence, so a text given through SetText before Start is not
        // overwritten by the text field.
        if (!System::String::IsNullOrEmpty(text) && System::String::IsNullOrEmpty(tag))
            Draw(text);
    }

    void TextLabel::OnValidate()
    {
        // Runs even when already initialised, so that an edited capacity gets a pool of that size.
        Init();
        Draw(text);
    }

    // The result indexes the sprite set, so the set's order and this mapping must change together.
    // Some characters share a cell: x, X and * all give 12. A space gives kNoCell.
    int32_t TextLabel::CharToSprite(char16_t c)
    {
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        switch (c)
        {
            case u'+': return 10;
            case u'-': return 11;
            case u'*':
            case u'X':
            case u'x': return 12;
            case u'$':
            case u'\uFFE5': return 13;
            case u',':
            case u'\uFF0C': return 14;
            case u'.': return 15;
            case u'/': return 16;
            case u'=': return 17;
            case u'>': return 18;
            case u'<': return 19;
            case u'%': return 20;
            case u'J':
            case u'j': return 21;
            case u'P':
            case u'p': return 22;
            case u'K':
            case u'k': return 23;
            case u'A':
            case u'a': return 24;
            case u'\u5927': return 25;
            case u'\u5C0F': return 26;
            default: return kNoCell;
        }
    }

    Ref<MorvaEngine::Sprite> TextLabel::GetSprite(int32_t cell)
    {
        // The range check also turns kNoCell (-1) and a set with too few sprites into null, which
        // PlaceChar skips.
        if (!Object::op_Implicit(spriteSet) || spriteSet->sprites.Get() == nullptr || cell < 0 || cell >= spriteSet->sprites->get_Length())
            return nullptr;
        return spriteSet->sprites->at(cell);
    }

    Ref<Image> TextLabel::GetImage(int32_t index)
    {
        return index >= 0 && index < images->get_Count() ? images->get_Item(index) : Ref<Image>();
    }

    void TextLabel::Draw(StringRef value)
    {
        if (!initialised)
            Init();
        if (!Object::op_Implicit(spriteSet))
        {
            MorvaEngine::Debug::LogError(Text(kNoSpritesLog));
            return;
        }
        if (capacity < 1)
        {
            MorvaEngine::Debug::LogError(Text(kNoCapacityLog));
            return;
        }
        const int32_t length = value.Get() != nullptr ? value->get_Length() : 0;
        const int32_t count = images->get_Count();
        // Bounded by the pool, so each index passed to PlaceChar has an image. With 15 images, 20
        // characters give 15 and a null text gives 0.
        const int32_t n = length < count ? length : count;
        // Only a shorter text leaves stale images: going from 5 characters to 3 disables images 3
        // and up.
        if (n < shown && n < capacity)
            for (int32_t i = n; i < count; ++i)
                images->get_Item(i)->set_enabled(false);
        pen = 0.0f;
        for (int32_t i = 0; i < n; ++i)
            PlaceChar(value->get_Chars(i), i);
        const float width = OwnRect()->get_rect().get_width();
        // Takes off the spacing after the last character. Two 20-wide characters with spacing 4
        // leave pen at 48 and row at 44; in a 200-wide label the container goes to x = -22
        // centred, 56 right or -100 left.
        const float row = pen - (float)spacing;
        float x = 0.0f;
        switch (alignment)
        {
            case kAlignCentre: x = -row * 0.5f; break;
            case kAlignRight: x = width * 0.5f - row; break;
            case kAlignLeft: x = -width * 0.5f; break;
            // shown must be stored on this path too, because the next Draw compares against it.
            default: shown = n; return;
        }
        container->set_localPosition(Vector3(x, 0.0f, 0.0f));
        shown = n;
    }

    void TextLabel::PlaceChar(char16_t c, int32_t index)
    {
        Ref<Image> image = images->get_Item(index);
        Ref<MorvaEngine::Sprite> sprite = GetSprite(CharToSprite(c));
        image->set_sprite(sprite);
        const bool has = Object::op_Implicit(sprite);
        if (has)
        {
            const float h = OwnRect()->get_rect().get_height();
            const MorvaEngine::Rect r = sprite->get_rect();
            // A 60 by 80 sprite in a 40-high label becomes 30 wide. Its x is the middle of that
            // width, pen + 15, and pen then moves on by 30 plus spacing.
            const float e = h * r.get_width() / r.get_height();
            Ref<RectTransform> rect = image->get_rectTransform();
            rect->set_sizeDelta(Vector2(e, h));
            rect->set_localPosition(Vector3(e * 0.5f + pen, 0.0f, 0.0f));
            pen += e + (float)spacing;
        }
        // Without a sprite pen has not moved, so the next character closes the gap, though this
        // one still uses up its image.
        image->set_enabled(has);
    }

    void TextLabel::SetText(StringRef value)
    {
        if (System::String::Equals(value, tag, System::StringComparison::Ordinal))
            return;
        // Draw never touches tag, so drawing directly does not affect the comparison above.
        tag = value;
        Draw(value);
    }
}

QUORAX_REGISTER(game::TextLabelSprites, game::kGameImage)
{
    QUORAX_FIELD(sprites);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::TextLabel, game::kGameImage)
{
    QUORAX_FIELD(alignment);
    QUORAX_FIELD(tag);
    QUORAX_FIELD(capacity);
    QUORAX_FIELD(spacing);
    QUORAX_FIELD(spriteSet);
    // Working state that Init and Draw rebuild, hence not serialized.
    QUORAX_FIELD(pen, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(shown, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(images, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(text);
    QUORAX_FIELD(container, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(initialised, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(Style);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Init);
    QUORAX_METHOD(OnEnable);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnValidate);
    QUORAX_METHOD(Draw);
    QUORAX_METHOD(SetText);
    QUORAX_METHOD(get_Tag);
    QUORAX_METHOD(CharToSprite);
    QUORAX_METHOD(GetSprite);
    QUORAX_METHOD(get_Shown);
    QUORAX_METHOD(GetImage);
    QUORAX_METHOD(get_Container);
    QUORAX_METHOD(PlaceChar, QUORAX_PRIVATE);
    QUORAX_METHOD(OwnRect, QUORAX_PRIVATE);
}

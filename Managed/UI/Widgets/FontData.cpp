/*
 * Holds the font settings of a UI text and keeps a map from each font in use to the set of texts
 * that show it. The two types share no state: the settings object only fills in its defaults and
 * corrects loaded sizes, while the tracker is fully static. A text enters the map under its
 * current font, and the first font to enter subscribes the tracker to the font texture event. When
 * that event fires, the texts of the rebuilt font are copied to a pooled list and told one by one.
 * Removing the last text of the last font ends the subscription.
 */
#include "Managed/UI/Widgets/FontData.h"

#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/UI/Utility/ObjectPool.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"

namespace MorvaEngine::UI
{
    namespace
    {
        // Caps both the font size and the upper best-fit limit after loading.
        constexpr int32_t kMaxFontSize = 300;
    }

    // Every call builds a new object, so a caller may change the result without touching later
    // defaults. No font is assigned here, and a text with no font is skipped by the tracker.
    Ref<FontData> FontData::get_defaultFontData()
    {
        Ref<FontData> data = New<FontData>();
        data->m_FontSize = 14;
        data->m_LineSpacing = 1.0f;
        data->m_FontStyle = FontStyle::Normal;
        data->m_BestFit = false;
        data->m_MinSize = 10;
        data->m_MaxSize = 40;
        data->m_Alignment = TextAnchor::UpperLeft;
        data->m_HorizontalOverflow = HorizontalWrapMode::Wrap;
        data->m_VerticalOverflow = VerticalWrapMode::Truncate;
        data->m_RichText = true;
        data->m_AlignByGeometry = false;
        return data;
    }

    void FontData::OnAfterDeserialize()
    {
        // Must come first, as the next two lines use the result as a bound. A loaded size of 400
        // with a range of 20 to 40 becomes size 300 with a range of 20 to 300.
        m_FontSize = Mathf::Clamp(m_FontSize, 0, kMaxFontSize);
        // The lower limit may not pass the size: size 14 with a minimum of 20 gives 14.
        m_MinSize = Mathf::Clamp(m_MinSize, 0, m_FontSize);
        m_MaxSize = Mathf::Clamp(m_MaxSize, m_FontSize, kMaxFontSize);
    }

    void FontUpdateTracker::StaticConstructor()
    {
        // Each entry has at least one text: UntrackText drops a font when its set runs empty, so a
        // count of zero means that no text is tracked.
        m_Tracked = New<System::Collections::Generic::Dictionary<Ref<Font>, Ref<TextSet>>>();
    }

    Ref<Font> FontUpdateTracker::LiveFontOf(Ref<Text> t)
    {
        // Makes sure the map exists. TrackText and UntrackText rely on this call, so they must
        // come through here before they touch the map.
        TypeInit<FontUpdateTracker>();
        if (t.Get() == nullptr)
            return nullptr;
        Ref<Font> font = t->get_font();
        // The engine's comparison also counts a destroyed object as null, though its reference is
        // still set. Such a font becomes a truly empty reference, which lets the callers test the
        // pointer alone.
        return Object::CompareObjects(font, nullptr) ? Ref<Font>() : font;
    }

    // Tracking the same text twice under one font has no further effect, since the texts are kept
    // in a set; one UntrackText then removes it.
    void FontUpdateTracker::TrackText(Ref<Text> t)
    {
        Ref<Font> font = LiveFontOf(t);
        if (font.Get() == nullptr)
            return;
        Ref<TextSet> texts;
        if (!m_Tracked->TryGetValue(font, texts))
        {
            // Tested before the new font is added, so the event is subscribed once for all fonts
            // and not once per font.
            if (m_Tracked->get_Count() == 0)
            {
                if (m_RebuildForFontAdd.Get() == nullptr)
                    m_RebuildForFontAdd = Handler::Bind<&FontUpdateTracker::RebuildForFont>();
                Font::add_textureRebuilt(m_RebuildForFontAdd);
            }
            texts = New<TextSet>();
            m_Tracked->Add(font, texts);
        }
        texts->Add(t);
    }

    // Finds the entry through the font the text has now. A text that changes its font must
    // therefore be untracked before the change and tracked again after it.
    void FontUpdateTracker::UntrackText(Ref<Text> t)
    {
        Ref<Font> font = LiveFontOf(t);
        if (font.Get() == nullptr)
            return;
        Ref<TextSet> texts;
        if (!m_Tracked->TryGetValue(font, texts))
            return;
        texts->Remove(t);
        if (texts->get_Count() != 0)
            return;
        // The font has to leave the map before the count is read, or the last font would never end
        // the subscription.
        m_Tracked->Remove(font);
        if (m_Tracked->get_Count() == 0)
        {
            // A different handler object from the one that was added: the removal works because
            // handlers bound to the same static method compare equal.
            if (m_RebuildForFontRemove.Get() == nullptr)
                m_RebuildForFontRemove = Handler::Bind<&FontUpdateTracker::RebuildForFont>();
            Font::remove_textureRebuilt(m_RebuildForFontRemove);
        }
    }

    // A snapshot, so a text that tracks or untracks while told cannot break the walk, and one
    // text's failure leaves the others with fresh glyphs.
    void FontUpdateTracker::RebuildForFont(Ref<Font> f)
    {
        // The event calls this directly and not through LiveFontOf, so the type is initialized
        // here as well.
        TypeInit<FontUpdateTracker>();
        Ref<TextSet> texts;
        if (!m_Tracked->TryGetValue(f, texts))
            return;
        Ref<System::Collections::Generic::List<Ref<Text>>> snapshot = ListPool<Ref<Text>>::Get();
        for (auto e = texts->GetEnumerator(); e->MoveNext();)
            snapshot->Add(e->get_Current());
        for (int32_t i = 0; i < snapshot->get_Count(); ++i)
        {
            Ref<Text> text = snapshot->get_Item(i);
            try
            {
                text->FontTextureChanged();
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                Debug::LogException(Cast<System::Exception>(w.Exception()), text);
            }
        }
        // Returned only when the walk is over, because the pool may hand the list to another user
        // at once.
        ListPool<Ref<Text>>::Release(snapshot);
    }
}

// The former names let data saved under the older field names still load. Renaming a field here
// without adding its present name as a former one would lose the saved value.
QUORAX_REGISTER(MorvaEngine::UI::FontData, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(m_Font, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "font"));
    QUORAX_FIELD(m_FontSize, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "fontSize"));
    QUORAX_FIELD(m_FontStyle, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "fontStyle"));
    QUORAX_FIELD(m_BestFit, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_MinSize, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_MaxSize, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Alignment, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "alignment"));
    QUORAX_FIELD(m_AlignByGeometry, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_RichText, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "richText"));
    QUORAX_FIELD(m_HorizontalOverflow, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_VerticalOverflow, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_LineSpacing, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_defaultFontData);
    QUORAX_METHOD(get_font);
    QUORAX_METHOD(set_font);
    QUORAX_METHOD(get_fontSize);
    QUORAX_METHOD(set_fontSize);
    QUORAX_METHOD(get_fontStyle);
    QUORAX_METHOD(set_fontStyle);
    QUORAX_METHOD(get_bestFit);
    QUORAX_METHOD(set_bestFit);
    QUORAX_METHOD(get_minSize);
    QUORAX_METHOD(set_minSize);
    QUORAX_METHOD(get_maxSize);
    QUORAX_METHOD(set_maxSize);
    QUORAX_METHOD(get_alignment);
    QUORAX_METHOD(set_alignment);
    QUORAX_METHOD(get_alignByGeometry);
    QUORAX_METHOD(set_alignByGeometry);
    QUORAX_METHOD(get_richText);
    QUORAX_METHOD(set_richText);
    QUORAX_METHOD(get_horizontalOverflow);
    QUORAX_METHOD(set_horizontalOverflow);
    QUORAX_METHOD(get_verticalOverflow);
    QUORAX_METHOD(set_verticalOverflow);
    QUORAX_METHOD(get_lineSpacing);
    QUORAX_METHOD(set_lineSpacing);
    QUORAX_METHOD(OnBeforeSerialize);
    QUORAX_METHOD(OnAfterDeserialize);
}

QUORAX_REGISTER(MorvaEngine::UI::FontUpdateTracker, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Tracked, QUORAX_PRIVATE);
    QUORAX_FIELD(m_RebuildForFontAdd, QUORAX_PRIVATE);
    QUORAX_FIELD(m_RebuildForFontRemove, QUORAX_PRIVATE);
    QUORAX_METHOD(TrackText);
    QUORAX_METHOD(UntrackText);
    QUORAX_METHOD(RebuildForFont, QUORAX_PRIVATE);
}

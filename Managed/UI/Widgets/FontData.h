#pragma once
// [SECTION] MorvaEngine.UI.FontData: the serialized font settings of a UI text (font, size,
// style, best-fit range, alignment, rich text, overflow, line spacing). Setters only store;
// after deserialization the size is clamped to 0..300 and the best-fit range around it.
// MorvaEngine.UI.FontUpdateTracker: the texts that use each font, subscribed to the font
// texture-rebuilt event while any font is tracked; a rebuilt font tells each of its texts to
// regenerate (a text that throws is logged and the others are still told). Main thread only.

#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Text/TextTypes.h"
#include "Managed/UI/UICommon.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/HashSet.h"

namespace MorvaEngine
{
    class Font;
}

namespace MorvaEngine::UI
{
    class Text;

    class FontData final : public System::Object
    {
        QUORAX_CLASS(FontData, "MorvaEngine.UI", "FontData", System::Object, ISerializationCallbackReceiver)

    public:
        FontData() {}
        static Ref<FontData> get_defaultFontData();

        Ref<Font> get_font() { return m_Font; }
        void set_font(Ref<Font> value) { m_Font = value; }
        int32_t get_fontSize() { return m_FontSize; }
        void set_fontSize(int32_t value) { m_FontSize = value; }
        FontStyle get_fontStyle() { return m_FontStyle; }
        void set_fontStyle(FontStyle value) { m_FontStyle = value; }
        bool get_bestFit() { return m_BestFit; }
        void set_bestFit(bool value) { m_BestFit = value; }
        int32_t get_minSize() { return m_MinSize; }
        void set_minSize(int32_t value) { m_MinSize = value; }
        int32_t get_maxSize() { return m_MaxSize; }
        void set_maxSize(int32_t value) { m_MaxSize = value; }
        TextAnchor get_alignment() { return m_Alignment; }
        void set_alignment(TextAnchor value) { m_Alignment = value; }
        bool get_alignByGeometry() { return m_AlignByGeometry; }
        void set_alignByGeometry(bool value) { m_AlignByGeometry = value; }
        bool get_richText() { return m_RichText; }
        void set_richText(bool value) { m_RichText = value; }
        HorizontalWrapMode get_horizontalOverflow() { return m_HorizontalOverflow; }
        void set_horizontalOverflow(HorizontalWrapMode value) { m_HorizontalOverflow = value; }
        VerticalWrapMode get_verticalOverflow() { return m_VerticalOverflow; }
        void set_verticalOverflow(VerticalWrapMode value) { m_VerticalOverflow = value; }
        float get_lineSpacing() { return m_LineSpacing; }
        void set_lineSpacing(float value) { m_LineSpacing = value; }

        void OnBeforeSerialize() {}
        // Size into 0..300 first; both range limits use the clamped size.
        void OnAfterDeserialize();

    private:
        Ref<Font> m_Font;
        int32_t m_FontSize;
        FontStyle m_FontStyle;
        bool m_BestFit;
        int32_t m_MinSize;
        int32_t m_MaxSize;
        TextAnchor m_Alignment;
        bool m_AlignByGeometry;
        bool m_RichText;
        HorizontalWrapMode m_HorizontalOverflow;
        VerticalWrapMode m_VerticalOverflow;
        float m_LineSpacing;
    };

    class FontUpdateTracker final : public System::Object
    {
        QUORAX_CLASS(FontUpdateTracker, "MorvaEngine.UI", "FontUpdateTracker", System::Object)
        QUORAX_CCTOR(FontUpdateTracker)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)

        // Null texts and texts without a live font are ignored by both.
        static void TrackText(Ref<Text> t);
        static void UntrackText(Ref<Text> t);

    private:
        using TextSet = System::Collections::Generic::HashSet<Ref<Text>>;
        using Handler = System::Action<Ref<Font>>;

        static void RebuildForFont(Ref<Font> f);
        // The text's font, or null for a null text or a font that is gone.
        static Ref<Font> LiveFontOf(Ref<Text> t);

        static inline Ref<System::Collections::Generic::Dictionary<Ref<Font>, Ref<TextSet>>> m_Tracked;
        static inline Ref<Handler> m_RebuildForFontAdd;
        static inline Ref<Handler> m_RebuildForFontRemove;
    };
}

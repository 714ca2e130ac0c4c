#pragma once
// [SECTION] MorvaEngine.UI.Text: the graphic that draws a string with a font through the engine's text generator. Its
// font settings live in one font data record; each setter stores a changed value and marks the
// vertices, then the layout, dirty (alignByGeometry only the vertices; the font all three; a
// null or empty text the vertices only). The mesh is the generator's glyph quads, four
// vertices a character (its last four are never drawn), scaled by 1 / pixelsPerUnit and moved
// onto the pixel grid by the first vertex's rounding. As a layout element it answers its
// preferred width and height from a second generator, so size queries never invalidate the
// drawn glyphs. A dynamic font's texture rebuild regenerates texts using it, but not the text
// whose own generation caused it.
//   text->set_text(Str("Ready"));  text->set_fontSize(28);  text->set_alignment(TextAnchor::MiddleCenter);

#include "Managed/UI/Core/MaskableGraphic.h"
#include "Managed/UI/Layout/LayoutInterfaces.h"

#include "Managed/Api/Text/TextGenerator.h"

namespace MorvaEngine
{
    class Font;
}

namespace MorvaEngine::UI
{
    class FontData;

    class Text : public MaskableGraphic
    {
        QUORAX_CLASS(Text, "MorvaEngine.UI", "Text", MaskableGraphic, ILayoutElement)
        QUORAX_CCTOR(Text)

    public:
        Text();

        // Made on first use: the drawing one with the text's length as its capacity.
        Ref<TextGenerator> get_cachedTextGenerator();
        Ref<TextGenerator> get_cachedTextGeneratorForLayout();
        // The font material's texture, else the graphic's own material's, else the default.
        Ref<Texture> get_mainTexture() override;
        // The font's glyph texture was rebuilt: regenerate now inside a canvas rebuild pass,
        // otherwise mark all dirty. Nothing for a destroyed text or while its own generation
        // runs.
        void FontTextureChanged();

        Ref<Font> get_font();
        // A different font untracks the text from the old one, tracks it with the new one and
        // marks everything dirty.
        void set_font(Ref<Font> value);
        virtual Ref<System::String> get_text() { return m_Text; }
        // Null counts as the empty text.
        virtual void set_text(Ref<System::String> value);
        bool get_supportRichText();
        void set_supportRichText(bool value);
        bool get_resizeTextForBestFit();
        void set_resizeTextForBestFit(bool value);
        int32_t get_resizeTextMinSize();
        void set_resizeTextMinSize(int32_t value);
        int32_t get_resizeTextMaxSize();
        void set_resizeTextMaxSize(int32_t value);
        TextAnchor get_alignment();
        void set_alignment(TextAnchor value);
        bool get_alignByGeometry();
        void set_alignByGeometry(bool value);
        int32_t get_fontSize();
        void set_fontSize(int32_t value);
        HorizontalWrapMode get_horizontalOverflow();
        void set_horizontalOverflow(HorizontalWrapMode value);
        VerticalWrapMode get_verticalOverflow();
        void set_verticalOverflow(VerticalWrapMode value);
        float get_lineSpacing();
        void set_lineSpacing(float value);
        FontStyle get_fontStyle();
        void set_fontStyle(FontStyle value);
        // 1 without a canvas; a bitmap font's own size over the record's size (1 unless both
        // are above 0); else the canvas's scale factor.
        float get_pixelsPerUnit();

        TextGenerationSettings GetGenerationSettings(Vector2 extents);
        static Vector2 GetTextAnchorPivot(TextAnchor anchor);
        // The engine's built-in font.
        void AssignDefaultFont();

        // The layout element's answers.
        virtual void CalculateLayoutInputHorizontal() {}
        virtual void CalculateLayoutInputVertical() {}
        virtual float get_minWidth() { return 0.0f; }
        virtual float get_preferredWidth();
        virtual float get_flexibleWidth() { return -1.0f; }
        virtual float get_minHeight() { return 0.0f; }
        virtual float get_preferredHeight();
        virtual float get_flexibleHeight() { return -1.0f; }
        virtual int32_t get_layoutPriority() { return 0; }

    protected:
        void OnEnable() override;
        void OnDisable() override;
        void UpdateGeometry() override;
        // The generator's quads for the text; nothing without a font.
        void OnPopulateMesh(Ref<VertexHelper> toFill) override;

    private:
        // Stores a changed value of the font data and marks the vertices, then the layout.
        template<class T>
        void SetFontValue(T (FontData::*get)(), void (FontData::*set)(T), T value);

    protected:
        Ref<FontData> m_FontData;
        Ref<System::String> m_Text;

    private:
        Ref<TextGenerator> m_TextCache;
        Ref<TextGenerator> m_TextCacheForLayout;

    protected:
        static inline Ref<Material> s_DefaultText;
        bool m_DisableFontTextureRebuiltCallback;

    private:
        Ref<Array<UIVertex>> m_TempVerts;
    };
}

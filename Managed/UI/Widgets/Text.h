#pragma once
// [SECTION] MorvaEngine.UI.Text and MorvaEngine.UI.InputField, first cuts: the text a text
// component shows (virtual setter; a change marks the vertices, and for a non-empty text the
// layout, dirty), and the text an input field holds with its character validator (text,
// position, typed character) -> the character kept, 0 for none, which the field's typing
// asks for each character. Text is a maskable graphic.
// The text's mesh is the text generator's glyph quads, four vertices a character, scaled to
// the canvas and moved onto the pixel grid by the first vertex's rounding; until the font
// data record lands, the generation settings take that record's defaults (size 14, best fit
// 10 to 40, upper-left anchor, rich text, wrap and truncate, line spacing 1).

#include "Managed/UI/Core/MaskableGraphic.h"
#include "Platform/ClassLibrary/Delegate.h"

#include "Managed/Api/Text/TextGenerator.h"

namespace MorvaEngine
{
    class Font;
}

namespace MorvaEngine::UI
{
    class Text : public MaskableGraphic
    {
        QUORAX_CLASS(Text, "MorvaEngine.UI", "Text", MaskableGraphic)

    public:
        Text();
        virtual Ref<System::String> get_text() { return m_Text; }
        // Null counts as the empty text.
        virtual void set_text(Ref<System::String> value);
        // The font's glyph texture was rebuilt: regenerate now inside a canvas rebuild pass,
        // otherwise mark all dirty. Nothing for a destroyed text or while font-texture
        // callbacks are off.
        void FontTextureChanged();

        Ref<Font> get_font() { return m_Font; }
        // A different font untracks the text from the old one, tracks it with the new one and
        // marks everything dirty.
        void set_font(Ref<Font> value);
        // The drawing generator, made on first use with the text's length as its capacity.
        Ref<TextGenerator> get_cachedTextGenerator();
        // 1 without a canvas; a bitmap font's own size over the text's size; else the canvas's
        // scale factor.
        float get_pixelsPerUnit();
        TextGenerationSettings GetGenerationSettings(Vector2 extents);

    protected:
        void OnEnable() override;
        void OnDisable() override;
        // The generator's quads for the text; nothing without a font. The generator's last
        // four vertices are never drawn.
        void OnPopulateMesh(Ref<VertexHelper> toFill) override;
        void UpdateGeometry() override;

        Ref<Font> m_Font;
        Ref<System::String> m_Text;
        Ref<TextGenerator> m_TextCache;
        bool m_DisableFontTextureRebuiltCallback;
        Ref<Array<UIVertex>> m_TempVerts;
    };

    class InputField : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(InputField, "MorvaEngine.UI", "InputField", EventSystems::UIBehaviour)

    public:
        // (text, position, typed character) -> the character to insert, 0 for none.
        class OnValidateInput final : public System::MulticastDelegate,
                                      public quorax::DelegateType<OnValidateInput, char16_t(Ref<System::String>, int32_t, char16_t)>
        {
            QUORAX_CLASS(OnValidateInput, "MorvaEngine.UI", "OnValidateInput", System::MulticastDelegate)
        };

        InputField() {}
        Ref<System::String> get_text() { return m_Text; }
        void set_text(Ref<System::String> value) { m_Text = value; }
        Ref<OnValidateInput> get_onValidateInput() { return m_OnValidateInput; }
        void set_onValidateInput(Ref<OnValidateInput> value) { m_OnValidateInput = value; }

    protected:
        Ref<System::String> m_Text;
        Ref<OnValidateInput> m_OnValidateInput;
    };
}

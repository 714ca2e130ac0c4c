#pragma once
// [SECTION] GUIText (class 132): a screen-space text of the legacy GUI layer. Its Transform's
// world position is in viewport units (0..1); pixel-correct texts are drawn in screen pixels
// at the font's size, snapped to whole pixels, others scale with the transform. The text is
// laid out by the generator cache on every draw.
//
//   text->m_Text = "Score";
//   Rectf r = text->GetScreenRect(cameraRect);

#include <stdint.h>

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Mesh;
struct Matrix4x4f;

namespace TextRendering
{
    class Font;
}
namespace TextRenderingPrivate
{
    class TextMeshGenerator;

    class GUIText : public GUIElement
    {
        MORVA_OBJECT_CLASS(GUIText, GUIElement)
        MORVA_DECLARE_TRANSFERS()
    public:
        enum { kClassID = 132 };
        GUIText(MemLabelIdentifier label, CreationMode mode);

        void Reset() override;

        // The own font and material, the font's material standing in for a missing one;
        // what is still missing comes from the built-in "Arial.ttf". False (with a message)
        // when the built-in font or its material cannot be had.
        bool GetFontAndMaterial(TextRendering::Font*& font, Material*& material);
        Material* GetMaterial();
        void SetMaterial(Material* material);

        // The projection and view the text is drawn with (the alignment shift included), and
        // the material and mesh; false when there is nothing to draw.
        bool CalcTextMatrices(const Rectf& cameraRect, Matrix4x4f& projection, Matrix4x4f& view, Material** material = nullptr,
                              Mesh** mesh = nullptr);
        void RenderGUIElement(const Rectf& cameraRect, ShaderPassContext& context) override;
        // Against the screen's size; the alignment shift of drawing is not applied.
        Rectf GetScreenRect(const Rectf& cameraRect) override;

        core::string m_Text;
        int16_t m_Anchor = 0;
        int16_t m_Alignment = 0;
        Vector2f m_PixelOffset = Vector2f(0, 0);
        float m_LineSpacing = 1.0f;
        float m_TabSize = 4.0f;
        PPtr<TextRendering::Font> m_Font;
        PPtr<Material> m_Material;
        int32_t m_FontSize = 0;
        int32_t m_FontStyle = 0;
        ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);
        bool m_PixelCorrect = true;
        bool m_RichText = true;

    protected:
        ~GUIText() override;

    private:
        TextMeshGenerator* GetGenerator(TextRendering::Font* font);
    };
}

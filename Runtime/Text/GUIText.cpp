#include "Runtime/Text/GUIText.h"

#include <math.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/UTFConversion.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/MeshDrawing.h"

MORVA_ATTACH_CLASS(TextRenderingPrivate::GUIText, 132);

namespace TextRenderingPrivate
{
    namespace
    {
        struct Placement
        {
            Vector3f position;
            Vector3f scale;
        };

        Placement PlacementOf(GUIText& text)
        {
            Transform* transform = text.GetGameObjectPtr() != nullptr ? text.GetGameObject().QueryComponent<Transform>() : nullptr;
            return Placement{transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0),
                             transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1)};
        }

        // The transform's scale in viewport units per text unit (non-pixel-correct texts).
        Vector3f TextScale(const Placement& placement, const TextRendering::Font& font)
        {
            const float l = font.m_LineSpacing;
            return Vector3f(placement.scale.x * l * 0.05f, placement.scale.y * l * -0.05f, placement.scale.z);
        }
    }

    GUIText::GUIText(MemLabelIdentifier label, CreationMode mode) : GUIElement(label, mode) {}

    GUIText::~GUIText() {}

    void GUIText::Reset()
    {
        Super::Reset();
        m_Text.clear();
        m_Anchor = m_Alignment = 0;
        m_PixelOffset = Vector2f(0, 0);
        m_LineSpacing = 1.0f;
        m_TabSize = 4.0f;
        m_Font = PPtr<TextRendering::Font>();
        m_Material = PPtr<Material>();
        m_FontSize = m_FontStyle = 0;
        m_Color = ColorRGBA32(255, 255, 255, 255);
        m_PixelCorrect = true;
        m_RichText = true;
    }

    template<class TransferFunction>
    void GUIText::Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Text, "m_Text");
        transfer.Align();
        transfer.Transfer(m_Anchor, "m_Anchor");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_PixelOffset, "m_PixelOffset");
        transfer.Transfer(m_LineSpacing, "m_LineSpacing");
        transfer.Transfer(m_TabSize, "m_TabSize");
        transfer.Transfer(m_Font, "m_Font");
        transfer.Transfer(m_Material, "m_Material");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Color, "m_Color");
        transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
        transfer.Transfer(m_RichText, "m_RichText");
    }

    MORVA_IMPLEMENT_TRANSFERS(GUIText)

    bool GUIText::GetFontAndMaterial(TextRendering::Font*& font, Material*& material)
    {
        font = m_Font.Get();
        material = m_Material.Get();
        if (material == nullptr && font != nullptr)
            material = font->m_DefaultMaterial.Get();
        if (font != nullptr && material != nullptr)
            return true;
        TextRendering::Font* builtin = TextRendering::GetBuiltinDefaultFont();
        if (builtin == nullptr)
        {
            LogString("Couldn't load default font!");
            return false;
        }
        Material* builtinMaterial = builtin->m_DefaultMaterial.Get();
        if (builtinMaterial == nullptr)
        {
            LogString("Couldn't load default font material!");
            return false;
        }
        if (font == nullptr)
            font = builtin;
        if (material == nullptr)
            material = builtinMaterial;
        return true;
    }

    Material* GUIText::GetMaterial()
    {
        TextRendering::Font* font;
        Material* material;
        return GetFontAndMaterial(font, material) ? material : nullptr;
    }

    void GUIText::SetMaterial(Material* material) { m_Material = PPtr<Material>(material); }

    TextMeshGenerator* GUIText::GetGenerator(TextRendering::Font* font)
    {
        dynamic_array<uint16_t> text(kMemTempAlloc);
        text.resize_without_fill(m_Text.size());
        size_t length = 0;
        ConvertUTF8ToUTF16(m_Text.c_str(), m_Text.size(), text.data(), length);
        return TextMeshGenerator::Get(reinterpret_cast<const char16_t*>(text.data()), (int)length, font, m_Anchor, m_Alignment,
                                      m_RichText, m_PixelCorrect, m_Color, m_FontSize, 0.0f, m_TabSize, m_LineSpacing, 1.0f,
                                      m_FontStyle);
    }

    bool GUIText::CalcTextMatrices(const Rectf& cameraRect, Matrix4x4f& projection, Matrix4x4f& view, Material** material,
                                   Mesh** mesh)
    {
        TextRendering::Font* font;
        Material* usedMaterial;
        if (m_Text.empty() || !GetFontAndMaterial(font, usedMaterial))
            return false;
        TextMeshGenerator* generator = GetGenerator(font);
        Mesh* textMesh = generator != nullptr ? generator->GetMesh() : nullptr;
        if (textMesh == nullptr || textMesh->GetVertexCount() == 0)
            return false;
        const float w = generator->GetTextRect().width, h = generator->GetTextRect().height;
        Vector2f o = TextMeshGenerator::GetRawTextOffset(*generator, Rectf(0, 0, -w, 2 * h));
        if (m_Alignment == 1)
            o.x += m_PixelCorrect ? floorf(w * 0.5f + 0.5f) : w * 0.5f;
        else if (m_Alignment == 2)
            o.x += w;
        const Placement placement = PlacementOf(*this);
        const Vector3f& p = placement.position;
        if (m_PixelCorrect)
        {
            projection.SetOrtho(0, cameraRect.width, 0, cameraRect.height, -1, 100);
            const float px = floorf(p.x * cameraRect.width + m_PixelOffset.x + 0.5f);
            const float py = floorf(p.y * cameraRect.height + m_PixelOffset.y + 0.5f);
            view.SetTranslate(Vector3f(px, py, 0));
            view.Scale(Vector3f(1, -1, 1));
            view.Translate(Vector3f(o.x, -o.y, 0));
        }
        else
        {
            projection.SetOrtho(0, 1, 0, 1, -1, 100);
            const Vector3f s = TextScale(placement, *font);
            view.SetTranslate(Vector3f(p.x + o.x * s.x, p.y - o.y * s.y, 0));
            view.Scale(s);
        }
        if (material != nullptr)
            *material = usedMaterial;
        if (mesh != nullptr)
            *mesh = textMesh;
        return true;
    }

    void GUIText::RenderGUIElement(const Rectf& cameraRect, ShaderPassContext& context)
    {
        GfxDevice* device = GetUncheckedGraphicsDevice();
        Matrix4x4f projection, view;
        Material* material = nullptr;
        Mesh* mesh = nullptr;
        if (device == nullptr || !CalcTextMatrices(cameraRect, projection, view, &material, &mesh))
            return;
        DeviceMatricesScope saved(*device);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(view);
        Shader* shader = material->GetShader();
        const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
        {
            const int channels = material->ApplyPass(pass, context, subShader, 0);
            if (channels >= 0)
                MeshDraw::DrawMeshWithMatrix((uint32_t)channels, *mesh, -1, Matrix4x4f::identity, 0);
        }
    }

    Rectf GUIText::GetScreenRect(const Rectf&)
    {
        TextRendering::Font* font;
        Material* material;
        if (m_Text.empty() || !GetFontAndMaterial(font, material))
            return Rectf(0, 0, 0, 0);
        TextMeshGenerator* generator = GetGenerator(font);
        if (generator == nullptr)
            return Rectf(0, 0, 0, 0);
        const float w = generator->GetTextRect().width, h = generator->GetTextRect().height;
        const Vector2f o = TextMeshGenerator::GetRawTextOffset(*generator, Rectf(0, 0, -w, 2 * h));
        ScreenManager* screen = GetScreenManagerPtr();
        const float W = screen != nullptr ? (float)screen->GetWidth() : 0, H = screen != nullptr ? (float)screen->GetHeight() : 0;
        const Placement placement = PlacementOf(*this);
        const Vector3f& p = placement.position;
        if (m_PixelCorrect)
        {
            const float x = o.x + floorf(W * p.x + m_PixelOffset.x + 0.5f);
            const float y = o.y + floorf(H * p.y + m_PixelOffset.y + 0.5f);
            return Rectf(x, y - h, w, h);
        }
        const Vector3f s = TextScale(placement, *font);
        const float x = (o.x * s.x + p.x) * W, y = (p.y - o.y * s.y) * H;
        const float b = h * s.y * H;
        return b < 0 ? Rectf(x, y + b, w * s.x * W, -b) : Rectf(x, y, w * s.x * W, b);
    }
}

#include "Managed/UI/Widgets/Text.h"

#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"
#include "Managed/UI/Widgets/FontData.h"
#include "Managed/UI/Utility/VertexHelper.h"

namespace MorvaEngine::UI
{
    namespace
    {
        // The font data record's defaults.
        constexpr int32_t kFontSize = 14;
        constexpr int32_t kBestFitMin = 10;
        constexpr int32_t kBestFitMax = 40;
        constexpr float kLineSpacing = 1.0f;
        constexpr int32_t kVerticesPerQuad = 4;
    }

    Text::Text()
    {
        m_Text = System::String::Empty();
        m_TempVerts = Array<UIVertex>::New(kVerticesPerQuad);
        set_useLegacyMeshGeneration(false);  // the mesh always goes through the vertex helper and the modifiers
    }

    void Text::set_font(Ref<Font> value)
    {
        if (Object::op_Equality(m_Font, value))
            return;
        FontUpdateTracker::UntrackText(Ref<Text>(this));
        m_Font = value;
        FontUpdateTracker::TrackText(Ref<Text>(this));
        SetAllDirty();
    }

    void Text::FontTextureChanged()
    {
        if (!Object::op_Implicit(Ref<Object>(this)) || m_DisableFontTextureRebuiltCallback)
            return;
        m_TextCache = nullptr;  // its glyph coordinates moved
        if (!IsActive())
            return;
        if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
            UpdateGeometry();
        else
            SetAllDirty();
    }

    void Text::OnEnable()
    {
        MaskableGraphic::OnEnable();
        FontUpdateTracker::TrackText(Ref<Text>(this));
    }

    void Text::OnDisable()
    {
        FontUpdateTracker::UntrackText(Ref<Text>(this));
        MaskableGraphic::OnDisable();
    }

    Ref<TextGenerator> Text::get_cachedTextGenerator()
    {
        if (m_TextCache.Get() == nullptr)
            m_TextCache = System::String::IsNullOrEmpty(m_Text) ? New<TextGenerator>() : New<TextGenerator>(m_Text->get_Length());
        return m_TextCache;
    }

    float Text::get_pixelsPerUnit()
    {
        Ref<Canvas> c = get_canvas();
        if (!Object::op_Implicit(c))
            return 1.0f;
        if (Object::op_Implicit(m_Font) && !m_Font->get_dynamic())
        {
            const int32_t own = m_Font->get_fontSize();
            if (own <= 0)
                return 1.0f;
            return (float)own / (float)kFontSize;
        }
        return c->get_scaleFactor();
    }

    TextGenerationSettings Text::GetGenerationSettings(Vector2 extents)
    {
        TextGenerationSettings s{};
        s.generationExtents = extents;
        const bool dynamicFont = Object::op_Implicit(m_Font) && m_Font->get_dynamic();
        s.fontSize = dynamicFont ? kFontSize : 0;
        s.resizeTextMinSize = dynamicFont ? kBestFitMin : 0;
        s.resizeTextMaxSize = dynamicFont ? kBestFitMax : 0;
        s.textAnchor = TextAnchor::UpperLeft;
        s.alignByGeometry = false;
        s.scaleFactor = get_pixelsPerUnit();
        s.color = get_color();
        s.font = m_Font;
        s.pivot = get_rectTransform()->get_pivot();
        s.richText = true;
        s.lineSpacing = kLineSpacing;
        s.fontStyle = FontStyle::Normal;
        s.resizeTextForBestFit = false;
        s.updateBounds = false;
        s.horizontalOverflow = HorizontalWrapMode::Wrap;
        s.verticalOverflow = VerticalWrapMode::Truncate;
        s.generateOutOfBounds = false;
        return s;
    }

    void Text::OnPopulateMesh(Ref<VertexHelper> toFill)
    {
        if (!Object::op_Implicit(m_Font))
            return;
        m_DisableFontTextureRebuiltCallback = true;
        const Vector2 extents = get_rectTransform()->get_rect().get_size();
        const TextGenerationSettings settings = GetGenerationSettings(extents);
        get_cachedTextGenerator()->PopulateWithErrors(get_text(), settings, get_gameObject());

        Ref<System::Collections::Generic::List<UIVertex>> verts = get_cachedTextGenerator()->get_verts();
        const float unitsPerPixel = 1.0f / get_pixelsPerUnit();
        const int32_t drawn = verts->get_Count() - kVerticesPerQuad;
        Vector2 offset;
        if (verts->get_Count() > 0)
        {
            const Vector3 first = verts->get_Item(0).position;
            const Vector2 rounded = Vector2(first.x, first.y) * unitsPerPixel;
            offset = PixelAdjustPoint(rounded) - rounded;
        }
        toFill->Clear();
        const bool shifted = Vector2::op_Inequality(offset, Vector2::get_zero());
        for (int32_t i = 0; i < drawn; ++i)
        {
            const int32_t corner = i & (kVerticesPerQuad - 1);
            UIVertex v = verts->get_Item(i);
            v.position = v.position * unitsPerPixel;
            if (shifted)
            {
                v.position.x += offset.x;
                v.position.y += offset.y;
            }
            m_TempVerts->at(corner) = v;
            if (corner == kVerticesPerQuad - 1)
                toFill->AddUIVertexQuad(m_TempVerts);
        }
        m_DisableFontTextureRebuiltCallback = false;
    }

    void Text::UpdateGeometry()
    {
        if (Object::op_Implicit(m_Font))
            Graphic::UpdateGeometry();
    }
    void Text::set_text(Ref<System::String> value)
    {
        if (System::String::IsNullOrEmpty(value))
        {
            if (System::String::IsNullOrEmpty(m_Text))
                return;
            m_Text = System::String::Empty();
            SetVerticesDirty();
            return;
        }
        if (System::String::op_Equality(m_Text, value))
            return;
        m_Text = value;
        SetVerticesDirty();
        SetLayoutDirty();
    }
}

QUORAX_REGISTER(MorvaEngine::UI::Text, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Font, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Text, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_TextCache, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_DisableFontTextureRebuiltCallback, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_TempVerts, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_font);
    QUORAX_METHOD(set_font);
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(set_text);
    QUORAX_METHOD(FontTextureChanged);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(get_cachedTextGenerator);
    QUORAX_METHOD(get_pixelsPerUnit);
    QUORAX_METHOD(GetGenerationSettings);
    QUORAX_METHOD(OnPopulateMesh, QUORAX_PROTECTED);
    QUORAX_METHOD(UpdateGeometry, QUORAX_PROTECTED);
}

QUORAX_REGISTER(MorvaEngine::UI::InputField, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Text, QUORAX_PROTECTED);
    QUORAX_FIELD(m_OnValidateInput, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(set_text);
    QUORAX_METHOD(get_onValidateInput);
    QUORAX_METHOD(set_onValidateInput);
    QUORAX_NESTED(MorvaEngine::UI::InputField::OnValidateInput);
}

QUORAX_REGISTER(MorvaEngine::UI::InputField::OnValidateInput, MorvaEngine::UI::kUiImage)
{
    QUORAX_METHOD(Invoke);
}

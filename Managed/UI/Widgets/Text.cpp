/*
 * Draws a string as a mesh of glyph quads and reports the size it wants to the layout. Settings
 * live in the FontData record; the setters change it and mark the vertices dirty, and the layout
 * too where the size may change, and the rebuild later calls OnPopulateMesh. Drawing and measuring
 * both pass GetGenerationSettings to a TextGenerator, each to one of its own, and scale the
 * results by get_pixelsPerUnit. OnEnable registers the text with FontUpdateTracker, and
 * FontTextureChanged discards the generated glyph coordinates when the font's texture is rebuilt.
 */
#include "Managed/UI/Widgets/Text.h"

#include "Managed/Api/Assets/Resources.h"
#include "Managed/Api/Core/FieldAttributes.h"
#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/UI/Canvas.h"
#include "Runtime/Core/Managers/BuiltinResourceNames.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"
#include "Managed/UI/Widgets/FontData.h"
#include "Managed/UI/Utility/VertexHelper.h"

namespace MorvaEngine::UI
{
    namespace
    {
        // OnPopulateMesh uses this less one as a bit mask, so it has to be a power of two.
        constexpr int32_t kVerticesPerQuad = 4;
    }

    void Text::StaticConstructor() { s_DefaultText = nullptr; }

    Text::Text()
    {
        TypeInit<Text>();
        m_FontData = FontData::get_defaultFontData();
        m_Text = System::String::Empty();
        // One quad's worth of scratch space, reused for each quad so that OnPopulateMesh need not
        // allocate an array of its own.
        m_TempVerts = Array<UIVertex>::New(kVerticesPerQuad);
        set_useLegacyMeshGeneration(false);  // the mesh always goes through the vertex helper and the modifiers
    }

    // [SECTION] Generators and textures
    Ref<TextGenerator> Text::get_cachedTextGenerator()
    {
        if (m_TextCache.Get() == nullptr)
            m_TextCache = System::String::IsNullOrEmpty(m_Text) ? New<TextGenerator>() : New<TextGenerator>(m_Text->get_Length());
        return m_TextCache;
    }

    Ref<TextGenerator> Text::get_cachedTextGeneratorForLayout()
    {
        // Kept apart from the drawing generator, because measuring uses other extents and would
        // overwrite the vertices cached for the mesh.
        if (m_TextCacheForLayout.Get() == nullptr)
            m_TextCacheForLayout = New<TextGenerator>();
        return m_TextCacheForLayout;
    }

    Ref<Texture> Text::get_mainTexture()
    {
        // Glyphs are sampled from the font's own texture, so it comes first; the graphic's
        // material and then the base class stand in when the font, its material or the texture is
        // absent.
        Ref<Font> font = get_font();
        if (Object::op_Implicit(font))
        {
            Ref<Material> fontMaterial = font->get_material();
            if (Object::op_Implicit(fontMaterial))
            {
                Ref<Texture> texture = fontMaterial->get_texture();
                if (Object::op_Implicit(texture))
                    return texture;
            }
        }
        if (Object::op_Implicit(m_Material))
            return m_Material->get_texture();
        return Graphic::get_mainTexture();
    }

    void Text::FontTextureChanged()
    {
        // The flag is raised while OnPopulateMesh runs: filling the generator can itself rebuild
        // the font texture, and answering that callback would start another mesh in the middle of
        // the first.
        if (!Object::op_Implicit(Ref<Object>(this)) || m_DisableFontTextureRebuiltCallback)
            return;
        get_cachedTextGenerator()->Invalidate();  // its glyph coordinates moved
        if (!IsActive())
            return;
        // During a canvas rebuild a new dirty mark would come too late for the pass under way, so
        // the mesh is rebuilt on the spot; otherwise the normal queue does it.
        if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
            UpdateGeometry();
        else
            SetAllDirty();
    }

    // [SECTION] Settings
    Ref<Font> Text::get_font() { return m_FontData->get_font(); }

    void Text::set_font(Ref<Font> value)
    {
        if (Object::op_Equality(m_FontData->get_font(), value))
            return;
        // The tracker is handed only the text, so untracking has to happen while get_font still
        // gives the old font, and tracking once it gives the new one.
        FontUpdateTracker::UntrackText(Ref<Text>(this));
        m_FontData->set_font(value);
        FontUpdateTracker::TrackText(Ref<Text>(this));
        SetAllDirty();
    }

    void Text::set_text(Ref<System::String> value)
    {
        // Null and empty count as the same: null is stored as the empty string, and clearing a
        // text that is already empty does nothing.
        if (System::String::IsNullOrEmpty(value))
        {
            if (System::String::IsNullOrEmpty(m_Text))
                return;
            m_Text = System::String::Empty();
            // Clearing marks the vertices only, unlike a change to other text below, which marks
            // the layout too.
            SetVerticesDirty();
            return;
        }
        if (System::String::op_Equality(m_Text, value))
            return;
        m_Text = value;
        SetVerticesDirty();
        SetLayoutDirty();
    }

    // Shared body of the setters whose value can alter both the glyphs and the space they take. It
    // is given the FontData getter and setter as member pointers, and an equal value returns
    // before anything is marked dirty.
    template<class T>
    void Text::SetFontValue(T (FontData::*get)(), void (FontData::*set)(T), T value)
    {
        FontData* data = m_FontData.operator->();
        if (quorax::collections::DefaultEquals((data->*get)(), value))
            return;
        (data->*set)(value);
        SetVerticesDirty();
        SetLayoutDirty();
    }

    bool Text::get_supportRichText() { return m_FontData->get_richText(); }
    void Text::set_supportRichText(bool value) { SetFontValue(&FontData::get_richText, &FontData::set_richText, value); }
    bool Text::get_resizeTextForBestFit() { return m_FontData->get_bestFit(); }
    void Text::set_resizeTextForBestFit(bool value) { SetFontValue(&FontData::get_bestFit, &FontData::set_bestFit, value); }
    int32_t Text::get_resizeTextMinSize() { return m_FontData->get_minSize(); }
    void Text::set_resizeTextMinSize(int32_t value) { SetFontValue(&FontData::get_minSize, &FontData::set_minSize, value); }
    int32_t Text::get_resizeTextMaxSize() { return m_FontData->get_maxSize(); }
    void Text::set_resizeTextMaxSize(int32_t value) { SetFontValue(&FontData::get_maxSize, &FontData::set_maxSize, value); }
    TextAnchor Text::get_alignment() { return m_FontData->get_alignment(); }
    void Text::set_alignment(TextAnchor value) { SetFontValue(&FontData::get_alignment, &FontData::set_alignment, value); }
    bool Text::get_alignByGeometry() { return m_FontData->get_alignByGeometry(); }
    // Where the glyphs sit, not how much room they take: the layout stays.
    void Text::set_alignByGeometry(bool value)
    {
        if (m_FontData->get_alignByGeometry() == value)
            return;
        m_FontData->set_alignByGeometry(value);
        SetVerticesDirty();
    }
    int32_t Text::get_fontSize() { return m_FontData->get_fontSize(); }
    // With a font that is not dynamic this size is not passed to the generator; it works through
    // the ratio in get_pixelsPerUnit instead.
    void Text::set_fontSize(int32_t value) { SetFontValue(&FontData::get_fontSize, &FontData::set_fontSize, value); }
    HorizontalWrapMode Text::get_horizontalOverflow() { return m_FontData->get_horizontalOverflow(); }
    void Text::set_horizontalOverflow(HorizontalWrapMode value)
    {
        SetFontValue(&FontData::get_horizontalOverflow, &FontData::set_horizontalOverflow, value);
    }
    VerticalWrapMode Text::get_verticalOverflow() { return m_FontData->get_verticalOverflow(); }
    void Text::set_verticalOverflow(VerticalWrapMode value) { SetFontValue(&FontData::get_verticalOverflow, &FontData::set_verticalOverflow, value); }
    float Text::get_lineSpacing() { return m_FontData->get_lineSpacing(); }
    void Text::set_lineSpacing(float value) { SetFontValue(&FontData::get_lineSpacing, &FontData::set_lineSpacing, value); }
    FontStyle Text::get_fontStyle() { return m_FontData->get_fontStyle(); }
    void Text::set_fontStyle(FontStyle value) { SetFontValue(&FontData::get_fontStyle, &FontData::set_fontStyle, value); }

    float Text::get_pixelsPerUnit()
    {
        Ref<Canvas> c = get_canvas();
        if (!Object::op_Implicit(c))
            return 1.0f;
        Ref<Font> font = get_font();
        // Dynamic glyphs are generated at the canvas scale, so that factor converts them back; the
        // same factor is used with no font.
        if (!Object::op_Implicit(font) || font->get_dynamic())
            return c->get_scaleFactor();
        const int32_t recordSize = m_FontData->get_fontSize();
        const int32_t ownSize = font->get_fontSize();
        // Zero or negative sizes give no usable ratio, so no scaling is applied.
        if (recordSize <= 0 || ownSize <= 0)
            return 1.0f;
        // A font made at 32 and shown at 16 gives 2, so generated positions are halved.
        return (float)ownSize / (float)recordSize;
    }

    TextGenerationSettings Text::GetGenerationSettings(Vector2 extents)
    {
        TextGenerationSettings s{};
        s.generationExtents = extents;
        Ref<Font> font = get_font();
        // For other fonts the three sizes stay 0 from the initialiser, and get_pixelsPerUnit alone
        // accounts for the wanted size.
        if (Object::op_Implicit(font) && font->get_dynamic())
        {
            s.fontSize = m_FontData->get_fontSize();
            s.resizeTextMinSize = m_FontData->get_minSize();
            s.resizeTextMaxSize = m_FontData->get_maxSize();
        }
        s.textAnchor = m_FontData->get_alignment();
        s.alignByGeometry = m_FontData->get_alignByGeometry();
        s.scaleFactor = get_pixelsPerUnit();
        s.color = get_color();
        s.font = font;
        s.pivot = get_rectTransform()->get_pivot();
        s.richText = m_FontData->get_richText();
        s.lineSpacing = m_FontData->get_lineSpacing();
        s.fontStyle = m_FontData->get_fontStyle();
        s.resizeTextForBestFit = m_FontData->get_bestFit();
        s.updateBounds = false;
        s.horizontalOverflow = m_FontData->get_horizontalOverflow();
        s.verticalOverflow = m_FontData->get_verticalOverflow();
        s.generateOutOfBounds = false;
        return s;
    }

    Vector2 Text::GetTextAnchorPivot(TextAnchor anchor)
    {
        // x runs from 0 at the left to 1 at the right, y from 0 at the bottom to 1 at the top; an
        // unknown anchor gives the same result as LowerLeft.
        switch (anchor)
        {
        case TextAnchor::UpperLeft: return Vector2(0.0f, 1.0f);
        case TextAnchor::UpperCenter: return Vector2(0.5f, 1.0f);
        case TextAnchor::UpperRight: return Vector2(1.0f, 1.0f);
        case TextAnchor::MiddleLeft: return Vector2(0.0f, 0.5f);
        case TextAnchor::MiddleCenter: return Vector2(0.5f, 0.5f);
        case TextAnchor::MiddleRight: return Vector2(1.0f, 0.5f);
        case TextAnchor::LowerLeft: return Vector2(0.0f, 0.0f);
        case TextAnchor::LowerCenter: return Vector2(0.5f, 0.0f);
        case TextAnchor::LowerRight: return Vector2(1.0f, 0.0f);
        default: return Vector2::get_zero();
        }
    }

    void Text::AssignDefaultFont()
    {
        set_font(Resources::GetBuiltinResource<Font>(Ref<System::String>(QuoraxStringNew(kBuiltinFontResourceName))));
    }

    // [SECTION] Lifecycle and mesh
    void Text::OnEnable()
    {
        MaskableGraphic::OnEnable();
        // The font texture may have been rebuilt while the text was untracked, so the cached glyph
        // coordinates cannot be kept.
        get_cachedTextGenerator()->Invalidate();
        FontUpdateTracker::TrackText(Ref<Text>(this));
    }

    void Text::OnDisable()
    {
        FontUpdateTracker::UntrackText(Ref<Text>(this));
        MaskableGraphic::OnDisable();
    }

    void Text::UpdateGeometry()
    {
        // Without a font there are no glyphs to build, so the present mesh is left as it is.
        if (Object::op_Implicit(get_font()))
            Graphic::UpdateGeometry();
    }

    void Text::OnPopulateMesh(Ref<VertexHelper> toFill)
    {
        if (!Object::op_Implicit(get_font()))
            return;
        // Stays up until the last line of the method. A return added in between would have to
        // lower it, or the text would ignore later font texture changes.
        m_DisableFontTextureRebuiltCallback = true;
        const Vector2 extents = get_rectTransform()->get_rect().get_size();
        const TextGenerationSettings settings = GetGenerationSettings(extents);
        Ref<TextGenerator> generator = get_cachedTextGenerator();
        generator->PopulateWithErrors(get_text(), settings, get_gameObject());

        Ref<System::Collections::Generic::List<UIVertex>> verts = generator->get_verts();
        const float unitsPerPixel = 1.0f / get_pixelsPerUnit();
        // The last quad the generator gives is left out: 12 vertices draw 8, which is two quads,
        // and an empty list gives -4, so the loop does not run.
        const int32_t drawn = verts->get_Count() - kVerticesPerQuad;
        Vector2 offset;
        if (verts->get_Count() > 0)
        {
            // The whole text is moved by one offset, taken from its first vertex, so that it lands
            // on the pixel grid without changing the spacing between glyphs. If (10.4, 5) is
            // adjusted to (10, 5), each vertex moves by (-0.4, 0).
            const Vector3 first = verts->get_Item(0).position;
            const Vector2 rounded = Vector2(first.x, first.y) * unitsPerPixel;
            offset = PixelAdjustPoint(rounded) - rounded;
        }
        toFill->Clear();
        const bool shifted = Vector2::op_Inequality(offset, Vector2::get_zero());
        for (int32_t i = 0; i < drawn; ++i)
        {
            // Position within the quad: i = 6 gives 6 & 3 = 2, and corner 3 completes the quad and
            // sends it off.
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

    // [SECTION] Layout
    float Text::get_preferredWidth()
    {
        // The extents are zero because the width is what is being asked for. The generator answers
        // in pixels, so 240 at 2 pixels per unit becomes 120 units.
        const TextGenerationSettings settings = GetGenerationSettings(Vector2::get_zero());
        return get_cachedTextGeneratorForLayout()->GetPreferredWidth(m_Text, settings) / get_pixelsPerUnit();
    }

    float Text::get_preferredHeight()
    {
        // The height depends on where lines wrap, so the present width goes in; the width must
        // therefore be settled before the height is asked for.
        const TextGenerationSettings settings = GetGenerationSettings(Vector2(GetPixelAdjustedRect().get_size().x, 0.0f));
        return get_cachedTextGeneratorForLayout()->GetPreferredHeight(m_Text, settings) / get_pixelsPerUnit();
    }
}

QUORAX_REGISTER(MorvaEngine::UI::Text, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "UI/Text", 10);
    QUORAX_FIELD(m_FontData, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Text, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    // Both generators are created on demand by their getters, so they are not saved.
    QUORAX_FIELD(m_TextCache, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_TextCacheForLayout, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(s_DefaultText, QUORAX_PROTECTED);
    QUORAX_FIELD(m_DisableFontTextureRebuiltCallback, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_TempVerts, QUORAX_PRIVATE, QUORAX_READONLY, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_cachedTextGenerator);
    QUORAX_METHOD(get_cachedTextGeneratorForLayout);
    QUORAX_METHOD(get_mainTexture);
    QUORAX_METHOD(FontTextureChanged);
    QUORAX_METHOD(get_font);
    QUORAX_METHOD(set_font);
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(set_text);
    QUORAX_METHOD(get_supportRichText);
    QUORAX_METHOD(set_supportRichText);
    QUORAX_METHOD(get_resizeTextForBestFit);
    QUORAX_METHOD(set_resizeTextForBestFit);
    QUORAX_METHOD(get_resizeTextMinSize);
    QUORAX_METHOD(set_resizeTextMinSize);
    QUORAX_METHOD(get_resizeTextMaxSize);
    QUORAX_METHOD(set_resizeTextMaxSize);
    QUORAX_METHOD(get_alignment);
    QUORAX_METHOD(set_alignment);
    QUORAX_METHOD(get_alignByGeometry);
    QUORAX_METHOD(set_alignByGeometry);
    QUORAX_METHOD(get_fontSize);
    QUORAX_METHOD(set_fontSize);
    QUORAX_METHOD(get_horizontalOverflow);
    QUORAX_METHOD(set_horizontalOverflow);
    QUORAX_METHOD(get_verticalOverflow);
    QUORAX_METHOD(set_verticalOverflow);
    QUORAX_METHOD(get_lineSpacing);
    QUORAX_METHOD(set_lineSpacing);
    QUORAX_METHOD(get_fontStyle);
    QUORAX_METHOD(set_fontStyle);
    QUORAX_METHOD(get_pixelsPerUnit);
    QUORAX_METHOD(GetGenerationSettings);
    QUORAX_METHOD(GetTextAnchorPivot);
    QUORAX_METHOD(AssignDefaultFont);
    QUORAX_METHOD(CalculateLayoutInputHorizontal);
    QUORAX_METHOD(CalculateLayoutInputVertical);
    QUORAX_METHOD(get_minWidth);
    QUORAX_METHOD(get_preferredWidth);
    QUORAX_METHOD(get_flexibleWidth);
    QUORAX_METHOD(get_minHeight);
    QUORAX_METHOD(get_preferredHeight);
    QUORAX_METHOD(get_flexibleHeight);
    QUORAX_METHOD(get_layoutPriority);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(UpdateGeometry, QUORAX_PROTECTED);
    QUORAX_METHOD(OnPopulateMesh, QUORAX_PROTECTED);
}

/*
 * Draws one texture, or the part of it chosen by a UV rectangle, as a single quad. The setters
 * store a value and mark what depends on it as dirty; OnPopulateMesh later rebuilds the quad from
 * the stored state. Drawing and native sizing both get their texture from get_mainTexture, so they
 * agree on its fallbacks.
 */
#include "Managed/UI/Widgets/RawImage.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"
#include "Managed/UI/Utility/VertexHelper.h"

namespace MorvaEngine::UI
{
    // The starting UV rectangle covers the whole texture.
    RawImage::RawImage() : m_UVRect(0.0f, 0.0f, 1.0f, 1.0f) { set_useLegacyMeshGeneration(false); }

    Ref<Texture> RawImage::get_mainTexture()
    {
        // The field's own texture comes first, then the material's, then the base class's default.
        if (Object::op_Inequality(m_Texture, nullptr))
            return m_Texture;
        Ref<Material> material = get_material();
        if (Object::op_Inequality(material, nullptr) && Object::op_Inequality(material->get_texture(), nullptr))
            return material->get_texture();
        return Graphic::get_mainTexture();
    }

    void RawImage::set_texture(Ref<Texture> value)
    {
        if (Object::op_Equality(m_Texture, value))
            return;
        m_Texture = value;
        // The vertices depend on the texture too: its size scales the UVs, and having none empties
        // the mesh.
        SetVerticesDirty();
        SetMaterialDirty();
    }

    void RawImage::set_uvRect(Rect value)
    {
        // Only the UVs depend on this rectangle, so a change dirties the vertices and not the
        // material.
        if (m_UVRect.get_x() == value.get_x() && m_UVRect.get_y() == value.get_y() && m_UVRect.get_width() == value.get_width() &&
            m_UVRect.get_height() == value.get_height())
            return;
        m_UVRect = value;
        SetVerticesDirty();
    }

    void RawImage::SetNativeSize()
    {
        Ref<Texture> tex = get_mainTexture();
        if (Object::op_Equality(tex, nullptr))
            return;
        // Size of the shown part in pixels: a 256 by 128 texture with a UV width of 0.5 and height
        // of 1 gives 128 by 128.
        const float w = Mathf::Round((float)tex->get_width() * m_UVRect.get_width());
        const float h = Mathf::Round((float)tex->get_height() * m_UVRect.get_height());
        Ref<RectTransform> rect = get_rectTransform();
        // With both anchors at one point, sizeDelta is the size itself rather than an offset from
        // the parent's size.
        rect->set_anchorMax(rect->get_anchorMin());
        rect->set_sizeDelta(Vector2(w, h));
    }

    void RawImage::OnPopulateMesh(Ref<VertexHelper> vh)
    {
        Ref<Texture> tex = get_mainTexture();
        // Cleared before the texture test, so without a texture the mesh is left empty instead of
        // keeping an old quad.
        vh->Clear();
        if (Object::op_Equality(tex, nullptr))
            return;
        const Rect r = GetPixelAdjustedRect();
        // Holds the corners as min x, min y, max x, max y.
        const Vector4 v(r.get_x(), r.get_y(), r.get_x() + r.get_width(), r.get_y() + r.get_height());
        const Vector2 texel = tex->get_texelSize();
        // This is 1 when the texel size is exactly 1 / width. For a width of 256 and a texel of
        // 1/512 it is 0.5, and the UVs shrink to match.
        const float scaleX = (float)tex->get_width() * texel.x;
        const float scaleY = (float)tex->get_height() * texel.y;
        const Color32 color32 = Color32::op_Implicit(get_color());
        const float xMin = m_UVRect.get_xMin(), xMax = m_UVRect.get_xMax(), yMin = m_UVRect.get_yMin(), yMax = m_UVRect.get_yMax();
        vh->AddVert(Vector3(v.x, v.y, 0.0f), color32, Vector2(xMin * scaleX, yMin * scaleY));
        vh->AddVert(Vector3(v.x, v.w, 0.0f), color32, Vector2(xMin * scaleX, yMax * scaleY));
        vh->AddVert(Vector3(v.z, v.w, 0.0f), color32, Vector2(xMax * scaleX, yMax * scaleY));
        vh->AddVert(Vector3(v.z, v.y, 0.0f), color32, Vector2(xMax * scaleX, yMin * scaleY));
        // The corners were added in order around the quad, starting at min x, min y; the two
        // triangles share the diagonal from 0 to 2.
        vh->AddTriangle(0, 1, 2);
        vh->AddTriangle(2, 3, 0);
    }
}

QUORAX_REGISTER(MorvaEngine::UI::RawImage, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "UI/Raw Image");
    // Data saved under the older name m_Tex still loads into this field.
    QUORAX_FIELD(m_Texture, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "m_Tex"));
    QUORAX_FIELD(m_UVRect, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_mainTexture);
    QUORAX_METHOD(get_texture);
    QUORAX_METHOD(set_texture);
    QUORAX_METHOD(get_uvRect);
    QUORAX_METHOD(set_uvRect);
    QUORAX_METHOD(SetNativeSize);
    QUORAX_OVERLOAD(OnPopulateMesh, void(Ref<MorvaEngine::UI::VertexHelper>), QUORAX_PROTECTED);
}

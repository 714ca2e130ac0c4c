/*
 * Turns a graphic's triangle stream into a shadow block followed by the original block. The
 * setters store a value and mark the graphic's vertices dirty, and ModifyMesh reads the stored
 * values when it is handed a mesh. The copy routine works on a plain vertex list, so a derived
 * effect can chain it over several blocks.
 */
#include "Managed/UI/Core/Shadow.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Utility/ObjectPool.h"
#include "Managed/UI/Utility/VertexHelper.h"

namespace MorvaEngine::UI
{
    namespace
    {
        constexpr float kMaxEffectDistance = 600.0f;

        float ClampDistance(float v) { return v > kMaxEffectDistance ? kMaxEffectDistance : v < -kMaxEffectDistance ? -kMaxEffectDistance : v; }
    }

    Shadow::Shadow() : m_EffectColor(0.0f, 0.0f, 0.0f, 0.5f), m_EffectDistance(1.0f, -1.0f), m_UseGraphicAlpha(true) {}

    void Shadow::DirtyVertices()
    {
        Ref<Graphic> g = get_graphic();
        // Without a graphic the setters still store their value; there is just nothing to mark.
        if (Object::op_Implicit(g))
            g->SetVerticesDirty();
    }

    void Shadow::set_effectColor(Color value)
    {
        m_EffectColor = value;
        DirtyVertices();
    }

    void Shadow::set_effectDistance(Vector2 value)
    {
        // Clamped before the comparison: with 600 stored on an axis, setting 900 there is no
        // change and dirties nothing.
        value = Vector2(ClampDistance(value.x), ClampDistance(value.y));
        if (Vector2::op_Equality(m_EffectDistance, value))
            return;
        m_EffectDistance = value;
        DirtyVertices();
    }

    void Shadow::set_useGraphicAlpha(bool value)
    {
        m_UseGraphicAlpha = value;
        DirtyVertices();
    }

    void Shadow::ApplyShadowZeroAlloc(Ref<VertexList> verts, Color32 color, int32_t start, int32_t end, float x, float y)
    {
        const int32_t needed = verts->get_Count() + end - start;
        // Makes room for the whole block at once, so the adds in the loop do not grow the list.
        if (verts->get_Capacity() < needed)
            verts->set_Capacity(needed);
        for (int32_t i = start; i < end; ++i)
        {
            UIVertex vt = verts->get_Item(i);
            // Appended before the edit, so the copy keeps its own position and colour. The loop's
            // end is fixed, so appended vertices are not visited.
            verts->Add(vt);
            vt.position.x += x;
            vt.position.y += y;
            Color32 shadowColor = color;
            // An effect alpha of 128 on a vertex alpha of 200 gives 25600 / 255 = 100; a vertex
            // faded to 0 gets an invisible shadow.
            if (m_UseGraphicAlpha)
                shadowColor.a = (uint8_t)((int32_t)shadowColor.a * (int32_t)vt.color.a / 255);
            vt.color = shadowColor;
            verts->set_Item(i, vt);
        }
    }

    void Shadow::ModifyMesh(Ref<VertexHelper> vh)
    {
        if (!IsActive())
            return;
        Ref<VertexList> output = ListPool<UIVertex>::Get();
        vh->GetUIVertexStream(output);
        // The count is read before the call, so the range is the original block: 6 vertices become
        // 12.
        ApplyShadowZeroAlloc(output, Color32::op_Implicit(m_EffectColor), 0, output->get_Count(), m_EffectDistance.x, m_EffectDistance.y);
        vh->Clear();
        vh->AddUIVertexTriangleStream(output);
        ListPool<UIVertex>::Release(output);
    }
}

QUORAX_REGISTER(MorvaEngine::UI::Shadow, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "UI/Effects/Shadow", 14);
    QUORAX_FIELD(m_EffectColor, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_EffectDistance, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_UseGraphicAlpha, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_effectColor);
    QUORAX_METHOD(set_effectColor);
    QUORAX_METHOD(get_effectDistance);
    QUORAX_METHOD(set_effectDistance);
    QUORAX_METHOD(get_useGraphicAlpha);
    QUORAX_METHOD(set_useGraphicAlpha);
    // The signature picks the VertexHelper form, since ModifyMesh has a Mesh form as well.
    QUORAX_OVERLOAD(ModifyMesh, void(Ref<MorvaEngine::UI::VertexHelper>));
    QUORAX_METHOD(ApplyShadowZeroAlloc, QUORAX_PROTECTED);
    QUORAX_METHOD(ApplyShadow, QUORAX_PROTECTED);
}

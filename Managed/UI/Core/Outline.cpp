/*
 * Builds two mesh effects: one grows a triangle list to five equal blocks through four chained
 * shadow passes, the other rewrites vertices one by one in place. Each chained pass works on the
 * block the pass before it appended, so the ranges and their order must stay in step. Both edit
 * the helper they are given.
 */
#include "Managed/UI/Core/Outline.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/UI/Utility/ObjectPool.h"
#include "Managed/UI/Utility/VertexHelper.h"

namespace MorvaEngine::UI
{
    void Outline::ModifyMesh(Ref<VertexHelper> vh)
    {
        if (!IsActive())
            return;
        Ref<VertexList> verts = ListPool<UIVertex>::Get();
        vh->GetUIVertexStream(verts);
        const int32_t n = verts->get_Count();
        // Each of the four passes appends n vertices: 6 become 30, with shadows at 0 to 23 and the
        // untouched originals at 24 to 29.
        const int32_t needed = n * 5;
        if (verts->get_Capacity() < needed)
            verts->set_Capacity(needed);
        const Color32 color = Color32::op_Implicit(get_effectColor());
        const Vector2 d = get_effectDistance();
        // Each pass shadows the block the previous one appended.
        ApplyShadowZeroAlloc(verts, color, 0, n, d.x, d.y);
        ApplyShadowZeroAlloc(verts, color, n, 2 * n, d.x, -d.y);
        ApplyShadowZeroAlloc(verts, color, 2 * n, 3 * n, -d.x, d.y);
        ApplyShadowZeroAlloc(verts, color, 3 * n, 4 * n, -d.x, -d.y);
        // The stream already holds the graphic's own triangles, so without clearing they would be
        // in the mesh twice.
        vh->Clear();
        vh->AddUIVertexTriangleStream(verts);
        ListPool<UIVertex>::Release(verts);
    }

    void PositionAsUV1::ModifyMesh(Ref<VertexHelper> vh)
    {
        UIVertex vert;
        const int32_t count = vh->get_currentVertCount();
        for (int32_t i = 0; i < count; ++i)
        {
            vh->PopulateUIVertex(vert, i);
            // Only x and y are kept; a position changed after this call is not followed.
            vert.uv1 = Vector2(vert.position.x, vert.position.y);
            vh->SetUIVertex(vert, i);
        }
    }
}

QUORAX_REGISTER(MorvaEngine::UI::Outline, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "UI/Effects/Outline");
    QUORAX_CONSTRUCTOR();
    QUORAX_OVERLOAD(ModifyMesh, void(Ref<MorvaEngine::UI::VertexHelper>));
}
QUORAX_REGISTER(MorvaEngine::UI::PositionAsUV1, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "UI/Effects/Position As UV1");
    QUORAX_CONSTRUCTOR();
    QUORAX_OVERLOAD(ModifyMesh, void(Ref<MorvaEngine::UI::VertexHelper>));
}

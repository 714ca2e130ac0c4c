#pragma once
// [SECTION] MorvaEngine.UI.Shadow: a mesh effect that draws an offset copy of its graphic's
// triangles in the effect colour behind the graphic. The copy routine turns a block of the
// list into the shadow in place and appends the untouched vertices after the list's end, so
// the shadow draws first; the outline calls it four times on one list. The distance is kept
// within -600..600 on each axis; with useGraphicAlpha each shadow vertex's alpha is the
// effect's alpha byte times the vertex's own alpha / 255 (integer arithmetic).
//   shadow->set_effectColor(Color(0, 0, 0, 0.8f));  shadow->set_effectDistance(Vector2(2, -2));
// A disabled effect leaves the mesh alone. Main thread only.

#include "Managed/Api/Math/Color.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/BaseMeshEffect.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine::UI
{
    class Shadow : public BaseMeshEffect
    {
        QUORAX_CLASS(Shadow, "MorvaEngine.UI", "Shadow", BaseMeshEffect)

    public:
        using VertexList = System::Collections::Generic::List<UIVertex>;

        Shadow();

        Color get_effectColor() { return m_EffectColor; }
        // Marks the graphic's vertices dirty even when the colour is the same.
        void set_effectColor(Color value);
        Vector2 get_effectDistance() { return m_EffectDistance; }
        void set_effectDistance(Vector2 value);
        bool get_useGraphicAlpha() { return m_UseGraphicAlpha; }
        void set_useGraphicAlpha(bool value);

        void ModifyMesh(Ref<VertexHelper> vh) override;
        using BaseMeshEffect::ModifyMesh;

    protected:
        // Vertices [start, end) become the shadow, moved by (x, y) in color; their untouched
        // copies go to the end of verts.
        void ApplyShadowZeroAlloc(Ref<VertexList> verts, Color32 color, int32_t start, int32_t end, float x, float y);
        void ApplyShadow(Ref<VertexList> verts, Color32 color, int32_t start, int32_t end, float x, float y)
        {
            ApplyShadowZeroAlloc(verts, color, start, end, x, y);
        }

    private:
        void DirtyVertices();

        Color m_EffectColor;
        Vector2 m_EffectDistance;
        bool m_UseGraphicAlpha;
    };
}

#pragma once
// [SECTION] MorvaEngine.UI.Outline, first cut: the outline effect's colour (black at half
// alpha until set). Its mesh rewrite (the copies of the vertices around the original) and the
// effect distance come with the mesh effects; until then it leaves the mesh as it is.

#include "Managed/Api/Math/Color.h"
#include "Managed/UI/Core/BaseMeshEffect.h"

namespace MorvaEngine::UI
{
    class Outline : public BaseMeshEffect
    {
        QUORAX_CLASS(Outline, "MorvaEngine.UI", "Outline", BaseMeshEffect)

    public:
        Outline() : m_EffectColor(0.0f, 0.0f, 0.0f, 0.5f) {}
        Color get_effectColor() { return m_EffectColor; }
        void set_effectColor(Color value) { m_EffectColor = value; }
        void ModifyMesh(Ref<VertexHelper> vh) override { (void)vh; }

    private:
        Color m_EffectColor;
    };
}

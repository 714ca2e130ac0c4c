#pragma once
// [SECTION] MorvaEngine.UI.BaseMeshEffect (first cut): the base of the components beside a
// graphic that rewrite its vertices after the graphic generated them. The graphic on the same
// object is looked up on first use and kept (looked up again once it is destroyed); enabling,
// disabling or animating the effect marks that graphic's vertices dirty, so it rebuilds in
// the same frame's canvas pass. The graphic's call of its effects and the finished-mesh form
// come with the canvas core. Main thread only.

#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace MorvaEngine::UI
{
    class Graphic;
    class VertexHelper;

    class BaseMeshEffect : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(BaseMeshEffect, "MorvaEngine.UI", "BaseMeshEffect", EventSystems::UIBehaviour)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)

        // Each effect's own rewrite of the helper's streams.
        virtual void ModifyMesh(Ref<VertexHelper> vh) = 0;

    protected:
        // Null when the object has no graphic.
        Ref<Graphic> get_graphic();
        void OnEnable() override;
        void OnDisable() override;
        void OnDidApplyAnimationProperties() override;

    private:
        void DirtyGraphic();

        Ref<Graphic> m_Graphic;
    };
}

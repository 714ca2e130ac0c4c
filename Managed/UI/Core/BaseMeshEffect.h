#pragma once
// [SECTION] MorvaEngine.UI.BaseMeshEffect: the base of the components beside a graphic that
// rewrite its vertices after the graphic generated them (the graphic calls every mesh modifier
// of its object). The graphic on the same object is looked up on first use and kept (looked
// up again once it is destroyed); enabling, disabling or animating the effect marks that
// graphic's vertices dirty, so it rebuilds in the same frame's canvas pass. The finished-mesh
// form runs the effect over a helper filled from the mesh and writes the result back; the
// helper's lists go back to their pools also when the effect throws. BaseVertexEffect is the
// vertex-list base that came before it, kept only as an error for old code. Main thread only.

#include "Managed/UI/Core/Modifiers.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace MorvaEngine::UI
{
    class Graphic;
    class VertexHelper;

    class BaseMeshEffect : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(BaseMeshEffect, "MorvaEngine.UI", "BaseMeshEffect", EventSystems::UIBehaviour, IMeshModifier)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)

        virtual void ModifyMesh(Ref<Mesh> mesh);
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

    class BaseVertexEffect : public System::Object
    {
        QUORAX_CLASS(BaseVertexEffect, "MorvaEngine.UI", "BaseVertexEffect", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)

        virtual void ModifyVertices(Ref<System::Collections::Generic::List<UIVertex>> vertices) = 0;
    };
}

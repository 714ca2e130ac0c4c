#pragma once
// [SECTION] The component interfaces a graphic consults when it rebuilds:
//   - IMeshModifier: edits the generated geometry in place (the VertexHelper form is the one
//     graphics call; the finished-mesh form is kept for older effects);
//   - IMaterialModifier: answers the material to draw with instead of the one given;
//   - IVertexModifier: the vertex-list form that came before IMeshModifier, kept only so old
//     code names an error instead of a missing type.
// The mesh and helper types are complete here: ModifyMesh's two forms overload on them.

#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/UI/Utility/VertexHelper.h"

namespace MorvaEngine
{
    class Material;
}

namespace MorvaEngine::UI
{

    class IMeshModifier
    {
        QUORAX_INTERFACE(IMeshModifier, "MorvaEngine.UI", "IMeshModifier")

    public:
        struct Table
        {
            void (*ModifyMeshFromMesh)(QuoraxObject* self, Ref<Mesh> mesh);
            void (*ModifyMeshFromHelper)(QuoraxObject* self, Ref<VertexHelper> verts);
        };
        template<class C>
        static constexpr Table kTable = {
            [](QuoraxObject* self, Ref<Mesh> mesh) { Self<C>(self)->ModifyMesh(mesh); },
            [](QuoraxObject* self, Ref<VertexHelper> verts) { Self<C>(self)->ModifyMesh(verts); },
        };
        void ModifyMesh(Ref<Mesh> mesh) { QuoraxTable().ModifyMeshFromMesh(QuoraxThis(), mesh); }
        void ModifyMesh(Ref<VertexHelper> verts) { QuoraxTable().ModifyMeshFromHelper(QuoraxThis(), verts); }
    };

    class IMaterialModifier
    {
        QUORAX_INTERFACE(IMaterialModifier, "MorvaEngine.UI", "IMaterialModifier")

    public:
        struct Table
        {
            Ref<Material> (*GetModifiedMaterial)(QuoraxObject* self, Ref<Material> baseMaterial);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self, Ref<Material> baseMaterial) {
            return Self<C>(self)->GetModifiedMaterial(baseMaterial);
        } };
        Ref<Material> GetModifiedMaterial(Ref<Material> baseMaterial) { return QuoraxTable().GetModifiedMaterial(QuoraxThis(), baseMaterial); }
    };

    class IVertexModifier
    {
        QUORAX_INTERFACE(IVertexModifier, "MorvaEngine.UI", "IVertexModifier")

    public:
        struct Table
        {
            void (*ModifyVertices)(QuoraxObject* self, Ref<System::Collections::Generic::List<UIVertex>> verts);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self, Ref<System::Collections::Generic::List<UIVertex>> verts) {
            Self<C>(self)->ModifyVertices(verts);
        } };
        void ModifyVertices(Ref<System::Collections::Generic::List<UIVertex>> verts) { QuoraxTable().ModifyVertices(QuoraxThis(), verts); }
    };
}

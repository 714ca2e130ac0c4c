/*
 * Asks the neighbouring graphic for a rebuild when an effect's state changes, and adapts a
 * finished Mesh to the VertexHelper form that concrete effects implement. The three lifecycle
 * overrides share DirtyGraphic, which relies on the cached look-up in get_graphic. The
 * registrations also cover the modifier interfaces and the older vertex-list types.
 */
#include "Managed/UI/Core/BaseMeshEffect.h"

#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Platform/ClassLibrary/ObsoleteAttribute.h"

namespace MorvaEngine::UI
{
    Ref<Graphic> BaseMeshEffect::get_graphic()
    {
        // Only a found graphic is effectively cached: while the object has none, each call
        // searches again, so one added later is picked up.
        if (Object::op_Implicit(m_Graphic))
            return m_Graphic;
        m_Graphic = GetComponent<Graphic>();
        return m_Graphic;
    }

    void BaseMeshEffect::DirtyGraphic()
    {
        Ref<Graphic> graphic = get_graphic();
        if (Object::op_Implicit(graphic))
            graphic->SetVerticesDirty();
    }

    void BaseMeshEffect::ModifyMesh(Ref<Mesh> mesh)
    {
        Ref<VertexHelper> vh = New<VertexHelper>(mesh);
        try
        {
            // Overload resolution picks the VertexHelper form, which the concrete effect supplies.
            // FillMesh runs only after it returns, so an effect that throws leaves the mesh
            // unwritten.
            ModifyMesh(vh);
            vh->FillMesh(mesh);
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // C++ has no finally, so Dispose appears here before the rethrow and again on the
            // normal path.
            vh->Dispose();
            throw;
        }
        vh->Dispose();
    }

    void BaseMeshEffect::OnEnable() { DirtyGraphic(); }
    // Disabling needs a rebuild too, since the current vertices still carry the effect's changes.
    void BaseMeshEffect::OnDisable() { DirtyGraphic(); }
    void BaseMeshEffect::OnDidApplyAnimationProperties() { DirtyGraphic(); }
}

QUORAX_REGISTER(MorvaEngine::UI::BaseMeshEffect, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Graphic, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_METHOD(get_graphic, QUORAX_PROTECTED);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDidApplyAnimationProperties, QUORAX_PROTECTED);
    QUORAX_OVERLOAD(ModifyMesh, void(Ref<MorvaEngine::Mesh>));
    QUORAX_OVERLOAD(ModifyMesh, void(Ref<MorvaEngine::UI::VertexHelper>));
}

QUORAX_REGISTER(MorvaEngine::UI::IMeshModifier, MorvaEngine::UI::kUiImage)
{
    // The last argument, false, makes use of this overload a compiler warning; the true in the
    // registrations below makes it an error.
    QUORAX_OVERLOAD(ModifyMesh, void(Ref<MorvaEngine::Mesh>),
                    QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "use IMeshModifier.ModifyMesh (VertexHelper verts) instead", false));
    QUORAX_OVERLOAD(ModifyMesh, void(Ref<MorvaEngine::UI::VertexHelper>));
}

QUORAX_REGISTER(MorvaEngine::UI::IVertexModifier, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(System::ObsoleteAttribute, "Use IMeshModifier instead", true);
    QUORAX_METHOD(ModifyVertices, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "use IMeshModifier.ModifyMesh (VertexHelper verts)  instead", true));
}

QUORAX_REGISTER(MorvaEngine::UI::BaseVertexEffect, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(System::ObsoleteAttribute, "Use BaseMeshEffect instead", true);
    QUORAX_METHOD(ModifyVertices, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "Use BaseMeshEffect.ModifyMeshes instead", true));
}

QUORAX_REGISTER(MorvaEngine::UI::IMaterialModifier, MorvaEngine::UI::kUiImage) { QUORAX_METHOD(GetModifiedMaterial); }

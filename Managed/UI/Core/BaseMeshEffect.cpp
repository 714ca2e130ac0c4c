#include "Managed/UI/Core/BaseMeshEffect.h"

#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Utility/VertexHelper.h"

namespace MorvaEngine::UI
{
    Ref<Graphic> BaseMeshEffect::get_graphic()
    {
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

    void BaseMeshEffect::OnEnable() { DirtyGraphic(); }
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
    QUORAX_METHOD(ModifyMesh);
}

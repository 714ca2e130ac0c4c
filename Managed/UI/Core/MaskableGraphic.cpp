#include "Managed/UI/Core/MaskableGraphic.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/UI/Core/Mask.h"
#include "Managed/UI/Core/MaskUtilities.h"
#include "Managed/UI/Core/StencilMaterial.h"

namespace MorvaEngine::UI
{
    MaskableGraphic::MaskableGraphic()
    {
        m_ShouldRecalculateStencil = true;
        m_Maskable = true;
        m_OnCullStateChanged = New<CullStateChangedEvent>();
        m_Corners = Array<Vector3>::New(4);
    }

    void MaskableGraphic::set_maskable(bool value)
    {
        if (value == m_Maskable)
            return;
        m_Maskable = value;
        m_ShouldRecalculateStencil = true;
        SetMaterialDirty();
    }

    Ref<Material> MaskableGraphic::GetModifiedMaterial(Ref<Material> baseMaterial)
    {
        using StencilOp = StencilMaterial::StencilOp;
        using CompareFunction = StencilMaterial::CompareFunction;
        using ColorWriteMask = StencilMaterial::ColorWriteMask;
        if (m_ShouldRecalculateStencil)
        {
            Ref<Transform> root = MaskUtilities::FindRootSortOverrideCanvas(get_transform());
            m_StencilValue = m_Maskable ? MaskUtilities::GetStencilDepth(get_transform(), root) : 0;
            m_ShouldRecalculateStencil = false;
        }
        Ref<Mask> own = GetComponent<Mask>();
        if (m_StencilValue > 0 && (!Object::op_Implicit(own) || !own->IsActive()))
        {
            const int32_t id = (1 << m_StencilValue) - 1;
            Ref<Material> variant = StencilMaterial::Add(baseMaterial, id, StencilOp::Keep, CompareFunction::Equal, ColorWriteMask::All, id, 0);
            StencilMaterial::Remove(m_MaskMaterial);
            m_MaskMaterial = variant;
            return m_MaskMaterial;
        }
        return baseMaterial;
    }

    void MaskableGraphic::RecalculateMasking()
    {
        m_ShouldRecalculateStencil = true;
        SetMaterialDirty();
    }

    void MaskableGraphic::OnEnable()
    {
        Graphic::OnEnable();
        m_ShouldRecalculateStencil = true;
        SetMaterialDirty();
        NotifyWhenMasking();
    }

    void MaskableGraphic::OnDisable()
    {
        Graphic::OnDisable();
        m_ShouldRecalculateStencil = true;
        SetMaterialDirty();
        StencilMaterial::Remove(m_MaskMaterial);
        m_MaskMaterial = nullptr;
        NotifyWhenMasking();
    }

    void MaskableGraphic::OnTransformParentChanged()
    {
        Graphic::OnTransformParentChanged();
        HierarchyChanged();
    }

    void MaskableGraphic::OnCanvasHierarchyChanged()
    {
        Graphic::OnCanvasHierarchyChanged();
        HierarchyChanged();
    }

    void MaskableGraphic::HierarchyChanged()
    {
        if (!get_isActiveAndEnabled())
            return;
        m_ShouldRecalculateStencil = true;
        SetMaterialDirty();
    }

    void MaskableGraphic::NotifyWhenMasking()
    {
        if (Object::op_Implicit(GetComponent<Mask>()))
            MaskUtilities::NotifyStencilStateChanged(Ref<Component>(this));
    }
}

QUORAX_REGISTER(MorvaEngine::UI::MaskableGraphic::CullStateChangedEvent, MorvaEngine::UI::kUiImage) { QUORAX_CONSTRUCTOR(); }

QUORAX_REGISTER(MorvaEngine::UI::MaskableGraphic, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_ShouldRecalculateStencil, QUORAX_PROTECTED);
    QUORAX_FIELD(m_MaskMaterial, QUORAX_PROTECTED);
    QUORAX_FIELD(m_Maskable, QUORAX_PRIVATE);
    QUORAX_FIELD(m_OnCullStateChanged, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_StencilValue, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Corners, QUORAX_PRIVATE, QUORAX_READONLY);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_onCullStateChanged);
    QUORAX_METHOD(set_onCullStateChanged);
    QUORAX_METHOD(get_maskable);
    QUORAX_METHOD(set_maskable);
    QUORAX_METHOD(GetModifiedMaterial);
    QUORAX_METHOD(RecalculateMasking);
    QUORAX_METHOD(ParentMaskStateChanged);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnTransformParentChanged, QUORAX_PROTECTED);
    QUORAX_METHOD(OnCanvasHierarchyChanged, QUORAX_PROTECTED);
}

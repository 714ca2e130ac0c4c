/*
 * Does its main work when the graphic's material is rebuilt: GetModifiedMaterial counts the masks
 * above, picks the stencil bit that follows theirs and returns a variant that writes it, leaving a
 * second variant with the renderer to undo the write. OnEnable and OnDisable mark that material
 * dirty, switch the renderer's pop pass on or off and make the graphics below recount, because
 * their depth includes this mask. The two material fields carry the held references from one
 * rebuild to the next.
 */
#include "Managed/UI/Core/Mask.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/UI/RectTransformUtility.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Core/MaskUtilities.h"
#include "Managed/UI/Core/StencilMaterial.h"
#include "Managed/UI/UITexts.h"

namespace MorvaEngine::UI
{
    namespace
    {
        constexpr int32_t kStencilLevels = 8;
    }

    Mask::Mask() { m_ShowMaskGraphic = true; }

    Ref<RectTransform> Mask::get_rectTransform()
    {
        if (m_RectTransform.Get() == nullptr)
            m_RectTransform = GetComponent<RectTransform>();
        return m_RectTransform;
    }

    // Looked up on first use and kept; while the reference is null, the search is repeated on each
    // call.
    Ref<Graphic> Mask::get_graphic()
    {
        if (m_Graphic.Get() == nullptr)
            m_Graphic = GetComponent<Graphic>();
        return m_Graphic;
    }

    void Mask::set_showMaskGraphic(bool value)
    {
        if (m_ShowMaskGraphic == value)
            return;
        m_ShowMaskGraphic = value;
        if (Object::op_Implicit(get_graphic()))
            get_graphic()->SetMaterialDirty();
    }

    bool Mask::MaskEnabled() { return IsActive() && Object::op_Implicit(get_graphic()); }

    bool Mask::IsRaycastLocationValid(Vector2 sp, Ref<Camera> eventCamera)
    {
        if (!get_isActiveAndEnabled())
            return true;
        // Only the rectangle is tested, not the graphic's shape: a point over a transparent corner
        // of the mask image still counts as inside.
        return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), sp, eventCamera);
    }

    Ref<Material> Mask::GetModifiedMaterial(Ref<Material> baseMaterial)
    {
        using StencilOp = StencilMaterial::StencilOp;
        using CompareFunction = StencilMaterial::CompareFunction;
        using ColorWriteMask = StencilMaterial::ColorWriteMask;
        if (!MaskEnabled())
            return baseMaterial;
        Ref<Transform> root = MaskUtilities::FindRootSortOverrideCanvas(get_transform());
        const int32_t depth = MaskUtilities::GetStencilDepth(get_transform(), root);
        // Depth counts the masks above, so 0 to 7 are usable: at 7 this mask takes the eighth bit
        // and the full value is (1 << 8) - 1 = 255.
        if (depth >= kStencilLevels)
        {
            Debug::LogError(UITexts::StencilDepthLimit(), get_gameObject());
            return baseMaterial;
        }
        // With no colour channels written the graphic is invisible but still draws into the
        // stencil, so a hidden mask goes on masking.
        const ColorWriteMask colour = m_ShowMaskGraphic ? ColorWriteMask::All : (ColorWriteMask)0;
        Ref<CanvasRenderer> renderer = get_graphic()->get_canvasRenderer();
        Ref<Material> mask, unmask;
        if (depth == 0)
        {
            // With no mask above there is nothing to compare with: the graphic writes 1 wherever
            // it draws, and the pop variant sets the same area back to zero.
            mask = StencilMaterial::Add(baseMaterial, 1, StencilOp::Replace, CompareFunction::Always, colour);
            // The new variant is taken before the old one is given back. When both are the same
            // cache entry, its count cannot fall to zero in between.
            StencilMaterial::Remove(m_MaskMaterial);
            m_MaskMaterial = mask;
            unmask = StencilMaterial::Add(baseMaterial, 1, StencilOp::Zero, CompareFunction::Always, (ColorWriteMask)0);
        }
        else
        {
            // At depth 2, low is 3 and all is 7. The graphic passes where the two lower bits are
            // both set and writes 7 there, which adds bit 4 only inside both masks above.
            const int32_t low = (1 << depth) - 1, all = (1 << (depth + 1)) - 1;
            mask = StencilMaterial::Add(baseMaterial, all, StencilOp::Replace, CompareFunction::Equal, colour, low, all);
            StencilMaterial::Remove(m_MaskMaterial);
            m_MaskMaterial = mask;
            renderer->set_hasPopInstruction(true);
            // The reverse step: at depth 2 it finds the same area by its low bits and writes 3
            // through write mask 7, clearing bit 4 and leaving the levels above intact.
            unmask = StencilMaterial::Add(baseMaterial, low, StencilOp::Replace, CompareFunction::Equal, (ColorWriteMask)0, low, all);
        }
        StencilMaterial::Remove(m_UnmaskMaterial);
        m_UnmaskMaterial = unmask;
        renderer->set_popMaterialCount(1);
        renderer->SetPopMaterial(m_UnmaskMaterial, 0);
        return m_MaskMaterial;
    }

    void Mask::OnEnable()
    {
        UIBehaviour::OnEnable();
        if (Object::op_Implicit(get_graphic()))
        {
            get_graphic()->get_canvasRenderer()->set_hasPopInstruction(true);
            get_graphic()->SetMaterialDirty();
        }
        // The notification skips the mask's own object, which is why its graphic is marked dirty
        // separately above.
        MaskUtilities::NotifyStencilStateChanged(Ref<Component>(this));
    }

    void Mask::OnDisable()
    {
        UIBehaviour::OnDisable();
        if (Object::op_Implicit(get_graphic()))
        {
            get_graphic()->SetMaterialDirty();
            get_graphic()->get_canvasRenderer()->set_hasPopInstruction(false);
            get_graphic()->get_canvasRenderer()->set_popMaterialCount(0);
        }
        // Both references go back and the fields are cleared, so a later enable or a second
        // disable does not return the same reference twice.
        StencilMaterial::Remove(m_MaskMaterial);
        m_MaskMaterial = nullptr;
        StencilMaterial::Remove(m_UnmaskMaterial);
        m_UnmaskMaterial = nullptr;
        MaskUtilities::NotifyStencilStateChanged(Ref<Component>(this));
    }
}

QUORAX_REGISTER(MorvaEngine::UI::Mask, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_RectTransform, QUORAX_PRIVATE);
    // The second attribute lets data saved under the earlier field name still load into this
    // field.
    QUORAX_FIELD(m_ShowMaskGraphic, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "m_ShowGraphic"));
    QUORAX_FIELD(m_Graphic, QUORAX_PRIVATE);
    QUORAX_FIELD(m_MaskMaterial, QUORAX_PRIVATE);
    QUORAX_FIELD(m_UnmaskMaterial, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_rectTransform);
    QUORAX_METHOD(get_showMaskGraphic);
    QUORAX_METHOD(set_showMaskGraphic);
    QUORAX_METHOD(get_graphic);
    QUORAX_METHOD(MaskEnabled);
    QUORAX_METHOD(IsRaycastLocationValid);
    QUORAX_METHOD(GetModifiedMaterial);
    QUORAX_METHOD(OnSiblingGraphicEnabledDisabled);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
}

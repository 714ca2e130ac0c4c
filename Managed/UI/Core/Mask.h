#pragma once
// [SECTION] MorvaEngine.UI.Mask: turns the graphic on its object into a stencil mask for the
// graphics below. Its level's bit is written while its graphic draws and taken away by the
// renderer's pop material after the children; at most 8 levels nest (a deeper mask logs and
// draws without its level). The two variants come from the stencil cache, one reference
// each, given back on disable.

#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/Modifiers.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace MorvaEngine::UI
{
    class Graphic;

    class Mask : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(Mask, "MorvaEngine.UI", "Mask", EventSystems::UIBehaviour, ICanvasRaycastFilter, IMaterialModifier)

    public:
        Mask();
        Ref<RectTransform> get_rectTransform();
        bool get_showMaskGraphic() { return m_ShowMaskGraphic; }
        void set_showMaskGraphic(bool value);
        Ref<Graphic> get_graphic();
        virtual bool MaskEnabled();
        // Anywhere while the mask is off; else inside its rect transform.
        virtual bool IsRaycastLocationValid(Vector2 sp, Ref<Camera> eventCamera);
        virtual Ref<Material> GetModifiedMaterial(Ref<Material> baseMaterial);
        // Retired: does nothing.
        virtual void OnSiblingGraphicEnabledDisabled() {}

    protected:
        void OnEnable() override;
        void OnDisable() override;

    private:
        Ref<RectTransform> m_RectTransform;
        bool m_ShowMaskGraphic;
        Ref<Graphic> m_Graphic;
        Ref<Material> m_MaskMaterial;
        Ref<Material> m_UnmaskMaterial;
    };
}

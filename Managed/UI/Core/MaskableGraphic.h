#pragma once
// [SECTION] MorvaEngine.UI.MaskableGraphic: the base of the graphics that masks can hide
// (image, raw image, text, the game's own graphics). Under enabled stencil masks it draws
// with the cache's stencil-test variant of its material (one reference, given back on
// disable); the depth is worked out again only after enable, disable, a parent or canvas
// change, a change of maskable, or RecalculateMasking. Under a usable rect mask it is that
// mask's clippable: it takes the mask's clip rectangle and is culled when it lies wholly
// outside (a rectangle that only touches the edge counts as outside).

#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Core/MaskInterfaces.h"
#include "Managed/UI/Core/Modifiers.h"

namespace MorvaEngine::UI
{
    class RectMask2D;

    class MaskableGraphic : public Graphic
    {
        QUORAX_CLASS(MaskableGraphic, "MorvaEngine.UI", "MaskableGraphic", Graphic, IClippable, IMaskable, IMaterialModifier)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)

        // Fired with the new cull state when it changes: true when the graphic became culled.
        class CullStateChangedEvent final : public Events::MorvaEvent<bool>
        {
            QUORAX_CLASS(CullStateChangedEvent, "MorvaEngine.UI", "CullStateChangedEvent", Events::MorvaEvent<bool>)

        public:
            CullStateChangedEvent() {}
        };

        MaskableGraphic();
        Ref<CullStateChangedEvent> get_onCullStateChanged() { return m_OnCullStateChanged; }
        void set_onCullStateChanged(Ref<CullStateChangedEvent> value) { m_OnCullStateChanged = value; }
        bool get_maskable() { return m_Maskable; }
        void set_maskable(bool value);
        // The stencil-test variant under enabled masks (unless a mask on this object makes its
        // own); else the base material.
        virtual Ref<Material> GetModifiedMaterial(Ref<Material> baseMaterial);
        virtual void RecalculateMasking();
        // Culled when the rectangle is invalid or misses the graphic's root-canvas rectangle.
        virtual void Cull(Rect clipRect, bool validRect);
        // The renderer's rect clipping on with the rectangle, or off.
        virtual void SetClipRect(Rect clipRect, bool validRect);
        virtual void RecalculateClipping() { UpdateClipParent(); }
        // Retired: does nothing.
        virtual void ParentMaskStateChanged() {}

    protected:
        void OnEnable() override;
        void OnDisable() override;
        void OnTransformParentChanged() override;
        void OnCanvasHierarchyChanged() override;

        bool m_ShouldRecalculateStencil;
        Ref<Material> m_MaskMaterial;

    private:
        // The rectangle in the space of the root canvas (world space without a canvas).
        Rect get_rootCanvasRect();
        // Fires the event and dirties the vertices only when the renderer's flag changes.
        void UpdateCull(bool cull);
        // Leaves the old rect mask and joins the one that clips it now (none when not maskable
        // or inactive).
        void UpdateClipParent();
        // Tells the graphics below when this graphic carries a mask.
        void NotifyWhenMasking();
        // A parent or canvas change: the depth again, and the material.
        void HierarchyChanged();

        Ref<RectMask2D> m_ParentMask;
        bool m_Maskable;
        Ref<CullStateChangedEvent> m_OnCullStateChanged;
        int32_t m_StencilValue;
        Ref<Array<Vector3>> m_Corners;
    };
}

#pragma once
// [SECTION] MorvaEngine.UI.RectMask2D: clips the maskable graphics below it to its rectangle
// (intersected with those of the rect masks above it, up to a canvas that sorts on its own)
// without the stencil. It is a clipper from its enable to its disable; canvasRect is its
// rectangle in the space of the outermost canvas above it (the zero rectangle without a
// canvas, which clips everything off). A pass pushes the rectangle to the targets only when
// it changed or a target came or went, and culls again only the targets that moved or all of
// them when the rectangle changed.

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/ClipperRegistry.h"
#include "Managed/UI/Core/MaskInterfaces.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"
#include "Platform/ClassLibrary/Collections/HashSet.h"

namespace MorvaEngine
{
    class Camera;
    class Canvas;
}

namespace MorvaEngine::UI
{
    // Turns a rect transform's rectangle into a canvas's space.
    class RectangularVertexClipper final : public System::Object
    {
        QUORAX_CLASS(RectangularVertexClipper, "MorvaEngine.UI", "RectangularVertexClipper", System::Object)

    public:
        RectangularVertexClipper();
        // From corner 0 (bottom-left) with size corner 2 minus corner 0; the zero rectangle
        // for a null canvas.
        Rect GetCanvasRect(Ref<RectTransform> t, Ref<Canvas> c);

    private:
        Ref<Array<Vector3>> m_WorldCorners;
        Ref<Array<Vector3>> m_CanvasCorners;
    };

    class RectMask2D : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(RectMask2D, "MorvaEngine.UI", "RectMask2D", EventSystems::UIBehaviour, IClipper, ICanvasRaycastFilter)

    public:
        RectMask2D();

        Rect get_canvasRect();
        Ref<RectTransform> get_rectTransform();
        virtual void PerformClipping();
        // Null is ignored; a target is held at most once.
        void AddClippable(Ref<IClippable> clippable);
        // Null is ignored; the target's clipping is switched off.
        void RemoveClippable(Ref<IClippable> clippable);
        virtual bool IsRaycastLocationValid(Vector2 sp, Ref<Camera> eventCamera);

    protected:
        void OnEnable() override;
        void OnDisable() override;
        void OnTransformParentChanged() override;
        void OnCanvasHierarchyChanged() override;

    private:
        Ref<RectangularVertexClipper> m_VertexClipper;
        Ref<RectTransform> m_RectTransform;
        Ref<System::Collections::Generic::HashSet<Ref<IClippable>>> m_ClipTargets;
        bool m_ShouldRecalculateClipRects;
        Ref<Clipping::MaskList> m_Clippers;
        Rect m_LastClipRectCanvasSpace;
        bool m_LastValidClipRect;
        bool m_ForceClip;
    };
}

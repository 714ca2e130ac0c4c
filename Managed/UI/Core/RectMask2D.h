#pragma once
// [SECTION] MorvaEngine.UI.RectMask2D (first cut): a rectangular mask. It is a clipper from
// its enable to its disable; canvasRect is its rectangle in the space of the outermost
// canvas above it (the zero rectangle without a canvas). Its clipping computes the compound
// rectangle of the masks from itself up to the root; handing it to the maskable graphics
// below comes with the graphics' clip hooks.

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/UI/Core/ClipperRegistry.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace MorvaEngine
{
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
        QUORAX_CLASS(RectMask2D, "MorvaEngine.UI", "RectMask2D", EventSystems::UIBehaviour, IClipper)

    public:
        RectMask2D();

        Rect get_canvasRect();
        Ref<RectTransform> get_rectTransform();
        virtual void PerformClipping();

    protected:
        void OnEnable() override;
        void OnDisable() override;

    private:
        Ref<RectangularVertexClipper> m_VertexClipper;
        Ref<RectTransform> m_RectTransform;
        Ref<Clipping::MaskList> m_Clippers;
        Ref<System::Collections::Generic::List<Ref<Canvas>>> m_Canvases;
        Rect m_LastClipRectCanvasSpace;
        bool m_LastValidClipRect;
    };
}

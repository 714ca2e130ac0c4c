#pragma once
// [SECTION] MorvaEngine.UI.GraphicRaycaster: the raycaster of one canvas. For a pointer it keeps
// to the canvas's display, maps the point to the event camera's viewport, optionally measures
// the nearest physics object in front of the canvas, then hits the canvas's drawn, targetable
// graphics under the point, front-most first, dropping those facing away or behind the
// camera or a blocker. Main thread only (the sorting scratch list is shared).

#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/EventSystems/Raycasters.h"

namespace MorvaEngine::UI
{
    class GraphicRaycaster : public EventSystems::BaseRaycaster
    {
        QUORAX_CLASS(GraphicRaycaster, "MorvaEngine.UI", "GraphicRaycaster", EventSystems::BaseRaycaster)
        QUORAX_CCTOR(GraphicRaycaster)

    public:
        enum class BlockingObjects : int32_t
        {
            None = 0,
            TwoD = 1,
            ThreeD = 2,
            All = 3,
        };
        friend QUORAX_ENUM(BlockingObjects, "MorvaEngine.UI", "BlockingObjects")
        using GraphicList = System::Collections::Generic::List<Ref<Graphic>>;

        GraphicRaycaster();

        int32_t get_sortOrderPriority() override;
        int32_t get_renderOrderPriority() override;
        bool get_ignoreReversedGraphics() { return m_IgnoreReversedGraphics; }
        void set_ignoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }
        BlockingObjects get_blockingObjects() { return m_BlockingObjects; }
        void set_blockingObjects(BlockingObjects value) { m_BlockingObjects = value; }
        Ref<Canvas> get_canvas();
        void Raycast(Ref<EventSystems::PointerEventData> eventData, Ref<ResultList> resultAppendList) override;
        Ref<Camera> get_eventCamera() override;
        // The canvas's graphics under the point, deepest first.
        static void Raycast(Ref<Canvas> canvas, Ref<Camera> eventCamera, Vector2 pointerPosition, Ref<GraphicList> results);

    private:
        bool IsOverlay();
        // The static Raycast, leaving the hits' depths for the caller in a per-thread scratch.
        static void CastGraphics(Ref<Canvas> canvas, Ref<Camera> eventCamera, Vector2 pointerPosition, Ref<GraphicList> results);

        bool m_IgnoreReversedGraphics;
        BlockingObjects m_BlockingObjects;
        int32_t m_BlockingMask;
        Ref<Canvas> m_Canvas;
        Ref<GraphicList> m_RaycastResults;

        static inline Ref<GraphicList> s_SortedGraphics;
    };
}

#pragma once
// [SECTION] MorvaEngine.UI.Scrollbar: a handle inside its container (the handle's parent)
// whose position is a value in 0..1 and whose length is the fraction size of the container;
// with more than one step the value reads quantised (halves to even). Setting the value clamps
// it, places the handle by its anchors and fires onValueChanged with the value read back,
// unless that equals the stored value from before. Dragging moves the handle with the pointer
// (a grab on the handle keeps its offset, a press beside it centres the handle under the
// pointer); holding the pointer in the track moves the value one size a frame towards it until
// the pointer goes up or a drag starts; moves along the axis step the value.
//   scrollbar->set_value(0.5f);  scrollbar->SetDirection(Scrollbar::Direction::BottomToTop, true);
// A missing handle or container leaves the bar without visuals or dragging. Main thread only.

#include "Managed/Api/Components/RectTransformDriverTracker.h"
#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/Widgets/Selectable.h"

namespace MorvaEngine
{
    class Coroutine;
}

namespace MorvaEngine::UI
{
    class Scrollbar : public Selectable
    {
        QUORAX_CLASS(Scrollbar, "MorvaEngine.UI", "Scrollbar", Selectable, EventSystems::IBeginDragHandler, EventSystems::IDragHandler,
                     EventSystems::IInitializePotentialDragHandler, ICanvasElement)

    public:
        enum class Direction : int32_t
        {
            LeftToRight = 0,
            RightToLeft = 1,
            BottomToTop = 2,
            TopToBottom = 3,
        };
        friend QUORAX_ENUM(Direction, "MorvaEngine.UI", "Direction")
        enum class Axis : int32_t
        {
            Horizontal = 0,
            Vertical = 1,
        };
        friend QUORAX_ENUM(Axis, "MorvaEngine.UI", "Axis")

        class ScrollEvent final : public Events::MorvaEvent<float>
        {
            QUORAX_CLASS(ScrollEvent, "MorvaEngine.UI", "ScrollEvent", Events::MorvaEvent<float>)

        public:
            ScrollEvent() { RefreshEventTypeName(); }
        };

        Scrollbar();

        Ref<RectTransform> get_handleRect() { return m_HandleRect; }
        void set_handleRect(Ref<RectTransform> value);
        Direction get_direction() { return m_Direction; }
        void set_direction(Direction value);
        float get_value();
        void set_value(float value) { Set(value, true); }
        float get_size() { return m_Size; }
        void set_size(float value);
        int32_t get_numberOfSteps() { return m_NumberOfSteps; }
        void set_numberOfSteps(int32_t value);
        Ref<ScrollEvent> get_onValueChanged() { return m_OnValueChanged; }
        void set_onValueChanged(Ref<ScrollEvent> value) { m_OnValueChanged = value; }
        float get_stepSize() { return m_NumberOfSteps > 1 ? 1.0f / (float)(m_NumberOfSteps - 1) : 0.1f; }
        // Sets the direction; with includeRectLayouts the bar's own layout is flipped to match.
        void SetDirection(Direction direction, bool includeRectLayouts);

        // The canvas element's steps: nothing to rebuild.
        virtual void Rebuild(CanvasUpdate executing) { (void)executing; }
        virtual void LayoutComplete() {}
        virtual void GraphicUpdateComplete() {}

        virtual void OnBeginDrag(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnDrag(Ref<EventSystems::PointerEventData> eventData);
        void OnPointerDown(Ref<EventSystems::PointerEventData> eventData) override;
        void OnPointerUp(Ref<EventSystems::PointerEventData> eventData) override;
        void OnMove(Ref<EventSystems::AxisEventData> eventData) override;
        Ref<Selectable> FindSelectableOnLeft() override;
        Ref<Selectable> FindSelectableOnRight() override;
        Ref<Selectable> FindSelectableOnUp() override;
        Ref<Selectable> FindSelectableOnDown() override;
        virtual void OnInitializePotentialDrag(Ref<EventSystems::PointerEventData> eventData);

    protected:
        void OnEnable() override;
        void OnDisable() override;
        void OnRectTransformDimensionsChange() override;
        // Moves the value one size a frame towards the pointer while it is held in the track.
        Ref<System::Collections::IEnumerator> ClickRepeat(Ref<EventSystems::PointerEventData> eventData);

    private:
        Axis get_axis() { return (m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft) ? Axis::Horizontal : Axis::Vertical; }
        bool get_reverseValue() { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }
        void Set(float input, bool sendCallback);
        void UpdateCachedReferences();
        void UpdateVisuals();
        void UpdateDrag(Ref<EventSystems::PointerEventData> eventData);
        bool MayDrag(Ref<EventSystems::PointerEventData> eventData);

        Ref<RectTransform> m_HandleRect;
        Direction m_Direction;
        float m_Value;
        float m_Size;
        int32_t m_NumberOfSteps;
        Ref<ScrollEvent> m_OnValueChanged;
        Ref<RectTransform> m_ContainerRect;
        Vector2 m_Offset;
        RectTransformDriverTracker m_Tracker;
        Ref<Coroutine> m_PointerDownRepeat;
        bool isPointerDownAndNotDragging;
    };
}

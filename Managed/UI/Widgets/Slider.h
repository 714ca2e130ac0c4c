#pragma once
// [SECTION] MorvaEngine.UI.Slider: a selectable holding a value within its range ("m_MinValue"
// to "m_MaxValue", 0 to 1 by default), shown by stretching the fill rect inside its parent (or
// setting a filled image's fill amount) and by placing the handle inside its parent, both by
// their anchors along the slider's direction. A left press on the handle keeps the grab offset;
// a press elsewhere jumps the value under the pointer; dragging follows the pointer; moves along
// the axis step the value (a tenth of the range, or 1 with whole numbers, which round halves to
// even). onValueChanged hears each change; a stored value out of range is clamped silently when
// the slider is enabled. A missing fill or handle only leaves that visual out.
//   slider->get_onValueChanged()->AddListener(MorvaAction<float>::Bind<&Panel::OnVolume>(panel));
//   slider->set_normalizedValue(0.5f);
// Main thread only.

#include "Managed/Api/Components/RectTransformDriverTracker.h"
#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/Widgets/Selectable.h"

namespace MorvaEngine::UI
{
    class Image;

    class Slider : public Selectable
    {
        QUORAX_CLASS(Slider, "MorvaEngine.UI", "Slider", Selectable, EventSystems::IDragHandler, EventSystems::IInitializePotentialDragHandler,
                     ICanvasElement)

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

        class SliderEvent final : public Events::MorvaEvent<float>
        {
            QUORAX_CLASS(SliderEvent, "MorvaEngine.UI", "SliderEvent", Events::MorvaEvent<float>)

        public:
            SliderEvent() { RefreshEventTypeName(); }
        };

        Slider();

        Ref<RectTransform> get_fillRect() { return m_FillRect; }
        void set_fillRect(Ref<RectTransform> value);
        Ref<RectTransform> get_handleRect() { return m_HandleRect; }
        void set_handleRect(Ref<RectTransform> value);
        Direction get_direction() { return m_Direction; }
        void set_direction(Direction value);
        float get_minValue() { return m_MinValue; }
        void set_minValue(float value);
        float get_maxValue() { return m_MaxValue; }
        void set_maxValue(float value);
        bool get_wholeNumbers() { return m_WholeNumbers; }
        void set_wholeNumbers(bool value);
        virtual float get_value();
        virtual void set_value(float value) { Set(value); }
        float get_normalizedValue();
        void set_normalizedValue(float value);
        Ref<SliderEvent> get_onValueChanged() { return m_OnValueChanged; }
        void set_onValueChanged(Ref<SliderEvent> value) { m_OnValueChanged = value; }
        // Sets the direction; with includeRectLayouts the slider's own layout is flipped to match.
        void SetDirection(Direction direction, bool includeRectLayouts);

        // The canvas element's steps: nothing to rebuild.
        virtual void Rebuild(CanvasUpdate executing) { (void)executing; }
        virtual void LayoutComplete() {}
        virtual void GraphicUpdateComplete() {}

        void OnPointerDown(Ref<EventSystems::PointerEventData> eventData) override;
        virtual void OnDrag(Ref<EventSystems::PointerEventData> eventData);
        void OnMove(Ref<EventSystems::AxisEventData> eventData) override;
        Ref<Selectable> FindSelectableOnLeft() override;
        Ref<Selectable> FindSelectableOnRight() override;
        Ref<Selectable> FindSelectableOnUp() override;
        Ref<Selectable> FindSelectableOnDown() override;
        virtual void OnInitializePotentialDrag(Ref<EventSystems::PointerEventData> eventData);

    protected:
        void OnEnable() override;
        void OnDisable() override;
        void OnDidApplyAnimationProperties() override;
        void OnRectTransformDimensionsChange() override;
        virtual void Set(float input) { Set(input, true); }
        virtual void Set(float input, bool sendCallback);

    public:
        // A move's change: 1 with whole numbers, else a tenth of the range.
        float get_stepSize() { return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f; }

    private:
        Axis get_axis() { return (m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft) ? Axis::Horizontal : Axis::Vertical; }
        bool get_reverseValue() { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }
        float ClampValue(float input);
        void UpdateCachedReferences();
        void UpdateVisuals();
        void UpdateDrag(Ref<EventSystems::PointerEventData> eventData, Ref<Camera> cam);
        bool MayDrag(Ref<EventSystems::PointerEventData> eventData);

        Ref<RectTransform> m_FillRect;
        Ref<RectTransform> m_HandleRect;
        Direction m_Direction;
        float m_MinValue;
        float m_MaxValue;
        bool m_WholeNumbers;
        float m_Value;
        Ref<SliderEvent> m_OnValueChanged;
        Ref<Image> m_FillImage;
        Ref<Transform> m_FillTransform;
        Ref<RectTransform> m_FillContainerRect;
        Ref<Transform> m_HandleTransform;
        Ref<RectTransform> m_HandleContainerRect;
        Vector2 m_Offset;
        RectTransformDriverTracker m_Tracker;
    };
}

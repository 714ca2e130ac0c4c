#pragma once
// [SECTION] MorvaEngine.UI.Scrollbar (first cut): a handle inside its container (the handle's
// parent) whose position is a value in 0..1 and whose length is the fraction size of the
// container; with more than one step the value reads quantised (halves to even). Setting
// the value clamps it, places the handle by its anchors and fires onValueChanged with the
// value read back, unless that equals the stored value from before.
//   scrollbar->set_value(0.5f);
// Not yet here: dragging, the click repeat, moves and the layout flip of SetDirection. Main
// thread only.

#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/UI/Widgets/Selectable.h"

namespace MorvaEngine::UI
{
    class Scrollbar : public Selectable
    {
        QUORAX_CLASS(Scrollbar, "MorvaEngine.UI", "Scrollbar", Selectable)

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

    protected:
        void OnEnable() override;

    private:
        Axis get_axis() { return (m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft) ? Axis::Horizontal : Axis::Vertical; }
        bool get_reverseValue() { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }
        void Set(float input, bool sendCallback);
        void UpdateCachedReferences();
        void UpdateVisuals();

        Ref<RectTransform> m_HandleRect;
        Direction m_Direction;
        float m_Value;
        float m_Size;
        int32_t m_NumberOfSteps;
        Ref<ScrollEvent> m_OnValueChanged;
        Ref<RectTransform> m_ContainerRect;
    };
}

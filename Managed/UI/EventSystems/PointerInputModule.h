#pragma once
// [SECTION] MorvaEngine.EventSystems.PointerInputModule: the base of the modules that handle
// pointers. One persistent PointerEventData per pointer id (the mouse buttons -1, -2, -3, a
// touch its finger id), refreshed each frame from a touch or the mouse and raycast; the mouse
// buttons' press states of the frame; hover; the drag start with its pixel threshold and the
// drag events; clearing the selection. Main thread only.

#include "Managed/UI/EventSystems/InputModules.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"

namespace MorvaEngine::EventSystems
{
    class PointerInputModule : public BaseInputModule
    {
        QUORAX_CLASS(PointerInputModule, "MorvaEngine.EventSystems", "PointerInputModule", BaseInputModule)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        using InputButton = PointerEventData::InputButton;
        using FramePressState = PointerEventData::FramePressState;

        static constexpr int32_t kMouseLeftId = -1;
        static constexpr int32_t kMouseRightId = -2;
        static constexpr int32_t kMouseMiddleId = -3;

        // One mouse button's frame: what happened to it and its pointer record.
        class MouseButtonEventData final : public System::Object
        {
            QUORAX_CLASS(MouseButtonEventData, "MorvaEngine.EventSystems", "MouseButtonEventData", System::Object)

        public:
            MouseButtonEventData() {}
            bool PressedThisFrame() { return buttonState == FramePressState::Pressed || buttonState == FramePressState::PressedAndReleased; }
            bool ReleasedThisFrame() { return buttonState == FramePressState::Released || buttonState == FramePressState::PressedAndReleased; }

            FramePressState buttonState;
            Ref<PointerEventData> buttonData;
        };

        class ButtonState final : public System::Object
        {
            QUORAX_CLASS(ButtonState, "MorvaEngine.EventSystems", "ButtonState", System::Object)

        public:
            ButtonState() {}
            Ref<MouseButtonEventData> get_eventData() { return m_EventData; }
            void set_eventData(Ref<MouseButtonEventData> value) { m_EventData = value; }
            InputButton get_button() { return m_Button; }
            void set_button(InputButton value) { m_Button = value; }

        private:
            InputButton m_Button;
            Ref<MouseButtonEventData> m_EventData;
        };

        class MouseState final : public System::Object
        {
            QUORAX_CLASS(MouseState, "MorvaEngine.EventSystems", "MouseState", System::Object)

        public:
            MouseState();
            bool AnyPressesThisFrame();
            bool AnyReleasesThisFrame();
            // The button's entry, added on first ask.
            Ref<ButtonState> GetButtonState(InputButton button);
            void SetButtonState(InputButton button, FramePressState stateForMouseButton, Ref<PointerEventData> data);

        private:
            Ref<System::Collections::Generic::List<Ref<ButtonState>>> m_TrackedButtons;
        };

        PointerInputModule();

        bool IsPointerOverGameObject(int32_t pointerId) override;
        Ref<System::String> ToString() override;

    protected:
        // In slot order.
        virtual Ref<MouseState> GetMousePointerEventData() { return GetMousePointerEventData(0); }
        virtual Ref<MouseState> GetMousePointerEventData(int32_t id);
        virtual void ProcessMove(Ref<PointerEventData> pointerEvent);
        virtual void ProcessDrag(Ref<PointerEventData> pointerEvent);

        // True only when the record was made now.
        bool GetPointerData(int32_t id, Ref<PointerEventData>& data, bool create);
        void RemovePointerData(Ref<PointerEventData> data);
        Ref<PointerEventData> GetTouchPointerEventData(Touch input, bool& pressed, bool& released);
        void CopyFromTo(Ref<PointerEventData> from, Ref<PointerEventData> to);
        FramePressState StateForMouseButton(int32_t buttonId);
        Ref<PointerEventData> GetLastPointerEventData(int32_t id);
        static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);
        void ClearSelection();
        void DeselectIfSelectionChanged(Ref<GameObject> currentOverGo, Ref<BaseEventData> pointerEvent);

        // What the touch modules share. A press: the down event up the hierarchy (the click
        // handler owns the press when nothing takes it), click counting, the drag candidate;
        // hover follows the press when asked. A release: up to the press's owner, then the click
        // when released over it, else a drop when dragging, then the drag's end.
        void PressPointer(Ref<PointerEventData> pointerEvent, Ref<GameObject> currentOverGo, bool hover);
        void ReleasePointer(Ref<PointerEventData> pointerEvent, Ref<GameObject> currentOverGo);
        // A touch's press and release of this frame, the release followed by an exit up the
        // hierarchy from what it hovered.
        void HandleTouchPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released);
        // Every direct touch of the frame (indirect ones skipped): press and release, hover and
        // drag while down, its record dropped once lifted. True when there were touches.
        bool HandleTouches();

        Ref<System::Collections::Generic::Dictionary<int32_t, Ref<PointerEventData>>> m_PointerData;

    private:
        void RaycastInto(Ref<PointerEventData> data);

        Ref<MouseState> m_MouseState;
    };
}

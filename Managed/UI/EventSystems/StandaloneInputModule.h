/*
 * Declares the module's settings, per-frame state and entry points; the inline bodies are plain
 * accessors, constants and one forwarding overload. Setters store the value as given, so a change
 * has no effect until other code next reads the field. The class is final: its protected members
 * serve the module itself, and its virtual ones can't be varied by deriving.
 */
#pragma once
// [SECTION] MorvaEngine.EventSystems.StandaloneInputModule: the input module beside an event
// system. Each frame it turns touches (or, with no touches and a mouse present, the mouse)
// into press, release, click, hover, drag and drop events, and the navigation axes and
// buttons into move, submit and cancel for the selected object. Main thread only.

#include "Managed/UI/EventSystems/PointerInputModule.h"

namespace MorvaEngine::EventSystems
{
    class StandaloneInputModule final : public PointerInputModule
    {
        QUORAX_CLASS(StandaloneInputModule, "MorvaEngine.EventSystems", "StandaloneInputModule", PointerInputModule)

    public:
        // Obsolete: the module handles mouse and keyboard together.
        enum class InputMode : int32_t
        {
            // The numbers are written out, so reordering the names leaves the stored values as
            // they are.
            Mouse = 0,
            Buttons = 1,
        };
        friend QUORAX_ENUM(InputMode, "MorvaEngine.EventSystems", "InputMode")

        StandaloneInputModule();

        // No field stands behind this: the answer is Mouse even while touches or buttons drive the
        // module.
        InputMode get_inputMode() { return InputMode::Mouse; }
        // A second name for forceModuleActive. Both pairs use m_ForceModuleActive, so true set
        // through either one reads back as true through the other.
        bool get_allowActivationOnMobileDevice() { return m_ForceModuleActive; }
        void set_allowActivationOnMobileDevice(bool value) { m_ForceModuleActive = value; }
        bool get_forceModuleActive() { return m_ForceModuleActive; }
        void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
        float get_inputActionsPerSecond() { return m_InputActionsPerSecond; }
        // No range is applied here, so code that reads the field can meet 0 or a negative rate.
        void set_inputActionsPerSecond(float value) { m_InputActionsPerSecond = value; }
        float get_repeatDelay() { return m_RepeatDelay; }
        void set_repeatDelay(float value) { m_RepeatDelay = value; }
        Ref<System::String> get_horizontalAxis() { return m_HorizontalAxis; }
        void set_horizontalAxis(Ref<System::String> value) { m_HorizontalAxis = value; }
        Ref<System::String> get_verticalAxis() { return m_VerticalAxis; }
        void set_verticalAxis(Ref<System::String> value) { m_VerticalAxis = value; }
        Ref<System::String> get_submitButton() { return m_SubmitButton; }
        void set_submitButton(Ref<System::String> value) { m_SubmitButton = value; }
        Ref<System::String> get_cancelButton() { return m_CancelButton; }
        void set_cancelButton(Ref<System::String> value) { m_CancelButton = value; }

        void UpdateModule() override;
        bool IsModuleSupported() override;
        bool ShouldActivateModule() override;
        void ActivateModule() override;
        void DeactivateModule() override;
        void Process() override;
        // Since the class is final, false is the only answer it can give.
        virtual bool ForceAutoSelect() { return false; }  // obsolete: never consulted
        // Hands out the stored reference as it stands, without checking whether the object still
        // exists.
        Ref<GameObject> GetCurrentFocusedGameObject() { return m_CurrentFocusedGameObject; }

    protected:
        bool SendUpdateEventToSelectedObject();
        bool SendMoveEventToSelectedObject();
        bool SendSubmitEventToSelectedObject();
        Vector2 GetRawMoveVector();
        bool ProcessTouchEvents();
        // The two flags are independent, so a single call can report a touch that began and ended
        // in the same frame.
        void ProcessTouchPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released);
        // Forwards with id 0, so both overloads run the same code.
        void ProcessMouseEvent() { ProcessMouseEvent(0); }
        void ProcessMouseEvent(int32_t id);
        void ProcessMousePress(Ref<MouseButtonEventData> data);

    private:
        bool ShouldIgnoreEventsOnNoFocus();

        float m_PrevActionTime;
        Vector2 m_LastMoveVector;
        int32_t m_ConsecutiveMoveCount;
        Vector2 m_LastMousePosition;
        Vector2 m_MousePosition;
        Ref<GameObject> m_CurrentFocusedGameObject;
        Ref<System::String> m_HorizontalAxis;
        Ref<System::String> m_VerticalAxis;
        Ref<System::String> m_SubmitButton;
        Ref<System::String> m_CancelButton;
        float m_InputActionsPerSecond;
        float m_RepeatDelay;
        bool m_ForceModuleActive;
    };
}

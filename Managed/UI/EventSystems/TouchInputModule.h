#pragma once
// [SECTION] MorvaEngine.EventSystems.TouchInputModule: the older touch-only input module, kept so
// that stored scenes load and work (obsolete: the standalone module handles touches). It
// turns the frame's touches into pointer events as the standalone module does, without
// navigation; on a device without touch support the left mouse button acts as one finger,
// whose record stays across releases. Activating it selects nothing. Main thread only.

#include "Managed/UI/EventSystems/PointerInputModule.h"

namespace MorvaEngine::EventSystems
{
    class TouchInputModule final : public PointerInputModule
    {
        QUORAX_CLASS(TouchInputModule, "MorvaEngine.EventSystems", "TouchInputModule", PointerInputModule)

    public:
        TouchInputModule() {}

        bool get_allowActivationOnStandalone() { return m_ForceModuleActive; }
        void set_allowActivationOnStandalone(bool value) { m_ForceModuleActive = value; }
        bool get_forceModuleActive() { return m_ForceModuleActive; }
        void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }

        void UpdateModule() override;
        bool IsModuleSupported() override;
        bool ShouldActivateModule() override;
        void Process() override;
        void DeactivateModule() override;
        Ref<System::String> ToString() override;

    protected:
        void ProcessTouchPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released) { HandleTouchPress(pointerEvent, pressed, released); }

    private:
        bool UseFakeInput();
        void ProcessTouchEvents() { HandleTouches(); }
        // The left mouse button as a finger: right and middle are ignored.
        void FakeTouches();

        Vector2 m_LastMousePosition;
        Vector2 m_MousePosition;
        bool m_ForceModuleActive;
    };
}

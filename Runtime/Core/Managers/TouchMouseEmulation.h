#pragma once
// [SECTION] Mouse emulation from touches.
// Once per frame, after the shell published the frame's touches, the first fingers become
// an emulated mouse: fingers down hold mouse buttons 0, 1 and 2 of the input manager, their
// average position is the mouse position, and the immediate-mode GUI gets mouse events
// (GUIEventManager.h): moves and drags, presses and releases of buttons 0 and 1. A release
// is followed by a second release far outside every control, so the GUI sees the pointer
// leave. Event positions have y flipped against the screen height. Main thread only.
//
// Touches of kind 1 (indirect) and touches the shell cannot return do not move the mouse;
// a frame whose touches are all such keeps the mouse position and delta.

#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Math/Vector2.h"

class InputManager;

// What the emulation keeps between frames; one per touch source (the process has one).
class TouchMouseEmulation
{
public:
    TouchMouseEmulation() { Reset(); }
    void Reset();

    void Emulate(int displayIndex, InputManager& input, GUIEventManager& queue);

private:
    int m_PreviousFingerCount;
    bool m_PreviousPressed[2];  // buttons 0 and 1
    Vector2f m_PreviousPosition;
};

// A record for the display: the input manager's mouse position with y flipped against the
// screen height, its mouse delta, pressure 1 and a click count of at least 1 (the largest
// tap count of the touches down).
void FillMouseEvent(int displayIndex, const InputManager& input, GUIEvent& event);
// A press (type 0) or a release (type 1, then the leave record) of the button.
void QueueMouseButtonEvent(int displayIndex, int button, bool pressed, const InputManager& input,
                           GUIEventManager& queue);

// The process forms: the process emulation, the input manager of slot 1 and the process
// queue. Nothing happens while there is no input manager.
void EmulateMouseFromTouches(int displayIndex);
void FillMouseEvent(int displayIndex, GUIEvent& event);
void QueueMouseButtonEvent(int displayIndex, int button, bool pressed);

/*
 * Turns the current touches into mouse state and GUI events. Each call to Emulate writes buttons,
 * position and delta to the input manager first, because the events it then queues are filled from
 * there. It finds presses, releases and drags by comparing with what the previous call stored, so
 * the order of calls matters. The overloads without an input manager argument look up the global
 * one and queue nothing when it is absent.
 */
#include "Runtime/Core/Managers/TouchMouseEmulation.h"

#include <float.h>

#include "Platform/Host/HostInput.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/ScreenManager.h"

namespace
{
    // One state serves every display index; the index only goes into the events.
    TouchMouseEmulation s_Emulation;

    const int kEmulatedButtons = 3;
    // Compared with squared lengths, so the mouse has to move by more than 0.001.
    const float kMinimumMovementSquared = 0.000001f;

    float SquaredLength(const Vector2f& v)
    {
        return v.x * v.x + v.y * v.y;
    }
}

void TouchMouseEmulation::Reset()
{
    // Fingers held across a reset get no release, and one still down at the next Emulate counts as
    // a new press. The next delta is measured from (0, 0).
    m_PreviousFingerCount = 0;
    m_PreviousPressed[0] = m_PreviousPressed[1] = false;
    m_PreviousPosition = Vector2f(0, 0);
}

void TouchMouseEmulation::Emulate(int displayIndex, InputManager& input, GUIEventManager& queue)
{
    // Buttons: one per finger down.
    const int fingers = CountActiveNonIndirectTouches();
    bool pressed[kEmulatedButtons];
    for (int i = 0; i < kEmulatedButtons; ++i)
    {
        // Two fingers hold buttons 0 and 1. When one lifts, button 0 stays held and button 1 is
        // recorded as released, because its index is below the previous count; button 2 gets no
        // call.
        pressed[i] = i < fingers;
        if (pressed[i])
            input.RecordKey(kKeyCodeMouse0 + i, true);
        else if (i < m_PreviousFingerCount)
            input.RecordKey(kKeyCodeMouse0 + i, false);
    }
    m_PreviousFingerCount = fingers;

    // Position: the average of the touches that count. Dividing by every touch of the
    // frame instead would pull the mouse toward (0, 0) whenever one is skipped.
    Vector2f sum(0, 0);
    int summed = 0;
    const int touchCount = GetTouchCount();
    for (int i = 0; i < touchCount; ++i)
    {
        TouchRecord touch;
        if (!GetTouchRecord(i, touch) || touch.type == TouchRecord::kIndirect)
            continue;
        sum.x += touch.position[0];
        sum.y += touch.position[1];
        ++summed;
    }
    // With no touch to average, this code leaves position and deltas alone, so dividing by zero is
    // avoided and a release is reported where the input manager last had the mouse.
    if (summed != 0)
    {
        const Vector2f position(sum.x / (float)summed, sum.y / (float)summed);
        input.SetMouseDelta(Vector2f(position.x - m_PreviousPosition.x, position.y - m_PreviousPosition.y));
        input.SetMouseScrollDelta(Vector2f(0, 0));
        input.SetMousePosition(position);
        m_PreviousPosition = position;
    }

    // Move or drag.
    if (SquaredLength(input.GetMouseDelta()) + SquaredLength(input.GetMouseScrollDelta()) > kMinimumMovementSquared)
    {
        GUIEvent event;
        FillMouseEvent(displayIndex, input, event);
        event.type = kGUIEventMouseMove;
        event.button = 0;
        // A drag needs the button down in this call and the previous one, so the call in which a
        // finger lands queues a move and then the press. Button 1 is tested last and wins when
        // both are held.
        if (pressed[0] && m_PreviousPressed[0])
            event.type = kGUIEventMouseDrag;
        if (pressed[1] && m_PreviousPressed[1])
        {
            event.type = kGUIEventMouseDrag;
            event.button = 1;
        }
        queue.QueueEvent(event);
    }

    // Presses and releases; button 2 has no events.
    for (int button = 0; button < 2; ++button)
    {
        if (pressed[button] == m_PreviousPressed[button])
            continue;
        QueueMouseButtonEvent(displayIndex, button, pressed[button], input, queue);
        // Updated only after the drag test above, which still needs the previous call's state.
        m_PreviousPressed[button] = pressed[button];
    }
}

void FillMouseEvent(int displayIndex, const InputManager& input, GUIEvent& event)
{
    event.Init(displayIndex);
    const ScreenManager* screen = GetScreenManagerPtr();
    const float screenHeight = screen != nullptr ? (float)screen->GetHeight() : 0.0f;
    const Vector2f& position = input.GetMousePosition();
    // Flips y to count from the top: at height 1080, a mouse y of 100 becomes 980. The type is
    // left for the caller to set.
    event.mousePosition = Vector2f(position.x, screenHeight - position.y);
    event.delta = input.GetMouseDelta();
    event.pressure = 1.0f;
    event.clickCount = 1;
    const int fingers = CountActiveNonIndirectTouches();
    for (int i = 0; i < fingers; ++i)
    {
        TouchRecord touch;
        // Keeps the highest tap count found and never goes below 1.
        if (GetTouchRecord(i, touch) && touch.tapCount > event.clickCount)
            event.clickCount = touch.tapCount;
    }
}

void QueueMouseButtonEvent(int displayIndex, int button, bool pressed, const InputManager& input,
                           GUIEventManager& queue)
{
    GUIEvent event;
    FillMouseEvent(displayIndex, input, event);
    event.button = button;
    event.type = pressed ? kGUIEventMouseDown : kGUIEventMouseUp;
    queue.QueueEvent(event);
    if (pressed)
        return;
    // The pointer leaves every control.
    GUIEvent leave;
    // Queued after the real release, so that one still carries the mouse position. This happens
    // for either button, even while another finger stays down.
    leave.Init(displayIndex);
    leave.type = kGUIEventMouseUp;
    leave.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
    queue.QueueEvent(leave);
}

void EmulateMouseFromTouches(int displayIndex)
{
    if (InputManager* input = GetInputManagerIfExists())
        s_Emulation.Emulate(displayIndex, *input, GetGUIEventManager());
}

void FillMouseEvent(int displayIndex, GUIEvent& event)
{
    if (const InputManager* input = GetInputManagerIfExists())
        FillMouseEvent(displayIndex, *input, event);
    else
        event.Init(displayIndex);
}

void QueueMouseButtonEvent(int displayIndex, int button, bool pressed)
{
    if (const InputManager* input = GetInputManagerIfExists())
        QueueMouseButtonEvent(displayIndex, button, pressed, *input, GetGUIEventManager());
}

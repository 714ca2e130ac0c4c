#pragma once
// [SECTION] GUI events and their queue.
// The immediate-mode GUI works with mouse events even on a touch device: the touch
// emulation (TouchMouseEmulation.h) and the shell push GUIEvent records at the back of the
// process queue before the player loop; the GUI's event phase takes them from the front
// and the player loop clears what is left at the end of the frame. Main thread only.

#include <stdint.h>

#include "Runtime/Core/Managers/InputContainers.h"
#include "Runtime/Core/Math/Vector2.h"

enum GUIEventType : int32_t
{
    kGUIEventMouseDown = 0,
    kGUIEventMouseUp = 1,
    kGUIEventMouseMove = 2,
    kGUIEventMouseDrag = 3,
    kGUIEventUnset = 11,  // what a freshly initialised record holds
};

struct GUIEvent
{
    int32_t type = kGUIEventUnset;
    Vector2f mousePosition{0, 0};  // pixels
    Vector2f delta{0, 0};          // mouse movement since the last emulation step
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0;
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;
    int32_t displayIndex = 0;
    // Command events only: owned, copies duplicate it (Input label), null when none.
    char* commandName = nullptr;

    GUIEvent() = default;
    GUIEvent(const GUIEvent& other);
    GUIEvent& operator=(const GUIEvent& other);
    ~GUIEvent();

    // type 11, the display, every other field 0 or null.
    void Init(int display);
    void SetCommandName(const char* name);
};

class GUIEventManager
{
public:
    // Appends a copy at the back.
    void QueueEvent(const GUIEvent& event);
    // Takes the front record; false when the queue is empty.
    bool PopFront(GUIEvent& out);
    int GetCount() const { return (int)m_Events.size(); }
    // Null outside [0, count).
    const GUIEvent* GetEvent(int index) const;
    // Nothing outside [0, count).
    void RemoveEvent(int index);
    // The most recent record of the display, or null.
    const GUIEvent* FindLastEventOfDisplay(int displayIndex) const;
    void Clear() { m_Events.clear(); }

private:
    InputDeque<GUIEvent> m_Events;
};

// The process queue (holder "GUIEventManager", Input label); made on first use if the
// registrar's initialisers have not run yet.
GUIEventManager& GetGUIEventManager();

#pragma once
// [SECTION] The immediate-mode GUI's state: one GUIState per display, the GUIKeyboardState
// all displays share, and the ObjectGUIState of each script behaviour with an OnGUI.
// Controls get their IDs from the behaviour's IDList: a control drawn in the same order in
// every event of a frame (layout, then repaint, then input) matches the same entry and
// keeps its ID. The event type a control sees is filtered by the enabled flag, the clip
// area and the hot and keyboard controls.
//
//   GUIState& state = GetCurrentGUIState();
//   BeginOnGUI(state, &behaviourState);            // colours, flags, navigation reset
//   int id = GetControlID(state, hint, kFocusPassive);
//   if (GetEventTypeForControl(state, *state.event, id) == 0) ...
//   EndOnGUI(state);
//
// The states are made on first request and freed by CleanupGUIStates (module shut-down).
// Main thread only.
//
// Index: [SECTION] Records, State access, Control IDs, Event type filters.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Text/GUIClip.h"
#include "Runtime/Text/ObjectGUIState.h"

struct GUIEvent;
struct UTF16String;

enum
{
    kGUIDisplayCount = 8,
    kGUIDisplayStackCapacity = 128,
};

// Event types as the filters read them (the queue's own are in GUIEventManager.h).
enum GUIFilteredEventType : int32_t
{
    kGUIEventKeyDown = 4,
    kGUIEventKeyUp = 5,
    kGUIEventScrollWheel = 6,
    kGUIEventRepaint = 7,
    kGUIEventLayout = 8,
    kGUIEventIgnore = 11,
    kGUIEventUsed = 12,
};

// [SECTION] Records
struct GUIState
{
    GUIState();
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    int32_t keyboardControl = 0;
    ColorRGBAf color{1, 1, 1, 1};
    ColorRGBAf backgroundColor{1, 1, 1, 1};
    ColorRGBAf contentColor{1, 1, 1, 1};
    bool enabled = true;
    bool changed = false;
    int32_t depth = 0;
    bool keyboardFocusAllowed = true;
    UTF16String* mouseTooltip = nullptr;     // owned; null when unset
    UTF16String* keyboardTooltip = nullptr;
    ObjectGUIState* objectGUIState = nullptr;  // the behaviour whose OnGUI runs
    GUIClipState clip;
    bool mouseUsed = false;
    GUIKeyboardState* keyboardState = nullptr;
    GUIEvent* event = nullptr;
    bool ownsEvent = false;
    int32_t displayIndex = 0;
    int32_t onGUIDepth = 0;
    float pixelsPerPoint = 1.0f;

    // Replaces the owned tooltip (null or an empty count clears it).
    void SetMouseTooltip(const uint16_t* units, int32_t count);
    void SetKeyboardTooltip(const uint16_t* units, int32_t count);
    // The current event becomes event; the event this state owned is freed and the state
    // owns none afterwards. Nothing happens when event already is the current one.
    void SetNativeEvent(GUIEvent* event);
};

// [SECTION] State access
// Display indices outside 0..7 answer display 0's state.
GUIState& GetGUIState(int displayIndex);
GUIKeyboardState& GetGUIKeyboardState();
// The state of the display whose event is being processed; display 0 when none.
GUIState& GetCurrentGUIState();
// The display stack the event cycle keeps while it processes a display's event. A push
// past the capacity is refused with an error and the outer display stays current.
bool PushGUIDisplay(int displayIndex);
void PopGUIDisplay();
int GetGUIDisplayStackDepth();
// Frees the states and the keyboard state and empties the display stack.
void CleanupGUIStates();

void BeginOnGUI(GUIState& state, ObjectGUIState* objectState);
void EndOnGUI(GUIState& state);

// [SECTION] Control IDs
enum GUIFocusType
{
    kFocusNative = 0,
    kFocusKeyboard = 1,
    kFocusPassive = 2,
};

// -1 during a used event; outside OnGUI a fresh ID from the keyboard state.
int32_t GetControlID(GUIState& state, int32_t hint, int32_t focusType);
// The same; a focusable control's rect is recorded except in layout and used events.
int32_t GetControlID(GUIState& state, int32_t hint, int32_t focusType, const Rectf& rect);
// The control Tab (forward) or Shift-Tab moves keyboard focus to, over the behaviours'
// lists in front-to-back order; 0 when there is none.
int32_t FocusNextControl(IDList* const* lists, int count, bool forward);

// [SECTION] Event type filters
// Disabled: only repaint, layout and used pass, the rest reads as ignore. Enabled: button
// events outside the clip area read as ignore.
int32_t GetEventType(const GUIState& state, const GUIEvent& event);
// With a hot control, mouse, key and wheel events reach only controls under the mouse or
// owning it (key events also the keyboard control).
int32_t GetEventTypeForControl(const GUIState& state, const GUIEvent& event, int32_t controlID);

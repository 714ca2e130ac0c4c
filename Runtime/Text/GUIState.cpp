/*
 * Holds the state that the GUI calls of one event share, and answers from it which control is
 * which and what event a control sees. GetGUIState makes a display's state on request and wires it
 * to the shared keyboard state; the display stack decides which one GetCurrentGUIState returns.
 * BeginOnGUI attaches a behaviour's ID list, GetControlID then takes IDs from it and, on key-down
 * events, notes the neighbours of the keyboard control, and EndOnGUI detaches the list.
 * FocusNextControl reads those notes, so it needs a key-down pass over the lists first.
 */
#include "Runtime/Text/GUIState.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Utilities/UTF16String.h"

// [SECTION] Records
GUIState::GUIState() : event(new GUIEvent()), ownsEvent(true)
{
    event->Init(0);
}

GUIState::~GUIState()
{
    SetMouseTooltip(nullptr, 0);
    SetKeyboardTooltip(nullptr, 0);
    if (ownsEvent)
        delete event;
}

namespace
{
    // The old text is freed before units is read, so units must not point into the string the slot
    // holds.
    void ReplaceText(UTF16String*& slot, const uint16_t* units, int32_t count)
    {
        delete slot;
        slot = units != nullptr && count > 0 ? new UTF16String(units, count) : nullptr;
    }
}

void GUIState::SetMouseTooltip(const uint16_t* units, int32_t count) { ReplaceText(mouseTooltip, units, count); }
void GUIState::SetKeyboardTooltip(const uint16_t* units, int32_t count) { ReplaceText(keyboardTooltip, units, count); }

void GUIState::SetNativeEvent(GUIEvent* newEvent)
{
    // Without this return, passing the owned event back would delete it and then keep the dangling
    // pointer.
    if (newEvent == event)
        return;
    if (ownsEvent)
        delete event;
    event = newEvent;
    ownsEvent = false;
}

// [SECTION] State access
namespace
{
    GUIState* s_States[kGUIDisplayCount] = {};
    GUIKeyboardState* s_KeyboardState = nullptr;
    int s_DisplayStack[kGUIDisplayStackCapacity];
    int s_DisplayStackDepth = 0;
}

GUIKeyboardState& GetGUIKeyboardState()
{
    if (s_KeyboardState == nullptr)
        s_KeyboardState = new GUIKeyboardState();
    return *s_KeyboardState;
}

GUIState& GetGUIState(int displayIndex)
{
    if (displayIndex < 0 || displayIndex >= kGUIDisplayCount)
        displayIndex = 0;
    GUIState*& state = s_States[displayIndex];
    if (state == nullptr)
    {
        state = new GUIState();
        state->displayIndex = displayIndex;
        state->event->displayIndex = displayIndex;
        state->keyboardState = &GetGUIKeyboardState();
    }
    return *state;
}

GUIState& GetCurrentGUIState()
{
    // A pushed index outside 0..7 is stored as it is and falls back to display 0 here, through
    // GetGUIState.
    return GetGUIState(s_DisplayStackDepth > 0 ? s_DisplayStack[s_DisplayStackDepth - 1] : 0);
}

// Pop only after a push that returned true: a pop after a refused push would remove the outer
// display's entry.
bool PushGUIDisplay(int displayIndex)
{
    if (s_DisplayStackDepth >= kGUIDisplayStackCapacity)
    {
        ErrorString("GUI display stack is full: the event stays on the outer display.");
        return false;
    }
    s_DisplayStack[s_DisplayStackDepth++] = displayIndex;
    return true;
}

void PopGUIDisplay()
{
    if (s_DisplayStackDepth > 0)
        --s_DisplayStackDepth;
}

int GetGUIDisplayStackDepth() { return s_DisplayStackDepth; }

void CleanupGUIStates()
{
    for (GUIState*& state : s_States)
    {
        delete state;
        // Cleared so that the next GetGUIState makes a new state; references handed out earlier
        // dangle from here on.
        state = nullptr;
    }
    delete s_KeyboardState;
    s_KeyboardState = nullptr;
    s_DisplayStackDepth = 0;
}

void BeginOnGUI(GUIState& state, ObjectGUIState* objectState)
{
    state.objectGUIState = objectState;
    state.color = state.backgroundColor = state.contentColor = ColorRGBAf(1, 1, 1, 1);
    state.enabled = true;
    state.changed = false;
    state.depth = 1;
    if (objectState != nullptr)
        objectState->idList.BeginOnGUI();
    ++state.onGUIDepth;
}

void EndOnGUI(GUIState& state)
{
    state.SetMouseTooltip(nullptr, 0);
    state.SetKeyboardTooltip(nullptr, 0);
    state.objectGUIState = nullptr;
    --state.onGUIDepth;
}

// [SECTION] Control IDs
namespace
{
    GUIKeyboardState& KeyboardOf(GUIState& state)
    {
        return state.keyboardState != nullptr ? *state.keyboardState : GetGUIKeyboardState();
    }
}

int32_t GetControlID(GUIState& state, int32_t hint, int32_t focusType)
{
    GUIKeyboardState& keyboard = KeyboardOf(state);
    if (state.objectGUIState == nullptr)
        return keyboard.nextControlID++;
    // Returns before the list is touched, so a used event advances no entry.
    if (state.event->type == kGUIEventUsed)
        return -1;
    const bool focusable = focusType == kFocusKeyboard || focusType > kFocusPassive;
    IDList& list = state.objectGUIState->idList;
    const int32_t id = list.GetNext(keyboard, hint, focusable);
    // Controls 10, 11 and 12 with keyboard control 11, starting from kNavCurrentNotMet: 10 becomes
    // firstID and previousID, 11 switches to kNavCurrentJustMet, 12 becomes nextID, and lastID
    // ends at 12. Tab then goes to 12 and Shift-Tab to 10.
    if (state.event->type == kGUIEventKeyDown && state.enabled && focusable)
    {
        if (list.navState == IDList::kNavCurrentJustMet)
        {
            list.nextID = id;
            list.navState = IDList::kNavNextRecorded;
        }
        else if (list.navState == IDList::kNavCurrentNotMet)
        {
            if (list.firstID == -1)
                list.firstID = id;
            if (id == state.keyboardControl)
            {
                list.navState = IDList::kNavCurrentJustMet;
                list.foundCurrent = true;
            }
            else
                list.previousID = id;
        }
        list.lastID = id;
    }
    return id;
}

int32_t GetControlID(GUIState& state, int32_t hint, int32_t focusType, const Rectf& rect)
{
    const int32_t id = GetControlID(state, hint, focusType);
    const int32_t type = state.event->type;
    // In a used event GetControlID matched no entry, so GetLastMatched would not answer for this
    // control.
    if (state.objectGUIState == nullptr || type == kGUIEventLayout || type == kGUIEventUsed)
        return id;
    IDListEntry* entry = state.objectGUIState->idList.GetLastMatched();
    if (entry != nullptr && entry->focusable != 0)
        entry->rect = rect;
    return id;
}

int32_t FocusNextControl(IDList* const* lists, int count, bool forward)
{
    if (count <= 0)
        return 0;
    int current = -1;
    for (int i = 0; i < count; ++i)
        if (lists[i]->foundCurrent)
        {
            current = i;
            break;
        }
    if (forward)
    {
        if (current >= 0 && lists[current]->nextID != -1)
            return lists[current]->nextID;
        // The search wraps and tries the current list last: with 3 lists and current 2 it visits
        // 0, 1, 2.
        const int start = current >= 0 ? current + 1 : 0;
        for (int step = 0; step < count; ++step)
        {
            const int32_t id = lists[(start + step) % count]->firstID;
            if (id != -1)
                return id;
        }
        return 0;
    }
    if (current >= 0 && lists[current]->previousID != -1)
        return lists[current]->previousID;
    // Adding count keeps start - step from going negative, where % would give a negative index:
    // with 3 lists and current 0 the order is 2, 1, 0.
    const int start = current >= 0 ? current - 1 + count : count - 1;
    for (int step = 0; step < count; ++step)
    {
        const int32_t id = lists[(start - step) % count]->lastID;
        if (id != -1)
            return id;
    }
    return 0;
}

// [SECTION] Event type filters
namespace
{
    bool IsButtonLike(int32_t type) { return type == 0 || type == 1 || type == 9 || type == 10 || type == 16; }
    bool IsMouseClass(int32_t type) { return (type >= 0 && type <= 3) || type == 20 || type == 21; }
}

int32_t GetEventType(const GUIState& state, const GUIEvent& event)
{
    const int32_t type = event.type;
    if (!state.enabled)
        return type == kGUIEventRepaint || type == kGUIEventLayout || type == kGUIEventUsed ? type : kGUIEventIgnore;
    if (state.clip.mouseInsideClip)
        return type;
    // Outside the clip a type 0 event reads as 11, while key down (4) still passes.
    return IsButtonLike(type) ? kGUIEventIgnore : type;
}

int32_t GetEventTypeForControl(const GUIState& state, const GUIEvent& event, int32_t controlID)
{
    const int32_t hot = state.keyboardState != nullptr ? state.keyboardState->hotControl : 0;
    if (hot == 0)
        return GetEventType(state, event);
    const int32_t type = event.type;
    const bool mouse = IsMouseClass(type);
    const bool key = type == kGUIEventKeyDown || type == kGUIEventKeyUp || type == kGUIEventScrollWheel;
    if (!mouse && !key)
        return type;
    if (!state.enabled)
        return kGUIEventIgnore;
    // While the mouse is inside the clip, controls that are not hot get the event too, so callers
    // compare hotControl themselves, as DoButtonEvent does on mouse up.
    if (state.clip.mouseInsideClip || controlID == hot || (key && controlID == state.keyboardControl))
        return type;
    return kGUIEventIgnore;
}

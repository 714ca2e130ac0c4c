/*
 * Backs the script-side event object with a native GUIEvent that Init allocates, the wrapper's
 * cached pointer owns and Cleanup deletes. The accessors go through EventOf, so they work on that
 * one object and need Init to have run. Events enter from the GUI event queue through PopEvent,
 * and a native event is made current through the GUI state of its own display.
 */
#include "Runtime/Text/ScriptBindings/EventBindings.h"

#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Text/GUIState.h"

namespace EventBindings
{
    namespace
    {
        GUIEvent& EventOf(ScriptingObjectPtr self) { return *ScriptingPointerWrapperToNative<GUIEvent>(self); }
    }

    void Init(ScriptingObjectPtr self, int32_t displayIndex)
    {
        GUIEvent* event = new GUIEvent();
        event->Init(displayIndex);
        // Stored only once the event is set up, so the wrapper does not expose one without its
        // display.
        SetCachedNativePointer(self, event);
    }

    void Cleanup(ScriptingObjectPtr self)
    {
        if (self == nullptr)
            return;
        delete static_cast<GUIEvent*>(GetCachedNativePointer(self));
        // With the pointer cleared, a second Cleanup deletes null, which does nothing.
        SetCachedNativePointer(self, nullptr);
    }

    int32_t get_rawType(ScriptingObjectPtr self) { return EventOf(self).type; }

    int32_t get_type(ScriptingObjectPtr self)
    {
        const GUIEvent& event = EventOf(self);
        // The display index picks the GUI state, so set_displayIndex can change the answer while
        // get_rawType stays the same.
        return GetEventType(GetGUIState(event.displayIndex), event);
    }

    void set_type(ScriptingObjectPtr self, int32_t value) { EventOf(self).type = value; }
    void Internal_GetMousePosition(ScriptingObjectPtr self, Vector2f* value) { *value = EventOf(self).mousePosition; }
    int32_t get_modifiers(ScriptingObjectPtr self) { return EventOf(self).modifiers; }
    void set_modifiers(ScriptingObjectPtr self, int32_t value) { EventOf(self).modifiers = value; }
    int32_t get_clickCount(ScriptingObjectPtr self) { return EventOf(self).clickCount; }
    char16_t get_character(ScriptingObjectPtr self) { return (char16_t)EventOf(self).character; }
    void set_character(ScriptingObjectPtr self, char16_t value) { EventOf(self).character = (uint16_t)value; }

    ScriptingStringPtr get_commandName(ScriptingObjectPtr self)
    {
        const char* name = EventOf(self).commandName;
        return ScriptingStringNew(name != nullptr ? name : "");
    }

    int32_t get_keyCode(ScriptingObjectPtr self) { return EventOf(self).keyCode; }
    // For example 0x10041 is stored as 0x0041.
    void set_keyCode(ScriptingObjectPtr self, int32_t value) { EventOf(self).keyCode = (uint16_t)value; }
    void set_displayIndex(ScriptingObjectPtr self, int32_t value) { EventOf(self).displayIndex = value; }

    void Internal_SetNativeEvent(void* nativeEvent)
    {
        GUIEvent* event = static_cast<GUIEvent*>(nativeEvent);
        if (event == nullptr)
            return;
        GetGUIState(event->displayIndex).SetNativeEvent(event);
    }

    // Only the type changes; position, modifiers and key stay readable.
    void Internal_Use(ScriptingObjectPtr self) { EventOf(self).type = kGUIEventUsed; }

    bool PopEvent(ScriptingObjectPtr event)
    {
        // The queue fills the caller's existing event, so one wrapper can be reused for many pops.
        GUIEvent& target = EventOf(event);
        return GetGUIEventManager().PopFront(target);
    }
}

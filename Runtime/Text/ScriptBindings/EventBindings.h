#pragma once
// Internal calls of MorvaEngine.Event: a pointer wrapper of the engine's GUIEvent.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct Vector2f;

namespace EventBindings
{
    // A new event of type 11 on the display; Cleanup frees it (nothing for none).
    void Init(ScriptingObjectPtr self, int32_t displayIndex);
    void Cleanup(ScriptingObjectPtr self);
    int32_t get_rawType(ScriptingObjectPtr self);
    // The type as the GUI state of the event's display lets it through.
    int32_t get_type(ScriptingObjectPtr self);
    void set_type(ScriptingObjectPtr self, int32_t value);
    void Internal_GetMousePosition(ScriptingObjectPtr self, Vector2f* value);
    int32_t get_modifiers(ScriptingObjectPtr self);
    void set_modifiers(ScriptingObjectPtr self, int32_t value);
    int32_t get_clickCount(ScriptingObjectPtr self);
    char16_t get_character(ScriptingObjectPtr self);
    void set_character(ScriptingObjectPtr self, char16_t value);
    // "" without a command name.
    ScriptingStringPtr get_commandName(ScriptingObjectPtr self);
    int32_t get_keyCode(ScriptingObjectPtr self);
    // The low 16 bits are kept.
    void set_keyCode(ScriptingObjectPtr self, int32_t value);
    void set_displayIndex(ScriptingObjectPtr self, int32_t value);
    // The native event becomes the current event of its display's GUI state.
    void Internal_SetNativeEvent(void* nativeEvent);
    void Internal_Use(ScriptingObjectPtr self);
    // The oldest queued GUI event into the given one; false (the event untouched) when none.
    bool PopEvent(ScriptingObjectPtr event);
}

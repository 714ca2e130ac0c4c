#pragma once
// Internal calls of MorvaEngine.TouchScreenKeyboard over the shell's on-screen keyboard. The
// managed object owns one keyboard record (TouchScreenKeyboardIPhone) through its first
// field. Unlike other pointer wrappers, a keyboard whose record is gone raises nothing: its
// getters answer "" or false and its setters do nothing.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

// The constructor's flags, passed by reference, in this order.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

namespace TouchScreenKeyboardBindings
{
    // Makes the record (which opens the shell's keyboard with these values; it is shown at
    // the next repaint) and stores it in the managed object.
    void TouchScreenKeyboard_InternalConstructorHelper(ScriptingObjectPtr self,
                                                       const TouchScreenKeyboard_InternalConstructorHelperArguments* arguments,
                                                       ScriptingStringPtr text, ScriptingStringPtr textPlaceholder);
    // Frees the record and clears the field; the shell's keyboard stays as it is.
    void Destroy(ScriptingObjectPtr self);
    ScriptingStringPtr get_text(ScriptingObjectPtr self);
    void set_text(ScriptingObjectPtr self, ScriptingStringPtr value);
    ScriptingBool get_active(ScriptingObjectPtr self);
    void set_active(ScriptingObjectPtr self, ScriptingBool value);
    ScriptingBool get_done(ScriptingObjectPtr self);
    ScriptingBool get_wasCanceled(ScriptingObjectPtr self);
    // Static: they speak to the shell's one keyboard.
    void set_hideInput(ScriptingBool value);
    ScriptingBool get_canGetSelection();
    void GetSelectionInternal(int32_t* start, int32_t* length);
}

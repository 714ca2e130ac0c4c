/*
 * Connects the managed keyboard object to a native record kept in its cached pointer field.
 * Construction replaces any earlier record and stores a new one, the accessors fetch it on every
 * call, and Destroy clears the field before freeing it. A missing record is a normal state, so
 * each accessor tests for null first. The selection, visibility and existence calls take no object
 * and go straight to the shell's keyboard.
 */
#include "Runtime/Scripting/ScriptBindings/Platform/TouchScreenKeyboardBindings.h"

#include "Platform/Host/HostKeyboard.h"
#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    // The cast is unchecked: the field must hold a keyboard record or null, which holds as long as
    // only the constructor helper and Destroy write it.
    TouchScreenKeyboardIPhone* KeyboardRecord(ScriptingObjectPtr self)
    {
        return static_cast<TouchScreenKeyboardIPhone*>(GetCachedNativePointer(self));
    }
}

namespace TouchScreenKeyboardBindings
{
    void TouchScreenKeyboard_InternalConstructorHelper(ScriptingObjectPtr self,
                                                       const TouchScreenKeyboard_InternalConstructorHelperArguments* arguments,
                                                       ScriptingStringPtr text, ScriptingStringPtr textPlaceholder)
    {
        // Checked before anything is made, since a record without a managed object would have no
        // owner to free it.
        if (self == nullptr)
            RaiseNullExceptionForObject();
        // Without arguments every flag counts as false and the keyboard type as 0, so the code
        // below needs no null checks.
        const TouchScreenKeyboard_InternalConstructorHelperArguments none = {};
        const TouchScreenKeyboard_InternalConstructorHelperArguments& a = arguments != nullptr ? *arguments : none;
        ScriptingStringArgument initialText(text);
        ScriptingStringArgument placeholder(textPlaceholder);
        // A second construction on one object must not leak the first record.
        Destroy(self);
        // Flags arrive as 32-bit integers, and any nonzero value counts as true.
        TouchScreenKeyboardIPhone* record = MORVA_NEW(TouchScreenKeyboardIPhone, kMemInput)(
            initialText.c_str(), (int32_t)a.keyboardType, a.autocorrection != 0, a.multiline != 0, a.secure != 0, a.alert != 0,
            placeholder.c_str());
        SetCachedNativePointer(self, record);
    }

    void Destroy(ScriptingObjectPtr self)
    {
        TouchScreenKeyboardIPhone* record = KeyboardRecord(self);
        if (record == nullptr)
            return;
        // Cleared before the delete, so the field never points at freed memory, and a second
        // Destroy finds null and returns.
        SetCachedNativePointer(self, nullptr);
        MORVA_DELETE(record, kMemInput);
    }

    ScriptingStringPtr get_text(ScriptingObjectPtr self)
    {
        const TouchScreenKeyboardIPhone* record = KeyboardRecord(self);
        if (record == nullptr)
            return ScriptingStringNew("");
        // A local copy keeps the characters alive while the managed string is built. Passing the
        // size as well means that a zero byte inside the text does not cut it short.
        const core::string text = record->GetText();
        return ScriptingStringNewWithLength(text.c_str(), text.size());
    }

    void set_text(ScriptingObjectPtr self, ScriptingStringPtr value)
    {
        TouchScreenKeyboardIPhone* record = KeyboardRecord(self);
        if (record == nullptr)
            return;
        ScriptingStringArgument text(value);
        record->SetText(text.c_str());
    }

    ScriptingBool get_active(ScriptingObjectPtr self)
    {
        const TouchScreenKeyboardIPhone* record = KeyboardRecord(self);
        return ScriptingBoolFromNative(record != nullptr && record->IsActive());
    }

    void set_active(ScriptingObjectPtr self, ScriptingBool value)
    {
        if (TouchScreenKeyboardIPhone* record = KeyboardRecord(self))
            record->SetActive(ScriptingBoolToNative(value));
    }

    ScriptingBool get_done(ScriptingObjectPtr self)
    {
        const TouchScreenKeyboardIPhone* record = KeyboardRecord(self);
        return ScriptingBoolFromNative(record != nullptr && record->IsDone());
    }

    ScriptingBool get_wasCanceled(ScriptingObjectPtr self)
    {
        const TouchScreenKeyboardIPhone* record = KeyboardRecord(self);
        return ScriptingBoolFromNative(record != nullptr && record->WasCanceled());
    }

    void set_hideInput(ScriptingBool value) { HostKeyboardSetInputHidden(ScriptingBoolToNative(value)); }
    ScriptingBool get_canGetSelection() { return ScriptingBoolFromNative(HostKeyboardExists()); }

    // Either output may be null when the caller wants only the other. Both values start at 0, so
    // they are defined even if the shell writes nothing.
    void GetSelectionInternal(int32_t* start, int32_t* length)
    {
        int32_t location = 0, count = 0;
        HostKeyboardGetSelection(&location, &count);
        if (start != nullptr)
            *start = location;
        if (length != nullptr)
            *length = count;
    }
}

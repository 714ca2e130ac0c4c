#pragma once
// Internal calls of MorvaEngine.GUIUtility over the current GUI state (the display whose
// event is being processed, display 0 outside).
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct Rectf;

namespace GUIUtilityBindings
{
    float Internal_GetPixelsPerPoint();
    int32_t GetControlID(int32_t hint, int32_t focusType);
    int32_t INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, int32_t focusType, const Rectf* rect);
    int32_t Internal_GetHotControl();
    void Internal_SetHotControl(int32_t value);
    int32_t Internal_GetKeyboardControl();
    void Internal_SetKeyboardControl(int32_t value);
    ScriptingStringPtr get_systemCopyBuffer();
    void set_systemCopyBuffer(ScriptingStringPtr value);
    // The default skin's managed object, or null; the skin mode is not used.
    ScriptingObjectPtr Internal_GetDefaultSkin(int32_t skinMode);
    void Internal_ExitGUI();
    // How many GUI passes of the current state are running.
    int32_t Internal_GetGUIDepth();
    void set_textFieldInput(bool value);
}

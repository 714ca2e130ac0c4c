/*
 * Answers from the GUI state that GetCurrentGUIState returns at the time of the call, so nothing
 * is kept here between calls. The hot control sits in the state's separate keyboardState, which
 * can be absent, while the keyboard control is a field of the state itself. The clipboard, the
 * default skin and the text field flag go to other services.
 */
#include "Runtime/Text/ScriptBindings/GUIUtilityBindings.h"

#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Text/GUIState.h"
#include "Runtime/Text/IMGUIModule.h"

namespace GUIUtilityBindings
{
    float Internal_GetPixelsPerPoint() { return GetCurrentGUIState().pixelsPerPoint; }

    // The leading :: picks the global function that takes the state, not this binding of the same
    // name.
    int32_t GetControlID(int32_t hint, int32_t focusType) { return ::GetControlID(GetCurrentGUIState(), hint, focusType); }

    int32_t INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, int32_t focusType, const Rectf* rect)
    {
        return ::GetControlID(GetCurrentGUIState(), hint, focusType, *rect);
    }

    int32_t Internal_GetHotControl()
    {
        const GUIState& state = GetCurrentGUIState();
        return state.keyboardState != nullptr ? state.keyboardState->hotControl : 0;
    }

    void Internal_SetHotControl(int32_t value)
    {
        // Without a keyboard state the value is dropped, and the getter then answers 0.
        GUIState& state = GetCurrentGUIState();
        if (state.keyboardState != nullptr)
            state.keyboardState->hotControl = value;
    }

    int32_t Internal_GetKeyboardControl() { return GetCurrentGUIState().keyboardControl; }
    void Internal_SetKeyboardControl(int32_t value) { GetCurrentGUIState().keyboardControl = value; }

    ScriptingStringPtr get_systemCopyBuffer() { return ScriptingStringNew(GetSystemCopyBuffer().c_str()); }

    void set_systemCopyBuffer(ScriptingStringPtr value)
    {
        ScriptingStringArgument text(value);
        core::string copy;
        text.CopyTo(copy);
        SetSystemCopyBuffer(copy);
    }

    ScriptingObjectPtr Internal_GetDefaultSkin(int32_t) { return IMGUI::GetDefaultSkin(); }

    void Internal_ExitGUI() {}

    int32_t Internal_GetGUIDepth() { return GetCurrentGUIState().onGUIDepth; }

    void set_textFieldInput(bool value)
    {
        // Without an input manager the flag is dropped, not remembered for later.
        if (InputManager* input = GetInputManagerIfExists())
            input->SetTextFieldInput(value);
    }
}

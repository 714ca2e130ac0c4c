#pragma once
// Internal calls of MorvaEngine.GUILayoutUtility: window rectangles. No operation of this
// player makes a window, so every window ID is unknown.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct Rectf;

namespace GUILayoutUtilityBindings
{
    // (0, 0, 0, 0) for a window ID no window has.
    void INTERNAL_CALL_Internal_GetWindowRect(int32_t windowID, Rectf* rect);
    // Nothing for a window ID no window has.
    void INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, const Rectf* rect);
}

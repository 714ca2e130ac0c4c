/*
 * Answers window queries with an empty rectangle and ignores moves, whatever the window ID.
 */
#include "Runtime/Text/ScriptBindings/GUILayoutUtilityBindings.h"

#include "Runtime/Core/Math/Rect.h"

namespace GUILayoutUtilityBindings
{
    void INTERNAL_CALL_Internal_GetWindowRect(int32_t, Rectf* rect) { *rect = Rectf(0, 0, 0, 0); }
    void INTERNAL_CALL_Internal_MoveWindow(int32_t, const Rectf*) {}
}

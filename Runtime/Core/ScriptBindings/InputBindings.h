#pragma once
// Internal calls of MorvaEngine.Input: the input manager's key sets, mouse and composition
// state, and the shell's touches.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct TouchRecord;
struct Vector2f;
struct Vector3f;

namespace InputBindings
{
    // Code 0 is false; codes outside 1..569 raise System.ArgumentException.
    ScriptingBool GetKeyDownInt(int32_t key);
    ScriptingBool GetKeyUpInt(int32_t key);
    // Buttons 0..6 (compared unsigned); others raise System.ArgumentException.
    ScriptingBool GetMouseButton(int32_t button);
    ScriptingBool GetMouseButtonDown(int32_t button);
    ScriptingBool GetMouseButtonUp(int32_t button);
    float GetAxisRaw(ScriptingStringPtr axisName);
    ScriptingBool GetButtonDown(ScriptingStringPtr buttonName);
    void INTERNAL_get_mousePosition(Vector3f* value);
    void INTERNAL_get_mouseScrollDelta(Vector2f* value);
    void INTERNAL_CALL_GetTouch(int32_t index, TouchRecord* value);
    int32_t get_touchCount();
    ScriptingBool get_touchSupported();
    // No mouse on this platform: the shell answers false.
    ScriptingBool get_mousePresent();
    int32_t get_imeCompositionMode();
    void set_imeCompositionMode(int32_t mode);
    ScriptingStringPtr get_compositionString();
    void INTERNAL_get_compositionCursorPos(Vector2f* value);
    void INTERNAL_set_compositionCursorPos(const Vector2f* value);

    // Where the touches come from: the shell's table unless a test puts its own in (null
    // functions restore the shell's).
    struct TouchSource
    {
        int (*count)();
        bool (*copy)(int index, TouchRecord& out);
    };
    void SetTouchSource(const TouchSource& source);
}

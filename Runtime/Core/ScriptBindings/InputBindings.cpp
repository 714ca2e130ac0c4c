#include "Runtime/Core/ScriptBindings/InputBindings.h"

#include "Platform/Host/HostInput.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/KeyNames.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"

namespace
{
    InputBindings::TouchSource s_TouchSource = {&GetTouchCount, &GetTouchRecord};

    void CheckKeyCode(int32_t key)
    {
        if (key < 0 || key >= kKeyCodeCount)
            RaiseArgumentException("Invalid KeyCode enum.");
    }

    void CheckMouseButton(int32_t button)
    {
        if ((uint32_t)button >= (uint32_t)InputManager::kMouseButtonCount)
            RaiseArgumentException("Invalid mouse button index.");
    }
}

namespace InputBindings
{
    ScriptingBool GetKeyDownInt(int32_t key)
    {
        CheckKeyCode(key);
        return ScriptingBoolFromNative(GetInputManager().GetKeyDown(key));
    }

    ScriptingBool GetKeyUpInt(int32_t key)
    {
        CheckKeyCode(key);
        return ScriptingBoolFromNative(GetInputManager().GetKeyUp(key));
    }

    ScriptingBool GetMouseButton(int32_t button)
    {
        CheckMouseButton(button);
        return ScriptingBoolFromNative(GetInputManager().GetMouseButton(button));
    }

    ScriptingBool GetMouseButtonDown(int32_t button)
    {
        CheckMouseButton(button);
        return ScriptingBoolFromNative(GetInputManager().GetMouseButtonDown(button));
    }

    ScriptingBool GetMouseButtonUp(int32_t button)
    {
        CheckMouseButton(button);
        return ScriptingBoolFromNative(GetInputManager().GetMouseButtonUp(button));
    }

    float GetAxisRaw(ScriptingStringPtr axisName)
    {
        ScriptingStringArgument name(axisName);
        return GetInputManager().GetAxisRaw(name.c_str());
    }

    ScriptingBool GetButtonDown(ScriptingStringPtr buttonName)
    {
        ScriptingStringArgument name(buttonName);
        return ScriptingBoolFromNative(GetInputManager().GetButtonDown(name.c_str()));
    }

    void INTERNAL_get_mousePosition(Vector3f* value)
    {
        const Vector2f& position = GetInputManager().GetMousePosition();
        *value = Vector3f(position.x, position.y, 0.0f);
    }

    void INTERNAL_get_mouseScrollDelta(Vector2f* value) { *value = GetInputManager().GetMouseScrollDelta(); }

    void INTERNAL_CALL_GetTouch(int32_t index, TouchRecord* value)
    {
        if (index < 0 || index >= s_TouchSource.count())
            RaiseArgumentException("Index out of bounds.");
        TouchRecord touch;
        if (!s_TouchSource.copy(index, touch))
            RaiseMorvaException("Internal error.");
        *value = touch;
    }

    int32_t get_touchCount() { return s_TouchSource.count(); }
    ScriptingBool get_touchSupported() { return ScriptingBoolFromNative(true); }
    // A touch device: the shell's display manager reports no mouse.
    ScriptingBool get_mousePresent() { return ScriptingBoolFromNative(false); }
    int32_t get_imeCompositionMode() { return GetInputManager().GetIMECompositionMode(); }
    void set_imeCompositionMode(int32_t mode) { GetInputManager().SetIMECompositionMode(mode); }

    ScriptingStringPtr get_compositionString()
    {
        const core::string& text = GetInputManager().GetCompositionString();
        return ScriptingStringNewWithLength(text.c_str(), text.size());
    }

    void INTERNAL_get_compositionCursorPos(Vector2f* value) { *value = GetInputManager().GetCompositionCursorPos(); }
    void INTERNAL_set_compositionCursorPos(const Vector2f* value) { GetInputManager().SetCompositionCursorPos(*value); }

    void SetTouchSource(const TouchSource& source)
    {
        s_TouchSource.count = source.count != nullptr ? source.count : &GetTouchCount;
        s_TouchSource.copy = source.copy != nullptr ? source.copy : &GetTouchRecord;
    }
}

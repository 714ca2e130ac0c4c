#pragma once
// Internal calls of MorvaEngine.Sprites.DataUtility: the UV and padding queries of the UI.
// The sprite is required (null or destroyed raises System.NullReferenceException).
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct Vector2f;
struct Vector4f;

namespace DataUtilityBindings
{
    void INTERNAL_CALL_GetInnerUV(ScriptingObjectPtr sprite, Vector4f* value);
    void INTERNAL_CALL_GetOuterUV(ScriptingObjectPtr sprite, Vector4f* value);
    void INTERNAL_CALL_GetPadding(ScriptingObjectPtr sprite, Vector4f* value);
    // (left + right, bottom + top) of the border.
    void Internal_GetMinSize(ScriptingObjectPtr sprite, Vector2f* value);
}

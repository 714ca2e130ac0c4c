/*
 * Each call resolves the managed sprite to its native object, asks it for one value and copies the
 * struct through the caller's pointer. The bindings hold no state, and the output is written only
 * after the sprite has answered.
 */
#include "Runtime/Mesh/ScriptBindings/DataUtilityBindings.h"

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Mesh/Sprite.h"

namespace DataUtilityBindings
{
    void INTERNAL_CALL_GetInnerUV(ScriptingObjectPtr sprite, Vector4f* value) { *value = ScriptingObjectToNative<Sprite>(sprite)->GetInnerUV(); }
    void INTERNAL_CALL_GetOuterUV(ScriptingObjectPtr sprite, Vector4f* value) { *value = ScriptingObjectToNative<Sprite>(sprite)->GetOuterUV(); }
    void INTERNAL_CALL_GetPadding(ScriptingObjectPtr sprite, Vector4f* value) { *value = ScriptingObjectToNative<Sprite>(sprite)->GetPadding(); }
    void Internal_GetMinSize(ScriptingObjectPtr sprite, Vector2f* value) { *value = ScriptingObjectToNative<Sprite>(sprite)->GetMinSize(); }
}

#pragma once
// Internal calls of MorvaEngine.Object.
#include <stdint.h>

#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct Quaternionf;
struct Vector3f;

namespace ObjectBindings
{
    ScriptingObjectPtr Internal_CloneSingle(ScriptingObjectPtr data);
    // The parent is required: null raises like a destroyed object.
    ScriptingObjectPtr Internal_CloneSingleWithParent(ScriptingObjectPtr data, ScriptingObjectPtr parent, ScriptingBool worldPositionStays);
    ScriptingObjectPtr INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr data, const Vector3f* position, const Quaternionf* rotation);
    ScriptingObjectPtr INTERNAL_CALL_Internal_InstantiateSingleWithParent(ScriptingObjectPtr data, ScriptingObjectPtr parent,
                                                                          const Vector3f* position, const Quaternionf* rotation);
    // The managed side reads instance IDs straight from native objects at this offset.
    int32_t GetOffsetOfInstanceIDInCPlusPlusObject();
    void EnsureRunningOnMainThread();
    // Null and destroyed objects are passed on as 0 / null; nothing raises.
    void Destroy(ScriptingObjectPtr object, float delay);
    void DestroyObject(ScriptingObjectPtr object, float delay);
    void DestroyImmediate(ScriptingObjectPtr object, ScriptingBool allowDestroyingAssets);
    ScriptingArrayPtr FindObjectsOfType(ScriptingObjectPtr type);
    ScriptingArrayPtr FindSceneObjectsOfType(ScriptingObjectPtr type);
    ScriptingArrayPtr FindObjectsOfTypeIncludingAssets(ScriptingObjectPtr type);
    ScriptingStringPtr get_name(ScriptingObjectPtr self);
    void set_name(ScriptingObjectPtr self, ScriptingStringPtr value);
    int32_t get_hideFlags(ScriptingObjectPtr self);
    void set_hideFlags(ScriptingObjectPtr self, int32_t value);
    void DontDestroyOnLoad(ScriptingObjectPtr target);
    // "Cube (MorvaEngine.GameObject)"; "null" for a null or destroyed reference.
    ScriptingStringPtr ToString(ScriptingObjectPtr self);
    // Alive, or loadable from its file.
    ScriptingBool DoesObjectWithInstanceIDExist(int32_t instanceID);
}

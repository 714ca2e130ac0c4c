#pragma once
// Internal calls of MorvaEngine.GameObject.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

namespace GameObjectBindings
{
    // Static: the native game object for the managed one being constructed (self).
    void Internal_CreateGameObject(ScriptingObjectPtr self, ScriptingStringPtr name);
    ScriptingObjectPtr Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr componentType);
    ScriptingObjectPtr GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type);
    // The result goes into the pointer-sized slot that ends at oneFurtherThanResultValue.
    ScriptingObjectPtr GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* oneFurtherThanResultValue);
    ScriptingObjectPtr GetComponentInChildren(ScriptingObjectPtr self, ScriptingObjectPtr type, ScriptingBool includeInactive);
    ScriptingObjectPtr GetComponentInParent(ScriptingObjectPtr self, ScriptingObjectPtr type);
    ScriptingObjectPtr GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, ScriptingBool useSearchTypeAsArrayReturnType,
                                             ScriptingBool recursive, ScriptingBool includeInactive, ScriptingBool reverse,
                                             ScriptingObjectPtr resultList);
    ScriptingObjectPtr get_transform(ScriptingObjectPtr self);
    int32_t get_layer(ScriptingObjectPtr self);
    void set_layer(ScriptingObjectPtr self, int32_t value);
    void SetActive(ScriptingObjectPtr self, ScriptingBool value);
    ScriptingBool get_activeSelf(ScriptingObjectPtr self);
    ScriptingBool get_activeInHierarchy(ScriptingObjectPtr self);
    ScriptingStringPtr get_tag(ScriptingObjectPtr self);
    // Logs instead of raising for a null or undefined tag.
    void set_tag(ScriptingObjectPtr self, ScriptingStringPtr value);
    ScriptingObjectPtr FindGameObjectWithTag(ScriptingStringPtr tag);
    ScriptingObjectPtr Find(ScriptingStringPtr name);
    void SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t options);
}

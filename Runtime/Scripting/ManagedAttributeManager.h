#pragma once
// [SECTION] Questions about managed classes that only managed code answers well.
// The ManagedAttributeManager has no data of its own: while it exists (from engine
// initialisation to shut-down) the engine may ask MorvaEngine.AttributeHelperEngine which
// components a script class requires, which class of its hierarchy forbids a second
// instance on one game object, and which execution order it declares. Each question is one
// static call with the class's System.Type object; a managed exception is logged and gives
// null (class, array) or 0 (order). Main thread.
//
// Beside it, the type tests of the managed-field serialization: the class library's list
// and dictionary classes, a list's item-array field, and the unsupported-enum message.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreStringFwd.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class ManagedAttributeManager
{
public:
    // Made in the ManagedAttributeManager memory label; a second Create keeps the first.
    static void Create();
    static void Destroy();

    // The class in klass's hierarchy that allows one instance per game object, or null.
    ScriptingClassPtr GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass) const;
    // The System.Type array of the components klass requires, as the helper answered it.
    ScriptingArrayPtr GetRequiredComponents(ScriptingClassPtr klass) const;
    int32_t GetDefaultExecutionOrderFor(ScriptingClassPtr klass) const;
};

// The manager, or null outside the engine's life.
ManagedAttributeManager* GetManagedAttributeManager();

// The class library's System.Collections.Generic.List`1 / Dictionary`2 (a class of that name
// in another image is neither).
bool IsCorlibList(ScriptingClassPtr klass);
bool IsCorlibDictionary(ScriptingClassPtr klass);
// A list's item array (its second declared field, whose type names the element class);
// null unless IsCorlibList.
ScriptingFieldPtr ListElementClass(ScriptingClassPtr klass);
// "Unsupported enum type '<underlying type>' used for field '<field>' in class '<class>'".
core::string UnsupportedEnumTypeMessage(ScriptingFieldPtr field);

// The attribute hooks of ScriptingHooks (installed with the scripting manager); they answer
// nothing while no ManagedAttributeManager exists.
ScriptingClassPtr HookGetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass);
void HookGetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out);

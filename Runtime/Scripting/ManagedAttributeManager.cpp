/*
 * Answers questions about a script class's attributes by calling static managed helper methods,
 * and recognises corlib's generic list and dictionary classes. The three attribute queries share
 * one invocation path and turn a managed exception into null or 0 instead of passing it on. The
 * hooks reach the manager through one static pointer, so before Create and after Destroy they
 * answer null or add nothing.
 */
#include "Runtime/Scripting/ManagedAttributeManager.h"

#include <string.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
    // Owned by Create and Destroy; null outside that span.
    ManagedAttributeManager* s_Manager = nullptr;

    // One static call of the helper with the class's type object (null for a null class).
    ScriptingObjectPtr AskHelper(ScriptingMethod CoreManagedClassLookup::* row, ScriptingClassPtr klass, ScriptingExceptionPtr& exception)
    {
        // Callers pass an uninitialised variable, so it must be cleared before the early return: a
        // missing lookup or method then reads as "no exception, no result".
        exception = nullptr;
        const CoreManagedClassLookup* lookup = GetCoreManagedClassLookup();
        if (lookup == nullptr || !(lookup->*row))
            return nullptr;
        // The row is a pointer to member, which lets the three queries share this code while each
        // names its own helper method.
        ScriptingInvocation invocation(lookup->*row);
        invocation.AddObject(ScriptingClassGetTypeObject(klass));
        return invocation.Invoke(exception);
    }

    bool IsCorlibClassNamed(ScriptingClassPtr klass, const char* name)
    {
        // The image test keeps out a class of the same name defined in another assembly.
        return klass != nullptr && strcmp(ScriptingClassGetName(klass), name) == 0 &&
               ScriptingClassGetImage(klass) == ScriptingGetCorlibImage();
    }
}

void ManagedAttributeManager::Create()
{
    // A second call keeps the existing manager.
    if (s_Manager == nullptr)
        s_Manager = MORVA_NEW(ManagedAttributeManager, kMemManagedAttributeManager)();
}

void ManagedAttributeManager::Destroy()
{
    MorvaDeleteObject(s_Manager, kMemManagedAttributeManager);
    // Clearing the pointer makes the getter answer null and lets a later Create build a new
    // manager.
    s_Manager = nullptr;
}

ManagedAttributeManager* GetManagedAttributeManager()
{
    return s_Manager;
}

ScriptingClassPtr ManagedAttributeManager::GetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass) const
{
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr type = AskHelper(&CoreManagedClassLookup::attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion, klass, exception);
    // The helper answers with a type object, which is turned back into a class only when the call
    // raised nothing.
    return exception == nullptr ? ScriptingClassFromTypeObject(type) : nullptr;
}

ScriptingArrayPtr ManagedAttributeManager::GetRequiredComponents(ScriptingClassPtr klass) const
{
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr types = AskHelper(&CoreManagedClassLookup::attributeHelperEngine_GetRequiredComponents, klass, exception);
    return exception == nullptr ? reinterpret_cast<ScriptingArrayPtr>(types) : nullptr;
}

int32_t ManagedAttributeManager::GetDefaultExecutionOrderFor(ScriptingClassPtr klass) const
{
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr order = AskHelper(&CoreManagedClassLookup::attributeHelperEngine_GetDefaultExecutionOrderFor, klass, exception);
    // A failed call and a missing answer both give 0, so a caller cannot tell them from a declared
    // order of 0.
    if (exception != nullptr || order == nullptr)
        return 0;
    int32_t value;
    // The order comes back as a boxed integer; its four bytes are copied out of the box.
    memcpy(&value, ScriptingObjectUnboxAddress(order), sizeof(value));
    return value;
}

// [SECTION] Type tests
bool IsCorlibList(ScriptingClassPtr klass)
{
    return IsCorlibClassNamed(klass, "List`1");
}

bool IsCorlibDictionary(ScriptingClassPtr klass)
{
    return IsCorlibClassNamed(klass, "Dictionary`2");
}

ScriptingFieldPtr ListElementClass(ScriptingClassPtr klass)
{
    if (!IsCorlibList(klass))
        return nullptr;
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(klass, fields);
    // Answers a field, not a class: the second one in the order ScriptingClassGetFields reports,
    // so the result depends on that order. Fewer than two fields give null.
    return fields.size() >= 2 ? fields[1] : nullptr;
}

core::string UnsupportedEnumTypeMessage(ScriptingFieldPtr field)
{
    // Going through the element class lets a field that holds an array of enums be reported by its
    // enum type.
    ScriptingClassPtr enumClass = ScriptingTypeGetClassOrElementClass(ScriptingFieldGetType(field));
    ScriptingClassPtr underlying = ScriptingClassGetEnumBaseType(enumClass);
    char* typeName = underlying != nullptr ? ScriptingTypeGetName(ScriptingClassGetType(underlying)) : nullptr;
    ScriptingClassPtr declaring = ScriptingFieldGetParent(field);
    core::string message = Format("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName != nullptr ? typeName : "",
                                  ScriptingFieldGetName(field), declaring != nullptr ? ScriptingClassGetName(declaring) : "");
    // The name is an allocation this function must release, and only after Format has copied it
    // into the message.
    if (typeName != nullptr)
        ScriptingFree(typeName);
    return message;
}

// [SECTION] Hooks
ScriptingClassPtr HookGetParentTypeDisallowingMultipleInclusion(ScriptingClassPtr klass)
{
    const ManagedAttributeManager* manager = GetManagedAttributeManager();
    return manager != nullptr ? manager->GetParentTypeDisallowingMultipleInclusion(klass) : nullptr;
}

void HookGetRequiredComponents(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out)
{
    const ManagedAttributeManager* manager = GetManagedAttributeManager();
    if (manager == nullptr)
        return;
    ScriptingArrayPtr types = manager->GetRequiredComponents(klass);
    const int32_t count = ScriptingArrayLength(types);
    // Appends in the helper's order; what out already holds stays, and duplicates are not
    // filtered.
    for (int32_t i = 0; i < count; ++i)
        out.push_back(ScriptingClassFromTypeObject(ScriptingArrayGetElement(types, i)));
}

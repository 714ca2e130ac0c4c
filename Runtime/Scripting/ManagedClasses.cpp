/*
 * Resolves assembly, namespace, class and method names to runtime handles, and maps managed
 * classes to engine type records. Class lookups go through GetAssemblyClass or straight to the
 * corlib image, with FindManagedClass adding nested paths on top. Method lookups end in
 * FindMethodByName, which does the climb through parent classes. The Require functions run the
 * same searches and add an error log when the result is null. Nothing is cached here, so each call
 * repeats its whole search.
 */
#include "Runtime/Scripting/ManagedClasses.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingApi.h"

// Declared at global scope so that ::TypeOf<ManagedBehaviour>() below names the engine's class;
// inside the unnamed namespace it would be a different type.
class ManagedBehaviour;

namespace
{
    constexpr const char kManagedClassesAssembly[] = "MorvaEngine.dll";

    // Order matters: FindEngineClassByName stops at the first hit, so a class name present in two
    // of these namespaces resolves to the earlier one.
    const char* const kEngineNamespaces[] = {
        "MorvaEngine",       "MorvaEngine.Audio",   "MorvaEngine.Experimental.Director", "MorvaEngine.AI",
        "MorvaEngine.Profiling", "MorvaEngine.VR", "MorvaEngine.Rendering",             "MorvaEngine.Video",
    };

    // Keeps null away from the %s arguments, since a null name can reach the Require functions'
    // messages as an ordinary miss.
    const char* Text(const char* text) { return text != nullptr ? text : ""; }

    // The name is a slice of a longer path and need not end at length: for "Outer/Inner/Leaf" it
    // points at "Inner/Leaf" with length 5. Comparing lengths first stops a class "InnerMost" from
    // matching "Inner" on its first five characters.
    ScriptingClassPtr NestedClassNamed(ScriptingClassPtr outer, const char* name, size_t length)
    {
        dynamic_array<ScriptingClassPtr> nested(kMemTempAlloc);
        ScriptingClassGetNestedClasses(outer, nested);
        for (ScriptingClassPtr klass : nested)
        {
            const char* candidate = ScriptingClassGetName(klass);
            if (strlen(candidate) == length && strncmp(candidate, name, length) == 0)
                return klass;
        }
        return nullptr;
    }

    // Asking for instance only and static only together rejects every method. kSearchThisClassOnly
    // is not tested here, because it limits the climb in FindMethodByName and not the single
    // method.
    bool PassesFlags(ScriptingMethod method, int32_t parameterCount, int flags)
    {
        const bool instance = ScriptingMethodIsInstance(method);
        if ((flags & kSearchInstanceOnly) != 0 && !instance)
            return false;
        if ((flags & kSearchStaticOnly) != 0 && instance)
            return false;
        if ((flags & kSearchNoParametersOnly) != 0 && parameterCount != 0)
            return false;
        return true;
    }
}

// [SECTION] Classes
ScriptingClassPtr GetAssemblyClass(const char* assemblyName, const char* nameSpace, const char* className)
{
    // With a manager present its answer is final, even null; the corlib branch below is no second
    // try after a miss.
    if (const ManagedManager* manager = GetManagedManagerIfExists())
        return manager->GetAssemblyClass(assemblyName, nameSpace, className);
    if (assemblyName != nullptr && strcmp(assemblyName, "mscorlib.dll") == 0)
        return ScriptingClassFromImage(ScriptingGetCorlibImage(), nameSpace, className);
    return nullptr;
}

ScriptingClassPtr FindManagedClass(const char* assemblyName, const char* nameSpace, const char* className)
{
    if (className == nullptr)
        return nullptr;
    const char* slash = strchr(className, '/');
    if (slash == nullptr)
        return GetAssemblyClass(assemblyName, nameSpace, className);

    // GetAssemblyClass takes a terminated string, so the part before the first slash is copied:
    // "Outer/Inner" gives "Outer".
    const core::string outerName(className, (size_t)(slash - className), kMemTempAlloc);
    ScriptingClassPtr klass = GetAssemblyClass(assemblyName, nameSpace, outerName.c_str());
    const char* part = slash + 1;
    // One nesting level per pass. For "A/B/C", A is already resolved; the first pass looks for B
    // in A, the second for C in B and then breaks, as no slash is left. A level that is not found
    // makes klass null, which ends the loop and is returned as the miss.
    while (klass != nullptr)
    {
        const char* end = strchr(part, '/');
        const size_t length = end != nullptr ? (size_t)(end - part) : strlen(part);
        klass = NestedClassNamed(klass, part, length);
        if (end == nullptr)
            break;
        part = end + 1;
    }
    return klass;
}

ScriptingClassPtr RequireManagedClass(const char* assemblyName, const char* nameSpace, const char* className)
{
    ScriptingClassPtr klass = FindManagedClass(assemblyName, nameSpace, className);
    if (klass == nullptr)
        ErrorString(Format("Unable to find type [%s]%s.%s", Text(assemblyName), Text(nameSpace), Text(className)).c_str());
    return klass;
}

ScriptingClassPtr RequireCorlibClass(const char* nameSpace, const char* className)
{
    // Asks the corlib image directly, so this works without a loaded manager. The class name is
    // passed on whole, with no splitting at "/".
    ScriptingClassPtr klass = ScriptingClassFromImage(ScriptingGetCorlibImage(), nameSpace, className);
    if (klass == nullptr)
        ErrorString(Format("Unable to find corlib type %s.%s", Text(nameSpace), Text(className)).c_str());
    return klass;
}

ScriptingClassPtr FindEngineClassByName(const char* className)
{
    for (const char* nameSpace : kEngineNamespaces)
    {
        if (ScriptingClassPtr klass = GetAssemblyClass(kManagedClassesAssembly, nameSpace, className))
            return klass;
    }
    return nullptr;
}

// [SECTION] Methods
ScriptingMethod FindMethodByName(ScriptingClassPtr klass, const char* name, int32_t argumentCount, int flags)
{
    if (name == nullptr)
        return ScriptingMethod();
    dynamic_array<ScriptingMethod> methods(kMemTempAlloc);
    // A null klass skips the loop and gives the null method.
    for (ScriptingClassPtr k = klass; k != nullptr; k = ScriptingClassGetParent(k))
    {
        // The buffer is shared by all passes; clearing it keeps a child's methods out of its
        // parent's pass.
        methods.clear();
        ScriptingClassGetMethods(k, methods);
        for (ScriptingMethod method : methods)
        {
            if (strcmp(ScriptingMethodGetName(method), name) != 0 || ScriptingMethodIsGenericDefinition(method))
                continue;
            const int32_t parameterCount = ScriptingMethodGetParameterCount(method);
            // With argumentCount 1, an overload without parameters is skipped and the scan goes on
            // to the next one. The flags still apply afterwards, so argumentCount 2 with
            // kSearchNoParametersOnly can match nothing.
            if (argumentCount != -1 && parameterCount != argumentCount)
                continue;
            // A method that fails the flags does not hide others of its name: later overloads and
            // the parent classes still get their turn.
            if (PassesFlags(method, parameterCount, flags))
                return method;
        }
        if ((flags & kSearchThisClassOnly) != 0)
            break;
    }
    return ScriptingMethod();
}

ScriptingMethod FindMethodInHierarchy(ScriptingClassPtr klass, const char* name, int flags)
{
    return klass != nullptr ? FindMethodByName(klass, name, -1, flags) : ScriptingMethod();
}

ScriptingMethod FindMethodBelowClass(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    // A null stopClass lets the walk run to the root; klass equal to stopClass finds nothing.
    for (ScriptingClassPtr k = klass; k != nullptr && k != stopClass; k = ScriptingClassGetParent(k))
    {
        // kSearchThisClassOnly is essential: without it FindMethodByName would climb by itself,
        // past stopClass, and return a method declared there.
        const ScriptingMethod method = FindMethodByName(k, name, -1, kSearchThisClassOnly);
        if (method)
            return method;
    }
    return ScriptingMethod();
}

ScriptingClassPtr FirstNonGenericAncestor(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    // Both open generic definitions and their instances are stepped over. The result can be
    // stopClass itself, even a generic one, or null when the ancestors run out.
    while (klass != nullptr && klass != stopClass && (ScriptingClassIsGeneric(klass) || ScriptingClassIsGenericInstance(klass)))
        klass = ScriptingClassGetParent(klass);
    return klass;
}

ScriptingMethod FindManagedMethod(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingClassPtr klass = FindManagedClass(assemblyName, nameSpace, className);
    return klass != nullptr ? FindMethodByName(klass, methodName, -1, kSearchAnyMethod) : ScriptingMethod();
}

ScriptingMethod RequireManagedMethod(const char* assemblyName, const char* nameSpace, const char* className,
                                     const char* methodName)
{
    const ScriptingMethod method = FindManagedMethod(assemblyName, nameSpace, className, methodName);
    if (!method)
        ErrorString(Format("Unable to find method %s in [%s]%s.%s", Text(methodName), Text(assemblyName), Text(nameSpace),
                           Text(className))
                        .c_str());
    return method;
}

ScriptingMethod FindAssemblyMethod(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingClassPtr klass = GetAssemblyClass(assemblyName, nameSpace, className);
    return klass != nullptr ? FindMethodByName(klass, methodName, -1, kSearchAnyMethod) : ScriptingMethod();
}

ScriptingMethod RequireCorlibMethod(const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingClassPtr klass = ScriptingClassFromImage(ScriptingGetCorlibImage(), nameSpace, className);
    // A missing class falls through to the same check as a missing method, so either failure logs
    // one message.
    const ScriptingMethod method = klass != nullptr ? FindMethodByName(klass, methodName, -1, kSearchAnyMethod) : ScriptingMethod();
    if (!method)
        ErrorString(Format("Unable to find method %s in corlib %s.%s", Text(methodName), Text(nameSpace), Text(className)).c_str());
    return method;
}

// [SECTION] Engine types
const TypeRecord* NativeTypeForManagedClass(ScriptingClassPtr klass)
{
    const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
    const TypeRegistry* registry = GetTypeRegistryIfExists();
    if (klass == nullptr || core->object == nullptr || registry == nullptr)
        return nullptr;
    const TypeRecord* behaviourType = ::TypeOf<ManagedBehaviour>();
    for (ScriptingClassPtr k = klass; k != nullptr && ScriptingClassHasParent(k, core->object); k = ScriptingClassGetParent(k))
    {
        const char* name = ScriptingClassGetName(k);
        // The namespace is compared too, so a ScriptableObject class declared elsewhere keeps its
        // own name in the registry lookup.
        if (strcmp(name, "ScriptableObject") == 0 && strcmp(ScriptingClassGetNamespace(k), "MorvaEngine") == 0)
            name = "ManagedBehaviour";
        const TypeRecord* type = registry->FindTypeByName(name);
        if (type == nullptr || !type->IsDerivedFrom(::TypeOf<Object>()))
            continue;
        // While ManagedBehaviour has no runtime type index, engineScript is false and only classes
        // outside both script bases can match.
        const bool engineScript = behaviourType->HasRuntimeTypeIndex() && type->IsDerivedFrom(behaviourType);
        const bool managedScript = ScriptingClassHasParent(k, core->managedBehaviour) || ScriptingClassHasParent(k, core->scriptableObject);
        // Guards against chance name matches. If a script class deriving from ManagedBehaviour is
        // called Camera and the registry has a non-script type Camera, the two values differ and
        // the walk moves on to the parent.
        if (engineScript == managedScript)
            return type;
    }
    return nullptr;
}

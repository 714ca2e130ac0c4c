#pragma once
// [SECTION] Managed classes and methods by name.
// Lookups walk the runtime's metadata: resolve once and keep the answer (the managed class
// lookups, the common classes), never per call. Names compare exactly (case-sensitive).
// The Find forms are silent; the Require forms log an error for a miss. Every form answers
// null (or the null ScriptingMethod) for a miss. Main thread.
//
// Sections: classes, methods, engine types.

#include <stdint.h>

#include "Runtime/Scripting/ScriptingTypes.h"

struct TypeRecord;

// [SECTION] Classes
// ManagedManager::GetAssemblyClass of the loaded manager; without one only "mscorlib.dll"
// answers.
ScriptingClassPtr GetAssemblyClass(const char* assemblyName, const char* nameSpace, const char* className);
// A name with "/" is a nested path: "Outer/Inner" is the class Inner nested in Outer.
ScriptingClassPtr FindManagedClass(const char* assemblyName, const char* nameSpace, const char* className);
// Logs "Unable to find type [%s]%s.%s" for a miss.
ScriptingClassPtr RequireManagedClass(const char* assemblyName, const char* nameSpace, const char* className);
// Logs "Unable to find corlib type %s.%s" for a miss.
ScriptingClassPtr RequireCorlibClass(const char* nameSpace, const char* className);
// The class of "MorvaEngine.dll" in the first of its namespaces that has it: "MorvaEngine",
// "MorvaEngine.Audio", "MorvaEngine.Experimental.Director", "MorvaEngine.AI",
// "MorvaEngine.Profiling", "MorvaEngine.VR", "MorvaEngine.Rendering", "MorvaEngine.Video".
ScriptingClassPtr FindEngineClassByName(const char* className);

// [SECTION] Methods
enum ScriptingMethodSearchFlags : int
{
    kSearchAnyMethod = 0,
    kSearchInstanceOnly = 1,
    kSearchStaticOnly = 2,
    kSearchNoParametersOnly = 4,
    kSearchThisClassOnly = 8,  // the parent classes are not searched
};
// The first method of the class (declaration order) with the name and the argument count
// (-1: any) that passes the flags; open generic method definitions are skipped. Without a
// match the parent is searched, unless kSearchThisClassOnly.
ScriptingMethod FindMethodByName(ScriptingClassPtr klass, const char* name, int32_t argumentCount, int flags);
// Any argument count; a null class gives nothing.
ScriptingMethod FindMethodInHierarchy(ScriptingClassPtr klass, const char* name, int flags);
// The class, then each ancestor (each alone), stopping before stopClass.
ScriptingMethod FindMethodBelowClass(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
// The class itself, unless it is generic and not stopClass: then the same of its parent.
ScriptingClassPtr FirstNonGenericAncestor(ScriptingClassPtr klass, ScriptingClassPtr stopClass);

// By FindManagedClass, then FindMethodByName with any argument count and no flags. Silent.
ScriptingMethod FindManagedMethod(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName);
// Logs "Unable to find method %s in [%s]%s.%s" (method, assembly, namespace, class).
ScriptingMethod RequireManagedMethod(const char* assemblyName, const char* nameSpace, const char* className,
                                     const char* methodName);
// As FindManagedMethod with the class name taken whole (no nesting).
ScriptingMethod FindAssemblyMethod(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName);
// Logs "Unable to find method %s in corlib %s.%s" when the class or the method is missing.
ScriptingMethod RequireCorlibMethod(const char* nameSpace, const char* className, const char* methodName);

// [SECTION] Engine types
// The engine type a managed class stands for: walking the class and its ancestors while
// they derive from MorvaEngine.Object, the engine type of the class's name
// (MorvaEngine.ScriptableObject reads as ManagedBehaviour), taken only when both or neither
// of these hold: the engine type is ManagedBehaviour or below it; the class derives from
// MorvaEngine.ManagedBehaviour or MorvaEngine.ScriptableObject. Null when the walk ends.
const TypeRecord* NativeTypeForManagedClass(ScriptingClassPtr klass);

#pragma once
// [SECTION] The script method cache: what the engine may call on instances of a script class.
// One ManagedScriptCache per managed class, built once and shared by every script asset and
// script component of the class: the class's kind (script type) and a flat table of its
// methods, each found by name and checked against the signature the engine calls it with.
// Rows 0 to 28 are the fixed methods (kScriptMethod...), rows 29 + k the method for engine
// message k (those sent to scripts). A method with a wrong signature is reported once, when
// the cache is built, and left out; callers simply find no method.
//
// Reference counts: CreateManagedScriptCache answers a cache with count 1; each holder takes
// its own reference with Retain, which also enters the cache in the scripting manager's
// table (the creation's reference becomes the table's; a cache that is not entered gives it
// to its first holder); Release drops one and lets the table's go when nobody else holds the
// cache, which frees it. Caches may be built on the loading thread while the
// main thread uses others: the table takes a lock, counts are atomic.
//
// FindMethodByNameCached is a separate lookup by (class, name) for names known only at run
// time (messages sent by name, animation events); it remembers misses too.
#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;

enum ScriptMethodRow
{
    kScriptMethodUpdate = 0,
    kScriptMethodLateUpdate = 1,
    kScriptMethodFixedUpdate = 2,
    kScriptMethodAwake = 3,
    kScriptMethodInternalAwake = 4,
    kScriptMethodStart = 5,
    kScriptMethodMain = 6,
    kScriptMethodOnRenderObject = 7,
    kScriptMethodOnEnable = 8,
    kScriptMethodOnDisable = 9,
    kScriptMethodOnDisableInternal = 10,
    kScriptMethodCoroutineStart = 11,
    kScriptMethodCoroutineMain = 12,
    kScriptMethodOnRenderImage = 13,
    kScriptMethodOnDrawGizmos = 14,
    kScriptMethodOnGUI = 15,
    kScriptMethodOnValidate = 16,
    kScriptMethodOnSerializeNetworkView = 17,
    kScriptMethodOnNetworkInstantiate = 18,
    kScriptMethodOnDestroy = 19,
    kScriptMethodOnAudioFilterRead = 20,
    kScriptMethodOnDidApplyAnimationProperties = 21,
    kScriptMethodOnStateEnter = 22,  // rows 22 to 28: filled by the animation module
    kScriptMethodOnStateMachineExit = 28,
    kScriptMethodRowCount = 29,  // then one row per engine message
};

// The kinds of script class; 0 and 1 are usable.
enum ManagedScriptType
{
    kScriptTypeManagedBehaviour = 0,
    kScriptTypeScriptableObject = 1,
    kScriptTypeNotInitialized = -1,
    kScriptTypeNotDerived = -2,
    kScriptTypeAbstract = -4,  // interfaces too
    kScriptTypeGeneric = -6,
    kScriptTypeClassNotFound = -7,
};

struct ScriptMethodEntry
{
    ScriptingMethod method;
    uint8_t flags = 0;  // travels with the method; 0 for every method found by name
};

struct ManagedScriptCache
{
    int32_t referenceCount;  // atomic
    ScriptingClassPtr klass;
    dynamic_array<ScriptMethodEntry> methods;
    int32_t scriptType;
    uint64_t key;  // ~class pointer: the key in the scripting manager's table
    int32_t executionOrder;
    void* serializationCommands;  // built on first need by managed-field serialization
    // Set once the creation's reference has an owner: the table when the cache is entered,
    // else the first holder (no scripting manager, or another cache of the class won).
    int32_t creationReferenceClaimed;

    static void Retain(ManagedScriptCache* cache);
    static void Release(ManagedScriptCache* cache);

    // The row's method, null outside the table.
    ScriptingMethod GetMethod(int row) const;
};

// The table's key of a class.
inline uint64_t ManagedScriptCacheKey(ScriptingClassPtr klass)
{
    return ~static_cast<uint64_t>(reinterpret_cast<uintptr_t>(klass));
}

// Finds the class's cache in the scripting manager's table (a non-zero order then replaces
// the cache's) or builds a new one; the caller retains what it keeps.
ManagedScriptCache* GetOrCreateManagedScriptCache(ScriptingClassPtr klass, Object* script, int32_t executionOrder);
// Builds a cache (count 1): classifies the class, fills the method table, asks the managed
// helper for the default execution order when it is 0, and announces the cache to the
// script-cache listeners (GlobalCallbacks). Reports carry the script's instance ID.
ManagedScriptCache* CreateManagedScriptCache(ScriptingClassPtr klass, Object* script, int32_t executionOrder);

// A signature check of a fixed row: answers the method, or the null method with the flag
// byte cleared after reporting.
typedef ScriptingMethod (*ScriptMethodCheck)(ScriptingMethod method, uint8_t& flags, ScriptingClassPtr klass, Object* script);
// Fills one fixed row (the animation module fills rows 22 to 28 at start-up). Out of range:
// logged and ignored.
void RegisterScriptMethod(int index, ScriptMethodCheck check, const char* name);
const char* GetScriptMethodName(int index);  // null for an empty row or outside the table

// The parameter count must be count and each parameter's declared class System.Object or a
// base of (or equal to) the expected class; reports and answers false otherwise.
bool CheckScriptMethodParameters(ScriptingMethod method, ScriptingClassPtr klass, Object* script, const ScriptingClassPtr* expected,
                                 int count);

// The report of a script type ("%s": the class name, "Unknown" when empty); empty for the
// usable kinds and values not listed.
core::string GetScriptTypeMessage(int scriptType, const char* className);

// [SECTION] Remote calls of legacy networking
// Installed by legacy networking at its start-up: every new script cache hands it the name
// and flag byte of each instance method of its class chain that carries the RPC attribute.
typedef void (*NetworkRPCHookFunction)(const char* name, uint8_t flags);
extern NetworkRPCHookFunction NetworkRPCHook;

// [SECTION] Methods by run-time name
// Any method of that name in the class or its bases; the answer (found or not) is kept per
// (class, XXH32 of the name with seed 0x8f37154b).
ScriptingMethod FindMethodByNameCached(ScriptingClassPtr klass, const char* name);
uint32_t HashScriptMethodName(const char* name);
// Empties the lookup (registered on the engine's after-assemblies-loaded callbacks while the
// scripting manager is initialised).
void ClearMethodByNameCache();
// How many lookups reached the class metadata (tests).
uint64_t GetMethodByNameCacheMetadataQueries();

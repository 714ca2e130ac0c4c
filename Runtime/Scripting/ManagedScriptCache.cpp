/*
 * Works out once per managed class what kind of script it is and which of its methods the engine
 * may call, and shares the result by reference count. A lookup first tries the scripting manager's
 * table; otherwise the class is classified, its methods are collected by name, and the fixed rows
 * and then the engine message rows are filled from them. Retain enters a cache in the table and
 * Release gives references back. A separate map, guarded by a mutex, remembers methods looked up
 * by arbitrary names.
 */
#include "Runtime/Scripting/ManagedScriptCache.h"

#include <string.h>

#include <map>
#include <string>
#include <unordered_map>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Core/Utilities/XXHash.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EngineMessage.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Serialization/SerializationCommands.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

// Read while a cache is being built, so a hook installed later hears nothing about classes that
// already have their cache.
NetworkRPCHookFunction NetworkRPCHook = nullptr;

namespace
{
    const char kEngineNamespace[] = "MorvaEngine";

    // A null name switches the row off. A null check means the standard rule: no parameters, and
    // no coroutine except for Start and Main.
    struct ScriptMethodRowInfo
    {
        const char* name;
        ScriptMethodCheck check;
    };

    // Taking a pointer to member lets the lookup be read at each call; before the lookup exists
    // the answer is null, which the parameter check tolerates.
    ScriptingClassPtr CoreClass(ScriptingClassPtr CoreManagedClassLookup::*field)
    {
        CoreManagedClassLookup* lookup = GetCoreManagedClassLookup();
        return lookup != nullptr ? lookup->*field : nullptr;
    }

    ScriptingClassPtr CommonClass(ScriptingClassPtr CommonScriptingClasses::*field)
    {
        const ManagedManager* manager = GetManagedManagerIfExists();
        return manager != nullptr ? manager->GetCommonClasses().*field : nullptr;
    }

    // A rejected method comes back empty with its flags cleared, so the row looks the same as if
    // the class had no such method.
    ScriptingMethod Checked(ScriptingMethod method, uint8_t& flags, ScriptingClassPtr klass, Object* script, const ScriptingClassPtr* expected,
                            int count)
    {
        if (CheckScriptMethodParameters(method, klass, script, expected, count))
            return method;
        flags = 0;
        return ScriptingMethod();
    }

    ScriptingMethod CheckRenderImage(ScriptingMethod method, uint8_t& flags, ScriptingClassPtr klass, Object* script)
    {
        const ScriptingClassPtr renderTexture = CoreClass(&CoreManagedClassLookup::renderTexture);
        const ScriptingClassPtr expected[] = { renderTexture, renderTexture };
        return Checked(method, flags, klass, script, expected, 2);
    }

    ScriptingMethod CheckSerializeNetworkView(ScriptingMethod method, uint8_t& flags, ScriptingClassPtr klass, Object* script)
    {
        const ScriptingClassPtr expected[] = { CoreClass(&CoreManagedClassLookup::bitStream),
                                               CoreClass(&CoreManagedClassLookup::networkMessageInfo) };
        // One parameter is checked as the stream alone. Any other count is checked against two, so
        // a method with none or three is reported as needing exactly 2.
        return Checked(method, flags, klass, script, expected, ScriptingMethodGetParameterCount(method) == 1 ? 1 : 2);
    }

    ScriptingMethod CheckNetworkInstantiate(ScriptingMethod method, uint8_t& flags, ScriptingClassPtr klass, Object* script)
    {
        const ScriptingClassPtr expected[] = { CoreClass(&CoreManagedClassLookup::networkMessageInfo) };
        return Checked(method, flags, klass, script, expected, 1);
    }

    ScriptingMethod CheckAudioFilterRead(ScriptingMethod method, uint8_t& flags, ScriptingClassPtr klass, Object* script)
    {
        const ScriptingClassPtr expected[] = { CommonClass(&CommonScriptingClasses::floatArray), CommonClass(&CommonScriptingClasses::int32) };
        return Checked(method, flags, klass, script, expected, 2);
    }

    // The position in this table is the row number used in ManagedScriptCache::methods, so entries
    // can't be reordered without the row constants. Start and Main stand here twice because each
    // has a plain row and a coroutine row.
    ScriptMethodRowInfo s_Rows[kScriptMethodRowCount] = {
        { "Update", nullptr },
        { "LateUpdate", nullptr },
        { "FixedUpdate", nullptr },
        { "Awake", nullptr },
        { "__internalAwake", nullptr },
        { "Start", nullptr },
        { "Main", nullptr },
        { "OnRenderObject", nullptr },
        { "OnEnable", nullptr },
        { "OnDisable", nullptr },
        { "OnDisableINTERNAL", nullptr },
        { "Start", nullptr },
        { "Main", nullptr },
        { "OnRenderImage", &CheckRenderImage },
        { "OnDrawGizmos", nullptr },
        { "OnGUI", nullptr },
        { "OnValidate", nullptr },
        { "OnSerializeNetworkView", &CheckSerializeNetworkView },
        { "OnNetworkInstantiate", &CheckNetworkInstantiate },
        { "OnDestroy", nullptr },
        { "OnAudioFilterRead", &CheckAudioFilterRead },
        { "OnDidApplyAnimationProperties", nullptr },
    };

    int32_t InstanceIDOf(Object* script)
    {
        return script != nullptr ? script->GetInstanceID() : 0;
    }

    void ReportError(const core::string& text, Object* script)
    {
        LogMessage(text.c_str(), 0, "", 0, kLogModeError, InstanceIDOf(script));
    }

    ScriptingClassPtr DeclaredClass(ScriptingMethod method, int index)
    {
        ScriptingTypePtr type = ScriptingMethodGetParameterType(method, index);
        return type != nullptr ? ScriptingClassFromType(type) : nullptr;
    }

    bool IsCoroutine(ScriptingMethod method)
    {
        // The return type must be the IEnumerator interface itself; a method declared to return a
        // class that implements it does not count. While the common classes are unavailable
        // nothing counts as a coroutine.
        ScriptingTypePtr type = ScriptingMethodGetReturnType(method);
        const ScriptingClassPtr enumerator = CommonClass(&CommonScriptingClasses::iEnumerator);
        return type != nullptr && enumerator != nullptr && ScriptingClassFromType(type) == enumerator;
    }

    ScriptingClassPtr SystemObjectClass()
    {
        ScriptingClassPtr object = CommonClass(&CommonScriptingClasses::systemObject);
        // The corlib lookup serves the time before the manager, or its class table, can supply
        // System.Object.
        return object != nullptr ? object : ScriptingClassFromImage(ScriptingGetCorlibImage(), "System", "Object");
    }

    // The class and its bases up to and including the engine's Object (or the root).
    void BuildClassChain(ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& chain)
    {
        for (ScriptingClassPtr c = klass; c != nullptr; c = ScriptingClassGetParent(c))
        {
            chain.push_back(c);
            // Both name and namespace are compared, so a class called Object in another namespace
            // does not end the walk. Stopping here keeps the methods of System.Object out of the
            // chain.
            if (strcmp(ScriptingClassGetName(c), "Object") == 0 && strcmp(ScriptingClassGetNamespace(c), kEngineNamespace) == 0)
                break;
        }
    }

    // Instance methods by name, the one declared nearest to the class winning; among
    // overloads in one class the first listed.
    void CollectMethods(ScriptingClassPtr klass, std::map<std::string, ScriptingMethod>& byName)
    {
        dynamic_array<ScriptingClassPtr> chain(kMemTempAlloc);
        BuildClassChain(klass, chain);
        dynamic_array<ScriptingMethod> methods(kMemTempAlloc);
        // Runs from the farthest base down to the class, so that later assignments replace the
        // methods of the bases.
        for (size_t i = chain.size(); i-- > 0;)
        {
            methods.clear();
            ScriptingClassGetMethods(chain[i], methods);
            // A map per class is needed because the two rules differ: emplace keeps the first
            // overload within a class, while the assignment below lets a nearer class win. If a
            // base has Update() and the class declares Update(int), the result is Update(int)
            // alone; the row is then reported as taking parameters and does not fall back to the
            // base.
            std::map<std::string, ScriptingMethod> declared;
            for (const ScriptingMethod& method : methods)
                if (ScriptingMethodIsInstance(method))
                    declared.emplace(ScriptingMethodGetName(method), method);
            for (auto& [name, method] : declared)
                byName[name] = method;
        }
    }

    const ScriptingMethod* Find(const std::map<std::string, ScriptingMethod>& byName, const char* name)
    {
        auto it = byName.find(name);
        return it != byName.end() ? &it->second : nullptr;
    }

    void FillFixedRows(ManagedScriptCache& cache, const std::map<std::string, ScriptingMethod>& byName, Object* script)
    {
        const char* className = ScriptingClassGetName(cache.klass);
        for (int row = 0; row < kScriptMethodRowCount; ++row)
        {
            const ScriptMethodRowInfo& info = s_Rows[row];
            if (info.name == nullptr)
                continue;
            const ScriptingMethod* found = Find(byName, info.name);
            if (found == nullptr)
                continue;
            // Rows that are skipped or rejected keep the empty entry they got when the table was
            // resized.
            ScriptMethodEntry& entry = cache.methods[row];
            if (info.check != nullptr)
            {
                uint8_t flags = 0;
                entry.method = info.check(*found, flags, cache.klass, script);
                // The checks defined above leave the flags at 0; bits set by a check entered
                // through RegisterScriptMethod are kept only together with an accepted method.
                entry.flags = entry.method ? flags : 0;
                continue;
            }
            if (ScriptingMethodGetParameterCount(*found) != 0)
            {
                ReportError(Format("Script error (%s): %s() can not take parameters.", className, info.name), script);
                continue;
            }
            if (IsCoroutine(*found))
            {
                // Skipped without an error, since the same method is accepted in its coroutine
                // row. A Start returning IEnumerator therefore fills one row, while a plain Start
                // passes this test in both of its rows.
                if (row == kScriptMethodStart || row == kScriptMethodMain)
                    continue;
                if (row != kScriptMethodCoroutineStart && row != kScriptMethodCoroutineMain)
                {
                    ReportError(Format("Script error (%s): %s() can not be a coroutine.", className, info.name), script);
                    continue;
                }
            }
            entry.method = *found;
        }
    }

    bool AcceptsMessageParameter(const EngineMessage& message, ScriptingClassPtr declared)
    {
        if (declared == nullptr)
            return false;
        // A parameter declared as System.Object can take whatever the message carries, so no
        // further type test is needed.
        if (declared == SystemObjectClass())
            return true;
        if (message.scriptParameterTypeName != nullptr)
        {
            const ManagedManager* manager = GetManagedManagerIfExists();
            ScriptingImagePtr image = manager != nullptr ? manager->GetCommonClasses().engineImage : nullptr;
            ScriptingClassPtr named = image != nullptr ? ScriptingClassFromImage(image, kEngineNamespace, message.scriptParameterTypeName) : nullptr;
            // The named engine class must be the declared one exactly; a mismatch is not final, as
            // the tests by engine type still follow.
            if (named != nullptr && named == declared)
                return true;
        }
        const TypeRecord* parameter = message.parameterType;
        if (parameter->classID == kClassIDManagedObject)
            return true;
        // For a parameter type of size 0 the declared class must map to this very record;
        // derivation is not considered.
        if (parameter->size == 0)
        {
            const ManagedManager* manager = GetManagedManagerIfExists();
            return manager != nullptr && manager->NativeTypeForClass(declared) == parameter;
        }
        const TypeRecord* engineType = NativeTypeForManagedClass(declared);
        // The method may declare a base of what is sent. If the message carries D, derived from B,
        // a parameter of type B is accepted, while one whose engine type lies below D is refused.
        return engineType != nullptr && parameter->IsDerivedFrom(engineType);
    }

    const char* MessageParameterTypeName(const EngineMessage& message)
    {
        if (message.scriptParameterTypeName != nullptr)
            return message.scriptParameterTypeName;
        return message.parameterType != nullptr ? message.parameterType->className : "";
    }

    void FillMessageRows(ManagedScriptCache& cache, const std::map<std::string, ScriptingMethod>& byName, Object* script)
    {
        const EngineMessageList& messages = GetEngineMessages();
        // Message k owns row kScriptMethodRowCount + k, so message 3 lands three rows after the
        // first message row. The second condition keeps the writes inside the table should the
        // list be longer than the table was sized for.
        for (size_t k = 0; k < messages.size() && kScriptMethodRowCount + k < cache.methods.size(); ++k)
        {
            const EngineMessage& message = *messages[k];
            if (!message.HasOption(kMessageSendToScripts))
                continue;
            const ScriptingMethod* found = Find(byName, message.name);
            if (found == nullptr)
                continue;
            // This is a warning only: the method goes on through the checks below and is still
            // entered.
            if (strcmp(message.name, "OnLevelWasLoaded") == 0)
                LogMessage(Format("%s was found on %s\n%s", message.name, ScriptingClassGetName(cache.klass),
                                  "This message has been deprecated and will be removed in a later version of Morva.\n"
                                  "Add a delegate to SceneManager.sceneLoaded instead to get notifications after scene loading has completed")
                               .c_str(),
                           0, "", 0, kLogModeScriptingWarning, InstanceIDOf(script));
            // A method without parameters is accepted even when the message carries one; the
            // limits below concern methods that declare some.
            const int32_t count = ScriptingMethodGetParameterCount(*found);
            if (count >= 2)
            {
                ReportError(Format("Script error: %s\nThe message must have 0 or 1 parameters.\nThe message will be ignored.", message.name), script);
                continue;
            }
            if (count == 1)
            {
                if (!message.HasParameter())
                {
                    ReportError(Format("Script error: %s\nThe message may not have any parameters.\nThe message will be ignored.", message.name),
                                script);
                    continue;
                }
                if (!AcceptsMessageParameter(message, DeclaredClass(*found, 0)))
                {
                    ReportError(Format("Script error: %s\nThis message parameter has to be of type: %s\nThe message will be ignored.", message.name,
                                       MessageParameterTypeName(message)),
                                script);
                    continue;
                }
            }
            cache.methods[kScriptMethodRowCount + k].method = *found;
        }
    }

    int32_t Classify(ScriptingClassPtr klass)
    {
        // The null test must come first, as the later tests query the class.
        if (klass == nullptr)
            return kScriptTypeClassNotFound;
        // Comes before the generic test, so a class that is both abstract and generic is reported
        // as abstract.
        if (ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass))
            return kScriptTypeAbstract;
        if (ScriptingClassIsGeneric(klass) || ScriptingClassIsGenericInstance(klass))
            return kScriptTypeGeneric;
        // Without the lookup neither base class can be recognised, and an otherwise valid script
        // class ends up as not derived.
        CoreManagedClassLookup* lookup = GetCoreManagedClassLookup();
        if (lookup != nullptr && lookup->managedBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, lookup->managedBehaviour))
            return kScriptTypeManagedBehaviour;
        if (lookup != nullptr && lookup->scriptableObject != nullptr && ScriptingClassIsSubclassOf(klass, lookup->scriptableObject))
            return kScriptTypeScriptableObject;
        return kScriptTypeNotDerived;
    }

    // Every instance method carrying the RPC attribute goes to legacy networking's hook,
    // when it installed one and the engine assembly has the attribute.
    void RegisterRemoteCalls(ScriptingClassPtr klass)
    {
        NetworkRPCHookFunction hook = NetworkRPCHook;
        CoreManagedClassLookup* lookup = GetCoreManagedClassLookup();
        ScriptingClassPtr rpc = lookup != nullptr ? lookup->rpc : nullptr;
        if (hook == nullptr || rpc == nullptr)
            return;
        dynamic_array<ScriptingClassPtr> chain(kMemTempAlloc);
        BuildClassChain(klass, chain);
        dynamic_array<ScriptingMethod> methods(kMemTempAlloc);
        for (ScriptingClassPtr c : chain)
        {
            methods.clear();
            ScriptingClassGetMethods(c, methods);
            // Unlike CollectMethods this does not merge by name: a method that carries the
            // attribute in both a base and the class reaches the hook twice, the class's own
            // first. The hook receives the low eight bits of the method flags, so 0x0186 arrives
            // as 0x86.
            for (const ScriptingMethod& method : methods)
                if (ScriptingMethodIsInstance(method) && ScriptingMethodHasAttribute(method, rpc))
                    hook(ScriptingMethodGetName(method), static_cast<uint8_t>(ScriptingMethodGetFlags(method)));
        }
    }

    int32_t DefaultExecutionOrder(ScriptingClassPtr klass)
    {
        const ManagedAttributeManager* attributes = GetManagedAttributeManager();
        return attributes != nullptr ? attributes->GetDefaultExecutionOrderFor(klass) : 0;
    }

    ScriptingManager* TableOwner()
    {
        return GetManagedManagerIfExists();
    }

    void FreeCache(ManagedScriptCache* cache)
    {
        // The serialization commands are freed while the cache is still alive, because they are
        // reached through it. The destructor is called by hand since the memory came from
        // AllocateWithLabel, and the label must match the one used there.
        FreeSerializationCommandCache(cache);
        cache->~ManagedScriptCache();
        FreeWithLabel(cache, kMemScriptManager);
    }
}

ScriptingMethod ManagedScriptCache::GetMethod(int row) const
{
    // Caches of classes that are not usable scripts have an empty table, so this range test gives
    // an empty method for every row of theirs.
    return row >= 0 && static_cast<size_t>(row) < methods.size() ? methods[row].method : ScriptingMethod();
}

void ManagedScriptCache::Retain(ManagedScriptCache* cache)
{
    if (cache == nullptr)
        return;
    ScriptingManager* manager = TableOwner();
    const bool entered = manager != nullptr && manager->RegisterScriptCache(cache);
    // The exchange returns the previous value, so among concurrent callers exactly one sees 0 and
    // may take over the creation's reference.
    const bool creationClaimed = __atomic_exchange_n(&cache->creationReferenceClaimed, 1, __ATOMIC_ACQ_REL) != 0;
    // Entered: the holder's reference, plus the table's when the creation's went elsewhere.
    // Not entered: the first holder takes the creation's reference.
    const int32_t added = entered ? (creationClaimed ? 2 : 1) : (creationClaimed ? 1 : 0);
    // A cache starts at 1. With a table the first holder adds 1, giving 2: the table's and its
    // own. Without a table the first holder adds 0 and the count stays 1; a second adds 1, giving
    // 2. If that cache is entered in a table by a third holder, 2 are added, giving 4.
    if (added != 0)
        __atomic_add_fetch(&cache->referenceCount, added, __ATOMIC_ACQ_REL);
}

void ManagedScriptCache::Release(ManagedScriptCache* cache)
{
    if (cache == nullptr)
        return;
    // With no table a single holder takes the count from 1 to 0 and the cache is freed here. With
    // a table it goes from 2 to 1, and the manager is told below so that it can deal with its own
    // reference.
    const int32_t left = __atomic_sub_fetch(&cache->referenceCount, 1, __ATOMIC_ACQ_REL);
    if (left == 0)
    {
        FreeCache(cache);
        return;
    }
    // Only the table may be left holding it.
    if (ScriptingManager* manager = TableOwner())
        manager->ReleaseScriptCache(cache);
}

ManagedScriptCache* GetOrCreateManagedScriptCache(ScriptingClassPtr klass, Object* script, int32_t executionOrder)
{
    if (ScriptingManager* manager = TableOwner())
    {
        if (ManagedScriptCache* cache = manager->FindScriptCache(klass))
        {
            // The cache is shared by the scripts of the class, so the latest nonzero order wins
            // for all of them; 0 means none was given and leaves the present order alone.
            if (executionOrder != 0)
                cache->executionOrder = executionOrder;
            return cache;
        }
    }
    // The new cache is not in the table yet; it is entered when the caller passes it to Retain,
    // which is needed for a found cache as well.
    return CreateManagedScriptCache(klass, script, executionOrder);
}

ManagedScriptCache* CreateManagedScriptCache(ScriptingClassPtr klass, Object* script, int32_t executionOrder)
{
    void* memory = AllocateWithLabel(sizeof(ManagedScriptCache), alignof(ManagedScriptCache), kMemScriptManager);
    // The count starts at 1 for the creation itself, the reference that Retain later assigns to
    // the table or the first holder. The initializers follow the order of the struct's fields, so
    // moving a field means changing this list too.
    ManagedScriptCache* cache = new (memory) ManagedScriptCache{ 1, klass, dynamic_array<ScriptMethodEntry>(kMemScriptManager),
                                                                 kScriptTypeNotInitialized, ManagedScriptCacheKey(klass), executionOrder,
                                                                 nullptr, 0 };
    cache->scriptType = Classify(klass);
    // Other types, including a null class, skip the method work and keep an empty table; the cache
    // then serves to carry the script type.
    if (cache->scriptType == kScriptTypeManagedBehaviour || cache->scriptType == kScriptTypeScriptableObject)
    {
        // The table must have its full size before the fills, which write by index and do not grow
        // it.
        cache->methods.resize(kScriptMethodRowCount + GetEngineMessages().size(), ScriptMethodEntry());
        std::map<std::string, ScriptingMethod> byName;
        CollectMethods(klass, byName);
        FillFixedRows(*cache, byName, script);
        FillMessageRows(*cache, byName, script);
        RegisterRemoteCalls(klass);
        // An order set on the script beats the class's default: with a default of 50, a script
        // order of 0 becomes 50 and one of 100 stays 100.
        if (cache->executionOrder == 0)
            cache->executionOrder = DefaultExecutionOrder(klass);
    }
    // Listeners see the filled cache, but before any holder has retained it or the table has it.
    // They are called for classes that are not usable scripts too.
    GetGlobalCallbacks().scriptCacheCreated.Invoke(cache);
    return cache;
}

void RegisterScriptMethod(int index, ScriptMethodCheck check, const char* name)
{
    if (index < 0 || index >= kScriptMethodRowCount)
    {
        ErrorString(Format("RegisterScriptMethod: row %d is outside the script method table.", index).c_str());
        return;
    }
    // The pointer is stored, not the text, so the name must outlive the table's use of it. Caches
    // built earlier keep their rows; the change applies to those created afterwards.
    s_Rows[index].name = name;
    s_Rows[index].check = check;
}

const char* GetScriptMethodName(int index)
{
    return index >= 0 && index < kScriptMethodRowCount ? s_Rows[index].name : nullptr;
}

bool CheckScriptMethodParameters(ScriptingMethod method, ScriptingClassPtr klass, Object* script, const ScriptingClassPtr* expected, int count)
{
    const char* className = ScriptingClassGetName(klass);
    const char* methodName = ScriptingMethodGetName(method);
    // The count is settled before the loop, so every index below is valid for both the method and
    // the expected list.
    if (ScriptingMethodGetParameterCount(method) != count)
    {
        ReportError(Format("%sThe function must have exactly %i parameters.\n%s", Format("Script error (%s): %s.\n", className, methodName).c_str(),
                           count, "The function will be ignored."),
                    script);
        return false;
    }
    const ScriptingClassPtr object = SystemObjectClass();
    for (int i = 0; i < count; ++i)
    {
        ScriptingClassPtr declared = DeclaredClass(method, i);
        // The declared parameter must be able to hold the expected value: the expected class
        // itself, one of its bases or System.Object. Where the expected class is null because it
        // could not be found, only System.Object fits.
        const bool fits = declared != nullptr &&
                          (declared == object || (expected[i] != nullptr && (expected[i] == declared || ScriptingClassIsSubclassOf(expected[i], declared))));
        if (fits)
            continue;
        core::string names;
        // The message lists the whole expected signature, for example "A and B", and the return
        // after it means one error per method however many parameters are wrong.
        for (int j = 0; j < count; ++j)
        {
            if (j > 0)
                names += " and ";
            names += expected[j] != nullptr ? ScriptingClassGetName(expected[j]) : "";
        }
        ReportError(Format("Script error(%s): %s.\nThe function parameters have to be of type: %s.\nThe function will be ignored.", className,
                           methodName, names.c_str()),
                    script);
        return false;
    }
    return true;
}

core::string GetScriptTypeMessage(int scriptType, const char* className)
{
    const char* name = className != nullptr && className[0] != '\0' ? className : "Unknown";
    switch (scriptType)
    {
        case kScriptTypeNotInitialized: return Format("The class named '%s' is not yet initialized!", name);
        case kScriptTypeNotDerived: return Format("The class named '%s' is not derived from ManagedBehaviour or ScriptableObject!", name);
        case kScriptTypeAbstract: return Format("The class named '%s' is abstract. The script class can't be abstract!", name);
        case kScriptTypeGeneric: return Format("The class named '%s' is generic. Generic ManagedBehaviours are not supported!", name);
        // The class name is left out here, since there is no class to name. Valid script types
        // fall to the default and give an empty text.
        case kScriptTypeClassNotFound: return core::string("The referenced script on this Behaviour is missing!");
        default: return core::string();
    }
}

// [SECTION] Methods by run-time name
namespace
{
    // The key holds the hash of the name rather than its text, so a lookup copies no string;
    // equality rests on the class and the 32-bit hash.
    struct MethodKey
    {
        ScriptingClassPtr klass;
        uint32_t hash;
        bool operator==(const MethodKey& other) const { return klass == other.klass && hash == other.hash; }
    };
    struct MethodKeyHash
    {
        size_t operator()(const MethodKey& key) const { return reinterpret_cast<uintptr_t>(key.klass) * 31u ^ key.hash; }
    };

    constexpr uint32_t kMethodNameSeed = 0x8f37154b;
    Mutex s_MethodCacheMutex;
    std::unordered_map<MethodKey, ScriptingMethod, MethodKeyHash>* s_MethodCache = nullptr;
    // Counts the searches that missed the map. It is guarded by the same mutex and keeps its value
    // when the map is cleared.
    uint64_t s_MetadataQueries = 0;
}

uint32_t HashScriptMethodName(const char* name)
{
    return name != nullptr ? ComputeXXHash32(name, strlen(name), kMethodNameSeed) : 0;
}

ScriptingMethod FindMethodByNameCached(ScriptingClassPtr klass, const char* name)
{
    if (klass == nullptr || name == nullptr)
        return ScriptingMethod();
    const MethodKey key{ klass, HashScriptMethodName(name) };
    // Held through the search as well, so two threads asking for the same method do not both query
    // the metadata.
    Mutex::AutoLock lock(s_MethodCacheMutex);
    if (s_MethodCache == nullptr)
        s_MethodCache = new std::unordered_map<MethodKey, ScriptingMethod, MethodKeyHash>();
    auto it = s_MethodCache->find(key);
    if (it != s_MethodCache->end())
        return it->second;
    ++s_MetadataQueries;
    const ScriptingMethod found = FindMethodByName(klass, name, -1, kSearchAnyMethod);
    // An empty result is stored too, so a name the class lacks is searched for once and then
    // answered from the map until it is cleared.
    s_MethodCache->emplace(key, found);
    return found;
}

void ClearMethodByNameCache()
{
    Mutex::AutoLock lock(s_MethodCacheMutex);
    // Keys are class pointers, so entries have meaning only while those classes stay loaded. The
    // pointer is reset so that the next lookup builds a new map, and clearing twice does no harm.
    delete s_MethodCache;
    s_MethodCache = nullptr;
}

uint64_t GetMethodByNameCacheMetadataQueries()
{
    Mutex::AutoLock lock(s_MethodCacheMutex);
    return s_MetadataQueries;
}

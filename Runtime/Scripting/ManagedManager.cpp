/*
 * Opens the build's managed assemblies and builds the tables that connect engine types with
 * managed classes. AwakeAfterLoad drives the start-up: images first, then the common classes, then
 * the class table and its reverse map, which later lookups only read. Class lookups by assembly
 * name go through the opened images, whose indices run parallel to the serialized names.
 * Separately, the manager keeps script caches in a vector sorted by key, and a mutex guards that
 * vector because background loading uses it too.
 */
#include "Runtime/Scripting/ManagedManager.h"

#include <string.h>

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedExceptions.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Serialization/SerializationCommands.h"

MORVA_ATTACH_CLASS(ManagedManager, 116);

namespace
{
    // Handed out by reference when there is no manager, so callers test single members for null
    // instead of the manager.
    constinit const CommonScriptingClasses s_NoCommonClasses{};

    constexpr const char kEngineAssembly[] = "MorvaEngine.dll";
}

// [SECTION] ScriptingManager
ScriptingManager::ScriptingManager(MemLabelIdentifier label, CreationMode mode)
    : GlobalGameManager(label, mode),
      m_Scripts(kMemScriptManager),
      m_CommonClasses(),
      m_ClassTable(kMemScriptManager),
      m_ClassToType(kMemScriptManager)
{
    SetGameManager(kManagedManagerSlot, this);
}

ScriptingManager::~ScriptingManager()
{
    // Holders outlive the manager rarely (tests); the table's references go with it.
    std::vector<ManagedScriptCache*> caches;
    {
        Mutex::AutoLock lock(m_ScriptCacheMutex);
        // The list is emptied under the lock, but the caches are released after it has been given
        // up, so no release runs while the mutex is held.
        caches.swap(m_ScriptCaches);
    }
    for (ManagedScriptCache* cache : caches)
        ManagedScriptCache::Release(cache);
}

namespace
{
    bool ScriptCacheKeyLess(const ManagedScriptCache* cache, uint64_t key) { return cache->key < key; }
}

bool ScriptingManager::RegisterScriptCache(ManagedScriptCache* cache)
{
    if (cache == nullptr)
        return false;
    Mutex::AutoLock lock(m_ScriptCacheMutex);
    // The lower bound serves both as the duplicate test and as the insert position that keeps the
    // order. With keys 10 and 30 present, 20 finds the entry 30 and goes in before it; a second 30
    // is refused. Nothing here raises the reference count, so after a refusal the caller's
    // reference is still the caller's.
    auto it = std::lower_bound(m_ScriptCaches.begin(), m_ScriptCaches.end(), cache->key, ScriptCacheKeyLess);
    if (it != m_ScriptCaches.end() && (*it)->key == cache->key)
        return false;
    m_ScriptCaches.insert(it, cache);
    return true;
}

ManagedScriptCache* ScriptingManager::FindScriptCache(ScriptingClassPtr klass) const
{
    const uint64_t key = ManagedScriptCacheKey(klass);
    Mutex::AutoLock lock(m_ScriptCacheMutex);
    auto it = std::lower_bound(m_ScriptCaches.begin(), m_ScriptCaches.end(), key, ScriptCacheKeyLess);
    // No reference is added for the caller, so the pointer is good only as long as the table or
    // another holder keeps the cache.
    return it != m_ScriptCaches.end() && (*it)->key == key ? *it : nullptr;
}

bool ScriptingManager::HoldsScriptCache(const ManagedScriptCache* cache) const
{
    if (cache == nullptr)
        return false;
    Mutex::AutoLock lock(m_ScriptCacheMutex);
    auto it = std::lower_bound(m_ScriptCaches.begin(), m_ScriptCaches.end(), cache->key, ScriptCacheKeyLess);
    // Compares the pointer, not just the key: a different cache built for the same class answers
    // false. The key is read from the argument, which therefore has to be a live cache.
    return it != m_ScriptCaches.end() && *it == cache;
}

bool ScriptingManager::ReleaseScriptCache(ManagedScriptCache* cache)
{
    if (cache == nullptr)
        return false;
    {
        Mutex::AutoLock lock(m_ScriptCacheMutex);
        auto it = std::lower_bound(m_ScriptCaches.begin(), m_ScriptCaches.end(), cache->key, ScriptCacheKeyLess);
        // The count is read under the lock, so FindScriptCache cannot hand the cache out between
        // this test and the erase. A count of 1 is the table's own reference.
        if (it == m_ScriptCaches.end() || *it != cache || __atomic_load_n(&cache->referenceCount, __ATOMIC_ACQUIRE) != 1)
            return false;
        m_ScriptCaches.erase(it);
    }
    ManagedScriptCache::Release(cache);
    return true;
}

template<class TransferFunction>
void ScriptingManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.TransferWithTypeString(m_Scripts, "m_Scripts", "set");
}

ScriptingClassPtr ScriptingManager::ClassForNativeType(const TypeRecord* type) const
{
    // Before BuildClassTables has run the table has size 0, so every index fails the bound and the
    // answer is null.
    if (type == nullptr || !type->HasRuntimeTypeIndex() || (size_t)type->runtimeTypeIndex >= m_ClassTable.size())
        return nullptr;
    return m_ClassTable[(size_t)type->runtimeTypeIndex];
}

const TypeRecord* ScriptingManager::NativeTypeForClass(ScriptingClassPtr klass) const
{
    const ClassTypePair* begin = m_ClassToType.begin();
    const ClassTypePair* end = m_ClassToType.end();
    // The map is ordered by class address, and this comparison has to match the sort in
    // BuildClassTables or the search misses entries. Base classes are not tried: a script class
    // derived from an engine class answers null.
    const ClassTypePair* found = std::lower_bound(begin, end, klass, [](const ClassTypePair& pair, ScriptingClassPtr key) {
        return (uintptr_t)pair.klass < (uintptr_t)key;
    });
    return found != end && found->klass == klass ? found->type : nullptr;
}

void ScriptingManager::FillCommonClasses()
{
    CommonScriptingClasses& c = m_CommonClasses;
    // Cleared first, so a repeated call leaves no pointer from an earlier fill.
    c = CommonScriptingClasses();
    c.engineImage = ScriptingClassGetImage(GetCoreManagedClassLookup()->object);
    c.systemEnum = RequireCorlibClass("System", "Enum");
    c.iEnumerator = RequireCorlibClass("System.Collections", "IEnumerator");
    c.systemObject = RequireCorlibClass("System", "Object");
    c.valueType = RequireCorlibClass("System", "ValueType");
    c.attribute = RequireCorlibClass("System", "Attribute");
    c.intPtr = RequireCorlibClass("System", "IntPtr");
    c.uInt16 = RequireCorlibClass("System", "UInt16");
    c.uInt32 = RequireCorlibClass("System", "UInt32");
    c.uInt64 = RequireCorlibClass("System", "UInt64");
    c.int16 = RequireCorlibClass("System", "Int16");
    c.int32 = RequireCorlibClass("System", "Int32");
    c.int64 = RequireCorlibClass("System", "Int64");
    c.boolean = RequireCorlibClass("System", "Boolean");
    c.multicastDelegate = RequireCorlibClass("System", "MulticastDelegate");
    c.attributeUsageAttribute = RequireCorlibClass("System", "AttributeUsageAttribute");
    c.hashtable = RequireCorlibClass("System.Collections", "Hashtable");
    c.arrayList = RequireCorlibClass("System.Collections", "ArrayList");
    c.dateTime = RequireCorlibClass("System", "DateTime");
    c.iDictionary = RequireCorlibClass("System.Collections", "IDictionary");
    c.iList = RequireCorlibClass("System.Collections", "IList");
    c.sByte = RequireCorlibClass("System", "SByte");
    c.byteClass = RequireCorlibClass("System", "Byte");
    c.charClass = RequireCorlibClass("System", "Char");
    c.string = RequireCorlibClass("System", "String");
    c.single = RequireCorlibClass("System", "Single");
    c.doubleClass = RequireCorlibClass("System", "Double");
    c.iEnumerator_MoveNext = RequireCorlibMethod("System.Collections", "IEnumerator", "MoveNext");
    c.iEnumerator_get_Current = RequireCorlibMethod("System.Collections", "IEnumerator", "get_Current");
    c.iDisposable_Dispose = RequireCorlibMethod("System", "IDisposable", "Dispose");
    // Derived from c.single, which has to be resolved before this line.
    c.floatArray = ScriptingArrayClassOf(c.single, 1);
}

// Fills the table by runtime type index and the reverse map from class to type. It needs the
// opened assemblies for the Object class and a finished FillCommonClasses for the bool, int and
// float entries. Without a type registry both tables stay empty.
void ScriptingManager::BuildClassTables()
{
    const TypeRegistry* registry = GetTypeRegistryIfExists();
    m_ClassTable.clear();
    m_ClassToType.clear();
    if (registry == nullptr)
        return;
    // One slot per runtime type; a type for which no class is found on the way up keeps null.
    m_ClassTable.resize((size_t)registry->GetRuntimeTypeCount(), nullptr);

    ScriptingClassPtr objectClass = GetAssemblyClass(kEngineAssembly, "MorvaEngine", "Object");
    const TypeRecord* objectType = ::TypeOf<Object>();
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    registry->FindAllDerivedTypes(*objectType, types, false);
    for (const TypeRecord* type : types)
    {
        // The type's own class, else its nearest base's below Object (Object has its own).
        for (const TypeRecord* t = type; t != nullptr && (t == type || t != objectType); t = t->base)
        {
            ScriptingClassPtr klass = FindEngineClassByName(t->className);
            // A class that merely shares the name but does not derive from MorvaEngine.Object is
            // passed over, and the walk goes on with the base type.
            if (klass == nullptr || !ScriptingClassHasParent(klass, objectClass))
                continue;
            m_ClassTable[(size_t)type->runtimeTypeIndex] = klass;
            // Only a type's own class enters the reverse map. If B has a class and its derived
            // type D has none, D's slot holds B's class, but the map gets just the pair of that
            // class with B, so the class never leads back to D.
            if (t == type)
                m_ClassToType.push_back(ClassTypePair{klass, type});
            break;
        }
    }

    // The plain types that engine messages pass to scripts.
    const struct
    {
        ScriptingClassPtr klass;
        const char* typeName;
    } kMessageArguments[] = {
        {FindEngineClassByName("Collision"), "Collision"},
        {FindEngineClassByName("Collision2D"), "Collision2D"},
        {m_CommonClasses.boolean, "bool"},
        {m_CommonClasses.int32, "int"},
        {m_CommonClasses.single, "float"},
    };
    for (const auto& argument : kMessageArguments)
    {
        const TypeRecord* type = registry->FindTypeByName(argument.typeName);
        // A class or type that does not exist in this build is left out instead of entering a null
        // key.
        if (argument.klass != nullptr && type != nullptr)
            m_ClassToType.push_back(ClassTypePair{argument.klass, type});
    }

    // Stability matters for duplicates: pairs with the same class keep their insertion order, and
    // unique below keeps the first of them. If a class was pushed with type A and later with type
    // B, A remains; the engine types were pushed before the message arguments and so win.
    std::stable_sort(m_ClassToType.begin(), m_ClassToType.end(), [](const ClassTypePair& a, const ClassTypePair& b) {
        return (uintptr_t)a.klass < (uintptr_t)b.klass;
    });
    ClassTypePair* last = std::unique(m_ClassToType.begin(), m_ClassToType.end(),
                                      [](const ClassTypePair& a, const ClassTypePair& b) { return a.klass == b.klass; });
    m_ClassToType.resize_without_fill((size_t)(last - m_ClassToType.begin()));
}

// [SECTION] ManagedManager
ManagedManager::ManagedManager(MemLabelIdentifier label, CreationMode mode)
    : ScriptingManager(label, mode), m_AssemblyImages(kMemScriptManager)
{
}

ManagedManager::~ManagedManager()
{
    // A provider installed by other code is left alone.
    if (GetScriptStackTraceProvider() == &LogStackTraceProvider)
        SetScriptStackTraceProvider(nullptr);
}

template<class TransferFunction>
void ManagedManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

MORVA_IMPLEMENT_TRANSFERS(ManagedManager)

void ManagedManager::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    LoadAssemblies();
    // Has to come between its neighbours: the lookups are rebuilt from the images just opened, and
    // FillCommonClasses then reads the engine image through the core lookup.
    GetEngineCallbacks().afterAssembliesLoaded.Invoke();
    FillCommonClasses();
    BuildClassTables();
    SetScriptStackTraceProvider(&LogStackTraceProvider);
    InitializeSerializationCommandProviders();
    GetEngineCallbacks().serializationTablesBuilt.Invoke();
    GetEngineCallbacks().managedDomainLoaded.Invoke();
}

void ManagedManager::LoadAssemblies()
{
    ScriptingDomainPtr domain = ScriptingDomainGet();
    // Emptied before the resize so that every slot starts as null, also when the assemblies are
    // loaded a second time.
    m_AssemblyImages.clear();
    m_AssemblyImages.resize(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        // The slot of a failed or unnamed assembly is kept, so index i means the same assembly in
        // both lists.
        if (!m_AssemblyNames[i].empty())
            m_AssemblyImages[i] = ScriptingDomainOpenAssembly(domain, m_AssemblyNames[i].c_str());
    }

    // A managed exception there is logged by the invocation; start-up goes on.
    ScriptingClassPtr handler = GetAssemblyClass(kEngineAssembly, "MorvaEngine", "UnhandledExceptionHandler");
    ScriptingInvocation registerCatcher(FindMethodByName(handler, "RegisterUECatcher", 0, kSearchStaticOnly));
    registerCatcher.Invoke();
}

ScriptingClassPtr ManagedManager::GetAssemblyClass(const char* assemblyName, const char* nameSpace, const char* className) const
{
    if (assemblyName == nullptr || className == nullptr)
        return nullptr;
    // Only this exact text selects the class library; "mscorlib" without the extension goes
    // through the image list like any other name.
    if (strcmp(assemblyName, "mscorlib.dll") == 0)
        return ScriptingClassFromImage(ScriptingGetCorlibImage(), nameSpace, className);
    for (ScriptingImagePtr image : m_AssemblyImages)
    {
        if (image == nullptr || !AssemblyNameMatches(assemblyName, ScriptingImageGetName(image)))
            continue;
        // A matching image that lacks the class does not end the search; later images with a
        // matching name are still tried.
        if (ScriptingClassPtr klass = ScriptingClassFromImage(image, nameSpace, className))
            return klass;
    }
    return nullptr;
}

bool ManagedManager::AssemblyNameMatches(const char* requestedName, const char* imageName)
{
    if (requestedName == nullptr || imageName == nullptr)
        return false;
    if (strcmp(requestedName, imageName) == 0)
        return true;
    // Only the image name is shortened. An image "Managed/Game.dll" gives the stem "Game", so a
    // request for "Game" matches, while "Game.dll" does not, as it equals neither the full name
    // nor the stem.
    const core::string stem = DeletePathNameExtension(GetLastPathNameComponent(core::string(imageName)));
    return strcmp(requestedName, stem.c_str()) == 0;
}

int ManagedManager::GetAssemblyIndex(ScriptingImagePtr image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
    {
        // Assemblies that did not open have null slots, so without the null test a null image
        // would be reported as the first of them.
        if (image != nullptr && m_AssemblyImages[i] == image)
            return (int)i;
    }
    return -1;
}

ScriptingImagePtr ManagedManager::GetAssemblyImage(int index) const
{
    return index >= 0 && (size_t)index < m_AssemblyImages.size() ? m_AssemblyImages[(size_t)index] : nullptr;
}

// [SECTION] Accessors
ManagedManager& GetManagedManager()
{
    return *GetManagedManagerIfExists();
}

ManagedManager* GetManagedManagerIfExists()
{
    GameManager* manager = GetGameManagerIfExists(kManagedManagerSlot);
    // The type record has to be exactly ManagedManager's; another kind of manager in the slot,
    // even a derived one, counts as none. This test is what makes the static_cast valid.
    return manager != nullptr && manager->GetTypeRecord() == ::TypeOf<ManagedManager>() ? static_cast<ManagedManager*>(manager)
                                                                                      : nullptr;
}

const CommonScriptingClasses& GetCommonScriptingClasses()
{
    const ManagedManager* manager = GetManagedManagerIfExists();
    return manager != nullptr ? manager->GetCommonClasses() : s_NoCommonClasses;
}

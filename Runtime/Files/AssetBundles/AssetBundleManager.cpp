/*
 * Keeps the registry of loaded bundles and answers lookups by bundle name, scene name and scene
 * path. Integration registers a bundle here, and the entries are plain pointers, so a bundle must
 * be unregistered before it is destroyed. From the names it resolves which objects must be loaded
 * along with a given set, following dependencies from bundle to bundle, and puts them in load
 * order. Scene loading reaches these answers through a hook table, and the unused-asset collector
 * asks for objects that finished requests still need. One read-write lock guards the tables; some
 * lookups take it themselves, others expect the caller to hold it.
 */
#include "Runtime/Files/AssetBundles/AssetBundleManager.h"

#include <algorithm>
#include <set>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/UnloadUnusedAssets.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleAssetLoading.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Scenes/SceneBundleHooks.h"

class ManagedScript;

namespace
{
    AssetBundleManager* s_Manager = nullptr;

    bool FindSceneBundlePathsHook(const core::string& nameOrPath, core::string& scenePath, core::string& sceneFilePath)
    {
        return s_Manager != nullptr && s_Manager->FindSceneBundlePaths(nameOrPath, scenePath, sceneFilePath);
    }

    void CollectPreloadDependenciesHook(const std::vector<core::string>& dependencies,
                                        dynamic_array<InstanceID>& preload)
    {
        if (s_Manager != nullptr)
            s_Manager->CollectPreloadDependencies(dependencies, preload);
    }

    const SceneBundleHooks kSceneBundleHooks = {&FindSceneBundlePathsHook, &CollectPreloadDependenciesHook};

    // What finished asset requests loaded stays until their scripts have read it.
    void MarkPendingRequestObjects(UnreferencedAssetCollector& collector)
    {
        if (s_Manager == nullptr)
            return;
        // The IDs are copied out first, so the manager's lock is already released when marking
        // starts.
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        s_Manager->GetPendingRequestObjects(ids);
        for (InstanceID id : ids)
            MarkInstanceID(id, collector);
    }

    void InitializeAssetBundleManager(void*)
    {
        // Both the startup registrar and GetAssetBundleManager can get here; a second run would
        // replace the manager and register the callback twice.
        if (s_Manager != nullptr)
            return;
        s_Manager = MORVA_NEW_ALIGNED(AssetBundleManager, kMemManager, 16)();
        SetSceneBundleHooks(&kSceneBundleHooks);
        GetEngineCallbacks().collectUnreferencedAssetRoots.Register(MarkPendingRequestObjects);
    }

    void CleanupAssetBundleManager(void*)
    {
        if (s_Manager == nullptr)
            return;
        // Hooks and callback are withdrawn before the delete, the reverse of the setup, so neither
        // can be called on a manager that is going away.
        SetSceneBundleHooks(nullptr);
        GetEngineCallbacks().collectUnreferencedAssetRoots.Unregister(MarkPendingRequestObjects);
        MORVA_DELETE(s_Manager, kMemManager);
        s_Manager = nullptr;
    }

    InitializeAndCleanupRegistrar s_AssetBundleManagerRegistrar(InitializeAssetBundleManager, CleanupAssetBundleManager, 1);

    bool IsBundleLoaded(InstanceID id)
    {
        // True for a loaded object of any type: CollectClosure asks this about preload IDs, not
        // just bundles. The table lock covers the lookup alone, and the pointer is only compared
        // with null.
        ObjectTableAutoLock lock;
        return Object::IDToPointer(id) != nullptr;
    }

    // The file name of a path without its extension.
    core::string SceneNameOf(const core::string& path)
    {
        return DeletePathNameExtension(GetLastPathNameComponent(path));
    }

    class ReadLockScope
    {
    public:
        // A null m_Lock records that the caller already holds the lock, so the destructor won't
        // release a lock this scope did not take.
        ReadLockScope(ReadWriteLock& lock, bool held) : m_Lock(held ? nullptr : &lock)
        {
            if (m_Lock != nullptr)
                m_Lock->ReadLock();
        }
        ~ReadLockScope()
        {
            if (m_Lock != nullptr)
                m_Lock->ReadUnlock();
        }
        ReadLockScope(const ReadLockScope&) = delete;
        ReadLockScope& operator=(const ReadLockScope&) = delete;

    private:
        ReadWriteLock* m_Lock;
    };
}

AssetBundleManager& GetAssetBundleManager()
{
    if (s_Manager == nullptr)
        InitializeAssetBundleManager(nullptr);
    return *s_Manager;
}

AssetBundleManager* GetAssetBundleManagerPtr()
{
    // Unlike GetAssetBundleManager this never creates the manager, so it gives null before startup
    // and after cleanup.
    return s_Manager;
}

// Dependency names as the caller or a bundle holds them: shared strings or engine strings.
struct AssetBundleManager::DependencyNames
{
    // At most one of the two pointers is set, and with neither count is 0, so At is never reached.
    // This is a view that owns nothing: the list it came from must outlive it and stay unchanged.
    const SharedString* shared = nullptr;
    const core::string* strings = nullptr;
    size_t count = 0;

    const char* At(size_t i) const { return shared != nullptr ? shared[i].c_str() : strings[i].c_str(); }

    static DependencyNames Of(const std::vector<SharedString>* names)
    {
        DependencyNames result;
        if (names != nullptr && !names->empty())
        {
            result.shared = names->data();
            result.count = names->size();
        }
        return result;
    }
    static DependencyNames Of(const std::vector<core::string>& names)
    {
        DependencyNames result;
        if (!names.empty())
        {
            result.strings = names.data();
            result.count = names.size();
        }
        return result;
    }
};

struct AssetBundleManager::StackEntry
{
    // An object still to be expanded, with the bundle and dependency names in whose context it was
    // listed, since its own preloads are searched for there.
    InstanceID id;
    AssetBundle* bundle;
    DependencyNames names;
};

AssetBundleManager::AssetBundleManager() {}

AssetBundleManager::~AssetBundleManager() {}

// [SECTION] Registration
size_t AssetBundleManager::LowerBoundOfName(const char* name) const
{
    // Finds the first entry not less than name in strcmp order, which is case-sensitive. With "a",
    // "c", "e" and the name "d", middle 1 moves low to 2, middle 2 moves high to 2, and 2 is
    // returned: the place to insert "d". The result may equal the size, so callers test it before
    // indexing.
    size_t low = 0, high = m_Names.size();
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (strcmp(m_Names[middle].name.c_str(), name) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void AssetBundleManager::RegisterAssetBundle(AssetBundle& bundle)
{
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    m_Registered.insert(&bundle);
    if (!bundle.m_IsStreamedSceneAssetBundle)
    {
        const char* name = bundle.m_AssetBundleName.c_str();
        const size_t at = LowerBoundOfName(name);
        // For equal names the newest bundle takes over the entry, while the older one stays in
        // m_Registered but is no longer found by name. Inserting at the lower bound keeps m_Names
        // sorted, which the binary search relies on.
        if (at < m_Names.size() && strcmp(m_Names[at].name.c_str(), name) == 0)
            m_Names[at].bundle = &bundle;
        else
            m_Names.insert(m_Names.begin() + (ptrdiff_t)at, NameEntry{bundle.m_AssetBundleName, &bundle});
        return;
    }
    for (const AssetBundle::AssetMap::value_type& entry : bundle.m_Container)
    {
        // Scenes work the other way round from names: emplace leaves an existing key alone, so the
        // first bundle keeps the path and a later one only causes a warning. The short name also
        // stays with its first owner, for example when "Assets/A/Level.morva" and
        // "Assets/B/Level.morva" both shorten to "Level".
        const auto inserted = m_ScenePaths.emplace(entry.first, &bundle);
        if (inserted.second)
        {
            m_SceneNames.emplace(SceneNameOf(entry.first), &bundle);
            continue;
        }
        if (inserted.first->second == &bundle)
            continue;  // sub-entries of one scene share its key
        const core::string message =
            Format("Scene '%s' from AssetBundle '%s' is already registered with another AssetBundle '%s'.",
                   entry.first.c_str(), bundle.m_AssetBundleName.c_str(),
                   inserted.first->second->m_AssetBundleName.c_str());
        WarningString(message.c_str());
    }
}

void AssetBundleManager::UnregisterAssetBundle(AssetBundle& bundle)
{
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    m_Registered.erase(&bundle);
    if (!bundle.m_IsStreamedSceneAssetBundle)
    {
        // Only this bundle's own entry goes: a newer bundle of the same name keeps it.
        const char* name = bundle.m_AssetBundleName.c_str();
        const size_t at = LowerBoundOfName(name);
        if (at < m_Names.size() && strcmp(m_Names[at].name.c_str(), name) == 0 && m_Names[at].bundle == &bundle)
            m_Names.erase(m_Names.begin() + (ptrdiff_t)at);
        return;
    }
    // The keys are rebuilt from the container, so it must still hold what it held at registration.
    // An entry goes only if it points to this bundle, because a path or short name may belong to
    // one registered earlier.
    for (const AssetBundle::AssetMap::value_type& entry : bundle.m_Container)
    {
        const auto path = m_ScenePaths.find(entry.first);
        if (path != m_ScenePaths.end() && path->second == &bundle)
            m_ScenePaths.erase(path);
        const auto name = m_SceneNames.find(SceneNameOf(entry.first));
        if (name != m_SceneNames.end() && name->second == &bundle)
            m_SceneNames.erase(name);
    }
}

AssetBundle* AssetBundleManager::FindAssetBundleByName(const char* name) const
{
    // Takes no lock itself: the caller must hold m_Lock, as FindHolder does through its
    // ReadLockScope.
    const size_t at = LowerBoundOfName(name);
    if (at < m_Names.size() && strcmp(m_Names[at].name.c_str(), name) == 0)
        return m_Names[at].bundle;
    return nullptr;
}

bool AssetBundleManager::IsRegistered(const AssetBundle* bundle) const
{
    // The pointer is only looked up, never followed.
    return bundle != nullptr && m_Registered.count(bundle) != 0;
}

// [SECTION] Asset requests
void AssetBundleManager::AddPendingRequest(AssetBundleLoadAssetOperation* request)
{
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    // The request is kept as a plain pointer and is called by GetPendingRequestObjects, so it has
    // to be removed before it is destroyed.
    m_PendingRequests.insert(request);
}

void AssetBundleManager::RemovePendingRequest(AssetBundleLoadAssetOperation* request)
{
    ReadWriteLock::AutoWriteLock lock(m_Lock);
    m_PendingRequests.erase(request);
}

void AssetBundleManager::GetPendingRequestObjects(dynamic_array<InstanceID>& out)
{
    ReadWriteLock::AutoReadLock lock(m_Lock);
    if (m_PendingRequests.empty())
        return;
    // The set drops duplicates, since several requests can name the same object.
    std::set<InstanceID> ids;
    for (AssetBundleLoadAssetOperation* request : m_PendingRequests)
    {
        if (!request->IsDone())
            continue;
        ids.insert(request->GetPendingPreloads().begin(), request->GetPendingPreloads().end());
        ids.insert(request->GetLoadedPreloads().begin(), request->GetLoadedPreloads().end());
    }
    for (InstanceID id : ids)
        out.push_back(id);
}

// [SECTION] Closures
AssetBundle* AssetBundleManager::FindHolder(InstanceID id, AssetBundle* bundle, const DependencyNames& names,
                                            dynamic_array<InstanceID>& slice, bool lockHeld)
{
    // The bundle that listed the object is asked first, then its dependencies in list order, and
    // the first with a preload slice wins. A dependency name that is not registered is passed over
    // without an error.
    if (bundle != nullptr)
    {
        ReadLockScope lock(m_Lock, lockHeld);
        if (bundle->GetPreloadSlice(id, slice))
            return bundle;
    }
    for (size_t i = 0; i < names.count; ++i)
    {
        ReadLockScope lock(m_Lock, lockHeld);
        AssetBundle* named = FindAssetBundleByName(names.At(i));
        if (named != nullptr && named->GetPreloadSlice(id, slice))
            return named;
    }
    return nullptr;
}

void AssetBundleManager::CollectClosure(AssetBundle* bundle, const DependencyNames& names,
                                        dynamic_array<InstanceID>& ids, bool lockHeld)
{
    // Grows ids into the set of everything reachable through preload slices. An ID enters visited
    // once, so bundles that refer to each other can't loop. For example, if 5 lists 6 and 7 and 6
    // is already loaded, the result is 5, 6, 7, but only 7 is searched further.
    std::set<InstanceID> visited;
    std::vector<StackEntry> stack;
    for (InstanceID id : ids)
    {
        if (!visited.insert(id).second)
            continue;
        if (!IsBundleLoaded(id))
            stack.push_back(StackEntry{id, bundle, names});
    }
    dynamic_array<InstanceID> slice(kMemTempAlloc);
    while (!stack.empty())
    {
        const StackEntry top = stack.back();
        stack.pop_back();
        slice.clear();
        AssetBundle* holder = FindHolder(top.id, top.bundle, top.names, slice, lockHeld);
        // An object that no searched bundle holds stays in the result, as it is already in
        // visited; it just adds nothing more.
        if (holder == nullptr)
            continue;
        // The holder stays registered while the read lock is held; its dependency list is
        // only read while the closure runs.
        const DependencyNames holderNames = DependencyNames::Of(&holder->m_Dependencies);
        for (InstanceID id : slice)
        {
            if (!visited.insert(id).second)
                continue;
            // The holder's own dependency names go with the new entry, so a chain can reach
            // bundles the original caller never listed.
            if (!IsBundleLoaded(id))
                stack.push_back(StackEntry{id, holder, holderNames});
        }
    }
    // The set hands the IDs back in ascending order, not in the order they were found, so a caller
    // that needs load order must sort afterwards.
    ids.clear();
    ids.reserve(visited.size());
    for (InstanceID id : visited)
        ids.push_back(id);
}

void AssetBundleManager::CollectPreloadClosure(AssetBundle* bundle, const std::vector<SharedString>* dependencies,
                                               dynamic_array<InstanceID>& ids, bool lockHeld)
{
    // A null or empty list limits the first search to bundle itself; the dependencies of a holder
    // found there are still followed.
    CollectClosure(bundle, DependencyNames::Of(dependencies), ids, lockHeld);
}

void AssetBundleManager::CollectPreloadClosure(AssetBundle* bundle, const std::vector<core::string>& dependencies,
                                               dynamic_array<InstanceID>& ids, bool lockHeld)
{
    CollectClosure(bundle, DependencyNames::Of(dependencies), ids, lockHeld);
}

void AssetBundleManager::SortByLoadOrder(dynamic_array<InstanceID>& ids, bool scriptsOnly)
{
    if (ids.empty())
        return;
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    dynamic_array<SerializedObjectKey> keys(kMemTempAlloc);
    // Without a persistent manager both arrays stay empty. Every type then counts as unknown and
    // every key as default, so the order is kept, or the list ends up empty when scriptsOnly is
    // set.
    if (PersistentManager* manager = GetPersistentManager())
        manager->GetClassesAndKeysOfInstanceIDs(ids, types, keys);

    struct Item
    {
        int group;
        SerializedObjectKey key;
        InstanceID id;
    };
    const TypeRecord* script = ::TypeOf<ManagedScript>();
    std::vector<Item> items;
    items.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const TypeRecord* type = i < types.size() ? types[i] : nullptr;
        const bool isScript = type != nullptr && type == script;
        if (scriptsOnly && !isScript)
            continue;
        const SerializedObjectKey key = i < keys.size() ? keys[i] : SerializedObjectKey();
        items.push_back(Item{isScript ? -1 : 0, key, ids[i]});
    }
    // Scripts come first, then the stored key decides, and equal keys keep their input order. A
    // non-script with key 2, a script with key 3 and a non-script with key 1 come out as 3, 1, 2.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.group != b.group)
            return a.group < b.group;
        return a.key < b.key;
    });
    ids.clear();
    for (const Item& item : items)
        ids.push_back(item.id);
}

void AssetBundleManager::CollectPreloadDependencies(const std::vector<core::string>& dependencies,
                                                    dynamic_array<InstanceID>& preload)
{
    // There is no starting bundle, so the objects are searched for only in the named dependencies
    // at first. The false makes the closure take the read lock itself.
    CollectPreloadClosure(nullptr, dependencies, preload, false);
    SortByLoadOrder(preload, false);
}

// [SECTION] Scenes
bool AssetBundleManager::FindSceneBundlePaths(const core::string& nameOrPath, core::string& scenePath,
                                              core::string& sceneFilePath)
{
    core::string mountPoint;
    {
        // The lock covers all use of the bundle pointer; only the copied mount point is needed
        // after it is released.
        ReadWriteLock::AutoReadLock lock(m_Lock);
        AssetBundle* bundle = nullptr;
        if (strchr(nameOrPath.c_str(), '/') == nullptr)
        {
            const auto found = m_SceneNames.find(nameOrPath);
            if (found == m_SceneNames.end())
                return false;
            bundle = found->second;
            bool matched = false;
            // The name table gives only the bundle, so its container is scanned for the full path.
            // scenePath is written before the archive test below and may have changed even when
            // false is returned.
            for (const AssetBundle::AssetMap::value_type& entry : bundle->m_Container)
            {
                if (StrICmp(SceneNameOf(entry.first).c_str(), nameOrPath.c_str()) == 0)
                {
                    scenePath = entry.first;
                    matched = true;
                    break;
                }
            }
            if (!matched)
                return false;
        }
        else
        {
            static const char kExtension[] = ".morva";
            // "Assets/Maps/Level1.morva" is looked up as it stands, while a shorter form such as
            // "Maps/Level1" goes through GetScenePathFromName first.
            const bool full = BeginsWithCaseInsensitive(nameOrPath.c_str(), "Assets/") &&
                              EndsWithCaseInsensitive(nameOrPath.c_str(), nameOrPath.size(), kExtension,
                                                      sizeof(kExtension) - 1);
            const core::string path = full ? nameOrPath : GetScenePathFromName(nameOrPath);
            const auto found = m_ScenePaths.find(path);
            if (found == m_ScenePaths.end())
                return false;
            bundle = found->second;
            scenePath = found->first;
        }
        // The mount point depends on the archive's nodes, so a bundle without an archive or with
        // an empty directory can't provide a scene file.
        ArchiveStorageReader* archive = bundle->GetArchive();
        if (archive == nullptr || !archive->IsDirectoryKnown() || archive->GetNodes().empty())
            return false;
        mountPoint = bundle->GetMountPoint();
    }
    // Both "Level1" and "Assets/Maps/Level1.morva" give the member "BuildPlayer-Level1" below the
    // mount point. The letter case comes from the caller's text, not from the registered path.
    const core::string member = core::string("BuildPlayer-") + SceneNameOf(nameOrPath).c_str();
    sceneFilePath = mountPoint + member.c_str();
    return true;
}

AssetBundle* AssetBundleManager::FindBundleOfScenePath(const core::string& scenePath)
{
    // Expects the path as it was registered, with none of the completion FindSceneBundlePaths
    // does. The lock ends with the lookup and does not keep the returned bundle alive.
    ReadWriteLock::AutoReadLock lock(m_Lock);
    const auto found = m_ScenePaths.find(scenePath);
    return found != m_ScenePaths.end() ? found->second : nullptr;
}

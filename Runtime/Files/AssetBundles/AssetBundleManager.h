#pragma once
// [SECTION] AssetBundleManager: the registry of loaded asset bundles.
// Finds a bundle by its build name (to follow m_Dependencies) and by the scenes it holds,
// knows the live asset requests, and computes which objects a set of assets needs loaded,
// across bundles, and in which order. The collection of unused assets keeps what finished
// requests loaded (GetPendingRequestObjects) until their scripts read them.
//
// One process instance (GetAssetBundleManager), made by the registrar (order 1) in the
// manager label and destroyed at shut-down.
//
// Locking: one ReadWriteLock (not recursive). Registration and unregistration change under the write lock on the main thread; closures (main thread and the
// preload thread), and scene lookups read under the read
// lock. The object-table lock and the persistent manager's lock are taken inside this
// lock, never the other way round. Functions with a lockHeld flag skip taking the read
// lock when the caller holds it.
//
//   AssetBundleManager& m = GetAssetBundleManager();
//   m.RegisterAssetBundle(*bundle);                      // after a successful load
//   dynamic_array<InstanceID> ids = ...;                 // assets to load
//   m.CollectPreloadClosure(bundle, &bundle->m_Dependencies, ids, false);
//   m.SortByLoadOrder(ids, false);                       // scripts first, then file order

#include <map>
#include <unordered_set>
#include <vector>

#include "Runtime/Core/Threads/ReadWriteLock.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/BaseObjects/SharedString.h"

class AssetBundle;
class AssetBundleLoadAssetOperation;

class AssetBundleManager
{
public:
    AssetBundleManager();
    ~AssetBundleManager();
    AssetBundleManager(const AssetBundleManager&) = delete;
    AssetBundleManager& operator=(const AssetBundleManager&) = delete;

    // [SECTION] Registration (main thread, write lock)
    // A non-scene bundle takes its build name (the newest wins); a scene bundle enters its
    // container keys as scene paths and, when new, their file names without extension as
    // scene names. A path already registered keeps its bundle and logs a warning.
    void RegisterAssetBundle(AssetBundle& bundle);
    // Removes the name and scene entries that point at this bundle (an entry another
    // bundle has taken over stays).
    void UnregisterAssetBundle(AssetBundle& bundle);
    // The bundle registered under the name, or null. The caller holds the read lock.
    AssetBundle* FindAssetBundleByName(const char* name) const;
    // Whether the bundle is registered (under a name or not). The caller holds the read
    // lock: a registered bundle is not deleted while it is held.
    bool IsRegistered(const AssetBundle* bundle) const;
    ReadWriteLock& GetLock() { return m_Lock; }

    // [SECTION] Asset requests (write lock), from construction to destruction
    void AddPendingRequest(AssetBundleLoadAssetOperation* request);
    void RemovePendingRequest(AssetBundleLoadAssetOperation* request);
    // Appends, ascending and once each, the pending and loaded preload IDs of every live
    // request that is done.
    void GetPendingRequestObjects(dynamic_array<InstanceID>& out);

    // [SECTION] Closures and order
    // Replaces ids by every ID reached from them through the preload slices of bundle (or
    // none) and the bundles named in dependencies, transitively through each found
    // bundle's own dependencies; objects already loaded are included but not followed.
    // Ascending.
    void CollectPreloadClosure(AssetBundle* bundle, const std::vector<SharedString>* dependencies,
                               dynamic_array<InstanceID>& ids, bool lockHeld);
    void CollectPreloadClosure(AssetBundle* bundle, const std::vector<core::string>& dependencies,
                               dynamic_array<InstanceID>& ids, bool lockHeld);
    // Sorts ids by (ManagedScript first, serialized file index, local ID); with
    // scriptsOnly only the ManagedScript objects stay. IDs the persistent manager does not
    // know sort as file -1, local ID 0.
    void SortByLoadOrder(dynamic_array<InstanceID>& ids, bool scriptsOnly);
    // A scene's preload list extended through the named bundles (no starting bundle), in
    // load order.
    void CollectPreloadDependencies(const std::vector<core::string>& dependencies, dynamic_array<InstanceID>& preload);

    // [SECTION] Scenes
    // A loaded scene bundle holding the scene (a file name, or a path with '/'): the
    // scene's path as registered and the path of its serialized file in the mounted
    // archive ("BuildPlayer-" + the scene's file name without extension).
    bool FindSceneBundlePaths(const core::string& nameOrPath, core::string& scenePath, core::string& sceneFilePath);
    // The bundle that registered the scene path, or null (tests and diagnostics).
    AssetBundle* FindBundleOfScenePath(const core::string& scenePath);

private:
    struct NameEntry
    {
        SharedString name;
        AssetBundle* bundle;
    };
    struct DependencyNames;
    struct StackEntry;

    size_t LowerBoundOfName(const char* name) const;
    AssetBundle* FindHolder(InstanceID id, AssetBundle* bundle, const DependencyNames& names,
                            dynamic_array<InstanceID>& slice, bool lockHeld);
    void CollectClosure(AssetBundle* bundle, const DependencyNames& names, dynamic_array<InstanceID>& ids,
                        bool lockHeld);

    ReadWriteLock m_Lock;
    std::vector<NameEntry> m_Names;  // sorted by the names' bytes
    std::map<core::string, AssetBundle*> m_ScenePaths;
    std::map<core::string, AssetBundle*> m_SceneNames;
    // Every registered bundle, also one whose name a newer bundle took over.
    std::unordered_set<const AssetBundle*> m_Registered;
    std::unordered_set<AssetBundleLoadAssetOperation*> m_PendingRequests;
};

AssetBundleManager& GetAssetBundleManager();
// Null before the registrar made it and after shut-down.
AssetBundleManager* GetAssetBundleManagerPtr();

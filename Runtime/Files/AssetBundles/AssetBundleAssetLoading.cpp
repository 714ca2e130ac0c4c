/*
 * Turns a name and a managed class into loaded objects of a bundle, at once on the calling thread
 * or through a queued request. Both ways share one choice step, which tests the stored types and
 * splits the preload slices into pending and loaded ones. The pending IDs are then widened through
 * the dependency bundles, sorted and loaded. A last pass resolves the chosen assets and tests the
 * class each object really has, so a provisional choice can still drop out there. The request does
 * its widening later, in Perform, under the manager's read lock.
 */
#include "Runtime/Files/AssetBundles/AssetBundleAssetLoading.h"

#include <algorithm>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleManager.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/BaseObjects/TypeRecord.h"
#include "Runtime/Objects/Scenes/PreloadManager.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"

namespace
{
    bool IsLoaded(InstanceID id)
    {
        // The lock covers the lookup only, so the answer is a snapshot and no pointer leaves this
        // function.
        ObjectTableAutoLock lock;
        return Object::IDToPointer(id) != nullptr;
    }

    // The managed class of a type, or of its nearest base that has one.
    ScriptingClassPtr ManagedClassOfType(const TypeRecord* type)
    {
        const ScriptingHooks& hooks = GetScriptingHooks();
        for (; type != nullptr; type = type->base)
        {
            if (ScriptingClassPtr klass = hooks.ClassForTypeRecord(type))
                return klass;
        }
        return nullptr;
    }

    // std::unique drops equal neighbours only, hence the sort first: 7, 3, 7 becomes 3, 7.
    void SortUnique(dynamic_array<InstanceID>& ids)
    {
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }

    void LoadEach(const dynamic_array<InstanceID>& ids)
    {
        // Get is called for its effect of loading the object. An ID that gives null is passed over
        // here and dropped later by ResolveFitting.
        for (InstanceID id : ids)
            PPtr<Object>::FromInstanceID(id).Get();
    }

    // The preloads of the chosen assets expanded through the bundle's dependencies, in
    // load order (scriptsOnly: the ManagedScript objects alone).
    void ExpandedPreloads(AssetBundle& bundle, const dynamic_array<InstanceID>& preloads, bool scriptsOnly,
                          dynamic_array<InstanceID>& out)
    {
        // Overwrites out, so a caller can reuse one array for the scripts and then for the full
        // list.
        out = preloads;
        AssetBundleManager& manager = GetAssetBundleManager();
        manager.CollectPreloadClosure(&bundle, &bundle.m_Dependencies, out, false);
        manager.SortByLoadOrder(out, scriptsOnly);
    }

    // Resolves the chosen assets and keeps those scripts see as type (firstOnly: one).
    void ResolveFitting(const dynamic_array<InstanceID>& assets, ScriptingClassPtr type, bool firstOnly,
                        dynamic_array<Object*>& out)
    {
        // Appends to out without clearing it. With firstOnly the search ends at the first object
        // that fits, not at the first asset: ones that are null or of another class are skipped.
        const ScriptingHooks& hooks = GetScriptingHooks();
        for (InstanceID id : assets)
        {
            Object* object = PPtr<Object>::FromInstanceID(id).Get();
            if (object == nullptr)
                continue;
            ScriptingClassPtr klass = GetManagedClassOfObject(*object);
            if (klass == nullptr || !hooks.ClassIsSubclassOf(klass, type))
                continue;
            out.push_back(object);
            if (firstOnly)
                return;
        }
    }
}

AssetBundleAssetChoice::AssetBundleAssetChoice()
    : assets(kMemDynamicArray)
    , pendingPreloads(kMemDynamicArray)
    , loadedPreloads(kMemDynamicArray)
{
}

ScriptingClassPtr GetManagedClassOfObject(Object& object)
{
    // All behaviours share native types, so the type record can't tell their scripts apart; the
    // instance itself has to be asked.
    if (object.GetTypeRecord() != nullptr && object.GetTypeRecord()->IsDerivedFrom(::TypeOf<ManagedBehaviour>()))
        return GetScriptingHooks().BehaviourGetScriptClass(&object);
    return ManagedClassOfType(object.GetTypeRecord());
}

void ChooseAssetBundleAssets(const AssetBundle& bundle, const char* name, ScriptingClassPtr type, bool firstOnly,
                             AssetBundleAssetChoice& choice)
{
    AssetBundle::AssetInfoList range(kMemTempAlloc);
    if (name == nullptr || name[0] == 0)
        bundle.GetAllAssets(range);
    else
        bundle.GetAssetsForName(name, range);

    const ScriptingHooks& hooks = GetScriptingHooks();
    const TypeRecord* behaviourType = ::TypeOf<ManagedBehaviour>();
    for (const AssetInfo* info : range)
    {
        const InstanceID asset = info->asset.GetInstanceID();
        const TypeRecord* stored = bundle.GetStoredType(asset);
        // An asset of unknown type, or of a type that has no factory to create it, is never
        // chosen.
        if (stored == nullptr || stored->factory == nullptr)
            continue;
        const bool byClass = type != nullptr && hooks.ClassIsSubclassOf(ManagedClassOfType(stored), type);
        // A behaviour's script is known only once it is loaded: taken now, tested then.
        const bool provisional = !byClass && stored->IsDerivedFrom(behaviourType);
        if (!byClass && !provisional)
            continue;
        // The result of GetPreloadSlice is not needed: an asset without a slice is still chosen
        // and adds no preloads.
        choice.assets.push_back(asset);
        bundle.GetPreloadSlice(asset, IsLoaded(asset) ? choice.loadedPreloads : choice.pendingPreloads);
        // Only a fit by class may stop the search. With entries behaviour A, texture B, texture C
        // and a texture class, A is taken provisionally, B ends the loop and C is not looked at;
        // ResolveFitting later drops A.
        if (firstOnly && byClass)
            break;
    }
    SortUnique(choice.pendingPreloads);
}

// [SECTION] Synchronous loads
void LoadAssetWithSubAssetsFromBundle(AssetBundle& bundle, const char* name, ScriptingClassPtr type,
                                      dynamic_array<Object*>& out)
{
    AssetBundleAssetChoice choice;
    ChooseAssetBundleAssets(bundle, name, type, false, choice);

    // Scripts first, so that behaviours find them; then the assets; then what they need,
    // in file order.
    dynamic_array<InstanceID> preloads(kMemTempAlloc);
    // The scripts-only list lacks the other objects, so the full one is built again from
    // pendingPreloads below.
    ExpandedPreloads(bundle, choice.pendingPreloads, true, preloads);
    LoadEach(preloads);
    LoadEach(choice.assets);
    ExpandedPreloads(bundle, choice.pendingPreloads, false, preloads);
    LoadEach(preloads);

    ResolveFitting(choice.assets, type, false, out);
}

Object* LoadAssetFromBundle(AssetBundle& bundle, const char* name, ScriptingClassPtr type)
{
    dynamic_array<Object*> loaded(kMemTempAlloc);
    // Loads everything that fits the name, then returns the first in container order.
    LoadAssetWithSubAssetsFromBundle(bundle, name, type, loaded);
    return loaded.empty() ? nullptr : loaded[0];
}

// [SECTION] AssetBundleLoadAssetOperation
AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation(AssetBundle& bundle, const char* name,
                                                             ScriptingClassPtr type)
    : m_Bundle(bundle.GetInstanceID())
    , m_BundleName(bundle.m_AssetBundleName)
    , m_Name(name != nullptr ? name : "", kMemString)
    , m_Type(type)
{
    // Paired with RemovePendingRequest in the destructor.
    GetAssetBundleManager().AddPendingRequest(this);
}

AssetBundleLoadAssetOperation* AssetBundleLoadAssetOperation::Create(AssetBundle& bundle, const char* name,
                                                                     ScriptingClassPtr type, bool all)
{
    AssetBundleLoadAssetOperation* request = new AssetBundleLoadAssetOperation(bundle, name, type);
    // Uses the stored name, in which null has already become an empty string, meaning the whole
    // bundle.
    ChooseAssetBundleAssets(bundle, request->m_Name.c_str(), type, !all, request->m_Choice);
    if (request->m_Choice.pendingPreloads.empty())
        request->CompleteImmediately();
    else
        GetPreloadManager().Enqueue(request);
    return request;
}

AssetBundleLoadAssetOperation::~AssetBundleLoadAssetOperation()
{
    // The manager may be gone before the last request is; then there is no list to leave.
    if (AssetBundleManager* manager = GetAssetBundleManagerPtr())
        manager->RemovePendingRequest(this);
}

void AssetBundleLoadAssetOperation::Perform()
{
    AssetBundleManager& manager = GetAssetBundleManager();
    {
        // The manager's lock is taken first and the object table's inside it, for the lookup
        // alone. Keep this order in new code that needs both.
        ReadWriteLock::AutoReadLock lock(manager.GetLock());
        AssetBundle* bundle = nullptr;
        {
            ObjectTableAutoLock tableLock;
            Object* object = Object::IDToPointer(m_Bundle);
            bundle = object != nullptr && object->Is<AssetBundle>() ? static_cast<AssetBundle*>(object) : nullptr;
        }
        // Unloading unregisters first, and cannot while this lock is held. A gone bundle's
        // files are gone too: nothing is left to load.
        if (bundle == nullptr || !manager.IsRegistered(bundle))
        {
            WarningString("Asset bundle was already unloaded.");
            SetProgress(1.0f);
            return;
        }
        // Both lists are widened in place, but only the pending one is loaded; the other is kept
        // for GetLoadedPreloads.
        manager.CollectPreloadClosure(bundle, &bundle->m_Dependencies, m_Choice.pendingPreloads, true);
        manager.SortByLoadOrder(m_Choice.pendingPreloads, false);
        manager.CollectPreloadClosure(bundle, &bundle->m_Dependencies, m_Choice.loadedPreloads, true);
        manager.SortByLoadOrder(m_Choice.loadedPreloads, false);
    }
    // From here on the manager's lock is free again, so the long load itself does not hold it.
    GetInstanceIDs() = m_Choice.pendingPreloads;
    LoadOperation::Perform();
}

core::string AssetBundleLoadAssetOperation::GetDescription()
{
    return Format("Loading '%s' from AssetBundle '%s'", m_Name.c_str(), m_BundleName.c_str());
}

void AssetBundleLoadAssetOperation::GetResult(bool firstOnly, dynamic_array<Object*>& out)
{
    // CompleteAll works on the whole preload queue, not on this request alone, so an early call
    // can take as long as everything queued.
    if (!IsDone())
        GetPreloadManager().CompleteAll();
    ResolveFitting(m_Choice.assets, m_Type, firstOnly, out);
}

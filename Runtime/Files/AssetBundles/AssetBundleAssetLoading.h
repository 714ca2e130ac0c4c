#pragma once
// [SECTION] Loading assets from a loaded bundle by name and managed type.
// Every load finds the container entries (an empty name: every entry), chooses the assets
// whose type fits, gathers the objects they need through the preload slices of the bundle
// and of its dependency bundles (AssetBundleManager), loads those in load order and then the
// assets. An asset stored as a ManagedBehaviour fits provisionally: its script's class is
// tested once it is loaded.
//
//   Object* logo = LoadAssetFromBundle(*bundle, "Logo", textureClass);
//   AssetBundleLoadAssetOperation* request = AssetBundleLoadAssetOperation::Create(*bundle, "Logo", klass, false);
//   ... request->IsDone(); request->GetResult(true, objects);   // waits when not done
//   request->Release();
//
// Main thread, except the request's Perform (the preload thread). A request keeps only the
// bundle's instance ID: the bundle may be unloaded while it is pending.

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/SharedString.h"
#include "Runtime/Objects/Scenes/LoadOperation.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AssetBundle;
class Object;

// The chosen assets (container order) and the preload objects they need: those of assets
// not loaded yet (ascending, once each) and those of assets already loaded.
struct AssetBundleAssetChoice
{
    AssetBundleAssetChoice();
    dynamic_array<InstanceID> assets;
    dynamic_array<InstanceID> pendingPreloads;
    dynamic_array<InstanceID> loadedPreloads;
};

// Chooses among the entries of the name (every entry for an empty name) those whose stored
// type's managed class is type or derives from it, and ManagedBehaviour assets. firstOnly
// stops at the first entry that fitted by class.
void ChooseAssetBundleAssets(const AssetBundle& bundle, const char* name, ScriptingClassPtr type, bool firstOnly,
                             AssetBundleAssetChoice& choice);

// The class a loaded object is seen as by scripts: a ManagedBehaviour's script class, else
// the managed class of its type or of its nearest base that has one. Null when none.
ScriptingClassPtr GetManagedClassOfObject(Object& object);

// The first chosen asset that loads and whose class derives from type, or null.
Object* LoadAssetFromBundle(AssetBundle& bundle, const char* name, ScriptingClassPtr type);
// Every chosen asset that loads and fits, in container order (empty name: the whole bundle).
void LoadAssetWithSubAssetsFromBundle(AssetBundle& bundle, const char* name, ScriptingClassPtr type,
                                      dynamic_array<Object*>& out);

// [SECTION] AssetBundleLoadAssetOperation: the asynchronous load of a bundle's assets.
// Entered in the bundle manager's pending requests for its whole life. Queued in the
// preload manager when some preload object is not loaded yet, otherwise done at once.
class AssetBundleLoadAssetOperation : public LoadOperation
{
public:
    // A new request (one reference, the caller's). With all false only the first fitting
    // asset is chosen.
    static AssetBundleLoadAssetOperation* Create(AssetBundle& bundle, const char* name, ScriptingClassPtr type,
                                                 bool all);
    ~AssetBundleLoadAssetOperation() override;

    // Preload thread: expands both preload lists through the dependency bundles, then loads
    // the pending ones.
    void Perform() override;
    core::string GetDescription() override;

    // Waits for the preload manager when not done; then appends the chosen assets that load
    // and fit the type (firstOnly: at most one).
    void GetResult(bool firstOnly, dynamic_array<Object*>& out);

    InstanceID GetBundleInstanceID() const { return m_Bundle; }
    const dynamic_array<InstanceID>& GetAssets() const { return m_Choice.assets; }
    const dynamic_array<InstanceID>& GetPendingPreloads() const { return m_Choice.pendingPreloads; }
    const dynamic_array<InstanceID>& GetLoadedPreloads() const { return m_Choice.loadedPreloads; }

private:
    AssetBundleLoadAssetOperation(AssetBundle& bundle, const char* name, ScriptingClassPtr type);

    InstanceID m_Bundle;
    SharedString m_BundleName;
    core::string m_Name;
    ScriptingClassPtr m_Type;
    AssetBundleAssetChoice m_Choice;
};

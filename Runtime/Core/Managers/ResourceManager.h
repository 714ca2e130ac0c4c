#pragma once
// [SECTION] ResourceManager: the assets a build placed in its resource folders.
// Global game manager, class ID 147 (no serialization version), slot 12 of the
// game-manager table. A container from lower-case resource paths to objects (several
// objects may share a path, in file order), and for each object that has them the objects
// it depends on, so the loader can bring in an asset's scripts and other dependencies
// before handing the asset out. Read from the global managers at start-up, read-only
// afterwards. Main thread.
//
//   ResourceManager& resources = GetResourceManager();
//   ResourceManager::range found = resources.GetPathRange("textures/hero");
//   for (auto it = found.first; it != found.second; ++it)
//       resources.PreloadDependencies(it->second.GetInstanceID());

#include <utility>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    dynamic_array<PPtr<Object>> m_Dependencies{kMemResource};  // in stored order

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

class ResourceManager : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(ResourceManager, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 147 };
    // Keys compare byte-wise; equal keys keep their insertion order.
    typedef LabelledMultimap<core::string, PPtr<Object>, kMemResource> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> range;
    typedef LabelledVector<ResourceManager_Dependency, kMemResource> DependentAssets;

    ResourceManager(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode) {}

    // The unused-asset collection leaves the manager's references unfollowed.
    bool SkipsReferenceCollection() const override { return true; }

    // The entries whose key equals the path with ASCII capitals lowered.
    range GetPathRange(const core::string& path) const;
    // Loads the dependencies of one resource, depth first, in two passes: scripts only,
    // then everything. Dependencies that cannot be loaded are skipped.
    void PreloadDependencies(InstanceID instanceID) const;
    // A container entry, as a build writes it; the key is stored as given (lookups lower
    // theirs, so a build gives lower-case keys).
    void AddResource(const core::string& path, PPtr<Object> object);

    const Container& GetContainer() const { return m_Container; }
    // Sorted by the instance ID of m_Object.
    const DependentAssets& GetDependentAssets() const { return m_DependentAssets; }

protected:
    ~ResourceManager() override {}

private:
    // The entry of the object, or -1.
    int FindDependentAsset(InstanceID instanceID) const;
    void PreloadPass(InstanceID instanceID, bool scriptsOnly) const;
    void SortDependentAssets();

    DependentAssets m_DependentAssets;
    Container m_Container;
};

// Slot 12 of the game-manager table; the caller relies on it being loaded.
ResourceManager& GetResourceManager();
// Null while the manager is not loaded.
ResourceManager* GetResourceManagerIfExists();

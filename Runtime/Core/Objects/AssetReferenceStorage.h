#pragma once
// [SECTION] AssetReferenceStorage: reference counts that keep objects loaded.
// Subsystems that hand objects out without a scene holding them (the asset bundles) count
// their references here; every counted object is a root of the unloading of unused assets
// (UnloadUnusedAssets.h) until its count drops back to 0. One engine-wide instance, made by
// the registrar's initialisers and destroyed by its clean-ups; making it registers its root
// provider, destroying it removes the provider. Main thread.
//
//   AssetReferenceHandle hold(texture->GetInstanceID());   // counted while hold lives

#include <stddef.h>
#include <stdint.h>

typedef int32_t InstanceID;
class UnreferencedAssetCollector;

class AssetReferenceStorage
{
public:
    AssetReferenceStorage();
    ~AssetReferenceStorage();
    AssetReferenceStorage(const AssetReferenceStorage&) = delete;
    AssetReferenceStorage& operator=(const AssetReferenceStorage&) = delete;

    // One more reference. 0 names nothing and is ignored; -1 is no instance ID and refused
    // (logged).
    void AddReference(InstanceID instanceID);
    // One reference less; the entry goes when its count reaches 0. An ID without entry is
    // ignored.
    void ReleaseReference(InstanceID instanceID);
    // 0 for an ID without entry.
    int GetReferenceCount(InstanceID instanceID) const;
    // Distinct IDs held.
    size_t GetCount() const;

    // The root provider: marks every ID held.
    void MarkReferencedObjects(UnreferencedAssetCollector& collector) const;

private:
    struct Map;  // the dense hash map, kept out of this header
    Map* m_Map;
};

// The engine-wide instance (made on first use when the initialisers have not run yet).
AssetReferenceStorage& GetAssetReferenceStorage();

// Holds one reference for its lifetime; a handle of ID 0 holds nothing.
class AssetReferenceHandle
{
public:
    explicit AssetReferenceHandle(InstanceID instanceID);
    ~AssetReferenceHandle();
    AssetReferenceHandle(const AssetReferenceHandle&) = delete;
    AssetReferenceHandle& operator=(const AssetReferenceHandle&) = delete;

    InstanceID GetInstanceID() const { return m_InstanceID; }

private:
    InstanceID m_InstanceID;
};

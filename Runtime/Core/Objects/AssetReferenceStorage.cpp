/*
 * Counts references per instance ID in a hash map and reports each ID in it as a root when unused
 * assets are collected. A handle adds one reference when built and gives it back when destroyed,
 * both through the engine-wide storage. An entry exists only while its count is above 0, so
 * presence in the map alone decides what is marked.
 */
#include "Runtime/Core/Objects/AssetReferenceStorage.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/StaticHolder.h"
#include "Runtime/Core/Objects/InstanceIDDenseHashMap.h"
#include "Runtime/Core/Objects/UnloadUnusedAssets.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"

namespace
{
    // 0 never names an object and -1 is never assigned, so both can serve as keys of the map.
    enum : int32_t
    {
        kEmptyKey = 0,
        kDeletedKey = -1,
    };

    MORVA_STATIC_HOLDER(AssetReferenceStorage, s_AssetReferenceStorage, kMemAssetReference, 16, "AssetReferenceStorage", "");

    // Adapts the member function to the callback's plain signature; userData is the storage that
    // registered itself.
    void MarkStorageRoots(void* userData, UnreferencedAssetCollector& collector)
    {
        static_cast<const AssetReferenceStorage*>(userData)->MarkReferencedObjects(collector);
    }
}

struct AssetReferenceStorage::Map
{
    Map() : counts(kMemAssetReference)
    {
        // Both keys are reserved by the map itself, so they are set before any insertion, and the
        // methods below filter them out before touching it.
        counts.set_empty_key(kEmptyKey);
        counts.set_deleted_key(kDeletedKey);
    }

    InstanceIDDenseHashMap<int32_t> counts;
};

AssetReferenceStorage::AssetReferenceStorage() : m_Map(MORVA_NEW(Map, kMemAssetReference)())
{
    // The map already exists here, so the callback never sees a storage without one.
    GetEngineCallbacks().collectUnreferencedAssetRoots.Register(nullptr, MarkStorageRoots, this);
}

AssetReferenceStorage::~AssetReferenceStorage()
{
    // Has to precede the deletion, or a collection could still walk the deleted map. The function
    // and pointer match those registered.
    GetEngineCallbacks().collectUnreferencedAssetRoots.Unregister(MarkStorageRoots, this);
    MORVA_DELETE(m_Map, kMemAssetReference);
}

void AssetReferenceStorage::AddReference(InstanceID instanceID)
{
    if (instanceID == kEmptyKey)
        return;
    if (instanceID == kDeletedKey)
    {
        ErrorString("An asset reference was requested for instance ID -1, which names no object.");
        return;
    }
    // A first reference creates the entry, and the count relies on its value starting at 0.
    ++m_Map->counts[instanceID];
}

void AssetReferenceStorage::ReleaseReference(InstanceID instanceID)
{
    if (instanceID == kEmptyKey || instanceID == kDeletedKey)
        return;
    InstanceIDDenseHashMap<int32_t>::iterator it = m_Map->counts.find(instanceID);
    if (it == m_Map->counts.end())
        return;
    // Erasing at 0 is what stops the object from being marked; a count of 2 needs two releases.
    if (--it->second <= 0)
        m_Map->counts.erase(it);
}

int AssetReferenceStorage::GetReferenceCount(InstanceID instanceID) const
{
    if (instanceID == kEmptyKey || instanceID == kDeletedKey)
        return 0;
    InstanceIDDenseHashMap<int32_t>::const_iterator it = m_Map->counts.find(instanceID);
    return it == m_Map->counts.end() ? 0 : it->second;
}

size_t AssetReferenceStorage::GetCount() const
{
    return m_Map->counts.size();
}

void AssetReferenceStorage::MarkReferencedObjects(UnreferencedAssetCollector& collector) const
{
    for (const auto& entry : m_Map->counts)
        MarkInstanceID(entry.first, collector);
}

AssetReferenceStorage& GetAssetReferenceStorage()
{
    return *s_AssetReferenceStorage.Get();
}

AssetReferenceHandle::AssetReferenceHandle(InstanceID instanceID) : m_InstanceID(instanceID)
{
    // An ID of -1 goes through to AddReference and is logged there; the later release ignores it,
    // so such a handle holds nothing.
    if (m_InstanceID != kEmptyKey)
        GetAssetReferenceStorage().AddReference(m_InstanceID);
}

AssetReferenceHandle::~AssetReferenceHandle()
{
    if (m_InstanceID == kEmptyKey)
        return;
    // After the engine's clean-up there is nothing left to release from.
    if (AssetReferenceStorage* storage = s_AssetReferenceStorage.GetIfExists())
        storage->ReleaseReference(m_InstanceID);
}

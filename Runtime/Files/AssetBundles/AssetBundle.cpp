/*
 * Loads an asset bundle's table of contents and answers lookups by name and by instance ID.
 * Transfer moves the stored fields, then RebuildDerivedTables fills the name, asset and type
 * tables from m_Container, which the lookups read. The name and asset tables hold pointers into
 * m_Container, as do the lists handed to callers, so whatever changes the container must rebuild
 * before the next lookup.
 */
#include "Runtime/Files/AssetBundles/AssetBundle.h"

#include <string.h>

#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(AssetBundle, 142);

namespace
{
    // The stored form of version 1: assets without preload slices.
    typedef std::multimap<core::string, PPtr<Object>> LegacyAssetMap;

    AssetInfo LegacyInfo(const PPtr<Object>& asset)
    {
        AssetInfo info;
        info.asset = asset;
        return info;
    }

    core::string FileNameOf(const core::string& key)
    {
        return GetLastPathNameComponent(key);
    }
}

// Folds ASCII letters only; null becomes the empty key, and "UI\Icon.PNG" becomes "ui/icon.png".
// Stored keys are indexed as they come, so a query finds just those already in this form.
core::string ToAssetBundleKey(const char* name)
{
    core::string key(name != nullptr ? name : "");
    for (size_t i = 0; i < key.size(); ++i)
    {
        char c = key[i];
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        key[i] = c;
    }
    return key;
}

AssetBundle::AssetBundle(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode)
    , m_RuntimeCompatibility(1)
    , m_PreloadTable(label)
    , m_IsStreamedSceneAssetBundle(false)
    , m_Archive(nullptr)
    , m_DataFolderCached(false)
{
    SetHideFlags(61);
}

AssetBundle::~AssetBundle() {}

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    // The constructor's 1 must not survive reading data without this field: the version 1 path
    // returns early and leaves 0.
    if constexpr (TransferFunction::IsReading())
        m_RuntimeCompatibility = 0;
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        for (AssetMap::value_type& entry : m_Container)
            transfer.Transfer(entry.second.asset, "asset");
        transfer.Transfer(m_MainAsset.asset, "asset");
    }
    else
    {
        if constexpr (TransferFunction::IsConvertingRead())
        {
            if (transfer.IsStoredVersion(1))
            {
                // Version 1 data is read into its old shapes and converted. This branch returns
                // before the common rebuild, so it does its own.
                LegacyAssetMap container;
                PPtr<Object> mainAsset;
                transfer.Transfer(container, "m_Container");
                transfer.Transfer(mainAsset, "m_MainAsset");
                m_PreloadTable.clear();
                m_Container.clear();
                for (const LegacyAssetMap::value_type& entry : container)
                    m_Container.insert(AssetMap::value_type(entry.first, LegacyInfo(entry.second)));
                m_MainAsset = LegacyInfo(mainAsset);
                RebuildDerivedTables();
                return;
            }
        }
        // These calls follow the stored order, so moving one changes the format.
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
        transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
        transfer.Align();
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
        transfer.Align();
    }
    // Remapping can change the instance IDs that key two of the tables, so it rebuilds just as
    // reading does.
    if constexpr (!TransferFunction::IsTypeTreeTransfer())
        RebuildDerivedTables();
}

MORVA_IMPLEMENT_TRANSFERS(AssetBundle)

// [SECTION] Derived tables
void AssetBundle::RebuildDerivedTables()
{
    // Clearing comes before the early return below, so an emptied container leaves no pointers to
    // entries that are gone.
    m_ShortNames.clear();
    m_FileNames.clear();
    m_AssetInfoIndex.clear();
    m_StoredTypes.clear();

    dynamic_array<InstanceID> ids(kMemTempAlloc);
    ids.reserve(m_Container.size());
    for (const AssetMap::value_type& entry : m_Container)
    {
        const InstanceID id = entry.second.asset.GetInstanceID();
        ids.push_back(id);
        const core::string fileName = FileNameOf(entry.first);
        m_ShortNames.insert(std::make_pair(DeletePathNameExtension(fileName), &entry.second));
        m_FileNames.insert(std::make_pair(fileName, &entry.second));
        m_AssetInfoIndex.emplace(id, &entry.second);  // the first entry of an asset stays
    }
    if (ids.empty())
        return;
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    if (PersistentManager* manager = GetPersistentManager())
        manager->GetClassesOfInstanceIDs(ids, types);
    // Types pair with IDs by position. Without a manager, or with a shorter answer, the asset is
    // entered with null.
    for (size_t i = 0; i < ids.size(); ++i)
        m_StoredTypes.emplace(ids[i], i < types.size() ? types[i] : nullptr);
}

// [SECTION] Lookups
void AssetBundle::GetAssetsForName(const char* name, AssetInfoList& out) const
{
    const core::string key = ToAssetBundleKey(name);
    auto range = m_Container.equal_range(key);
    if (range.first != range.second)
    {
        for (auto it = range.first; it != range.second; ++it)
            out.push_back(&it->second);
        return;
    }
    // A name with a '/' counts as a full path and gets no fallback. Otherwise "icon" finds
    // "assets/ui/icon.png" by its short name; file names such as "icon.png" are tried only when no
    // short name matches.
    if (strchr(key.c_str(), '/') != nullptr)
        return;
    auto shortRange = m_ShortNames.equal_range(key);
    if (shortRange.first == shortRange.second)
        shortRange = m_FileNames.equal_range(key);
    for (auto it = shortRange.first; it != shortRange.second; ++it)
        out.push_back(it->second);
}

void AssetBundle::GetAllAssets(AssetInfoList& out) const
{
    for (const AssetMap::value_type& entry : m_Container)
        out.push_back(&entry.second);
}

bool AssetBundle::GetPreloadSlice(InstanceID asset, dynamic_array<InstanceID>& out) const
{
    const auto found = m_AssetInfoIndex.find(asset);
    // False means the asset is not in the bundle; a known asset with an empty slice answers true
    // and adds nothing.
    if (found == m_AssetInfoIndex.end())
        return false;
    const AssetInfo& info = *found->second;
    // Index 8 and size 5 give end 13, so a table of 10 yields entries 8 and 9; index -2 and size 5
    // give end 3 and yield 0, 1 and 2.
    const int64_t begin = info.preloadIndex;
    const int64_t end = begin + info.preloadSize;
    // A slice outside the table (damaged data) contributes what lies inside it.
    for (int64_t i = begin < 0 ? 0 : begin; i < end && i < (int64_t)m_PreloadTable.size(); ++i)
        out.push_back(m_PreloadTable[(size_t)i].GetInstanceID());
    return true;
}

const TypeRecord* AssetBundle::GetStoredType(InstanceID asset) const
{
    const auto found = m_StoredTypes.find(asset);
    return found != m_StoredTypes.end() ? found->second : nullptr;
}

// [SECTION] Ownership while loaded
ArchiveStorageReader* AssetBundle::TakeArchive()
{
    // The bundle forgets the reader, so a second call gives null and GetMountPoint then answers an
    // empty string; ask for the mount point first.
    ArchiveStorageReader* archive = m_Archive;
    m_Archive = nullptr;
    return archive;
}

void AssetBundle::SetDataFolder(const core::string& folder, bool cached)
{
    m_DataFolder = folder;
    m_DataFolderCached = cached;
}

void AssetBundle::ClearDataFolder()
{
    m_DataFolder.clear();
    m_DataFolderCached = false;
}

core::string AssetBundle::GetMountPoint() const
{
    if (m_Archive == nullptr)
        return core::string();
    return core::string(AssetBundleFileSystem::kPrefix) + m_Archive->GetNodePrefix().c_str();
}

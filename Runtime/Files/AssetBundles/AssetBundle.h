#pragma once
// [SECTION] AssetBundle (class 142): the table of contents of a loaded asset bundle.
// m_Container maps lower-case '/'-separated asset paths to AssetInfo (the asset and its
// slice of m_PreloadTable); several entries may share a key (an asset and its sub-assets),
// a new one going after the existing ones. After every transfer the derived tables are
// rebuilt: short names (last path component without extension), file names (with it), the
// first container entry of each asset, and the type each asset is stored under.
//
// While the bundle is loaded it owns the open archive and the folder that holds converted
// data; UnloadAssetBundleFiles (AssetBundleUnload.h) hands both back.
//
// Serialized form, version 3 (1 and 2 are read by the converting read):
//   m_Name, m_PreloadTable (vector of PPtr<Object>), m_Container (map of string to
//   AssetInfo), m_MainAsset (AssetInfo), m_RuntimeCompatibility (unsigned int),
//   m_AssetBundleName (string), m_Dependencies (vector of string),
//   m_IsStreamedSceneAssetBundle (bool, aligned).
// Every read first sets m_RuntimeCompatibility to 0, so data without it is incompatible.

#include <map>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/BaseObjects/SharedString.h"
#include "Runtime/Objects/Serialize/SerializeTraits.h"

class ArchiveStorageReader;

struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

// A container key is a string padded to 4 before its AssetInfo: the pair aligns after its
// key in every kind (the generic pair does not, its keys being mostly numbers). Declared
// here, beside the type, so that every file transferring a container sees them.
template<>
struct SerializeTraits<std::pair<core::string, AssetInfo>>
{
    typedef std::pair<core::string, AssetInfo> value_type;
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = true;
    static constexpr size_t kMinimumByteSize = 1;

    static const char* GetTypeString(const void* = nullptr) { return "pair"; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Align();
        transfer.Transfer(data.second, "second");
    }
};

template<>
struct SerializeMapElement<core::string, AssetInfo>
{
    core::string* first;
    AssetInfo* second;

    static constexpr bool kMightContainPPtr = true;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*first, "first");
        transfer.Align();
        transfer.Transfer(*second, "second");
    }
};

class AssetBundle : public NamedObject
{
    MORVA_OBJECT_CLASS(AssetBundle, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 142 };
    typedef std::multimap<core::string, AssetInfo> AssetMap;
    typedef dynamic_array<const AssetInfo*> AssetInfoList;

    AssetBundle(MemLabelIdentifier label, CreationMode mode);

    // The bundle's table of contents is not followed by the collection of unused assets.
    bool SkipsReferenceCollection() const override { return true; }

    // [SECTION] Lookups
    // The container entries for a name: '\' becomes '/', A-Z lower case; the entries of
    // that key, else (for a name without '/') those of the short-name table, else those of
    // the file-name table. Appended in read order.
    void GetAssetsForName(const char* name, AssetInfoList& out) const;
    // Every container entry, in key order.
    void GetAllAssets(AssetInfoList& out) const;
    // Appends the asset's preload slice (instance IDs in table order); false when no
    // entry names the asset.
    bool GetPreloadSlice(InstanceID asset, dynamic_array<InstanceID>& out) const;
    // The type the asset is stored under in its serialized file; null when unknown.
    const TypeRecord* GetStoredType(InstanceID asset) const;
    // Recomputes the derived tables from m_Container (after every transfer).
    void RebuildDerivedTables();

    // [SECTION] Ownership while loaded
    // Takes one reference to the reader (the bundle releases it when unloaded).
    void SetArchive(ArchiveStorageReader* archive) { m_Archive = archive; }
    ArchiveStorageReader* GetArchive() const { return m_Archive; }
    // Gives the archive up without releasing it.
    ArchiveStorageReader* TakeArchive();
    void SetDataFolder(const core::string& folder, bool cached);
    const core::string& GetDataFolder() const { return m_DataFolder; }
    bool IsDataFolderCached() const { return m_DataFolderCached; }
    void ClearDataFolder();
    // "archive:/" followed by the archive's node prefix; empty without an archive.
    core::string GetMountPoint() const;

    // [SECTION] Serialized fields
    uint32_t m_RuntimeCompatibility;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object>> m_PreloadTable;
    AssetMap m_Container;
    SharedString m_AssetBundleName;
    std::vector<SharedString> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle;

protected:
    // Frees the tables only: unloading has already handed the archive and folder on.
    ~AssetBundle() override;

private:
    std::multimap<core::string, const AssetInfo*> m_ShortNames;
    std::multimap<core::string, const AssetInfo*> m_FileNames;
    std::unordered_map<InstanceID, const AssetInfo*> m_AssetInfoIndex;
    std::unordered_map<InstanceID, const TypeRecord*> m_StoredTypes;
    ArchiveStorageReader* m_Archive;
    core::string m_DataFolder;
    bool m_DataFolderCached;
};

// The lookup key of a requested name: '\' turned into '/', ASCII capitals lower-cased.
core::string ToAssetBundleKey(const char* name);

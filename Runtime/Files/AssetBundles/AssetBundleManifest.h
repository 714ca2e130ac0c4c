#pragma once
// [SECTION] AssetBundleManifest (class 290): the list of a build's bundles.
// Per bundle index its name, content hash and the indices it depends on, and the indices
// of the bundles with variants. The tables keep the order they were read in (stored as
// "map" and "set", never re-sorted). Field names carry no "m_" prefix.
//
// Serialized form: m_Name, AssetBundleNames (map of int to string), AssetBundlesWithVariant
// (set of int), AssetBundleInfos (map of int to AssetBundleInfo: AssetBundleHash (Hash128),
// AssetBundleDependencies (set of int)). It holds no object references.

#include <utility>
#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/SharedString.h"
#include "Runtime/Objects/Serialize/SerializeTraits.h"

// A table transferred as a "map" (with a mapped type) or a "set" that keeps its elements in
// read order.
template<class K, class V = void>
struct ReadOrderTable
{
    typedef K key_type;
    typedef V mapped_type;
    typedef std::pair<K, V> value_type;
    std::vector<value_type> items;

    size_t size() const { return items.size(); }
    void clear() { items.clear(); }
    void insert(value_type&& v) { items.push_back(static_cast<value_type&&>(v)); }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
};

template<class K>
struct ReadOrderTable<K, void>
{
    typedef K key_type;
    typedef K value_type;
    std::vector<K> items;

    size_t size() const { return items.size(); }
    void clear() { items.clear(); }
    void insert(K&& v) { items.push_back(v); }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }
};

// A name is padded to 4 after it, inside its element (declared beside the tables, so that
// every file transferring them sees it).
template<>
struct SerializeTraits<std::pair<int32_t, SharedString>>
{
    typedef std::pair<int32_t, SharedString> value_type;
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinimumByteSize = 8;

    static const char* GetTypeString(const void* = nullptr) { return "pair"; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
        transfer.Align();
    }
};

template<>
struct SerializeMapElement<int32_t, SharedString>
{
    int32_t* first;
    SharedString* second;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(*first, "first");
        transfer.Transfer(*second, "second");
        transfer.Align();
    }
};

struct AssetBundleInfo
{
    Hash128 AssetBundleHash;
    ReadOrderTable<int32_t> AssetBundleDependencies;

    static const char* GetTypeString() { return "AssetBundleInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(AssetBundleHash, "AssetBundleHash");
        transfer.Transfer(AssetBundleDependencies, "AssetBundleDependencies");
    }
};

class AssetBundleManifest : public NamedObject
{
    MORVA_OBJECT_CLASS(AssetBundleManifest, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 290 };
    AssetBundleManifest(MemLabelIdentifier label, CreationMode mode);

    // Every bundle name in table order, then sorted by unsigned bytes (a prefix first);
    // repeated names stay.
    void GetAllAssetBundles(std::vector<core::string>& out) const;

    ReadOrderTable<int32_t, SharedString> AssetBundleNames;
    ReadOrderTable<int32_t> AssetBundlesWithVariant;
    ReadOrderTable<int32_t, AssetBundleInfo> AssetBundleInfos;

protected:
    ~AssetBundleManifest() override {}
};

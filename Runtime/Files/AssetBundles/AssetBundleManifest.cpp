#include "Runtime/Files/AssetBundles/AssetBundleManifest.h"

#include <algorithm>

#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(AssetBundleManifest, 290);

// A name is padded to 4 after it, inside its element.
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

AssetBundleManifest::AssetBundleManifest(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode)
{
    SetHideFlags(61);
}

template<class TransferFunction>
void AssetBundleManifest::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(AssetBundleNames, "AssetBundleNames");
        transfer.Transfer(AssetBundlesWithVariant, "AssetBundlesWithVariant");
        transfer.Transfer(AssetBundleInfos, "AssetBundleInfos");
    }
}

MORVA_IMPLEMENT_TRANSFERS(AssetBundleManifest)

void AssetBundleManifest::GetAllAssetBundles(std::vector<core::string>& out) const
{
    out.clear();
    out.reserve(AssetBundleNames.size());
    for (const auto& entry : AssetBundleNames)
        out.push_back(core::string(entry.second.c_str()));
    std::sort(out.begin(), out.end(), [](const core::string& a, const core::string& b) { return a < b; });
}

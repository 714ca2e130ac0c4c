/*
 * Moves the manifest's three tables through the engine's transfer functions and gives out the
 * bundle names as a separate sorted list, so the tables keep the order they were read in.
 */
#include "Runtime/Files/AssetBundles/AssetBundleManifest.h"

#include <algorithm>

#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(AssetBundleManifest, 290);

AssetBundleManifest::AssetBundleManifest(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode)
{
    SetHideFlags(61);
}

template<class TransferFunction>
void AssetBundleManifest::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A pass that remaps object references has nothing to visit in tables of numbers, strings and
    // hashes, so it skips them.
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

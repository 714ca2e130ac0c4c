#pragma once
// [SECTION] Asset bundles: MorvaEngine.AssetBundle (made by the engine's loads), the two
// load requests, and MorvaEngine.AssetBundleManifest. The asset loads check their arguments
// before the engine sees them: a null name, then an empty name, then a null type.

#include "Managed/Api/Core/AsyncOperation.h"
#include "Managed/Api/Core/Object.h"

namespace MorvaEngine
{
    class AssetBundle;
    class AssetBundleRequest;

    class AssetBundleCreateRequest final : public AsyncOperation
    {
        QUORAX_CLASS(AssetBundleCreateRequest, "MorvaEngine", "AssetBundleCreateRequest", AsyncOperation)

    public:
        Ref<AssetBundle> get_assetBundle();
        void DisableCompatibilityChecks();
    };

    class AssetBundle final : public Object
    {
        QUORAX_CLASS(AssetBundle, "MorvaEngine", "AssetBundle", Object)

    public:
        using Bytes = Array<uint8_t>;
        using Objects = Array<Ref<Object>>;

        // CRC 0 skips the check.
        static Ref<AssetBundleCreateRequest> LoadFromFileAsync(Ref<System::String> path, uint32_t crc, uint64_t offset);
        static Ref<AssetBundleCreateRequest> LoadFromFileAsync(Ref<System::String> path);
        static Ref<AssetBundleCreateRequest> LoadFromMemoryAsync(Ref<Bytes> binary, uint32_t crc);
        static Ref<AssetBundleCreateRequest> LoadFromMemoryAsync(Ref<Bytes> binary);

        // The overloads without a type ask for MorvaEngine.Object.
        Ref<Object> LoadAsset(Ref<System::String> name);
        Ref<Object> LoadAsset(Ref<System::String> name, Ref<System::Type> type);
        Ref<AssetBundleRequest> LoadAssetAsync(Ref<System::String> name);
        Ref<AssetBundleRequest> LoadAssetAsync(Ref<System::String> name, Ref<System::Type> type);
        Ref<Objects> LoadAssetWithSubAssets(Ref<System::String> name);
        Ref<Objects> LoadAssetWithSubAssets(Ref<System::String> name, Ref<System::Type> type);
        void Unload(bool unloadAllLoadedObjects);

        Ref<Object> LoadAsset_Internal(Ref<System::String> name, Ref<System::Type> type);
        Ref<AssetBundleRequest> LoadAssetAsync_Internal(Ref<System::String> name, Ref<System::Type> type);
        Ref<Objects> LoadAssetWithSubAssets_Internal(Ref<System::String> name, Ref<System::Type> type);
    };

    class AssetBundleRequest final : public AsyncOperation
    {
        QUORAX_CLASS(AssetBundleRequest, "MorvaEngine", "AssetBundleRequest", AsyncOperation)

    public:
        Ref<Object> get_asset();
        Ref<AssetBundle::Objects> get_allAssets();
    };

    class AssetBundleManifest final : public Object
    {
        QUORAX_CLASS(AssetBundleManifest, "MorvaEngine", "AssetBundleManifest", Object)

    public:
        Ref<Array<Ref<System::String>>> GetAllAssetBundles();
    };
}

#pragma once
// [SECTION] BundleManager: one way to load the game's prefabs, sprites, texts and scenes,
// through the game's resource loader (loadMode 0) or from loaded asset bundles (loadMode 1).
// The statics hold the configuration and the map of loaded bundles and serve requests; an
// instance describes one bundle set (remote base, local folder, manifest name).
//   - Downloads (BundleDownloads.cpp): one web download at a time (activeDownloadUrl), each
//     retried at once and then every retryDelaySeconds until it succeeds or
//     downloadAttemptLimit attempts (0: no limit) have failed; a request fails without
//     progress within 11 polls of 0.5 s, on a code other than 200, on an engine error, or
//     after 10 polls of 1 s without a change. Polls run on real time since start-up.
//     Compressed bundles go to a temporary file and are inflated into place.
//   - The update flow (BundleUpdate.cpp): Start/Prepare read the sizes file, fetch the
//     manifest bundle and the version text, and either load what is there (version current,
//     or useLocal) or download every changed bundle of the manifest with its companion file,
//     from processedCount on; the version file is written only after a complete run. Bundle
//     names come from the manifest and must each be one safe name component (others are
//     logged and skipped). The sizes file is a UTF-8 JSON object of bundle file names to
//     non-negative int32 byte counts; any other shape leaves bundleSizes empty (logged); a
//     size missing from it counts as 0 (logged).
//   - LoadAssetFrom: a synchronous request is done when it returns; an asynchronous one in a
//     later frame, its callback before done. A bundle that is not loaded: done, no asset, no
//     callback for an asynchronous request. With a sub-asset name the last sprite of that
//     name wins.
//   - LoadScene: loads the scene additively on the base services' runner and reports 1 or 0
//     to the holder and statusCallback (code 1).
// Main thread only.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

#include "Platform/ClassLibrary/IO/MemoryStream.h"

namespace System::Collections
{
    class IEnumerator;
    namespace Generic
    {
        template<class K, class V> class Dictionary;
    }
}

namespace MorvaEngine
{
    class AssetBundle;
    class AssetBundleManifest;
    class AsyncOperation;
    class Object;
}

namespace game
{
    class AssetRequest;
    class BundleManager;
    class LoadResult;
    class TextLineList;

    // () -> the loader is ready.
    class ReadyCheck final : public System::MulticastDelegate, public quorax::DelegateType<ReadyCheck, bool()>
    {
        QUORAX_CLASS(ReadyCheck, "", "BundleReadyCheck", System::MulticastDelegate)
    };

    // (manager or null, code, text, ok): 1 a scene load ended, 3 ready, 14 download progress.
    class BundleStatusCallback final : public System::MulticastDelegate,
                                       public quorax::DelegateType<BundleStatusCallback, void(Ref<BundleManager>, int32_t, Ref<System::String>, bool)>
    {
        QUORAX_CLASS(BundleStatusCallback, "", "BundleStatusCallback", System::MulticastDelegate)
    };

    // (mode, name, asset name, sub-asset name) -> asset: mode 2 by bundle and asset, 1 by path.
    class ResourceLoader final : public System::MulticastDelegate,
                                 public quorax::DelegateType<ResourceLoader, Ref<MorvaEngine::Object>(int32_t, Ref<System::String>,
                                                                                                      Ref<System::String>, Ref<System::String>)>
    {
        QUORAX_CLASS(ResourceLoader, "", "BundleResourceLoader", System::MulticastDelegate)
    };

    // (manager) -> use the local folder.
    class LocalModeSelector final : public System::MulticastDelegate, public quorax::DelegateType<LocalModeSelector, bool(Ref<BundleManager>)>
    {
        QUORAX_CLASS(LocalModeSelector, "", "BundleLocalModeSelector", System::MulticastDelegate)
    };

    // (request) -> nothing: the request finished.
    class AssetRequestCallback final : public System::MulticastDelegate, public quorax::DelegateType<AssetRequestCallback, void(Ref<AssetRequest>)>
    {
        QUORAX_CLASS(AssetRequestCallback, "", "AssetRequestCallback", System::MulticastDelegate)
    };

    // A download's bytes, or the note that they went to a file.
    class DownloadBuffer final : public System::IO::MemoryStream
    {
        QUORAX_CLASS(DownloadBuffer, "", "DownloadBuffer", System::IO::MemoryStream)

    public:
        DownloadBuffer() : completed(false), toFile(false) {}
        bool completed;
        bool toFile;
    };

    class BundleEntry final : public System::Object
    {
        QUORAX_CLASS(BundleEntry, "", "BundleEntry", System::Object)

    public:
        BundleEntry() {}
        Ref<MorvaEngine::AssetBundle> bundle;
        Ref<System::String> manifestName;
        Ref<System::String> fileName;
    };

    // Made by the caller; filled by the manager.
    class AssetRequest final : public System::Object
    {
        QUORAX_CLASS(AssetRequest, "", "AssetRequest", System::Object)

    public:
        AssetRequest() : async(false), done(false) {}
        float Progress();  // the pending load's progress × 100; else 100 when done, 0 when not

        bool async;
        Ref<System::String> subAssetName;
        Ref<MorvaEngine::Object> asset;
        Ref<MorvaEngine::AsyncOperation> operation;
        bool done;
        Ref<MorvaEngine::AssetBundle> bundle;
        Ref<System::String> assetName;
        Ref<AssetRequestCallback> callback;
    };

    class BundleManager final : public System::Object
    {
        QUORAX_CLASS(BundleManager, "", "BundleManager", System::Object)

    public:
        using StringRef = Ref<System::String>;
        using BundleMap = System::Collections::Generic::Dictionary<Ref<System::String>, Ref<BundleEntry>>;
        using SizeMap = System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>;
        static constexpr int32_t kIdle = 0;
        static constexpr int32_t kLoadingAsset = 1;
        static constexpr int32_t kLoadingScene = 2;
        static constexpr int32_t kStatusSceneLoaded = 1;
        static constexpr int32_t kStatusReady = 3;
        static constexpr int32_t kStatusProgress = 14;
        // Fixed texts of the names.
        static constexpr const char* kDefaultExtension = "bundle";
        static constexpr const char* kDefaultVariantMarker = "shared$";
        static constexpr const char* kNoDeriveMarker = "/single/";
        static constexpr const char* kFolderMarkerA = "/ui/";
        static constexpr const char* kFolderMarkerB = "/res/";
        static constexpr const char* kBundlePrefix = "b_";
        static constexpr const char* kBuiltinSceneText = "builtin";
        static constexpr const char* kSceneSuffixSeparator = "_";
        static constexpr const char* kLocalUrlPrefix = "file://";
        static constexpr const char* kSlowLocalUrlPrefix = "file://";  // logLevel 44
        static constexpr const char* kTemporarySuffix = ".part";
        static constexpr const char* kCacheBustSeparator = "?t=";
        static constexpr int32_t kFetchManifest = 0;
        static constexpr int32_t kFetchVersion = 1;
        static constexpr int32_t kFetchFile = 2;
        static constexpr int32_t kFetchTextLines = 3;
        static constexpr int32_t kRequestTimeoutSeconds = 900;
        static constexpr int32_t kStartPolls = 11;
        static constexpr int32_t kStallPolls = 10;
        static constexpr const char* kSizesFileName = "bundlesizes.json";
        static constexpr const char* kVersionSuffix = ".version";
        static constexpr const char* kCompanionSuffix = ".dep";
        static constexpr const char* kManifestAssetName = "AssetBundleManifest";
        static constexpr const char* kDefaultStoredVersion = "none";

        BundleManager();

        // [SECTION] Statics: loading
        static void LoadAsset(StringRef assetPath, Ref<AssetRequest> request);
        static void LoadAssetFrom(StringRef name, StringRef bundleName, StringRef assetName, Ref<AssetRequest> request);
        static void LoadFromBundle(Ref<AssetRequest> request, StringRef bundleName, StringRef assetName);
        static Ref<System::Collections::IEnumerator> LoadAssetAsync(Ref<MorvaEngine::AssetBundle> bundle, StringRef assetName,
                                                                    Ref<AssetRequest> request);
        static Ref<MorvaEngine::Object> LoadWithResourceLoader(StringRef bundleName, StringRef assetName, StringRef name, StringRef subAssetName);
        static void LoadScene(StringRef sceneText, StringRef suffix, Ref<LoadResult> holder);
        static void UnloadUnused(bool force);
        static bool IsLoaderReady();

        // [SECTION] Statics: names and variants, progress
        static StringRef NormalizeAssetPath(StringRef path);
        static StringRef BundleNameForPath(StringRef path, bool derive);
        static int32_t ParseBundleVariant(StringRef bundleName);  // -2 no variant by marker, -1 none
        static bool IsOtherVariant(StringRef bundleName, int32_t variant);
        static void FlagDownloadError() { downloadErrorFlag = true; }
        static void ReportProgress(StringRef url, float value);

        // [SECTION] Downloads
        using Routine = Ref<System::Collections::IEnumerator>;
        Routine Fetch(StringRef url, StringRef path, int32_t type, Ref<LoadResult> result);
        Routine QueuedDownload(StringRef url, Ref<DownloadBuffer> buffer, StringRef savePath);
        static Routine DownloadWithRetry(StringRef url, Ref<DownloadBuffer> buffer, StringRef savePath);
        static Routine WebRequestDownload(StringRef url, Ref<LoadResult> result);
        Routine ProcessDownloaded(Ref<Array<uint8_t>> bytes, int32_t type, StringRef path, Ref<LoadResult> result);
        // Waits frame by frame for that much real time since start-up.
        static Routine WaitRealtime(float seconds);

        // [SECTION] Update flow
        Routine Start(bool download, Ref<LoadResult> result);
        Routine Prepare(bool download, Ref<LoadResult> result);
        void LoadManifest();
        bool IsVersionCurrent();
        Routine DownloadChangedBundles();
        Routine DownloadBundle(StringRef name, int32_t ignored, Ref<LoadResult> result);
        Routine LoadBundleFile(StringRef name, bool reload);
        Routine LoadAllBundleFiles();
        // The sizes file's text as a table; false (the table left empty) for any other shape.
        static bool ParseSizes(StringRef json, Ref<SizeMap> sizes);
        int32_t SizeOf(StringRef name);  // 0, logged, when the table lacks it

        // [SECTION] Instance
        StringRef GetUrl(StringRef name);
        int32_t ParseNameSuffix(char16_t character);  // -1 without the character
        void ClearLocalFolder();

        // [SECTION] Configuration (static storage, seen by the collector)
        static inline StringRef launchTag;
        static inline StringRef extension;
        static inline StringRef variantMarker;
        static inline bool preloadAllBundles = true;
        static inline int32_t loadMode = 0;
        static inline bool useResourceLoader = true;
        static inline Ref<ReadyCheck> readyCheck;
        static inline StringRef activeDownloadUrl;
        static inline float downloadProgress = 0.0f;
        static inline bool offlineMode = true;
        static inline Ref<BundleStatusCallback> statusCallback;
        static inline Ref<ResourceLoader> resourceLoader;
        static inline Ref<BundleMap> loadedBundles;
        static inline int32_t busyState = kIdle;
        static inline bool autoUnload = false;
        static inline int32_t remainingBytes = 0;
        static inline Ref<LocalModeSelector> localModeSelector;
        static inline int32_t logLevel = 0;
        static inline bool downloadErrorFlag = false;
        // On: the panel registry places absolute (placement 1) panel objects from the right
        // edge of the screen and puts other placements at the origin.
        static inline bool PlacementSwitch = false;
        static inline float retryDelaySeconds = 1.0f;
        static inline int32_t downloadAttemptLimit = 0;
        // Package launch: the parts' size sums (signed 32-bit) and a copy of the first taken
        // when counting ends; the base path the asset loader was configured with (the main
        // package's name).
        static inline int32_t TotalSizeA = 0;
        static inline int32_t TotalSizeB = 0;
        static inline int32_t ExpectedSizeA = 0;
        static inline StringRef SharedPackageName;
        // The version number of the bundle set whose paths were set up last (-1: none).
        static inline int32_t bundleVersion = -1;
        // The game server address a game entry loads with, and the flag that gives the load up.
        static inline StringRef serverAddress;
        static inline bool stopFlag = false;

        bool ready;
        Ref<MorvaEngine::AssetBundle> fetchedBundle;
        StringRef versionText;
        Ref<Array<Ref<System::String>>> bundleNames;
        int32_t bundleCount;
        int32_t processedCount;
        int32_t variant;
        Ref<MorvaEngine::AssetBundleManifest> manifest;
        Ref<TextLineList> textLines;
        Ref<SizeMap> bundleSizes;
        StringRef remoteBase;
        StringRef manifestName;
        StringRef localFolder;
        bool useLocal;
        int32_t versionValue1;
        int32_t versionValue2;

        // The configuration's texts and map made when first needed (statics start empty).
        static StringRef Extension();
        static StringRef VariantMarker();
        static Ref<BundleMap> LoadedBundles();

    private:
        static Ref<System::Collections::IEnumerator> SceneRoutine(StringRef sceneText, Ref<LoadResult> holder);
    };
}

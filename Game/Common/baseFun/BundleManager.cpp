/*
 * Finds assets and scenes in bundles that are already open, and works out which bundle a path
 * belongs to. An asset request is normalized, given a bundle name and then, by loadMode, served
 * from the LoadedBundles map or by the resource loader delegate. Nothing here opens a bundle file,
 * so the map has to be filled before a mode 1 load. Asynchronous asset loads and scene loads run
 * as coroutines on the runner of BaseFun; they set busyState while they work, and UnloadUnused
 * holds back until it is idle again.
 */
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/GameText.h"

#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/TextLineList.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Assets/AssetBundle.h"
#include "Managed/Api/Assets/Resources.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using System::String;
    using StringRef = BundleManager::StringRef;

    namespace
    {
        bool HasName(StringRef s) { return !String::IsNullOrEmpty(s); }
        constexpr int32_t kSceneLoaderVersion = 530;
    }

    // Answers on a scale of 0 to 100. An asynchronous load has an operation whose 0.25 becomes 25;
    // a request without one jumps from 0 to 100 when done is set.
    float AssetRequest::Progress()
    {
        if (operation.Get() != nullptr)
            return operation->get_progress() * 100.0f;
        return done ? 100.0f : 0.0f;
    }

    BundleManager::BundleManager()
        : ready(false), bundleCount(0), processedCount(0), variant(-1), useLocal(false), versionValue1(0), versionValue2(0)
    {
        textLines = New<TextLineList>(128);
        bundleSizes = New<SizeMap>();
        // Empty text, not null, so ParseNameSuffix can search it before a name is set and answers
        // -1.
        manifestName = String::Empty();
    }

    // Null means not chosen yet and is replaced by the default at first use; a value set earlier
    // is kept. The text carries no dot, so callers put one in front.
    StringRef BundleManager::Extension()
    {
        if (extension.Get() == nullptr)
            extension = Text(kDefaultExtension);
        return extension;
    }

    // Filled in at first use like the extension. Setting it to empty text would make
    // ParseBundleVariant answer -2 for every name, since any text contains the empty one.
    StringRef BundleManager::VariantMarker()
    {
        if (variantMarker.Get() == nullptr)
            variantMarker = Text(kDefaultVariantMarker);
        return variantMarker;
    }

    // Lookups go through here and not to the field, so they meet an empty map, not null, before
    // the first bundle is entered.
    Ref<BundleManager::BundleMap> BundleManager::LoadedBundles()
    {
        if (loadedBundles.Get() == nullptr)
            loadedBundles = New<BundleMap>();
        return loadedBundles;
    }

    // [SECTION] Loading
    void BundleManager::LoadAsset(StringRef assetPath, Ref<AssetRequest> request)
    {
        // The path UI\Icons\A.png is looked up as ui/icons/a.png. The two empty names make
        // LoadAssetFrom derive the bundle from the path and use the path as the asset name.
        LoadAssetFrom(NormalizeAssetPath(assetPath), String::Empty(), String::Empty(), request);
    }

    // Names given by the caller win over derived ones. A loadMode other than 0 or 1 loads nothing,
    // yet the request is still marked done and its callback runs.
    void BundleManager::LoadAssetFrom(StringRef name, StringRef bundleName, StringRef assetName, Ref<AssetRequest> request)
    {
        const StringRef bundle = HasName(bundleName) ? bundleName : BundleNameForPath(name, true);
        const StringRef asset = HasName(assetName) ? assetName : name;
        if (loadMode == 1)
        {
            // Clears what an earlier use of the request left, so a failed load does not show an
            // old asset.
            request->asset = nullptr;
            if (request->async)
            {
                Ref<BundleEntry> entry;
                if (LoadedBundles()->TryGetValue(bundle, entry))
                {
                    // Returns at once because LoadAssetAsync sets done and runs the callback
                    // itself; falling through would do both too early.
                    BaseFun::StartCoroutine(LoadAssetAsync(entry->bundle, asset, request));
                    return;
                }
                if (logLevel >= 4)
                    LevelLog::Error(String::Concat(QUORAX_STR("BundleManager: bundle not loaded: "), bundle));
                // Without the bundle no coroutine starts, so done is set here for code that polls
                // it.
                request->done = true;
                return;
            }
            LoadFromBundle(request, bundle, asset);
        }
        else if (loadMode == 0)
        {
            request->asset = LoadWithResourceLoader(bundle, asset, name, request->subAssetName);
        }
        // Set before the callback, which therefore sees a finished request.
        request->done = true;
        if (request->callback.Get() != nullptr)
            request->callback->Invoke(request);
    }

    // Fills the request in place and returns nothing; asset stays null if the bundle is not in the
    // map, has been destroyed or lacks the asset. The caller sets done and runs the callback.
    void BundleManager::LoadFromBundle(Ref<AssetRequest> request, StringRef bundleName, StringRef assetName)
    {
        Ref<BundleEntry> entry;
        if (!LoadedBundles()->TryGetValue(bundleName, entry))
        {
            if (logLevel >= 4)
                LevelLog::Error(String::Concat(QUORAX_STR("BundleManager: bundle not loaded: "), bundleName, QUORAX_STR(" for "), assetName));
            return;
        }
        request->bundle = entry->bundle;
        // The engine's own test also turns false for an object that is destroyed while its
        // reference is still held, which a null test would miss.
        if (!MorvaEngine::Object::op_Implicit(entry->bundle))
            return;
        if (!HasName(request->subAssetName))
        {
            request->asset = entry->bundle->LoadAsset(assetName);
            request->assetName = assetName;
            return;
        }
        Ref<Array<Ref<MorvaEngine::Object>>> all = entry->bundle->LoadAssetWithSubAssets(assetName);
        for (int32_t i = 0; all.Get() != nullptr && i < all->get_Length(); ++i)
        {
            Ref<MorvaEngine::Object> element = all->at(i);
            // The class has to be exactly Sprite, so another kind of object with the same name is
            // passed over. The loop runs to the end, so the last of several matches is kept.
            if (element.Get() != nullptr && QuoraxObjectGetClass(element.GetObject()) == ClassOf<MorvaEngine::Sprite>() &&
                String::op_Equality(element->get_name(), request->subAssetName))
                request->asset = element;
        }
        request->assetName = assetName;
    }

    // Arguments are taken by value because the coroutine goes on after LoadAssetFrom has returned.
    // busyState covers the time from the first step to the last.
    Ref<System::Collections::IEnumerator> BundleManager::LoadAssetAsync(Ref<MorvaEngine::AssetBundle> bundle, StringRef assetName,
                                                                         Ref<AssetRequest> request)
    {
        busyState = kLoadingAsset;
        request->done = false;
        Ref<MorvaEngine::AssetBundleRequest> operation = bundle->LoadAssetAsync(assetName);
        // Stored before the wait, so Progress can follow the operation while it runs.
        request->operation = operation;
        // Yielding the operation makes the engine resume this routine when the load has finished.
        co_yield operation;
        if (operation.Get() != nullptr && operation->get_asset().Get() != nullptr)
            request->asset = operation->get_asset();
        if (request->callback.Get() != nullptr)
            request->callback->Invoke(request);
        request->done = true;
        request->bundle = bundle;
        request->assetName = assetName;
        busyState = kIdle;
    }

    Ref<MorvaEngine::Object> BundleManager::LoadWithResourceLoader(StringRef bundleName, StringRef assetName, StringRef name, StringRef subAssetName)
    {
        // The local reference keeps the delegate alive during the call, even if the field is
        // replaced meanwhile.
        Ref<ResourceLoader> loader = resourceLoader;
        if (!useResourceLoader || loader.Get() == nullptr)
            return nullptr;
        // Code 2 hands over bundle and asset name, code 1 the full name. Since the name comes
        // first, code 2 is reached just when the name is null or empty.
        if (!HasName(name))
            return loader->Invoke(2, bundleName, assetName, subAssetName);
        return loader->Invoke(1, name, String::Empty(), subAssetName);
    }

    // Cuts at the first dot and then adds the suffix, so Town.unity becomes Town and a dot within
    // the suffix survives. The work itself is done by SceneRoutine on a coroutine.
    void BundleManager::LoadScene(StringRef sceneText, StringRef suffix, Ref<LoadResult> holder)
    {
        if (logLevel >= 1)
            LevelLog::Info(String::Concat(QUORAX_STR("BundleManager: loading scene "), sceneText));
        StringRef request = sceneText;
        const int32_t dot = request->IndexOf(u'.');
        if (dot >= 0)
            request = request->Substring(0, dot);
        if (HasName(suffix))
            request = String::Concat(request, Text(kSceneSuffixSeparator), suffix);
        BaseFun::StartCoroutine(SceneRoutine(request, holder));
    }

    Ref<System::Collections::IEnumerator> BundleManager::SceneRoutine(StringRef sceneText, Ref<LoadResult> holder)
    {
        busyState = kLoadingScene;
        // The part before the first bar is the scene to load: Town|x loads Town, while the status
        // callback still receives the whole text.
        const StringRef sceneName = sceneText->Split(u'|')->at(0);
        bool ok = true;
        // In mode 1 the scene's bundle has to be in the map under the scene name plus extension.
        // Names containing the built-in text, and other modes, skip this test.
        if (!sceneName->Contains(Text(kBuiltinSceneText)) && loadMode == 1 &&
            !LoadedBundles()->ContainsKey(String::Concat(sceneName, QUORAX_STR("."), Extension())))
        {
            LevelLog::Error(String::Concat(QUORAX_STR("BundleManager: the bundle of scene is not loaded: "), sceneName));
            ok = false;
        }
        if (ok)
        {
            // Engines before 5.3 load through the older additive level load, which this
            // engine answers through the scene manager as well.
            (void)kSceneLoaderVersion;
            // Additive loading keeps the scenes that are already open.
            Ref<MorvaEngine::AsyncOperation> operation =
                MorvaEngine::SceneManagement::SceneManager::LoadSceneAsync(sceneName, MorvaEngine::SceneManagement::LoadSceneMode::Additive);
            co_yield operation;
        }
        // A missing bundle also reaches the holder and the callback, so code that waits for the
        // scene hears of the refusal.
        const int32_t outcome = ok ? 1 : 0;
        if (holder.Get() != nullptr)
            holder->status = outcome;
        if (statusCallback.Get() != nullptr)
            statusCallback->Invoke(nullptr, kStatusSceneLoaded, sceneText, ok);
        // Reset after the callback, so an UnloadUnused called from within it does nothing.
        busyState = kIdle;
    }

    // force overrides autoUnload but not busyState: during a load, objects that nothing refers to
    // yet could be released.
    void BundleManager::UnloadUnused(bool force)
    {
        if (busyState != kIdle || (!force && !autoUnload))
            return;
        MorvaEngine::Resources::UnloadUnusedAssets();
    }

    // The resource loader way needs no check. Otherwise the readyCheck delegate decides, and
    // without one the answer is false.
    bool BundleManager::IsLoaderReady()
    {
        if (loadMode == 0 && useResourceLoader)
            return true;
        Ref<ReadyCheck> check = readyCheck;
        return check.Get() != nullptr && check->Invoke();
    }

    // [SECTION] Names and variants
    StringRef BundleManager::NormalizeAssetPath(StringRef path) { return path->Replace(QUORAX_STR("\\"), QUORAX_STR("/"))->ToLowerInvariant(); }

    // With derive, the path is cut after the marked folder, so all files below that folder share
    // one bundle. Then the prefix goes before the last part and each slash becomes a dollar sign:
    // with prefix p_ and extension x, ui/icons becomes ui$p_icons.x. The result is lower case.
    StringRef BundleManager::BundleNameForPath(StringRef path, bool derive)
    {
        StringRef name = path;
        if (derive && !name->Contains(Text(kNoDeriveMarker)))
        {
            // The last occurrence counts, and the second marker is tried if the first is absent.
            int32_t at = name->LastIndexOf(Text(kFolderMarkerA));
            if (at < 0)
                at = name->LastIndexOf(Text(kFolderMarkerB));
            // IndexOf throws for a start beyond the end of the text, hence the length test.
            // Without a slash after the marker the path stays whole.
            if (at >= 0 && at + 2 <= name->get_Length())
            {
                const int32_t cut = name->IndexOf(u'/', at + 2);
                if (cut >= 0)
                    name = name->Substring(0, cut);
            }
        }
        // Has to come before the slashes are replaced, as it looks for the last one. Without a
        // slash the search gives -1, and the prefix lands at 0.
        name = name->Insert(name->LastIndexOf(u'/') + 1, Text(kBundlePrefix));
        name = String::Concat(name->Replace(u'/', u'$'), QUORAX_STR("."), Extension());
        return name->ToLowerInvariant();
    }

    // Reads the number between the first underscore and the next dollar sign: ab_12$ui.x gives 12.
    // The marker gives -2, no dollar sign gives -1, and text that is no number, as in ab_q$ui.x,
    // gives 0.
    int32_t BundleManager::ParseBundleVariant(StringRef bundleName)
    {
        if (bundleName->Contains(VariantMarker()))
            return -2;
        const int32_t underscore = bundleName->IndexOf(u'_');
        const StringRef rest = underscore >= 0 ? bundleName->Substring(underscore + 1) : bundleName;
        const int32_t dollar = rest->IndexOf(u'$');
        if (dollar < 0)
            return -1;
        int32_t value = 0;
        if (!System::TryParse<int32_t>(rest->Substring(0, dollar), value))
        {
            LevelLog::Error(String::Concat(QUORAX_STR("BundleManager: not a variant number: "), bundleName));
            return 0;
        }
        return value;
    }

    // For variant 12, a bundle numbered 7 is another variant and one numbered 12 is not. The
    // negative answers mean no number, so such a bundle fits each variant.
    bool BundleManager::IsOtherVariant(StringRef bundleName, int32_t variant)
    {
        const int32_t own = ParseBundleVariant(bundleName);
        return own >= 0 && own != variant;
    }

    // The value is stored first because the callback receives just the address and has to read
    // downloadProgress for the amount.
    void BundleManager::ReportProgress(StringRef url, float value)
    {
        downloadProgress = value;
        if (statusCallback.Get() != nullptr)
            statusCallback->Invoke(nullptr, kStatusProgress, url, false);
    }

    // [SECTION] Instance
    StringRef BundleManager::GetUrl(StringRef name) { return String::Concat(useLocal ? localFolder : remoteBase, name); }

    // With an underscore, data_15 gives 15, and a name without the character gives -1. Text after
    // the character that is no number makes Parse throw.
    int32_t BundleManager::ParseNameSuffix(char16_t character)
    {
        const int32_t at = manifestName->LastIndexOf(character);
        if (at < 0)
            return -1;
        return System::Parse<int32_t>(manifestName->Substring(at + 1));
    }

    // Offline, Fetch reads from local files and downloads nothing, so the folder is kept.
    void BundleManager::ClearLocalFolder()
    {
        if (!offlineMode)
            BaseFun::DeleteFile(localFolder);
    }
}

QUORAX_REGISTER(game::ReadyCheck, game::kBaseFunImage) {}
QUORAX_REGISTER(game::BundleStatusCallback, game::kBaseFunImage) {}
QUORAX_REGISTER(game::ResourceLoader, game::kBaseFunImage) {}
QUORAX_REGISTER(game::LocalModeSelector, game::kBaseFunImage) {}
QUORAX_REGISTER(game::AssetRequestCallback, game::kBaseFunImage) {}

// One value of the LoadedBundles map; the loads above take the open bundle from it.
QUORAX_REGISTER(game::BundleEntry, game::kBaseFunImage)
{
    QUORAX_FIELD(bundle);
    QUORAX_FIELD(manifestName);
    QUORAX_FIELD(fileName);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::AssetRequest, game::kBaseFunImage)
{
    QUORAX_FIELD(async);
    QUORAX_FIELD(subAssetName);
    QUORAX_FIELD(asset);
    QUORAX_FIELD(operation);
    QUORAX_FIELD(done);
    QUORAX_FIELD(bundle);
    QUORAX_FIELD(assetName);
    QUORAX_FIELD(callback);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Progress);
}

// Lists shared state such as extension, which Extension reads without an object, together with
// fields of one manager such as manifestName.
QUORAX_REGISTER(game::BundleManager, game::kBaseFunImage)
{
    QUORAX_FIELD(launchTag);
    QUORAX_FIELD(extension);
    QUORAX_FIELD(variantMarker);
    QUORAX_FIELD(preloadAllBundles);
    QUORAX_FIELD(loadMode);
    QUORAX_FIELD(useResourceLoader);
    QUORAX_FIELD(readyCheck);
    QUORAX_FIELD(activeDownloadUrl);
    QUORAX_FIELD(downloadProgress);
    QUORAX_FIELD(offlineMode);
    QUORAX_FIELD(statusCallback);
    QUORAX_FIELD(resourceLoader);
    QUORAX_FIELD(loadedBundles);
    QUORAX_FIELD(busyState);
    QUORAX_FIELD(autoUnload);
    QUORAX_FIELD(remainingBytes);
    QUORAX_FIELD(localModeSelector);
    QUORAX_FIELD(logLevel);
    QUORAX_FIELD(downloadErrorFlag);
    QUORAX_FIELD(PlacementSwitch);
    QUORAX_FIELD(retryDelaySeconds);
    QUORAX_FIELD(downloadAttemptLimit);
    QUORAX_FIELD(TotalSizeA);
    QUORAX_FIELD(TotalSizeB);
    QUORAX_FIELD(ExpectedSizeA);
    QUORAX_FIELD(SharedPackageName);
    QUORAX_FIELD(bundleVersion);
    QUORAX_FIELD(serverAddress);
    QUORAX_FIELD(stopFlag);
    QUORAX_FIELD(ready);
    QUORAX_FIELD(fetchedBundle);
    QUORAX_FIELD(versionText);
    QUORAX_FIELD(bundleNames);
    QUORAX_FIELD(bundleCount);
    QUORAX_FIELD(processedCount);
    QUORAX_FIELD(variant);
    QUORAX_FIELD(manifest);
    QUORAX_FIELD(textLines);
    QUORAX_FIELD(bundleSizes);
    QUORAX_FIELD(remoteBase);
    QUORAX_FIELD(manifestName);
    QUORAX_FIELD(localFolder);
    QUORAX_FIELD(useLocal);
    QUORAX_FIELD(versionValue1);
    QUORAX_FIELD(versionValue2);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(LoadAsset);
    QUORAX_METHOD(LoadAssetFrom);
    QUORAX_METHOD(LoadFromBundle);
    QUORAX_METHOD(LoadAssetAsync);
    QUORAX_METHOD(LoadWithResourceLoader);
    QUORAX_METHOD(LoadScene);
    QUORAX_METHOD(UnloadUnused);
    QUORAX_METHOD(IsLoaderReady);
    QUORAX_METHOD(NormalizeAssetPath);
    QUORAX_METHOD(BundleNameForPath);
    QUORAX_METHOD(ParseBundleVariant);
    QUORAX_METHOD(IsOtherVariant);
    QUORAX_METHOD(FlagDownloadError);
    QUORAX_METHOD(ReportProgress);
    // The download routines are defined in BundleDownloads.cpp but belong to the same class, so
    // they are registered here with the rest.
    QUORAX_METHOD(Fetch);
    QUORAX_METHOD(QueuedDownload);
    QUORAX_METHOD(DownloadWithRetry);
    QUORAX_METHOD(WebRequestDownload);
    QUORAX_METHOD(ProcessDownloaded);
    QUORAX_METHOD(WaitRealtime);
    QUORAX_METHOD(Start);
    QUORAX_METHOD(Prepare);
    QUORAX_METHOD(LoadManifest);
    QUORAX_METHOD(IsVersionCurrent);
    QUORAX_METHOD(DownloadChangedBundles);
    QUORAX_METHOD(DownloadBundle);
    QUORAX_METHOD(LoadBundleFile);
    QUORAX_METHOD(LoadAllBundleFiles);
    QUORAX_METHOD(ParseSizes);
    QUORAX_METHOD(SizeOf);
    QUORAX_METHOD(GetUrl);
    QUORAX_METHOD(ParseNameSuffix);
    QUORAX_METHOD(ClearLocalFolder);
    QUORAX_METHOD(SceneRoutine, QUORAX_PRIVATE);
}

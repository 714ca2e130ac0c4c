#pragma once
// [SECTION] AssetLoader: the game's one door to its assets, over the bundle manager.
//   - ResolveName: the asset's name inside the bundles for a kind (AssetNames.h). The
//     prefixes follow the platform folder name; while the player runs they are computed once.
//   - Load (name, inner asset name or null, kind, log a miss): one synchronous request; a
//     kind-3 miss is tried once more as kind 2 on the resolved name. A load that raises is
//     logged at level 2 with the resolved name and answers what the request holds; a miss is
//     logged once (level 2, the resolved name) when asked. Callers test the answer's class.
//   - LoadAsync: the request marked asynchronous; the bundle manager fills it later.
//   - InstantiateChild: a prefab (kind 3) cloned under the parent at local position 0 and
//     scale 1; the owner goes into the clone's panel component (its data), which is the
//     answer. A missing prefab is logged at level 2; null.
//   - LoadTextBytes: the bytes of a text asset (kind 3), for ConfigTable; a missing asset
//     raises FileNotFoundException, another kind of asset InvalidCastException.
//   - Configure (start-up): the bundle manager's mode, log level, base path and resource-loader
//     flag; OnLoaderEvent as its event hook and the caller's callback after it; the mode-0
//     loader (Resources by path; a named sprite by path/name first) when the flag is on or
//     the player is not running; 50
//     connections per host; the first configuration started. The leading integer and the
//     object argument are not used.
//   - ConfigurePaths: a bundle set's remote and local folders from the version folder (one
//     safe path component, else the default folder) and its version number (after the last
//     '_'; -1 without one). SetupPaths does the same for the main set, records its version
//     number and, while playing, loads its manifest after it.
//   - OnLoaderEvent: 4 progress text; 3 a configuration step (the first configuration hands
//     over to the second; a failed step shows the failure box on platform 1 and ends the
//     application there); 1 loading ended (the snapshot preview hidden; a kept panel named
//     before '|' in the text is shown again a moment later when the text holds the keep
//     marker, or closed when loading failed). Then the callback, while the event is not
//     handled. Nothing is ever started from the event's data.
//   - A manifest load's end and the client settings' log go to the installed versions' store
//     of the request layer through versionHooks (filled at start-up; unset: logged, skipped).
// Main thread only.

#include "Game/GameImages.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
    }
}

namespace MorvaEngine
{
    class Object;
    class Transform;
}

namespace game
{
    class AssetRequest;
    class BundleManager;
    class ConfigTable;
    class BundleStatusCallback;
    class PanelBase;
    class ResourceLoader;

    // (sender, event type, text, flag) -> handled.
    class LoaderEventCallback final : public System::MulticastDelegate,
                                      public quorax::DelegateType<LoaderEventCallback, bool(Ref<System::Object>, int32_t, Ref<System::String>, bool)>
    {
        QUORAX_CLASS(LoaderEventCallback, "", "LoaderEventCallback", System::MulticastDelegate)
    };

    class AssetLoader final : public System::Object
    {
        QUORAX_CLASS(AssetLoader, "", "AssetLoader", System::Object)
        QUORAX_CCTOR(AssetLoader)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        using StringRef = Ref<System::String>;
        using Routine = Ref<System::Collections::IEnumerator>;
        static constexpr int32_t kKindPlain = 0;
        static constexpr int32_t kKindOne = 1;
        static constexpr int32_t kKindTwo = 2;
        static constexpr int32_t kKindBySelector = 3;
        static constexpr int32_t kEventLoadingEnded = 1;
        static constexpr int32_t kEventConfigurationStep = 3;
        static constexpr int32_t kEventProgressText = 4;
        static constexpr int32_t kConnectionLimit = 50;
        static constexpr int32_t kFailureBoxPlatform = 1;
        static constexpr float kManifestDelaySeconds = 0.001f;
        static constexpr float kKeptPanelDelaySeconds = 0.01f;
        static constexpr const char* kStoredText = "assets";
        static constexpr const char* kFirstConfiguration = "config/startup";
        static constexpr const char* kSecondConfiguration = "config/client";
        static constexpr const char* kProgressTextObject = "LoadingText";
        static constexpr const char* kKeepMarker = "|keep";
        static constexpr const char* kPanelSeparator = "|";
        static constexpr const char* kSubAssetSeparator = "/";  // a sprite's resource below its atlas path
        static constexpr const char* kDefaultVersionFolder = "v_0";
        static constexpr const char* kRemoteLocalLead = "bundles/";
        static constexpr const char* kRemoteLead = "";
        static constexpr const char* kRemoteMiddle = "/bundles/";
        static constexpr const char* kLocalMiddle = "/bundles/";
        static constexpr const char* kPathSeparator = "/";
        static constexpr const char* kManifestFailureText = "failed";
        static constexpr const char* kFailureBoxId = "configfailed";
        static constexpr const char* kFailureBoxTitle = "Notice";
        static constexpr const char* kFailureBoxText = "The game's configuration could not be loaded. Please start the game again.";
        static constexpr const char* kLoadFailedLog = "AssetLoader: the load failed: ";
        static constexpr const char* kMissingLog = "AssetLoader: no asset ";
        static constexpr const char* kNoPrefabLog = "AssetLoader: no prefab ";
        static constexpr const char* kLocalFolderLog = "AssetLoader: local folder ";
        static constexpr const char* kVersionLog = "AssetLoader: bundle version ";
        static constexpr const char* kManifestFailedLog = "AssetLoader: the manifest did not load, version ";
        static constexpr const char* kUnsafeFolderLog = "AssetLoader: not a folder name, the default is used: ";
        static constexpr const char* kSettingsLog = "AssetLoader: client settings ";
        static constexpr const char* kNoVersionStoreLog = "Nothing registered keeps the installed versions.";

        // [SECTION] Names and loads
        static void ResolveName(StringRef& name, int32_t kind);
        static StringRef get_KindOnePrefix();
        static StringRef get_KindTwoPrefix();
        static Ref<MorvaEngine::Object> Load(StringRef name, StringRef assetName, int32_t kind, bool logMissing);
        static void LoadAsync(StringRef name, Ref<AssetRequest> request, int32_t kind);
        static Ref<PanelBase> InstantiateChild(StringRef path, Ref<MorvaEngine::Transform> parent, Ref<System::Object> owner);
        static Ref<Array<uint8_t>> LoadTextBytes(StringRef name);

        // [SECTION] Start-up and the bundle manager's events
        static bool Configure(int32_t unused, int32_t mode, int32_t logLevel, StringRef basePath, bool flag, Ref<System::Object> unusedObject,
                              Ref<LoaderEventCallback> callback);
        static bool SetupPaths(Ref<BundleManager> manager, StringRef remoteRoot, StringRef versionFolder, StringRef localFolder);
        static void ConfigurePaths(Ref<BundleManager> manager, StringRef remoteRoot, StringRef versionFolder, StringRef localFolder);
        static Routine LoadManifest(Ref<BundleManager> manager, bool flag);
        static bool OnLoaderEvent(Ref<System::Object> sender, int32_t type, StringRef text, bool flag);
        // The bundle manager's mode-0 loader: mode 1 loads the name, mode 2 the asset name, from
        // the engine's resources (null when absent).
        static Ref<MorvaEngine::Object> LoadResource(int32_t mode, StringRef name, StringRef assetName, StringRef subAssetName);

        static void add_manifestFailed(Ref<System::Action<StringRef>> handler);
        static void remove_manifestFailed(Ref<System::Action<StringRef>> handler);
        // Tests: the prefix caches, the event state and the handlers as the process began.
        static void ResetForTests();

        // The installed versions' store (LocalVersionStore fills these at start-up).
        struct VersionHooks
        {
            void (*setVersion)(int32_t variant, StringRef state);  // "" loaded, else the failure text
            Ref<ConfigTable> (*settings)();                        // the client settings; null when none
        };
        static inline VersionHooks versionHooks{};

        static inline Ref<LoaderEventCallback> loaderEventCallback;
        static inline Ref<System::Object> currentBundle;  // cleared before a bundle scene loads

    private:
        static StringRef PickPrefix(bool kindOne);
        static void LogClientSettings();
        static void KeepVersion(int32_t variant, StringRef state);
        static bool HandleEvent(int32_t type, StringRef text, bool flag);
        static void ShowKeptPanelLater(StringRef text);

        static inline StringRef s_StoredText;
        static inline StringRef s_KindOnePrefix;
        static inline StringRef s_KindTwoPrefix;
        static inline bool s_InEvent;
        static inline Event<System::Action<StringRef>> s_ManifestFailed;
        static inline Ref<BundleStatusCallback> s_EventHandler;
        static inline Ref<ResourceLoader> s_SecondHandler;
    };
}

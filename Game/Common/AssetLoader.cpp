/*
 * Turns asset names into platform-specific ones, loads them through the bundle manager, and steers
 * the start-up that makes loading possible. Configure sets the manager's static settings and
 * callbacks and starts the first configuration; SetupPaths then gives one manager its folders and,
 * in play, runs LoadManifest as a coroutine. The manager reports back through OnLoaderEvent, which
 * lets HandleEvent act first and passes what it did not consume to the callback given to
 * Configure. The prefixes, handlers and the s_InEvent flag are static, so there is one loader
 * state for the whole process.
 */
#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameText.h"

#include <initializer_list>

#include "Game/Common/AppMain.h"
#include "Game/Common/AssetNames.h"
#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/ScreenSnapshot.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/AppSetup.h"
#include "Game/Common/ConfigLoader.h"
#include "Game/Common/PanelBase.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Assets/Resources.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Text/TextAsset.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/Net/ServicePointManager.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;
    using StringRef = AssetLoader::StringRef;
    namespace names = asset_names;

    namespace
    {
        // Joins the parts exactly as given and adds no separators, so callers pass each separator
        // as a part of its own.
        StringRef JoinPathParts(std::initializer_list<StringRef> parts)
        {
            Ref<Array<StringRef>> all = Array<StringRef>::New((int32_t)parts.size());
            int32_t i = 0;
            for (const StringRef& part : parts)
                all->at(i++) = part;
            return String::Concat(all);
        }
    }

    // The entry points that use these statics call TypeInit first, so this has run before they
    // read or write them. Run later, it would overwrite an s_InEvent that was already changed.
    void AssetLoader::StaticConstructor()
    {
        s_StoredText = Text(kStoredText);
        s_InEvent = true;
    }

    void AssetLoader::ResetForTests()
    {
        // Initialised first, so that the static constructor cannot run after the reset. The
        // cleared handlers are created anew by the next Configure; BundleManager's own static
        // settings are not touched here.
        TypeInit<AssetLoader>();
        s_KindOnePrefix = nullptr;
        s_KindTwoPrefix = nullptr;
        s_InEvent = true;
        s_ManifestFailed.Clear();
        s_EventHandler = nullptr;
        s_SecondHandler = nullptr;
        loaderEventCallback = nullptr;
        currentBundle = nullptr;
    }

    // [SECTION] Names
    StringRef AssetLoader::PickPrefix(bool kindOne)
    {
        // Kind one has a separate middle part for the second and the third platform, while kind
        // two gives both the same mobile part. Any other tag gets the default of its kind.
        const StringRef platform = BaseFun::platformTag;
        const char* middle;
        if (kindOne)
            middle = String::op_Equality(platform, Text(names::kSecondPlatform))  ? names::kKindOneSecondPlatform
                     : String::op_Equality(platform, Text(names::kThirdPlatform)) ? names::kKindOneThirdPlatform
                                                                                  : names::kKindOneDefault;
        else
            middle = String::op_Equality(platform, Text(names::kSecondPlatform)) || String::op_Equality(platform, Text(names::kThirdPlatform))
                         ? names::kKindTwoMobile
                         : names::kKindTwoDefault;
        return String::Concat(Text(names::kPrefixLead), Text(middle), Text(names::kPrefixEnd));
    }

    // The prefix is cached only while the application plays. Outside play each call picks it
    // again, so a changed platformTag takes effect at once; during play a change is ignored once
    // the prefix is set.
    StringRef AssetLoader::get_KindOnePrefix()
    {
        TypeInit<AssetLoader>();
        if (MorvaEngine::Application::get_isPlaying() && !String::IsNullOrEmpty(s_KindOnePrefix))
            return s_KindOnePrefix;
        // Emptied first, so if PickPrefix throws, no stale prefix remains and the next call picks
        // again.
        s_KindOnePrefix = String::Empty();
        s_KindOnePrefix = PickPrefix(true);
        return s_KindOnePrefix;
    }

    StringRef AssetLoader::get_KindTwoPrefix()
    {
        TypeInit<AssetLoader>();
        if (MorvaEngine::Application::get_isPlaying() && !String::IsNullOrEmpty(s_KindTwoPrefix))
            return s_KindTwoPrefix;
        s_KindTwoPrefix = String::Empty();
        s_KindTwoPrefix = PickPrefix(false);
        return s_KindTwoPrefix;
    }

    // Rewrites the caller's string in place: the prefix goes between the folder and the file part,
    // so "ui/box" becomes "ui/" + prefix + "box". A null name or a kind outside the known range
    // leaves it unchanged.
    void AssetLoader::ResolveName(StringRef& name, int32_t kind)
    {
        TypeInit<AssetLoader>();
        if (kind < kKindOne || kind > kKindBySelector || name.Get() == nullptr)
            return;
        // Without a slash this is -1, so the folder is Substring(0, 0), which is empty, and the
        // file part is the whole name. With "ui/box" it is 2, giving "ui/" and "box".
        const int32_t slash = name->LastIndexOf(u'/');
        const StringRef folder = name->Substring(0, slash + 1);
        StringRef file = name->Substring(slash + 1);
        StringRef prefix;
        if (kind == kKindBySelector)
        {
            // A file part shorter than a selector matches neither and stays as it is.
            if (file->get_Length() < names::kSelectorLength)
                return;
            // The selector only chooses the prefix and is not cut off: it stays at the start of
            // the file part in the resolved name.
            const StringRef lead = file->Substring(0, names::kSelectorLength);
            if (String::op_Equality(lead, Text(names::kKindOneSelector)))
                prefix = get_KindOnePrefix();
            else if (String::op_Equality(lead, Text(names::kKindTwoSelector)))
                prefix = get_KindTwoPrefix();
            else
                return;
        }
        else if (kind == kKindOne)
            prefix = get_KindOnePrefix();
        else
        {
            // Here the kind was given by the caller, so the marker is added to the file part. The
            // result is folder, prefix, marker, file.
            file = String::Concat(Text(names::kKindTwoMarker), file);
            prefix = get_KindTwoPrefix();
        }
        name = String::Concat(folder, prefix, file);
    }

    // [SECTION] Loads
    Ref<MorvaEngine::Object> AssetLoader::Load(StringRef name, StringRef assetName, int32_t kind, bool logMissing)
    {
        // name is this call's own copy, so the caller's string keeps its unresolved form, while
        // the log lines below show the resolved one.
        ResolveName(name, kind);
        Ref<AssetRequest> request = New<AssetRequest>();
        request->subAssetName = assetName;
        try
        {
            BundleManager::LoadAsset(name, request);
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // A throwing load counts as a missing asset: it is logged, and the code goes on to the
            // retry and the null result instead of passing the exception to the caller.
            LevelLog::Error(String::Concat(Text(kLoadFailedLog), name));
        }
        // When no selector matched, the name is still as given, so the retry asks for the kind-two
        // spelling: "ui/box" is tried next as "ui/" + prefix + marker + "box". The retry's kind is
        // kKindTwo, which fails the condition below, so there is at most one.
        Ref<MorvaEngine::Object> asset = request->asset;
        // The retry is logged by this call, once.
        if (kind == kKindBySelector && asset.Get() == nullptr)
            asset = Load(name, assetName, kKindTwo, false);
        if (asset.Get() == nullptr && logMissing)
            LevelLog::Error(String::Concat(Text(kMissingLog), name));
        return asset;
    }

    // Unlike Load, this has no kind-two retry and catches nothing: an exception from the manager
    // reaches the caller. The caller keeps the request object and finds the outcome there.
    void AssetLoader::LoadAsync(StringRef name, Ref<AssetRequest> request, int32_t kind)
    {
        ResolveName(name, kind);
        // Set before the request is handed over, because the manager receives it in the next call.
        request->async = true;
        BundleManager::LoadAsset(name, request);
    }

    // Null has two meanings here: there was no prefab and nothing was created, or the clone has no
    // PanelBase. In the second case the clone still exists under the parent.
    Ref<PanelBase> AssetLoader::InstantiateChild(StringRef path, Ref<MorvaEngine::Transform> parent, Ref<System::Object> owner)
    {
        // An asset of another type becomes null through As and is then reported like a missing
        // prefab. Load is told not to log the miss, since the error below names the path.
        Ref<MorvaEngine::GameObject> prefab = As<MorvaEngine::GameObject>(Load(path, nullptr, kKindBySelector, false));
        if (!MorvaEngine::Object::op_Implicit(prefab))
        {
            LevelLog::Error(String::Concat(Text(kNoPrefabLog), path));
            return nullptr;
        }
        Ref<MorvaEngine::GameObject> clone = Cast<MorvaEngine::GameObject>(MorvaEngine::Object::Instantiate(prefab));
        Ref<MorvaEngine::Transform> transform = clone->get_transform();
        // The false keeps the clone's local values instead of its world placement. Position and
        // scale are then reset, while the rotation stays as the prefab has it.
        transform->SetParent(parent, false);
        transform->set_localPosition(MorvaEngine::Vector3(0.0f, 0.0f, 0.0f));
        transform->set_localScale(MorvaEngine::Vector3(1.0f, 1.0f, 1.0f));
        // The owner is assigned after Instantiate has returned, so code that runs during the
        // instantiation cannot rely on data yet.
        Ref<PanelBase> panel = clone->GetComponent<PanelBase>();
        if (panel.Get() != nullptr)
            panel->data = owner;
        return panel;
    }

    Ref<Array<uint8_t>> AssetLoader::LoadTextBytes(StringRef name)
    {
        // A missing asset ends in an exception here, not in null, so callers can use the result
        // without a null check but must expect FileNotFoundException.
        Ref<MorvaEngine::Object> asset = Load(name, nullptr, kKindBySelector, false);
        if (asset.Get() == nullptr)
            Throw(New<System::IO::FileNotFoundException>(String::Concat(QUORAX_STR("No text asset "), name), name));
        return Cast<MorvaEngine::TextAsset>(asset)->get_bytes();
    }

    // A sprite named inside an atlas path is its own resource below the path ("ui/numbers" and
    // "19": "ui/numbers/19", as the art builder's resource paths name them); without one there,
    // the path's own asset.
    Ref<MorvaEngine::Object> AssetLoader::LoadResource(int32_t mode, StringRef name, StringRef assetName, StringRef subAssetName)
    {
        // In mode 2 the path comes from assetName; in the other modes it comes from name and
        // assetName is not used. An empty path gives null without asking Resources.
        const StringRef path = mode == 2 ? assetName : name;
        if (String::IsNullOrEmpty(path))
            return nullptr;
        if (!String::IsNullOrEmpty(subAssetName))
            if (Ref<MorvaEngine::Object> inner = MorvaEngine::Resources::Load(JoinPathParts({ path, Text(kSubAssetSeparator), subAssetName }),
                                                                               TypeOf<MorvaEngine::Object>());
                inner.Get() != nullptr)
                return inner;
        return MorvaEngine::Resources::Load(path, TypeOf<MorvaEngine::Object>());
    }

    // [SECTION] Start-up
    bool AssetLoader::Configure(int32_t, int32_t mode, int32_t logLevel, StringRef basePath, bool flag, Ref<System::Object>,
                                Ref<LoaderEventCallback> callback)
    {
        // The first and the sixth argument are accepted but have no effect. The static settings
        // and both callbacks are in place before ConfigLoader::Start at the end, so events raised
        // from there on already find their receiver.
        TypeInit<AssetLoader>();
        BundleManager::loadMode = mode;
        BundleManager::logLevel = logLevel;
        BundleManager::useResourceLoader = flag;
        BundleManager::SharedPackageName = basePath;
        // Created once and kept, so calling Configure again installs the same delegate and
        // replaces only the settings and the caller's callback.
        if (s_EventHandler.Get() == nullptr)
            s_EventHandler = BundleStatusCallback::Create(
                [](Ref<BundleManager> sender, int32_t type, StringRef text, bool ok) { OnLoaderEvent(sender, type, text, ok); });
        BundleManager::statusCallback = s_EventHandler;
        loaderEventCallback = callback;
        // Outside play the resource loader is installed even when the flag is false. In play with
        // the flag false, BundleManager::resourceLoader keeps whatever it held before.
        if (BundleManager::useResourceLoader || !MorvaEngine::Application::get_isPlaying())
        {
            if (s_SecondHandler.Get() == nullptr)
                s_SecondHandler = ResourceLoader::Bind<&AssetLoader::LoadResource>();
            BundleManager::resourceLoader = s_SecondHandler;
        }
        System::Net::ServicePointManager::set_DefaultConnectionLimit(kConnectionLimit);
        // HandleEvent compares the pending name with this same constant to tell the first
        // configuration from the second.
        ConfigLoader::Start(Text(kFirstConfiguration));
        return true;
    }

    bool AssetLoader::SetupPaths(Ref<BundleManager> manager, StringRef remoteRoot, StringRef versionFolder, StringRef localFolder)
    {
        // This has to come first: it ends in ConfigureBundles, which derives manager->variant from
        // the folder name, and the next line copies that number into the shared bundleVersion.
        ConfigurePaths(manager, remoteRoot, versionFolder, localFolder);
        BundleManager::bundleVersion = manager->variant;
        if (PanelRegistry::DebugLevel() > 0)
            LevelLog::Info(String::Concat(Text(kVersionLog), System::ToString(manager->variant)));
        // Outside play the paths are set but no manifest is loaded, and the result is still true.
        if (!MorvaEngine::Application::get_isPlaying())
            return true;
        // The flag is inverted: when the resource loader is in use, the manager's Start gets
        // false. The true returned below means only that the load was begun; its outcome shows up
        // later, in LoadManifest.
        BaseFun::StartCoroutine(LoadManifest(manager, !BundleManager::useResourceLoader));
        return true;
    }

    void AssetLoader::ConfigurePaths(Ref<BundleManager> manager, StringRef remoteRoot, StringRef versionFolder, StringRef localFolder)
    {
        // Both folder names become one component of a path: nothing may climb out of it.
        if (String::IsNullOrEmpty(versionFolder) || !BaseFun::IsSafeName(versionFolder))
        {
            // An empty name takes the default without a log line; a rejected one is logged first
            // and then replaced in the same way.
            if (!String::IsNullOrEmpty(versionFolder))
                LevelLog::Error(String::Concat(Text(kUnsafeFolderLog), versionFolder));
            versionFolder = Text(kDefaultVersionFolder);
        }
        // versionFolder has passed the check or become the default by now, so it can stand in for
        // a local name that is empty or rejected. With both names empty, both paths use
        // kDefaultVersionFolder.
        if (String::IsNullOrEmpty(localFolder))
            localFolder = versionFolder;
        else if (!BaseFun::IsSafeName(localFolder))
        {
            LevelLog::Error(String::Concat(Text(kUnsafeFolderLog), localFolder));
            localFolder = versionFolder;
        }
        const StringRef platform = BaseFun::platformTag;
        const StringRef separator = Text(kPathSeparator);
        StringRef remote;
        // With the resource loader the remote base begins with a local lead, and remoteRoot is not
        // used at all. Both forms end with a separator, so a file name can be appended directly.
        if (BundleManager::useResourceLoader)
            remote = JoinPathParts({ Text(kRemoteLocalLead), platform, separator, versionFolder, separator });
        else
            remote = JoinPathParts({ Text(kRemoteLead), remoteRoot, Text(kRemoteMiddle), platform, separator, versionFolder, separator });
        // Begins in the directory that contains the data path, not inside the data path itself.
        StringRef local = JoinPathParts({ System::IO::Path::GetDirectoryName(MorvaEngine::Application::get_dataPath()), Text(kLocalMiddle),
                                          platform, separator, localFolder, separator });
        const int32_t runtime = (int32_t)MorvaEngine::Application::get_platform();
        // Values 0 and 7 (AppMain's kWindowsEditorPlatform) keep the folder beside the data path.
        // Any other platform gets one below the persistent data path, and that path leaves out the
        // platform tag.
        if (runtime != 0 && runtime != 7)
        {
            local = JoinPathParts({ MorvaEngine::Application::get_persistentDataPath(), Text(kLocalMiddle), versionFolder, separator });
            LevelLog::Info(String::Concat(Text(kLocalFolderLog), local));
        }
        // The false means the local folder is not cleared by this call. Passing offlineMode back
        // in leaves that shared switch as it was.
        AppSetup::ConfigureBundles(manager, versionFolder, remote, local, false, BundleManager::offlineMode);
    }

    void AssetLoader::KeepVersion(int32_t variant, StringRef state)
    {
        // The version store is lent through a hook; while it is unset, the version is not kept and
        // only an error is logged.
        if (versionHooks.setVersion == nullptr)
            return LevelLog::Error(Text(kNoVersionStoreLog));
        versionHooks.setVersion(variant, state);
    }

    AssetLoader::Routine AssetLoader::LoadManifest(Ref<BundleManager> manager, bool flag)
    {
        // A coroutine cannot return a value to the one waiting for it, so the manager's Start
        // writes its outcome into this shared object.
        Ref<LoadResult> holder = New<LoadResult>();
        // SetupPaths returns to its caller before the manager starts, because Start is not called
        // until this wait is over.
        co_yield New<MorvaEngine::WaitForSeconds>(kManifestDelaySeconds);
        // Resumes when the manager's routine has ended; the status is not read before that.
        co_yield BaseFun::StartCoroutine(manager->Start(flag, holder));
        const int32_t version = manager->variant;
        if (holder->status == LoadResult::kDone)
        {
            // An empty state records success for this version; the failure path below stores
            // kManifestFailureText in the same place.
            KeepVersion(version, String::Empty());
            co_return;
        }
        // Taken before the handlers run, so they no longer find this configuration pending and may
        // start another. What was taken is handed to them as the argument.
        const StringRef pending = ConfigLoader::TakePending();
        KeepVersion(version, Text(kManifestFailureText));
        if (s_ManifestFailed)
            s_ManifestFailed.Invoke(pending);
        LevelLog::Error(String::Concat(Text(kManifestFailedLog), System::ToString(version)));
    }

    void AssetLoader::add_manifestFailed(Ref<System::Action<StringRef>> handler)
    {
        TypeInit<AssetLoader>();
        s_ManifestFailed.Add(handler);
    }

    void AssetLoader::remove_manifestFailed(Ref<System::Action<StringRef>> handler)
    {
        TypeInit<AssetLoader>();
        s_ManifestFailed.Remove(handler);
    }

    // [SECTION] The bundle manager's events
    void AssetLoader::LogClientSettings()
    {
        if (versionHooks.settings == nullptr)
            return LevelLog::Error(Text(kNoVersionStoreLog));
        // A hook that returns no table still gives a log line, with empty text after the label.
        Ref<ConfigTable> table = versionHooks.settings();
        LevelLog::Info(String::Concat(Text(kSettingsLog), table.Get() != nullptr ? table->GetText() : String::Empty()));
    }

    void AssetLoader::ShowKeptPanelLater(StringRef text)
    {
        // The panel's name is the part before the first '|': "a|b" looks up "a", and text without
        // a '|' is used whole.
        Ref<PanelRecord> record = PanelRegistry::Find(text->Split(u'|')->at(0));
        if (record.Get() == nullptr)
            return;
        Ref<PanelView> view = record->get_View();
        if (!MorvaEngine::Object::op_Implicit(view) || view->KeepMode != 1)
            return;
        // Checked before the panel is hidden: without an instance there is nothing to run the
        // delayed call, and a panel hidden by then would not be shown again from here.
        Ref<AppMain> app = AppMain::get_Instance();
        if (app.Get() == nullptr)
            return;
        Ref<MorvaEngine::GameObject> kept = view->get_gameObject();
        kept->SetActive(false);
        // The panel may be destroyed during the delay, so the object is tested again before use.
        // The record is captured too, since the layout is shown from it after reactivation.
        app->DelayCall(System::Action<>::Create([kept, record] {
                           if (!MorvaEngine::Object::op_Implicit(kept))
                               return;
                           kept->SetActive(true);
                           PanelRegistry::ShowLayout(record, true);
                       }),
                       kKeptPanelDelaySeconds);
    }

    // True means the event is used up and the callback does not hear of it; false lets
    // OnLoaderEvent pass it on.
    bool AssetLoader::HandleEvent(int32_t type, StringRef text, bool flag)
    {
        switch (type)
        {
            case kEventProgressText:
            {
                // Without such an object in the scene the text is not displayed, but the event
                // still goes on to the callback.
                Ref<MorvaEngine::GameObject> holder = MorvaEngine::GameObject::Find(Text(kProgressTextObject));
                if (MorvaEngine::Object::op_Implicit(holder))
                    holder->GetComponent<MorvaEngine::TextMesh>()->set_text(text);
                return false;
            }
            case kEventConfigurationStep:
            {
                if (String::op_Equality(ConfigLoader::get_PendingName(), Text(kFirstConfiguration)))
                {
                    // The first configuration is taken out of the pending place before the second
                    // starts, so the next step event no longer matches the first name and goes to
                    // Advance instead.
                    ConfigLoader::TakePending();
                    LogClientSettings();
                    ConfigLoader::Start(Text(kSecondConfiguration));
                    s_InEvent = false;
                    return true;
                }
                // Zero or more means the configuration goes on and the event is used up. A
                // negative result falls through to the failure handling below.
                if (ConfigLoader::Advance() >= 0)
                {
                    s_InEvent = false;
                    return true;
                }
                // No program is started from here whatever the event carries: the box says
                // what went wrong and the application ends.
                if (BaseFun::platformValue == kFailureBoxPlatform)
                {
                    GameUi::ShowMessageBox(Text(kFailureBoxId), Text(kFailureBoxTitle), Text(kFailureBoxText), -1, 1,
                                           Array<Ref<System::Object>>::New(0));
                    MorvaEngine::Application::Quit();
                }
                // On platforms other than kFailureBoxPlatform this log line is the only reaction
                // here. The false that follows also lets the callback learn of the failure.
                LogClientSettings();
                return false;
            }
            case kEventLoadingEnded:
            {
                // Done before the text is looked at, so the preview goes away even for an event
                // that carries no text.
                if (Ref<ScreenSnapshot> snapshot = ScreenSnapshot::Instance; MorvaEngine::Object::op_Implicit(snapshot))
                    snapshot->HidePreview();
                if (text.Get() == nullptr)
                    return false;
                // With the flag set, the named panel is touched only if the text contains the keep
                // marker, and is then hidden and shown again later. With the flag clear, the panel
                // is closed; a name that is not registered is ignored.
                if (flag)
                {
                    if (text->Contains(Text(kKeepMarker)))
                        ShowKeptPanelLater(text);
                }
                else if (Ref<PanelRecord> record = PanelRegistry::Find(text->Split(u'|')->at(0)); record.Get() != nullptr)
                    PanelRegistry::Close(record, -1);
                return false;
            }
            default: return false;
        }
    }

    bool AssetLoader::OnLoaderEvent(Ref<System::Object>, int32_t type, StringRef text, bool flag)
    {
        TypeInit<AssetLoader>();
        // Set anew for each event, because a step consumed earlier leaves it false and later
        // events would then not reach the callback.
        s_InEvent = true;
        try
        {
            if (HandleEvent(type, text, flag))
                return true;
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // The callback is told of the event even when handling it failed, but its answer is
            // dropped and the exception continues to the caller. The local reference keeps the
            // tested delegate and the invoked one the same if the static changes meanwhile.
            if (Ref<LoaderEventCallback> callback = loaderEventCallback; callback.Get() != nullptr)
                callback->Invoke(nullptr, type, text, flag);
            throw;
        }
        // The callback's answer becomes the result for the manager; without a callback it is
        // false. The callback gets null as the sender, since this method ignores its own.
        if (s_InEvent)
            if (Ref<LoaderEventCallback> callback = loaderEventCallback; callback.Get() != nullptr)
                return callback->Invoke(nullptr, type, text, flag);
        return false;
    }
}

QUORAX_REGISTER(game::LoaderEventCallback, game::kGameImage) {}

// The internal helpers, such as PickPrefix and HandleEvent, are not listed. Neither is
// s_ManifestFailed, which is reached through its add and remove methods.
QUORAX_REGISTER(game::AssetLoader, game::kGameImage)
{
    QUORAX_FIELD(s_StoredText, QUORAX_PRIVATE);
    QUORAX_FIELD(s_KindOnePrefix, QUORAX_PRIVATE);
    QUORAX_FIELD(s_KindTwoPrefix, QUORAX_PRIVATE);
    QUORAX_FIELD(s_InEvent, QUORAX_PRIVATE);
    QUORAX_FIELD(loaderEventCallback);
    QUORAX_FIELD(s_EventHandler, QUORAX_PRIVATE);
    QUORAX_FIELD(s_SecondHandler, QUORAX_PRIVATE);
    QUORAX_FIELD(currentBundle);
    QUORAX_METHOD(ResolveName);
    QUORAX_METHOD(get_KindOnePrefix);
    QUORAX_METHOD(get_KindTwoPrefix);
    QUORAX_METHOD(Load);
    QUORAX_METHOD(LoadAsync);
    QUORAX_METHOD(InstantiateChild);
    QUORAX_METHOD(LoadTextBytes);
    QUORAX_METHOD(Configure);
    QUORAX_METHOD(SetupPaths);
    QUORAX_METHOD(ConfigurePaths);
    QUORAX_METHOD(LoadManifest);
    QUORAX_METHOD(OnLoaderEvent);
    QUORAX_METHOD(LoadResource);
    QUORAX_METHOD(add_manifestFailed);
    QUORAX_METHOD(remove_manifestFailed);
}

// The root behaviour, the start-up hand-over and bundle loading end to end in the headless
// player, on two scenes of the data folder and on bundles written by the bundle writer:
//   - scene 1's root becomes the instance and hands its UI root and mode to the registry;
//   - the bundle manager in bundle mode: a synchronous request is done on return, an
//     asynchronous one in a later frame with its callback before done, a request into a
//     bundle that is not loaded is done at once without an asset or a callback;
//   - the start-up form initialises the UI service (the framework set up once, tables 181,
//     185 and 184 loaded forced from their bundles in that order, the version line logged)
//     and puts the main prefab under the UI root;
//   - loading scene 2: the first root survives in the DontDestroyOnLoad scene, the second
//     root registers as coroutine runner and screen-loader source, the instance stays;
//   - a loaded event with the loader ready opens the first screen once.
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Game/Common/AppMain.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/StartupForm.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/baseFun/DataTableReader.h"
#include "Game/Common/DataTables.h"
#include "Game/Common/PanelBase.h"
#include "Game/Common/ScreenLoader.h"
#include "Game/UI/ResourceService.h"
#include "Managed/Api/Assets/AssetBundle.h"
#include "Managed/Api/Core/AsyncOperation.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Managed/Api/Text/TextAsset.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Scenes/PreloadManager.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

using quorax::Ref;
using scenario::Frame;
using scenario::Utf8;
using game::BundleManager;
using game::GameRoot;
using GameObjectRef = Ref<MorvaEngine::GameObject>;

namespace
{
    constexpr const char* kSecondScenePath = "Assets/Scenes/Second.morva";
    constexpr int32_t kFirstRootMode = 3;

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
    QuoraxObject* Q(ScriptingObjectPtr object) { return reinterpret_cast<QuoraxObject*>(object); }

    // [SECTION] The data folder
    // Scene 1: "Root" with the root (its UI root the built-in "Canvas"), the application
    // object and the start-up form, stored disabled so that the play decides when it starts.
    // Scene 2: "Second root" with a screen loader and a second root that refers to it.
    ScriptingObjectPtr s_SecondLoader = nullptr;  // the build's loader instance, for the root built after it

    void FirstRootFields(ScriptingObjectPtr instance, void*)
    {
        Ref<GameRoot> root = Ref<GameRoot>::FromObject(Q(instance));
        root->uiRoot = GameObjectRef::FromObject(Q(GetOrCreateManagedWrapper(scenario::FindGameObject("Canvas"))));
        root->registryMode = kFirstRootMode;
    }

    void SecondLoaderFields(ScriptingObjectPtr instance, void*)
    {
        s_SecondLoader = instance;
        Ref<game::ScreenLoader>::FromObject(Q(instance))->screenName = S("Second");
    }

    void SecondRootFields(ScriptingObjectPtr instance, void*)
    {
        Ref<GameRoot>::FromObject(Q(instance))->screenLoaderRef = Ref<MorvaEngine::Component>::FromObject(Q(s_SecondLoader));
    }

    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        for (const char* name : {"GameRoot", "AppMain", "StartupForm", "ScreenLoader"})
            options.m_Scripts.push_back(DataFolderScript{name, "", game::kGameImage, 0});
        DataFolderScriptComponent root;
        root.gameObject = "Root";
        root.script = 0;
        root.setFields = &FirstRootFields;
        DataFolderScriptComponent app = root;
        app.script = 1;
        app.setFields = nullptr;
        DataFolderScriptComponent form = app;
        form.script = 2;
        form.enabled = false;
        options.m_ScriptComponents = {root, app, form};

        DataFolderScene second;
        second.path = kSecondScenePath;
        DataFolderScriptComponent loader;
        loader.gameObject = "Second root";
        loader.script = 3;
        loader.setFields = &SecondLoaderFields;
        DataFolderScriptComponent secondRoot = loader;
        secondRoot.script = 0;
        secondRoot.setFields = &SecondRootFields;
        second.m_ScriptComponents = {loader, secondRoot};
        options.m_Scenes.push_back(second);
        return options;
    }

    // [SECTION] The engine log while the play runs
    std::mutex s_LogMutex;
    std::vector<std::string> s_Log;
    void OnLog(const core::string& message, const core::string&, int, bool)
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        s_Log.push_back(message.c_str());
    }
    int Logged(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        int n = 0;
        for (const std::string& line : s_Log)
            n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    // [SECTION] Bundles
    // One bundle per asset path, named as the bundle manager derives it, holding a text asset
    // of those bytes under the path; loaded through the engine and registered with the
    // manager. Answers the bundle's name.
    std::string WriteAndLoadBundle(const std::string& folder, const std::string& assetPath, const std::vector<uint8_t>& bytes)
    {
        const std::string bundleName = Utf8(BundleManager::BundleNameForPath(S(assetPath), true));
        TextAsset* text = static_cast<TextAsset*>(Object::CreateInstanceOfType(TypeOf<TextAsset>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        text->SetName(assetPath.c_str());
        text->SetScript(core::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        const std::string path = folder + "/" + bundleName;
        {
            AssetBundleWriter writer(bundleName.c_str());
            writer.AddObject(*text);
            writer.AddAsset(assetPath.c_str(), *text, {});
            CHECK(writer.Write(path.c_str()));
        }
        DestroyObjectImmediate(text, true);
        Ref<MorvaEngine::AssetBundle> bundle = MorvaEngine::AssetBundle::LoadFromFileAsync(S(path))->get_assetBundle();
        CHECK(MorvaEngine::Object::op_Implicit(bundle));
        Ref<game::BundleEntry> entry = quorax::New<game::BundleEntry>();
        entry->bundle = bundle;
        entry->fileName = S(bundleName);
        BundleManager::LoadedBundles()->set_Item(S(bundleName), entry);
        return bundleName;
    }

    std::vector<uint8_t> StartupTable(int32_t n)
    {
        using namespace data_table_builder;
        DataTable t;
        t.columns = {{data_table::kText, true}, {data_table::kText}, {n == 185 ? data_table::kInt32 : data_table::kText}};
        if (n == 181)
            t.rows = {{std::string(GameRoot::kFirstScreenName), std::string("-"), std::string("3.1.4")}};
        else if (n == 185)
            t.rows = {{std::string(GameRoot::kVersionRowKey), std::string("-"), int64_t(27)}};
        else
            t.rows = {{std::string("x"), std::string("-"), std::string("y")}};
        return BuildDataTable(t);
    }

    std::string TablePath(int32_t n)
    {
        std::string path = data_table_builder::DataTablePath(GameRoot::kTableFolder, n);
        for (char& c : path)
            c = (char)tolower((unsigned char)c);
        return path;
    }

    // What the requests' callbacks saw.
    std::vector<std::string> s_Events;
    Ref<game::AssetRequest> Request(bool async)
    {
        Ref<game::AssetRequest> request = quorax::New<game::AssetRequest>();
        request->async = async;
        request->callback = game::AssetRequestCallback::Create([](Ref<game::AssetRequest> r) {
            s_Events.push_back(std::string("callback(done=") + (r->done ? "1" : "0") + ")");
        });
        return request;
    }

    std::string TextOfAsset(Ref<MorvaEngine::Object> asset)
    {
        Ref<MorvaEngine::TextAsset> text = quorax::As<MorvaEngine::TextAsset>(asset);
        return text.Get() != nullptr ? std::string(Utf8(text->get_name())) : std::string("<none>");
    }

    void CheckBundleRequests()
    {
        // 184's bundle is loaded (below): its asset, synchronously and then asynchronously.
        const std::string path = TablePath(184);
        Ref<game::AssetRequest> sync = Request(false);
        BundleManager::LoadAsset(S(path), sync);
        CHECK(sync->done);
        CHECK(TextOfAsset(sync->asset) == path);
        CHECK((s_Events == std::vector<std::string>{"callback(done=1)"}));

        s_Events.clear();
        Ref<game::AssetRequest> async = Request(true);
        BundleManager::LoadAsset(S(path), async);
        CHECK(!async->done);
        CHECK(s_Events.empty());
        for (int i = 0; i < 20 && !async->done; ++i)
            Frame();
        CHECK(async->done);
        CHECK(TextOfAsset(async->asset) == path);
        CHECK((s_Events == std::vector<std::string>{"callback(done=0)"}));  // before done
        CHECK(async->bundle.Get() != nullptr);

        // A sub-asset name picks sprites only: a text asset is not one.
        Ref<game::AssetRequest> sub = Request(false);
        sub->subAssetName = S(path);
        BundleManager::LoadAsset(S(path), sub);
        CHECK(sub->done && sub->asset.Get() == nullptr);

        // A bundle that is not loaded: done at once, no asset; the asynchronous form without
        // its callback.
        s_Events.clear();
        Ref<game::AssetRequest> missingSync = Request(false);
        BundleManager::LoadAsset(S("datatables/999.bytes"), missingSync);
        CHECK(missingSync->done && missingSync->asset.Get() == nullptr);
        Ref<game::AssetRequest> missingAsync = Request(true);
        BundleManager::LoadAsset(S("datatables/999.bytes"), missingAsync);
        CHECK(missingAsync->done && missingAsync->asset.Get() == nullptr);
        CHECK((s_Events == std::vector<std::string>{"callback(done=1)"}));
    }

    // [SECTION] The play
    void Play(const std::string& bundle, int argc, char** argv)
    {
        GetEngineCallbacks().logCallbacks.Register(OnLog);
        scenario::StartPlayer(bundle, argc, argv);
        Frame();

        // Scene 1's root is the instance and handed its UI root and mode over.
        GameObject* rootObject = scenario::FindGameObject("Root");
        CHECK(rootObject != nullptr);
        Ref<GameRoot> root = GameRoot::get_Instance();
        CHECK(root.Get() != nullptr);
        if (root.Get() == nullptr || rootObject == nullptr)
            return;
        CHECK(Utf8(root->get_gameObject()->get_name()) == "Root");
        CHECK(game::BaseFun::coroutineRunner.Get() == root.Get());
        CHECK(root->uiRoot.Get() != nullptr && Utf8(root->uiRoot->get_name()) == "Canvas");
        CHECK(game::PanelRegistry::UiRoot.Get() == root->uiRoot.Get());
        CHECK(game::PanelRegistry::RootMode == kFirstRootMode);
        CHECK(GameRoot::screenLoader.Get() == nullptr);  // this root names none

        // The start-up tables, each in its bundle.
        const std::string folder = bundle + "/bundles";
        std::filesystem::create_directories(folder);
        for (int32_t n : GameRoot::kStartupTables)
            WriteAndLoadBundle(folder, TablePath(n), StartupTable(n));
        BundleManager::loadMode = 1;
        BundleManager::readyCheck = game::ReadyCheck::Create([] { return true; });
        CheckBundleRequests();

        // The start-up form: the UI service initialised, the main prefab placed.
        Ref<game::StartupForm> form = root->GetComponent<game::StartupForm>();
        CHECK(form.Get() != nullptr && !form->get_enabled());
        if (form.Get() == nullptr)
            return;
        root->mainPrefab = quorax::New<MorvaEngine::GameObject>(S("MainPrefab"));
        form->handOverMode = 1;
        CHECK(!game::ResourceService::IsSetUp);
        form->set_enabled(true);
        Frame();
        CHECK(game::StartupForm::Instance.Get() == form.Get());
        CHECK(game::ResourceService::IsSetUp);
        CHECK(game::GameUi::Instance.Get() != nullptr && game::PanelRegistry::Host.Get() == game::GameUi::Instance.Get());
        for (int32_t n : GameRoot::kStartupTables)
            CHECK(game::DataTableReader::GetRowCount(n) == 1);
        CHECK(Utf8(game::DataTables::GetTextByName(181, 2, S(GameRoot::kFirstScreenName))) == "3.1.4");
        CHECK(Logged("Version 3.1.4 build 27") == 1);
        CHECK(Logged("ResourceService: set up for") == 1);
        Ref<MorvaEngine::Transform> uiTransform = root->uiRoot->get_transform();
        CHECK(uiTransform->get_childCount() == 2);  // after the built-in "Panel"
        if (uiTransform->get_childCount() == 2)
            CHECK(Utf8(uiTransform->GetChild(1)->get_name()) == "MainPrefab(Clone)");
        // Initialising again: the framework is not set up twice, nothing reloaded.
        game::GameUi::get_Instance()->Init();
        CHECK(Logged("ResourceService: set up for") == 1);
        CHECK(Logged("Version 3.1.4") == 1);

        // Scene 2: the first root survives, the second registers, the instance stays.
        Ref<MorvaEngine::AsyncOperation> load = MorvaEngine::SceneManagement::SceneManager::LoadSceneAsync(S("Second"),
                                                                                                          MorvaEngine::SceneManagement::LoadSceneMode::Single);
        CHECK(load.Get() != nullptr);
        // The level is read on the loading thread, in real time.
        for (int i = 0; i < 500 && load.Get() != nullptr && !load->get_isDone(); ++i)
        {
            Frame();
            usleep(10000);
        }
        Frame();
        CHECK(load.Get() != nullptr && load->get_isDone());
        GameObject* secondObject = scenario::FindGameObject("Second root");
        CHECK(secondObject != nullptr);
        CHECK(MorvaEngine::Object::op_Implicit(root));
        CHECK(rootObject->QueryTransform()->GetScene() == &GetSceneManager().GetDontDestroyOnLoadScene());
        CHECK(scenario::FindGameObject("Canvas") == nullptr);  // scene 1's own objects went with it
        CHECK(GameRoot::get_Instance().Get() == root.Get());
        if (secondObject != nullptr)
        {
            GameObjectRef second = GameObjectRef::FromObject(Q(GetOrCreateManagedWrapper(secondObject)));
            Ref<GameRoot> secondRoot = second->GetComponent<GameRoot>();
            Ref<game::ScreenLoader> loader = second->GetComponent<game::ScreenLoader>();
            CHECK(secondRoot.Get() != nullptr && loader.Get() != nullptr);
            CHECK(game::BaseFun::coroutineRunner.Get() == secondRoot.Get());
            CHECK(GameRoot::screenLoader.Get() == loader.Get());
            CHECK(loader.Get() != nullptr && Utf8(loader->screenName) == "Second");
        }

        // Loaded, with the loader ready: the first screen opens once.
        Ref<game::AppMain> app = game::AppMain::get_Instance();
        CHECK(app.Get() != nullptr && app->ActionsA->at(0).Get() != nullptr);
        if (app.Get() == nullptr || app->ActionsA->at(0).Get() == nullptr)
            return;
        app->ActionsA->at(0)->Invoke(3, nullptr, nullptr);
        form->HandleLaunchEvent(3, nullptr, nullptr);
        const std::string first = std::string(game::StartupForm::kOpenPrefix) + GameRoot::kFirstScreenName + game::StartupForm::kOpenSuffix;
        int opened = 0;
        Ref<game::PanelRegistry::RecordList> panels = game::PanelRegistry::GetPanels();
        for (int32_t i = 0; i < panels->get_Count(); ++i)
            opened += Utf8(panels->get_Item(i)->GetPart0()) == first ? 1 : 0;
        CHECK(opened == 1);
        CHECK(app->ActionsA->at(0).Get() == nullptr);
        CHECK(Logged("StartupForm: opening Main") == 1);

        BundleManager::loadMode = 0;
        BundleManager::readyCheck = nullptr;
        BundleManager::LoadedBundles()->Clear();
        GetEngineCallbacks().logCallbacks.Unregister(OnLog);
        // The opened screen's loads may still be on the loading thread: the process must not
        // end (its statics going) under them.
        GetPreloadManager().CompleteAll();
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_game_root", &ScenarioOptions, &Play, "game root scenario passed"});
}

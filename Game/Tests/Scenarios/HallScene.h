#pragma once
// The lobby hall in the headless player, for its scenario, the shed game's and the hall's frame
// benchmark, on the client's own content (Game/Content, built into the data folder as the
// client's build is):
//   - HallPlayerOptions: the content's scenes and prefabs with the scripts the lobby adds at
//     run time; with launch, level0 is the content's launch scene (the game root, the start-up
//     hand-over to "Start", the platform bridge, the services, the UI root); without, level0
//     holds only the game root and the platform bridge, and the scenes are loaded by the test;
//   - StartHallPlayer: the player started on a screen of the content's 1280 x 720 with the
//     files in a documents folder of the run and the UI service as the panels' host, the file
//     cache the hall's base polls;
//   - UseResourcesMode: the asset loader set up as the launch scene's settings set it (assets
//     through Resources.Load), for a player started without the launch scene;
//   - OpenHall: the "Hall" scene (or another of the hall's scenes) opened through the panel
//     registry as a scene switch opens it (the registry's open hook enters the hall); answers
//     its controller once its screen is attached (null past the frame budget);
//   - FindPath: an object of a loaded scene by its path;
//   - HallItem: a clicked item of the hall.

#include <stdlib.h>

#include <functional>
#include <string>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/UiItem.h"
#include "Game/Lobby/VersionedFileCache.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Lobby/Hall/HallScreen.h"
#include "Game/Common/PanelRegistry.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/GraphicRaycaster.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Tools/DataFolderBuilder/DataFolderBuilder.h"

namespace game_scenario
{
    using quorax::Array;
    using quorax::Ref;
    using GameObjectRef = Ref<MorvaEngine::GameObject>;
    namespace hall_scene = game::lobby_texts::hall;

    inline Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // The frames OpenHall waits at most for the scene and its screen: the scene loads on the
    // loading thread, which a loaded machine slows against the frames (a few seconds of them).
    constexpr int kHallOpenFrames = 3000;

    inline DataFolderOptions HallPlayerOptions(bool launch)
    {
        DataFolderOptions options;
        options.contentFolder = DefaultContentFolder();
        options.contentFirstScene = launch;
        if (!launch)
        {
            options.m_Scripts.push_back(DataFolderScript{ "GameRoot", "", game::kGameImage, 0 });
            options.m_Scripts.push_back(DataFolderScript{ "PlatformBridge", "", game::kGameImage, 0 });
            options.m_ScriptComponents.push_back(scenario::ScriptComponent("Root", 0));
            options.m_ScriptComponents.push_back(scenario::ScriptComponent("G_instance", 1));
        }
        // What the screens add at run time.
        for (const char* name : { "HallScreen", "LoginView", "VersionedFileCache", "ListItemView" })
            options.m_Scripts.push_back(DataFolderScript{ name, "", game::kGameImage, 0 });
        return options;
    }

    inline GameObjectRef NewObject(const std::string& name, const GameObjectRef& parent)
    {
        GameObjectRef go = quorax::New<MorvaEngine::GameObject>(S(name));
        if (parent.Get() != nullptr)
            go->get_transform()->SetParent(parent->get_transform(), false);
        return go;
    }

    // The object at a scene path ("Start/Screen/Panel/btnSignIn"): its root by name, the rest
    // below it; null when any part is missing.
    inline GameObjectRef FindPath(const std::string& path)
    {
        const size_t slash = path.find('/');
        GameObjectRef root = MorvaEngine::GameObject::Find(S(path.substr(0, slash)));
        if (!MorvaEngine::Object::op_Implicit(root) || slash == std::string::npos)
            return MorvaEngine::Object::op_Implicit(root) ? root : GameObjectRef();
        Ref<MorvaEngine::Transform> below = root->get_transform()->Find(S(path.substr(slash + 1)));
        return MorvaEngine::Object::op_Implicit(below) ? below->get_gameObject() : GameObjectRef();
    }

    // beforeStart runs once the player is up, before the first frame starts scene 0's scripts.
    inline void StartHallPlayer(const std::string& bundle, int argc, char** argv, const std::function<void()>& beforeStart = nullptr)
    {
        const std::string documents = bundle.substr(0, bundle.rfind('/')) + "/Documents";
        setenv("MORVA_DOCUMENTS_PATH", documents.c_str(), 1);
        constexpr int kScreenWidth = 1280, kScreenHeight = 720;
        scenario::StartPlayerOnScreen(bundle, argc, argv, kScreenWidth, kScreenHeight);
        if (beforeStart)
            beforeStart();
        scenario::Frame();
        // Without the launch scene the root has no UI root: a canvas in its place (an overlay, the engine's default)
        // with its raycaster, as the launch scene's UiRoot (the panels the hall places go under it).
        Ref<game::GameRoot> root = game::GameRoot::get_Instance();
        if (MorvaEngine::Object::op_Implicit(root) && !MorvaEngine::Object::op_Implicit(root->uiRoot))
        {
            GameObjectRef uiRoot = NewObject("UiRoot", nullptr);
            Ref<MorvaEngine::Canvas> canvas = uiRoot->AddComponent<MorvaEngine::Canvas>();
            uiRoot->AddComponent<MorvaEngine::UI::GraphicRaycaster>();
            MorvaEngine::Object::DontDestroyOnLoad(uiRoot);
            root->uiRoot = uiRoot;
            game::PanelRegistry::UiRoot = uiRoot;
            game::PanelRegistry::rootLayer = canvas;
        }
        game::GameUi::get_Instance();
        game::VersionedFileCache::set_Instance(NewObject("Cache", nullptr)->AddComponent<game::VersionedFileCache>());
    }

    inline void UseResourcesMode()
    {
        constexpr int32_t kResourcesMode = 0, kLogLevel = 5;
        game::AssetLoader::Configure(0, kResourcesMode, kLogLevel, System::String::Empty(), true, nullptr, nullptr);
    }

    // The hall's scene (or another scene of the hall: "RoomList") as a scene switch opens it:
    // a record of its name through the registry's host, which loads the build's scene;
    // binding it enters the hall.
    inline Ref<game::HallController> OpenHall(const char* scene = hall_scene::kHallObject)
    {
        game::PanelRegistry::Open(game::PanelRegistry::NamedSpec(S(scene)));
        for (int frame = 0; frame < kHallOpenFrames; ++frame)
        {
            Ref<game::HallController> controller = game::HallController::get_Instance();
            if (MorvaEngine::Object::op_Implicit(controller) && controller->screen.Get() != nullptr)
            {
                Ref<game::PanelRecord> record = game::PanelRegistry::Find(S(scene));
                if (record.Get() != nullptr && record->State == 2)
                    return controller;
            }
            scenario::Frame();
        }
        return nullptr;
    }

    // A clicked item of the hall bound to action, holding data.
    inline Ref<game::UiItem> HallItem(const char* name, int32_t action, Ref<System::Object> data)
    {
        GameObjectRef go = NewObject(name, nullptr);
        Ref<game::UiItem> item = go->AddComponent<game::UiItem>();
        item->actionName = S(hall_scene::kActionNames[action]);
        item->valueHolder = go->AddComponent<game::ParamNode>();
        item->valueHolder->value = data;
        return item;
    }

}

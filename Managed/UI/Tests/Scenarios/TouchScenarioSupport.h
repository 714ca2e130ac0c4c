#pragma once
// What the managed UI's touch scenarios share in the headless player: the start on a touch
// screen with an event system and game objects with rect transforms made through the API,
// over what every touch scenario shares (the main view, the injected finger, the exception
// check: TouchScenarioShared.h).
#include <string>

#include "Managed/Api/Components/Components.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/StandaloneInputModule.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Scripting/Tests/Scenarios/TouchScenarioShared.h"

namespace touchscenario
{
    using GameObjectRef = quorax::Ref<MorvaEngine::GameObject>;

    // A new game object with a rect transform, under parent (keeping its local values) when
    // given.
    inline GameObjectRef RectObject(const char* name, quorax::Ref<MorvaEngine::Transform> parent)
    {
        GameObjectRef go = quorax::New<MorvaEngine::GameObject>(quorax::Ref<System::String>(QuoraxStringNew(name)));
        go->AddComponent(quorax::TypeOf<MorvaEngine::RectTransform>());
        if (parent.Get() != nullptr)
            go->get_transform()->SetParent(parent, false);
        return go;
    }

    // The player started on the bundle through its first scene (whose "Root" holds the
    // scenario's script), a width x height screen of one view point a pixel (the headless
    // display reports no size) whose touches view is the main view, and an event system with
    // the standalone input module. StopTouches undoes the view.
    inline void StartOnTouchScreen(const std::string& bundle, int argc, char** argv, MainView& view, int width, int height)
    {
        scenario::StartPlayer(bundle, argc, argv);
        CHECK(scenario::FindGameObject("Root") != nullptr);
        SetTouchMainView(&view);
        SetTouchScreenSize(width, height);
        GetScreenManager().UpdateOrientationAndSize(1, width, height);
        GameObjectRef system = quorax::New<MorvaEngine::GameObject>(quorax::Ref<System::String>(QuoraxStringNew("EventSystem")));
        system->AddComponent<MorvaEngine::EventSystems::EventSystem>();
        system->AddComponent<MorvaEngine::EventSystems::StandaloneInputModule>();
    }
    inline void StopTouches()
    {
        SetTouchMainView(nullptr);
        host::ResetInjectedTouches();
    }

    // The rect transform pinned to its parent's lower left corner at (x, y), width x height.
    inline void PlaceAtLowerLeft(const GameObjectRef& go, float x, float y, float width, float height)
    {
        quorax::Ref<MorvaEngine::RectTransform> rect = quorax::Cast<MorvaEngine::RectTransform>(go->get_transform());
        rect->set_anchorMin(MorvaEngine::Vector2(0, 0));
        rect->set_anchorMax(MorvaEngine::Vector2(0, 0));
        rect->set_pivot(MorvaEngine::Vector2(0, 0));
        rect->set_anchoredPosition(MorvaEngine::Vector2(x, y));
        rect->set_sizeDelta(MorvaEngine::Vector2(width, height));
    }
}

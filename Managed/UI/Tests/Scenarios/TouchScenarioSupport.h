#pragma once
// What the managed UI's touch scenarios share in the headless player: the start on a touch
// screen with an event system, game objects with rect transforms made through the API and a
// screen-space overlay canvas, over what every touch scenario shares (the main view, the
// injected finger, the exception check: TouchScenarioShared.h).
#include <stdio.h>

#include <string>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/GraphicRaycaster.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/StandaloneInputModule.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Scripting/Tests/Scenarios/TouchScenarioShared.h"
#include "Runtime/UI/Canvas/Canvas.h"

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

    // The engine object behind an API wrapper.
    template<class T, class W>
    T* Native(const quorax::Ref<W>& wrapper)
    {
        return static_cast<T*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(wrapper.GetObject())));
    }

    // A root canvas in screen-space overlay mode, with its graphic raycaster: from the next
    // frame on its rect transform covers the screen, one unit a pixel. (A new canvas renders
    // in world space, and the API cannot change that, so the engine's own setter does.)
    inline GameObjectRef OverlayCanvas(const char* name)
    {
        GameObjectRef canvas = RectObject(name, nullptr);
        quorax::Ref<MorvaEngine::Canvas> component = canvas->AddComponent<MorvaEngine::Canvas>();
        Native<UI::Canvas>(component)->SetRenderMode(UI::kRenderModeScreenOverlay);
        canvas->AddComponent<MorvaEngine::UI::GraphicRaycaster>();
        return canvas;
    }

    // True when the rect transform's world corners are the screen's (0, 0) to (width, height);
    // otherwise prints them.
    inline bool CoversScreen(const GameObjectRef& go, int width, int height)
    {
        quorax::Ref<quorax::Array<MorvaEngine::Vector3>> corners = quorax::Array<MorvaEngine::Vector3>::New(4);
        quorax::Cast<MorvaEngine::RectTransform>(go->get_transform())->GetWorldCorners(corners);
        const MorvaEngine::Vector3 low = corners->at(0), high = corners->at(2);
        const bool covers = low.x == 0.0f && low.y == 0.0f && high.x == (float)width && high.y == (float)height;
        if (!covers)
            printf("  corners (%g, %g) to (%g, %g), expected (0, 0) to (%d, %d)\n", low.x, low.y, high.x, high.y, width, height);
        return covers;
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

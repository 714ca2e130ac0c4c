#pragma once
// What the managed UI's touch scenarios share in the headless player: the start on a touch
// screen with an event system, game objects with rect transforms made through the API and a
// screen-space overlay canvas, over what every touch scenario shares (the main view, the
// injected finger, the exception check: TouchScenarioShared.h).
#include <stdio.h>

#include <initializer_list>
#include <string>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/GraphicRaycaster.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/StandaloneInputModule.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Scripting/Tests/Scenarios/TouchScenarioShared.h"
#include "Runtime/UI/Canvas/Canvas.h"

namespace touchscenario
{
    using GameObjectRef = quorax::Ref<MorvaEngine::GameObject>;

    // The data folder of a touch scenario: its driver script ("ScenarioScripts.dll", the global
    // namespace) on the first scene's "Root", the event system's scripts and the named scripts
    // of the UI image.
    inline DataFolderOptions TouchScenarioOptions(const char* driver, std::initializer_list<const char*> uiScripts)
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{driver, "", "ScenarioScripts.dll", 0});
        for (const char* name : {"EventSystem", "StandaloneInputModule", "BaseInput"})
            options.m_Scripts.push_back(DataFolderScript{name, "MorvaEngine.EventSystems", MorvaEngine::UI::kUiImage, 0});
        for (const char* name : uiScripts)
            options.m_Scripts.push_back(DataFolderScript{name, "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0});
        DataFolderScriptComponent root;
        root.gameObject = "Root";
        root.script = 0;
        options.m_ScriptComponents.push_back(root);
        return options;
    }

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

    // The red, green and blue of a drawn pixel.
    struct Rgb
    {
        int r, g, b;
    };

    // A camera drawing into a render texture of the screen's size (the player without the shell
    // has no back buffer, a surfaceless context), and a screen-space canvas of that camera with
    // its graphic raycaster, whose pixels are read back. The API sets neither the render mode
    // nor the camera of a canvas, so the engine's own setters do.
    struct CameraCanvas
    {
        void Create(int width, int height)
        {
            target = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
            target->AssignNewInstanceID();
            target->SetWidth(width);
            target->SetHeight(height);
            target->AwakeAfterLoad(0);
            cameraObject = quorax::New<MorvaEngine::GameObject>(quorax::Ref<System::String>(QuoraxStringNew("Camera")));
            camera = cameraObject->AddComponent<MorvaEngine::Camera>();
            Native<Camera>(camera)->SetTargetTexture(target);
            Native<Camera>(camera)->SetHDR(false);
            Native<Camera>(camera)->SetAllowMSAA(false);
            // The data folder's graphics tiers leave the rendering path at 0 (vertex-lit), whose
            // loop draws only vertex-lit passes; the UI shader's pass is a plain one.
            Native<Camera>(camera)->SetRenderingPath(1);
            canvas = RectObject("Canvas", nullptr);
            quorax::Ref<MorvaEngine::Canvas> component = canvas->AddComponent<MorvaEngine::Canvas>();
            Native<UI::Canvas>(component)->SetRenderMode(UI::kRenderModeScreenCamera);
            Native<UI::Canvas>(component)->SetCamera(Native<Camera>(camera));
            canvas->AddComponent<MorvaEngine::UI::GraphicRaycaster>();
        }
        // (x, y) from the lower left of the last drawn frame.
        Rgb PixelAt(int x, int y)
        {
            uint8_t rgba[4] = {};
            ImageView view(1, 1, 4, kTexFormatRGBA32, rgba);
            RenderTexture::SetActive(target);
            CHECK(GetGraphicsDevice().ReadbackImage(view, x, y, 1, 1, 0, 0));
            RenderTexture::SetActive(nullptr);
            return Rgb{rgba[0], rgba[1], rgba[2]};
        }
        void Destroy()
        {
            Native<Camera>(camera)->SetTargetTexture(nullptr);
            DestroyObjectImmediate(target);
            target = nullptr;
        }

        RenderTexture* target = nullptr;
        GameObjectRef cameraObject;
        quorax::Ref<MorvaEngine::Camera> camera;
        GameObjectRef canvas;
    };
}

// A button pressed by a finger in the headless player, read back from the OpenGL ES device's
// pixels: a screen-space canvas of a camera holds a button made of an image (white) and a
// text; a touch injected through the host over it and held for 0.2 s of virtual time shows the
// pressed tint (200/255) once the colour fade is over; lifting the finger clicks exactly once,
// and 0.1 s later the button, selected by the press, shows the highlighted tint (245/255).
// A tap one pixel beside its edge misses it, one pixel inside hits it.
// The player without the shell has no back buffer (a surfaceless context), so the camera draws
// into a render texture of the screen's size, which is read.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/GraphicRaycaster.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Tests/Scenarios/TouchScenarioSupport.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/UI/Canvas/Canvas.h"

using quorax::Ref;
using MorvaEngine::Vector2;
using scenario::Frame;
using namespace touchscenario;

namespace
{
    const int32_t kFinger = 3;
    int s_Clicks = 0;
}

// [SECTION] The scenario's scripts
class ScenarioButtonDriver : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioButtonDriver, "", "ScenarioButtonDriver", MorvaEngine::ManagedBehaviour)
};

QUORAX_REGISTER(ScenarioButtonDriver, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{"ScenarioButtonDriver", "", "ScenarioScripts.dll", 0});
        for (const char* name : {"EventSystem", "StandaloneInputModule", "BaseInput"})
            options.m_Scripts.push_back(DataFolderScript{name, "MorvaEngine.EventSystems", MorvaEngine::UI::kUiImage, 0});
        for (const char* name : {"GraphicRaycaster", "Image", "Text", "Button"})
            options.m_Scripts.push_back(DataFolderScript{name, "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0});
        DataFolderScriptComponent root;
        root.gameObject = "Root";
        root.script = 0;
        options.m_ScriptComponents.push_back(root);
        return options;
    }

    // The red, green and blue of the drawn frame's pixel (x, y from the lower left).
    struct Rgb
    {
        int r, g, b;
    };
    RenderTexture* s_Target = nullptr;
    Rgb PixelAt(int x, int y)
    {
        uint8_t rgba[4] = {};
        ImageView view(1, 1, 4, kTexFormatRGBA32, rgba);
        RenderTexture::SetActive(s_Target);
        CHECK(GetGraphicsDevice().ReadbackImage(view, x, y, 1, 1, 0, 0));
        RenderTexture::SetActive(nullptr);
        return Rgb{rgba[0], rgba[1], rgba[2]};
    }
    bool Grey(const Rgb& p, int value)
    {
        const bool near = abs(p.r - value) <= 1 && abs(p.g - value) <= 1 && abs(p.b - value) <= 1;
        if (!near)
            printf("  pixel (%d, %d, %d), expected %d\n", p.r, p.g, p.b, value);
        return near;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        const int width = 320, height = 480;
        MainView view(host::MakeRect(0, 0, width, height));
        StartOnTouchScreen(bundle, argc, argv, view, width, height);

        // The camera and its target; the canvas in front of it (the API sets neither the render
        // mode nor the camera of a canvas, so the engine's own setters do).
        s_Target = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
        s_Target->AssignNewInstanceID();
        s_Target->SetWidth(width);
        s_Target->SetHeight(height);
        s_Target->AwakeAfterLoad(0);
        GameObjectRef cameraObject = quorax::New<MorvaEngine::GameObject>(Ref<System::String>(QuoraxStringNew("Camera")));
        Ref<MorvaEngine::Camera> camera = cameraObject->AddComponent<MorvaEngine::Camera>();
        Native<Camera>(camera)->SetTargetTexture(s_Target);
        Native<Camera>(camera)->SetHDR(false);
        Native<Camera>(camera)->SetAllowMSAA(false);
        // The data folder's graphics tiers leave the rendering path at 0 (vertex-lit), whose
        // loop draws only vertex-lit passes; the UI shader's pass is a plain one.
        Native<Camera>(camera)->SetRenderingPath(1);

        // The button covers x 100..300, y 200..400 of the canvas; its label sits in the middle,
        // away from the pixels read.
        GameObjectRef canvas = RectObject("Canvas", nullptr);
        Ref<MorvaEngine::Canvas> canvasComponent = canvas->AddComponent<MorvaEngine::Canvas>();
        Native<UI::Canvas>(canvasComponent)->SetRenderMode(UI::kRenderModeScreenCamera);
        Native<UI::Canvas>(canvasComponent)->SetCamera(Native<Camera>(camera));
        canvas->AddComponent<MorvaEngine::UI::GraphicRaycaster>();
        GameObjectRef buttonObject = RectObject("Button", canvas->get_transform());
        PlaceAtLowerLeft(buttonObject, 100, 200, 200, 200);
        Ref<MorvaEngine::UI::Image> image = buttonObject->AddComponent<MorvaEngine::UI::Image>();
        image->set_color(MorvaEngine::Color(1, 1, 1, 1));
        GameObjectRef label = RectObject("Label", buttonObject->get_transform());
        quorax::Cast<MorvaEngine::RectTransform>(label->get_transform())->set_sizeDelta(Vector2(80, 30));
        Ref<MorvaEngine::UI::Text> text = label->AddComponent<MorvaEngine::UI::Text>();
        text->AssignDefaultFont();
        text->set_text(Ref<System::String>(QuoraxStringNew("Press")));
        text->set_color(MorvaEngine::Color(0, 0, 0, 1));
        Ref<MorvaEngine::UI::Button> button = buttonObject->AddComponent<MorvaEngine::UI::Button>();
        button->set_targetGraphic(image);
        button->get_onClick()->AddListener(MorvaEngine::Events::MorvaAction<>::Create([] { ++s_Clicks; }));
        Frame();
        Frame();
        CHECK(Grey(PixelAt(110, 210), 255));
        CHECK(PixelAt(90, 210).r != 255);  // the camera's background beside the button

        // The view's y grows downwards, the screen's upwards.
        const double fx = 120, fy = height - 220;
        Finger(&view, kFinger, host::kTouchPhaseBegan, host::kTouchesBegan, fx, fy);
        for (int frame = 0; frame < 10; ++frame)  // 0.2 s held
        {
            Frame();
            if (frame == 0)
                Finger(&view, kFinger, host::kTouchPhaseStationary, host::kTouchesMoved, fx, fy);
        }
        CHECK(Grey(PixelAt(110, 210), 200));
        CHECK(Grey(PixelAt(290, 390), 200));
        CHECK(s_Clicks == 0);

        Finger(&view, kFinger, host::kTouchPhaseEnded, host::kTouchesEnded, fx, fy);
        Frame();
        CHECK(s_Clicks == 1);
        for (int frame = 0; frame < 5; ++frame)  // 0.1 s
            Frame();
        CHECK(s_Clicks == 1);
        CHECK(Grey(PixelAt(110, 210), 245));
        CHECK(MorvaEngine::EventSystems::EventSystem::get_current()->get_currentSelectedGameObject().GetObject() == buttonObject.GetObject());

        // Through the camera's ray: one pixel left of the button no click, one pixel inside its
        // lower left corner a click.
        const struct
        {
            double x, y;
            int clicks;
        } edgeTaps[] = {{99, 220, 1}, {101, 201, 2}};
        for (const auto& tap : edgeTaps)
        {
            Finger(&view, kFinger, host::kTouchPhaseBegan, host::kTouchesBegan, tap.x, height - tap.y);
            Frame();
            Finger(&view, kFinger, host::kTouchPhaseEnded, host::kTouchesEnded, tap.x, height - tap.y);
            Frame();
            CHECK(s_Clicks == tap.clicks);
        }

        StopTouches();
        Native<Camera>(camera)->SetTargetTexture(nullptr);
        DestroyObjectImmediate(s_Target);
        s_Target = nullptr;
    }

    void PlayChecked(const std::string& bundle, int argc, char** argv) { PlayReportingExceptions(&Play, bundle, argc, argv); }
}

int main(int argc, char** argv)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return scenario::Run(argc, argv, {"morva_ui_button_press", &ScenarioOptions, &PlayChecked, "button press scenario passed"});
}

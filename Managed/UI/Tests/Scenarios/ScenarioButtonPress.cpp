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
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/GraphicRaycaster.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Tests/Scenarios/TouchScenarioSupport.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Runtime/Scripting/ScriptingApi.h"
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
    DataFolderOptions ScenarioOptions() { return TouchScenarioOptions("ScenarioButtonDriver", {"GraphicRaycaster", "Image", "Text", "Button"}); }

    CameraCanvas s_Drawn;
    Rgb PixelAt(int x, int y) { return s_Drawn.PixelAt(x, y); }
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

        // The button covers x 100..300, y 200..400 of the canvas; its label sits in the middle,
        // away from the pixels read.
        s_Drawn.Create(width, height);
        GameObjectRef canvas = s_Drawn.canvas;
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
        s_Drawn.Destroy();
    }

    void PlayChecked(const std::string& bundle, int argc, char** argv) { PlayReportingExceptions(&Play, bundle, argc, argv); }
}

int main(int argc, char** argv)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    return scenario::Run(argc, argv, {"morva_ui_button_press", &ScenarioOptions, &PlayChecked, "button press scenario passed"});
}

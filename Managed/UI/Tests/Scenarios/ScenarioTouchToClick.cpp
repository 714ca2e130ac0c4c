// A finger on the host's screen reaching a click handler in the headless player: the touch is
// injected into the host's main view, published by the frame's input step, read through the
// engine's input calls by the standalone input module of the current event system, raycast
// and dispatched as a press, then, when the finger lifts, a release and exactly one click.
// The hit comes from the graphic raycaster of an overlay canvas: the target's image, drawn by
// the canvas, under the finger. A thin strip is hit one pixel inside each edge and missed one
// pixel outside.
#include <stdio.h>

#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Managed/UI/EventSystems/EventInterfaces.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Tests/Scenarios/TouchScenarioSupport.h"
#include "Managed/UI/Widgets/Image.h"

using quorax::Ref;
using MorvaEngine::EventSystems::PointerEventData;
using scenario::Frame;
using namespace touchscenario;

namespace
{
    const int32_t kFinger = 7;

    // What the handlers saw ("down Target x y", "up", "click 1"): plain values only.
    std::vector<std::string>& Seen()
    {
        static std::vector<std::string> seen;
        return seen;
    }
}

// [SECTION] The scenario's scripts
class ScenarioTouchDriver : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioTouchDriver, "", "ScenarioTouchDriver", MorvaEngine::ManagedBehaviour)
};

class ScenarioClickHandler : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioClickHandler, "", "ScenarioClickHandler", MorvaEngine::ManagedBehaviour,
                 MorvaEngine::EventSystems::IPointerDownHandler, MorvaEngine::EventSystems::IPointerUpHandler,
                 MorvaEngine::EventSystems::IPointerClickHandler)

public:
    ScenarioClickHandler() {}
    void OnPointerDown(Ref<PointerEventData> e)
    {
        Seen().push_back("down " + scenario::Utf8(get_gameObject()->get_name()) + " " + std::to_string((int)e->get_position().x) + " " +
                         std::to_string((int)e->get_position().y));
    }
    void OnPointerUp(Ref<PointerEventData>) { Seen().push_back("up"); }
    void OnPointerClick(Ref<PointerEventData> e) { Seen().push_back("click " + std::to_string(e->get_clickCount())); }
};

QUORAX_REGISTER(ScenarioTouchDriver, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(ScenarioClickHandler, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        for (const char* name : {"ScenarioTouchDriver", "ScenarioClickHandler"})
            options.m_Scripts.push_back(DataFolderScript{name, "", "ScenarioScripts.dll", 0});
        for (const char* name : {"EventSystem", "StandaloneInputModule", "BaseInput"})
            options.m_Scripts.push_back(DataFolderScript{name, "MorvaEngine.EventSystems", MorvaEngine::UI::kUiImage, 0});
        for (const char* name : {"GraphicRaycaster", "Image"})
            options.m_Scripts.push_back(DataFolderScript{name, "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0});
        DataFolderScriptComponent root;
        root.gameObject = "Root";
        root.script = 0;
        options.m_ScriptComponents.push_back(root);
        return options;
    }

    // A tap at the screen point (x, y): the view's y grows downwards, the screen's upwards.
    void Tap(MainView& view, int height, double x, double y)
    {
        Finger(&view, kFinger, host::kTouchPhaseBegan, host::kTouchesBegan, x, height - y);
        Frame();
        Finger(&view, kFinger, host::kTouchPhaseEnded, host::kTouchesEnded, x, height - y);
        Frame();
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        const int width = 320, height = 480;
        MainView view(host::MakeRect(0, 0, width, height));
        StartOnTouchScreen(bundle, argc, argv, view, width, height);
        // The target's image covers the screen rectangle x 100..300, y 200..400 (anchored at
        // the canvas's lower left corner); the strip's x 100..300, y 40..80.
        GameObjectRef canvas = OverlayCanvas("Canvas");
        GameObjectRef target = RectObject("Target", canvas->get_transform());
        PlaceAtLowerLeft(target, 100, 200, 200, 200);
        target->AddComponent<MorvaEngine::UI::Image>();
        target->AddComponent<ScenarioClickHandler>();
        GameObjectRef strip = RectObject("Strip", canvas->get_transform());
        PlaceAtLowerLeft(strip, 100, 40, 200, 40);
        strip->AddComponent<MorvaEngine::UI::Image>();
        strip->AddComponent<ScenarioClickHandler>();
        Frame();
        CHECK(MorvaEngine::EventSystems::EventSystem::get_current().Get() != nullptr);
        CHECK(CoversScreen(canvas, width, height));

        Finger(&view, kFinger, host::kTouchPhaseBegan, host::kTouchesBegan, 200, height - 300);
        Frame();
        Frame();  // held: nothing more
        Finger(&view, kFinger, host::kTouchPhaseEnded, host::kTouchesEnded, 200, height - 300);
        Frame();
        Frame();
        const std::vector<std::string> clicked{"down Target 200 300", "up", "click 1"};
        CHECK(Seen() == clicked);
        if (Seen() != clicked)
            scenario::Print("seen", Seen());

        // A touch outside the images reaches nobody.
        Seen().clear();
        Tap(view, height, 20, 20);
        CHECK(Seen().empty());

        // The strip, one pixel inside and outside each edge. The taps come quicker than a
        // multiple click's interval, so the click count is left out of the comparison.
        struct StripTap
        {
            int x, y;
            bool hit;
        };
        const StripTap taps[] = {
            {160, 60, true},  {160, 41, true},   {160, 79, true},   {101, 60, true},  {299, 60, true},
            {160, 39, false}, {160, 81, false}, {99, 60, false},  {301, 60, false},
        };
        for (const StripTap& tap : taps)
        {
            Seen().clear();
            Tap(view, height, tap.x, tap.y);
            const std::string down = "down Strip " + std::to_string(tap.x) + " " + std::to_string(tap.y);
            const bool hit = Seen().size() == 3 && Seen()[0] == down && Seen()[1] == "up";
            const bool missed = Seen().empty();
            if (tap.hit ? !hit : !missed)
            {
                printf("  strip tap (%d, %d): expected %s\n", tap.x, tap.y, tap.hit ? "a hit" : "a miss");
                scenario::Print("seen", Seen());
            }
            CHECK(tap.hit ? hit : missed);
        }

        StopTouches();
    }

    void PlayChecked(const std::string& bundle, int argc, char** argv) { PlayReportingExceptions(&Play, bundle, argc, argv); }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_ui_touch_click", &ScenarioOptions, &PlayChecked, "touch to click scenario passed"});
}

// A finger on the host's screen reaching a click handler in the headless player: the touch is
// injected into the host's main view, published by the frame's input step, read through the
// engine's input calls by the standalone input module of the current event system, raycast
// and dispatched as a press, then, when the finger lifts, a release and exactly one click.
// The hit comes from the graphic raycaster of an overlay canvas: the target's image, drawn by
// the canvas, under the finger.
#include <stdio.h>

#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/GraphicRaycaster.h"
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

    // What the handler saw ("down x y", "up", "click"): plain values only.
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
        Seen().push_back("down " + std::to_string((int)e->get_position().x) + " " + std::to_string((int)e->get_position().y));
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

    void Play(const std::string& bundle, int argc, char** argv)
    {
        const int width = 320, height = 480;
        MainView view(host::MakeRect(0, 0, width, height));
        StartOnTouchScreen(bundle, argc, argv, view, width, height);
        // An overlay canvas with its graphic raycaster; the target's image covers the screen
        // rectangle x 100..300, y 200..400 (anchored at the canvas's lower left corner).
        GameObjectRef canvas = RectObject("Canvas", nullptr);
        canvas->AddComponent<MorvaEngine::Canvas>();
        canvas->AddComponent<MorvaEngine::UI::GraphicRaycaster>();
        GameObjectRef target = RectObject("Target", canvas->get_transform());
        PlaceAtLowerLeft(target, 100, 200, 200, 200);
        target->AddComponent<MorvaEngine::UI::Image>();
        target->AddComponent<ScenarioClickHandler>();
        Frame();
        CHECK(MorvaEngine::EventSystems::EventSystem::get_current().Get() != nullptr);

        // The view's y grows downwards, the screen's upwards: (200, height - 300) is (200, 300).
        Finger(&view, kFinger, host::kTouchPhaseBegan, host::kTouchesBegan, 200, height - 300);
        Frame();
        Frame();  // held: nothing more
        Finger(&view, kFinger, host::kTouchPhaseEnded, host::kTouchesEnded, 200, height - 300);
        Frame();
        Frame();
        CHECK((Seen() == std::vector<std::string>{"down 200 300", "up", "click 1"}));
        if (Seen() != std::vector<std::string>{"down 200 300", "up", "click 1"})
            scenario::Print("seen", Seen());

        // A touch outside the image reaches nobody.
        Seen().clear();
        Finger(&view, kFinger, host::kTouchPhaseBegan, host::kTouchesBegan, 20, 20);
        Frame();
        Finger(&view, kFinger, host::kTouchPhaseEnded, host::kTouchesEnded, 20, 20);
        Frame();
        CHECK(Seen().empty());

        StopTouches();
    }

    void PlayChecked(const std::string& bundle, int argc, char** argv) { PlayReportingExceptions(&Play, bundle, argc, argv); }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_ui_touch_click", &ScenarioOptions, &PlayChecked, "touch to click scenario passed"});
}

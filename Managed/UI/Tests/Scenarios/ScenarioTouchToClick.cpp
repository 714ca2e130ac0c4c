// A finger on the host's screen reaching a click handler in the headless player: the touch is
// injected into the host's main view, published by the frame's input step, read through the
// engine's input calls by the standalone input module of the current event system, raycast
// and dispatched as a press, then, when the finger lifts, a release and exactly one click.
// The hit comes from the scenario's own raycaster (a screen rectangle): the graphic raycaster
// needs the canvas calls, which the player does not bind yet.
#include <stdio.h>

#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Managed/UI/EventSystems/EventInterfaces.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Managed/UI/EventSystems/StandaloneInputModule.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostTouch.h"
#include "Platform/Host/HostViews.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"

using quorax::Ref;
using MorvaEngine::Vector2;
using MorvaEngine::EventSystems::PointerEventData;
using scenario::Frame;
using GameObjectRef = Ref<MorvaEngine::GameObject>;

namespace
{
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

// Hits its target wherever the pointer is inside the screen rectangle x 100..300, y 200..400.
class ScenarioRaycaster : public MorvaEngine::EventSystems::BaseRaycaster
{
    QUORAX_CLASS(ScenarioRaycaster, "", "ScenarioRaycaster", MorvaEngine::EventSystems::BaseRaycaster)

public:
    ScenarioRaycaster() {}
    void Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList) override
    {
        const Vector2 p = eventData->get_position();
        if (p.x < 100 || p.x > 300 || p.y < 200 || p.y > 400)
            return;
        MorvaEngine::EventSystems::RaycastResult hit{};
        hit.m_GameObject = target;
        hit.module = Ref<MorvaEngine::EventSystems::BaseRaycaster>(this);
        hit.screenPosition = p;
        resultAppendList->Add(hit);
    }
    Ref<MorvaEngine::Camera> get_eventCamera() override { return nullptr; }
    GameObjectRef target;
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
QUORAX_REGISTER(ScenarioRaycaster, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(ScenarioClickHandler, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        for (const char* name : {"ScenarioTouchDriver", "ScenarioRaycaster", "ScenarioClickHandler"})
            options.m_Scripts.push_back(DataFolderScript{name, "", "ScenarioScripts.dll", 0});
        for (const char* name : {"EventSystem", "StandaloneInputModule", "BaseInput"})
            options.m_Scripts.push_back(DataFolderScript{name, "MorvaEngine.EventSystems", MorvaEngine::UI::kUiImage, 0});
        DataFolderScriptComponent root;
        root.gameObject = "Root";
        root.script = 0;
        options.m_ScriptComponents.push_back(root);
        return options;
    }

    // The shell's main view: its touches go to the engine's touch store.
    struct MainView : host::View
    {
        using host::View::View;
        void TouchesBegan(const host::TouchSet& touches, const host::Event& event) override { UpdateTouches(touches, event.allTouches); }
        void TouchesMoved(const host::TouchSet& touches, const host::Event& event) override { UpdateTouches(touches, event.allTouches); }
        void TouchesEnded(const host::TouchSet& touches, const host::Event& event) override { UpdateTouches(touches, event.allTouches); }
    };

    void Finger(host::View* view, int32_t phase, host::TouchEventKind kind, double x, double y)
    {
        host::Touch finger;
        finger.identity = 7;
        finger.phase = phase;
        finger.view = view;
        finger.location = finger.previousLocation = host::Point{x, y};
        host::InjectTouches(kind, &finger, 1);
        host::RunLoop::Main().AcceptInput();
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        CHECK(scenario::FindGameObject("Root") != nullptr);
        // A 320 x 480 screen with one view point a pixel (the headless display reports no size).
        const int width = 320, height = 480;
        MainView view(host::MakeRect(0, 0, width, height));
        SetTouchMainView(&view);
        SetTouchScreenSize(width, height);

        GameObjectRef system = quorax::New<MorvaEngine::GameObject>(Ref<System::String>(QuoraxStringNew("EventSystem")));
        system->AddComponent<MorvaEngine::EventSystems::EventSystem>();
        system->AddComponent<MorvaEngine::EventSystems::StandaloneInputModule>();
        GameObjectRef target = quorax::New<MorvaEngine::GameObject>(Ref<System::String>(QuoraxStringNew("Target")));
        target->AddComponent<ScenarioClickHandler>();
        GameObjectRef caster = quorax::New<MorvaEngine::GameObject>(Ref<System::String>(QuoraxStringNew("Caster")));
        caster->AddComponent<ScenarioRaycaster>()->target = target;
        Frame();
        CHECK(MorvaEngine::EventSystems::EventSystem::get_current().Get() != nullptr);

        // The view's y grows downwards, the screen's upwards: (200, height - 300) is (200, 300).
        Finger(&view, host::kTouchPhaseBegan, host::kTouchesBegan, 200, height - 300);
        Frame();
        Frame();  // held: nothing more
        Finger(&view, host::kTouchPhaseEnded, host::kTouchesEnded, 200, height - 300);
        Frame();
        Frame();
        CHECK((Seen() == std::vector<std::string>{"down 200 300", "up", "click 1"}));
        if (Seen() != std::vector<std::string>{"down 200 300", "up", "click 1"})
            scenario::Print("seen", Seen());

        // A touch outside the caster's rectangle reaches nobody.
        Seen().clear();
        Finger(&view, host::kTouchPhaseBegan, host::kTouchesBegan, 20, 20);
        Frame();
        Finger(&view, host::kTouchPhaseEnded, host::kTouchesEnded, 20, 20);
        Frame();
        CHECK(Seen().empty());

        SetTouchMainView(nullptr);
        host::ResetInjectedTouches();
    }
}

namespace
{
    // A managed exception out of the scenario's own calls (an unbound call raises one) fails it
    // with its text.
    void PlayReportingExceptions(const std::string& bundle, int argc, char** argv)
    {
        try
        {
            Play(bundle, argc, argv);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            printf("%s\n", scenario::Utf8(w.Exception()->ToString()).c_str());
            CHECK(!"a managed exception left the scenario");
        }
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_ui_touch_click", &ScenarioOptions, &PlayReportingExceptions, "touch to click scenario passed"});
}

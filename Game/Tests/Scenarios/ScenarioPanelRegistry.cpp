// The panel registry end to end in the headless player, on a 960 x 540 screen with fingers
// injected through the host: "level0" holds the UI root (the built-in "Canvas"), the event
// system with the touch input module and the scenario's host; the scenes "PanelA" (a view
// with two groups: the buttons "ping" and "close", whose clicks the host dispatches by name,
// and "open", whose panel action opens "B*PanelB") and "PanelB" (a view and a close action)
// are loaded additively by the host and unloaded by name when they close.
//   - opening A: loading, then bound at depth 1; the state dump lists one record;
//   - a tap on "ping" (at the centre of its world corners) counts through the name dispatch;
//   - a tap on "open" loads B at depth 2 and fills the action's Spawned;
//   - B's close action unloads PanelB and brings the depth back to 1;
//   - "close" empties the table (depth -1) and unloads PanelA;
//   - the pointer is over the UI while A is open, and not afterwards;
//   - a mode text not beginning with 'f' holds the binding, logged once.
// Each panel's root is an overlay canvas with its graphic raycaster, and every button an image,
// so the hits come from the engine's own canvases.
#include <unistd.h>

#include <string>
#include <vector>

#include "Game/Common/PanelView.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/PanelRegistry.h"
#include "Game/Common/PanelTexts.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/Api/Scenes/SceneManager.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/GraphicRaycaster.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/TouchInputModule.h"
#include "Managed/UI/UICommon.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Scripting/Tests/Scenarios/TouchScenarioShared.h"
#include "Runtime/UI/Canvas/Canvas.h"

using quorax::Ref;
using game::PanelRecord;
using game::PanelRegistry;
using game::PanelView;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using MorvaEngine::EventSystems::PointerEventData;
using scenario::Frame;
using scenario::Utf8;
using GameObjectRef = Ref<MorvaEngine::GameObject>;

namespace
{
    constexpr int kWidth = 960, kHeight = 540;
    constexpr int32_t kFinger = 3;
    constexpr const char* kScripts = "ScenarioScripts.dll";

    // What the host noted, and the counter of the "ping" action: plain values only.
    std::vector<std::string>& Noted()
    {
        static std::vector<std::string> noted;
        return noted;
    }
    int s_Pings = 0;
    std::vector<std::string>& LogLines()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    Ref<System::String> S(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }
    QuoraxObject* Q(ScriptingObjectPtr object) { return reinterpret_cast<QuoraxObject*>(object); }
}

// [SECTION] The scenario's scripts
// The host: loads a panel's scene additively by name; dispatches the buttons' clicks by the
// first part of their object's name.
class ScenarioPanelHost final : public PanelRegistry
{
    QUORAX_CLASS(ScenarioPanelHost, "", "ScenarioPanelHost", PanelRegistry)

public:
    ScenarioPanelHost() {}
    void LoadPanel(Ref<System::String> sceneName, Ref<game::LoadResult>, int32_t loadMode) override
    {
        Noted().push_back("load " + Utf8(sceneName) + " " + std::to_string(loadMode));
        MorvaEngine::SceneManagement::SceneManager::LoadSceneAsync(sceneName, MorvaEngine::SceneManagement::LoadSceneMode::Additive);
    }
    void OnPanelOpened(Ref<PanelView> view) override { Noted().push_back("opened " + Utf8(view->get_gameObject()->get_name())); }

    static void Dispatch(GameObjectRef item)
    {
        Ref<System::String> key = item->get_name()->Split(u'_')->at(0);
        int32_t action = -1;
        if (!Actions()->TryGetValue(key, action))
            return;
        if (action == 0)
            ++s_Pings;
        else if (action == 1)
            PanelRegistry::Close(item->GetComponentInParent<PanelView>()->Record, -1);
    }

private:
    static Ref<System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>> Actions()
    {
        if (s_Actions.Get() == nullptr)
        {
            s_Actions = quorax::New<System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>>();
            const char* names[] = { "ping", "close" };
            for (int32_t i = 0; i < 2; ++i)
                s_Actions->set_Item(S(names[i]), i);
        }
        return s_Actions;
    }
    static inline Ref<System::Collections::Generic::Dictionary<Ref<System::String>, int32_t>> s_Actions;
};

// On "Root" in level0: installs the host and the UI root when it wakes.
class ScenarioPanelDriver final : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioPanelDriver, "", "ScenarioPanelDriver", MorvaEngine::ManagedBehaviour)

public:
    ScenarioPanelDriver() {}
    void Awake()
    {
        PanelRegistry::Host = quorax::New<ScenarioPanelHost>();
        PanelRegistry::UiRoot = MorvaEngine::GameObject::Find(S("Canvas"));
    }
};

class ScenarioTappable;

// On a panel's root: when it wakes, makes the root an overlay canvas with a graphic raycaster
// and gives every tappable button below it an image (added through the API, so each gets the
// canvas renderer it requires and registers with the canvas).
class ScenarioPanelCanvas final : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioPanelCanvas, "", "ScenarioPanelCanvas", MorvaEngine::ManagedBehaviour)

public:
    ScenarioPanelCanvas() {}
    void Awake();
};

// A button the fingers tap: where it is on the screen, and its clicks.
class ScenarioTappable final : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioTappable, "", "ScenarioTappable", MorvaEngine::ManagedBehaviour)

public:
    ScenarioTappable() {}
    // Its button's clicks go to the host's name dispatch (a panel action handles its own).
    void Start()
    {
        Ref<MorvaEngine::UI::Button> button = GetComponent<MorvaEngine::UI::Button>();
        if (MorvaEngine::Object::op_Implicit(button) && !MorvaEngine::Object::op_Implicit(GetComponent<game::PanelAction>()))
            button->get_onClick()->AddListener(MorvaEngine::Events::MorvaAction<>::Bind<&ScenarioTappable::Clicked>(Ref<ScenarioTappable>(this)));
    }
    void Clicked() { ScenarioPanelHost::Dispatch(get_gameObject()); }
    // Lower-left and upper-right world corners.
    void Corners(Vector3& low, Vector3& high)
    {
        Ref<quorax::Array<Vector3>> corners = quorax::Array<Vector3>::New(4);
        Cast<MorvaEngine::RectTransform>(get_transform())->GetWorldCorners(corners);
        low = corners->at(0);
        high = corners->at(2);
    }
};

void ScenarioPanelCanvas::Awake()
{
    // The API does not set a canvas's render mode (a new canvas is a world one): the engine's
    // own setter does.
    Ref<MorvaEngine::Canvas> canvas = get_gameObject()->AddComponent<MorvaEngine::Canvas>();
    static_cast<UI::Canvas*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(canvas.GetObject())))
        ->SetRenderMode(UI::kRenderModeScreenOverlay);
    get_gameObject()->AddComponent<MorvaEngine::UI::GraphicRaycaster>();
    Ref<quorax::Array<Ref<ScenarioTappable>>> buttons = GetComponentsInChildren<ScenarioTappable>(true);
    for (int32_t i = 0; i < buttons->get_Length(); ++i)
        buttons->at(i)->get_gameObject()->AddComponent<MorvaEngine::UI::Image>();
}

QUORAX_REGISTER(ScenarioPanelHost, kScripts) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(ScenarioPanelDriver, kScripts)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
}
QUORAX_REGISTER(ScenarioPanelCanvas, kScripts)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
}
QUORAX_REGISTER(ScenarioTappable, kScripts)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Clicked);
}

namespace
{
    // [SECTION] The data folder
    enum Script
    {
        kDriver,
        kTappable,
        kPanelCanvas,
        kEventSystem,
        kTouchModule,
        kBaseInput,
        kButton,
        kImage,             // added by the panel canvas, so a script asset
        kGraphicRaycaster,  // likewise
        kPanelView,
        kPanelAction,
    };

    // The object of that name being built (the build's objects are live while it runs).
    GameObjectRef BuiltRef(const char* name) { return GameObjectRef::FromObject(Q(GetOrCreateManagedWrapper(scenario::FindGameObject(name)))); }

    ScriptingObjectPtr s_BuiltView = nullptr;  // the view of the scene being built, for its actions

    void TouchModuleFields(ScriptingObjectPtr instance, void*)
    {
        Ref<MorvaEngine::EventSystems::TouchInputModule>::FromObject(Q(instance))->set_forceModuleActive(true);
    }

    // Group g holds the objects named in the texts of groups[g].
    void ViewFields(ScriptingObjectPtr instance, void* userData)
    {
        s_BuiltView = instance;
        const std::vector<std::vector<const char*>>& groups = *static_cast<const std::vector<std::vector<const char*>>*>(userData);
        Ref<PanelView> view = Ref<PanelView>::FromObject(Q(instance));
        view->Groups = quorax::Array<Ref<game::PanelViewGroup>>::New((int32_t)groups.size());
        for (size_t g = 0; g < groups.size(); ++g)
        {
            Ref<game::PanelViewGroup> group = quorax::New<game::PanelViewGroup>();
            group->Objects = quorax::Array<GameObjectRef>::New((int32_t)groups[g].size());
            for (size_t i = 0; i < groups[g].size(); ++i)
                group->Objects->at((int32_t)i) = BuiltRef(groups[g][i]);
            view->Groups->at((int32_t)g) = group;
        }
    }
    const std::vector<std::vector<const char*>> kGroupsA = { { "ping", "close" }, { "open" } };
    const std::vector<std::vector<const char*>> kGroupsB = { { "closeB" } };

    void OpenActionFields(ScriptingObjectPtr instance, void*)
    {
        Ref<game::PanelAction> action = Ref<game::PanelAction>::FromObject(Q(instance));
        action->Kind = game::PanelAction::kOpen;
        action->SpawnList = S("B*PanelB");
        action->View = Ref<PanelView>::FromObject(Q(s_BuiltView));
    }

    void CloseActionFields(ScriptingObjectPtr instance, void*)
    {
        Ref<game::PanelAction> action = Ref<game::PanelAction>::FromObject(Q(instance));
        action->Kind = game::PanelAction::kClose;
        action->View = Ref<PanelView>::FromObject(Q(s_BuiltView));
    }

    using scenario::ScriptComponent;

    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        for (const char* name : { "ScenarioPanelDriver", "ScenarioTappable", "ScenarioPanelCanvas" })
            options.m_Scripts.push_back(DataFolderScript{ name, "", kScripts, 0 });
        for (const char* name : { "EventSystem", "TouchInputModule", "BaseInput" })
            options.m_Scripts.push_back(DataFolderScript{ name, "MorvaEngine.EventSystems", MorvaEngine::UI::kUiImage, 0 });
        for (const char* name : { "Button", "Image", "GraphicRaycaster" })
            options.m_Scripts.push_back(DataFolderScript{ name, "MorvaEngine.UI", MorvaEngine::UI::kUiImage, 0 });
        options.m_Scripts.push_back(DataFolderScript{ "PanelView", "", game::kGameImage, 0 });
        options.m_Scripts.push_back(DataFolderScript{ "PanelAction", "", game::kGameImage, 0 });
        options.m_ScriptComponents = { ScriptComponent("Root", kDriver), ScriptComponent("EventSystem", kEventSystem),
                                       ScriptComponent("EventSystem", kBaseInput), ScriptComponent("EventSystem", kTouchModule, &TouchModuleFields) };

        // The canvas puts a panel's root at the screen's centre: the buttons sit at offsets from
        // it (ping's centre at (200, 300) of the screen, close's at (200, 150), open's at
        // (600, 300), closeB's at (600, 150)).
        DataFolderScene a;
        a.path = "Assets/Scenes/PanelA.morva";
        a.m_RectObjects = { { "PanelA", 0, 0, (float)kWidth, (float)kHeight },
                            { "PanelA/ping", -280, 30, 120, 60 },
                            { "PanelA/close", -280, -120, 120, 60 },
                            { "PanelA/open", 120, 30, 120, 60 } };
        a.m_ScriptComponents = { ScriptComponent("PanelA", kPanelView, &ViewFields, &kGroupsA), ScriptComponent("PanelA", kPanelCanvas) };
        for (const char* item : { "PanelA/ping", "PanelA/close", "PanelA/open" })
        {
            a.m_ScriptComponents.push_back(ScriptComponent(item, kButton));
            a.m_ScriptComponents.push_back(ScriptComponent(item, kTappable));
        }
        a.m_ScriptComponents.push_back(ScriptComponent("PanelA/open", kPanelAction, &OpenActionFields));

        DataFolderScene b;
        b.path = "Assets/Scenes/PanelB.morva";
        b.m_RectObjects = { { "PanelB", 0, 0, (float)kWidth, (float)kHeight }, { "PanelB/closeB", 120, -120, 120, 60 } };
        b.m_ScriptComponents = { ScriptComponent("PanelB", kPanelView, &ViewFields, &kGroupsB), ScriptComponent("PanelB", kPanelCanvas),
                                 ScriptComponent("PanelB/closeB", kButton), ScriptComponent("PanelB/closeB", kTappable),
                                 ScriptComponent("PanelB/closeB", kPanelAction, &CloseActionFields) };
        options.m_Scenes = { a, b };
        return options;
    }

    // [SECTION] The play
    // The finger at the screen point (x, y): the view's y grows downwards, the screen's upwards.
    void Finger(host::View* view, int32_t phase, host::TouchEventKind kind, float x, float y)
    {
        touchscenario::Finger(view, kFinger, phase, kind, x, kHeight - y);
    }

    // The centre of the object's world rectangle (the screen's pixels).
    Vector2 CentreOf(const char* name)
    {
        GameObject* native = scenario::FindGameObject(name);
        CHECK(native != nullptr);
        if (native == nullptr)
            return Vector2(-1, -1);
        Ref<ScenarioTappable> tappable = GameObjectRef::FromObject(Q(GetOrCreateManagedWrapper(native)))->GetComponent<ScenarioTappable>();
        Vector3 low, high;
        tappable->Corners(low, high);
        return Vector2((low.x + high.x) / 2, (low.y + high.y) / 2);
    }

    // A press and a release at the object's centre; the pointer stays there.
    void Tap(host::View* view, const char* name)
    {
        const Vector2 at = CentreOf(name);
        Finger(view, host::kTouchPhaseBegan, host::kTouchesBegan, at.x, at.y);
        Frame();
        Finger(view, host::kTouchPhaseEnded, host::kTouchesEnded, at.x, at.y);
        Frame();
        Frame();
    }

    // Frames until the record is bound (the level is read on the loading thread, in real time).
    void WaitBound(const Ref<PanelRecord>& record)
    {
        for (int i = 0; i < 500 && record.Get() != nullptr && record->State != 2; ++i)
        {
            Frame();
            usleep(10000);
        }
    }

    bool SceneLoaded(const char* name)
    {
        for (int i = 0; i < 3; ++i)
            Frame();
        return scenario::FindGameObject(name) != nullptr;
    }

    int Logged(const std::string& part)
    {
        int n = 0;
        for (const std::string& line : LogLines())
            n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        touchscenario::MainView view(host::MakeRect(0, 0, kWidth, kHeight));
        SetTouchMainView(&view);
        SetTouchScreenSize(kWidth, kHeight);
        GetScreenManager().UpdateOrientationAndSize(1, kWidth, kHeight);
        game::LevelLog::sink = game::LevelLogSink::Create([](int32_t, Ref<System::String> text) { LogLines().push_back(Utf8(text)); });
        game::BaseFun::sharedLogLevel = 1;
        Frame();
        CHECK(As<ScenarioPanelHost>(PanelRegistry::Host).Get() != nullptr);
        CHECK(MorvaEngine::Object::op_Implicit(PanelRegistry::UiRoot));
        CHECK(MorvaEngine::EventSystems::EventSystem::get_current().Get() != nullptr);
        CHECK(game::BaseFun::GetEngineVersion() >= PanelRegistry::kModernUnloadVersion);
        CHECK(Utf8(game::BaseFun::ModeText())[0] == 'f');

        // Opening A: loading, then bound at depth 1.
        Ref<PanelRecord> a = PanelRegistry::Open(S("A*PanelA"));
        CHECK(a.Get() != nullptr && a->State == 1);
        WaitBound(a);
        CHECK(a.Get() != nullptr && a->State == 2 && a->Depth == 1);
        CHECK(PanelRegistry::Depth == 1);
        CHECK((Noted() == std::vector<std::string>{ "load PanelA 0", "opened PanelA" }));
        PanelRegistry::DumpState(S("after A"));
        CHECK(Logged("PanelRegistry: after A records 1 depth 1") == 1);
        CHECK(Logged("A|PanelA| state 2 depth 1") == 1);

        // The canvas placed A's root over the screen: ping's centre is at (200, 300).
        const Vector2 ping = CentreOf("ping");
        CHECK(ping.x == 200 && ping.y == 300);

        // "ping" counts through the name dispatch; the pointer is over A.
        Tap(&view, "ping");
        CHECK(s_Pings == 1);
        CHECK(PanelRegistry::IsPointerOverUi());

        // "open" loads B at depth 2.
        Tap(&view, "open");
        Ref<PanelRecord> b = PanelRegistry::Find(S("B"));
        CHECK(b.Get() != nullptr);
        WaitBound(b);
        CHECK(b.Get() != nullptr && b->State == 2 && b->Depth == 2);
        CHECK(PanelRegistry::Depth == 2);
        GameObject* openObject = scenario::FindGameObject("open");
        if (openObject != nullptr)
        {
            Ref<game::PanelAction> open = GameObjectRef::FromObject(Q(GetOrCreateManagedWrapper(openObject)))->GetComponent<game::PanelAction>();
            CHECK(open->Spawned.Get() != nullptr && open->Spawned->get_Length() == 1 && open->Spawned->at(0).Get() == b.Get());
        }

        // B's close action closes its batch: PanelB goes, the depth returns to 1.
        Tap(&view, "closeB");
        CHECK(PanelRegistry::GetPanels()->get_Count() == 1);
        CHECK(PanelRegistry::Depth == 1);
        CHECK(!SceneLoaded("PanelB"));
        CHECK(SceneLoaded("PanelA"));

        // "close" on A empties the table and unloads PanelA; nothing is under the pointer now.
        const Vector2 close = CentreOf("close");
        Finger(&view, host::kTouchPhaseBegan, host::kTouchesBegan, close.x, close.y);
        Frame();
        CHECK(PanelRegistry::IsPointerOverUi());
        Finger(&view, host::kTouchPhaseEnded, host::kTouchesEnded, close.x, close.y);
        Frame();
        Frame();
        CHECK(PanelRegistry::GetPanels()->get_Count() == 0);
        CHECK(PanelRegistry::Depth == -1);
        CHECK(!SceneLoaded("PanelA"));
        CHECK(!PanelRegistry::IsPointerOverUi());
        CHECK(s_Pings == 1);

        // A mode text that does not begin with 'f': the load waits, logged once.
        game::BaseFun::noHost = true;
        Ref<PanelRecord> held = PanelRegistry::Open(S("A*PanelA"));
        PanelRegistry::Open(S("B*PanelB"));
        for (int i = 0; i < 100 && !SceneLoaded("PanelA"); ++i)
            usleep(10000);
        for (int i = 0; i < 5; ++i)
            Frame();
        CHECK(held.Get() != nullptr && held->State == 1);
        CHECK(PanelRegistry::Find(S("B"))->State == 0);
        CHECK(Logged(game::panel_texts::kLogModeStall) == 1);
        game::BaseFun::noHost = false;

        const std::vector<std::string> loads = { "load PanelA 0", "opened PanelA", "load PanelB 0", "opened PanelB", "load PanelA 0" };
        CHECK(Noted() == loads);
        if (Noted() != loads)
            scenario::Print("noted", Noted());
        PanelRegistry::AbandonLoad(S("PanelA"));
        game::LevelLog::sink = nullptr;
        SetTouchMainView(nullptr);
        host::ResetInjectedTouches();
    }

    void PlayChecked(const std::string& bundle, int argc, char** argv) { touchscenario::PlayReportingExceptions(&Play, bundle, argc, argv); }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, { "morva_panel_registry", &ScenarioOptions, &PlayChecked, "panel registry scenario passed" });
}

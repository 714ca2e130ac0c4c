#include "Managed/UI/Tests/EventSystemTestSupport.h"

#include <map>

#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"
#include "Managed/Api/Tests/FakeEngine/ModuleFakes.h"

namespace ui_test
{
    using MorvaEngine::EventSystems::EventSystem;
    using MorvaEngine::EventSystems::RaycasterManager;

    std::vector<std::string>& EventTrace()
    {
        static std::vector<std::string> s_Trace;
        return s_Trace;
    }

    namespace
    {
        std::string NameOf(Ref<Component> component) { return Utf8(component->get_gameObject()->get_name()); }

        // Camera depths by instance ID, layer order values by layer id (test memory).
        std::map<int32_t, float>& Depths()
        {
            static std::map<int32_t, float> s_Depths;
            return s_Depths;
        }
        std::map<int32_t, int32_t>& LayerValues()
        {
            static std::map<int32_t, int32_t> s_Values;
            return s_Values;
        }
        float CameraDepth(QuoraxObject* camera)
        {
            const fake_engine::NativeObject* native = fake_engine::FakeEngine::Get().NativeOf(Ref<MorvaEngine::Object>::FromObject(camera));
            return native != nullptr ? Depths()[native->instanceID] : 0.0f;
        }
        int32_t LayerValue(int32_t id) { return LayerValues()[id]; }
        // The shipped device (0) unless a test chose another family; whichever fixture
        // registers this call first answers for the process.
        int32_t OperatingSystemFamily() { return fake_engine::Recorder().Call<int32_t>("MorvaEngine.SystemInfo::get_operatingSystemFamily()"); }
    }

    InputScript& Script()
    {
        static InputScript s_Script;
        return s_Script;
    }

    MorvaEngine::Touch MakeTouch(int32_t finger, MorvaEngine::TouchPhase phase, float x, float y)
    {
        MorvaEngine::Touch t{};
        t.m_FingerId = finger;
        t.m_Position = MorvaEngine::Vector2(x, y);
        t.m_Phase = phase;
        return t;
    }

    float ScriptedInput::GetAxisRaw(Ref<System::String> axisName)
    {
        auto found = Script().axes.find(Utf8(axisName));
        return found != Script().axes.end() ? found->second : 0.0f;
    }

    bool ScriptedInput::GetButtonDown(Ref<System::String> buttonName)
    {
        const std::string name = Utf8(buttonName);
        for (const std::string& down : Script().buttonsDown)
            if (down == name)
                return true;
        return false;
    }

    std::vector<int32_t>& ClickCounts()
    {
        static std::vector<int32_t> s_Counts;
        return s_Counts;
    }

    void EventProbe::OnPointerClick(Ref<PointerEventData> e)
    {
        ClickCounts().push_back(e->get_clickCount());
        Note("click");
    }

    void EventProbe::Note(const char* event) { EventTrace().push_back(std::string(event) + ":" + NameOf(Ref<Component>(this))); }
    void DragProbe::Note(const char* event) { EventTrace().push_back(std::string(event) + ":" + NameOf(Ref<Component>(this))); }

    Ref<MorvaEngine::EventSystems::StandaloneInputModule> EventSystemTest::AddStandalone(Ref<GameObject> host)
    {
        m_System = AddEventSystem(host);
        Ref<ScriptedInput> input = Cast<ScriptedInput>(AddScript(host, ClassOf<ScriptedInput>()));
        Ref<MorvaEngine::EventSystems::StandaloneInputModule> module =
            Cast<MorvaEngine::EventSystems::StandaloneInputModule>(AddScript(host, ClassOf<MorvaEngine::EventSystems::StandaloneInputModule>()));
        module->set_inputOverride(input);
        SendEngineMessage(module, "OnEnable");
        FrameAt(0.0f);
        return module;
    }

    void EventSystemTest::FrameAt(float unscaledTime)
    {
        Engine().unscaledTime = unscaledTime;
        SendEngineMessage(m_System, "Update");
    }

    TestRaycaster::TestRaycaster()
    {
        sortPriority = INT32_MIN;
        renderPriority = INT32_MIN;
        keepIndex = false;
        hits = New<ResultList>();
        areas = New<System::Collections::Generic::List<MorvaEngine::Rect>>();
    }

    void TestRaycaster::Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList)
    {
        for (int32_t i = 0; i < hits->get_Count(); ++i)
        {
            if (i < areas->get_Count() && !areas->get_Item(i).Contains(eventData->get_position()))
                continue;
            RaycastResult hit = hits->get_Item(i);
            hit.module = Ref<BaseRaycaster>(this);
            if (!keepIndex)
                hit.index = (float)resultAppendList->get_Count();
            resultAppendList->Add(hit);
        }
    }

    void TestModule::Process() { EventTrace().push_back("P" + std::to_string(number)); }
    void TestModule::ActivateModule() { EventTrace().push_back("A" + std::to_string(number)); }
    void TestModule::DeactivateModule() { EventTrace().push_back("D" + std::to_string(number)); }

    void SelectProbe::OnSelect(Ref<BaseEventData> eventData)
    {
        EventTrace().push_back("select:" + NameOf(Ref<Component>(this)));
        if (reselect.Get() != nullptr)
            EventSystem::get_current()->SetSelectedGameObject(reselect, eventData);
    }
    void SelectProbe::OnDeselect(Ref<BaseEventData>) { EventTrace().push_back("deselect:" + NameOf(Ref<Component>(this))); }

    void HoverProbe::OnPointerEnter(Ref<PointerEventData>) { EventTrace().push_back("enter:" + NameOf(Ref<Component>(this))); }
    void HoverProbe::OnPointerExit(Ref<PointerEventData>) { EventTrace().push_back("exit:" + NameOf(Ref<Component>(this))); }
    void HoverProbe::OnMove(Ref<AxisEventData>) { EventTrace().push_back("move:" + NameOf(Ref<Component>(this))); }

    void EventSystemTest::SetUp()
    {
        FoundationTest::SetUp();
        fake_engine::ModuleFakes::Get().Install();
        EventTrace().clear();
        ClickCounts().clear();
        Script() = InputScript();
        Depths().clear();
        LayerValues().clear();
        QuoraxAddInternalCall("MorvaEngine.Camera::get_depth()", reinterpret_cast<const void*>(&CameraDepth));
        QuoraxAddInternalCall("MorvaEngine.SortingLayer::GetLayerValueFromID(System.Int32)", reinterpret_cast<const void*>(&LayerValue));
        QuoraxAddInternalCall("MorvaEngine.SystemInfo::get_operatingSystemFamily()", reinterpret_cast<const void*>(&OperatingSystemFamily));
    }

    void EventSystemTest::TearDown()
    {
        RaycasterManager::GetRaycasters()->Clear();
        EventSystem::set_current(nullptr);
        m_System = nullptr;
        fake_engine::ModuleFakes::Get().Reset();
        Engine().unscaledTime = 0.0f;
        FoundationTest::TearDown();
    }

    Ref<EventSystem> EventSystemTest::AddEventSystem(Ref<GameObject> go)
    {
        Ref<EventSystem> system = Cast<EventSystem>(AddScript(go, ClassOf<EventSystem>()));
        SendEngineMessage(system, "OnEnable");
        return system;
    }

    Ref<TestModule> EventSystemTest::AddModule(Ref<GameObject> go, int32_t number, bool wants)
    {
        Ref<TestModule> module = Cast<TestModule>(AddScript(go, ClassOf<TestModule>()));
        module->number = number;
        module->wants = wants;
        SendEngineMessage(module, "OnEnable");
        return module;
    }

    Ref<TestRaycaster> EventSystemTest::AddRaycaster(const char* name, Ref<Camera> camera)
    {
        Ref<TestRaycaster> raycaster = Cast<TestRaycaster>(AddScript(Engine().CreateGameObject(name), ClassOf<TestRaycaster>()));
        raycaster->camera = camera;
        SendEngineMessage(raycaster, "OnEnable");
        return raycaster;
    }

    Ref<Camera> EventSystemTest::CameraAt(float depth)
    {
        Ref<Camera> camera = Cast<Camera>(Engine().AddComponent(Engine().CreateGameObject("Camera"), ClassOf<Camera>()));
        Depths()[Engine().NativeOf(camera)->instanceID] = depth;
        return camera;
    }

    void EventSystemTest::SetLayerValue(int32_t id, int32_t value) { LayerValues()[id] = value; }

    void EventSystemTest::Hit(Ref<TestRaycaster> raycaster, Ref<GameObject> go, float distance, int32_t depth, int32_t layer, int32_t order)
    {
        RaycastResult hit{};
        hit.set_gameObject(go);
        hit.distance = distance;
        hit.depth = depth;
        hit.sortingLayer = layer;
        hit.sortingOrder = order;
        raycaster->hits->Add(hit);
    }
}

QUORAX_REGISTER_TYPE(ui_test::TestRaycaster, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(ui_test::TestModule, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(ui_test::ScriptedInput, "Assembly-CSharp.dll");
QUORAX_REGISTER(ui_test::EventProbe, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(OnPointerDown);
    QUORAX_METHOD(OnPointerUp);
    QUORAX_METHOD(OnPointerClick);
    QUORAX_METHOD(OnPointerExit);
    QUORAX_METHOD(OnUpdateSelected);
    QUORAX_METHOD(OnMove);
    QUORAX_METHOD(OnSubmit);
    QUORAX_METHOD(OnCancel);
    QUORAX_METHOD(OnSelect);
}
QUORAX_REGISTER(ui_test::SelectProbe, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(OnSelect);
    QUORAX_METHOD(OnDeselect);
}
QUORAX_REGISTER(ui_test::HoverProbe, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(OnPointerEnter);
    QUORAX_METHOD(OnPointerExit);
    QUORAX_METHOD(OnMove);
}
QUORAX_REGISTER(ui_test::DragProbe, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(OnInitializePotentialDrag);
    QUORAX_METHOD(OnBeginDrag);
    QUORAX_METHOD(OnDrag);
    QUORAX_METHOD(OnEndDrag);
    QUORAX_METHOD(OnDrop);
}

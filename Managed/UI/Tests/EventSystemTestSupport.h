#pragma once
// The event system's fixtures: a raycaster that answers hits the test gives it, an input
// module that records what the event system asks of it, and handlers of the selection,
// hover and navigation events, all writing into one shared trace ("A1" module 1 activated,
// "P1" it processed, "select:Name", "enter:Name" ...). Cameras get their depth and sorting
// layers their order values from the test.

#include <map>
#include <string>
#include <vector>

#include "Managed/Api/Rendering/Camera.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/EventSystems/Raycasters.h"
#include "Managed/UI/EventSystems/StandaloneInputModule.h"
#include "Managed/UI/Tests/FoundationTestSupport.h"

namespace ui_test
{
    using MorvaEngine::Camera;
    using MorvaEngine::EventSystems::RaycastResult;

    std::vector<std::string>& EventTrace();

    class TestRaycaster final : public MorvaEngine::EventSystems::BaseRaycaster
    {
        QUORAX_CLASS(TestRaycaster, "", "TestRaycaster", MorvaEngine::EventSystems::BaseRaycaster)

    public:
        TestRaycaster();
        void Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList) override;
        Ref<Camera> get_eventCamera() override { return camera; }
        int32_t get_sortOrderPriority() override { return sortPriority; }
        int32_t get_renderOrderPriority() override { return renderPriority; }

        Ref<Camera> camera;
        int32_t sortPriority;
        int32_t renderPriority;
        Ref<ResultList> hits;  // appended with this module and the running index
        bool keepIndex;        // append with the hits' own index instead
        Ref<System::Collections::Generic::List<MorvaEngine::Rect>> areas;  // hit i only inside areas[i], when given
    };

    class TestModule final : public MorvaEngine::EventSystems::BaseInputModule
    {
        QUORAX_CLASS(TestModule, "", "TestModule", MorvaEngine::EventSystems::BaseInputModule)

    public:
        void Process() override;
        bool ShouldActivateModule() override { return wants && BaseInputModule::ShouldActivateModule(); }
        void ActivateModule() override;
        void DeactivateModule() override;
        bool IsModuleSupported() override { return !unsupported; }
        using BaseInputModule::GetAxisEventData;
        using BaseInputModule::HandlePointerExitAndEnter;

        int32_t number;
        bool wants;
        bool unsupported;
    };

    // What the tests' input source answers this frame (test memory).
    struct InputScript
    {
        bool mousePresent = false;
        bool touchSupported = true;
        MorvaEngine::Vector2 mousePosition{ 0.0f, 0.0f };
        MorvaEngine::Vector2 scrollDelta{ 0.0f, 0.0f };
        bool mouseDown[3] = {}, mouseUp[3] = {}, mouseHeld[3] = {};
        std::vector<MorvaEngine::Touch> touches;
        std::map<std::string, float> axes;
        std::vector<std::string> buttonsDown;
    };
    InputScript& Script();
    MorvaEngine::Touch MakeTouch(int32_t finger, MorvaEngine::TouchPhase phase, float x, float y);

    // The tests' input source: answers from Script().
    class ScriptedInput final : public MorvaEngine::EventSystems::BaseInput
    {
        QUORAX_CLASS(ScriptedInput, "", "ScriptedInput", MorvaEngine::EventSystems::BaseInput)

    public:
        bool get_mousePresent() override { return Script().mousePresent; }
        bool GetMouseButtonDown(int32_t button) override { return Script().mouseDown[button]; }
        bool GetMouseButtonUp(int32_t button) override { return Script().mouseUp[button]; }
        bool GetMouseButton(int32_t button) override { return Script().mouseHeld[button]; }
        MorvaEngine::Vector2 get_mousePosition() override { return Script().mousePosition; }
        MorvaEngine::Vector2 get_mouseScrollDelta() override { return Script().scrollDelta; }
        bool get_touchSupported() override { return Script().touchSupported; }
        int32_t get_touchCount() override { return (int32_t)Script().touches.size(); }
        MorvaEngine::Touch GetTouch(int32_t index) override { return Script().touches.at((size_t)index); }
        float GetAxisRaw(Ref<System::String> axisName) override;
        bool GetButtonDown(Ref<System::String> buttonName) override;
    };

    // Every pointer, drag and navigation event: "<event>:<name>" ("click:Button" ...); clicks
    // also record the click count.
    class EventProbe final : public ManagedBehaviour
    {
        QUORAX_CLASS(EventProbe, "", "EventProbe", ManagedBehaviour, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler,
                     IPointerExitHandler, IUpdateSelectedHandler, IMoveHandler, ISubmitHandler, ICancelHandler, ISelectHandler)

    public:
        void OnPointerDown(Ref<PointerEventData>) { Note("down"); }
        void OnPointerUp(Ref<PointerEventData>) { Note("up"); }
        void OnPointerClick(Ref<PointerEventData> e);
        void OnPointerExit(Ref<PointerEventData>) { Note("exit"); }
        void OnUpdateSelected(Ref<BaseEventData>) { Note("update"); }
        void OnMove(Ref<AxisEventData>) { Note("move"); }
        void OnSubmit(Ref<BaseEventData>) { Note("submit"); }
        void OnCancel(Ref<BaseEventData>) { Note("cancel"); }
        void OnSelect(Ref<BaseEventData>) { Note("select"); }

    private:
        void Note(const char* event);
    };
    std::vector<int32_t>& ClickCounts();

    // The drag events, as a scroll view handles them.
    class DragProbe final : public ManagedBehaviour
    {
        QUORAX_CLASS(DragProbe, "", "DragProbe", ManagedBehaviour, IInitializePotentialDragHandler, IBeginDragHandler, IDragHandler,
                     IEndDragHandler, IDropHandler)

    public:
        void OnInitializePotentialDrag(Ref<PointerEventData>) { Note("init"); }
        void OnBeginDrag(Ref<PointerEventData>) { Note("begin"); }
        void OnDrag(Ref<PointerEventData>) { Note("drag"); }
        void OnEndDrag(Ref<PointerEventData>) { Note("end"); }
        void OnDrop(Ref<PointerEventData>) { Note("drop"); }

    private:
        void Note(const char* event);
    };

    // "select:<name>" / "deselect:<name>"; selects reselect from inside OnSelect when set.
    class SelectProbe final : public ManagedBehaviour
    {
        QUORAX_CLASS(SelectProbe, "", "SelectProbe", ManagedBehaviour, ISelectHandler, IDeselectHandler)

    public:
        void OnSelect(Ref<BaseEventData> eventData);
        void OnDeselect(Ref<BaseEventData> eventData);
        Ref<GameObject> reselect;
    };

    // "enter:<name>" / "exit:<name>" / "move:<name>".
    class HoverProbe final : public ManagedBehaviour
    {
        QUORAX_CLASS(HoverProbe, "", "HoverProbe", ManagedBehaviour, IPointerEnterHandler, IPointerExitHandler, IMoveHandler)

    public:
        void OnPointerEnter(Ref<PointerEventData> eventData);
        void OnPointerExit(Ref<PointerEventData> eventData);
        void OnMove(Ref<AxisEventData> eventData);
    };

    class EventSystemTest : public FoundationTest
    {
    protected:
        void SetUp() override;
        void TearDown() override;
        // An event system (enabled) on a new object, and a module on the same object.
        Ref<MorvaEngine::EventSystems::EventSystem> AddEventSystem(Ref<GameObject> go);
        Ref<TestModule> AddModule(Ref<GameObject> go, int32_t number, bool wants);
        Ref<TestRaycaster> AddRaycaster(const char* name, Ref<Camera> camera = nullptr);
        Ref<Camera> CameraAt(float depth);
        static void SetLayerValue(int32_t id, int32_t value);
        // An event system with a standalone module reading Script(), made current and its module
        // activated by one frame.
        Ref<MorvaEngine::EventSystems::StandaloneInputModule> AddStandalone(Ref<GameObject> host);
        void FrameAt(float unscaledTime);  // one player-loop update of the current event system
        Ref<MorvaEngine::EventSystems::EventSystem> m_System;
        static void Hit(Ref<TestRaycaster> raycaster, Ref<GameObject> go, float distance, int32_t depth, int32_t layer = 0, int32_t order = 0);
    };
}

#pragma once
// The event system's fixtures: a raycaster that answers hits the test gives it, an input
// module that records what the event system asks of it, and handlers of the selection,
// hover and navigation events, all writing into one shared trace ("A1" module 1 activated,
// "P1" it processed, "select:Name", "enter:Name" ...). Cameras get their depth and sorting
// layers their order values from the test.

#include <string>
#include <vector>

#include "Managed/Api/Rendering/Camera.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/EventSystems/Raycasters.h"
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

    // The tests' input source: what the engine's input would answer, set by the test.
    class ScriptedInput final : public MorvaEngine::EventSystems::BaseInput
    {
        QUORAX_CLASS(ScriptedInput, "", "ScriptedInput", MorvaEngine::EventSystems::BaseInput)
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
        static void Hit(Ref<TestRaycaster> raycaster, Ref<GameObject> go, float distance, int32_t depth, int32_t layer = 0, int32_t order = 0);
    };
}

// The touch input module over scripted input: when it is supported and wants to run, touches
// on a touch device, the left mouse button standing in for a finger elsewhere, and its
// activation leaving the selection alone.
#include "Managed/UI/Tests/EventSystemTestSupport.h"

#include "Managed/UI/EventSystems/TouchInputModule.h"

namespace touch_input_module_tests
{

using namespace ui_test;
using MorvaEngine::Rect;
using MorvaEngine::TouchPhase;
using MorvaEngine::Vector2;
using MorvaEngine::EventSystems::PointerInputModule;
using MorvaEngine::EventSystems::TouchInputModule;

namespace
{
    // A button-like target (pointer and selection probes) under x, y 0..100.
    class TouchInputModuleTest : public EventSystemTest
    {
    protected:
        void SetUp() override
        {
            EventSystemTest::SetUp();
            host = Engine().CreateGameObject("EventSystem");
            m_System = AddEventSystem(host);
            Ref<ScriptedInput> input = Cast<ScriptedInput>(AddScript(host, ClassOf<ScriptedInput>()));
            module = Cast<TouchInputModule>(AddScript(host, ClassOf<TouchInputModule>()));
            module->set_inputOverride(input);
            SendEngineMessage(module, "OnEnable");
            target = Engine().CreateGameObject("Button");
            Engine().AddComponent(target, ClassOf<EventProbe>());
            Ref<TestRaycaster> raycaster = AddRaycaster("Canvas");
            Hit(raycaster, target, 0.0f, 1);
            raycaster->areas->Add(Rect(0.0f, 0.0f, 100.0f, 100.0f));
            EventTrace().clear();
        }
        // One frame's module update, then what the module answers.
        bool WantsToRun(float at)
        {
            FrameAt(at);
            return module->IsModuleSupported() && module->ShouldActivateModule();
        }
        // Without touch support the module is supported only while forced: force it for one
        // frame to make it the event system's module, which it then stays.
        void RunWithFakeInput()
        {
            Script().touchSupported = false;
            module->set_forceModuleActive(true);
            FrameAt(0.5f);
            ASSERT_EQ(m_System->get_currentInputModule().Get(), module.Get());
            module->set_forceModuleActive(false);
        }
        using Seen = std::vector<std::string>;

        Ref<GameObject> host, target;
        Ref<TouchInputModule> module;
    };
}

TEST_F(TouchInputModuleTest, OnATouchDeviceItRunsInFramesWithATouchOrWhenForced)
{
    Script().touchSupported = true;
    Script().mousePosition = Vector2(10, 10);
    EXPECT_TRUE(module->IsModuleSupported());
    EXPECT_FALSE(WantsToRun(1.0f));
    Script().mousePosition = Vector2(20, 20);  // mouse moves mean nothing here
    EXPECT_FALSE(WantsToRun(1.1f));
    Script().touches.assign(1, MakeTouch(0, TouchPhase::Began, 50.0f, 50.0f));
    EXPECT_TRUE(WantsToRun(1.2f));
    Script().touches.assign(1, MakeTouch(0, TouchPhase::Ended, 50.0f, 50.0f));
    FrameAt(1.3f);
    EXPECT_EQ(EventTrace(), (Seen{ "down:Button", "up:Button", "click:Button", "exit:Button" }));
    Script().touches.clear();
    EXPECT_FALSE(WantsToRun(1.4f));
    EXPECT_EQ(Utf8(module->ToString()), "Input: Touch\n");  // the finger's record went with it

    module->set_forceModuleActive(true);
    EXPECT_TRUE(WantsToRun(1.5f));
    Script().touchSupported = false;
    EXPECT_TRUE(module->IsModuleSupported());
    EXPECT_TRUE(module->get_allowActivationOnStandalone());
    module->set_forceModuleActive(false);
    EXPECT_FALSE(module->IsModuleSupported());
}

TEST_F(TouchInputModuleTest, WithFakeInputAMouseMoveWakesItButSendsNothing)
{
    Engine().AddComponent(target, ClassOf<HoverProbe>());
    Script().mousePosition = Vector2(150, 150);
    RunWithFakeInput();
    FrameAt(1.0f);
    FrameAt(1.1f);  // still: nothing to wake it
    EXPECT_FALSE(module->ShouldActivateModule());
    Script().mousePosition = Vector2(50, 50);
    FrameAt(1.2f);
    EXPECT_TRUE(module->ShouldActivateModule());
    FrameAt(1.3f);
    EXPECT_TRUE(EventTrace().empty()) << "no hover without the button held";

    // While held, moves hover and drag as a finger would.
    Script().mouseDown[0] = Script().mouseHeld[0] = true;
    FrameAt(1.4f);
    Script().mouseDown[0] = false;
    Script().mousePosition = Vector2(150, 50);
    FrameAt(1.5f);
    EXPECT_EQ(EventTrace(), (Seen{ "enter:Button", "down:Button", "exit:Button", "exit:Button" }));
}

TEST_F(TouchInputModuleTest, AQuickClickIsATapAndTheMouseRecordStays)
{
    Script().mousePosition = Vector2(50, 50);
    RunWithFakeInput();
    Script().mouseDown[0] = Script().mouseUp[0] = true;  // down and up in one frame
    FrameAt(1.0f);
    EXPECT_EQ(EventTrace(), (Seen{ "down:Button", "up:Button", "click:Button", "exit:Button" }));
    Script().mouseDown[0] = Script().mouseUp[0] = false;
    // The right and middle buttons are not fingers.
    Script().mouseDown[1] = Script().mouseDown[2] = true;
    FrameAt(1.1f);
    EXPECT_EQ(EventTrace().size(), 4u);
    const std::string text = Utf8(module->ToString());
    EXPECT_EQ(text.rfind("Input: Faked\n", 0), 0u) << text;
    EXPECT_GT(text.size(), std::string("Input: Faked\n").size()) << "the left button's record is kept";
}

TEST_F(TouchInputModuleTest, ActivationSelectsNothingAndDeactivationClearsTheSelection)
{
    m_System->set_firstSelectedGameObject(target);
    Script().touches.assign(1, MakeTouch(0, TouchPhase::Began, 150.0f, 150.0f));
    FrameAt(1.0f);
    ASSERT_EQ(m_System->get_currentInputModule().Get(), module.Get());
    EXPECT_TRUE(m_System->get_currentSelectedGameObject().Get() == nullptr);

    m_System->SetSelectedGameObject(target);
    module->DeactivateModule();
    EXPECT_TRUE(m_System->get_currentSelectedGameObject().Get() == nullptr);
}

}  // namespace touch_input_module_tests

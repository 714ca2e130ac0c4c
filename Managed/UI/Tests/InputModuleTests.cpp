// The pointer and standalone input modules over a scripted input source and a raycaster whose
// hits cover rectangles of the screen: taps, drags and their threshold, drops, the selection
// on press, click counting, navigation repeat, submit and cancel, the mouse path.
#include "Managed/Api/Tests/FakeEngine/ModuleFakes.h"
#include "Managed/UI/Tests/EventSystemTestSupport.h"

namespace input_module_tests
{

using namespace ui_test;
using MorvaEngine::Rect;
using MorvaEngine::Touch;
using MorvaEngine::TouchPhase;
using MorvaEngine::EventSystems::EventSystem;
using MorvaEngine::EventSystems::PointerInputModule;
using MorvaEngine::EventSystems::StandaloneInputModule;

namespace
{
    // A scroll view (drag handler) holding a button with a plain label; a second button
    // beside; a plain panel under both. Left column x 0..100 is the scroll view's button,
    // 100..200 the scroll view itself, 200..300 the other button.
    class InputModuleTest : public EventSystemTest
    {
    protected:
        // The base fixture is set up first because the host, the module and the raycaster are
        // built on top of it. The trace is emptied last, so a test's expected list holds only what
        // its own frames caused, not what building the scene may have recorded.
        void SetUp() override
        {
            EventSystemTest::SetUp();
            Ref<GameObject> host = Engine().CreateGameObject("EventSystem");
            module = AddStandalone(host);
            scroll = Engine().CreateGameObject("Scroll");
            button = Engine().CreateGameObject("Button", scroll);
            label = Engine().CreateGameObject("Label", button);
            other = Engine().CreateGameObject("Other");
            Engine().AddComponent(scroll, ClassOf<DragProbe>());
            Engine().AddComponent(button, ClassOf<EventProbe>());
            Engine().AddComponent(other, ClassOf<EventProbe>());
            raycaster = AddRaycaster("Canvas");
            // The button has no area of its own. A hit in the left column lands on the label,
            // which has no handler, and the events find their targets among its parents: the press
            // goes to Button, the drag to Scroll. Changing this nesting would change most of the
            // traces expected below.
            Area(label, Rect(0.0f, 0.0f, 100.0f, 100.0f), 2);
            Area(scroll, Rect(100.0f, 0.0f, 100.0f, 100.0f), 1);
            Area(other, Rect(200.0f, 0.0f, 100.0f, 100.0f), 1);
            EventTrace().clear();
        }
        // Adds a hit and its rectangle as a pair, so the two lists grow in step and in the same
        // order. A hit added without its rectangle would put the later ones out of line.
        void Area(Ref<GameObject> go, Rect rect, int32_t depth)
        {
            Hit(raycaster, go, 0.0f, depth);
            raycaster->areas->Add(rect);
        }
        // Replaces the whole touch list, so there is one finger at a time. The touch stays in the
        // script for every following frame until the next call or Lift, so the phase has to be
        // changed by hand between frames.
        void Touching(TouchPhase phase, float x, float y, int32_t finger = 0)
        {
            Script().touches.assign(1, MakeTouch(finger, phase, x, y));
        }
        void Lift() { Script().touches.clear(); }

        Ref<StandaloneInputModule> module;
        Ref<TestRaycaster> raycaster;
        Ref<GameObject> scroll, button, label, other;
    };

    using Seen = std::vector<std::string>;
}

TEST_F(InputModuleTest, ATapPressesReleasesClicksThenExits)
{
    // Button handles no drag, so the search for a drag handler goes on to its parent; that is why
    // the press also gives "init:Scroll". The release is at the same point and no drag has begun,
    // so Button gets its click. The frame after the lift must add nothing to the five entries.
    Touching(TouchPhase::Began, 50.0f, 50.0f);
    FrameAt(1.0f);
    EXPECT_EQ(EventTrace(), (Seen{ "down:Button", "init:Scroll" }));  // the down bubbles from the label
    Touching(TouchPhase::Ended, 50.0f, 50.0f);
    FrameAt(1.1f);
    EXPECT_EQ(EventTrace(), (Seen{ "down:Button", "init:Scroll", "up:Button", "click:Button", "exit:Button" }));
    EXPECT_EQ(ClickCounts(), (std::vector<int32_t>{ 1 }));
    Lift();
    FrameAt(1.2f);
    EXPECT_EQ(EventTrace().size(), 5u);
    EXPECT_FALSE(m_System->IsPointerOverGameObject(0));  // the record went with the finger
}

TEST_F(InputModuleTest, FirstPhasesOfANewTouch)
{
    // Moved as its first phase: still a press, with no delta.
    Touching(TouchPhase::Moved, 50.0f, 50.0f);
    FrameAt(1.0f);
    EXPECT_EQ(EventTrace(), (Seen{ "down:Button", "init:Scroll" }));
    EXPECT_TRUE(m_System->IsPointerOverGameObject(0));
    EXPECT_FALSE(m_System->IsPointerOverGameObject(7));  // never seen
    Lift();
    // No frame runs between the lift and this touch, so the module next sees finger 3 in place of
    // finger 0. The four events all come from that one frame: a touch that starts as ended is
    // pressed and released at once. Nothing above Other handles drags, hence no "init".
    Touching(TouchPhase::Ended, 250.0f, 50.0f, 3);  // a new finger whose first phase is ended
    EventTrace().clear();
    FrameAt(1.1f);
    EXPECT_EQ(EventTrace(), (Seen{ "down:Other", "up:Other", "click:Other", "exit:Other" }));
}

TEST_F(InputModuleTest, ADragOfTheScrollViewTakesThePressFromTheButton)
{
    Touching(TouchPhase::Began, 50.0f, 50.0f);
    FrameAt(1.0f);
    // The distance is measured from the press at 50, 50 and compared squared: 3 * 3 + 3 * 3 = 18.
    // The next step moves by a single pixel, yet reaches 3 * 3 + 4 * 4 = 25 and begins the drag,
    // because the limit itself counts as reached.
    Touching(TouchPhase::Moved, 53.0f, 53.0f);  // 18 < 25: under the threshold
    FrameAt(1.1f);
    EXPECT_EQ(EventTrace(), (Seen{ "down:Button", "init:Scroll" }));
    Touching(TouchPhase::Moved, 53.0f, 54.0f);  // 25: the drag begins
    FrameAt(1.2f);
    // The order matters: the drag begins, then the button is released because the drag belongs to
    // another object, and only then comes the first drag event. Having lost its press here, the
    // button gets no click when the finger lifts.
    EXPECT_EQ(EventTrace(), (Seen{ "down:Button", "init:Scroll", "begin:Scroll", "up:Button", "drag:Scroll" }));
    Touching(TouchPhase::Stationary, 53.0f, 54.0f);  // no movement, no drag
    FrameAt(1.3f);
    EXPECT_EQ(EventTrace().size(), 5u);
    Touching(TouchPhase::Ended, 60.0f, 54.0f);
    FrameAt(1.4f);
    EXPECT_EQ(EventTrace(), (Seen{ "down:Button", "init:Scroll", "begin:Scroll", "up:Button", "drag:Scroll", "drop:Scroll", "end:Scroll",
                                  "exit:Button" }));  // the releasing frame drags no more
    EXPECT_TRUE(ClickCounts().empty());
}

TEST_F(InputModuleTest, ReleasingOverAnotherObjectNeverClicks)
{
    Touching(TouchPhase::Began, 250.0f, 50.0f);
    FrameAt(1.0f);
    // y = 150 lies below no area, as Other ends at 100. The release still goes to the object that
    // took the press; only the click needs the finger to be over it.
    Touching(TouchPhase::Ended, 250.0f, 150.0f);  // off every graphic, no drag handler: no drop either
    FrameAt(1.1f);
    EXPECT_EQ(EventTrace(), (Seen{ "down:Other", "up:Other", "exit:Other" }));
    EXPECT_TRUE(ClickCounts().empty());
}

TEST_F(InputModuleTest, APressKeepsTheSelectionOnlyUnderTheSelectedObject)
{
    Ref<GameObject> field = Engine().CreateGameObject("Field");
    Ref<GameObject> inner = Engine().CreateGameObject("Inner", field);  // plain: no down or click handler
    Engine().AddComponent(field, ClassOf<SelectProbe>());
    Area(inner, Rect(0.0f, 200.0f, 100.0f, 100.0f), 3);
    m_System->SetSelectedGameObject(field);
    // The press hits Inner, whose parent Field is the selected object, so the selection stays. The
    // later press at 250, 50 hits Other, which is not under Field, and clears it.
    Touching(TouchPhase::Began, 50.0f, 250.0f);
    FrameAt(1.0f);
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), field.Get());
    Touching(TouchPhase::Ended, 50.0f, 250.0f);
    FrameAt(1.1f);
    Lift();
    Touching(TouchPhase::Began, 250.0f, 50.0f);
    FrameAt(1.2f);
    EXPECT_TRUE(m_System->get_currentSelectedGameObject().Get() == nullptr);
    EXPECT_EQ(EventTrace().back(), "down:Other");
}

TEST_F(InputModuleTest, TouchesHideTheMouseAndTheMouseCountsClicks)
{
    Script().mousePresent = true;
    Script().mousePosition = MorvaEngine::Vector2(250.0f, 50.0f);
    Script().mouseDown[0] = true;
    Touching(TouchPhase::Stationary, 150.0f, 150.0f);  // over nothing
    FrameAt(1.0f);
    EXPECT_TRUE(EventTrace().empty());  // the mouse press was not seen

    struct Case
    {
        float gap;
        int32_t secondCount;
    };
    // The gap runs from press to press. A second press after 0.2 seconds continues the series and
    // counts 2; after 0.4 seconds it starts a new one and counts 1. The limit therefore lies
    // between the two.
    for (const Case& c : { Case{ 0.2f, 2 }, Case{ 0.4f, 1 } })
    {
        // Without the lift the stationary touch would go on hiding the mouse and no click would be
        // counted.
        Lift();
        ClickCounts().clear();
        const float start = 10.0f * (float)(c.secondCount + 1);
        for (float at : { start, start + c.gap })
        {
            Script().mouseDown[0] = true;
            Script().mouseUp[0] = false;
            FrameAt(at);
            Script().mouseDown[0] = false;
            Script().mouseUp[0] = true;
            FrameAt(at + 0.01f);
        }
        Script().mouseUp[0] = false;
        ASSERT_EQ(ClickCounts().size(), 2u) << c.gap;
        EXPECT_EQ(ClickCounts()[1], c.secondCount) << c.gap;
    }
    EXPECT_EQ(module->GetCurrentFocusedGameObject().Get(), other.Get());
}

TEST_F(InputModuleTest, ALockedCursorParksTheMouseAndClearsHover)
{
    Script().mousePresent = true;
    Script().mousePosition = MorvaEngine::Vector2(250.0f, 50.0f);
    FrameAt(1.0f);
    EXPECT_TRUE(m_System->IsPointerOverGameObject());
    fake_engine::ModuleFakes::Get().cursorLockState = 1;
    // The new position is still inside Other, which spans 200 to 300, so the exit can come only
    // from the lock and not from the movement.
    Script().mousePosition = MorvaEngine::Vector2(260.0f, 50.0f);
    FrameAt(1.1f);
    EXPECT_FALSE(m_System->IsPointerOverGameObject());
    EXPECT_EQ(EventTrace().back(), "exit:Other");
}

TEST_F(InputModuleTest, AHeldAxisRepeatsAfterTheDelayAndResetsOnRelease)
{
    m_System->SetSelectedGameObject(other);
    EventTrace().clear();
    std::vector<int32_t> moves;
    for (int32_t k = 0; k <= 26; ++k)
    {
        // A frame lasts 0.04 seconds. The axis is held for frames 0 to 19, released for 20 and 21,
        // and held again from 22.
        const bool held = k < 20 || k >= 22;
        Script().axes["Vertical"] = held ? 1.0f : 0.0f;
        Script().buttonsDown.clear();
        // The button counts as pressed only in the frame where the axis goes down; the later moves
        // have to come from the held axis alone.
        if (k == 0 || k == 22)
            Script().buttonsDown.push_back("Vertical");
        const size_t before = EventTrace().size();
        FrameAt(10.0f + 0.04f * (float)k);
        // Looks only at the entries this frame added and skips those that are not moves, since the
        // selected object also gets an update event.
        for (size_t i = before; i < EventTrace().size(); ++i)
            if (EventTrace()[i] == "move:Other")
                moves.push_back(k);
    }
    // 10.00, then past the half-second delay (10.52), then every tenth (10.64, 10.76); pressed
    // again at 10.88, the delay starts over.
    EXPECT_EQ(moves, (std::vector<int32_t>{ 0, 13, 16, 19, 22 }));
}

TEST_F(InputModuleTest, NavigationSubmitsBeforeCancellingAndCanBeTurnedOff)
{
    m_System->SetSelectedGameObject(other);
    EventTrace().clear();
    // Both buttons go down in one frame, so the trace shows their order. The update event comes
    // first and does not depend on navigation: with navigation off it is the only one left, even
    // with an axis held.
    Script().buttonsDown = { "Submit", "Cancel" };
    FrameAt(1.0f);
    EXPECT_EQ(EventTrace(), (Seen{ "update:Other", "submit:Other", "cancel:Other" }));

    EventTrace().clear();
    m_System->set_sendNavigationEvents(false);
    Script().buttonsDown = { "Submit", "Cancel", "Horizontal" };
    Script().axes["Horizontal"] = 1.0f;
    FrameAt(2.0f);
    EXPECT_EQ(EventTrace(), (Seen{ "update:Other" }));
}

TEST_F(InputModuleTest, DragStartRules)
{
    struct Case
    {
        float x, y;
        bool useThreshold;
        bool starts;
    };
    // Against a threshold of 5, squared 25, the offset 3, 4 gives 25 and starts, while 3, 3 gives
    // 18 and does not. Without the threshold even half a pixel starts a drag.
    for (const Case& c : { Case{ 103.0f, 104.0f, true, true }, Case{ 103.0f, 103.0f, true, false }, Case{ 100.5f, 100.0f, false, true } })
    {
        // The method is static and not public, so it is reached through reflection and invoked on
        // a null target. The boxed arguments must keep its parameter order: press position,
        // current position, threshold, whether to use it.
        Ref<System::Reflection::MethodInfo> shouldStart =
            TypeOf<PointerInputModule>()->GetMethod(Str("ShouldStartDrag"), System::Reflection::BindingFlags::Static | System::Reflection::BindingFlags::NonPublic);
        ASSERT_TRUE(shouldStart.Get() != nullptr);
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(4);
        args->at(0) = Box(MorvaEngine::Vector2(100.0f, 100.0f));
        args->at(1) = Box(MorvaEngine::Vector2(c.x, c.y));
        args->at(2) = Box(5.0f);
        args->at(3) = Box(c.useThreshold);
        EXPECT_EQ(Unbox<bool>(shouldStart->Invoke(nullptr, args)), c.starts) << c.x << ", " << c.y;
    }
}

TEST_F(InputModuleTest, DeactivationExitsEverythingHoveredAndClearsTheSelection)
{
    m_System->SetSelectedGameObject(other);
    Touching(TouchPhase::Began, 50.0f, 50.0f);
    FrameAt(1.0f);
    // Drops the press events, so that the comparison sees only what disabling the event system
    // causes.
    EventTrace().clear();
    SendEngineMessage(m_System, "OnDisable");
    EXPECT_EQ(EventTrace(), (Seen{ "exit:Button" }));
    EXPECT_TRUE(m_System->get_currentSelectedGameObject().Get() == nullptr);
    // The scene's defaults.
    EXPECT_EQ(Utf8(module->get_horizontalAxis()), "Horizontal");
    EXPECT_EQ(Utf8(module->get_cancelButton()), "Cancel");
    EXPECT_EQ(api_test::EarlierNamesOf(api_test::FieldOf(TypeOf<StandaloneInputModule>(), "m_ForceModuleActive")),
              (std::vector<std::string>{ "m_AllowActivationOnMobileDevice" }));
}

}  // namespace input_module_tests

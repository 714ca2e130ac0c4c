// Mouse emulation from the host's published touches: buttons, position, the GUI events of
// presses, releases, moves and drags, and the touches that must not move the mouse.
#include <gtest/gtest.h>

#include <float.h>

#include <initializer_list>
#include <vector>

#include "Platform/Host/HostInputStandIn.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Managers/TouchMouseEmulation.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace touch_mouse_emulation_tests
{

namespace
{
    // A fixed size makes the vertical flip predictable: GUI events count y from the opposite edge,
    // so a touch at y 200 becomes 1136 - 200 = 936.
    class TestScreen : public ScreenManager
    {
    public:
        int GetWidth() const override { return 640; }
        int GetHeight() const override { return 1136; }
    };

    // Builds a touch with all other fields zeroed. Pressure equals its maximum, which is why a
    // press is expected to report 1.0.
    TouchRecord Touch(float x, float y, int phase, int kind = TouchRecord::kDirect, int taps = 1)
    {
        TouchRecord touch = {};
        touch.position[0] = x;
        touch.position[1] = y;
        touch.phase = phase;
        touch.type = kind;
        touch.tapCount = taps;
        touch.pressure = touch.maximumPossiblePressure = 1;
        return touch;
    }

    class TouchMouseEmulationTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Input = CreateTestObject<InputManager>();
            ASSERT_NE(m_Input, nullptr);
            m_PreviousScreen = GetScreenManagerPtr();
            SetScreenManager(&m_Screen);
        }
        void TearDown() override
        {
            HostStandInClearTouches();
            // m_Screen dies with the fixture, so the global pointer must stop referring to it
            // first.
            SetScreenManager(m_PreviousScreen);
            DeleteObjectInternal(m_Input);
        }

        // One frame: the touches, the emulation, the events it queued; the frame's input
        // is cleared afterwards as the player loop does (after the test looked at it when
        // it passes check).
        std::vector<GUIEvent> Frame(std::initializer_list<TouchRecord> touches)
        {
            // Cleared at the start of a frame and not at its end, so the button edges and the
            // mouse delta are still there for the test to check once Frame returns. Held buttons
            // survive the clearing.
            m_Input->ClearFrameInput();
            std::vector<TouchRecord> list(touches);
            HostStandInSetTouches(list.data(), (int)list.size());
            m_Emulation.Emulate(kDisplay, *m_Input, m_Queue);
            std::vector<GUIEvent> events;
            GUIEvent event;
            // Empties the queue, so each call returns just the events of its own frame.
            while (m_Queue.PopFront(event))
                events.push_back(event);
            return events;
        }

        // Not 0, so an event whose display index was never filled in with this value can't pass by
        // being zero.
        static constexpr int kDisplay = 1;
        TestScreen m_Screen;
        ScreenManager* m_PreviousScreen = nullptr;
        InputManager* m_Input = nullptr;
        GUIEventManager m_Queue;
        // Lives across the frames of a test, because presses, releases and drags come from
        // comparing a frame's touches with those before it.
        TouchMouseEmulation m_Emulation;
    };
}

TEST_F(TouchMouseEmulationTest, OneFingerDownThenUpPressesAndReleasesButtonZero)
{
    std::vector<GUIEvent> events = Frame({Touch(100, 200, TouchRecord::kBegan, TouchRecord::kDirect, 2)});
    EXPECT_TRUE(m_Input->GetMouseButtonDown(0));
    EXPECT_TRUE(m_Input->GetMouseButton(0));
    EXPECT_FALSE(m_Input->GetMouseButton(1));
    // The input manager keeps the touch's own y of 200; only the GUI event below carries the
    // flipped 936.
    EXPECT_EQ(m_Input->GetMousePosition().x, 100.0f);
    EXPECT_EQ(m_Input->GetMousePosition().y, 200.0f);
    ASSERT_EQ(events.size(), 2u);
    // The move from (0, 0) comes first, then the press.
    EXPECT_EQ(events[0].type, kGUIEventMouseMove);
    EXPECT_EQ(events[0].delta.x, 100.0f);
    EXPECT_EQ(events[0].delta.y, 200.0f);
    const GUIEvent& press = events[1];
    EXPECT_EQ(press.type, kGUIEventMouseDown);
    EXPECT_EQ(press.button, 0);
    EXPECT_EQ(press.mousePosition.x, 100.0f);
    EXPECT_EQ(press.mousePosition.y, 1136.0f - 200.0f);
    EXPECT_EQ(press.pressure, 1.0f);
    EXPECT_EQ(press.clickCount, 2);
    EXPECT_EQ(press.displayIndex, kDisplay);
    EXPECT_EQ(press.modifiers, 0);

    // A touch in its ended phase no longer holds the button. The position is unchanged, so no move
    // event precedes the release.
    events = Frame({Touch(100, 200, TouchRecord::kEnded)});
    EXPECT_TRUE(m_Input->GetMouseButtonUp(0));
    EXPECT_FALSE(m_Input->GetMouseButton(0));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, kGUIEventMouseUp);
    EXPECT_EQ(events[0].button, 0);
    EXPECT_EQ(events[0].mousePosition.x, 100.0f);
    EXPECT_EQ(events[0].mousePosition.y, 936.0f);
    EXPECT_GE(events[0].clickCount, 1);
    // The pointer then leaves every control.
    EXPECT_EQ(events[1].type, kGUIEventMouseUp);
    // The same value as FLT_MAX, written out as a number.
    EXPECT_EQ(events[1].mousePosition.x, 3.4028235e38f);
    EXPECT_EQ(events[1].mousePosition.y, FLT_MAX);
    EXPECT_EQ(events[1].displayIndex, kDisplay);
    EXPECT_EQ(events[1].pressure, 0.0f);

    // Nothing more once the finger is gone.
    EXPECT_TRUE(Frame({}).empty());
}

TEST_F(TouchMouseEmulationTest, AFingerMovingWhileHeldDrags)
{
    std::vector<GUIEvent> events = Frame({Touch(10, 10, TouchRecord::kBegan)});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, kGUIEventMouseMove);

    // Each delta is measured from the previous frame, not from the press: the second step, 20 to
    // 30, gives 10 and not 20.
    for (float x : {20.0f, 30.0f})
    {
        events = Frame({Touch(x, 10, TouchRecord::kMoved)});
        ASSERT_EQ(events.size(), 1u) << x;
        EXPECT_EQ(events[0].type, kGUIEventMouseDrag);
        EXPECT_EQ(events[0].button, 0);
        EXPECT_EQ(events[0].delta.x, 10.0f);
        EXPECT_EQ(events[0].mousePosition.x, x);
        EXPECT_TRUE(m_Input->GetMouseButton(0));
        // The down edge belongs to the press frame alone, while the held state lasts as long as
        // the finger.
        EXPECT_FALSE(m_Input->GetMouseButtonDown(0));
    }
    // A finger that rests produces no event.
    EXPECT_TRUE(Frame({Touch(30, 10, TouchRecord::kStationary)}).empty());
}

TEST_F(TouchMouseEmulationTest, TwoFingersPressButtonOneAtTheirAverage)
{
    std::vector<GUIEvent> events =
        Frame({Touch(10, 10, TouchRecord::kBegan), Touch(30, 50, TouchRecord::kBegan)});
    // The pointer sits at the mean of both fingers: (10 + 30) / 2 = 20 and (10 + 50) / 2 = 30.
    EXPECT_EQ(m_Input->GetMousePosition().x, 20.0f);
    EXPECT_EQ(m_Input->GetMousePosition().y, 30.0f);
    EXPECT_TRUE(m_Input->GetMouseButtonDown(0));
    EXPECT_TRUE(m_Input->GetMouseButtonDown(1));
    // One move to the average, then one press for each button in rising order.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].type, kGUIEventMouseDown);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[2].type, kGUIEventMouseDown);
    EXPECT_EQ(events[2].button, 1);
    EXPECT_EQ(events[2].mousePosition.y, 1136.0f - 30.0f);

    // The average goes from (20, 30) to (30, 30). That is one drag for the pointer, not one for
    // each finger, and it names the highest button held.
    events = Frame({Touch(20, 10, TouchRecord::kMoved), Touch(40, 50, TouchRecord::kMoved)});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, kGUIEventMouseDrag);
    EXPECT_EQ(events[0].button, 1);

    // The second finger lifts: button 1 is released (with its leave record), 0 stays.
    events = Frame({Touch(20, 10, TouchRecord::kStationary), Touch(40, 50, TouchRecord::kEnded)});
    EXPECT_TRUE(m_Input->GetMouseButtonUp(1));
    EXPECT_TRUE(m_Input->GetMouseButton(0));
    // No drag comes with the release: the ended touch still counts towards the average, which
    // stays at (30, 30). Averaging the remaining finger alone would have jumped to (20, 10).
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, kGUIEventMouseUp);
    EXPECT_EQ(events[0].button, 1);
    EXPECT_EQ(events[1].mousePosition.x, FLT_MAX);
}

TEST_F(TouchMouseEmulationTest, AThirdFingerHoldsButtonTwoWithoutEvents)
{
    // All at (0, 0), where the pointer starts, so no move event mixes with the presses.
    std::vector<GUIEvent> events = Frame({Touch(0, 0, TouchRecord::kBegan), Touch(0, 0, TouchRecord::kBegan),
                                          Touch(0, 0, TouchRecord::kBegan)});
    EXPECT_TRUE(m_Input->GetMouseButtonDown(2));
    for (const GUIEvent& event : events)
        EXPECT_NE(event.button, 2);
    EXPECT_EQ(events.size(), 2u);  // presses of 0 and 1; no movement
    // The fingers vanish without an ended phase, and the buttons must be released all the same.
    Frame({});
    EXPECT_TRUE(m_Input->GetMouseButtonUp(2));
}

TEST_F(TouchMouseEmulationTest, IndirectTouchesDoNotMoveTheMouse)
{
    // Leaves the pointer at (50, 60) with no finger down, a known place that the indirect touch
    // must not disturb.
    Frame({Touch(50, 60, TouchRecord::kBegan)});
    Frame({Touch(50, 60, TouchRecord::kEnded)});

    // Alone: neither a finger down nor a position, so nothing changes and nothing moves.
    std::vector<GUIEvent> events = Frame({Touch(500, 500, TouchRecord::kBegan, TouchRecord::kIndirect)});
    EXPECT_EQ(m_Input->GetMousePosition().x, 50.0f);
    EXPECT_EQ(m_Input->GetMousePosition().y, 60.0f);
    EXPECT_FALSE(m_Input->GetMouseButton(0));
    EXPECT_TRUE(events.empty());

    // Beside a direct touch the average is the direct touch's position, not half of it.
    events = Frame({Touch(10, 20, TouchRecord::kBegan), Touch(1000, 1000, TouchRecord::kMoved, TouchRecord::kIndirect)});
    EXPECT_EQ(m_Input->GetMousePosition().x, 10.0f);
    EXPECT_EQ(m_Input->GetMousePosition().y, 20.0f);
    // From (50, 60) to (10, 20). Had the indirect touch been averaged in, the pointer would have
    // gone to (505, 510).
    EXPECT_EQ(m_Input->GetMouseDelta().x, -40.0f);
    EXPECT_EQ(m_Input->GetMouseDelta().y, -40.0f);
    // An indirect touch doesn't count as a second finger either.
    EXPECT_FALSE(m_Input->GetMouseButton(1));
}

TEST_F(TouchMouseEmulationTest, TheClickCountIsTheLargestTapCountOfTheFingersDown)
{
    std::vector<GUIEvent> events = Frame({Touch(1, 1, TouchRecord::kBegan, TouchRecord::kDirect, 0),
                                          Touch(3, 3, TouchRecord::kBegan, TouchRecord::kDirect, 3)});
    // The move, then the presses of buttons 0 and 1. The press of button 0 already carries the 3,
    // although the first finger has a tap count of 0.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].clickCount, 3);

    GUIEvent event;
    HostStandInClearTouches();
    // With no touches the click count falls back to 1. The type is left unset, so the caller has
    // to choose it.
    FillMouseEvent(kDisplay, *m_Input, event);
    EXPECT_EQ(event.clickCount, 1);
    EXPECT_EQ(event.type, kGUIEventUnset);
    EXPECT_EQ(event.displayIndex, kDisplay);
}

// Covers the free functions, which use the process-wide queue and whichever input manager is
// registered, not the fixture's m_Queue and m_Emulation.
TEST_F(TouchMouseEmulationTest, TheProcessFormsNeedAnInputManagerInSlotOne)
{
    GUIEventManager& queue = GetGUIEventManager();
    queue.Clear();
    const TouchRecord touch = Touch(5, 5, TouchRecord::kBegan);
    HostStandInSetTouches(&touch, 1);
    GameManager* previous = GetGameManagerIfExists(kInputManagerSlot);

    SetGameManager(kInputManagerSlot, nullptr);
    // Without a manager both calls queue nothing. The finger isn't marked as seen either: the same
    // touch still counts as a new press once a manager is registered below.
    EmulateMouseFromTouches(0);
    QueueMouseButtonEvent(0, 0, true);
    EXPECT_EQ(queue.GetCount(), 0);

    SetGameManager(kInputManagerSlot, m_Input);
    EmulateMouseFromTouches(0);
    // The move to (5, 5) and the press of button 0.
    EXPECT_EQ(queue.GetCount(), 2);
    EXPECT_TRUE(m_Input->GetMouseButtonDown(0));
    QueueMouseButtonEvent(0, 1, false);
    // A release adds two events, the button going up and the pointer leaving, so 2 + 2 = 4.
    EXPECT_EQ(queue.GetCount(), 4);

    // The process emulation remembers the finger: release it for the next user.
    HostStandInClearTouches();
    EmulateMouseFromTouches(0);
    // Restored only after the release above, which needs a registered manager to take effect.
    SetGameManager(kInputManagerSlot, previous);
    queue.Clear();
}

}  // namespace touch_mouse_emulation_tests

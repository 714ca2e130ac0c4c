// Input from the host to the engine across frames: a touch the system delivers between two
// ticks is published by the next frame's input step, with the emulated mouse pressed.
#include <gtest/gtest.h>

#include "Platform/Host/HostInput.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostTouch.h"
#include "Platform/Host/HostViews.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"

namespace shell_input_end_to_end_tests
{

namespace
{
    // The shell's main view: its touch callbacks go to the input store.
    struct MainView : host::View
    {
        using host::View::View;
        void TouchesBegan(const host::TouchSet& touches, const host::Event& event) override
        {
            UpdateTouches(touches, event.allTouches);
        }
        void TouchesEnded(const host::TouchSet& touches, const host::Event& event) override
        {
            UpdateTouches(touches, event.allTouches);
        }
    };
}

// Both halves follow the same order: inject a touch, let the run loop accept the input, then run
// the pre-frame step and read what it published.
TEST(ShellInputEndToEnd, ATouchBetweenTicksIsPublishedInTheNextFrame)
{
    // Kept so that the slot can be handed back at the end and other tests find the manager they
    // had.
    GameManager* previous = GetGameManagerIfExists(kInputManagerSlot);
    InputManager* input = static_cast<InputManager*>(
        Object::CreateInstanceOfType(::TypeOf<InputManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    input->Reset();
    input->AwakeAfterLoad(4);
    SetGameManager(kInputManagerSlot, input);

    MainView view(host::MakeRect(0, 0, 320, 568));
    SetTouchMainView(&view);
    // The view is 320 by 568 and the screen 640 by 1136, so one view unit is two screen pixels on
    // both axes.
    SetTouchScreenSize(640, 1136);
    // Gives a baseline of zero touches, so the count of one below can come only from the injected
    // finger.
    PlayerPreFrame();  // a tick before the touch
    EXPECT_EQ(GetTouchCount(), 0);

    host::Touch finger;
    finger.identity = 7;
    finger.phase = host::kTouchPhaseBegan;
    finger.view = &view;
    finger.location = finger.previousLocation = host::Point{160, 0};
    host::InjectTouches(host::kTouchesBegan, &finger, 1);
    host::RunLoop::Main().AcceptInput();

    PlayerPreFrame();
    ASSERT_EQ(GetTouchCount(), 1);
    TouchRecord record = {};
    ASSERT_TRUE(GetTouchRecord(0, record));
    EXPECT_EQ(record.phase, TouchRecord::kBegan);
    // x is 160 * 2 = 320. y counts from the bottom: the finger is at the view's top, 0, so it
    // becomes 1136 - 0 * 2 = 1136. The raw position keeps the view's 160.
    EXPECT_EQ(record.position[0], 320.0f);
    EXPECT_EQ(record.position[1], 1136.0f);
    EXPECT_EQ(record.rawPosition[0], 160.0f);
    EXPECT_TRUE(input->GetMouseButton(0)) << "the first finger is the mouse";

    // The same finger with identity 7 is injected again, so the ended phase is expected in record
    // 0.
    finger.phase = host::kTouchPhaseEnded;
    host::InjectTouches(host::kTouchesEnded, &finger, 1);
    host::RunLoop::Main().AcceptInput();
    PlayerPreFrame();
    ASSERT_TRUE(GetTouchRecord(0, record));
    EXPECT_EQ(record.phase, TouchRecord::kEnded);

    // The view is a local variable, so its registration must be dropped before the test returns.
    SetTouchMainView(nullptr);
    ShutdownInput();
    host::ResetInjectedTouches();
    host::RunLoop::Main().Reset();
    // The slot gets its old manager back before the test's own is destroyed, so it does not point
    // at a dead object.
    SetGameManager(kInputManagerSlot, previous);
    DestroyObjectImmediate(input, true);
}

}  // namespace shell_input_end_to_end_tests

// The GUI state: control IDs stable across a frame's events, keyboard-focus order over
// behaviours, the event type filters, the state's own event and the display stack.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Utilities/UTF16String.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Text/GUIClip.h"
#include "Runtime/Text/GUIState.h"

namespace gui_state_tests
{

namespace
{
    // Plays frames of GUI events against the process-wide GUI states and checks what each OnGUI
    // call leaves behind. A test sets the type on the state's event, opens a call with BeginOnGUI,
    // asks for control IDs and closes it with EndOnGUI; Pass wraps those steps. The IDs live in
    // the ObjectGUIState the test owns, so they last from one pass to the next, while focus, hot
    // control and clip flags live in state that tests share. Event filtering, event ownership and
    // the display stack are tested directly, without an OnGUI call.
    constexpr int32_t kButtonHint = 2001146706;
    constexpr int32_t kTextHint = 12345;

    // Googletest builds a new fixture for each test, so the destructor runs after the test's
    // locals are gone. A test that made a local event current must therefore clean up itself,
    // while that event still exists.
    class GUIStateTest : public ::testing::Test
    {
    protected:
        ~GUIStateTest() override { CleanupGUIStates(); }

        GUIState& State() { return GetGUIState(0); }
        // Starts an OnGUI call of the behaviour for an event of this type.
        void BeginPass(ObjectGUIState& object, int type)
        {
            // The type goes in before the call opens, because the ID lookups that follow depend on
            // it: a used event gives -1, and a layout event records no rects.
            State().event->type = type;
            BeginOnGUI(State(), &object);
        }
        // The IDs of the controls with these hints drawn in one OnGUI call.
        std::vector<int32_t> Pass(ObjectGUIState& object, int type, const std::vector<int32_t>& hints, int focusType = kFocusPassive)
        {
            // Opens and closes a whole OnGUI call, so each Pass matches its hints from the start
            // of the object's list again. The returned IDs are in the order of the hints.
            BeginPass(object, type);
            std::vector<int32_t> ids;
            for (int32_t hint : hints)
                ids.push_back(GetControlID(State(), hint, focusType));
            EndOnGUI(State());
            return ids;
        }
    };

    // IDs are matched by hint and by order together. Two buttons share one hint and still get
    // different IDs, and a second pass with the same sequence finds the same two entries.
    TEST_F(GUIStateTest, ControlsDrawnInTheSameOrderKeepTheirIDsAcrossEvents)
    {
        ObjectGUIState object;
        const std::vector<int32_t> layout = Pass(object, kGUIEventLayout, {kButtonHint, kButtonHint});
        const std::vector<int32_t> repaint = Pass(object, kGUIEventRepaint, {kButtonHint, kButtonHint});
        EXPECT_EQ(layout, repaint);
        EXPECT_NE(layout[0], layout[1]);

        // A control drawn only in the repaint gets a new ID at the end of the list.
        const int32_t next = GetGUIKeyboardState().nextControlID;
        // The list holds two button entries here. The first button matches entry 0, and the text
        // hint matches nothing and is appended as entry 2. The search then goes on behind entry 2,
        // so entry 1 is passed over and the last button becomes entry 3, which makes four entries.
        const std::vector<int32_t> more = Pass(object, kGUIEventRepaint, {kButtonHint, kTextHint, kButtonHint});
        EXPECT_EQ(more[0], layout[0]);
        EXPECT_EQ(more[1], next);
        // The second button is matched after the new entry, so it gets a fresh one too.
        EXPECT_EQ(more[2], next + 1);
        EXPECT_EQ(object.idList.GetEntryCount(), 4);
        EXPECT_EQ(object.idList.GetEntry(2).hint, kTextHint);
    }

    TEST_F(GUIStateTest, AUsedEventGivesNoIDAndOutsideOnGUIEveryCallIsFresh)
    {
        ObjectGUIState object;
        // With a used event the control gets -1 and the list stays empty, so such a pass cannot
        // disturb the order that later events match against.
        EXPECT_EQ(Pass(object, kGUIEventUsed, {kButtonHint}), std::vector<int32_t>{-1});
        EXPECT_EQ(object.idList.GetEntryCount(), 0);

        // Pass has closed its call, so there is no behaviour whose list could be searched. The
        // counter simply moves on, and the same hint gives first and then first + 1.
        const int32_t first = GetControlID(State(), kButtonHint, kFocusPassive);
        EXPECT_EQ(GetControlID(State(), kButtonHint, kFocusPassive), first + 1);
    }

    // The rect is what an entry remembers about where its control was drawn; -1 in all four fields
    // means none was recorded. The layout pass creates both entries without rects, and the repaint
    // fills in only the keyboard-focusable one.
    TEST_F(GUIStateTest, RectsAreRecordedForFocusableControlsOutsideLayout)
    {
        ObjectGUIState object;
        const Rectf rect(1, 2, 3, 4);
        for (int type : {kGUIEventLayout, kGUIEventRepaint})
        {
            BeginPass(object, type);
            GetControlID(State(), kTextHint, kFocusKeyboard, rect);
            GetControlID(State(), kButtonHint, kFocusPassive, rect);
            EndOnGUI(State());
            if (type == kGUIEventLayout)
            {
                EXPECT_EQ(object.idList.GetEntry(0).rect, Rectf(-1, -1, -1, -1));
            }
        }
        EXPECT_EQ(object.idList.GetEntry(0).rect, rect);
        EXPECT_EQ(object.idList.GetEntry(1).rect, Rectf(-1, -1, -1, -1));  // passive: not focusable
    }

    // Each behaviour's list records, during a key press, how its controls lie around the focused
    // one. FocusNextControl then joins the lists in array order, so the passes for both behaviours
    // must come first.
    TEST_F(GUIStateTest, TabAndShiftTabMoveAcrossBehaviours)
    {
        ObjectGUIState front, back;
        // The frame's IDs are settled in the layout event.
        const std::vector<int32_t> f = Pass(front, kGUIEventLayout, {kTextHint, kTextHint}, kFocusKeyboard);
        const std::vector<int32_t> b = Pass(back, kGUIEventLayout, {kTextHint, kTextHint}, kFocusKeyboard);
        IDList* lists[] = {&front.idList, &back.idList};

        // A focused value of 0 means that no control has the focus; expected is the ID that
        // FocusNextControl returns.
        struct Case
        {
            int32_t focused;
            bool forward;
            int32_t expected;
        };
        const Case cases[] = {
            {f[1], true, b[0]},   // Tab after the front's last goes to the back's first
            {f[0], true, f[1]},   // inside one behaviour
            {b[1], true, f[0]},   // wraps round
            {b[0], false, f[1]},  // Shift-Tab on the back's first goes to the front's last
            {f[0], false, b[1]},  // wraps backwards
            {0, true, f[0]},      // no focus: the first control of all
            {0, false, b[1]},
        };
        for (const Case& c : cases)
        {
            // Focus is set before the two passes because the lists note the focused control while
            // its ID is being handed out. Take f[1] with Tab: front finds the focus but has
            // nothing after it, so the answer comes from back and is b[0].
            State().keyboardControl = c.focused;
            Pass(front, kGUIEventKeyDown, {kTextHint, kTextHint}, kFocusKeyboard);
            Pass(back, kGUIEventKeyDown, {kTextHint, kTextHint}, kFocusKeyboard);
            EXPECT_EQ(FocusNextControl(lists, 2, c.forward), c.expected) << c.focused << (c.forward ? " Tab" : " Shift-Tab");
        }

        // Only key presses of an enabled GUI record the order.
        State().keyboardControl = f[0];
        // The loop's key passes have already used this list, so -1 and false also show that
        // nothing recorded earlier survives into a repaint, even though f[0] has the focus.
        Pass(front, kGUIEventRepaint, {kTextHint, kTextHint}, kFocusKeyboard);
        EXPECT_EQ(front.idList.firstID, -1);
        EXPECT_FALSE(front.idList.foundCurrent);
        // With no lists to search the result is 0, the value for no control.
        EXPECT_EQ(FocusNextControl(lists, 0, true), 0);
    }

    // Two separate filters are checked. A disabled GUI turns type 0 and key presses into ignore
    // but lets repaint, layout and used through. A mouse outside the clip hides types 0, 1 and 16,
    // while type 3 and key presses still arrive.
    TEST_F(GUIStateTest, EventTypesAreFilteredByTheEnabledFlagAndTheClipArea)
    {
        GUIState& state = State();
        GUIEvent& e = *state.event;
        struct Case
        {
            bool enabled;
            bool inside;
            int type;
            int expected;
        };
        const Case cases[] = {
            {false, true, kGUIEventKeyDown, kGUIEventIgnore}, {false, true, kGUIEventRepaint, kGUIEventRepaint},
            {false, true, kGUIEventLayout, kGUIEventLayout},  {false, true, kGUIEventUsed, kGUIEventUsed},
            {false, true, 0, kGUIEventIgnore},                {true, true, 0, 0},
            {true, false, 0, kGUIEventIgnore},                {true, false, 1, kGUIEventIgnore},
            {true, false, 16, kGUIEventIgnore},               {true, false, 3, 3},
            {true, false, kGUIEventKeyDown, kGUIEventKeyDown},
        };
        for (const Case& c : cases)
        {
            state.enabled = c.enabled;
            // The flag is written directly, so no clip has to be pushed; the scroll view test
            // below gets it from a real push.
            state.clip.mouseInsideClip = c.inside;
            e.type = c.type;
            EXPECT_EQ(GetEventType(state, e), c.expected) << c.enabled << c.inside << " type " << c.type;
            // No hot control: a control sees the same.
            EXPECT_EQ(GetEventTypeForControl(state, e, 5), c.expected);
        }
    }

    // The pushed clip covers x 10 to 60 and y 10 to 30, and the mouse is at 200, 200. The type
    // must be read between Push and Pop, while that clip is the current one.
    TEST_F(GUIStateTest, APressOutsideTheScrollViewIsIgnoredButADragIsNot)
    {
        GUIState& state = State();
        GUIEvent& e = *state.event;
        for (int type : {0, 3})
        {
            e.type = type;
            e.mousePosition = Vector2f(200, 200);
            GUIClip::Begin(state.clip, e);
            Vector2f scroll(0, -30);
            GUIClip::Push(state.clip, e, Rectf(10, 10, 50, 20), scroll, Vector2f(0, 0), false);
            EXPECT_EQ(GetEventType(state, e), type == 0 ? kGUIEventIgnore : 3);
            GUIClip::Pop(state.clip, e);
            GUIClip::End(state.clip, e);
        }
    }

    TEST_F(GUIStateTest, WithAHotControlEventsReachTheControlsThatOwnThem)
    {
        GUIState& state = State();
        GUIEvent& e = *state.event;
        // The three IDs are arbitrary numbers: the filter only compares them with the hot and
        // focused control, so no control has to be created.
        const int hot = 7, focused = 8, other = 9;
        GetGUIKeyboardState().hotControl = hot;
        state.keyboardControl = focused;
        // Leaving the mouse outside the clip shows that the hot control still gets its press, as
        // in the first case, while the other controls do not.
        state.clip.mouseInsideClip = false;
        struct Case
        {
            int type;
            int control;
            bool enabled;
            int expected;
        };
        // Type 16 passes here for a control that is not hot, although the mouse is outside the
        // clip. Without a hot control the same type would be ignored.
        const Case cases[] = {
            {0, hot, true, 0},       {0, other, true, kGUIEventIgnore}, {0, focused, true, kGUIEventIgnore},
            {21, hot, true, 21},     {0, hot, false, kGUIEventIgnore},  {4, focused, true, 4},
            {6, hot, true, 6},       {5, other, true, kGUIEventIgnore}, {4, focused, false, kGUIEventIgnore},
            {7, other, false, 7},    {16, other, true, 16},  // other types pass unchanged
        };
        for (const Case& c : cases)
        {
            e.type = c.type;
            state.enabled = c.enabled;
            EXPECT_EQ(GetEventTypeForControl(state, e, c.control), c.expected) << "type " << c.type << " control " << c.control;
        }
        // The same press that was ignored for this control above now reaches it. A hot control
        // alone does not keep presses from others; the mouse must also be outside the clip.
        state.clip.mouseInsideClip = true;
        state.enabled = true;
        e.type = 0;
        EXPECT_EQ(GetEventTypeForControl(state, e, other), 0);
    }

    // The state is made dirty first, because values that were already at their defaults would not
    // show a reset.
    TEST_F(GUIStateTest, BeginAndEndOnGUIResetTheStateOfACall)
    {
        GUIState& state = State();
        ObjectGUIState object;
        state.color = ColorRGBAf(1, 0, 0, 1);
        state.enabled = false;
        state.changed = true;
        const uint16_t tip[] = {'h', 'i'};
        BeginOnGUI(state, &object);
        EXPECT_EQ(state.color.g, 1.0f);
        EXPECT_TRUE(state.enabled);
        EXPECT_FALSE(state.changed);
        EXPECT_EQ(state.depth, 1);
        EXPECT_EQ(state.onGUIDepth, 1);
        EXPECT_EQ(state.objectGUIState, &object);
        // Both tooltips take a length, since the array has no terminator. They last only until
        // EndOnGUI, so whoever wants to show them must read them before the call closes.
        state.SetMouseTooltip(tip, 2);
        state.SetKeyboardTooltip(tip, 1);
        ASSERT_NE(state.mouseTooltip, nullptr);
        EXPECT_EQ(state.mouseTooltip->length, 2);
        EndOnGUI(state);
        EXPECT_EQ(state.mouseTooltip, nullptr);
        EXPECT_EQ(state.keyboardTooltip, nullptr);
        EXPECT_EQ(state.objectGUIState, nullptr);
        EXPECT_EQ(state.onGUIDepth, 0);
    }

    // Ownership decides who frees the event. The state frees one it made itself, but an event
    // passed to SetNativeEvent stays the caller's and must live as long as it is current.
    TEST_F(GUIStateTest, TheStateOwnsItsFirstEventUntilAnotherIsMadeCurrent)
    {
        GUIState& state = GetGUIState(3);
        EXPECT_TRUE(state.ownsEvent);
        EXPECT_EQ(state.event->type, kGUIEventUnset);
        EXPECT_EQ(state.event->displayIndex, 3);

        GUIEvent* own = state.event;
        state.SetNativeEvent(own);  // the current event again: nothing freed
        EXPECT_EQ(state.event, own);
        EXPECT_TRUE(state.ownsEvent);
        own->type = 4;  // still alive

        GUIEvent managed;
        state.SetNativeEvent(&managed);
        EXPECT_EQ(state.event, &managed);
        EXPECT_FALSE(state.ownsEvent);
        // A display index outside the range falls back to the first state instead of failing.
        EXPECT_EQ(&GetGUIState(42), &GetGUIState(0));
        CleanupGUIStates();  // must not free the event it does not own
    }

    // The stack's top names the current state, and an empty stack means display 0. A refused push
    // changes neither depth nor top, so a caller must pop only after a push that returned true.
    TEST_F(GUIStateTest, TheDisplayStackChoosesTheCurrentStateAndRefusesPastItsCapacity)
    {
        serializetest::LogCapture log;
        EXPECT_EQ(&GetCurrentGUIState(), &GetGUIState(0));
        ASSERT_TRUE(PushGUIDisplay(2));
        EXPECT_EQ(&GetCurrentGUIState(), &GetGUIState(2));
        // Starts at 1 because display 2 already takes one place, so the loop fills the stack
        // exactly.
        for (int i = 1; i < kGUIDisplayStackCapacity; ++i)
            ASSERT_TRUE(PushGUIDisplay(1));
        EXPECT_FALSE(PushGUIDisplay(5));
        EXPECT_EQ(log.Count("GUI display stack is full: the event stays on the outer display."), 1);
        EXPECT_EQ(GetGUIDisplayStackDepth(), kGUIDisplayStackCapacity);
        EXPECT_EQ(&GetCurrentGUIState(), &GetGUIState(1));
        // Removes every entry for display 1 and leaves the first push, which makes display 2
        // current again.
        for (int i = 1; i < kGUIDisplayStackCapacity; ++i)
            PopGUIDisplay();
        EXPECT_EQ(&GetCurrentGUIState(), &GetGUIState(2));
        PopGUIDisplay();
        PopGUIDisplay();  // past the bottom: nothing
        EXPECT_EQ(GetGUIDisplayStackDepth(), 0);
    }
}

}  // namespace gui_state_tests

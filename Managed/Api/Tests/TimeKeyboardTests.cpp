// MorvaEngine.Time and MorvaEngine.TouchScreenKeyboard: what each member hands to the engine
// and reads back, the defaults of the short Open forms, the real-time wait's clock, and the
// rows of the internal-call table for these members.
#include "Managed/Api/Tests/GuiTestSupport.h"

#include <string>

#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/GUI/TouchScreenKeyboard.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/InternalCallTable.h"

namespace time_keyboard_tests
{

using namespace gui_test;
using fake_engine::Recorder;

namespace
{
    class TimeKeyboardTest : public GuiTest
    {
    protected:
        // The four-argument Open, with type 2, autocorrection on and multiline off. Tests that
        // need just some keyboard share it, and the test of the short forms uses it as its
        // four-argument case.
        static Ref<TouchScreenKeyboard> Keyboard() { return TouchScreenKeyboard::Open(Str("pot"), 2, true, false); }
    };
}

// Each clock gets a different value, so a getter that read a neighbouring one would be caught.
// Exact comparison of floats is fine here because the values are passed through without
// arithmetic.
TEST_F(TimeKeyboardTest, TimeReadsTheEnginesClocksAndPassesTheScale)
{
    Engine().time = 3.5f;
    Engine().deltaTime = 0.02f;
    Engine().unscaledTime = 7.0f;
    Engine().unscaledDeltaTime = 0.04f;
    Engine().realtimeSinceStartup = 9.25f;
    EXPECT_EQ(3.5f, Time::get_time());
    EXPECT_EQ(0.02f, Time::get_deltaTime());
    EXPECT_EQ(7.0f, Time::get_unscaledTime());
    EXPECT_EQ(0.04f, Time::get_unscaledDeltaTime());
    EXPECT_EQ(9.25f, Time::get_realtimeSinceStartup());
    Time::set_timeScale(0.5f);
    // The scale is checked twice: as the state the fake engine ended up with, and as the argument
    // that was recorded.
    EXPECT_EQ(0.5f, Engine().timeScale);
    EXPECT_EQ("0.5", Recorder().Last("MorvaEngine.Time::set_timeScale(System.Single)")->args);
}

// The wait stores its end time when constructed and compares it with the clock on each question.
// Starting at 2 with a length of 1 it ends at 3.
TEST_F(TimeKeyboardTest, TheRealTimeWaitReadsTheClockAtEveryAsk)
{
    Engine().realtimeSinceStartup = 2.0f;
    Ref<WaitForRealtimeSeconds> wait = New<WaitForRealtimeSeconds>(1.0f);
    const char* kRealtime = "MorvaEngine.Time::get_realtimeSinceStartup()";
    // The constructor has read the clock once, to work out the end time.
    EXPECT_EQ(1u, Recorder().Count(kRealtime));
    EXPECT_TRUE(wait->get_isWaiting());
    EXPECT_TRUE(wait->get_isWaiting());
    // One read from the constructor and one from each of the two questions make three, so the
    // answer is not cached.
    EXPECT_EQ(3u, Recorder().Count(kRealtime));
    // At exactly the end time the wait is over: it goes on only while the clock is below 3. Both 2
    // + 1 and 3 are exact in a float, so the boundary is hit precisely.
    Engine().realtimeSinceStartup = 3.0f;
    EXPECT_FALSE(wait->get_isWaiting());
}

TEST_F(TimeKeyboardTest, TheShortOpenFormsAreNeitherSecureNorAnAlert)
{
    // The three forms are opened in the order in which they are examined below: seven, four and
    // five arguments.
    TouchScreenKeyboard::Open(Str("pot"), 2, true, true, true, true, Str("Seat"));
    Keyboard();
    TouchScreenKeyboard::Open(Str("pot"), 2, false, false, true);
    // Stops the test if a keyboard is missing, since the lines below index the list.
    ASSERT_EQ(3u, Gui().keyboards.size());
    const fake_gui::FakeKeyboard& full = *Gui().keyboards[0];
    EXPECT_EQ(u"pot", full.text);
    EXPECT_EQ(u"Seat", full.placeholder);
    // The fake holds the type and the flags as unsigned numbers, hence 2u, and 1u or 0u where the
    // caller passed true or false.
    EXPECT_EQ(2u, full.keyboardType);
    EXPECT_TRUE(full.autocorrection == 1u && full.multiline == 1u && full.secure == 1u && full.alert == 1u);
    const fake_gui::FakeKeyboard& four = *Gui().keyboards[1];
    EXPECT_EQ(1u, four.autocorrection);
    EXPECT_EQ(0u, four.multiline);
    EXPECT_EQ(0u, four.secure);
    EXPECT_EQ(0u, four.alert);
    // The fifth argument is the secure flag; leaving out the rest still gives no alert.
    const fake_gui::FakeKeyboard& five = *Gui().keyboards[2];
    EXPECT_EQ(1u, five.secure);
    EXPECT_EQ(0u, five.alert);
    // Only equality is required, so the text of the default placeholder is not fixed by this test.
    EXPECT_EQ(four.placeholder, five.placeholder) << "the one default placeholder";
}

TEST_F(TimeKeyboardTest, KeyboardStateAndSelectionComeFromTheEngine)
{
    Ref<TouchScreenKeyboard> keyboard = Keyboard();
    // The engine's side of the same keyboard. Changing it directly shows that the getters ask the
    // engine and do not keep their own copy.
    fake_gui::FakeKeyboard& native = *Gui().keyboards[0];
    keyboard->set_text(Str("raise"));
    EXPECT_EQ(u"raise", native.text);
    EXPECT_EQ("raise", Utf8(keyboard->get_text()));
    keyboard->set_active(true);
    EXPECT_TRUE(native.active);
    EXPECT_TRUE(keyboard->get_active());
    EXPECT_FALSE(keyboard->get_done());
    // Set behind the wrapper's back; the next question must already see it.
    native.canceled = true;
    EXPECT_TRUE(keyboard->get_wasCanceled());
    // Static, so the flag belongs to the whole fake GUI and not to one keyboard.
    TouchScreenKeyboard::set_hideInput(true);
    EXPECT_TRUE(Gui().keyboardInputHidden);

    Gui().keyboardSelectionReadable = true;
    Gui().keyboardSelection[0] = 2;
    Gui().keyboardSelection[1] = 3;
    EXPECT_TRUE(keyboard->get_canGetSelection());
    // Starting at -1 shows that both numbers were really written through the pointers.
    int32_t start = -1, length = -1;
    keyboard->GetSelection(&start, &length);
    EXPECT_EQ(2, start);
    EXPECT_EQ(3, length);
}

// Opens many keyboards, keeps no reference to them, collects, and counts how many native keyboards
// their finalisers destroyed.
TEST_F(TimeKeyboardTest, AnUnreachableKeyboardIsDestroyedByItsFinaliser)
{
    if (!Collects())
        GTEST_SKIP() << "nothing is finalised without collections";
    constexpr int kMany = 200;
    // The counter is static and may already include keyboards of earlier tests, so the difference
    // is what counts.
    const int before = fake_gui::FakeGui::keyboardsDestroyed;
    RunAttached([] {
        // Each returned reference is dropped at once. The lambda can use kMany without capturing
        // it because it is a constexpr constant.
        for (int i = 0; i < kMany; ++i)
            TouchScreenKeyboard::Open(QUORAX_STR("x"), 0, false, false);
    });
    CollectAll();
    // Half is enough, 100 of 200, because a leftover reference may keep some objects alive through
    // the collection.
    EXPECT_GE(fake_gui::FakeGui::keyboardsDestroyed - before, kMany / 2);
}

// [SECTION] Rows of the internal-call table
namespace
{
    // A keyboard made before the row's calls are recorded.
    template<class Body>
    void WithKeyboard(Body body)
    {
        Ref<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Open(QUORAX_STR("pot"), 0, true, false);
        // Removes the calls made by Open, so that what is recorded afterwards belongs to the body
        // alone.
        Recorder().Reset();
        body(keyboard);
    }

    using K = TouchScreenKeyboard;
    // Rows for instance members go through WithKeyboard. The constructor and Open rows do not,
    // since there the opening calls are themselves the subject, and set_hideInput is static and
    // needs no keyboard.
    const InternalCallRow kTimeKeyboardRows[] = {
        { "MorvaEngine.Time.get_time()", [] { Time::get_time(); } },
        { "MorvaEngine.Time.get_deltaTime()", [] { Time::get_deltaTime(); } },
        { "MorvaEngine.Time.get_unscaledTime()", [] { Time::get_unscaledTime(); } },
        { "MorvaEngine.Time.get_unscaledDeltaTime()", [] { Time::get_unscaledDeltaTime(); } },
        { "MorvaEngine.Time.set_timeScale(Single)", [] { Time::set_timeScale(1.0f); } },
        { "MorvaEngine.Time.get_realtimeSinceStartup()", [] { Time::get_realtimeSinceStartup(); } },
        { "MorvaEngine.WaitForRealtimeSeconds..ctor(Single)", [] { New<WaitForRealtimeSeconds>(1.0f); } },
        { "MorvaEngine.WaitForRealtimeSeconds.get_isWaiting()",
          [] {
              Ref<WaitForRealtimeSeconds> wait = New<WaitForRealtimeSeconds>(1.0f);
              // The constructor reads the same clock as get_isWaiting. Without this Reset its read
              // would be recorded in this row too and could stand in for the one being checked.
              Recorder().Reset();
              wait->get_isWaiting();
          } },
        { "MorvaEngine.TouchScreenKeyboard..ctor(String,Int32,Boolean,Boolean,Boolean,Boolean,String)",
          [] { New<K>(QUORAX_STR("pot"), 0, true, false, false, false, QUORAX_STR("")); } },
        { "MorvaEngine.TouchScreenKeyboard.Open(String,Int32,Boolean,Boolean,Boolean,Boolean,String)",
          [] { K::Open(QUORAX_STR("pot"), 0, true, false, false, false, QUORAX_STR("")); } },
        { "MorvaEngine.TouchScreenKeyboard.Open(String,Int32,Boolean,Boolean,Boolean)", [] { K::Open(QUORAX_STR("pot"), 0, true, false, false); } },
        { "MorvaEngine.TouchScreenKeyboard.Open(String,Int32,Boolean,Boolean)", [] { K::Open(QUORAX_STR("pot"), 0, true, false); } },
        { "MorvaEngine.TouchScreenKeyboard.get_text()", [] { WithKeyboard([](Ref<K> k) { k->get_text(); }); } },
        { "MorvaEngine.TouchScreenKeyboard.set_text(String)", [] { WithKeyboard([](Ref<K> k) { k->set_text(QUORAX_STR("a")); }); } },
        { "MorvaEngine.TouchScreenKeyboard.set_hideInput(Boolean)", [] { K::set_hideInput(false); } },
        { "MorvaEngine.TouchScreenKeyboard.get_active()", [] { WithKeyboard([](Ref<K> k) { k->get_active(); }); } },
        { "MorvaEngine.TouchScreenKeyboard.set_active(Boolean)", [] { WithKeyboard([](Ref<K> k) { k->set_active(true); }); } },
        { "MorvaEngine.TouchScreenKeyboard.get_done()", [] { WithKeyboard([](Ref<K> k) { k->get_done(); }); } },
        { "MorvaEngine.TouchScreenKeyboard.get_wasCanceled()", [] { WithKeyboard([](Ref<K> k) { k->get_wasCanceled(); }); } },
        { "MorvaEngine.TouchScreenKeyboard.get_canGetSelection()", [] { WithKeyboard([](Ref<K> k) { k->get_canGetSelection(); }); } },
        { "MorvaEngine.TouchScreenKeyboard.get_selection()",
          [] {
              WithKeyboard([](Ref<K> k) {
                  // The row is named for get_selection, but the member called is GetSelection,
                  // which delivers both numbers through pointers; this row does not read them.
                  int32_t start, length;
                  k->GetSelection(&start, &length);
              });
          } },
    };
    // Built from the complete array, so rows added above are included without a change here.
    InternalCallBlock s_TimeKeyboardBlock(kTimeKeyboardRows);
}

}  // namespace time_keyboard_tests

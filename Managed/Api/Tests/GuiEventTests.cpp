/*
 * Checks how GUI events are built, compared, hashed, printed and consumed. Key events come from a
 * parsed description string or from KeyEvent, which sets the fields directly; mouse events come
 * from the fake GUI's queue or its current event. Tests that expect messages open a log sink
 * before the call under test, so that it is there to record them. Later tests also look beneath
 * the managed object, at the per-display native event and the record pointer it holds.
 */
#include "Managed/Api/Tests/GuiTestSupport.h"

#include "Runtime/Core/Logging/LogAssert.h"

namespace gui_event_tests
{

using namespace gui_test;

namespace
{
    // In modifiers the rows show # as 1, ^ as 2, & as 4 and % as 8, with 64 added for keys such as
    // up and f15. A character of 0 means the key yields no text.
    struct KeyCase
    {
        const char* key;
        int32_t modifiers;
        char16_t character;
        int32_t keyCode;
    };

    // Empty because it only joins GuiTest's setup to the parameter interface that TEST_P needs for
    // GetParam.
    class KeyboardEventTest : public GuiTest, public ::testing::WithParamInterface<KeyCase>
    {
    };

    Ref<MorvaEngine::Event> KeyEvent(int32_t keyCode, int32_t modifiers)
    {
        Ref<MorvaEngine::Event> e = New<MorvaEngine::Event>();
        e->set_type(EventType::KeyDown);
        e->set_keyCode(keyCode);
        e->set_modifiers(modifiers);
        return e;
    }
}

TEST_P(KeyboardEventTest, ParsesModifiersAndKeyNames)
{
    const KeyCase& c = GetParam();
    // A null row is passed as an empty reference, so null and "" stay separate inputs; both must
    // still give a KeyDown event.
    Ref<MorvaEngine::Event> e = MorvaEngine::Event::KeyboardEvent(c.key != nullptr ? Str(c.key) : Ref<System::String>());
    EXPECT_EQ(EventType::KeyDown, e->get_type());
    EXPECT_EQ(c.modifiers, e->get_modifiers());
    EXPECT_EQ((int)c.character, (int)e->get_character());
    EXPECT_EQ(c.keyCode, e->get_keyCode());
}

// "#^a" gives 1 | 2 = 3 and no character, while plain "a" keeps its character; "#page down" gives
// 64 | 1 = 65. Case is ignored, so "A" yields 'a' without a shift bit. Bracketed names have their
// own codes: [enter] is 271 where return is 13.
INSTANTIATE_TEST_SUITE_P(Keys, KeyboardEventTest,
                         ::testing::Values(KeyCase{nullptr, 0, 0, 0}, KeyCase{"", 0, 0, 0}, KeyCase{"#^a", 3, 0, 97}, KeyCase{"a", 0, 'a', 97},
                                           KeyCase{"A", 0, 'a', 97}, KeyCase{"#^A", 3, 0, 97}, KeyCase{"&%x", 12, 0, 120},
                                           KeyCase{"return", 0, 10, 13}, KeyCase{"%RETURN", 8, 10, 13}, KeyCase{"space", 0, ' ', 32},
                                           KeyCase{"[enter]", 0, 10, 271}, KeyCase{"[5]", 0, '5', 261}, KeyCase{"up", 64, 0, 273},
                                           KeyCase{"#page down", 65, 0, 281}, KeyCase{"pgup", 64, 0, 280}, KeyCase{"tab", 0, 0, 9},
                                           KeyCase{"f15", 64, 0, 296}, KeyCase{"escape", 0, 0, 27}, KeyCase{"mouse0", 0, 0, 323},
                                           KeyCase{"Mouse6", 0, 0, 329}));

// Tells clearing from toggling: flipping bit 64 on a mask of 2 would give 66.
TEST_F(GuiTest, TheReturnRowClearsTheFunctionKeyBitEvenWhenUnset)
{
    Ref<MorvaEngine::Event> e = MorvaEngine::Event::KeyboardEvent(Str("^return"));
    EXPECT_EQ(2, e->get_modifiers());
    EXPECT_EQ(10, (int)e->get_character());
    EXPECT_EQ(13, e->get_keyCode());
}

// The prefix is parsed before the name fails, so modifier 1 survives although the key code stays
// 0.
TEST_F(GuiTest, AnUnknownKeyNameLogsAnErrorAndLeavesKeyZero)
{
    fake_engine::LogSink sink;
    Ref<MorvaEngine::Event> e = MorvaEngine::Event::KeyboardEvent(Str("#nokey"));
    EXPECT_EQ(0, e->get_keyCode());
    EXPECT_EQ(1, e->get_modifiers());
    ASSERT_EQ(1u, sink.entries.size());
    EXPECT_EQ(kLogModeScriptingError, sink.entries[0].mode);
    EXPECT_NE(std::string::npos, sink.entries[0].message.find("nokey"));
}

// Caps lock is bit 32, so masks 1 and 33 match while 1 and 2 do not.
TEST_F(GuiTest, EqualityIgnoresCapsLockOnly)
{
    EXPECT_TRUE(KeyEvent(97, 1)->Equals(KeyEvent(97, 1 | 32)));
    EXPECT_FALSE(KeyEvent(97, 1)->Equals(KeyEvent(97, 2)));
    EXPECT_FALSE(KeyEvent(97, 0)->Equals(KeyEvent(98, 0)));
    EXPECT_FALSE(KeyEvent(97, 0)->Equals(nullptr));
    EXPECT_FALSE(KeyEvent(97, 0)->Equals(Str("a")));

    Ref<MorvaEngine::Event> repaint = New<MorvaEngine::Event>();
    repaint->set_type(EventType::Repaint);
    Ref<MorvaEngine::Event> copy = New<MorvaEngine::Event>();
    copy->set_type(EventType::Repaint);
    // Events that are neither key nor mouse match by identity alone here: the same type is not
    // enough.
    EXPECT_FALSE(repaint->Equals(copy));
    EXPECT_TRUE(repaint->Equals(repaint));
}

// PopEvent fills the event it is given, in queue order, and returns false once the queue is empty.
// Equal events must also share a hash.
TEST_F(GuiTest, MouseEventsCompareTheirPositions)
{
    Gui().QueueEvent(0, 10, 20);
    Gui().QueueEvent(0, 10, 20);
    Gui().QueueEvent(0, 11, 20);
    Ref<MorvaEngine::Event> a = New<MorvaEngine::Event>(), b = New<MorvaEngine::Event>(), c = New<MorvaEngine::Event>();
    ASSERT_TRUE(MorvaEngine::Event::PopEvent(a));
    ASSERT_TRUE(MorvaEngine::Event::PopEvent(b));
    ASSERT_TRUE(MorvaEngine::Event::PopEvent(c));
    EXPECT_FALSE(MorvaEngine::Event::PopEvent(New<MorvaEngine::Event>()));
    EXPECT_TRUE(a->get_isMouse());
    EXPECT_TRUE(a->Equals(b));
    EXPECT_FALSE(a->Equals(c));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
}

// 97 * 37 = 3589, and OR with modifier 2 gives 3591. The Layout event, with no key or mouse data,
// hashes to 37.
TEST_F(GuiTest, TheHashOfAKeyEventIsTheKeyCodeTimes37OrTheModifiers)
{
    EXPECT_EQ(3589, KeyEvent(97, 0)->GetHashCode());
    EXPECT_EQ(3589 | 2, KeyEvent(97, 2)->GetHashCode());
    Ref<MorvaEngine::Event> other = New<MorvaEngine::Event>();
    other->set_type(EventType::Layout);
    EXPECT_EQ(37, other->GetHashCode());
}

TEST_F(GuiTest, UseWarnsOnRepaintAndLayoutAndAlwaysMarksUsed)
{
    struct Case
    {
        EventType type;
        bool warns;
    };
    for (const Case c : { Case{EventType::Repaint, true}, Case{EventType::Layout, true}, Case{EventType::MouseDown, false} })
    {
        // A new sink for each case keeps one case's warning out of the next count.
        fake_engine::LogSink sink;
        Ref<MorvaEngine::Event> e = New<MorvaEngine::Event>();
        e->set_type(c.type);
        e->Use();
        EXPECT_EQ(EventType::Used, e->get_type());
        ASSERT_EQ(c.warns ? 1u : 0u, sink.entries.size()) << (int)c.type;
        if (c.warns)
        {
            EXPECT_EQ(kLogModeScriptingWarning, sink.entries[0].mode);
        }
    }
}

// The same managed object is kept and only its native pointer moves to the other display's event,
// so a held reference follows the switch.
TEST_F(GuiTest, TheMasterEventBecomesCurrentForEachDisplay)
{
    MorvaEngine::Event::Internal_MakeMasterEventCurrent(0);
    Ref<MorvaEngine::Event> master = MorvaEngine::Event::get_current();
    ASSERT_TRUE(master.Get() != nullptr);
    EXPECT_EQ(master->GetNativePtr(), (void*)Gui().State(0).current);
    MorvaEngine::Event::Internal_MakeMasterEventCurrent(1);
    EXPECT_TRUE(ReferenceEquals(master, MorvaEngine::Event::get_current()));
    EXPECT_EQ(master->GetNativePtr(), (void*)Gui().State(1).current);
}

// The filter acts on each read and leaves the stored type alone: rawType stays 0 while type
// reports Ignore, and clearing the flag brings MouseDown back.
TEST_F(GuiTest, TheTypeIsReadThroughTheDisplaysFilter)
{
    Gui().SetCurrentEvent(0, 5, 5);
    Ref<MorvaEngine::Event> e = MorvaEngine::Event::get_current();
    Gui().State(0).ignoreInput = true;
    EXPECT_EQ(EventType::Ignore, e->get_type());
    EXPECT_EQ(0, e->get_rawType());
    Gui().State(0).ignoreInput = false;
    EXPECT_EQ(EventType::MouseDown, e->get_type());
}

TEST_F(GuiTest, TextFormsNameTheEventsFields)
{
    Ref<MorvaEngine::Event> key = KeyEvent(97, 1);
    EXPECT_NE(std::string::npos, Utf8(key->ToString()).find("97"));
    key->set_character('a');
    const std::string withCharacter = Utf8(key->ToString());
    EXPECT_EQ("Event:4   Character:97   Modifiers:1   KeyCode:97", withCharacter);
    Ref<MorvaEngine::Event> layout = New<MorvaEngine::Event>();
    layout->set_type(EventType::Layout);
    EXPECT_EQ("Event: 8", Utf8(layout->ToString()));
}

TEST_F(GuiTest, AnEventWithoutItsRecordRaisesNullReference)
{
    Ref<MorvaEngine::Event> e = New<MorvaEngine::Event>();
    // A reference into the object itself, so writing to slot changes the event's own record
    // pointer. The offset 16 must match where Event keeps that pointer.
    void*& slot = *reinterpret_cast<void**>(reinterpret_cast<char*>(e.GetObject()) + 16);
    void* record = slot;
    slot = nullptr;
    // EXPECT rather than ASSERT matters here: a failed ASSERT would return before the pointer is
    // put back.
    EXPECT_TRUE(Raised<System::NullReferenceException>([&] { e->get_type(); }).Get() != nullptr);
    slot = record;  // the object's finaliser frees it
}

}  // namespace gui_event_tests

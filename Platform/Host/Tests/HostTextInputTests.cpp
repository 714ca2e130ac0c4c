// The host's text inputs: text in UTF-16 units, selection, the delegate's refusals, the first
// responder, toolbar taps and keyboard frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Host/HostNotificationCenter.h"
#include "Platform/Host/HostTextInput.h"

namespace host_text_input_tests
{

namespace
{
    struct Refuser : host::TextInputDelegate
    {
        bool ShouldChangeText(host::TextInput&, size_t start, size_t length, const std::u16string& replacement) override
        {
            asked.push_back(std::to_string(start) + "+" + std::to_string(length) + ":" + std::to_string(replacement.size()));
            return replacement.find(u'!') == std::u16string::npos;
        }
        bool ShouldBeginEditing(host::TextInput&) override { return allowBegin; }
        std::vector<std::string> asked;
        bool allowBegin = true;
    };

    void Count(void* counter, const host::Notification&) { ++*static_cast<int*>(counter); }
    void Tapped(void* target) { ++*static_cast<int*>(target); }
}

TEST(HostTextInput, TextIsKeptInUtf16Units)
{
    struct Case
    {
        const char* utf8;
        size_t units;
        const char* back;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"abc", 3, "abc"},
        {"\xC3\xA9", 1, "\xC3\xA9"},
        {"\xF0\x9F\x98\x80", 2, "\xF0\x9F\x98\x80"},     // a surrogate pair
        {"a\xFF" "b", 3, "a\xEF\xBF\xBD" "b"},             // ill-formed byte
        {"\xE0\x80\xAF", 1, "\xEF\xBF\xBD"},               // overlong
        {"\xED\xA0\x80", 1, "\xEF\xBF\xBD"},               // encoded surrogate
        {"\xE2\x82", 1, "\xEF\xBF\xBD"},                   // cut short
    };
    for (const Case& c : cases)
    {
        host::TextField field(host::Rect{});
        field.SetText(c.utf8);
        EXPECT_EQ(field.GetText16().size(), c.units) << c.utf8;
        EXPECT_EQ(field.GetText(), core::string(c.back)) << c.utf8;
        EXPECT_EQ(field.GetSelectionStart(), c.units);
        EXPECT_EQ(field.GetSelectionEnd(), c.units);
    }
}

TEST(HostTextInput, TypingReplacesTheSelectionUnlessTheDelegateRefuses)
{
    host::TextField field(host::Rect{});
    Refuser refuser;
    field.delegate = &refuser;
    field.SetText("hello");
    field.SetSelection(1, 3);
    EXPECT_FALSE(host::TypeText("x")) << "nothing is first responder";
    ASSERT_TRUE(field.BecomeFirstResponder());
    EXPECT_TRUE(host::TypeText("EY"));
    EXPECT_EQ(field.GetText(), core::string("hEYlo"));
    EXPECT_EQ(field.GetSelectionStart(), 3u);
    EXPECT_FALSE(host::Paste("no!"));
    EXPECT_EQ(field.GetText(), core::string("hEYlo"));
    EXPECT_EQ(refuser.asked, (std::vector<std::string>{"1+2:2", "3+0:3"}));

    field.SetSelection(4, 99);
    EXPECT_EQ(field.GetSelectionEnd(), 5u);
    field.SetSelection(9, 1);
    EXPECT_EQ(field.GetSelectionStart(), 5u);
    EXPECT_EQ(field.GetSelectionEnd(), 5u);
    field.ResignFirstResponder();
}

TEST(HostTextInput, FirstResponderMovesAndAFieldPostsTheEndOfEditing)
{
    host::TextField field(host::Rect{});
    host::TextView view(host::Rect{});
    int ended = 0;
    host::NotificationCenter::Default().AddObserver(&ended, &Count, host::kTextFieldTextDidEndEditingNotification, &field);
    ASSERT_TRUE(field.BecomeFirstResponder());
    ASSERT_TRUE(view.BecomeFirstResponder());
    EXPECT_FALSE(field.IsFirstResponder());
    EXPECT_EQ(host::TextInput::GetFirstResponder(), &view);
    EXPECT_EQ(ended, 1);
    field.ResignFirstResponder();
    EXPECT_EQ(ended, 1) << "only the first responder resigns";

    Refuser refuser;
    refuser.allowBegin = false;
    field.delegate = &refuser;
    EXPECT_FALSE(field.BecomeFirstResponder());
    EXPECT_TRUE(view.IsFirstResponder());
    view.ResignFirstResponder();
    host::NotificationCenter::Default().RemoveObserver(&ended);
}

TEST(HostTextInput, DoneAndCancelTapTheToolbarOnScreen)
{
    int done = 0, cancel = 0;
    host::Toolbar toolbar(host::Rect{});
    host::TextField field(host::Rect{});
    toolbar.SetItems({{&field, -1, nullptr, nullptr},
                      {nullptr, host::kBarButtonSystemItemDone, &Tapped, &done},
                      {nullptr, host::kBarButtonSystemItemCancel, &Tapped, &cancel}});
    EXPECT_EQ(field.GetSuperview(), &toolbar);
    EXPECT_FALSE(host::TapDone());
    ASSERT_TRUE(field.BecomeFirstResponder());
    EXPECT_TRUE(host::TapDone());
    EXPECT_TRUE(host::TapCancel());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(cancel, 1);
    field.ResignFirstResponder();

    host::TextView view(host::Rect{});
    ASSERT_TRUE(view.BecomeFirstResponder());
    EXPECT_FALSE(host::TapDone()) << "no accessory toolbar";
    view.inputAccessoryView = &toolbar;
    EXPECT_TRUE(host::TapDone());
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(host::TapReturn()) << "a text view has no Return action";
    view.ResignFirstResponder();
}

TEST(HostTextInput, KeyboardFramesCarryTheirEndFrame)
{
    struct Seen
    {
        bool found = false;
        host::Rect frame = {};
    } seen;
    host::NotificationCenter::Default().AddObserver(
        &seen,
        [](void* observer, const host::Notification& n) {
            Seen* s = static_cast<Seen*>(observer);
            s->found = host::GetKeyboardEndFrame(n.userInfo, s->frame);
        },
        host::kKeyboardDidShowNotification);
    host::InjectKeyboardFrame(host::kKeyboardDidShowNotification, host::MakeRect(1, 2, 3, 4));
    host::NotificationCenter::Default().RemoveObserver(&seen);
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.frame.origin.x, 1);
    EXPECT_EQ(seen.frame.origin.y, 2);
    EXPECT_EQ(seen.frame.size.width, 3);
    EXPECT_EQ(seen.frame.size.height, 4);
    host::Rect unused;
    EXPECT_FALSE(host::GetKeyboardEndFrame(nullptr, unused));
}

TEST(HostTextInput, DeleteBackwardTakesTheSelectionOrTheCharacterBeforeTheCaret)
{
    struct Case
    {
        const char* text;
        size_t start, end;  // the selection before
        bool deleted;
        const char* after;
        size_t caret;
    };
    const Case cases[] = {
        {"abc", 3, 3, true, "ab", 2},
        {"abc", 1, 1, true, "bc", 0},
        {"abc", 0, 0, false, "abc", 0},               // nothing before the caret
        {"abcd", 1, 3, true, "ad", 1},                // the selection goes whole
        {"a\xF0\x9F\x98\x80", 3, 3, true, "a", 1},    // a surrogate pair is one character
        {"\xC3\xA9x", 1, 1, true, "x", 0},
        {"", 0, 0, false, "", 0},
    };
    for (const Case& c : cases)
    {
        host::TextField field(host::Rect{});
        field.SetText(c.text);
        field.SetSelection(c.start, c.end);
        ASSERT_TRUE(field.BecomeFirstResponder());
        EXPECT_EQ(host::DeleteBackward(), c.deleted) << c.text;
        EXPECT_EQ(field.GetText(), core::string(c.after)) << c.text;
        EXPECT_EQ(field.GetSelectionStart(), c.caret) << c.text;
        EXPECT_EQ(field.GetSelectionEnd(), c.caret) << c.text;
        field.ResignFirstResponder();
    }
    EXPECT_FALSE(host::DeleteBackward()) << "nothing is first responder";
}

TEST(HostTextInput, ARefusedDeleteKeepsTextAndSelection)
{
    struct RefuseAll : host::TextInputDelegate
    {
        bool ShouldChangeText(host::TextInput&, size_t start, size_t length, const std::u16string& replacement) override
        {
            asked = std::to_string(start) + "+" + std::to_string(length) + ":" + std::to_string(replacement.size());
            return false;
        }
        std::string asked;
    } refuser;
    host::TextField field(host::Rect{});
    field.SetText("hello");
    field.SetSelection(1, 3);
    field.delegate = &refuser;
    ASSERT_TRUE(field.BecomeFirstResponder());
    EXPECT_FALSE(host::DeleteBackward());
    EXPECT_EQ(refuser.asked, "1+2:0");
    EXPECT_EQ(field.GetText(), core::string("hello"));
    EXPECT_EQ(field.GetSelectionStart(), 1u);
    EXPECT_EQ(field.GetSelectionEnd(), 3u);
    field.SetSelection(4, 4);
    EXPECT_FALSE(host::DeleteBackward());
    EXPECT_EQ(refuser.asked, "3+1:0") << "the character before the caret is asked for";
    EXPECT_EQ(field.GetSelectionStart(), 4u);
    field.ResignFirstResponder();
}

}  // namespace host_text_input_tests

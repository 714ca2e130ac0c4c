// The on-screen keyboard: requests from the engine's keyboard record through the shell's
// keyboard functions to the delegate, typing and pasting into its inputs, Done and Cancel,
// keyboard frames, hidden inputs, and the emoji test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Morva/DeviceFacts.h"
#include "Classes/UI/Keyboard.h"
#include "Platform/Host/HostAssertion.h"
#include "Platform/Host/HostKeyboard.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostTextInput.h"

namespace keyboard_tests
{

namespace
{
    class Keyboard : public ::testing::Test
    {
    protected:
        // Everything global is put back to a known state first. Any delegate left over is
        // destroyed before the main view is overridden, so the one a test makes later starts with
        // m_Main. The frames in the tests are all measured against this 320 by 568 view.
        void SetUp() override
        {
            KeyboardDelegate::Destroy();
            HostClearAssertionFailures();
            ClearKeyboardShowPending();
            m_Main = new host::View(host::MakeRect(0, 0, 320, 568));
            KeyboardDelegate::SetMainViewOverride(m_Main);
            HostShellHandlers handlers = {};
            InstallKeyboardHandlers(handlers);
            HostInstallShellHandlers(&handlers);
        }
        void TearDown() override
        {
            // The delegate goes while m_Main still exists, because a shown edit view is a subview
            // of m_Main. Deleting the view first would leave the delegate holding a superview that
            // is gone.
            HostInstallShellHandlers(nullptr);
            KeyboardDelegate::Destroy();
            KeyboardDelegate::SetMainViewOverride(nullptr);
            delete m_Main;
            ClearKeyboardShowPending();
        }

        // A script's keyboard, shown as the next repaint would.
        TouchScreenKeyboardIPhone* Open(const char* text, int32_t type = 0, bool multiline = false)
        {
            // The constructor only records a request, and ShowPendingKeyboard carries it out. The
            // fixture owns the object, so the returned pointer stays valid for the whole test,
            // even after another Open. The destructors run after TearDown, when the delegate no
            // longer exists.
            auto* keyboard = new TouchScreenKeyboardIPhone(text, type, true, multiline, false, false, "hint");
            m_Keyboards.emplace_back(keyboard);
            ShowPendingKeyboard();
            return keyboard;
        }

        // Instance makes the delegate when there is none, so a test that must prove its absence
        // asks KeyboardDelegate::Exists instead.
        static KeyboardDelegate& Delegate() { return *KeyboardDelegate::Instance(); }

        host::View* m_Main = nullptr;
        std::vector<std::unique_ptr<TouchScreenKeyboardIPhone>> m_Keyboards;
    };
}

TEST_F(Keyboard, ARequestIsShownAtTheNextRepaintInTheSingleLineField)
{
    // Built directly rather than through Open, so that the state between the request and the
    // repaint can be looked at.
    TouchScreenKeyboardIPhone keyboard("abc", 0, true, false, false, false, "hint");
    EXPECT_TRUE(IsKeyboardShowPending());
    EXPECT_TRUE(keyboard.IsActive()) << "a request is active before it is shown";
    EXPECT_FALSE(Delegate().textField()->IsFirstResponder());

    ShowPendingKeyboard();
    EXPECT_FALSE(IsKeyboardShowPending());
    EXPECT_TRUE(Delegate().textField()->IsFirstResponder());
    EXPECT_EQ(Delegate().editView(), Delegate().fieldToolbar());
    EXPECT_EQ(Delegate().editView()->GetSuperview(), m_Main);
    EXPECT_EQ(Delegate().textField()->GetPlaceholder(), core::string("hint"));
    EXPECT_EQ(keyboard.GetText(), core::string("abc"));
    // The script's object and the delegate answer this separately, and here they differ: true from
    // the keyboard, false from the delegate.
    EXPECT_TRUE(keyboard.CanGetSelection());
    EXPECT_FALSE(Delegate().canGetSelection());

    ASSERT_TRUE(host::TypeText("d"));
    EXPECT_EQ(keyboard.GetText(), core::string("abcd"));
    ASSERT_TRUE(host::TapDone());
    EXPECT_TRUE(keyboard.IsDone());
    EXPECT_FALSE(keyboard.WasCanceled());
    EXPECT_EQ(keyboard.GetText(), core::string("abcd"));
    // Finishing takes the edit view out of the main view and drops the first responder, yet the
    // text stays readable through the keyboard.
    EXPECT_EQ(Delegate().editView()->GetSuperview(), nullptr);
    EXPECT_EQ(host::TextInput::GetFirstResponder(), nullptr);
}

TEST_F(Keyboard, CancelGivesBackTheStartingText)
{
    // Opened as multi-line, so the Cancel button tapped below belongs to the text view and not to
    // the single-line field's toolbar.
    TouchScreenKeyboardIPhone* keyboard = Open("start", 0, true);
    ASSERT_TRUE(host::TypeText(" more"));
    EXPECT_EQ(keyboard->GetText(), core::string("start more"));
    ASSERT_TRUE(host::TapCancel()) << "the text view's accessory toolbar";
    EXPECT_EQ(keyboard->GetText(), core::string("start"));
    // A cancelled keyboard is done as well. IsDone alone does not tell the two endings apart;
    // WasCanceled does.
    EXPECT_TRUE(keyboard->IsDone());
    EXPECT_TRUE(keyboard->WasCanceled());
}

TEST_F(Keyboard, ReturnAndTheEndOfEditingFinishTheField)
{
    TouchScreenKeyboardIPhone* keyboard = Open("x");
    EXPECT_TRUE(host::TapReturn());
    EXPECT_TRUE(keyboard->IsDone());

    // A new request while one is active hides the current one first.
    keyboard = Open("y");
    EXPECT_FALSE(keyboard->IsDone());
    // The result is dropped on purpose of the check below: keyboard still points at the "y"
    // request while the field now shows "z".
    Open("z");
    EXPECT_EQ(Delegate().getText(), core::string("z"));
    Delegate().textField()->ResignFirstResponder();
    EXPECT_TRUE(keyboard->IsDone()) << "the end of editing is Done";
}

TEST_F(Keyboard, EmojiEditsAreRefused)
{
    struct Case
    {
        const char* typed;
        bool accepted;
    };
    // The texts are UTF-8 bytes. A refused edit is refused whole: the paste of letters around an
    // emoji leaves the field empty, not "abcd". Its literal is split after \x80 because a hex
    // escape takes every hex digit that follows, and c and d are hex digits.
    const Case cases[] = {
        {"\xF0\x9F\x98\x80", false},           // U+1F600
        {"1\xE2\x83\xA3", false},              // keycap one
        {"\xE2\x9D\xA4", false},               // U+2764
        {"ab\xF0\x9F\x98\x80" "cd", false},   // a paste with one emoji among letters
        {"\xE2\x99\x80", true},                // U+2640
        {"\xC3\xA9t\xC3\xA9", true},
    };
    for (const Case& c : cases)
    {
        // A new empty keyboard for each case, so text accepted by one case cannot show up in the
        // next one's comparison.
        TouchScreenKeyboardIPhone* keyboard = Open("");
        EXPECT_EQ(host::Paste(c.typed), c.accepted) << c.typed;
        EXPECT_EQ(keyboard->GetText(), core::string(c.accepted ? c.typed : "")) << c.typed;
    }
}

TEST(KeyboardEmoji, SequencesAndCodePoints)
{
    struct Case
    {
        // UTF-16 units rather than UTF-8, so that a case can hold half of a surrogate pair.
        std::u16string text;
        bool emoji;
    };
    // The upper limit cannot be told from the high surrogate alone: U+1F9FF is D83E DDFF and
    // U+1FA00 is D83E DE00, so both units have to be combined. At the lower limit U+1CFFF is D833
    // DFFF and U+1D000 is D834 DC00.
    const Case cases[] = {
        {u"", false},
        {u"plain text", false},
        {u"\U0001D000", true},                // first of the supplementary range
        {u"\U0001F9FF", true},                // last
        {u"\U0001FA00", false},               // past it
        {u"\U0001CFFF", false},
        {std::u16string(1, char16_t(0xD83D)), false},  // a lone high surrogate
        {u"#\u20E3", true},
        {u"\u00A9", true},
        {u"\u3299", true},
        {u"\u2640", false},
        {u"\u2764\uFE0F", true},
        {u"e\u0301", false},                  // a letter with a combining accent
        {u"\u0301\u00A9", true},              // a leading mark is a sequence of its own
    };
    for (const Case& c : cases)
    {
        // Names the failing case by its code units, which works even where the text is not valid
        // Unicode: the lone surrogate prints as 55357.
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.text.begin(), c.text.end())));
        EXPECT_EQ(StringContainsEmoji(c.text.data(), c.text.size()), c.emoji);
    }

    const std::u16string text = u"a\U0001F600e\u0301\u20E3b";
    std::vector<size_t> lengths;
    // A length of zero at the end of the text is what stops the loop. The offsets visited are 0,
    // 1, 3, 6 and 7: the letter, the surrogate pair, the e with its two marks, the last letter,
    // and then the end.
    for (size_t offset = 0, n; (n = ComposedSequenceLength(text.data(), text.size(), offset)) != 0; offset += n)
        lengths.push_back(n);
    EXPECT_EQ(lengths, (std::vector<size_t>{1, 2, 3, 1}));
}

TEST_F(Keyboard, UrlAndMailKeyboardsAreNotCapitalised)
{
    for (int32_t type = 0; type < 8; ++type)
    {
        Open("", type);
        // Types 3 and 7 get capitalisation 0 and the other six get 2, while the type itself
        // reaches the field's traits unchanged.
        const bool none = type == 3 || type == 7;
        EXPECT_EQ(Delegate().textField()->traits.autocapitalizationType, none ? 0 : 2) << type;
        EXPECT_EQ(Delegate().textField()->traits.keyboardType, type);
    }
}

TEST_F(Keyboard, TypesOutsideTheEightOpenAsTheDefault)
{
    // An unknown type is replaced in both places, the keyboard's own record and the field's trait,
    // so the two never disagree here.
    const int32_t types[] = {9, -1, 100};
    for (int32_t type : types)
    {
        TouchScreenKeyboardIPhone* keyboard = Open("", type);
        EXPECT_EQ(keyboard->GetKeyboardType(), 0) << type;
        EXPECT_EQ(Delegate().textField()->traits.keyboardType, 0) << type;
    }
}

TEST_F(Keyboard, TraitsFollowTheFlags)
{
    // The traits are read without ShowPendingKeyboard, so they have to be set when the request is
    // made. The request is still pending at the end, and TearDown clears it.
    TouchScreenKeyboardIPhone keyboard("", 2, false, false, true, true, nullptr);
    const host::TextInputTraits& traits = Delegate().textField()->traits;
    EXPECT_EQ(traits.autocorrectionType, 1);
    EXPECT_EQ(traits.keyboardAppearance, 1);
    EXPECT_TRUE(traits.secureTextEntry);
    // A null placeholder reads back as an empty string.
    EXPECT_EQ(keyboard.GetPlaceholder(), core::string(""));
}

TEST_F(Keyboard, HiddenInputOnlyForTextKeyboards)
{
    struct Case
    {
        int32_t type;
        bool hidden;
    };
    // Types 4 and 5 ignore the wish to hide the input. For them the field and its edit view stay
    // visible and the return key keeps type 0 instead of changing to 9.
    const Case cases[] = {{0, true}, {4, false}, {3, true}, {5, false}};
    for (const Case& c : cases)
    {
        TouchScreenKeyboardIPhone* keyboard = Open("", c.type);
        keyboard->SetInputHidden(true);
        EXPECT_EQ(Delegate().textField()->IsHidden(), c.hidden) << c.type;
        EXPECT_EQ(Delegate().editView()->IsHidden(), c.hidden) << c.type;
        EXPECT_EQ(Delegate().textField()->traits.returnKeyType, c.hidden ? 9 : 0) << c.type;
        // The wish outlives the keyboard it was made on, so it is taken back before the next case
        // opens its own.
        keyboard->SetInputHidden(false);
    }
    // Without an active keyboard the request waits for the next one.
    Delegate().hide();
    HostKeyboardSetInputHidden(true);
    Open("", 0);
    // Placing the input is the step after which the waiting wish is checked, with the keyboard's
    // top at 300.
    Delegate().positionInput(host::MakeRect(0, 300, 320, 268), 0, 300);
    EXPECT_TRUE(Delegate().textField()->IsHidden());
    // SetUp does not reset this wish, so a test that sets it must take it back.
    HostKeyboardSetInputHidden(false);
}

TEST_F(Keyboard, FramesPlaceTheInputAboveTheKeyboard)
{
    Open("", 0);
    // The keyboard's top is at 568 - 216 = 352. The 40 high toolbar sits directly on it, at 352 -
    // 40 = 312, and the covered area grows to 216 + 40 = 256.
    host::InjectKeyboardFrame(host::kKeyboardDidShowNotification, host::MakeRect(0, 352, 320, 216));
    EXPECT_TRUE(Delegate().active());
    const host::Rect bar = Delegate().fieldToolbar()->GetFrame();
    EXPECT_EQ(bar.origin.y, 312);
    EXPECT_EQ(bar.size.width, 320);
    EXPECT_EQ(bar.size.height, 40);
    // The toolbar keeps 154 of its width for other things, which leaves the field 166.
    EXPECT_EQ(Delegate().textField()->GetFrame().size.width, 320 - 154);
    const host::Rect area = Delegate().queryArea();
    EXPECT_EQ(area.origin.y, 312) << "the visible edit view joins the keyboard's area";
    EXPECT_EQ(area.size.height, 256);

    Delegate().hide();
    Open("", 0, true);
    host::InjectKeyboardFrame(host::kKeyboardDidChangeFrameNotification, host::MakeRect(0, 352, 320, 216));
    // The height depends on the device's density, so it is computed rather than written out. With
    // a height of 75 the view's top is at 277, with 100 at 252.
    const double height = MultilineInputHeight(DeviceScreenDpi());
    EXPECT_EQ(Delegate().textView()->GetFrame().origin.y, 352 - height);
    EXPECT_EQ(Delegate().textView()->GetFrame().size.height, height);
}

TEST(KeyboardLayout, MultilineHeightByDensity)
{
    // The change from 100 to 75 lies somewhere above 300 and no higher than 326 dots per inch.
    EXPECT_EQ(MultilineInputHeight(326.0f), 75.0);
    EXPECT_EQ(MultilineInputHeight(401.0f), 75.0);
    EXPECT_EQ(MultilineInputHeight(300.0f), 100.0);
    EXPECT_EQ(MultilineInputHeight(264.0f), 100.0);
}

TEST_F(Keyboard, AFrameBelowTheMainViewIsASystemHideExceptWhileRotating)
{
    TouchScreenKeyboardIPhone* keyboard = Open("", 0);
    host::InjectKeyboardFrame(host::kKeyboardDidShowNotification, host::MakeRect(0, 352, 320, 216));

    KeyboardDelegate::StartReorientation();
    EXPECT_TRUE(Delegate().rotating());
    // A top of 568 equals the main view's height, so nothing of the keyboard is on screen. During
    // a rotation such a frame is passing and must not end the input; the same frame sent after
    // FinishReorientation does.
    host::InjectKeyboardFrame(host::kKeyboardDidChangeFrameNotification, host::MakeRect(0, 568, 320, 216));
    EXPECT_TRUE(keyboard->IsActive());
    KeyboardDelegate::FinishReorientation();

    host::InjectKeyboardFrame(host::kKeyboardDidChangeFrameNotification, host::MakeRect(0, 568, 320, 216));
    EXPECT_FALSE(keyboard->IsActive()) << "the field's toolbar is not the first responder";
    EXPECT_TRUE(Delegate().editView()->IsHidden());
    EXPECT_EQ(Delegate().queryArea().size.height, 0);
    // A system hide is neither Done nor Cancel: the keyboard is inactive, but a script waiting for
    // IsDone sees nothing finished.
    EXPECT_FALSE(keyboard->IsDone());

    // A multi-line input still first responder stays active.
    Delegate().hide();
    keyboard = Open("", 0, true);
    host::InjectKeyboardFrame(host::kKeyboardWillHideNotification, host::MakeRect(0, 568, 320, 216));
    EXPECT_TRUE(keyboard->IsActive());
}

TEST_F(Keyboard, RotatingIsOnlyNotedForAnActiveKeyboard)
{
    KeyboardDelegate::StartReorientation();
    EXPECT_FALSE(KeyboardDelegate::Exists()) << "no delegate is made for a rotation";
    // Now a delegate exists but no keyboard is active, which is the second way for the rotation to
    // go unnoted.
    KeyboardDelegate::Instance();
    KeyboardDelegate::StartReorientation();
    EXPECT_FALSE(Delegate().rotating());
    KeyboardDelegate::FinishReorientation();
}

TEST_F(Keyboard, SelectionAndText)
{
    TouchScreenKeyboardIPhone* keyboard = Open("hello");
    // The arguments are start and end, while GetSelection answers location and length: 2 to 2 is a
    // caret of length 0, and 1 to 4 has length 3.
    Delegate().textField()->SetSelection(2, 2);
    int32_t location = -1, length = -1;
    keyboard->GetSelection(location, length);
    EXPECT_EQ(location, 2);
    EXPECT_EQ(length, 0);
    Delegate().textField()->SetSelection(1, 4);
    keyboard->GetSelection(location, length);
    EXPECT_EQ(location, 1);
    EXPECT_EQ(length, 3);

    // The ö takes two bytes in UTF-8 but one UTF-16 unit, so the text is 6 bytes long and the
    // caret stands at 5.
    keyboard->SetText("w\xC3\xB6rld");
    EXPECT_EQ(keyboard->GetText(), core::string("w\xC3\xB6rld"));
    EXPECT_EQ(Delegate().textField()->GetSelectionStart(), 5u) << "the caret at the end, in UTF-16 units";
}

TEST_F(Keyboard, WithoutADelegateQueriesAreFalseAndShowHideDoNothing)
{
    HostKeyboardShow();
    HostKeyboardHide();
    HostKeyboardSetInputHidden(true);
    EXPECT_FALSE(HostKeyboardExists());
    EXPECT_FALSE(HostKeyboardIsActive() || HostKeyboardIsDone() || HostKeyboardWasCanceled());
    // Starting from -1 shows that the call writes both outputs even without a delegate, and does
    // not just leave them alone.
    int32_t location = -1, length = -1;
    HostKeyboardGetSelection(&location, &length);
    EXPECT_EQ(location, 0);
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(KeyboardDelegate::Exists());
    // Text operations make it.
    EXPECT_STREQ(HostKeyboardGetText(), "");
    EXPECT_TRUE(HostKeyboardExists());
    HostKeyboardSetInputHidden(false);
}

TEST_F(Keyboard, ASecondInitializeIsAnAssertionFailure)
{
    KeyboardDelegate::Initialize();
    ASSERT_TRUE(KeyboardDelegate::Exists());
    // SetUp cleared the recorded failures, so the first Initialize is known to have added none and
    // the second exactly one.
    EXPECT_EQ(HostGetAssertionFailureCount(), 0u);
    KeyboardDelegate::Initialize();
    // The failure is recorded and the test runs on, so the message can be read back by its index.
    ASSERT_EQ(HostGetAssertionFailureCount(), 1u);
    HostAssertionFailure failure;
    ASSERT_TRUE(HostGetAssertionFailure(0, failure));
    EXPECT_EQ(std::string(failure.message), "[KeyboardDelegate Initialize] called after creating keyboard");
}

}  // namespace keyboard_tests

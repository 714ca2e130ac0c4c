// The managed on-screen keyboard over the shell's keyboard delegate: what the constructor
// opens, what the getters read back while the user types, Done and Cancel, the selection,
// the hidden input line, and a keyboard whose record was destroyed.
#include <gtest/gtest.h>

#include "Classes/UI/Keyboard.h"
#include "Managed/Api/GUI/TouchScreenKeyboard.h"
#include "Platform/Host/HostKeyboard.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostTextInput.h"
#include "Platform/Host/HostViews.h"
#include "Runtime/Scripting/ScriptBindings/Platform/Tests/PlatformBindingsTestSupport.h"
#include "Runtime/Scripting/ScriptBindings/Platform/TouchScreenKeyboardBindings.h"

namespace keyboard_bindings_tests
{

using MorvaEngine::TouchScreenKeyboard;
using quorax::Ref;
using quorax_test::Str;
using quorax_test::Utf8;

namespace
{
    class KeyboardBindingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            KeyboardDelegate::Destroy();
            ClearKeyboardShowPending();
            m_Main = new host::View(host::MakeRect(0, 0, 320, 568));
            KeyboardDelegate::SetMainViewOverride(m_Main);
            HostShellHandlers handlers = {};
            InstallKeyboardHandlers(handlers);
            HostInstallShellHandlers(&handlers);
            HostResetRecord();
        }
        void TearDown() override
        {
            HostInstallShellHandlers(nullptr);
            KeyboardDelegate::Destroy();
            KeyboardDelegate::SetMainViewOverride(nullptr);
            delete m_Main;
            ClearKeyboardShowPending();
        }

        // A script's keyboard, shown as the next repaint shows it.
        static Ref<TouchScreenKeyboard> Open(const char* text, int32_t type, bool autocorrection, bool multiline, bool secure, bool alert,
                                             const char* placeholder)
        {
            Ref<TouchScreenKeyboard> keyboard =
                TouchScreenKeyboard::Open(Str(text), type, autocorrection, multiline, secure, alert, Str(placeholder));
            ShowPendingKeyboard();
            return keyboard;
        }
        static KeyboardDelegate& Delegate() { return *KeyboardDelegate::Instance(); }

        host::View* m_Main = nullptr;
    };

    TEST_F(KeyboardBindingsTest, TheConstructorOpensTheShellKeyboardAsAsked)
    {
        Ref<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Open(Str("1234"), 4, false, false, true, true, Str("PIN"));
        ASSERT_NE(keyboard->GetNativePtr(), nullptr);
        EXPECT_TRUE(IsKeyboardShowPending()) << "shown at the next repaint";
        auto* record = static_cast<TouchScreenKeyboardIPhone*>(keyboard->GetNativePtr());
        EXPECT_EQ(record->GetKeyboardType(), 4);
        EXPECT_EQ(record->GetPlaceholder(), core::string("PIN"));
        ShowPendingKeyboard();

        const host::TextInputTraits& traits = Delegate().textField()->traits;
        EXPECT_EQ(traits.keyboardType, 4);
        EXPECT_EQ(traits.autocorrectionType, 1) << "autocorrection off";
        EXPECT_EQ(traits.keyboardAppearance, 1) << "the alert look";
        EXPECT_TRUE(traits.secureTextEntry);
        EXPECT_EQ(Delegate().textField()->GetPlaceholder(), core::string("PIN"));
        EXPECT_EQ(Delegate().inputView(), Delegate().textField()) << "single line";
        EXPECT_TRUE(Delegate().textField()->IsFirstResponder());
        EXPECT_EQ(Utf8(keyboard->get_text()), "1234");
        EXPECT_TRUE(keyboard->get_active());
        TouchScreenKeyboardBindings::Destroy(platform_bindings_test::Obj(keyboard));
    }

    TEST_F(KeyboardBindingsTest, AMultilineKeyboardEditsInTheTextView)
    {
        Ref<TouchScreenKeyboard> keyboard = Open("line", 0, true, true, false, false, "");
        EXPECT_EQ(Delegate().inputView(), Delegate().textView());
        EXPECT_EQ(Delegate().textView()->traits.autocorrectionType, 0) << "autocorrection on";
        EXPECT_FALSE(Delegate().textView()->traits.secureTextEntry);
        ASSERT_TRUE(host::TypeText(" two"));
        EXPECT_EQ(Utf8(keyboard->get_text()), "line two");
        TouchScreenKeyboardBindings::Destroy(platform_bindings_test::Obj(keyboard));
    }

    TEST_F(KeyboardBindingsTest, TheGettersFollowTypingDoneAndCancel)
    {
        Ref<TouchScreenKeyboard> keyboard = Open("ab", 0, true, false, false, false, "hint");
        ASSERT_TRUE(host::TypeText("c"));
        EXPECT_EQ(Utf8(keyboard->get_text()), "abc");
        EXPECT_FALSE(keyboard->get_done());
        ASSERT_TRUE(host::TapDone());
        EXPECT_TRUE(keyboard->get_done());
        EXPECT_FALSE(keyboard->get_wasCanceled());

        keyboard->set_active(true);
        EXPECT_TRUE(keyboard->get_active());
        EXPECT_TRUE(Delegate().textField()->IsFirstResponder()) << "shown again";
        keyboard->set_text(Str("zz"));
        EXPECT_EQ(Delegate().textField()->GetText(), core::string("zz"));
        ASSERT_TRUE(host::TapCancel());
        EXPECT_TRUE(keyboard->get_wasCanceled());
        EXPECT_EQ(Utf8(keyboard->get_text()), "ab") << "a cancelled edit reads as the text it opened with";
        keyboard->set_active(true);
        keyboard->set_active(false);
        EXPECT_FALSE(Delegate().textField()->IsFirstResponder()) << "hidden by the script";
        TouchScreenKeyboardBindings::Destroy(platform_bindings_test::Obj(keyboard));
    }

    TEST_F(KeyboardBindingsTest, TheSelectionIsTheShells)
    {
        Ref<TouchScreenKeyboard> keyboard = Open("hello", 0, true, false, false, false, "");
        EXPECT_TRUE(keyboard->get_canGetSelection()) << "the shell has a keyboard";
        Delegate().textField()->SetSelection(1, 4);
        int32_t start = -1, length = -1;
        keyboard->GetSelection(&start, &length);
        EXPECT_EQ(start, 1);
        EXPECT_EQ(length, 3);
        TouchScreenKeyboardBindings::Destroy(platform_bindings_test::Obj(keyboard));
    }

    TEST_F(KeyboardBindingsTest, NoShellKeyboardNoSelection)
    {
        HostInstallShellHandlers(nullptr);
        Ref<TouchScreenKeyboard> keyboard = TouchScreenKeyboard::Open(Str("x"), 0, true, false);
        EXPECT_FALSE(keyboard->get_canGetSelection());
        int32_t start = -1, length = -1;
        keyboard->GetSelection(&start, &length);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(length, 0);
        TouchScreenKeyboardBindings::Destroy(platform_bindings_test::Obj(keyboard));
    }

    TEST_F(KeyboardBindingsTest, HidingTheInputLineReachesTheShell)
    {
        Ref<TouchScreenKeyboard> keyboard = Open("a", 0, true, false, false, false, "");
        const int64_t kReturnKeyDone = 9;
        EXPECT_NE(Delegate().textField()->traits.returnKeyType, kReturnKeyDone);
        TouchScreenKeyboard::set_hideInput(true);
        EXPECT_EQ(HostGetCallCount("HostKeyboardSetInputHidden"), 1);
        EXPECT_EQ(Delegate().textField()->traits.returnKeyType, kReturnKeyDone) << "an active keyboard updates at once";
        EXPECT_TRUE(Delegate().editView()->IsHidden());
        TouchScreenKeyboard::set_hideInput(false);
        EXPECT_NE(Delegate().textField()->traits.returnKeyType, kReturnKeyDone);
        TouchScreenKeyboardBindings::Destroy(platform_bindings_test::Obj(keyboard));
    }

    TEST_F(KeyboardBindingsTest, ADestroyedKeyboardAnswersEmptyAndFalseWithoutRaising)
    {
        Ref<TouchScreenKeyboard> keyboard = Open("kept", 0, true, false, false, false, "");
        ASSERT_TRUE(host::TapDone());
        TouchScreenKeyboardBindings::Destroy(platform_bindings_test::Obj(keyboard));
        EXPECT_EQ(keyboard->GetNativePtr(), nullptr);
        TouchScreenKeyboardBindings::Destroy(platform_bindings_test::Obj(keyboard));
        EXPECT_EQ(Utf8(keyboard->get_text()), "");
        EXPECT_FALSE(keyboard->get_active());
        EXPECT_FALSE(keyboard->get_done()) << "the shell's keyboard is done, this record is gone";
        EXPECT_FALSE(keyboard->get_wasCanceled());
        keyboard->set_text(Str("lost"));
        keyboard->set_active(true);
        EXPECT_EQ(Delegate().textField()->GetText(), core::string("kept"));
        EXPECT_TRUE(Delegate().done()) << "not shown again";
    }
}

}  // namespace keyboard_bindings_tests

/*
 * Drives single fake input events through a 100 by 20 text field and checks the text that comes
 * back, the edit state kept for its control ID, and the keyboards and draws the fake GUI recorded.
 * Field() sets the current event, runs the field and returns its content; Editor() then looks up
 * the TextEditor for the same ID. The content is made anew at each call while the edit state is
 * not, so the cursor and selection carry over between calls and the text does not. Key tests
 * therefore call Focus() before they send a character. Two tests work on a TextEditor directly,
 * and one goes through whole layout passes.
 */
#include <string.h>

#include "Managed/Api/GUI/GUILayout.h"
#include "Managed/Api/GUI/TextEditor.h"
#include "Managed/Api/GUI/TouchScreenKeyboard.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/GuiTestSupport.h"

namespace gui_text_field_tests
{

using namespace gui_test;
using fake_engine::Recorder;

namespace
{
    constexpr const char* kPlatform = "MorvaEngine.Application::get_platform()";
    constexpr const char* kHasCharacter = "MorvaEngine.Font::HasCharacter(System.Char)";

    class TextFieldTest : public GuiTest
    {
    protected:
        void SetUp() override
        {
            // The base fixture comes first, then the platform result; TouchFieldTest relies on
            // this order to replace that result afterwards.
            GuiTest::SetUp();
            Recorder().SetResult(kPlatform, (int32_t)0);  // desktop unless a test says otherwise
            Gui().EnterPass();
            GUI::set_skin(nullptr);
            style = New<GUIStyle>();
            // The first test of a process gets base 1100 and the next 1200, so Id(1) is 1101, then
            // 1201. A field number has to stay below 100, or it would run into the next test's
            // IDs.
            static int32_t s_Base = 1000;
            base = (s_Base += 100);  // edit states outlive a test: each test has its own control IDs
        }
        void TearDown() override
        {
            // Ends the pass that SetUp entered. A test that leaves the pass itself has to enter
            // one again before it returns.
            Gui().LeavePass();
            // A tap on a touch platform stores the field's ID here, and the value is static, so it
            // is cleared for the next test.
            GUI::set_hotTextFieldId(-1);
            GuiTest::TearDown();
        }
        // One event of type at (x, y) through a field at (0, 0, 100, 20).
        Ref<GUIContent> Field(int32_t id, const char* text, int32_t type, float x = 5, float y = 5, int32_t maxLength = -1,
                              Ref<System::String> secure = nullptr, int32_t modifiers = 0, int32_t keyCode = 0, char16_t character = 0,
                              int32_t clickCount = 1, bool multiline = false)
        {
            // The event has to be in place before the field runs, because the field reads the
            // current event and may mark it used.
            Gui().SetCurrentEvent(type, x, y, modifiers, keyCode, character, clickCount);
            Ref<GUIContent> content = New<GUIContent>(Str(text));
            GUI::DoTextField(Rect(0, 0, 100, 20), id, content, multiline, maxLength, style, secure, '*');
            return content;
        }
        Ref<TextEditor> Editor(int32_t id) { return Cast<TextEditor>(GUIUtility::GetStateObject(TypeOf<TextEditor>(), id)); }
        // Using an event rewrites its type to 12 in place. Ask after Field() and before the next
        // one, which sets a new event.
        bool Used() { return Gui().State(0).current->type == 12; }
        // Gives the style a font and one preset answer for whichever character is asked about.
        // Calling it again switches the answer for the rest of the test.
        void WithFont(bool hasEveryCharacter)
        {
            Ref<Font> font = Ref<Font>::FromObject(fake_engine::NewEngineObject(ClassOf<Font>(), "Hei"));
            style->set_font(font);
            Recorder().SetResult(kHasCharacter, hasEveryCharacter);
        }

        int32_t Id(int32_t n) const { return base + n; }
        // Gives field n the keyboard focus with the cursor at the end and nothing selected.
        void Focus(int32_t n, const char* text)
        {
            // Focus must be set before the event runs: the field then takes focus and selects its
            // whole text. Moving both indices to the end afterwards drops that selection, so that
            // a typed character is appended instead of replacing the text. For "ab" both become 2.
            GUIUtility::set_keyboardControl(Id(n));
            Field(Id(n), text, 8);
            const int32_t end = (int32_t)strlen(text);
            Editor(Id(n))->set_cursorIndex(end);
            Editor(Id(n))->set_selectIndex(end);
        }

        Ref<GUIStyle> style;
        int32_t base = 0;
    };

    // The same fixture on a platform where TouchScreenKeyboard reports support, so a tap opens a
    // keyboard instead of placing a caret.
    class TouchFieldTest : public TextFieldTest
    {
    protected:
        void SetUp() override
        {
            TextFieldTest::SetUp();
            Recorder().SetResult(kPlatform, (int32_t)8);
        }
    };
}

TEST_F(TextFieldTest, MaxLengthCutsTheTextBeforeEditing)
{
    // No key is sent: the cut is made by running the field at all. With a limit of 3 "abcdef"
    // becomes "abc", and -1 means no limit.
    EXPECT_EQ("abc", Utf8(Field(Id(1), "abcdef", 8, 5, 5, 3)->get_text()));
    EXPECT_EQ("abcdef", Utf8(Field(Id(1), "abcdef", 8, 5, 5, -1)->get_text()));
}

TEST_F(TextFieldTest, KeyboardSupportFollowsThePlatform)
{
    for (const auto& [platform, supported] : { std::pair{8, true}, std::pair{9, false}, std::pair{26, true}, std::pair{0, false} })
    {
        // The answers alternate between true and false within one process, so a result cached from
        // the first platform would fail here.
        Recorder().SetResult(kPlatform, (int32_t)platform);
        EXPECT_EQ(supported, TouchScreenKeyboard::get_isSupported()) << platform;
    }
}

TEST_F(TouchFieldTest, ATapInsideOpensTheKeyboardWithTheTextAndOutsideDoesNothing)
{
    // The field ends at x 100, so 150 lies outside it. The event must stay unused for whatever
    // else is under the finger.
    Field(Id(1), "pot", 0, 150, 5);
    EXPECT_TRUE(Gui().keyboards.empty());
    EXPECT_FALSE(Used());

    Field(Id(1), "pot", 0, 5, 5);
    ASSERT_EQ(1u, Gui().keyboards.size());
    EXPECT_EQ(u"pot", Gui().keyboards[0]->text);
    EXPECT_EQ(1u, Gui().keyboards[0]->autocorrection);
    EXPECT_EQ(0u, Gui().keyboards[0]->secure);
    EXPECT_EQ(0u, Gui().keyboards[0]->alert);
    EXPECT_TRUE(Used());
    // A tap sets both the keyboard control and the hot text field, which are separate values.
    EXPECT_EQ(Id(1), GUIUtility::get_keyboardControl());
    EXPECT_EQ(Id(1), GUI::get_hotTextFieldId());
}

TEST_F(TouchFieldTest, OpeningAnotherFieldDetachesTheFirstKeyboard)
{
    Field(Id(1), "a", 0);
    EXPECT_TRUE(Editor(Id(1))->keyboardOnScreen.Get() != nullptr);
    // Field 1 is not run again here, so opening the second keyboard has to reach into the first
    // field's edit state and drop its reference.
    Field(Id(2), "b", 0);
    EXPECT_TRUE(Editor(Id(1))->keyboardOnScreen.Get() == nullptr);
    EXPECT_TRUE(Editor(Id(2))->keyboardOnScreen.Get() != nullptr);
}

TEST_F(TouchFieldTest, ADoneKeyboardsTextIsTakenInThatRepaint)
{
    Field(Id(1), "old", 0);
    // Stands for the user typing on the device keyboard. The caller still passes "old", so the new
    // text can come only from the keyboard.
    Gui().keyboards[0]->text = u"typed";
    Ref<GUIContent> content = Field(Id(1), "old", 7);
    EXPECT_EQ("typed", Utf8(content->get_text()));
    // While the keyboard is open its text is shown but not reported as a change. The repaint that
    // finds it done reports the change and lets the keyboard go.
    EXPECT_FALSE(Gui().State(0).changed);
    EXPECT_TRUE(Editor(Id(1))->keyboardOnScreen.Get() != nullptr);

    Gui().keyboards[0]->done = true;
    content = Field(Id(1), "old", 7);
    EXPECT_EQ("typed", Utf8(content->get_text()));
    EXPECT_TRUE(Gui().State(0).changed);
    EXPECT_TRUE(Editor(Id(1))->keyboardOnScreen.Get() == nullptr);
}

TEST_F(TouchFieldTest, APasswordIsDrawnMaskedAndItsTextKept)
{
    // The last string argument is the real password. The draw receives one mask character for each
    // of its letters, and the content must hold the real text again once the field returns.
    Ref<GUIContent> content = Field(Id(1), "pw", 7, 5, 5, -1, Str("pw"));
    ASSERT_FALSE(Gui().draws.empty());
    EXPECT_EQ("**", Gui().draws.back().text);
    EXPECT_EQ("pw", Utf8(content->get_text()));
    // The keyboard opens in secure mode with the real text, not the asterisks, since its text is
    // later copied back into the field.
    Field(Id(1), "pw", 0, 5, 5, -1, Str("pw"));
    EXPECT_EQ(1u, Gui().keyboards.back()->secure);
    EXPECT_EQ(u"pw", Gui().keyboards.back()->text);
}

TEST_F(TextFieldTest, MaskedTextMasksOnlyRepaintAndMouseDown)
{
    // Type 4 carries typed characters, and editing needs the real string: a masked one would be
    // written back as the value.
    for (const auto& [type, expected] : { std::pair{7, "***"}, std::pair{0, "***"}, std::pair{4, "bet"} })
    {
        Gui().SetCurrentEvent(type);
        EXPECT_EQ(expected, Utf8(GUI::MaskedText(Str("bet"), '*'))) << type;
    }
}

TEST_F(TextFieldTest, TabIsNeitherTypedNorUsed)
{
    // The font accepts the character, so a refusal can come only from the tab itself.
    WithFont(true);
    Focus(1, "ab");
    Ref<GUIContent> content = Field(Id(1), "ab", 4, 5, 5, -1, nullptr, 0, 9, '\t');
    EXPECT_EQ("ab", Utf8(content->get_text()));
    EXPECT_FALSE(Used());
}

TEST_F(TextFieldTest, ALineFeedNeedsMultilineOrAlt)
{
    WithFont(true);
    Focus(1, "ab");
    EXPECT_EQ("ab", Utf8(Field(Id(1), "ab", 4, 5, 5, -1, nullptr, 0, 13, 10)->get_text()));
    // Modifier 4 is Alt. The refused line feed before it left the cursor at 2, so this one lands
    // after "ab" in a field that is still single-line.
    EXPECT_EQ("ab\n", Utf8(Field(Id(1), "ab", 4, 5, 5, -1, nullptr, 4, 13, 10)->get_text()));
    EXPECT_TRUE(Used());
    EXPECT_TRUE(Gui().State(0).changed);
}

TEST_F(TextFieldTest, ACharacterMissingFromTheFontIsIgnored)
{
    Focus(1, "ab");
    // The font is set after Focus(), and the refused 'x' moves no index, so the accepted one below
    // is inserted at 2 and gives "abx".
    WithFont(false);
    EXPECT_EQ("ab", Utf8(Field(Id(1), "ab", 4, 5, 5, -1, nullptr, 0, 120, 'x')->get_text()));
    EXPECT_FALSE(Used());
    WithFont(true);
    EXPECT_EQ("abx", Utf8(Field(Id(1), "ab", 4, 5, 5, -1, nullptr, 0, 120, 'x')->get_text()));
    EXPECT_TRUE(Gui().textFieldInput);
}

TEST_F(TextFieldTest, CharacterZeroWithACompositionDeletesTheSelection)
{
    GUIUtility::set_keyboardControl(Id(1));
    Field(Id(1), "card", 8);  // takes focus: the whole text selected, the caret at the start
    EXPECT_EQ(4, Editor(Id(1))->get_selectIndex());
    EXPECT_EQ(0, Editor(Id(1))->get_cursorIndex());
    // With a composition under way, character 0 means that the input method is about to replace
    // the selection. All four letters of "card" are selected, so the text becomes empty.
    Engine().compositionString = "ka";
    EXPECT_EQ("", Utf8(Field(Id(1), "card", 4, 5, 5, -1, nullptr, 0, 0, 0)->get_text()));
    EXPECT_TRUE(Used());
    Engine().compositionString.clear();
    EXPECT_EQ("card", Utf8(Field(Id(1), "card", 4, 5, 5, -1, nullptr, 0, 0, 0)->get_text()));  // nothing to delete without one
}

TEST_F(TextFieldTest, ADoubleClickSelectsTheWordOnlyWithTheSkinSetting)
{
    // 7 pixels a character: x 40 is in "brown" of "the brown fox".
    Field(Id(1), "the brown fox", 0, 40, 5, -1, nullptr, 0, 0, 0, 2);
    // Click position 40 / 7 is about 5.7, inside "brown", which runs from index 4 up to but not
    // including 9. The caret goes to the word's end.
    EXPECT_EQ(4, Editor(Id(1))->get_selectIndex());
    EXPECT_EQ(9, Editor(Id(1))->get_cursorIndex());
    EXPECT_TRUE(Used());

    GUI::get_skin()->get_settings()->SetStored(false, true, Color(1, 1, 1, 1), -1, Color(0.5f, 0.5f, 1, 1));
    // A second ID gives a fresh edit state, so the first field's selection cannot show through.
    // Without word selection the caret goes to the nearest character edge, 5.7 rounded to 6.
    Field(Id(2), "the brown fox", 0, 40, 5, -1, nullptr, 0, 0, 0, 2);
    EXPECT_EQ(Editor(Id(2))->get_selectIndex(), Editor(Id(2))->get_cursorIndex());
    EXPECT_EQ(6, Editor(Id(2))->get_cursorIndex());
}

TEST_F(TextFieldTest, AFocusedFieldIsMeasuredWithTheCompositionButAnswersItsText)
{
    // RunPass makes passes of its own, so the one from SetUp is left first and entered again at
    // the end for TearDown to leave.
    Gui().LeavePass();
    Engine().compositionString = "zz";
    Ref<System::String> answer;
    auto onGUI = [&] { answer = GUIAutoLayout::TextField(Str("abc"), nullptr); };
    Gui().State(0).keyboardControl = 1;  // the field's control ID in every pass
    Gui().SetCurrentEvent(8);
    Gui().RunPass(onGUI, 3, 1);
    // The 3 is the ID given to RunPass, which picks the layout set that pass filled.
    Ref<GUILayoutItem> item = GUILayoutUtility::SelectLayoutSet(3, false)->root->entries->get_Item(0);
    // Three characters of "abc" and two of "zz" at 7 pixels each make 35. Measured without the
    // composition, the field would be 21 wide and too narrow for what it draws.
    EXPECT_EQ(5 * 7.0f, item->minWidth);
    Gui().SetCurrentEvent(7);
    Gui().RunPass(onGUI, 3, 1);
    EXPECT_EQ("abc", Utf8(answer));
    Engine().compositionString.clear();
    Gui().EnterPass();
}

TEST_F(TextFieldTest, TheEditStateKeepsItsIndicesInsideTheText)
{
    Ref<TextEditor> editor = New<TextEditor>();
    editor->style = style;
    editor->set_text(Str("river card"));
    editor->set_cursorIndex(10);
    editor->set_selectIndex(6);
    // Shortening the text pulls both indices back: 10 and 6 become 5, the length of "river". Left
    // alone, they would point past the end at the next edit.
    editor->set_text(Str("river"));
    EXPECT_EQ(5, editor->get_cursorIndex());
    EXPECT_EQ(5, editor->get_selectIndex());
    editor->set_cursorIndex(0);
    editor->set_selectIndex(5);
    // The selection from 0 to 5 covers "river". After the replacement the cursor stands behind the
    // new text at 4, which is where InsertChar puts the 's'.
    editor->ReplaceSelection(Str("turn"));
    EXPECT_EQ("turn", Utf8(editor->get_text()));
    EXPECT_EQ(4, editor->get_cursorIndex());
    editor->InsertChar('s');
    EXPECT_EQ("turns", Utf8(editor->get_text()));
    editor->set_text(Str("one\ntwo three"));
    editor->set_cursorIndex(6);
    editor->set_selectIndex(6);
    // Index 6 is in "two". The paragraph starts at 4, just after the line feed, and ends at 13,
    // the end of the text.
    editor->SelectParagraphAtCursor();
    EXPECT_EQ(4, editor->get_selectIndex());
    EXPECT_EQ(13, editor->get_cursorIndex());
    EXPECT_FALSE(editor->HandleKey(New<MorvaEngine::Event>()));
}

TEST_F(TextFieldTest, FocusSelectsASingleLineFieldAndPutsAMultiLineOneAtTheStart)
{
    for (const bool multiline : { false, true })
    {
        Ref<TextEditor> editor = New<TextEditor>();
        editor->controlID = Id(7);
        editor->multiline = multiline;
        editor->set_text(Str("fold"));
        GUIUtility::set_keyboardControl(Id(7));
        // CheckFocus compares the editor's control ID with the keyboard control and acts when the
        // two start or stop matching. Gaining focus leaves the cursor at 0 in both cases; only the
        // single-line editor moves the select index to the end, 4 for "fold".
        editor->CheckFocus();
        EXPECT_TRUE(editor->hasFocus);
        EXPECT_EQ(multiline ? 0 : 4, editor->get_selectIndex());
        EXPECT_EQ(0, editor->get_cursorIndex());
        GUIUtility::set_keyboardControl(0);
        editor->CheckFocus();
        EXPECT_FALSE(editor->hasFocus);
    }
}

}  // namespace gui_text_field_tests

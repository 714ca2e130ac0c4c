// The input field's focus and input: activation in the late update, the on-screen keyboard's
// frame, in-place key events with the clipboard, caret moves, pointer presses and drags.
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/UI/Tests/InputFieldTestSupport.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace input_field_focus_tests
{

using namespace ui_test;
using fake_engine::Recorder;
using MorvaEngine::Rect;
using MorvaEngine::Vector2;
using MorvaEngine::EventSystems::PointerEventData;

namespace
{
    // Modifier masks for the third argument of Key, each a separate bit.
    constexpr int32_t kControl = 2, kShift = 1, kCommand = 8;

    // Keeps the platform chosen by the shared SetUp, under which focusing a field opens an
    // on-screen keyboard. The tests type by changing the fake keyboard's text and then running the
    // field's late update.
    class InputFieldKeyboardTest : public InputFieldTest
    {
    protected:
        // Keyboards are numbered in the order they were opened during the test. The checked at()
        // turns a keyboard that was never opened into an exception instead of a stray read.
        fake_gui::FakeKeyboard& Keyboard(size_t i = 0) { return *Gui().keyboards.at(i); }
    };

    // Runs the field without an on-screen keyboard: key events are queued with Key and consumed by
    // UpdateSelected, and pointer handlers are called directly.
    class InputFieldInPlaceTest : public InputFieldTest
    {
    protected:
        void SetUp() override
        {
            InputFieldTest::SetUp();
            // Has to follow the base SetUp, which sets a platform of its own and would overwrite
            // this one.
            SetPlatform(0);
        }
        // The value is set before listening starts, so it does not appear in the log. Focusing
        // selects the whole text, so a test that wants a plain caret has to collapse the selection
        // first.
        Ref<ProbeField> Focused(const char* text, Rect rect = Rect(0, 0, 100, 20))
        {
            Ref<ProbeField> field = NewField(rect);
            field->set_text(Str(text));
            Listen(field);
            Focus(field);
            EXPECT_TRUE(field->get_isFocused());
            return field;
        }
        // Gives the anchor first and the moving end second. Equal numbers mean a caret without a
        // selection, and the second may be the smaller one.
        static std::pair<int32_t, int32_t> Caret(Ref<ProbeField> field)
        {
            return { field->get_caretPositionInternal(), field->get_caretSelectPositionInternal() };
        }
        Ref<PointerEventData> Pointer(Vector2 position)
        {
            Ref<PointerEventData> data = New<PointerEventData>(system);
            data->set_button(PointerEventData::InputButton::Left);
            data->set_position(position);
            return data;
        }
    };
}

TEST_F(InputFieldKeyboardTest, TwoActivationsInAFrameActivateOnceInTheNextLateUpdate)
{
    Ref<ProbeField> field = NewField();
    field->ActivateInputField();
    // The second call joins the request already pending. Focus and keyboard both wait for the late
    // update, as the checks below show.
    field->ActivateInputField();
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_TRUE(Gui().keyboards.empty());
    field->LateUpdate();
    EXPECT_TRUE(field->get_isFocused());
    EXPECT_TRUE(Object::op_Equality(system->get_currentSelectedGameObject(), field->get_gameObject()));
    // A further late update on the focused field must not open a second keyboard.
    field->LateUpdate();
    EXPECT_EQ(1u, Gui().keyboards.size());
}

TEST_F(InputFieldKeyboardTest, TheKeyboardIsOpenedAsTheInputTypeSays)
{
    struct Case
    {
        InputField::ContentType content;
        InputField::LineType line;
        // The values expected on the opened keyboard, with 1 for a flag that is on.
        uint32_t kind, autocorrect, multiline, secure;
    };
    const Case cases[] = {
        { InputField::ContentType::IntegerNumber, InputField::LineType::SingleLine, 4, 0, 0, 0 },
        { InputField::ContentType::Password, InputField::LineType::SingleLine, 0, 0, 0, 1 },
        { InputField::ContentType::Autocorrected, InputField::LineType::MultiLineNewline, 0, 1, 1, 0 },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        Ref<ProbeField> field = NewField();
        field->set_contentType(cases[i].content);
        // The line type follows the content type because a preset may force a line type of its own
        // and would undo an earlier choice.
        field->set_lineType(cases[i].line);
        field->set_text(Str("7"));
        Focus(field);
        // Keyboards of earlier cases stay in the list, so case i expects i + 1 of them. The
        // assertion also guards the indexing below.
        ASSERT_EQ(i + 1, Gui().keyboards.size());
        const fake_gui::FakeKeyboard& k = Keyboard(i);
        EXPECT_EQ(u"7", k.text) << i;
        EXPECT_EQ(cases[i].kind, k.keyboardType) << i;
        EXPECT_EQ(cases[i].autocorrect, k.autocorrection) << i;
        EXPECT_EQ(cases[i].multiline, k.multiline) << i;
        EXPECT_EQ(cases[i].secure, k.secure) << i;
        EXPECT_EQ(0u, k.alert) << i;
        EXPECT_EQ(1, field->get_caretIndex());  // at the end
        // Ends this field's editing before the next case opens its own keyboard.
        field->DeactivateInputField();
    }
}

TEST_F(InputFieldKeyboardTest, TheKeyboardsTextIsFilteredAndWrittenBack)
{
    Ref<ProbeField> field = NewField();
    field->set_contentType(InputField::ContentType::IntegerNumber);
    Listen(field);
    Focus(field);
    Keyboard().text = u"12a3";
    // The late update reads the keyboard's text and filters it as the field's validation demands.
    // Since "123" differs from what the keyboard holds, it is written back; otherwise the refused
    // 'a' would stay visible there.
    field->LateUpdate();
    EXPECT_EQ("123", Utf8(field->get_text()));
    EXPECT_EQ(u"123", Keyboard().text);
    EXPECT_EQ(3, field->get_caretIndex());
    EXPECT_EQ(std::vector<std::string>({ "v:123" }), Heard());
    field->LateUpdate();  // unchanged: nothing more
    EXPECT_EQ(1u, Heard().size());

    field->set_readOnly(true);
    Keyboard().text = u"9";
    field->LateUpdate();
    EXPECT_EQ(u"123", Keyboard().text);  // a read-only field puts its value back

    field->set_readOnly(false);
    // Keyboard and field agree on "123" at this point, so ending adds the end event without
    // another change event.
    Keyboard().done = true;
    field->LateUpdate();
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ("e:123", Heard().back());
    EXPECT_FALSE(Keyboard().active);
}

// Under load a letter and the key or tap that ends the editing arrive in one frame: the
// letter is on the keyboard before the field's late update has read it.
TEST_F(InputFieldKeyboardTest, ALetterTypedInTheFrameThatEndsTheEditingIsKept)
{
    // Three ways for editing to end: the keyboard reports done, the event system selects something
    // else, or the field receives the deselection directly.
    enum class End { Done, SelectOther, Deselect };
    struct Case
    {
        End end;
        InputField::ContentType content;
        bool cancel;
        const char* result;
        std::vector<std::string> heard;
    };
    // The number case ends with "1x2" on the keyboard and expects "12", so the last read must pass
    // through validation as well. The cancel case expects the opposite of the others: the pending
    // letter is dropped and the original returns, with no "v:player1" in between.
    const Case cases[] = {
        { End::Done, InputField::ContentType::Standard, false, "player1", { "v:player", "v:player1", "e:player1" } },
        { End::SelectOther, InputField::ContentType::Standard, false, "player1", { "v:player", "v:player1", "e:player1" } },
        { End::Deselect, InputField::ContentType::Standard, false, "player1", { "v:player", "v:player1", "e:player1" } },
        { End::SelectOther, InputField::ContentType::IntegerNumber, false, "12", { "v:1", "v:12", "e:12" } },
        { End::SelectOther, InputField::ContentType::Standard, true, "orig", { "v:player", "v:orig", "e:orig" } },
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        Ref<ProbeField> field = NewField();
        Ref<ProbeField> other = NewField(Rect(0, 40, 100, 20));
        field->set_contentType(c.content);
        if (c.cancel)
            field->set_text(Str("orig"));
        Listen(field);
        Focus(field);
        ASSERT_EQ(i + 1, Gui().keyboards.size()) << i;
        fake_gui::FakeKeyboard& keyboard = Keyboard(i);
        const bool numbers = c.content == InputField::ContentType::IntegerNumber;
        keyboard.text = numbers ? u"1" : u"player";
        // This update takes in the first part, so the next one has only the last letter left to
        // pick up.
        field->LateUpdate();
        // The frame: the last letter, then what ends the editing, then the late update.
        keyboard.text = numbers ? u"1x2" : u"player1";
        if (c.cancel)
            keyboard.canceled = true;
        switch (c.end)
        {
            case End::Done: keyboard.done = true; break;
            // Changing the selection deselects the field at once, before its late update, so the
            // keyboard has to be read on that path too.
            case End::SelectOther: system->SetSelectedGameObject(other->get_gameObject()); break;
            case End::Deselect: field->OnDeselect(nullptr); break;
        }
        // Runs for each case, including those where editing may already have ended. It must not
        // report the end twice or change the value again.
        field->LateUpdate();
        EXPECT_FALSE(field->get_isFocused()) << i;
        EXPECT_EQ(c.result, Utf8(field->get_text())) << i;
        EXPECT_EQ(c.heard, Heard()) << i;
        EXPECT_FALSE(keyboard.active) << i;
        // The log is shared by the cases, so it is emptied before the next field starts listening.
        Heard().clear();
    }
}

TEST_F(InputFieldKeyboardTest, ANewlineEndsAMultiLineSubmitFieldWithTheTextBeforeIt)
{
    Ref<ProbeField> field = NewField();
    field->set_lineType(InputField::LineType::MultiLineSubmit);
    Listen(field);
    Focus(field);
    // Reading stops at the line break: "ab" is kept, the break submits, and "cd" is discarded. The
    // new value is announced by the end event alone, with no change event before it.
    Keyboard().text = u"ab\ncd";
    field->LateUpdate();
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ("ab", Utf8(field->get_text()));
    EXPECT_EQ(std::vector<std::string>({ "e:ab" }), Heard());
}

TEST_F(InputFieldKeyboardTest, ACancelRestoresTheOriginalTextBeforeTheEndOfEditing)
{
    Ref<ProbeField> field = NewField();
    field->set_text(Str("orig"));
    Listen(field);
    Focus(field);
    Keyboard().text = u"new";
    field->LateUpdate();
    Keyboard().done = true;
    // When done and canceled arrive together, the cancel decides. The restored text is reported as
    // a change before the end event, so listeners to either one finish with "orig".
    Keyboard().canceled = true;
    field->LateUpdate();
    EXPECT_TRUE(field->get_wasCanceled());
    EXPECT_EQ("orig", Utf8(field->get_text()));
    EXPECT_EQ(std::vector<std::string>({ "v:new", "v:orig", "e:orig" }), Heard());
}

TEST_F(InputFieldKeyboardTest, TheKeyboardsSelectionMovesTheCaretOnlyWhenItDiffers)
{
    Ref<ProbeField> field = NewField();
    field->set_text(Str("abcd"));
    Focus(field);
    Gui().keyboardSelectionReadable = true;
    // The keyboard reports a start and a length, while the field keeps two positions: start 1 with
    // length 2 becomes 1 and 3.
    Gui().keyboardSelection[0] = 1;
    Gui().keyboardSelection[1] = 2;
    Engine().unscaledTime = 3.0f;
    field->LateUpdate();
    EXPECT_EQ(1, field->get_caretPositionInternal());
    EXPECT_EQ(3, field->get_caretSelectPositionInternal());
    EXPECT_FLOAT_EQ(3.0f, field->BlinkStart());
    // The blink start is the time of the last caret refresh. Moving the clock to 4 makes a
    // needless refresh visible, because the value would then no longer be 3.
    Engine().unscaledTime = 4.0f;
    field->LateUpdate();  // the same selection: no refresh
    EXPECT_FLOAT_EQ(3.0f, field->BlinkStart());
}

TEST_F(InputFieldInPlaceTest, EscapeRestoresAndReturnEndsASingleLineField)
{
    Ref<ProbeField> field = Focused("orig");
    EXPECT_EQ(std::make_pair(4, 0), Caret(field));  // all selected
    // The whole text is selected, so 'x' replaces "orig" and gives the first "v:x". Key 27 then
    // restores the original before the end is reported.
    Key(0, u'x');
    Key(27);
    Key(0, u'y');  // after the end of editing: left queued
    UpdateSelected(field);
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ("orig", Utf8(field->get_text()));
    EXPECT_EQ(std::vector<std::string>({ "v:x", "v:orig", "e:orig" }), Heard());

    // Drops the 'y' still queued, which would otherwise be typed into the field once it has focus
    // again.
    Gui().Reset();
    Heard().clear();
    Focus(field);
    // Removes the selection made on focus. The return that follows ends the editing without adding
    // its line break, so no change event is heard.
    field->MoveTextEnd(false);
    Key(13, u'\n');
    UpdateSelected(field);
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(std::vector<std::string>({ "e:orig" }), Heard());
}

TEST_F(InputFieldInPlaceTest, ShortcutsSelectCopyAndCutThroughTheClipboard)
{
    Ref<ProbeField> field = Focused("secret");
    // Collapses the selection made on focus, so that the full selection checked below must come
    // from the shortcut.
    field->MoveTextEnd(false);
    Key(97, u'a', kControl);
    UpdateSelected(field);
    EXPECT_EQ(std::make_pair(6, 0), Caret(field));
    Key(99, u'c', kControl);
    UpdateSelected(field);
    EXPECT_EQ("secret", Gui().copyBuffer);

    // The text is still fully selected. Copying now overwrites the earlier "secret" with an empty
    // string instead of leaving it in the clipboard.
    field->set_inputType(InputField::InputType::Password);
    Key(99, u'c', kControl);
    UpdateSelected(field);
    EXPECT_EQ("", Gui().copyBuffer);
    // A marker placed directly in the buffer, to show that cutting overwrites it too. It is
    // missing from the list of writes below, which holds just those made by the field.
    Gui().copyBuffer = "kept?";
    Key(120, u'x', kControl);
    UpdateSelected(field);
    EXPECT_EQ("", Gui().copyBuffer);
    EXPECT_EQ(std::vector<std::string>({ "secret", "", "" }), Gui().copyBufferWrites);  // a password is never written
    EXPECT_EQ("", Utf8(field->get_text()));  // still deleted

    // A paste drops control characters but tabs and line breaks; one event per character.
    field->set_inputType(InputField::InputType::Standard);
    field->set_lineType(InputField::LineType::MultiLineNewline);
    // The literal is split because 'b' is a hexadecimal digit and would otherwise become part of
    // the \x01 escape. The pasted text is 'a', the control character, 'b', a tab and 'c', so four
    // characters arrive and four changes are reported.
    Gui().copyBuffer = "a\x01" "b\tc";
    Heard().clear();
    Key(118, u'v', kControl);
    UpdateSelected(field);
    EXPECT_EQ("ab\tc", Utf8(field->get_text()));
    EXPECT_EQ(4u, Heard().size());

    // With the command family the shortcut is command.
    Recorder().SetResult("MorvaEngine.SystemInfo::get_operatingSystemFamily()", 1);
    Key(97, u'a', kControl);  // control is no shortcut there: a plain 'a'
    UpdateSelected(field);
    EXPECT_EQ("ab\tca", Utf8(field->get_text()));
    // With command held, the same key selects all five characters of "ab\tca" instead of typing
    // another 'a'.
    Key(97, u'a', kCommand);
    UpdateSelected(field);
    EXPECT_EQ(std::make_pair(5, 0), Caret(field));
    Recorder().SetResult("MorvaEngine.SystemInfo::get_operatingSystemFamily()", 0);
}

TEST_F(InputFieldInPlaceTest, ArrowsHomeAndEndMoveTheCaret)
{
    Ref<ProbeField> field = Focused("ab cd ef");
    field->set_caretPositionInternal(1);
    field->set_caretSelectPositionInternal(3);
    // A plain move with a selection only collapses it: from 1 and 3 the caret lands on 1, not on 0
    // or 2.
    field->MoveLeft(false, false);
    EXPECT_EQ(std::make_pair(1, 1), Caret(field));  // collapsed to its left end, no further

    field->MoveTextEnd(false);
    // Word starts in "ab cd ef", counted back from the end at 8: 6, 3 and 0. The fourth jump finds
    // no further word and stays at 0.
    const int32_t jumps[] = { 6, 3, 0, 0 };
    for (int32_t expected : jumps)
    {
        Key(276, 0, kControl);
        UpdateSelected(field);
        EXPECT_EQ(std::make_pair(expected, expected), Caret(field));
    }
    // From 0 the jump to the right stops at 3, the start of "cd", and not at 2, the end of "ab".
    Key(275, 0, kControl);
    UpdateSelected(field);
    EXPECT_EQ(std::make_pair(3, 3), Caret(field));

    field->set_caretIndex(2);
    // With shift the anchor stays at 2 and only the moving end travels, first to 0 and then across
    // the anchor to 8.
    Key(278, 0, kShift);
    UpdateSelected(field);
    EXPECT_EQ(std::make_pair(2, 0), Caret(field));
    Key(279, 0, kShift);
    UpdateSelected(field);
    EXPECT_EQ(std::make_pair(2, 8), Caret(field));
    Key(275);  // right with a selection: collapsed to its right end
    UpdateSelected(field);
    EXPECT_EQ(std::make_pair(8, 8), Caret(field));
}

TEST_F(InputFieldInPlaceTest, TypedCharactersNeedAGlyphAndSingleLineFieldsRefuseBreaks)
{
    Ref<ProbeField> field = Focused("");
    // The font claims to have no glyph, so the typed 'z' is dropped before it reaches the value.
    Recorder().SetResult("MorvaEngine.Font::HasCharacter(System.Char)", false);
    Key(0, u'z');
    UpdateSelected(field);
    EXPECT_EQ("", Utf8(field->get_text()));
    Recorder().SetResult("MorvaEngine.Font::HasCharacter(System.Char)", true);
    // One update works through all four events in order. The tab is refused, so the backspace
    // removes 'z' and 'q' remains. Had the tab been inserted, the backspace would have removed it
    // and left "zq".
    Key(0, u'z');
    Key(0, u'\t');
    Key(8);  // backspace
    Key(0, u'q');
    UpdateSelected(field);
    EXPECT_EQ("q", Utf8(field->get_text()));
    EXPECT_TRUE(field->get_isFocused());
}

TEST_F(InputFieldInPlaceTest, APressSelectsAnUnfocusedFieldAndPlacesTheCaretInAFocusedOne)
{
    Ref<ProbeField> field = NewField(Rect(0, 0, 100, 20));
    field->set_text(Str("abcdef"));
    // The press merely requests activation; its position is not used, so the caret stays at 0.
    // Focus, with the whole text selected, follows in the late update.
    field->OnPointerDown(Pointer(Vector2(12.0f, 5.0f)));
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ(std::make_pair(0, 0), Caret(field));
    field->LateUpdate();
    ASSERT_TRUE(field->get_isFocused());
    EXPECT_EQ(std::make_pair(6, 0), Caret(field));  // selected all on focus

    Ref<Text> label = field->get_textComponent();
    // Lays out the text by hand, since the presses below are matched against the generator's
    // character positions. The extents are those of the label's rectangle.
    label->get_cachedTextGenerator()->PopulateWithErrors(label->get_text(), label->GetGenerationSettings(Vector2(100.0f, 20.0f)),
                                                         label->get_gameObject());
    // Each character is 10 wide, so x = 12 falls in 'b', 2 from its left edge and 8 from its
    // right, and the caret goes to 1. At x = 18 the right edge is nearer, which gives 2.
    field->OnPointerDown(Pointer(Vector2(12.0f, 5.0f)));  // nearer the boundary after 'a'
    EXPECT_EQ(std::make_pair(1, 1), Caret(field));
    field->OnPointerDown(Pointer(Vector2(18.0f, 5.0f)));
    EXPECT_EQ(std::make_pair(2, 2), Caret(field));
}

namespace
{
    // Routines the field starts, stepped by hand: one waiting on an instruction stays put until
    // the instruction is done, as the engine's coroutine phase does.
    using RoutineList = System::Collections::Generic::List<Ref<System::Collections::IEnumerator>>;
    // Kept at namespace scope because the coroutine hooks are plain functions and cannot capture a
    // test's state. It must be created before the hooks are set, as they use it without a check.
    Ref<RoutineList> s_Routines;
    QuoraxObject* StartHeld(QuoraxObject*, QuoraxObject* routine)
    {
        Ref<System::Collections::IEnumerator> r = Ref<System::Collections::IEnumerator>::FromObject(routine);
        // The routine runs to its first yield right away, inside the call that starts it. One that
        // finishes there is never held.
        if (r->MoveNext())
            s_Routines->Add(r);
        return nullptr;
    }
    void StopHeld(QuoraxObject*, QuoraxObject* routine) { s_Routines->Remove(Ref<System::Collections::IEnumerator>::FromObject(routine)); }
    void StepHeld()
    {
        // The index advances only past a routine that is kept. After a removal the next routine
        // has moved into the same slot.
        for (int32_t i = 0; i < s_Routines->get_Count();)
        {
            Ref<System::Collections::IEnumerator> r = s_Routines->get_Item(i);
            Ref<System::Collections::IEnumerator> wait = As<System::Collections::IEnumerator>(r->get_Current());
            // While the awaited instruction reports more to come, the short circuit leaves the
            // routine itself untouched. Once it is done, the routine runs on to its next yield or
            // ends and is removed. A yield that is no enumerator delays it by one step only.
            if ((wait.Get() != nullptr && wait->MoveNext()) || r->MoveNext())
                ++i;
            else
                s_Routines->RemoveAt(i);
        }
    }
}

TEST_F(InputFieldInPlaceTest, DraggingLeftOfTheFieldMovesTheSelectionOnceEachFiftiethOfASecond)
{
    s_Routines = New<RoutineList>();
    fake_engine::CoroutineHooks::SetStart(&StartHeld);
    fake_engine::CoroutineHooks::SetStop(&StopHeld);
    Engine().realtimeSinceStartup = 100.0f;
    Ref<ProbeField> field = Focused("abcdefghij", Rect(0, 0, 50, 20));
    field->MoveTextEnd(false);
    // A width of 50 shows five characters of 10. With the caret at 10, the visible part starts at
    // 5.
    EXPECT_EQ(5, field->DrawStart());
    Ref<Text> label = field->get_textComponent();
    label->get_cachedTextGenerator()->PopulateWithErrors(label->get_text(), label->GetGenerationSettings(Vector2(50.0f, 20.0f)),
                                                         label->get_gameObject());

    Ref<PointerEventData> drag = Pointer(Vector2(-20.0f, 5.0f));  // outside, to the left
    field->OnBeginDrag(drag);
    // The pointer maps to the first visible character, index 5, and the routine's first move takes
    // the selection on to 4 without waiting.
    field->OnDrag(drag);  // the first step at once: the drag's index, then one to the left
    EXPECT_EQ(4, field->get_caretSelectPositionInternal());
    // The wait begun at 100.0 ends after 0.05 seconds, so 100.03 is too early and 100.051 moves to
    // 3. The next wait counts from there and ends at 100.101: nothing happens at 100.09, and
    // 100.102 moves to 2.
    const struct
    {
        float at;
        int32_t select;
    } steps[] = { { 100.03f, 4 }, { 100.051f, 3 }, { 100.09f, 3 }, { 100.102f, 2 } };
    for (const auto& step : steps)
    {
        Engine().realtimeSinceStartup = step.at;
        StepHeld();
        EXPECT_EQ(step.select, field->get_caretSelectPositionInternal()) << step.at;
    }
    EXPECT_EQ(10, field->get_caretPositionInternal());  // the anchor stays
    field->OnEndDrag(drag);
    // Far beyond the next due time. Neither step may move the selection now that the drag has
    // ended.
    Engine().realtimeSinceStartup = 100.2f;
    StepHeld();
    StepHeld();
    EXPECT_EQ(2, field->get_caretSelectPositionInternal());
    // The hooks go before the list is released, because a routine started in between would reach a
    // null list.
    fake_engine::CoroutineHooks::Reset();
    s_Routines = nullptr;
}

TEST_F(InputFieldInPlaceTest, DraggingAboveAMultiLineFieldMovesTheSelectionOneLineEachTenthOfASecond)
{
    s_Routines = New<RoutineList>();
    fake_engine::CoroutineHooks::SetStart(&StartHeld);
    fake_engine::CoroutineHooks::SetStop(&StopHeld);
    Engine().realtimeSinceStartup = 100.0f;
    // At 10 units per character and per line, the nine characters fill three lines starting at 0,
    // 3 and 6, and a height of 40 has room for all of them.
    Ref<ProbeField> field = NewField(Rect(0, 0, 30, 40));  // three characters a line
    field->set_lineType(InputField::LineType::MultiLineNewline);
    field->set_text(Str("abcdefghi"));
    Focus(field);
    field->MoveTextEnd(false);
    Ref<Text> label = field->get_textComponent();
    label->get_cachedTextGenerator()->PopulateWithErrors(label->get_text(), label->GetGenerationSettings(Vector2(30.0f, 40.0f)),
                                                         label->get_gameObject());
    // The bounds used below, 6 and 3, are line starts and only hold for exactly this wrapping, so
    // the test stops here if it differs.
    ASSERT_EQ(3, label->get_cachedTextGenerator()->get_lineCount());

    Ref<PointerEventData> drag = Pointer(Vector2(15.0f, 60.0f));  // above the field
    field->OnBeginDrag(drag);
    // The selection leaves the last line at once. Its start at 6 is the bound checked below.
    field->OnDrag(drag);
    const int32_t first = field->get_caretSelectPositionInternal();
    EXPECT_LT(first, 6);  // off the last line at once
    Engine().realtimeSinceStartup = 100.06f;  // a single-line field would have moved by now
    StepHeld();
    EXPECT_EQ(first, field->get_caretSelectPositionInternal());
    // Just past a tenth of a second since the first move, so one more line is due. A position
    // below 3 lies on the first line.
    Engine().realtimeSinceStartup = 100.101f;
    StepHeld();
    EXPECT_LT(field->get_caretSelectPositionInternal(), 3);  // the first line
    EXPECT_EQ(9, field->get_caretPositionInternal());  // the anchor stays
    field->OnEndDrag(drag);
    fake_engine::CoroutineHooks::Reset();
    s_Routines = nullptr;
}

}  // namespace input_field_focus_tests

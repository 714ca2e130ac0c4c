// The input field's editing model: the text setter, the content preset, the built-in
// validation per kind, the editing operations and the stored fields' former keys.
#include "Managed/UI/InputFieldTexts.h"
#include "Managed/UI/Tests/InputFieldTestSupport.h"

namespace input_field_editing_tests
{

using namespace ui_test;
using fake_engine::Recorder;

namespace
{
    using CV = InputField::CharacterValidation;

    // Adds two helpers to the shared fixture. These fields have no text component and are not sent
    // OnEnable, so what is checked here does not depend on glyphs, layout or focus.
    class InputFieldEditingTest : public InputFieldTest
    {
    protected:
        // A field without a label: the editing model alone.
        Ref<ProbeField> Bare()
        {
            // Listening starts before the test sets its first value, so the log holds every change
            // from the start. A test that needs a clean log after its own setup clears Heard()
            // itself.
            Ref<ProbeField> field = Add<ProbeField>(NewRect("Bare"));
            Listen(field);
            return field;
        }
        // What the built-in validation makes of ch typed at pos of text.
        static std::string Typed(Ref<ProbeField> field, const char* text, int32_t pos, char16_t ch)
        {
            // Validate answers with the character to insert, which may differ from the one typed,
            // or with 0 when nothing is to be inserted. The text and position are arguments, but
            // the selection is still read from the field, so a test has to set that up separately.
            const char16_t c = field->Validate(Str(text), pos, ch);
            return c == 0 ? std::string("refused") : Utf8(System::String::Create(c, 1));
        }
    };
}

TEST_F(InputFieldEditingTest, TheTextSetterFiresOnlyOnChangeAndCutsToTheLimit)
{
    Ref<ProbeField> field = Bare();
    // The second assignment finds "" already stored and stays silent, which is why one entry is
    // expected and not two.
    field->set_text(nullptr);  // null on an empty field: once, with ""
    field->set_text(Str(""));
    EXPECT_EQ(std::vector<std::string>({ "v:" }), Heard());

    field->set_text(Str("abcdefgh"));
    // The caret is put at 8 so that the later cut to three characters has to pull both ends of the
    // selection back to 3.
    field->set_caretIndex(8);
    field->set_characterLimit(3);
    EXPECT_EQ("abcdefgh", Utf8(field->get_text()));  // the limit does not cut the current value
    // The cut comes before the comparison: "abcdef" becomes "abc", differs from the stored
    // "abcdefgh" and is reported in its cut form. Assigning "abc" afterwards changes nothing, so
    // there is no fourth entry.
    field->set_text(Str("abcdef"));
    EXPECT_EQ("abc", Utf8(field->get_text()));
    EXPECT_EQ(3, field->get_selectionAnchorPosition());
    EXPECT_EQ(3, field->get_selectionFocusPosition());
    field->set_text(Str("abc"));
    EXPECT_EQ(std::vector<std::string>({ "v:", "v:abcdefgh", "v:abc" }), Heard());

    // A negative limit is stored as 0, and 0 means unlimited: the values assigned below keep three
    // characters.
    field->set_characterLimit(-4);
    EXPECT_EQ(0, field->get_characterLimit());
    // Line breaks go from single-line values, the null character from every value.
    field->set_text(Str("a\nb\rc"));
    EXPECT_EQ("abc", Utf8(field->get_text()));
    field->set_lineType(InputField::LineType::MultiLineNewline);
    field->set_text(Str("a\nb"));
    EXPECT_EQ("a\nb", Utf8(field->get_text()));
}

TEST_F(InputFieldEditingTest, IntegerValidationFiltersTheValueAndPlacesTheCaret)
{
    Ref<ProbeField> field = Bare();
    field->set_characterValidation(CV::Integer);
    // Setting one kind by hand moves the preset to Custom.
    EXPECT_EQ(InputField::ContentType::Custom, field->get_contentType());
    // The setter passes the value through validation one character at a time. '1' and '2' stay,
    // 'a' is dropped and '3' follows, so the caret ends at 3, the length of the result, and not at
    // 4, the length of the input.
    field->set_text(Str("12a3"));
    EXPECT_EQ("123", Utf8(field->get_text()));
    EXPECT_EQ(3, field->get_selectionAnchorPosition());
    EXPECT_EQ(3, field->get_selectionFocusPosition());

    field->set_text(Str("12"));
    // A dash is accepted at position 0, where it can be a sign, and refused between the digits.
    EXPECT_EQ("-", Typed(field, "12", 0, u'-'));
    EXPECT_EQ("refused", Typed(field, "12", 1, u'-'));
    EXPECT_EQ("refused", Typed(field, "12", 1, u'.'));
    EXPECT_EQ("refused", Typed(field, "12", 1, u'x'));

    field->set_text(Str("-5"));
    field->set_caretIndex(0);
    // Accepting the digit would give "7-5", with the sign in the middle of the number.
    EXPECT_EQ("refused", Typed(field, "-5", 0, u'7'));
    // The call below has the same arguments as the one above and gets the opposite answer, because
    // the selected dash would be replaced and leave "75". The selection therefore has to be
    // current before validation runs.
    field->set_selectionFocusPosition(1);  // the dash selected
    EXPECT_EQ("7", Typed(field, "-5", 0, u'7'));
}

TEST_F(InputFieldEditingTest, TheOtherKindsAcceptTheirCharactersOnly)
{
    struct Case
    {
        CV kind;
        const char* text;
        int32_t pos;
        char16_t ch;
        const char* result;
    };
    // Several rules look at the neighbours of the insertion point. In "A C" position 1 already
    // holds a space, so another would double it, while in "Ab C" the same position lies between
    // two letters. The email rules work by character and do not demand a complete address: a
    // second '@' or two dots in a row are refused, yet a dot in an empty field passes.
    const Case cases[] = {
        { CV::Decimal, "1.5", 3, u'.', "refused" },  { CV::Decimal, "15", 2, u'.', "." },
        { CV::Decimal, "15", 2, u'8', "8" },          { CV::Alphanumeric, "", 0, u'Q', "Q" },
        { CV::Alphanumeric, "", 0, u'-', "refused" }, { CV::Name, "O'Ne", 4, u'\'', "refused" },
        { CV::Name, "Ab ", 3, u' ', "refused" },      { CV::Name, "Ab", 1, u' ', " " },
        { CV::Name, "Ab C", 1, u' ', " " },           { CV::Name, "A C", 1, u' ', "refused" },
        { CV::Name, "", 0, u'7', "refused" },         { CV::EmailAddress, "a@b", 3, u'@', "refused" },
        { CV::EmailAddress, "ab", 2, u'@', "@" },      { CV::EmailAddress, "a.", 2, u'.', "refused" },
        { CV::EmailAddress, "a", 1, u'.', "." },       { CV::EmailAddress, "", 0, u'.', "." },
        { CV::EmailAddress, "a", 1, u'+', "+" },       { CV::EmailAddress, "a", 1, u' ', "refused" },
    };
    Ref<ProbeField> field = Bare();
    for (const Case& c : cases)
    {
        field->set_characterValidation(c.kind);
        EXPECT_EQ(c.result, Typed(field, c.text, c.pos, c.ch)) << (int)c.kind << " '" << c.text << "' " << c.pos;
    }
}

TEST_F(InputFieldEditingTest, NameValidationCapitalisesWords)
{
    Ref<ProbeField> field = Bare();
    field->set_characterValidation(CV::Name);
    // The first letter and a letter after a space are raised. In the next value, "mCD", capitals
    // inside a word are lowered.
    field->set_text(Str("ab cd"));
    EXPECT_EQ("Ab Cd", Utf8(field->get_text()));
    field->set_text(Str("mCD"));
    EXPECT_EQ("Mcd", Utf8(field->get_text()));
    // The second apostrophe and the second space are dropped. The 'b' after the apostrophe stays
    // small, since an apostrophe does not start a new word.
    field->set_text(Str("o''b  c"));
    EXPECT_EQ("O'b C", Utf8(field->get_text()));
    // A disabled field validates nothing.
    EXPECT_EQ("X", Typed(field, "", 0, u'x'));
    // The same field raised 'x' one line earlier. Once disabled it hands back each character as it
    // came, even the digit a name would refuse.
    field->set_enabled(false);
    EXPECT_EQ("x", Typed(field, "", 0, u'x'));
    EXPECT_EQ("7", Typed(field, "", 0, u'7'));
}

TEST_F(InputFieldEditingTest, TheContentPresetForcesTheKinds)
{
    Ref<ProbeField> field = Bare();
    // Starts from a multi-line type so that the switch to SingleLine can only come from the
    // preset.
    field->set_lineType(InputField::LineType::MultiLineNewline);
    field->set_contentType(InputField::ContentType::Pin);
    EXPECT_EQ(InputField::LineType::SingleLine, field->get_lineType());
    EXPECT_EQ(InputField::InputType::Password, field->get_inputType());
    EXPECT_EQ(4, field->get_keyboardType());
    EXPECT_EQ(CV::Integer, field->get_characterValidation());
    // The change to Custom forces nothing itself, so the Integer validation brought by Pin
    // survives.
    field->set_keyboardType(2);
    EXPECT_EQ(InputField::ContentType::Custom, field->get_contentType());
    EXPECT_EQ(CV::Integer, field->get_characterValidation());  // Custom keeps the rest

    field->set_contentType(InputField::ContentType::Standard);
    field->set_lineType(InputField::LineType::MultiLineSubmit);  // Standard stays Standard
    EXPECT_EQ(InputField::ContentType::Standard, field->get_contentType());
    EXPECT_EQ(InputField::LineType::MultiLineSubmit, field->get_lineType());
    field->set_contentType(InputField::ContentType::EmailAddress);
    EXPECT_EQ(7, field->get_keyboardType());
    EXPECT_EQ(CV::EmailAddress, field->get_characterValidation());
    // Under Standard the same kind of change left the preset alone. The email preset does not
    // allow a free line type, so here the field falls to Custom.
    field->set_lineType(InputField::LineType::MultiLineNewline);
    EXPECT_EQ(InputField::ContentType::Custom, field->get_contentType());
}

TEST_F(InputFieldEditingTest, BackspaceDeleteAndInsertChangeTheValueAndReportIt)
{
    Ref<ProbeField> field = Bare();
    field->set_text(Str("abc"));
    Heard().clear();
    field->set_caretIndex(0);
    field->Backspace();  // at 0 without a selection: nothing
    EXPECT_TRUE(Heard().empty());
    // Deletes the character after the caret, which stays at 0: "abc" becomes "bc".
    field->ForwardSpace();
    EXPECT_EQ("bc", Utf8(field->get_text()));
    field->set_caretIndex(2);
    // Deletes 'c' before the caret at 2 and moves the caret to 1, now the end of "b", so the next
    // forward delete finds nothing.
    field->Backspace();
    EXPECT_EQ("b", Utf8(field->get_text()));
    EXPECT_EQ(1, field->get_caretIndex());
    field->ForwardSpace();  // at the end: nothing
    EXPECT_EQ(std::vector<std::string>({ "v:bc", "v:b" }), Heard());

    // At the limit with a selection (the limit set after the value, which it does not cut):
    // the selection goes, nothing comes, once reported.
    field->set_text(Str("wxyz"));
    field->set_characterLimit(3);
    field->set_selectionAnchorPosition(0);
    field->set_selectionFocusPosition(1);
    Heard().clear();
    // 'w' is deleted first, leaving "xyz". Its three characters already fill the limit of 3, so
    // 'q' has no room.
    field->Insert(u'q');
    EXPECT_EQ("xyz", Utf8(field->get_text()));
    EXPECT_EQ(std::vector<std::string>({ "v:xyz" }), Heard());
    field->Insert(u'q');  // at the limit without a selection: nothing, unreported
    EXPECT_EQ("xyz", Utf8(field->get_text()));
    EXPECT_EQ(1u, Heard().size());
    // With room for one more, 'q' goes in at 0, where the deletion left the caret, and the caret
    // moves behind it.
    field->set_characterLimit(4);
    field->Insert(u'q');
    EXPECT_EQ("qxyz", Utf8(field->get_text()));
    EXPECT_EQ(1, field->get_selectionAnchorPosition());
    EXPECT_EQ(1, field->get_selectionFocusPosition());

    // Read-only stops editing operations before they touch the value, even with the caret at 1,
    // where Backspace would otherwise remove 'q'.
    field->set_readOnly(true);
    field->Backspace();
    field->Insert(u'w');
    EXPECT_EQ("qxyz", Utf8(field->get_text()));
}

TEST_F(InputFieldEditingTest, APendingCompositionShiftsTheInternalPositionsAndFreezesTheSetters)
{
    Ref<ProbeField> field = Bare();
    field->set_text(Str("abcd"));
    field->set_caretIndex(1);
    Engine().compositionString = "xy";
    // The stored position 1 plus the two composed characters gives 3.
    EXPECT_EQ(3, field->get_selectionAnchorPosition());
    field->set_caretIndex(0);  // ignored while composing
    EXPECT_EQ(3, field->get_caretIndex());
    field->set_caretPositionInternal(9);  // clamped to the value
    // The 9 is first clamped to the four characters of the value, then the getter adds the
    // composition: 4 + 2 = 6.
    EXPECT_EQ(6, field->get_caretPositionInternal());
    Engine().compositionString.clear();
}

TEST_F(InputFieldEditingTest, StoredFieldsKeepTheirFormerKeys)
{
    // Each entry pairs a field's present name with the earlier names declared for it. Dropping one
    // would leave data stored under that key unmatched. The lists are compared in order, and an
    // empty list asserts that there are no earlier names.
    const std::vector<std::pair<const char*, std::vector<std::string>>> keys = {
        { "m_TextComponent", { "text" } },
        { "m_InputType", { "inputType" } },
        { "m_AsteriskChar", { "asteriskChar" } },
        { "m_KeyboardType", { "keyboardType" } },
        { "m_HideMobileInput", { "hideMobileInput" } },
        { "m_CharacterValidation", { "validation" } },
        { "m_CharacterLimit", { "characterLimit" } },
        { "m_OnEndEdit", { "m_EndEdit", "m_OnSubmit", "onSubmit" } },
        { "m_OnValueChanged", { "m_OnValueChange", "onValueChange" } },
        { "m_OnValidateInput", { "onValidateInput" } },
        { "m_SelectionColor", { "selectionColor" } },
        { "m_Text", { "mValue" } },
        { "m_ContentType", {} },
    };
    for (const auto& [name, earlier] : keys)
        EXPECT_EQ(earlier, api_test::EarlierNamesOf(api_test::FieldOf(TypeOf<InputField>(), name))) << name;

    // A newly added field must show these defaults without any setter having run.
    Ref<ProbeField> field = Bare();
    EXPECT_EQ(u'*', field->get_asteriskChar());
    EXPECT_FLOAT_EQ(0.85f, field->get_caretBlinkRate());
    EXPECT_EQ(1, field->get_caretWidth());
    EXPECT_FLOAT_EQ(192.0f / 255.0f, field->get_selectionColor().a);
    EXPECT_EQ("", Utf8(field->get_text()));
}

}  // namespace input_field_editing_tests

// The input field's editing model: the kinds and their preset, the setters, the text setter,
// the built-in validation and the editing operations. The display and the focus and input
// handling are in InputFieldDisplay.cpp and InputFieldInput.cpp.
#include "Managed/UI/Widgets/InputField.h"

#include <utility>


#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Core/FieldAttributes.h"
#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/GUI/Event.h"
#include "Managed/Api/GUI/GUIUtility.h"
#include "Managed/Api/GUI/TouchScreenKeyboard.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/InputFieldTexts.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Char.h"
#include "Platform/ClassLibrary/ObsoleteAttribute.h"

namespace MorvaEngine::UI
{
    // Fills the shared separator array once for the type, copying from the native table in
    // InputFieldTexts into a managed array. The size of 6 is written twice, in the allocation and
    // in the loop bound, so the two change together with the table.
    void InputField::StaticConstructor()
    {
        kSeparators = Array<char16_t>::New(6);
        for (int32_t i = 0; i < 6; ++i)
            kSeparators->at(i) = InputFieldTexts::kSeparators[i];
    }

    // Gives each field its starting value before any serialized data is applied. The fields are
    // written directly instead of through the setters, so no label update, blink start or switch
    // to ContentType::Custom is triggered while the object is half built.
    InputField::InputField()
    {
        TypeInit<InputField>();
        m_ContentType = ContentType::Standard;
        m_InputType = InputType::Standard;
        m_AsteriskChar = u'*';
        m_KeyboardType = 0;
        m_LineType = LineType::SingleLine;
        m_HideMobileInput = false;
        m_CharacterValidation = CharacterValidation::None;
        // Zero means no limit: set_text and Insert test for a limit greater than 0 before they
        // compare lengths.
        m_CharacterLimit = 0;
        m_OnEndEdit = New<EndEditEvent>();
        m_OnValueChanged = New<ValueChangedEvent>();
        // An opaque dark grey that stays unused while m_CustomCaretColor is false, because
        // get_caretColor then answers with the text component's colour.
        m_CaretColor = Color(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f);
        m_CustomCaretColor = false;
        // Light blue at 192/255, about 75 percent opacity.
        m_SelectionColor = Color(168.0f / 255.0f, 206.0f / 255.0f, 1.0f, 192.0f / 255.0f);
        m_Text = System::String::Empty();
        m_CaretBlinkRate = 0.85f;
        m_CaretWidth = 1;
        m_ReadOnly = false;
        m_CaretPosition = 0;
        m_CaretSelectPosition = 0;
        m_PreventFontCallback = false;
        m_AllowInput = false;
        m_ShouldActivateNextUpdate = false;
        m_UpdateDrag = false;
        m_DragPositionOutOfBounds = false;
        m_CaretVisible = false;
        m_BlinkStartTime = 0.0f;
        m_DrawStart = 0;
        m_DrawEnd = 0;
        // Text fields start as the empty string and not as null, so that code such as
        // m_Text->get_Length() can run straight after construction.
        m_OriginalText = System::String::Empty();
        m_WasCanceled = false;
        m_HasDoneFocusTransition = false;
        m_ProcessingEvent = New<Event>();
        // Returns at once while no text component is assigned. set_textComponent makes the same
        // call when one arrives, so the wrap mode is applied then.
        EnforceTextHOverflow();
    }

    // [SECTION] Derived values
    Ref<System::String> InputField::get_compositionString()
    {
        Ref<EventSystems::BaseInput> input = CurrentInput();
        return input.Get() != nullptr ? input->get_compositionString() : Input::get_compositionString();
    }

    // Both the event system and its module are tested with op_Implicit, the engine's own validity
    // test, which also rejects destroyed objects. A null result tells the caller to use the static
    // Input class.
    Ref<EventSystems::BaseInput> InputField::CurrentInput()
    {
        Ref<EventSystems::EventSystem> system = EventSystems::EventSystem::get_current();
        if (Object::op_Implicit(system) && Object::op_Implicit(system->get_currentInputModule()))
            return system->get_currentInputModule()->get_input();
        return nullptr;
    }

    namespace
    {
        int32_t CompositionLength(Ref<System::String> composition) { return composition.Get() != nullptr ? composition->get_Length() : 0; }
        // Both ends are inclusive, so a caret may stand at length, just after the last character.
        // Validate passes length - 1 instead when it needs an index that can be read.
        int32_t Clamp(int32_t value, int32_t length) { return value < 0 ? 0 : (value > length ? length : value); }
    }

    // The read position includes the uncommitted composition, while the stored one counts only
    // characters of m_Text. With m_CaretPosition 3 and a composition of two characters this
    // returns 5. Both caret getters add the same length, so comparing them still tells whether
    // there is a selection and which end comes first.
    int32_t InputField::get_caretPositionInternal() { return m_CaretPosition + CompositionLength(get_compositionString()); }
    // Stores an index into m_Text without taking the composition off again. With a text of 4
    // characters, 9 is stored as 4 and -1 as 0. The clamp uses the current text, so m_Text has to
    // be changed before the caret is moved.
    void InputField::set_caretPositionInternal(int32_t value) { m_CaretPosition = Clamp(value, m_Text->get_Length()); }
    int32_t InputField::get_caretSelectPositionInternal() { return m_CaretSelectPosition + CompositionLength(get_compositionString()); }
    void InputField::set_caretSelectPositionInternal(int32_t value) { m_CaretSelectPosition = Clamp(value, m_Text->get_Length()); }

    int32_t InputField::get_selectionAnchorPosition() { return get_caretPositionInternal(); }
    // Ignored while a composition is in progress: the getter's value then contains the composition
    // length, and writing it back would shift the stored caret.
    void InputField::set_selectionAnchorPosition(int32_t value)
    {
        if (CompositionLength(get_compositionString()) != 0)
            return;
        set_caretPositionInternal(value);
    }
    int32_t InputField::get_selectionFocusPosition() { return get_caretSelectPositionInternal(); }
    void InputField::set_selectionFocusPosition(int32_t value)
    {
        if (CompositionLength(get_compositionString()) != 0)
            return;
        set_caretSelectPositionInternal(value);
    }
    // Moves both ends to one place, which clears the selection. During a composition both calls
    // return early, so the two ends cannot drift apart.
    void InputField::set_caretIndex(int32_t value)
    {
        set_selectionAnchorPosition(value);
        set_selectionFocusPosition(value);
    }

    bool InputField::get_shouldHideMobileInput()
    {
        // Only the four listed platform values honour m_HideMobileInput. Everywhere else the
        // answer is true whatever the field holds, so reading this property after
        // set_hideMobileInput(false) can still give true.
        switch ((int32_t)Application::get_platform())
        {
        case 8: case 11: case 23: case 31:
            return m_HideMobileInput;
        default:
            return true;
        }
    }
    bool InputField::get_shouldActivateOnSelect() { return (int32_t)Application::get_platform() != 31; }

    // Typed characters are edited directly into m_Text only where no touch keyboard is supported.
    // Both Append overloads do nothing when this is false.
    bool InputField::InPlaceEditing() { return !TouchScreenKeyboard::get_isSupported(); }

    Ref<System::String> InputField::get_clipboard() { return GUIUtility::get_systemCopyBuffer(); }
    // Writes to the system-wide copy buffer, so the text becomes visible to other applications.
    void InputField::set_clipboard(Ref<System::String> value) { GUIUtility::set_systemCopyBuffer(value); }

    // [SECTION] Setters
    void InputField::set_caretBlinkRate(float value)
    {
        // SetStruct stores the value and reports whether it changed. It stands first in the
        // condition so that the new rate is kept even when the field is not accepting input. The
        // blink is started again only while m_AllowInput is set.
        if (SetPropertyUtility::SetStruct(m_CaretBlinkRate, value) && m_AllowInput)
            StartCaretBlink();
    }
    void InputField::set_caretWidth(int32_t value)
    {
        // Only the caret's geometry depends on the width, so the mesh is marked dirty and the
        // label text is left alone.
        if (SetPropertyUtility::SetStruct(m_CaretWidth, value))
            MarkGeometryDirty();
    }
    void InputField::set_textComponent(Ref<Text> value)
    {
        // A newly assigned component still carries its own overflow mode, so the mode that fits
        // the current line type is pushed onto it here.
        if (SetPropertyUtility::SetClass(m_TextComponent, value))
            EnforceTextHOverflow();
    }
    void InputField::set_placeholder(Ref<Graphic> value) { SetPropertyUtility::SetClass(m_Placeholder, value); }
    // Without a custom colour the caret follows the text colour at each call, so a later change of
    // the text colour needs no copy here. That path dereferences m_TextComponent and therefore
    // needs one to be assigned.
    Color InputField::get_caretColor()
    {
        if (m_CustomCaretColor)
            return m_CaretColor;
        return m_TextComponent->get_color();
    }
    // The colour is stored even while m_CustomCaretColor is false and shows once that flag is
    // turned on. Setting it does not turn the flag on.
    void InputField::set_caretColor(Color value)
    {
        if (SetPropertyUtility::SetColor(m_CaretColor, value))
            MarkGeometryDirty();
    }
    void InputField::set_customCaretColor(bool value)
    {
        if (m_CustomCaretColor != value)
        {
            m_CustomCaretColor = value;
            MarkGeometryDirty();
        }
    }
    void InputField::set_selectionColor(Color value)
    {
        if (SetPropertyUtility::SetColor(m_SelectionColor, value))
            MarkGeometryDirty();
    }
    void InputField::set_characterLimit(int32_t value)
    {
        // Negative limits become 0 before the comparison, so passing -5 to an unlimited field
        // counts as no change. The setter does not shorten m_Text itself: the limit is applied by
        // set_text and by Insert.
        if (SetPropertyUtility::SetStruct(m_CharacterLimit, value < 0 ? 0 : value))
            UpdateLabel();
    }
    // Choosing a kind overwrites the input type, keyboard and validation through
    // EnforceContentType, and for most kinds the line type too. ContentType::Custom is the
    // exception and keeps the current values.
    void InputField::set_contentType(ContentType value)
    {
        if (SetPropertyUtility::SetStruct(m_ContentType, value))
            EnforceContentType();
    }
    void InputField::set_lineType(LineType value)
    {
        if (!SetPropertyUtility::SetStruct(m_LineType, value))
            return;
        // Standard and Autocorrected leave the line type open, so they survive this change. The
        // other presets fix a single line, so a different line type means the field no longer
        // matches its preset and becomes Custom.
        if (m_ContentType != ContentType::Standard && m_ContentType != ContentType::Autocorrected)
            SetToCustom();
        // Needed for the kinds that skip SetToCustom. On the other path EnforceContentType has
        // already applied the mode, and setting it again gives the same result.
        EnforceTextHOverflow();
    }
    // Changing one part of a preset by hand makes the kind Custom, as in set_keyboardType and
    // set_characterValidation. For example, a Pin field given InputType::Standard becomes Custom
    // but keeps its keyboard kind 4 and its Integer validation.
    void InputField::set_inputType(InputType value)
    {
        if (SetPropertyUtility::SetStruct(m_InputType, value))
            SetToCustom();
    }
    void InputField::set_keyboardType(int32_t value)
    {
        if (SetPropertyUtility::SetStruct(m_KeyboardType, value))
            SetToCustom();
    }
    void InputField::set_characterValidation(CharacterValidation value)
    {
        if (SetPropertyUtility::SetStruct(m_CharacterValidation, value))
            SetToCustom();
    }
    void InputField::set_asteriskChar(char16_t value)
    {
        // Only the displayed text depends on this character. m_Text keeps the real characters, so
        // no value change is sent.
        if (SetPropertyUtility::SetStruct(m_AsteriskChar, value))
            UpdateLabel();
    }

    // Goes through set_contentType, which runs EnforceContentType. That has no preset for Custom,
    // so the value the calling setter has just stored is kept and only the overflow mode is
    // applied again.
    void InputField::SetToCustom()
    {
        if (m_ContentType == ContentType::Custom)
            return;
        set_contentType(ContentType::Custom);
    }

    // Turns the content type into the four settings behind it. The lambda writes the fields
    // directly, because the public setters would call SetToCustom and replace the kind that is
    // being applied.
    void InputField::EnforceContentType()
    {
        // keyboard kinds: Default 0, ASCIICapable 1, NumbersAndPunctuation 2, NumberPad 4,
        // NamePhonePad 6, EmailAddress 7.
        auto preset = [this](bool singleLine, InputType input, int32_t keyboard, CharacterValidation validation) {
            // With singleLine false the line type stays as it was. A multi-line Standard field
            // switched to Autocorrected remains multi-line, while switching it to Name makes it
            // single-line.
            if (singleLine)
                m_LineType = LineType::SingleLine;
            m_InputType = input;
            m_KeyboardType = keyboard;
            m_CharacterValidation = validation;
        };
        switch (m_ContentType)
        {
        case ContentType::Standard: preset(false, InputType::Standard, 0, CharacterValidation::None); break;
        case ContentType::Autocorrected: preset(false, InputType::AutoCorrect, 0, CharacterValidation::None); break;
        case ContentType::IntegerNumber: preset(true, InputType::Standard, 4, CharacterValidation::Integer); break;
        case ContentType::DecimalNumber: preset(true, InputType::Standard, 2, CharacterValidation::Decimal); break;
        case ContentType::Alphanumeric: preset(true, InputType::Standard, 1, CharacterValidation::Alphanumeric); break;
        case ContentType::Name: preset(true, InputType::Standard, 6, CharacterValidation::Name); break;
        case ContentType::EmailAddress: preset(true, InputType::Standard, 7, CharacterValidation::EmailAddress); break;
        case ContentType::Password: preset(true, InputType::Password, 0, CharacterValidation::None); break;
        case ContentType::Pin: preset(true, InputType::Password, 4, CharacterValidation::Integer); break;
        // Custom lands here and keeps its input type, keyboard and validation as they are.
        default: break;
        }
        // Runs for every kind, since a preset may just have changed the line type that decides
        // between wrapping and overflowing.
        EnforceTextHOverflow();
    }

    // A multi-line field wraps at the component's width, while a single line runs on past it. Call
    // this after each change of m_LineType or m_TextComponent, as nothing else in this code keeps
    // the two in step.
    void InputField::EnforceTextHOverflow()
    {
        if (!Object::op_Implicit(m_TextComponent))
            return;
        m_TextComponent->set_horizontalOverflow(get_multiLine() ? HorizontalWrapMode::Wrap : HorizontalWrapMode::Overflow);
    }

    // [SECTION] The text setter
    void InputField::set_text(Ref<System::String> value)
    {
        // An equal text returns before any event is sent. This also ends the recursion when a
        // value-changed listener writes the same text back.
        if (System::String::op_Equality(m_Text, value))
            return;
        if (value.Get() == nullptr)
            value = System::String::Empty();
        // Filtering comes before validation and the character limit, so removed characters do not
        // use up the limit. Replace returns a new string and leaves the caller's unchanged.
        value = value->Replace(InputFieldTexts::RemovedAlways(), System::String::Empty());
        if (m_LineType == LineType::SingleLine)
            value = value->Replace(InputFieldTexts::RemovedSingleLineFirst(), System::String::Empty())
                        ->Replace(InputFieldTexts::RemovedSingleLineSecond(), System::String::Empty());

        if (m_OnValidateInput.Get() != nullptr || m_CharacterValidation != CharacterValidation::None)
        {
            // The text is rebuilt one character at a time, so each validator call sees only the
            // characters accepted so far and a position at their end.
            m_Text = System::String::Empty();
            const int32_t length = value->get_Length();
            // The carets go to the end before the loop because Validate reads them for numbers: a
            // caret still at 0 would let a dash through at any position. With Integer validation
            // and "5-3" the carets stand at 3, the dash at position 1 is refused and "53" remains.
            m_CaretPosition = m_CaretSelectPosition = length;
            // The limit counts the characters examined, not those accepted. With a limit of 2 and
            // Integer validation, "a1b2" is read as far as "a1" and gives "1".
            const int32_t n = m_CharacterLimit > 0 && m_CharacterLimit < length ? m_CharacterLimit : length;
            for (int32_t i = 0; i < n; ++i)
            {
                // A custom validator replaces the built-in one instead of running in addition to
                // it. It may also return a different character, which is then the one stored.
                const char16_t c = m_OnValidateInput.Get() != nullptr ? m_OnValidateInput->Invoke(m_Text, m_Text->get_Length(), value->get_Chars(i))
                                                                      : Validate(m_Text, m_Text->get_Length(), value->get_Chars(i));
                // The zero character means rejected and is skipped.
                if (c != 0)
                    m_Text = System::String::Concat(m_Text, System::String::Create(c, 1));
            }
        }
        else
        {
            // Without validation the text is simply cut: "abcdef" with a limit of 4 becomes
            // "abcd".
            m_Text = m_CharacterLimit > 0 && value->get_Length() > m_CharacterLimit ? value->Substring(0, m_CharacterLimit) : value;
        }

        // The open touch keyboard holds its own copy of the text, so it is given the filtered
        // result before listeners run.
        if (m_Keyboard.Get() != nullptr)
            m_Keyboard->set_text(m_Text);
        const int32_t length = m_Text->get_Length();
        // Brings the carets back inside the shortened text. After "12a4" becomes "124" under
        // Integer validation both stood at 4 and move to 3. When only the selection end lies
        // outside, the caret keeps its place.
        if (m_CaretPosition > length)
            m_CaretPosition = m_CaretSelectPosition = length;
        else if (m_CaretSelectPosition > length)
            m_CaretSelectPosition = length;
        SendOnValueChangedAndUpdateLabel();
    }

    // [SECTION] Validation
    char16_t InputField::Validate(Ref<System::String> text, int32_t pos, char16_t ch)
    {
        // Returns the character to insert, possibly changed in case, or 0 to refuse it. A disabled
        // component lets every character through unchanged, as does validation None. The text
        // passed in still contains the selection that Insert will delete later, so the numeric
        // case looks at the carets as well as pos.
        if (m_CharacterValidation == CharacterValidation::None || !get_enabled())
            return ch;
        const int32_t length = text->get_Length();
        auto startsWithDash = [&] { return length > 0 && text->get_Chars(0) == u'-'; };
        switch (m_CharacterValidation)
        {
        case CharacterValidation::Integer:
        case CharacterValidation::Decimal:
        {
            const int32_t caret = get_caretPositionInternal(), select = get_caretSelectPositionInternal();
            // Nothing may go in front of an existing minus sign. With "-12" and the caret at 0
            // without a selection, typing 5 is refused, as "5-12" would not be a number.
            const bool beforeDash = pos == 0 && startsWithDash();
            // The exception is a selection that starts at 0, in either direction: it covers the
            // dash, which will be deleted before the insertion. With "-12" fully selected, typing
            // 5 is accepted and replaces it.
            const bool dashSelected = startsWithDash() && ((caret == 0 && select > 0) || (select == 0 && caret > 0));
            const bool atStart = caret == 0 || select == 0;
            if (beforeDash && !dashSelected)
                return 0;
            if (ch >= u'0' && ch <= u'9')
                return ch;
            if (ch == u'-' && (pos == 0 || atStart))
                return ch;
            // Decimal takes one point in the whole text: "1.5" refuses another. The separator is a
            // fixed point and does not follow the user's culture.
            if (ch == u'.' && m_CharacterValidation == CharacterValidation::Decimal && !text->Contains(InputFieldTexts::DecimalPoint()))
                return ch;
            return 0;
        }
        case CharacterValidation::Alphanumeric:
            if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9'))
                return ch;
            return 0;
        case CharacterValidation::Name:
        {
            // A gap is a space or an apostrophe just before the insertion point. It is used to
            // keep capitals and to refuse two gaps in a row.
            const bool afterGap = pos > 0 && (text->get_Chars(pos - 1) == u' ' || text->get_Chars(pos - 1) == u'\'');
            if (System::IsLetter(ch))
            {
                // The first letter and a letter after a space are raised to upper case: "ann lee"
                // becomes "Ann Lee". After an apostrophe a lower-case letter stays as typed.
                if (System::IsLower(ch) && (pos == 0 || text->get_Chars(pos - 1) == u' '))
                    return System::ToUpper(ch);
                // Capitals inside a word are lowered, so "McDonald" becomes "Mcdonald". After a
                // gap they stay, so "O'Brien" is kept.
                if (System::IsUpper(ch) && pos > 0 && !afterGap)
                    return System::ToLower(ch);
                return ch;
            }
            // At most one apostrophe is allowed in the whole name, wherever it stands.
            if (ch == u'\'' && text->Contains(InputFieldTexts::Apostrophe()))
                return 0;
            if (ch == u' ' || ch == u'\'')
            {
                // Looks at both neighbours, so a gap character is refused next to another one on
                // either side. At the end of the text there is no right neighbour to check.
                if (afterGap)
                    return 0;
                if (pos >= length)
                    return ch;
                const char16_t next = text->get_Chars(pos);
                return next == u' ' || next == u'\'' ? 0 : ch;
            }
            return 0;
        }
        case CharacterValidation::EmailAddress:
        {
            if ((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'))
                return ch;
            // Only the first at sign is accepted; the rest of an address's structure is not
            // checked.
            if (ch == u'@' && text->IndexOf(u'@') == -1)
                return ch;
            if (InputFieldTexts::EmailCharacters()->IndexOf(ch) != -1)
                return ch;
            if (ch == u'.')
            {
                // Reads are clamped to the last character, which lets pos equal the length. Both
                // callers make sure that the text is not empty, since length - 1 would otherwise
                // be -1.
                auto at = [&](int32_t i) { return text->get_Chars(Clamp(i, length - 1)); };
                const char16_t here = length > 0 ? at(pos) : u' ';
                const char16_t after = length > 0 ? at(pos + 1) : u'\n';
                return here != u'.' && after != u'.' ? ch : 0;
            }
            return 0;
        }
        default:
            return 0;
        }
    }

    // [SECTION] Editing operations
    Ref<System::String> InputField::GetSelectedString()
    {
        // Both ends are copied and put in order, because a selection made backwards has its focus
        // before its anchor. The stored carets are not changed.
        if (!get_hasSelection())
            return System::String::Empty();
        int32_t start = get_caretPositionInternal(), end = get_caretSelectPositionInternal();
        if (start > end)
            std::swap(start, end);
        return m_Text->Substring(start, end - start);
    }

    // Removes the selection and leaves both carets at its start, whichever end that was. It sends
    // no event and does not update the label: callers do that, so that Insert can report a
    // replacement as one change.
    void InputField::Delete()
    {
        if (m_ReadOnly)
            return;
        const int32_t caret = get_caretPositionInternal(), select = get_caretSelectPositionInternal();
        if (caret == select)
            return;
        if (caret < select)
        {
            m_Text = System::String::Concat(m_Text->Substring(0, caret), m_Text->Substring(select, m_Text->get_Length() - select));
            // The caret already stands at the start of the removed range, so only the other end
            // has to move.
            set_caretSelectPositionInternal(caret);
        }
        else
        {
            m_Text = System::String::Concat(m_Text->Substring(0, select), m_Text->Substring(caret, m_Text->get_Length() - caret));
            set_caretPositionInternal(select);
        }
    }

    // With a selection, only that is removed and no extra character. Otherwise the character
    // before the caret goes: "abc" with the caret at 2 becomes "ac" with the caret at 1. At
    // position 0 nothing happens and no event is sent.
    void InputField::Backspace()
    {
        if (m_ReadOnly)
            return;
        if (get_hasSelection())
        {
            Delete();
            SendOnValueChangedAndUpdateLabel();
            return;
        }
        // The position is read once, before the text and the carets change, so both setters
        // receive the same target.
        const int32_t p = get_caretPositionInternal();
        if (p <= 0)
            return;
        m_Text = m_Text->Remove(p - 1, 1);
        set_caretSelectPositionInternal(p - 1);
        set_caretPositionInternal(p - 1);
        SendOnValueChangedAndUpdateLabel();
    }

    // Removes the character after the caret, or the selection. The caret stays at its index
    // because the following text moves up to it: "abc" at 1 becomes "ac", still at 1.
    void InputField::ForwardSpace()
    {
        if (m_ReadOnly)
            return;
        if (get_hasSelection())
        {
            Delete();
            SendOnValueChangedAndUpdateLabel();
            return;
        }
        const int32_t p = get_caretPositionInternal();
        if (p >= m_Text->get_Length())
            return;
        m_Text = m_Text->Remove(p, 1);
        SendOnValueChangedAndUpdateLabel();
    }

    // Replaces the selection, if there is one, with the character and puts both carets after it.
    // It does not validate, as Append does that first, and it raises the change event without
    // updating the label, unlike Backspace and ForwardSpace.
    void InputField::Insert(char16_t c)
    {
        if (m_ReadOnly)
            return;
        // Read before Delete, which collapses the selection and so loses this information.
        const bool hadSelection = get_hasSelection();
        Delete();
        // Checked after the deletion, so a full field still accepts a character typed over a
        // selection. With a limit of 3 and "abc", replacing the selected "b" first leaves "ac" and
        // there is room again.
        if (m_CharacterLimit > 0 && m_Text->get_Length() >= m_CharacterLimit)
        {
            // The deleted selection changed the value: listeners hear of it.
            if (hadSelection)
                SendOnValueChanged();
            return;
        }
        m_Text = m_Text->Insert(m_CaretPosition, System::String::Create(c, 1));
        const int32_t next = get_caretPositionInternal() + 1;
        set_caretSelectPositionInternal(next);
        set_caretPositionInternal(next);
        SendOnValueChanged();
    }

    // Listeners run first, so if one of them changes the text, the label update that follows
    // already shows the result.
    void InputField::SendOnValueChangedAndUpdateLabel()
    {
        SendOnValueChanged();
        UpdateLabel();
    }
    void InputField::SendOnValueChanged()
    {
        if (m_OnValueChanged.Get() != nullptr)
            m_OnValueChanged->Invoke(m_Text);
    }
    // Raises the end-edit event with the current text, so the same listeners serve both submitting
    // and finishing an edit.
    void InputField::SendOnSubmit()
    {
        if (m_OnEndEdit.Get() != nullptr)
            m_OnEndEdit->Invoke(m_Text);
    }

    // Takes longer input, such as pasted text, through the single-character overload. Each
    // character is validated and limited on its own and raises its own change event. A refused
    // character is skipped and the rest continue.
    void InputField::Append(Ref<System::String> input)
    {
        if (!InPlaceEditing() || input.Get() == nullptr)
            return;
        for (int32_t i = 0; i < input->get_Length(); ++i)
        {
            const char16_t c = input->get_Chars(i);
            // Drops control characters below 32 other than tab, line feed and carriage return.
            if (c >= 32 || c == 9 || c == 10 || c == 13)
                Append(c);
        }
    }

    void InputField::Append(char16_t input)
    {
        if (m_ReadOnly || !InPlaceEditing())
            return;
        const int32_t focus = get_selectionFocusPosition(), anchor = get_selectionAnchorPosition();
        // The lower end of the selection is where the character will stand once Insert has deleted
        // the selected range, so that index is given to the validator. With carets at 5 and 2 it
        // is 2.
        const int32_t index = focus < anchor ? focus : anchor;
        if (m_OnValidateInput.Get() != nullptr)
            input = m_OnValidateInput->Invoke(m_Text, index, input);
        else if (m_CharacterValidation != CharacterValidation::None)
            input = Validate(m_Text, index, input);
        // Checked before Insert, so a refused character leaves an existing selection in place.
        if (input == 0)
            return;
        Insert(input);
    }

    // The caret goes to the end and the selection end to the start, so the selection runs
    // backwards. In an empty text both are 0 and nothing is selected.
    void InputField::SelectAll()
    {
        set_caretPositionInternal(m_Text->get_Length());
        set_caretSelectPositionInternal(0);
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::UI::InputField::ContentType, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER_TYPE(MorvaEngine::UI::InputField::InputType, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER_TYPE(MorvaEngine::UI::InputField::CharacterValidation, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER_TYPE(MorvaEngine::UI::InputField::LineType, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER_TYPE(MorvaEngine::UI::InputField::EditState, MorvaEngine::UI::kUiImage);
// Invoke is registered by name so that the delegate can be called through reflection as well as
// from native code.
QUORAX_REGISTER(MorvaEngine::UI::InputField::ValidateInputHandler, MorvaEngine::UI::kUiImage) { QUORAX_METHOD(Invoke); }
// The event type is serializable because its listeners are stored with the component in
// m_OnEndEdit.
QUORAX_REGISTER(MorvaEngine::UI::InputField::EndEditEvent, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(MorvaEngine::UI::InputField::ValueChangedEvent, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
}

// Short forms for the attribute lists below, undefined again at the end. MORVA_FORMERLY gives a
// key under which older data stored the field. Removing one means that data saved under that key
// no longer fills the field.
#define MORVA_FORMERLY(key) QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, key)
#define MORVA_STORED QUORAX_ATTRIBUTE(MorvaEngine::SerializeField)
QUORAX_REGISTER(MorvaEngine::UI::InputField, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "UI/Input Field", 31);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RequiredComponentsAttribute, QUORAX_TYPEOF(MorvaEngine::RectTransform));
    // Fields marked QUORAX_NOT_SERIALIZED hold state of the running session and start from the
    // constructor's values after loading. A new field that has to survive saving needs
    // MORVA_STORED instead.
    QUORAX_FIELD(m_Keyboard, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_TextComponent, QUORAX_PROTECTED, MORVA_STORED, MORVA_FORMERLY("text"));
    QUORAX_FIELD(m_Placeholder, QUORAX_PROTECTED, MORVA_STORED);
    QUORAX_FIELD(m_ContentType, QUORAX_PROTECTED, MORVA_STORED);
    QUORAX_FIELD(m_InputType, QUORAX_PROTECTED, MORVA_STORED, MORVA_FORMERLY("inputType"));
    QUORAX_FIELD(m_AsteriskChar, QUORAX_PROTECTED, MORVA_STORED, MORVA_FORMERLY("asteriskChar"));
    QUORAX_FIELD(m_KeyboardType, QUORAX_PROTECTED, MORVA_STORED, MORVA_FORMERLY("keyboardType"));
    QUORAX_FIELD(m_LineType, QUORAX_PROTECTED, MORVA_STORED);
    QUORAX_FIELD(m_HideMobileInput, QUORAX_PROTECTED, MORVA_STORED, MORVA_FORMERLY("hideMobileInput"));
    QUORAX_FIELD(m_CharacterValidation, QUORAX_PROTECTED, MORVA_STORED, MORVA_FORMERLY("validation"));
    QUORAX_FIELD(m_CharacterLimit, QUORAX_PROTECTED, MORVA_STORED, MORVA_FORMERLY("characterLimit"));
    // Data under any of three earlier keys still loads into this event, so each key has to stay in
    // the list.
    QUORAX_FIELD(m_OnEndEdit, QUORAX_PROTECTED, MORVA_STORED, MORVA_FORMERLY("m_EndEdit"), MORVA_FORMERLY("m_OnSubmit"),
                 MORVA_FORMERLY("onSubmit"));
    QUORAX_FIELD(m_OnValueChanged, QUORAX_PROTECTED, MORVA_STORED, MORVA_FORMERLY("m_OnValueChange"), MORVA_FORMERLY("onValueChange"));
    QUORAX_FIELD(m_OnValidateInput, QUORAX_PROTECTED, MORVA_STORED, MORVA_FORMERLY("onValidateInput"));
    QUORAX_FIELD(m_CaretColor, QUORAX_PROTECTED, MORVA_STORED);
    QUORAX_FIELD(m_CustomCaretColor, QUORAX_PROTECTED, MORVA_STORED);
    QUORAX_FIELD(m_SelectionColor, QUORAX_PROTECTED, MORVA_STORED, MORVA_FORMERLY("selectionColor"));
    QUORAX_FIELD(m_Text, QUORAX_PROTECTED, MORVA_STORED, MORVA_FORMERLY("mValue"));
    // The range is metadata on the field. set_caretBlinkRate does not clamp to it and stores the
    // value it is given.
    QUORAX_FIELD(m_CaretBlinkRate, QUORAX_PROTECTED, MORVA_STORED, QUORAX_ATTRIBUTE(MorvaEngine::ValueRangeAttribute, 0.0f, 4.0f));
    QUORAX_FIELD(m_CaretWidth, QUORAX_PROTECTED, MORVA_STORED, QUORAX_ATTRIBUTE(MorvaEngine::ValueRangeAttribute, 1.0f, 5.0f));
    QUORAX_FIELD(m_ReadOnly, QUORAX_PROTECTED, MORVA_STORED);
    QUORAX_FIELD(m_CaretPosition, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_CaretSelectPosition, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_CaretRectTransform, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_CursorVerts, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_InputTextGenerator, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_CaretRenderer, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_PreventFontCallback, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_CaretMesh, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_AllowInput, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_ShouldActivateNextUpdate, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_UpdateDrag, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_DragPositionOutOfBounds, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_CaretVisible, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_BlinkCoroutine, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_BlinkStartTime, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_DrawStart, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_DrawEnd, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_DragCoroutine, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_OriginalText, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_WasCanceled, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_HasDoneFocusTransition, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_ProcessingEvent, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    // Registered as read-only, since the array is assigned once in StaticConstructor and shared by
    // all input fields.
    QUORAX_FIELD(kSeparators, QUORAX_PROTECTED, QUORAX_READONLY);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(set_text);
    QUORAX_METHOD(get_isFocused);
    QUORAX_METHOD(get_caretBlinkRate);
    QUORAX_METHOD(set_caretBlinkRate);
    QUORAX_METHOD(get_caretWidth);
    QUORAX_METHOD(set_caretWidth);
    QUORAX_METHOD(get_textComponent);
    QUORAX_METHOD(set_textComponent);
    QUORAX_METHOD(get_placeholder);
    QUORAX_METHOD(set_placeholder);
    QUORAX_METHOD(get_caretColor);
    QUORAX_METHOD(set_caretColor);
    QUORAX_METHOD(get_customCaretColor);
    QUORAX_METHOD(set_customCaretColor);
    QUORAX_METHOD(get_selectionColor);
    QUORAX_METHOD(set_selectionColor);
    QUORAX_METHOD(get_onEndEdit);
    QUORAX_METHOD(set_onEndEdit);
    // The former spelling stays callable. The final false makes its use a compiler warning and not
    // an error, so existing scripts keep building.
    QUORAX_METHOD(get_onValueChange, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "onValueChange has been renamed to onValueChanged", false));
    QUORAX_METHOD(set_onValueChange, QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "onValueChange has been renamed to onValueChanged", false));
    QUORAX_METHOD(get_onValueChanged);
    QUORAX_METHOD(set_onValueChanged);
    QUORAX_METHOD(get_onValidateInput);
    QUORAX_METHOD(set_onValidateInput);
    QUORAX_METHOD(get_characterLimit);
    QUORAX_METHOD(set_characterLimit);
    QUORAX_METHOD(get_contentType);
    QUORAX_METHOD(set_contentType);
    QUORAX_METHOD(get_lineType);
    QUORAX_METHOD(set_lineType);
    QUORAX_METHOD(get_inputType);
    QUORAX_METHOD(set_inputType);
    QUORAX_METHOD(get_keyboardType);
    QUORAX_METHOD(set_keyboardType);
    QUORAX_METHOD(get_characterValidation);
    QUORAX_METHOD(set_characterValidation);
    QUORAX_METHOD(get_readOnly);
    QUORAX_METHOD(set_readOnly);
    QUORAX_METHOD(get_multiLine);
    QUORAX_METHOD(get_asteriskChar);
    QUORAX_METHOD(set_asteriskChar);
    QUORAX_METHOD(get_wasCanceled);
    // There is no plain getter for the stored flag in this list: scripts read the
    // platform-dependent answer and write the flag through set_hideMobileInput.
    QUORAX_METHOD(get_shouldHideMobileInput);
    QUORAX_METHOD(set_hideMobileInput);
    QUORAX_METHOD(get_shouldActivateOnSelect);
    QUORAX_METHOD(get_caretIndex);
    QUORAX_METHOD(set_caretIndex);
    QUORAX_METHOD(get_selectionAnchorPosition);
    QUORAX_METHOD(set_selectionAnchorPosition);
    QUORAX_METHOD(get_selectionFocusPosition);
    QUORAX_METHOD(set_selectionFocusPosition);
    QUORAX_METHOD(ForceLabelUpdate);
    QUORAX_METHOD(get_compositionString, QUORAX_PROTECTED);
    QUORAX_METHOD(get_caretPositionInternal, QUORAX_PROTECTED);
    QUORAX_METHOD(set_caretPositionInternal, QUORAX_PROTECTED);
    QUORAX_METHOD(get_caretSelectPositionInternal, QUORAX_PROTECTED);
    QUORAX_METHOD(set_caretSelectPositionInternal, QUORAX_PROTECTED);
    QUORAX_METHOD(get_hasSelection, QUORAX_PROTECTED);
    QUORAX_METHOD(get_clipboard, QUORAX_PROTECTED);
    QUORAX_METHOD(set_clipboard, QUORAX_PROTECTED);
    QUORAX_METHOD(EnforceContentType, QUORAX_PROTECTED);
    QUORAX_METHOD(SetToCustom, QUORAX_PROTECTED);
    QUORAX_METHOD(EnforceTextHOverflow, QUORAX_PROTECTED);
    QUORAX_METHOD(GetSelectedString, QUORAX_PROTECTED);
    QUORAX_METHOD(Delete, QUORAX_PROTECTED);
    QUORAX_METHOD(Backspace, QUORAX_PROTECTED);
    QUORAX_METHOD(ForwardSpace, QUORAX_PROTECTED);
    QUORAX_METHOD(Insert, QUORAX_PROTECTED);
    QUORAX_METHOD(SendOnValueChangedAndUpdateLabel, QUORAX_PROTECTED);
    QUORAX_METHOD(SendOnValueChanged, QUORAX_PROTECTED);
    QUORAX_METHOD(SendOnSubmit, QUORAX_PROTECTED);
    // Append exists for a string and for a single character, so each registration names its
    // signature. QUORAX_METHOD with the bare name would be ambiguous here.
    QUORAX_OVERLOAD(Append, void(Ref<System::String>), QUORAX_PROTECTED);
    QUORAX_OVERLOAD(Append, void(char16_t), QUORAX_PROTECTED);
    QUORAX_METHOD(SelectAll, QUORAX_PROTECTED);
    QUORAX_METHOD(OnFocus, QUORAX_PROTECTED);
    QUORAX_METHOD(Validate);
    QUORAX_METHOD(UpdateLabel);
    QUORAX_METHOD(Rebuild);
    QUORAX_METHOD(LayoutComplete);
    QUORAX_METHOD(GraphicUpdateComplete);
    QUORAX_METHOD(CalculateLayoutInputHorizontal);
    QUORAX_METHOD(CalculateLayoutInputVertical);
    QUORAX_METHOD(get_minWidth);
    QUORAX_METHOD(get_preferredWidth);
    QUORAX_METHOD(get_flexibleWidth);
    QUORAX_METHOD(get_minHeight);
    QUORAX_METHOD(get_preferredHeight);
    QUORAX_METHOD(get_flexibleHeight);
    QUORAX_METHOD(get_layoutPriority);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(MarkGeometryDirty, QUORAX_PROTECTED);
    QUORAX_METHOD(UpdateGeometry, QUORAX_PROTECTED);
    QUORAX_METHOD(UpdateCaretMaterial, QUORAX_PROTECTED);
    QUORAX_METHOD(FitDrawRange, QUORAX_PROTECTED);
    QUORAX_METHOD(StartCaretBlink, QUORAX_PROTECTED);
    QUORAX_METHOD(RestartCaretBlink, QUORAX_PROTECTED);
    QUORAX_METHOD(LineOfCharacter, QUORAX_PROTECTED);
    QUORAX_METHOD(LineStart, QUORAX_PROTECTED);
    QUORAX_METHOD(LineEnd, QUORAX_PROTECTED);
    QUORAX_METHOD(LineAt, QUORAX_PROTECTED);
    QUORAX_METHOD(CharacterIndexAt, QUORAX_PROTECTED);
    QUORAX_METHOD(ActivateInputField);
    QUORAX_METHOD(DeactivateInputField);
    QUORAX_METHOD(OnSelect);
    QUORAX_METHOD(OnPointerClick);
    QUORAX_METHOD(OnDeselect);
    QUORAX_METHOD(OnSubmit);
    QUORAX_METHOD(OnUpdateSelected);
    QUORAX_METHOD(OnBeginDrag);
    QUORAX_METHOD(OnDrag);
    QUORAX_METHOD(OnEndDrag);
    QUORAX_METHOD(OnPointerDown);
    QUORAX_METHOD(ProcessEvent);
    QUORAX_METHOD(ScreenToLocal, QUORAX_ATTRIBUTE(System::ObsoleteAttribute,
                                                  "This function is no longer used. Please use RectTransformUtility.ScreenPointToLocalPointInRectangle() instead.",
                                                  false));
    QUORAX_METHOD(LateUpdate, QUORAX_PROTECTED);
    QUORAX_METHOD(DoStateTransition, QUORAX_PROTECTED);
    QUORAX_METHOD(KeyPressed, QUORAX_PROTECTED);
    QUORAX_METHOD(MayDrag, QUORAX_PROTECTED);
    // The same applies to MoveUp and MoveDown, whose overloads differ only in the number of bool
    // parameters.
    QUORAX_OVERLOAD(MoveUp, void(bool), QUORAX_PROTECTED);
    QUORAX_OVERLOAD(MoveUp, void(bool, bool), QUORAX_PROTECTED);
    QUORAX_OVERLOAD(MoveDown, void(bool), QUORAX_PROTECTED);
    QUORAX_OVERLOAD(MoveDown, void(bool, bool), QUORAX_PROTECTED);
    QUORAX_METHOD(MoveLeft, QUORAX_PROTECTED);
    QUORAX_METHOD(MoveRight, QUORAX_PROTECTED);
    QUORAX_METHOD(MoveTextStart, QUORAX_PROTECTED);
    QUORAX_METHOD(MoveTextEnd, QUORAX_PROTECTED);
    QUORAX_NESTED(MorvaEngine::UI::InputField::ContentType);
    QUORAX_NESTED(MorvaEngine::UI::InputField::InputType);
    QUORAX_NESTED(MorvaEngine::UI::InputField::CharacterValidation);
    QUORAX_NESTED(MorvaEngine::UI::InputField::LineType);
    QUORAX_NESTED(MorvaEngine::UI::InputField::EditState);
    QUORAX_NESTED(MorvaEngine::UI::InputField::ValidateInputHandler);
    QUORAX_NESTED(MorvaEngine::UI::InputField::EndEditEvent);
    QUORAX_NESTED(MorvaEngine::UI::InputField::ValueChangedEvent);
}
#undef MORVA_FORMERLY
#undef MORVA_STORED

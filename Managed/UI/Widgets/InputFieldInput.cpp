// The input field's focus and input handling: activation and deactivation, the on-screen
// keyboard's frame, in-place key events, caret movement, pointer presses and drags.
#include <algorithm>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Core/Screen.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/GUI/Event.h"
#include "Managed/Api/GUI/TouchScreenKeyboard.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/Api/UI/RectTransformUtility.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/InputFieldTexts.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"

namespace MorvaEngine::UI
{
    using EventSystems::BaseEventData;
    using EventSystems::EventSystem;
    using EventSystems::PointerEventData;

    namespace
    {
        // Seconds between steps of MouseDragOutsideRect: a single-line field moves at most about
        // 20 characters a second, a multi-line one about 10 lines.
        constexpr float kHorizontalScrollDelay = 0.05f;
        constexpr float kVerticalScrollDelay = 0.1f;
        // Modifier bits, tested with &, so they can be combined: shift with control arrives as 3.
        constexpr int32_t kShift = 1, kControl = 2, kAlt = 4, kCommand = 8;
        constexpr int32_t kKeyDown = 4, kValidateCommand = 13, kExecuteCommand = 14;
    }

    // [SECTION] Focus
    void InputField::ActivateInputField()
    {
        // The font is required here because IsValidChar later dereferences it for typed characters
        // without checking.
        if (!Object::op_Implicit(m_TextComponent) || !Object::op_Implicit(m_TextComponent->get_font()) || !IsActive() || !IsInteractable())
            return;
        // The field is already being edited but its keyboard has gone inactive: it is brought back
        // with the field's text. LateUpdate then drops the request below, since m_AllowInput is
        // already set.
        if (m_AllowInput && m_Keyboard.Get() != nullptr && !m_Keyboard->get_active())
        {
            m_Keyboard->set_active(true);
            m_Keyboard->set_text(m_Text);
        }
        // Nothing starts yet. The next LateUpdate sees the flag and calls
        // ActivateInputFieldInternal, so several requests in one frame start one edit.
        m_ShouldActivateNextUpdate = true;
    }

    // Starts the edit that ActivateInputField or OnSubmit asked for. Without an event system it
    // returns before m_AllowInput is set, and LateUpdate has still spent the request.
    void InputField::ActivateInputFieldInternal()
    {
        Ref<EventSystem> system = EventSystem::get_current();
        if (!Object::op_Implicit(system))
            return;
        // Skipped when the object is already selected, as it is when the request came from
        // OnSelect.
        if (Object::op_Inequality(system->get_currentSelectedGameObject(), get_gameObject()))
            system->SetSelectedGameObject(get_gameObject());
        Ref<EventSystems::BaseInput> input = CurrentInput();
        if (TouchScreenKeyboard::get_isSupported())
        {
            if (input.Get() != nullptr && input->get_touchSupported())
                TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
            // A password is opened without autocorrection and with the last argument true. Other
            // fields get autocorrection only for InputType::AutoCorrect.
            m_Keyboard = m_InputType == InputType::Password
                             ? TouchScreenKeyboard::Open(m_Text, m_KeyboardType, false, get_multiLine(), true)
                             : TouchScreenKeyboard::Open(m_Text, m_KeyboardType, m_InputType == InputType::AutoCorrect, get_multiLine(), false);
            MoveTextEnd(false);
        }
        else
        {
            // Composition mode 1 lasts for the edit; DeactivateInputField puts mode 0 back.
            if (input.Get() != nullptr)
                input->set_imeCompositionMode((IMECompositionMode)1);
            OnFocus();
        }
        m_AllowInput = true;
        // Snapshot for canceling: DeactivateInputField restores it when m_WasCanceled is set, so
        // both must be reset at each start.
        m_OriginalText = m_Text;
        m_WasCanceled = false;
        RestartCaretBlink();
        UpdateLabel();
    }

    // Ends the edit. The steps depend on their order: the keyboard's last text is taken, a cancel
    // overrides it, the keyboard is released, and only then is the submit sent with the final
    // text.
    void InputField::DeactivateInputField()
    {
        // Makes a second call do nothing. TakeTextFromKeyboard below can itself reach OnDeselect
        // and so return here; since m_AllowInput is cleared before it runs, that nested call stops
        // at this line.
        if (!m_AllowInput)
            return;
        // Lets DoStateTransition show the real selection states again.
        m_HasDoneFocusTransition = false;
        m_AllowInput = false;
        if (Object::op_Implicit(m_Placeholder))
            m_Placeholder->set_enabled(System::String::IsNullOrEmpty(m_Text));
        if (Object::op_Implicit(m_TextComponent) && IsInteractable())
        {
            // Text typed since the last late update (in the frame of the tap that ends
            // the editing) is the field's before the keyboard goes.
            if (m_Keyboard.Get() != nullptr)
            {
                if (m_Keyboard->get_wasCanceled())
                    m_WasCanceled = true;
                else if (!m_ReadOnly)
                    TakeTextFromKeyboard();
            }
            // Runs after the keyboard's text was handled, so the text from the start of the edit
            // wins. The submit below is sent for a canceled edit too, with that restored text.
            if (m_WasCanceled)
                set_text(m_OriginalText);
            if (m_Keyboard.Get() != nullptr)
            {
                m_Keyboard->set_active(false);
                m_Keyboard = nullptr;
            }
            m_CaretPosition = m_CaretSelectPosition = 0;
            SendOnSubmit();
            if (Ref<EventSystems::BaseInput> input = CurrentInput(); input.Get() != nullptr)
                input->set_imeCompositionMode((IMECompositionMode)0);
        }
        MarkGeometryDirty();
    }

    void InputField::OnSelect(Ref<BaseEventData> eventData)
    {
        Selectable::OnSelect(eventData);
        // Selecting the object need not start an edit; this property decides.
        if (get_shouldActivateOnSelect())
            ActivateInputField();
    }

    void InputField::OnPointerClick(Ref<PointerEventData> eventData)
    {
        if (eventData->get_button() != PointerEventData::InputButton::Left)
            return;
        ActivateInputField();
    }

    void InputField::OnDeselect(Ref<BaseEventData> eventData)
    {
        // Ends the edit before the base class handles the deselection. LateUpdate and
        // TakeTextFromKeyboard also call this method, with a null event, to close the field
        // themselves.
        DeactivateInputField();
        Selectable::OnDeselect(eventData);
    }

    void InputField::OnSubmit(Ref<BaseEventData>)
    {
        if (!IsActive() || !IsInteractable())
            return;
        // During an edit a submit event changes nothing here. Otherwise the edit starts at the
        // next LateUpdate, as with a click.
        if (!m_AllowInput)
            m_ShouldActivateNextUpdate = true;
    }

    // Keeps the field looking highlighted while it is in use. The first Pressed is passed on and
    // sets the flag; after that a Normal, for example, is turned into Highlighted until
    // DeactivateInputField clears the flag.
    void InputField::DoStateTransition(SelectionState state, bool instant)
    {
        if (m_HasDoneFocusTransition)
            state = SelectionState::Highlighted;
        else if (state == SelectionState::Pressed)
            m_HasDoneFocusTransition = true;
        Selectable::DoStateTransition(state, instant);
    }

    // [SECTION] The on-screen keyboard's frame
    void InputField::LateUpdate()
    {
        if (m_ShouldActivateNextUpdate)
        {
            if (!m_AllowInput)
            {
                ActivateInputFieldInternal();
                // Cleared after the call, not before: selecting the object in there can reach
                // OnSelect, which raises the flag again.
                m_ShouldActivateNextUpdate = false;
                // The keyboard was only just opened, so reading it waits for the next frame.
                return;
            }
            m_ShouldActivateNextUpdate = false;
        }
        if (InPlaceEditing() || !m_AllowInput)
            return;
        AlignCaretTransform();
        // The keyboard has finished or is gone, so the edit ends. Its text is taken first and a
        // cancel is recorded before OnDeselect, because DeactivateInputField decides from
        // m_WasCanceled whether to restore the original text.
        if (m_Keyboard.Get() == nullptr || m_Keyboard->get_done())
        {
            if (m_Keyboard.Get() != nullptr)
            {
                if (!m_ReadOnly)
                    set_text(m_Keyboard->get_text());
                if (m_Keyboard->get_wasCanceled())
                    m_WasCanceled = true;
            }
            OnDeselect(nullptr);
            return;
        }

        // False means the edit was ended inside the call and m_Keyboard may be null by now, so the
        // lines below must not touch it.
        if (!TakeTextFromKeyboard())
            return;

        if (m_Keyboard->get_done())
        {
            if (m_Keyboard->get_wasCanceled())
                m_WasCanceled = true;
            OnDeselect(nullptr);
        }
    }

    // Brings m_Text in line with the keyboard. Changed text is rebuilt one character at a time
    // through the field's rules, then cut to the limit, and written back to the keyboard if the
    // rules altered it. Returns false only when a newline submitted the field, which ends the
    // edit; true in all other cases, including no change.
    bool InputField::TakeTextFromKeyboard()
    {
        Ref<System::String> k = m_Keyboard->get_text();
        if (System::String::op_Inequality(m_Text, k))
        {
            if (m_ReadOnly)
            {
                // A read-only field overrules the keyboard: whatever was typed there is replaced
                // by the field's own text.
                m_Keyboard->set_text(m_Text);
            }
            else
            {
                // Rebuilding from empty means each character is checked against the text accepted
                // so far and sits at its end, wherever the user really typed it.
                m_Text = System::String::Empty();
                for (int32_t i = 0; i < k->get_Length(); ++i)
                {
                    char16_t c = k->get_Chars(i);
                    // Carriage return (13) and 3 are folded into newline (10), so the validators
                    // and the submit test below have one line-end code to handle.
                    if (c == 13 || c == 3)
                        c = 10;
                    // A custom validator replaces the built-in one; the two never both run. Either
                    // can change the character, or drop it by returning 0.
                    if (m_OnValidateInput.Get() != nullptr)
                        c = m_OnValidateInput->Invoke(m_Text, m_Text->get_Length(), c);
                    else if (m_CharacterValidation != CharacterValidation::None)
                        c = Validate(m_Text, m_Text->get_Length(), c);
                    // In a submit field the newline is not stored. The keyboard is set to the text
                    // before it, so the DeactivateInputField reached through OnDeselect finds
                    // nothing new to take; characters after the newline are ignored.
                    if (m_LineType == LineType::MultiLineSubmit && c == 10)
                    {
                        m_Keyboard->set_text(m_Text);
                        OnDeselect(nullptr);
                        return false;
                    }
                    if (c != 0)
                        m_Text = System::String::Concat(m_Text, System::String::Create(c, 1));
                }
                // A limit of 0 or less means none. With a limit of 3, a keyboard text of "abcd"
                // leaves "abc" here, and the comparison with k below then sends "abc" back to the
                // keyboard.
                if (m_CharacterLimit > 0 && m_Text->get_Length() > m_CharacterLimit)
                    m_Text = m_Text->Substring(0, m_CharacterLimit);
                if (m_Keyboard->get_canGetSelection())
                {
                    TakeCaretFromKeyboard();
                }
                else
                {
                    // The keyboard can't report where its caret is, so the caret goes to the end
                    // of the text with nothing selected.
                    set_caretSelectPositionInternal(m_Text->get_Length());
                    set_caretPositionInternal(m_Text->get_Length());
                }
                // k still holds what the keyboard had. Without this write-back a rejected
                // character would stay there and differ from m_Text again next frame.
                if (System::String::op_Inequality(m_Text, k))
                    m_Keyboard->set_text(m_Text);
                SendOnValueChangedAndUpdateLabel();
            }
        }
        else if (m_Keyboard->get_canGetSelection())
        {
            TakeCaretFromKeyboard();
        }
        return true;
    }

    // Maps the keyboard's start and length onto the field's two caret ends: start 2 and length 3
    // give caret 2 and selection end 5; length 0 gives a plain caret. Blink time and label are
    // touched only if an end moved, since this can run each frame.
    void InputField::TakeCaretFromKeyboard()
    {
        int32_t start = 0, length = 0;
        m_Keyboard->GetSelection(&start, &length);
        bool changed = false;
        if (get_caretPositionInternal() != start)
        {
            set_caretPositionInternal(start);
            changed = true;
        }
        if (get_caretSelectPositionInternal() != start + length)
        {
            set_caretSelectPositionInternal(start + length);
            changed = true;
        }
        if (changed)
        {
            m_BlinkStartTime = Time::get_unscaledTime();
            UpdateLabel();
        }
    }

    // [SECTION] In-place key events
    void InputField::OnUpdateSelected(Ref<BaseEventData> eventData)
    {
        if (!m_AllowInput)
            return;
        bool consumed = false;
        while (Event::PopEvent(m_ProcessingEvent))
        {
            if (m_ProcessingEvent->get_rawType() == kKeyDown)
            {
                consumed = true;
                // On Finish the loop is left at once, so events still queued are not popped by
                // this call.
                if (KeyPressed(m_ProcessingEvent) == EditState::Finish)
                {
                    DeactivateInputField();
                    UpdateLabel();
                    eventData->Use();
                    return;
                }
            }
            const int32_t type = (int32_t)m_ProcessingEvent->get_type();
            // Select-all arrives as a named command rather than a key; either command type
            // triggers it.
            if ((type == kValidateCommand || type == kExecuteCommand) &&
                System::String::op_Equality(m_ProcessingEvent->get_commandName(), InputFieldTexts::SelectAllCommand()))
            {
                SelectAll();
                consumed = true;
            }
        }
        if (consumed)
            UpdateLabel();
        eventData->Use();
    }

    // Decides which typed characters may enter the text: 127 never, tab (9) and newline (10) even
    // without a glyph, and anything else only if the font has it.
    bool InputField::IsValidChar(char16_t c)
    {
        if (c == 127)
            return false;
        if (c == 9 || c == 10)
            return true;
        return m_TextComponent->get_font()->HasCharacter(c);
    }

    // Tries the key code first, for editing, movement and shortcuts. A key that no case consumes
    // falls out of the switch and is handled as typed text. Finish tells OnUpdateSelected to end
    // the edit.
    InputField::EditState InputField::KeyPressed(Ref<Event> evt)
    {
        const int32_t modifiers = evt->get_modifiers();
        // The shortcut modifier is Command on family 1 and Control elsewhere, so ctrl below means
        // whichever applies, for word moves as well.
        const int32_t shortcut = SystemInfo::get_operatingSystemFamily() == 1 ? kCommand : kControl;
        const bool ctrl = (modifiers & shortcut) != 0;
        const bool shift = (modifiers & kShift) != 0;
        const bool alt = (modifiers & kAlt) != 0;
        // The letter shortcuts want this modifier alone. With Control as the shortcut, modifiers 2
        // passes, while 3 (shift added) breaks out of the case and continues as text.
        const bool ctrlOnly = ctrl && !alt && !shift;
        switch (evt->get_keyCode())
        {
        case 8: Backspace(); return EditState::Continue;
        case 127: ForwardSpace(); return EditState::Continue;
        case 278: MoveTextStart(shift); return EditState::Continue;
        case 279: MoveTextEnd(shift); return EditState::Continue;
        case 97:
            if (ctrlOnly)
            {
                SelectAll();
                return EditState::Continue;
            }
            break;
        case 99:
            if (ctrlOnly)
            {
                // The selection of a password field is kept off the clipboard, here and in the cut
                // case.
                set_clipboard(m_InputType != InputType::Password ? GetSelectedString() : System::String::Empty());
                return EditState::Continue;
            }
            break;
        case 118:
            if (ctrlOnly)
            {
                Append(get_clipboard());
                return EditState::Continue;
            }
            break;
        case 120:
            if (ctrlOnly)
            {
                // Copied before Delete, which removes the selection. A password's selection is
                // still deleted, though not copied.
                set_clipboard(m_InputType != InputType::Password ? GetSelectedString() : System::String::Empty());
                Delete();
                SendOnValueChangedAndUpdateLabel();
                return EditState::Continue;
            }
            break;
        case 276: MoveLeft(shift, ctrl); return EditState::Continue;
        case 275: MoveRight(shift, ctrl); return EditState::Continue;
        case 273: MoveUp(shift); return EditState::Continue;
        case 274: MoveDown(shift); return EditState::Continue;
        case 13:
        case 271:
            // Single-line and submit fields end the edit on this key. Only MultiLineNewline goes
            // on, and a character of 13 or 3 is then turned into a newline below.
            if (m_LineType != LineType::MultiLineNewline)
                return EditState::Finish;
            break;
        // The flag must be set before Finish is returned, since DeactivateInputField reads it to
        // restore the original text.
        case 27: m_WasCanceled = true; return EditState::Finish;
        default: break;
        }

        char16_t c = evt->get_character();
        if (!get_multiLine())
        {
            // Tab and line ends are dropped in a single-line field; IsValidChar alone would let 9
            // and 10 through.
            if (c == 9 || c == 10 || c == 13)
                return EditState::Continue;
            if (c == 3)
                c = 10;
        }
        else if (c == 13 || c == 3)
        {
            c = 10;
        }
        if (IsValidChar(c))
            Append(c);
        // No character came with the event but a composition is in progress, so the label is
        // refreshed to follow it.
        if (c == 0 && !System::String::IsNullOrEmpty(get_compositionString()))
            UpdateLabel();
        return EditState::Continue;
    }

    // [SECTION] Caret movement
    int32_t InputField::FindPreviousWordStart()
    {
        const int32_t from = get_caretSelectPositionInternal() - 2;
        if (from < 0)
            return 0;
        return m_Text->LastIndexOfAny(kSeparators, from) + 1;
    }

    // Gives the position after the next separator. In "one two", caret 0 searches from 1, finds
    // the space at 3 and gives 4; from 4 nothing is found and the result is the length, 7. The -1
    // needs its own test, as adding 1 would send the caret to 0.
    int32_t InputField::FindNextWordStart()
    {
        const int32_t from = get_caretSelectPositionInternal() + 1;
        if (from >= m_Text->get_Length())
            return m_Text->get_Length();
        const int32_t found = m_Text->IndexOfAny(kSeparators, from);
        return found == -1 ? m_Text->get_Length() : found + 1;
    }

    // The selection end is the one that moves; the other end follows only without shift, so shift
    // extends the selection.
    void InputField::MoveLeft(bool shift, bool ctrl)
    {
        // Without shift, a selection collapses to its left edge and the caret goes no further:
        // ends 5 and 2 both become 2. MoveRight does the same with the right edge.
        if (get_hasSelection() && !shift)
        {
            const int32_t p = std::min(get_caretPositionInternal(), get_caretSelectPositionInternal());
            set_caretPositionInternal(p);
            set_caretSelectPositionInternal(p);
            return;
        }
        const int32_t p = ctrl ? FindPreviousWordStart() : get_caretSelectPositionInternal() - 1;
        if (!shift)
            set_caretPositionInternal(p);
        set_caretSelectPositionInternal(p);
    }

    void InputField::MoveRight(bool shift, bool ctrl)
    {
        if (get_hasSelection() && !shift)
        {
            const int32_t p = std::max(get_caretPositionInternal(), get_caretSelectPositionInternal());
            set_caretPositionInternal(p);
            set_caretSelectPositionInternal(p);
            return;
        }
        // Steps from the selection end, not from the caret, so repeated shift moves keep extending
        // the same selection.
        const int32_t p = ctrl ? FindNextWordStart() : get_caretSelectPositionInternal() + 1;
        if (!shift)
            set_caretPositionInternal(p);
        set_caretSelectPositionInternal(p);
    }

    void InputField::MoveTextStart(bool shift)
    {
        if (shift)
        {
            set_caretSelectPositionInternal(0);
        }
        else
        {
            set_caretPositionInternal(0);
            // Read back from the caret rather than set to 0 again, so both ends agree on whatever
            // position the setter kept.
            set_caretSelectPositionInternal(get_caretPositionInternal());
        }
        UpdateLabel();
    }

    void InputField::MoveTextEnd(bool shift)
    {
        const int32_t length = m_Text->get_Length();
        if (shift)
        {
            set_caretSelectPositionInternal(length);
        }
        else
        {
            set_caretPositionInternal(length);
            set_caretSelectPositionInternal(get_caretPositionInternal());
        }
        UpdateLabel();
    }

    // Unlike MoveLeft, collapsing a selection doesn't end the move: the caret goes to the
    // selection's left edge and then up a line from there. A single-line field has no line above,
    // so it goes to 0.
    void InputField::MoveUp(bool shift, bool goToFirstChar)
    {
        if (get_hasSelection() && !shift)
        {
            const int32_t p = std::min(get_caretPositionInternal(), get_caretSelectPositionInternal());
            set_caretPositionInternal(p);
            set_caretSelectPositionInternal(p);
        }
        const int32_t p = get_multiLine() ? LineUpPosition(get_caretSelectPositionInternal(), goToFirstChar) : 0;
        if (!shift)
            set_caretPositionInternal(p);
        set_caretSelectPositionInternal(p);
    }

    // Collapses to the right edge first, then moves down from it; in a single-line field the
    // target is the end of the text.
    void InputField::MoveDown(bool shift, bool goToLastChar)
    {
        if (get_hasSelection() && !shift)
        {
            const int32_t p = std::max(get_caretPositionInternal(), get_caretSelectPositionInternal());
            set_caretPositionInternal(p);
            set_caretSelectPositionInternal(p);
        }
        const int32_t p = get_multiLine() ? LineDownPosition(get_caretSelectPositionInternal(), goToLastChar) : m_Text->get_Length();
        set_caretSelectPositionInternal(p);
        if (!shift)
            set_caretPositionInternal(p);
    }

    // Finds the place on the line above that best keeps the caret's horizontal position: the first
    // character whose cursor x is at or past the present one. Positions at or beyond the generated
    // characters give 0.
    int32_t InputField::LineUpPosition(int32_t originalPos, bool goToFirstChar)
    {
        Ref<TextGenerator> g = get_inputTextGenerator();
        Ref<TextGenerator::ListOf<UICharInfo>> characters = g->get_characters();
        if (originalPos >= characters->get_Count())
            return 0;
        const float x = characters->get_Item(originalPos).cursorPosition.x;
        const int32_t line = LineOfCharacter(originalPos, g);
        // On the first line the caret stays put, or jumps to the start of the text if the caller
        // asked for that, as the drag scroll does.
        if (line <= 0)
            return goToFirstChar ? 0 : originalPos;
        Ref<TextGenerator::ListOf<UILineInfo>> lines = g->get_lines();
        // The last position of the line above, used when that line is too short. With lines
        // starting at 0 and 6, end is 5: positions 0 to 4 are compared, and 5 is returned if none
        // reaches x.
        const int32_t end = lines->get_Item(line).startCharIndex - 1;
        for (int32_t j = lines->get_Item(line - 1).startCharIndex; j < end; ++j)
            if (x <= characters->get_Item(j).cursorPosition.x)
                return j;
        return end;
    }

    // Mirror of LineUpPosition for the line below. From beyond the visible characters it gives the
    // end of the text; on the last line it stays, or goes to the end if goToLastChar is set.
    int32_t InputField::LineDownPosition(int32_t originalPos, bool goToLastChar)
    {
        Ref<TextGenerator> g = get_inputTextGenerator();
        if (originalPos >= g->get_characterCountVisible())
            return m_Text->get_Length();
        Ref<TextGenerator::ListOf<UICharInfo>> characters = g->get_characters();
        const float x = characters->get_Item(originalPos).cursorPosition.x;
        const int32_t line = LineOfCharacter(originalPos, g);
        if (line + 1 >= g->get_lineCount())
            return goToLastChar ? m_Text->get_Length() : originalPos;
        const int32_t end = LineEnd(g, line + 1);
        for (int32_t j = g->get_lines()->get_Item(line + 1).startCharIndex; j < end; ++j)
            if (x <= characters->get_Item(j).cursorPosition.x)
                return j;
        return end;
    }

    // [SECTION] Pointer
    bool InputField::MayDrag(Ref<PointerEventData> eventData)
    {
        return IsActive() && IsInteractable() && eventData->get_button() == PointerEventData::InputButton::Left &&
               Object::op_Implicit(m_TextComponent) && m_Keyboard.Get() == nullptr;
    }

    void InputField::OnBeginDrag(Ref<PointerEventData> eventData)
    {
        if (MayDrag(eventData))
            m_UpdateDrag = true;
    }

    void InputField::OnEndDrag(Ref<PointerEventData> eventData)
    {
        if (MayDrag(eventData))
            m_UpdateDrag = false;
    }

    void InputField::OnPointerDown(Ref<PointerEventData> eventData)
    {
        if (!MayDrag(eventData))
            return;
        EventSystem::get_current()->SetSelectedGameObject(get_gameObject(), eventData);
        // Only a press in a field already being edited places the caret. The selection above can
        // at most request activation for a later LateUpdate, so it doesn't make this true.
        const bool hadFocus = m_AllowInput;
        Selectable::OnPointerDown(eventData);
        // With an on-screen keyboard the press only opens the field; no caret is placed.
        if (TouchScreenKeyboard::get_isSupported() && (m_Keyboard.Get() == nullptr || !m_Keyboard->get_active()))
        {
            OnSelect(eventData);
            return;
        }
        if (hadFocus)
        {
            Vector2 local;
            RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(), eventData->get_position(),
                                                                     eventData->get_pressEventCamera(), local);
            // CharacterIndexAt counts within the drawn text, and m_DrawStart shifts that to an
            // index in the whole text: 3 with a draw start of 4 gives 7. Setting both ends to it
            // clears the selection.
            const int32_t index = CharacterIndexAt(local) + m_DrawStart;
            set_caretPositionInternal(index);
            set_caretSelectPositionInternal(index);
        }
        UpdateLabel();
        eventData->Use();
    }

    void InputField::OnDrag(Ref<PointerEventData> eventData)
    {
        if (!MayDrag(eventData))
            return;
        Vector2 local;
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(), eventData->get_position(),
                                                                 eventData->get_pressEventCamera(), local);
        // Only the selection end follows the pointer; the caret stays where the press put it, and
        // the text between them is selected.
        set_caretSelectPositionInternal(CharacterIndexAt(local) + m_DrawStart);
        MarkGeometryDirty();
        m_DragPositionOutOfBounds = !RectTransformUtility::RectangleContainsScreenPoint(m_TextComponent->get_rectTransform(),
                                                                                        eventData->get_position(), eventData->get_pressEventCamera());
        // OnDrag can run many times while the pointer is outside; the null test keeps a single
        // scroll coroutine going. The coroutine resets the reference when it ends.
        if (m_DragPositionOutOfBounds && m_DragCoroutine.Get() == nullptr)
        {
            m_DragCoroutine = MouseDragOutsideRect(Ref<InputField>(this), eventData);
            StartCoroutine(m_DragCoroutine);
        }
        eventData->Use();
    }

    // Extends the selection step by step while the pointer is held outside the text, even if it
    // doesn't move. The parameters are taken by value, so they live in the coroutine's frame
    // across the waits, after OnDrag has returned.
    Ref<System::Collections::IEnumerator> InputField::MouseDragOutsideRect(Ref<InputField> field, Ref<PointerEventData> eventData)
    {
        // Ends when OnEndDrag clears the first flag or a later OnDrag finds the pointer inside
        // again.
        while (field->m_UpdateDrag && field->m_DragPositionOutOfBounds)
        {
            Vector2 local;
            Ref<RectTransform> textRect = field->m_TextComponent->get_rectTransform();
            RectTransformUtility::ScreenPointToLocalPointInRectangle(textRect, eventData->get_position(), eventData->get_pressEventCamera(), local);
            const Rect r = textRect->get_rect();
            // Multi-line text scrolls only vertically, single-line only horizontally. The first
            // true in these moves acts as shift, so the selection grows instead of collapsing.
            if (field->get_multiLine())
            {
                if (local.y > r.get_yMax())
                    field->MoveUp(true, true);
                else if (local.y < r.get_yMin())
                    field->MoveDown(true, true);
            }
            else
            {
                if (local.x < r.get_xMin())
                    field->MoveLeft(true, false);
                else if (local.x > r.get_xMax())
                    field->MoveRight(true, false);
            }
            field->UpdateLabel();
            co_yield Ref<System::Object>(New<WaitForRealtimeSeconds>(field->get_multiLine() ? kVerticalScrollDelay : kHorizontalScrollDelay));
        }
        // Lets OnDrag start a new coroutine the next time the pointer leaves.
        field->m_DragCoroutine = nullptr;
    }

    // Turns a screen point into the text's local space. Without a canvas the point comes back
    // unchanged; in a render mode other than 0 with no camera the result is (0, 0).
    Vector2 InputField::ScreenToLocal(Vector2 screen)
    {
        Ref<Canvas> canvas = m_TextComponent->get_canvas();
        if (!Object::op_Implicit(canvas))
            return screen;
        Ref<Transform> text = m_TextComponent->get_transform();
        Vector3 position(0.0f, 0.0f, 0.0f);
        // In mode 0 screen coordinates are used directly as world coordinates, so no camera is
        // needed.
        if (canvas->get_renderMode() == 0)
        {
            position = text->InverseTransformPoint(Vector3(screen.x, screen.y, 0.0f));
        }
        else if (Object::op_Implicit(canvas->get_worldCamera()))
        {
            const Ray ray = canvas->get_worldCamera()->ScreenPointToRay(Vector3(screen.x, screen.y, 0.0f));
            // The plane the text lies in; where the camera's ray meets it is the point under the
            // pointer.
            const Plane plane(text->get_forward(), text->get_position());
            float distance = 0.0f;
            plane.Raycast(ray, distance);
            position = text->InverseTransformPoint(ray.GetPoint(distance));
        }
        return Vector2(position.x, position.y);
    }
}

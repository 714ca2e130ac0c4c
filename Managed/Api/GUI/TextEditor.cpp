/*
 * Edits the text of one field, held in content, through a caret (m_CursorIndex) and a second index
 * (m_SelectIndex); the selection lies between them, and equal values mean none. HandleKey looks a
 * key event up in a table and passes the operation to Perform, which calls the movement,
 * selection, deletion and clipboard methods; the mouse comes in through PlaceCursorAt and
 * DragSelectTo. The style converts between pixels and character indices. Caret moves raise
 * m_RevealCursor, which the next UpdateScroll uses up. Edits change the text first and set the
 * indices afterwards, because the setters clamp against the current length.
 */
#include "Managed/Api/GUI/TextEditor.h"

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/GUI/Event.h"
#include "Managed/Api/GUI/GUI.h"
#include "Managed/Api/GUI/GUIStyle.h"
#include "Managed/Api/GUI/GUIUtility.h"
#include "Managed/Api/GUI/TouchScreenKeyboard.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Char.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/String.h"

namespace MorvaEngine
{
    namespace
    {
        using KeyTable = System::Collections::Generic::Dictionary<Ref<Event>, int32_t>;

        // Line feed. The line and paragraph methods look for this character alone.
        constexpr char16_t kLineBreak = 10;

        int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
        int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

        // 3 white space, 0 letter-like (letters, decimal digits, the apostrophe), 1 symbol.
        int32_t CharClass(char16_t c)
        {
            // White space is tested first, so the other two classes never contain it. An
            // underscore, for example, is neither letter nor digit and counts as a symbol.
            if (System::IsWhiteSpace(c))
                return 3;
            if (System::IsLetterOrDigit(c) || c == '\'')
                return 0;
            return 1;
        }
        bool IsWordChar(char16_t c) { return System::IsLetterOrDigit(c) || c == '\''; }

        // The operations of the key table, in the order of ApiTexts::TextEditorKeyDescriptions.
        constexpr TextEditor::Operation kBoundOperations[] = {
            TextEditor::Operation::CursorLeft, TextEditor::Operation::CursorRight, TextEditor::Operation::CursorUp,
            TextEditor::Operation::CursorDown, TextEditor::Operation::SelectLeft, TextEditor::Operation::SelectRight,
            TextEditor::Operation::SelectUp, TextEditor::Operation::SelectDown, TextEditor::Operation::DeleteForward,
            TextEditor::Operation::DeleteBackward, TextEditor::Operation::DeleteBackward, TextEditor::Operation::CursorVisualLineStart,
            TextEditor::Operation::CursorVisualLineEnd, TextEditor::Operation::CursorWordLeft, TextEditor::Operation::CursorWordRight,
            TextEditor::Operation::CursorParagraphBackward, TextEditor::Operation::CursorParagraphForward,
            TextEditor::Operation::CursorPreviousWordStart, TextEditor::Operation::CursorNextWordStart,
            TextEditor::Operation::CursorParagraphBackward, TextEditor::Operation::CursorParagraphForward,
            TextEditor::Operation::SelectToPreviousWordStart, TextEditor::Operation::SelectToNextWordStart,
            TextEditor::Operation::SelectParagraphBackward, TextEditor::Operation::SelectParagraphForward,
            TextEditor::Operation::SelectToVisualLineStart, TextEditor::Operation::SelectToVisualLineEnd,
            TextEditor::Operation::DeleteWordForward, TextEditor::Operation::DeleteWordBackward, TextEditor::Operation::DeleteToLineStart,
            TextEditor::Operation::SelectAll, TextEditor::Operation::Cut, TextEditor::Operation::Copy, TextEditor::Operation::Paste,
            TextEditor::Operation::Cut, TextEditor::Operation::Copy, TextEditor::Operation::Paste,
        };
        // BuildKeyTable pairs this array with the key descriptions by position, so adding,
        // removing or moving an entry here needs the same change in that list.
        static_assert(sizeof(kBoundOperations) / sizeof(kBoundOperations[0]) == 37);
    }

    TextEditor::TextEditor()
    {
        controlID = 0;
        // Measuring and drawing go through style without a null check, so the field starts with a
        // real style object.
        style = GUIStyle::get_none();
        multiline = false;
        isPasswordField = false;
        hasFocus = false;
        scrollOffset = Vector2(0, 0);
        content = New<GUIContent>(System::String::Empty());
        m_Position = Rect(0, 0, 0, 0);
        m_CursorIndex = m_SelectIndex = 0;
        m_RevealCursor = false;
        graphicalCursorPos = graphicalSelectCursorPos = Vector2(0, 0);
        m_DragSelectsWholeUnits = false;
        m_DragAnchorIndex = 0;
        m_DragSnapMode = 0;
        m_WordJustSelected = false;
    }

    // [SECTION] Properties and small helpers
    Ref<System::String> TextEditor::get_text() { return content->get_text(); }

    void TextEditor::set_text(Ref<System::String> value)
    {
        // The text is replaced before clamping so that the new length counts: with the caret at 8
        // and a new text of 5 characters, the caret becomes 5. The fields are written directly, so
        // this does not ask for the caret to be scrolled into view.
        content->set_text(value);
        m_CursorIndex = ClampIndex(m_CursorIndex);
        m_SelectIndex = ClampIndex(m_SelectIndex);
    }

    void TextEditor::set_position(Rect value)
    {
        // An unchanged rectangle must not reach UpdateScroll, which would use up a pending
        // m_RevealCursor.
        if (value.m_XMin == m_Position.m_XMin && value.m_YMin == m_Position.m_YMin && value.m_Width == m_Position.m_Width &&
            value.m_Height == m_Position.m_Height)
            return;
        m_Position = value;
        UpdateScroll();
    }

    void TextEditor::set_cursorIndex(int32_t value)
    {
        const int32_t old = m_CursorIndex;
        m_CursorIndex = ClampIndex(value);
        // The clamped value is compared. In a text of 5 characters with the caret at 5, setting 6
        // leaves 5 and raises nothing.
        if (m_CursorIndex != old)
            m_RevealCursor = true;
    }

    void TextEditor::set_selectIndex(int32_t value) { m_SelectIndex = ClampIndex(value); }

    int32_t TextEditor::Length()
    {
        Ref<System::String> text = content->get_text();
        // A null text counts as length 0, so loops bounded by Length never call At on it.
        return text.Get() != nullptr ? text->get_Length() : 0;
    }
    char16_t TextEditor::At(int32_t i) { return content->get_text()->get_Chars(i); }
    // Length() itself is a valid index: the position after the last character.
    int32_t TextEditor::ClampIndex(int32_t index) { return Max(0, Min(index, Length())); }

    void TextEditor::SetBoth(int32_t index)
    {
        set_cursorIndex(index);
        // Copies the caret after clamping, so both indices agree even when index was out of range.
        m_SelectIndex = m_CursorIndex;
    }

    // Expects a pixel in the coordinates of m_Position with the text unscrolled. Mouse points
    // therefore need scrollOffset added first.
    int32_t TextEditor::IndexAtPixel(Vector2 pixel) { return style->GetCursorStringIndex(m_Position, content, pixel); }

    // Index of the first line break at or after start, or the text length. In "ab\ncd", 0 gives 2,
    // 2 stays 2 and 3 gives 5.
    int32_t TextEditor::LineEndIndex(int32_t start)
    {
        const int32_t length = Length();
        for (int32_t i = Max(start, 0); i < length; ++i)
            if (At(i) == kLineBreak)
                return i;
        return length;
    }

    // The last line break at or before index, -1 when none. A start past the text searches
    // from the last character (the anchor after the last character when dragging back).
    int32_t TextEditor::LastLineBreakAtOrBefore(int32_t index)
    {
        // Callers add 1 to get the start of a line: in "ab\ncd", index 4 finds the break at 2 and
        // the line starts at 3. Without a break, -1 + 1 gives 0.
        for (int32_t i = Min(index, Length() - 1); i >= 0; --i)
            if (At(i) == kLineBreak)
                return i;
        return -1;
    }

    // End of the run of same-class characters around p; direction must be 1 or -1. Forward gives
    // the index after the run, backward its first character: in "foo bar", p = 5 gives 7 and 4.
    int32_t TextEditor::ClassRunEnd(int32_t p, int32_t direction)
    {
        const int32_t length = Length();
        // An index without a character is returned as it came, even if negative. The callers pass
        // the result to setters that clamp.
        if (p < 0 || p >= length)
            return p;
        const int32_t k = CharClass(At(p));
        for (;;)
        {
            p += direction;
            if (p < 0)
                return 0;
            if (p >= length)
                return length;
            if (CharClass(At(p)) != k)
                return direction > 0 ? p : p + 1;
        }
    }

    // Removes start up to but not including end. The indices are not adjusted, so each caller
    // moves them afterwards if the removal lies before the caret.
    void TextEditor::RemoveRange(int32_t start, int32_t end) { content->set_text(get_text()->Remove(start, end - start)); }

    float TextEditor::LineHeight() { return style->get_lineHeight(); }

    // [SECTION] Focus and mouse
    void TextEditor::GainFocus()
    {
        // A multi-line field starts with the caret at 0 and no selection, a single-line field with
        // everything selected.
        if (multiline)
        {
            m_SelectIndex = 0;
            set_cursorIndex(0);
        }
        else
            SelectAll();
        hasFocus = true;
    }

    void TextEditor::LoseFocus()
    {
        hasFocus = false;
        // The view returns to the start of the text; caret and selection keep their values.
        scrollOffset = Vector2(0, 0);
    }

    void TextEditor::CheckFocus()
    {
        // Focus follows the keyboard control ID. At most one branch runs per call, since after
        // LoseFocus the IDs still differ and the second test fails.
        if (hasFocus && controlID != GUIUtility::get_keyboardControl())
            LoseFocus();
        if (!hasFocus && controlID == GUIUtility::get_keyboardControl())
            GainFocus();
    }

    void TextEditor::PlaceCursorAt(Vector2 point)
    {
        // The clicked index goes to m_SelectIndex first, and without shift the caret joins it.
        // With shift the caret stays where it was, so the two span a selection.
        set_selectIndex(IndexAtPixel(Vector2(point.x + scrollOffset.x, point.y + scrollOffset.y)));
        Ref<Event> current = Event::get_current();
        if (current.Get() == nullptr || !current->get_shift())
            set_cursorIndex(m_SelectIndex);
        // Comes last, so if the field gains focus in this call, the indices set by GainFocus
        // replace the clicked ones.
        CheckFocus();
    }

    void TextEditor::DragSelectTo(Vector2 point)
    {
        int32_t h = IndexAtPixel(Vector2(point.x + scrollOffset.x, point.y + scrollOffset.y));
        if (!m_DragSelectsWholeUnits)
        {
            // Plain dragging moves only the caret; m_SelectIndex stays at the spot of the press.
            set_cursorIndex(h);
            return;
        }
        const int32_t length = Length();
        const int32_t anchor = m_DragAnchorIndex;
        // Snap mode 0 extends by runs of one character class, any other value by lines.
        if (m_DragSnapMode == 0)
        {
            if (h >= anchor)
            {
                if (h >= length)
                    h = length - 1;
                set_cursorIndex(ClassRunEnd(h, 1));
                // anchor - 1 is the last character of a unit that ends at the anchor. In "foo bar
                // baz" with "bar" selected and anchor 7, dragging to 9 puts the caret at 11 and
                // the select index at 4, so "bar baz" is selected.
                set_selectIndex(ClassRunEnd(anchor - 1, -1));
            }
            else
            {
                set_cursorIndex(ClassRunEnd(h, -1));
                set_selectIndex(ClassRunEnd(anchor, 1));
            }
            return;
        }
        if (h >= anchor)
        {
            set_cursorIndex(h < length ? LineEndIndex(h) : length);
            // anchor - 2 steps over the break that closes the anchor line. In "ab\ncd\nef" with
            // the line "cd" selected and anchor 6, the search from 4 finds the break at 2 and the
            // selection starts at 3.
            set_selectIndex(LastLineBreakAtOrBefore(Max(anchor - 2, 0)) + 1);
        }
        else
        {
            set_cursorIndex(h == 0 ? 0 : LastLineBreakAtOrBefore(Max(h - 2, 0)) + 1);
            set_selectIndex(LastLineBreakAtOrBefore(anchor));
        }
    }

    void TextEditor::SetDragSelectsWholeUnits(bool on)
    {
        m_DragSelectsWholeUnits = on;
        // The anchor is the caret at this moment, so the word or paragraph has to be selected
        // before this call.
        m_DragAnchorIndex = m_CursorIndex;
    }

    // Selects the run of one character class under the caret, which may also be white space or
    // symbols. In "foo bar" with the caret at 5, the caret moves to 7 and the select index to 4.
    void TextEditor::SelectWordAtCursor()
    {
        m_SelectIndex = m_CursorIndex;
        const int32_t length = Length();
        if (length == 0)
            return;
        // Behind the last character there is no run to examine, so both indices step back onto
        // that character: 7 becomes 6 in "foo bar" and "bar" is still selected.
        if (m_CursorIndex >= length)
            m_CursorIndex = length - 1;
        if (m_SelectIndex >= length)
            m_SelectIndex = length - 1;
        set_cursorIndex(ClassRunEnd(m_CursorIndex, 1));
        set_selectIndex(ClassRunEnd(m_SelectIndex, -1));
        // Lets the next SelectLeft or SelectRight extend the word on the side of the key.
        m_WordJustSelected = true;
    }

    // Widens the current selection to whole lines, the closing break included. In "ab\ncd\nef"
    // with both indices at 4 the result is 3 to 6. On the last line the setter clamps the + 1 back
    // to the text length.
    void TextEditor::SelectParagraphAtCursor()
    {
        if (m_CursorIndex < Length())
            set_cursorIndex(LineEndIndex(m_CursorIndex) + 1);
        // The search begins one before the index, so an index already at a line start stays there.
        if (m_SelectIndex != 0)
            set_selectIndex(LastLineBreakAtOrBefore(m_SelectIndex - 1) + 1);
    }

    // [SECTION] Keys and operations
    void TextEditor::MapKey(Ref<System::String> key, Operation operation)
    {
        // set_Item overwrites, so of two descriptions that give equal events the later one wins.
        Cast<KeyTable>(s_KeyTable)->set_Item(Event::KeyboardEvent(key), (int32_t)operation);
    }

    void TextEditor::BuildKeyTable()
    {
        s_KeyTable = New<KeyTable>();
        Ref<Array<Ref<System::String>>> keys = ApiTexts::TextEditorKeyDescriptions();
        // The list must not be longer than kBoundOperations, which is indexed with the same i.
        for (int32_t i = 0; i < keys->get_Length(); ++i)
            MapKey(keys->at(i), kBoundOperations[i]);
    }

    int32_t TextEditor::KeyTableCount() { return s_KeyTable.Get() != nullptr ? Cast<KeyTable>(s_KeyTable)->get_Count() : 0; }

    // Returns whether the key is bound, not whether the text changed; Perform's own result is
    // dropped here. The table is built on the first key.
    bool TextEditor::HandleKey(Ref<Event> evt)
    {
        if (s_KeyTable.Get() == nullptr)
            BuildKeyTable();
        const int32_t modifiers = evt->get_modifiers();
        // Bit 0x20 is masked out for the lookup, so an event finds the same entry with or without
        // it. The event belongs to the caller, so its modifiers are put back afterwards.
        evt->set_modifiers(modifiers & ~0x20);
        int32_t operation = 0;
        const bool found = Cast<KeyTable>(s_KeyTable)->TryGetValue(evt, operation);
        if (found)
            Perform((Operation)operation);
        evt->set_modifiers(modifiers);
        return found;
    }

    // Returns true only when a delete, cut or paste reports a change; movement, selection and copy
    // give false. Operations that no key is bound to, such as SelectWordLeft, can still be run by
    // calling this directly.
    bool TextEditor::Perform(Operation operation)
    {
        // Raised even if the caret will not move, so a key pressed at the end of the text still
        // scrolls the caret back into view.
        m_RevealCursor = true;
        switch (operation)
        {
        case Operation::CursorLeft: CursorLeft(); break;
        case Operation::CursorRight: CursorRight(); break;
        case Operation::CursorUp: CursorUp(); break;
        case Operation::CursorDown: CursorDown(); break;
        case Operation::CursorLineStart: CursorLineStart(); break;
        case Operation::CursorLineEnd: CursorLineEnd(); break;
        case Operation::CursorTextStart: CursorTextStart(); break;
        case Operation::CursorTextEnd: CursorTextEnd(); break;
        case Operation::CursorVisualLineStart: CursorVisualLineStart(); break;
        case Operation::CursorVisualLineEnd: CursorVisualLineEnd(); break;
        case Operation::CursorWordLeft: CursorWordLeft(); break;
        case Operation::CursorWordRight: CursorWordRight(); break;
        case Operation::CursorParagraphForward: CursorParagraphForward(); break;
        case Operation::CursorParagraphBackward: CursorParagraphBackward(); break;
        case Operation::CursorNextWordStart: CursorNextWordStart(); break;
        case Operation::CursorPreviousWordStart: CursorPreviousWordStart(); break;
        case Operation::SelectLeft: SelectLeft(); break;
        case Operation::SelectRight: SelectRight(); break;
        case Operation::SelectUp: SelectUp(); break;
        case Operation::SelectDown: SelectDown(); break;
        case Operation::SelectToTextStart: SelectToTextStart(); break;
        case Operation::SelectToTextEnd: SelectToTextEnd(); break;
        case Operation::ExtendToVisualLineStart: ExtendToVisualLineStart(); break;
        case Operation::ExtendToVisualLineEnd: ExtendToVisualLineEnd(); break;
        case Operation::SelectToVisualLineStart: SelectToVisualLineStart(); break;
        case Operation::SelectToVisualLineEnd: SelectToVisualLineEnd(); break;
        case Operation::SelectWordLeft: SelectWordLeft(); break;
        case Operation::SelectWordRight: SelectWordRight(); break;
        case Operation::SelectToPreviousWordStart: SelectToPreviousWordStart(); break;
        case Operation::SelectToNextWordStart: SelectToNextWordStart(); break;
        case Operation::SelectParagraphBackward: SelectParagraphBackward(); break;
        case Operation::SelectParagraphForward: SelectParagraphForward(); break;
        case Operation::DeleteForward: return DeleteForward();
        case Operation::DeleteBackward: return DeleteBackward();
        case Operation::DeleteWordBackward: return DeleteWordBackward();
        case Operation::DeleteWordForward: return DeleteWordForward();
        case Operation::DeleteToLineStart: return DeleteToLineStart();
        case Operation::Cut: return Cut();
        case Operation::Copy: Copy(); break;
        case Operation::Paste: return Paste();
        case Operation::SelectAll: SelectAll(); break;
        case Operation::SelectNone: SelectNone(); break;
        default:
            // A value outside the listed operations is logged with its number and changes no text.
            Debug::Log(System::String::Format(ApiTexts::TextEditorUnknownOperation(), Box((int32_t)operation)));
            break;
        }
        return false;
    }

    // One character, collapsing a selection first.
    void TextEditor::CursorLeft()
    {
        if (get_hasSelection())
            SetBoth(Min(m_CursorIndex, m_SelectIndex));
        else
        {
            set_cursorIndex(m_CursorIndex - 1);
            m_SelectIndex = m_CursorIndex;
        }
    }

    void TextEditor::CursorRight()
    {
        if (get_hasSelection())
            SetBoth(Max(m_CursorIndex, m_SelectIndex));
        else
        {
            set_cursorIndex(m_CursorIndex + 1);
            CheckFocus();
            // Set after CheckFocus, so a select-all made by gaining focus is collapsed again.
            m_SelectIndex = m_CursorIndex;
        }
    }

    void TextEditor::SelectNone() { m_SelectIndex = m_CursorIndex; }

    void TextEditor::SelectAll()
    {
        // The caret goes to the start and the select index to the end, so it is the beginning of
        // the text that gets scrolled into view.
        set_cursorIndex(0);
        m_SelectIndex = Length();
    }

    // Vertical movement: one pixel above the caret, or a line and 5 pixels below it.
    void TextEditor::CursorUp()
    {
        if (get_hasSelection())
            SetBoth(Max(m_CursorIndex, m_SelectIndex));
        // Has to follow the collapse, because it computes the pixel position from the current
        // caret index.
        UpdateGraphicalPositions();
        graphicalCursorPos.y -= 1;
        SetBoth(IndexAtPixel(graphicalCursorPos));
    }

    void TextEditor::CursorDown()
    {
        if (get_hasSelection())
            SetBoth(Min(m_CursorIndex, m_SelectIndex));
        UpdateGraphicalPositions();
        // The distance runs from the caret's top edge. With a line height of 16 and the caret at y
        // = 32 the probe lands at 53, inside the next line, which begins at 48.
        graphicalCursorPos.y += LineHeight() + 5;
        SetBoth(IndexAtPixel(graphicalCursorPos));
    }

    void TextEditor::SelectUp()
    {
        UpdateGraphicalPositions();
        graphicalCursorPos.y -= 1;
        // Only the caret moves. The select index stays as the fixed end of the selection, which is
        // what separates this from CursorUp.
        set_cursorIndex(IndexAtPixel(graphicalCursorPos));
    }

    void TextEditor::SelectDown()
    {
        UpdateGraphicalPositions();
        graphicalCursorPos.y += LineHeight() + 5;
        set_cursorIndex(IndexAtPixel(graphicalCursorPos));
    }

    // Lines end at a line break.
    void TextEditor::CursorLineStart()
    {
        const int32_t p = Min(m_CursorIndex, m_SelectIndex);
        // Searching from p - 1 keeps a caret that stands on a line break in the line which that
        // break ends: in "ab\ncd", 2 goes to 0, not 3.
        SetBoth(LastLineBreakAtOrBefore(p - 1) + 1);
    }

    void TextEditor::CursorLineEnd() { SetBoth(LineEndIndex(Max(m_CursorIndex, m_SelectIndex))); }
    void TextEditor::CursorTextStart() { SetBoth(0); }
    void TextEditor::CursorTextEnd() { SetBoth(Length()); }
    void TextEditor::SelectToTextStart() { set_cursorIndex(0); }
    void TextEditor::SelectToTextEnd() { set_cursorIndex(Length()); }

    bool TextEditor::DeleteToLineStart()
    {
        if (get_hasSelection())
            return DeleteSelection();
        const int32_t start = LastLineBreakAtOrBefore(m_CursorIndex - 1) + 1;
        // At the start of a line nothing is removed, so this never joins a line to the one before
        // it.
        if (start == m_CursorIndex)
            return false;
        RemoveRange(start, m_CursorIndex);
        SetBoth(start);
        return true;
    }

    // Paragraphs.
    void TextEditor::CursorParagraphForward()
    {
        set_cursorIndex(Max(m_CursorIndex, m_SelectIndex));
        if (m_CursorIndex < Length())
            SetBoth(LineEndIndex(m_CursorIndex + 1));
    }

    void TextEditor::CursorParagraphBackward()
    {
        set_cursorIndex(Min(m_CursorIndex, m_SelectIndex));
        if (m_CursorIndex > 1)
            SetBoth(LastLineBreakAtOrBefore(m_CursorIndex - 2) + 1);
        else
            SetBoth(0);
    }

    void TextEditor::SelectParagraphForward()
    {
        // Noted before the move, to tell whether the caret crosses the select index. If it does,
        // it stops there: in "ab\ncd" with caret 0 and select index 1, the target 2 is cut back to
        // 1.
        const bool wasBehind = m_CursorIndex < m_SelectIndex;
        if (m_CursorIndex < Length())
        {
            set_cursorIndex(LineEndIndex(m_CursorIndex + 1));
            if (wasBehind && m_CursorIndex > m_SelectIndex)
                set_cursorIndex(m_SelectIndex);
        }
    }

    void TextEditor::SelectParagraphBackward()
    {
        // The mirror case: in "ab\ncd" with caret 5 and select index 4, the target 3 is raised to
        // 4.
        const bool wasAhead = m_CursorIndex > m_SelectIndex;
        if (m_CursorIndex > 1)
        {
            set_cursorIndex(LastLineBreakAtOrBefore(m_CursorIndex - 2) + 1);
            if (wasAhead && m_CursorIndex < m_SelectIndex)
                set_cursorIndex(m_SelectIndex);
        }
        else
            SetBoth(0);
    }

    // Visual lines, as the style lays the text out.
    int32_t TextEditor::VisualLineStart(int32_t p)
    {
        const Vector2 at = style->GetCursorPixelPosition(m_Position, content, p);
        return IndexAtPixel(Vector2(0, at.y));
    }

    int32_t TextEditor::VisualLineEnd(int32_t p)
    {
        const Vector2 at = style->GetCursorPixelPosition(m_Position, content, p);
        // A point 5000 pixels to the right on the same row stands for the end of that row.
        return IndexAtPixel(Vector2(at.x + 5000, at.y));
    }

    void TextEditor::CursorVisualLineStart() { SetBoth(VisualLineStart(Min(m_CursorIndex, m_SelectIndex))); }
    void TextEditor::CursorVisualLineEnd() { SetBoth(VisualLineEnd(Max(m_CursorIndex, m_SelectIndex))); }
    void TextEditor::SelectToVisualLineStart() { set_cursorIndex(VisualLineStart(m_CursorIndex)); }
    void TextEditor::SelectToVisualLineEnd() { set_cursorIndex(VisualLineEnd(m_CursorIndex)); }

    // Keeps the later end of the selection, whichever index holds it. On the single line "hello
    // world" with select index 4 and caret 8, the result is caret 0 and select index 8, whereas
    // SelectToVisualLineStart would leave 0 to 4.
    void TextEditor::ExtendToVisualLineStart()
    {
        if (m_CursorIndex < m_SelectIndex)
            set_cursorIndex(VisualLineStart(m_CursorIndex));
        else
        {
            const int32_t old = m_CursorIndex;
            set_cursorIndex(VisualLineStart(m_SelectIndex));
            set_selectIndex(old);
        }
    }

    // Keeps the earlier end: on "hello world" with caret 4 and select index 8, the caret goes to
    // 11 and the select index to 4.
    void TextEditor::ExtendToVisualLineEnd()
    {
        if (m_SelectIndex < m_CursorIndex)
            set_cursorIndex(VisualLineEnd(m_CursorIndex));
        else
        {
            const int32_t old = m_CursorIndex;
            set_cursorIndex(VisualLineEnd(m_SelectIndex));
            set_selectIndex(old);
        }
    }

    // Word boundaries.
    int32_t TextEditor::NextWordBoundary(int32_t p)
    {
        const int32_t length = Length();
        // First skips whatever is not part of a word, line breaks included, then the word itself,
        // and so stops behind a word. In "foo bar", 0 gives 3 and 3 gives 7.
        while (p < length && !IsWordChar(At(p)))
            ++p;
        while (p < length && IsWordChar(At(p)))
            ++p;
        return Min(p, length);
    }

    int32_t TextEditor::PreviousWordBoundary(int32_t p)
    {
        if (p <= 0)
            return 0;
        // Looks at the character before p, since p itself may be the end of the text. In "foo
        // bar", 7 gives 4, and 4 skips the space and gives 0.
        int32_t i = p - 1;
        while (i > 0 && !IsWordChar(At(i)))
            --i;
        while (i >= 0 && IsWordChar(At(i)))
            --i;
        return i + 1;
    }

    // Start of the next run: skips the run at p, then the white space behind it if that begins
    // with a space. In "foo bar", 0 gives 4; in "foo.bar", 0 gives 3, because a symbol is a run of
    // its own.
    int32_t TextEditor::NextWordStart(int32_t p)
    {
        const int32_t length = Length();
        if (p >= length)
            return length;
        const char16_t c = At(p);
        const int32_t k = CharClass(c);
        if (k != 3)
        {
            while (p < length && CharClass(At(p)) == k)
                ++p;
        }
        else if (c == 9 || c == kLineBreak)
            return p + 1;
        if (p == length)
            return length;
        // Only a space leads on to the next run. In "foo\nbar" the caret stops at 3, in front of
        // the break.
        if (At(p) != ' ')
            return p;
        while (p < length && System::IsWhiteSpace(At(p)))
            ++p;
        return p;
    }

    int32_t TextEditor::PreviousWordStart(int32_t p)
    {
        if (p <= 0)
            return 0;
        int32_t i = p - 1;
        // Only spaces are skipped here. Other white space is a stop of its own: in "foo\nbar", 4
        // gives 3, so DeleteWordBackward removes just the break there.
        while (i > 0 && At(i) == ' ')
            --i;
        const int32_t k = CharClass(At(i));
        if (k == 3)
            return i;
        while (i > 0 && CharClass(At(i - 1)) == k)
            --i;
        return i;
    }

    void TextEditor::CursorWordRight()
    {
        // Starts from the later end of a selection, and SetBoth then drops the selection.
        set_cursorIndex(Max(m_CursorIndex, m_SelectIndex));
        SetBoth(NextWordBoundary(m_CursorIndex));
    }

    void TextEditor::CursorWordLeft()
    {
        set_cursorIndex(Min(m_CursorIndex, m_SelectIndex));
        SetBoth(PreviousWordBoundary(m_CursorIndex));
    }

    void TextEditor::CursorNextWordStart()
    {
        // With a selection the key only collapses it to its later end, through CursorRight.
        if (get_hasSelection())
            CursorRight();
        else
            SetBoth(NextWordStart(m_CursorIndex));
    }

    void TextEditor::CursorPreviousWordStart()
    {
        if (get_hasSelection())
            CursorLeft();
        else
            SetBoth(PreviousWordStart(m_CursorIndex));
    }

    void TextEditor::SelectToNextWordStart() { set_cursorIndex(NextWordStart(m_CursorIndex)); }
    void TextEditor::SelectToPreviousWordStart() { set_cursorIndex(PreviousWordStart(m_CursorIndex)); }

    void TextEditor::SelectWordRight()
    {
        const int32_t anchor = m_SelectIndex, caret = m_CursorIndex;
        // CursorWordRight starts from the larger index, so the selection is collapsed onto the
        // caret for the call and the anchor is put back afterwards.
        m_SelectIndex = caret;
        CursorWordRight();
        m_SelectIndex = anchor;
        // A caret coming from before the anchor stops on it. In "foo bar" with caret 3 and anchor
        // 5, the word end 7 is cut back to 5.
        if (caret < anchor)
            set_cursorIndex(Min(m_CursorIndex, anchor));
    }

    void TextEditor::SelectWordLeft()
    {
        const int32_t anchor = m_SelectIndex, caret = m_CursorIndex;
        m_SelectIndex = caret;
        CursorWordLeft();
        m_SelectIndex = anchor;
        // The mirror case: in "foo bar" with caret 7 and anchor 5, the word start 4 is raised to
        // 5.
        if (caret > anchor)
            set_cursorIndex(Max(m_CursorIndex, anchor));
    }

    void TextEditor::SelectLeft()
    {
        // SelectWordAtCursor leaves the caret at the right end. Swapping the ends first makes the
        // selection grow to the left: 4 to 7 becomes 3 to 7 instead of shrinking to 4 to 6.
        if (m_WordJustSelected && m_SelectIndex < m_CursorIndex)
        {
            const int32_t caret = m_CursorIndex;
            set_cursorIndex(m_SelectIndex);
            m_SelectIndex = caret;
        }
        m_WordJustSelected = false;
        set_cursorIndex(m_CursorIndex - 1);
    }

    void TextEditor::SelectRight()
    {
        if (m_WordJustSelected && m_CursorIndex < m_SelectIndex)
        {
            const int32_t caret = m_CursorIndex;
            set_cursorIndex(m_SelectIndex);
            m_SelectIndex = caret;
        }
        // The swap is offered once; later presses move the caret from wherever it stands.
        m_WordJustSelected = false;
        set_cursorIndex(m_CursorIndex + 1);
    }

    // Deleting: with a selection each deletes the selection instead.
    bool TextEditor::DeleteForward()
    {
        if (get_hasSelection())
            return DeleteSelection();
        if (m_CursorIndex >= Length())
            return false;
        // The caret keeps its index, and the following character moves into its place.
        RemoveRange(m_CursorIndex, m_CursorIndex + 1);
        return true;
    }

    bool TextEditor::DeleteBackward()
    {
        if (get_hasSelection())
            return DeleteSelection();
        if (m_CursorIndex <= 0)
            return false;
        RemoveRange(m_CursorIndex - 1, m_CursorIndex);
        SetBoth(m_CursorIndex - 1);
        return true;
    }

    bool TextEditor::DeleteWordBackward()
    {
        if (get_hasSelection())
            return DeleteSelection();
        // In "foo bar" with the caret at 7 the start is 4, which leaves "foo " with its space.
        const int32_t start = PreviousWordStart(m_CursorIndex);
        if (start == m_CursorIndex)
            return false;
        RemoveRange(start, m_CursorIndex);
        SetBoth(start);
        return true;
    }

    bool TextEditor::DeleteWordForward()
    {
        if (get_hasSelection())
            return DeleteSelection();
        // The white space after the word goes too: in "foo bar" with the caret at 0 the end is 4,
        // which leaves "bar".
        const int32_t end = NextWordStart(m_CursorIndex);
        if (m_CursorIndex >= Length())
            return false;
        RemoveRange(m_CursorIndex, end);
        return true;
    }

    // Clipboard.
    void TextEditor::Copy()
    {
        // Without a selection the clipboard keeps its old content, and text from a password field
        // is never put there.
        if (!get_hasSelection() || isPasswordField)
            return;
        const int32_t lo = Min(m_CursorIndex, m_SelectIndex), hi = Max(m_CursorIndex, m_SelectIndex);
        GUIUtility::set_systemCopyBuffer(get_text()->Substring(lo, hi - lo));
    }

    bool TextEditor::Cut()
    {
        // Refused as a whole in a password field, since Copy would store nothing and the deleted
        // text would be lost.
        if (isPasswordField)
            return false;
        // Copy reads the selected range, so it has to come before the deletion.
        Copy();
        return DeleteSelection();
    }

    bool TextEditor::Paste()
    {
        Ref<System::String> pasted = GUIUtility::get_systemCopyBuffer();
        // An unset clipboard reads like an empty one rather than reaching ReplaceSelection.
        if (pasted.Get() == nullptr || System::String::op_Equality(pasted, ApiTexts::TextEditorEmptyClipboard()))
            return false;
        if (!multiline)
        {
            // The pair is replaced before the single characters, which would otherwise break it up
            // and leave nothing to match. A multi-line field keeps its breaks.
            pasted = pasted->Replace(ApiTexts::TextEditorLineBreakPair(), ApiTexts::TextEditorLineBreakPairReplacement());
            pasted = pasted->Replace(kLineBreak, ' ')->Replace((char16_t)13, ' ');
        }
        ReplaceSelection(pasted);
        return true;
    }

    // [SECTION] Editing
    void TextEditor::ReplaceSelection(Ref<System::String> replacement)
    {
        // Tested before anything is deleted, so a null argument leaves text and selection as they
        // were.
        if (replacement.Get() == nullptr)
            Throw(New<System::ArgumentNullException>(QUORAX_STR("replacement")));
        // Leaves both indices at the lower end, where the new text goes in. Replacing "bar" in
        // "foo bar" with "x" deletes back to caret 4, inserts there and ends with the caret at 5.
        DeleteSelection();
        content->set_text(get_text()->Insert(m_CursorIndex, replacement));
        const int32_t end = m_CursorIndex + replacement->get_Length();
        // Must follow set_text: against the shorter old text the setter could clamp the new end.
        set_cursorIndex(end);
        m_SelectIndex = m_CursorIndex;
    }

    void TextEditor::InsertChar(char16_t c) { ReplaceSelection(Ref<System::String>(QuoraxStringNewUTF16(&c, 1))); }

    bool TextEditor::DeleteSelection()
    {
        if (m_CursorIndex == m_SelectIndex)
            return false;
        const int32_t lo = Min(m_CursorIndex, m_SelectIndex), hi = Max(m_CursorIndex, m_SelectIndex);
        RemoveRange(lo, hi);
        // Both indices end at the lower bound. Only when that was the select index does the caret
        // have to move.
        if (m_CursorIndex < m_SelectIndex)
            m_SelectIndex = m_CursorIndex;
        else
            set_cursorIndex(m_SelectIndex);
        return true;
    }

    // [SECTION] Scrolling and drawing
    void TextEditor::UpdateScroll()
    {
        // Measured from a corner at (0, 0), so graphicalCursorPos is relative to the field here
        // and can be compared with scrollOffset.
        const Rect field(0, 0, m_Position.m_Width, m_Position.m_Height);
        graphicalCursorPos = style->GetCursorPixelPosition(field, content, m_CursorIndex);
        Ref<RectOffset> padding = style->get_padding();
        const Rect inner = padding->Remove(m_Position);
        const float padLeft = (float)padding->get_left(), padTop = (float)padding->get_top(), padBottom = (float)padding->get_bottom();
        const float contentWidth = style->CalcSize(content).x;
        const float contentHeight = style->CalcHeight(content, m_Position.m_Width);
        const float lineHeight = LineHeight();

        // Text narrower than the field is never scrolled sideways.
        if (contentWidth < m_Position.m_Width)
            scrollOffset.x = 0;
        else if (m_RevealCursor)
        {
            // With an inner width of 100, no scroll and the caret at x = 130, the offset becomes
            // 30. If the caret then returns to x = 10 with a left padding of 4, the next test sets
            // it to 6.
            if (graphicalCursorPos.x + 1 > inner.m_Width + scrollOffset.x)
                scrollOffset.x = graphicalCursorPos.x - inner.m_Width;
            if (graphicalCursorPos.x < scrollOffset.x + padLeft)
                scrollOffset.x = graphicalCursorPos.x - padLeft;
        }

        if (contentHeight < inner.m_Height)
            scrollOffset.y = 0;
        else
        {
            if (m_RevealCursor)
            {
                // With an inner height of 50, top padding 3, line height 15 and the caret at y =
                // 63, the bottom edge 78 exceeds 53 and the offset becomes 25.
                if (graphicalCursorPos.y + lineHeight > inner.m_Height + scrollOffset.y + padTop)
                    scrollOffset.y = graphicalCursorPos.y - inner.m_Height - padTop + lineHeight;
                if (graphicalCursorPos.y < scrollOffset.y + padTop)
                    scrollOffset.y = graphicalCursorPos.y - padTop;
            }
            // Pulls the view back after the text has become shorter. With content height 100,
            // inner height 50, offset 60 and paddings of 3 each, only 40 would remain, so the
            // offset becomes 44.
            if (scrollOffset.y > 0 && contentHeight - scrollOffset.y < inner.m_Height)
                scrollOffset.y = contentHeight - inner.m_Height - padTop - padBottom;
        }
        // The pull-back can go below zero: a content height of 52 in the same field gives -4.
        if (scrollOffset.y < 0)
            scrollOffset.y = 0;
        // Used up here, so later calls do not drag the view back to the caret until something
        // raises the flag again.
        m_RevealCursor = false;
    }

    void TextEditor::UpdateScrollForEvent(Ref<Event> evt)
    {
        const EventType type = evt->get_type();
        // Scrolling is left alone while the field is being laid out or painted.
        if (type != EventType::Repaint && type != EventType::Layout)
            UpdateScroll();
    }

    // Draws text, which may differ from the field's own. Content and style are changed only for
    // the duration of the call, and the field's text is put back at the end.
    void TextEditor::DrawWithCursor(Ref<System::String> text)
    {
        Ref<System::String> kept = content->get_text();
        Ref<System::String> composition = Input::get_compositionString();
        const bool composing = composition.Get() != nullptr && composition->get_Length() > 0;
        int32_t caret = m_CursorIndex;
        if (composing)
        {
            // Text still being composed is shown in place but not stored. In "foo" with both
            // indices at 1 and the composition "xy", "fxyoo" is drawn with the caret at 3.
            content->set_text(System::String::Concat(text->Substring(0, m_CursorIndex), composition, text->Substring(m_SelectIndex)));
            caret = m_CursorIndex + composition->get_Length();
        }
        else
            content->set_text(text);

        graphicalCursorPos = style->GetCursorPixelPosition(Rect(0, 0, m_Position.m_Width, m_Position.m_Height), content, caret);
        const Vector2 keptOffset = style->get_contentOffset();
        // Scrolling is done by shifting the style's content offset against scrollOffset. The style
        // may serve other controls, so the old offset is restored below.
        style->set_contentOffset(Vector2(keptOffset.x - scrollOffset.x, keptOffset.y - scrollOffset.y));
        style->set_Internal_clipOffset(scrollOffset);
        // graphicalCursorPos is relative to the field, so the field's corner is added and the
        // scroll taken off. The line height puts the point at the lower edge of the caret's line.
        Input::set_compositionCursorPos(Vector2(graphicalCursorPos.x + m_Position.m_XMin - scrollOffset.x,
                                                graphicalCursorPos.y + m_Position.m_YMin + LineHeight() - scrollOffset.y));
        if (composing)
            style->DrawWithTextSelection(m_Position, content, controlID, m_CursorIndex, m_CursorIndex + composition->get_Length(), true);
        else
            style->DrawWithTextSelection(m_Position, content, controlID, m_CursorIndex, m_SelectIndex);
        style->set_contentOffset(keptOffset);
        style->set_Internal_clipOffset(Vector2(0, 0));
        content->set_text(kept);
    }

    // Measures with m_Position itself, the rectangle IndexAtPixel uses, so the results can be
    // passed straight back to it. UpdateScroll and DrawWithCursor store field-relative values in
    // graphicalCursorPos, so vertical movement has to call this first.
    void TextEditor::UpdateGraphicalPositions()
    {
        graphicalCursorPos = style->GetCursorPixelPosition(m_Position, content, m_CursorIndex);
        graphicalSelectCursorPos = style->GetCursorPixelPosition(m_Position, content, m_SelectIndex);
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::TextEditor::Operation, MorvaEngine::kImage);

// The single movement methods are not registered here; registered callers reach them through
// Perform, and GainFocus and LoseFocus through CheckFocus.
QUORAX_REGISTER(MorvaEngine::TextEditor, MorvaEngine::kImage)
{
    QUORAX_FIELD(keyboardOnScreen);
    QUORAX_FIELD(controlID);
    QUORAX_FIELD(style);
    QUORAX_FIELD(multiline);
    QUORAX_FIELD(isPasswordField);
    QUORAX_FIELD(hasFocus);
    QUORAX_FIELD(scrollOffset);
    QUORAX_FIELD(content);
    QUORAX_FIELD(m_Position, QUORAX_PRIVATE);
    QUORAX_FIELD(m_CursorIndex, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SelectIndex, QUORAX_PRIVATE);
    QUORAX_FIELD(m_RevealCursor, QUORAX_PRIVATE);
    QUORAX_FIELD(graphicalCursorPos);
    QUORAX_FIELD(graphicalSelectCursorPos);
    QUORAX_FIELD(m_DragSelectsWholeUnits, QUORAX_PRIVATE);
    QUORAX_FIELD(m_DragAnchorIndex, QUORAX_PRIVATE);
    QUORAX_FIELD(m_DragSnapMode, QUORAX_PRIVATE);
    QUORAX_FIELD(m_WordJustSelected, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(set_text);
    QUORAX_METHOD(set_position);
    QUORAX_METHOD(get_cursorIndex);
    QUORAX_METHOD(set_cursorIndex);
    QUORAX_METHOD(get_selectIndex);
    QUORAX_METHOD(set_selectIndex);
    QUORAX_METHOD(get_hasSelection);
    QUORAX_METHOD(CheckFocus);
    QUORAX_METHOD(HandleKey);
    QUORAX_METHOD(Perform);
    QUORAX_METHOD(InsertChar);
    QUORAX_METHOD(ReplaceSelection);
    QUORAX_METHOD(DeleteSelection);
    QUORAX_METHOD(SelectWordAtCursor);
    QUORAX_METHOD(SelectParagraphAtCursor);
    QUORAX_METHOD(PlaceCursorAt);
    QUORAX_METHOD(DragSelectTo);
    QUORAX_METHOD(UpdateScroll);
    QUORAX_METHOD(UpdateScrollForEvent);
    QUORAX_METHOD(DrawWithCursor);
    QUORAX_METHOD(UpdateGraphicalPositions);
}

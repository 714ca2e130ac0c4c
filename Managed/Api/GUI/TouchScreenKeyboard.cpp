#include "Managed/Api/GUI/TouchScreenKeyboard.h"

#include <stddef.h>

#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Input/Input.h"
#include "Managed/Api/GUI/Event.h"
#include "Managed/Api/GUI/GUI.h"
#include "Managed/Api/GUI/GUIStyle.h"
#include "Managed/Api/GUI/GUIUtility.h"
#include "Platform/ClassLibrary/Char.h"

namespace MorvaEngine
{
    // [SECTION] TouchScreenKeyboard
    TouchScreenKeyboard::TouchScreenKeyboard(Ref<System::String> text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure,
                                             bool alert, Ref<System::String> textPlaceholder)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(TouchScreenKeyboard, m_Ptr) == 16, "the keyboard travels as its pointer");
#pragma GCC diagnostic pop
        TouchScreenKeyboard_InternalConstructorHelperArguments arguments;
        arguments.keyboardType = (uint32_t)keyboardType;
        arguments.autocorrection = autocorrection ? 1u : 0u;
        arguments.multiline = multiline ? 1u : 0u;
        arguments.secure = secure ? 1u : 0u;
        arguments.alert = alert ? 1u : 0u;
        QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper("
                     "MorvaEngine.TouchScreenKeyboard_InternalConstructorHelperArguments&,System.String,System.String)",
                     void (*)(QuoraxObject*, TouchScreenKeyboard_InternalConstructorHelperArguments*, QuoraxObject*, QuoraxObject*))(
            this, &arguments, text.GetObject(), textPlaceholder.GetObject());
    }

    bool TouchScreenKeyboard::get_isSupported()
    {
        switch ((int32_t)Application::get_platform())
        {
        case 8: case 11: case 23: case 26: case 30: case 31: case 32:
            return true;
        default:
            return false;
        }
    }

    Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, int32_t keyboardType, bool autocorrection, bool multiline,
                                                       bool secure, bool alert, Ref<System::String> textPlaceholder)
    {
        return New<TouchScreenKeyboard>(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
    }
    Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, int32_t keyboardType, bool autocorrection, bool multiline,
                                                       bool secure)
    {
        return Open(text, keyboardType, autocorrection, multiline, secure, false, System::String::Empty());
    }
    Ref<TouchScreenKeyboard> TouchScreenKeyboard::Open(Ref<System::String> text, int32_t keyboardType, bool autocorrection, bool multiline)
    {
        return Open(text, keyboardType, autocorrection, multiline, false, false, System::String::Empty());
    }

    void TouchScreenKeyboard::Destroy() { QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::Destroy()", void (*)(QuoraxObject*))(this); }

    void TouchScreenKeyboard::Finalize()
    {
        try
        {
            Destroy();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            System::Object::Finalize();
            throw;
        }
        System::Object::Finalize();
    }

    Ref<System::String> TouchScreenKeyboard::get_text()
    {
        return Ref<System::String>(QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::get_text()", QuoraxString* (*)(QuoraxObject*))(this));
    }
    void TouchScreenKeyboard::set_text(Ref<System::String> value)
    {
        QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::set_text(System.String)", void (*)(QuoraxObject*, QuoraxObject*))(this, value.GetObject());
    }
    void TouchScreenKeyboard::set_hideInput(bool value)
    {
        QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)", void (*)(bool))(value);
    }
    bool TouchScreenKeyboard::get_active() { return QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::get_active()", bool (*)(QuoraxObject*))(this); }
    void TouchScreenKeyboard::set_active(bool value)
    {
        QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::set_active(System.Boolean)", void (*)(QuoraxObject*, bool))(this, value);
    }
    bool TouchScreenKeyboard::get_done() { return QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::get_done()", bool (*)(QuoraxObject*))(this); }
    bool TouchScreenKeyboard::get_wasCanceled()
    {
        return QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::get_wasCanceled()", bool (*)(QuoraxObject*))(this);
    }
    bool TouchScreenKeyboard::get_canGetSelection()
    {
        // Static on the engine side: it asks the shell's one keyboard.
        return QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::get_canGetSelection()", bool (*)())();
    }
    void TouchScreenKeyboard::GetSelection(int32_t* start, int32_t* length)
    {
        QUORAX_ICALL("MorvaEngine.TouchScreenKeyboard::GetSelectionInternal(System.Int32&,System.Int32&)",
                     void (*)(int32_t*, int32_t*))(start, length);
    }

    // [SECTION] TextEditState
    namespace
    {
        bool IsWordChar(char16_t c) { return System::IsLetterOrDigit(c) || c == '_'; }
        int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
        int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    }

    TextEditState::TextEditState()
    {
        m_Content = New<GUIContent>();
        controlId = 0;
        multiline = false;
        hasFocus = false;
        m_Position = Rect(0, 0, 0, 0);
        m_CursorIndex = m_SelectIndex = 0;
        m_ScrollOffset = Vector2(0, 0);
        m_WholeWordDrag = false;
        m_SnapMode = 0;
        m_UndoCursorIndex = m_UndoSelectIndex = 0;
    }

    Ref<System::String> TextEditState::get_text() { return m_Content->get_text(); }

    int32_t TextEditState::TextLength()
    {
        Ref<System::String> text = m_Content->get_text();
        return text.Get() != nullptr ? text->get_Length() : 0;
    }

    void TextEditState::set_text(Ref<System::String> value)
    {
        m_Content->set_text(value.Get() != nullptr ? value : System::String::Empty());
        const int32_t length = TextLength();
        m_CursorIndex = Min(m_CursorIndex, length);
        m_SelectIndex = Min(m_SelectIndex, length);
    }

    void TextEditState::SetCursorAndSelection(int32_t cursor, int32_t select)
    {
        const int32_t length = TextLength();
        m_CursorIndex = Max(0, Min(cursor, length));
        m_SelectIndex = Max(0, Min(select, length));
    }

    void TextEditState::set_position(Rect value)
    {
        if (value.m_XMin == m_Position.m_XMin && value.m_YMin == m_Position.m_YMin && value.m_Width == m_Position.m_Width &&
            value.m_Height == m_Position.m_Height)
            return;
        m_Position = value;
        m_ScrollOffset = Vector2(0, 0);
    }

    void TextEditState::SaveUndoPoint()
    {
        m_UndoText = get_text();
        m_UndoCursorIndex = m_CursorIndex;
        m_UndoSelectIndex = m_SelectIndex;
    }

    void TextEditState::CheckFocusChange()
    {
        const int32_t keyboardControl = GUIUtility::get_keyboardControl();
        if (hasFocus)
        {
            if (keyboardControl != controlId)
            {
                hasFocus = false;
                m_ScrollOffset = Vector2(0, 0);
            }
            return;
        }
        if (keyboardControl != controlId)
            return;
        hasFocus = true;
        if (multiline)
            m_CursorIndex = m_SelectIndex = 0;
        else
        {
            m_SelectIndex = 0;
            m_CursorIndex = TextLength();
        }
    }

    bool TextEditState::ApplyKeyAction(Ref<Event>) { return false; }

    void TextEditState::ReplaceSelectedText(Ref<System::String> replacement)
    {
        Ref<System::String> text = get_text();
        if (text.Get() == nullptr)
            text = System::String::Empty();
        const int32_t start = Min(m_CursorIndex, m_SelectIndex), end = Max(m_CursorIndex, m_SelectIndex);
        Ref<System::String> inserted = replacement.Get() != nullptr ? replacement : System::String::Empty();
        m_Content->set_text(System::String::Concat(text->Substring(0, start), inserted, text->Substring(end)));
        m_CursorIndex = m_SelectIndex = start + inserted->get_Length();
    }

    void TextEditState::InsertCharacter(char16_t c)
    {
        ReplaceSelectedText(Ref<System::String>(QuoraxStringNewUTF16(&c, 1)));
    }

    int32_t TextEditState::IndexAt(Vector2 point)
    {
        return style->GetCursorStringIndex(m_Position, m_Content, Vector2(point.x + m_ScrollOffset.x, point.y + m_ScrollOffset.y));
    }

    void TextEditState::PlaceCursorAt(Vector2 point)
    {
        m_CursorIndex = IndexAt(point);
        Ref<Event> current = Event::get_current();
        if (current.Get() == nullptr || !current->get_shift())
            m_SelectIndex = m_CursorIndex;
    }

    void TextEditState::ExtendSelectionTo(Vector2 point)
    {
        int32_t index = IndexAt(point);
        if (m_WholeWordDrag)
        {
            Ref<System::String> text = get_text();
            const int32_t length = TextLength();
            const bool forward = index >= m_SelectIndex;
            if (m_SnapMode == 1)
            {
                if (forward)
                    while (index < length && text->get_Chars(index) != '\n')
                        ++index;
                else
                    while (index > 0 && text->get_Chars(index - 1) != '\n')
                        --index;
            }
            else if (forward)
                while (index < length && IsWordChar(text->get_Chars(index)))
                    ++index;
            else
                while (index > 0 && IsWordChar(text->get_Chars(index - 1)))
                    --index;
        }
        m_CursorIndex = index;
    }

    void TextEditState::SelectWordAtCursor()
    {
        Ref<System::String> text = get_text();
        const int32_t length = TextLength();
        int32_t start = Min(m_CursorIndex, length), end = start;
        while (start > 0 && IsWordChar(text->get_Chars(start - 1)))
            --start;
        while (end < length && IsWordChar(text->get_Chars(end)))
            ++end;
        m_SelectIndex = start;
        m_CursorIndex = end;
    }

    void TextEditState::SelectLineAtCursor()
    {
        Ref<System::String> text = get_text();
        const int32_t length = TextLength();
        int32_t start = Min(m_CursorIndex, length), end = start;
        while (start > 0 && text->get_Chars(start - 1) != '\n')
            --start;
        while (end < length && text->get_Chars(end) != '\n')
            ++end;
        m_SelectIndex = start;
        m_CursorIndex = end;
    }

    void TextEditState::RefreshScrollOffset(Ref<Event> evt)
    {
        const EventType type = evt->get_type();
        if (type == EventType::Repaint || type == EventType::Layout || style.Get() == nullptr)
            return;
        Ref<RectOffset> padding = style->get_padding();
        const float inner = m_Position.m_Width - (float)padding->get_horizontal();
        const float x = style->GetCursorPixelPosition(Rect(0, 0, m_Position.m_Width, m_Position.m_Height), m_Content, m_CursorIndex).x -
                        (float)padding->get_left();
        if (x - m_ScrollOffset.x > inner)
            m_ScrollOffset.x = x - inner;
        else if (x < m_ScrollOffset.x)
            m_ScrollOffset.x = x;
        if (m_ScrollOffset.x < 0)
            m_ScrollOffset.x = 0;
    }

    void TextEditState::DrawWithCursor(Ref<System::String> text)
    {
        Ref<System::String> composition = Input::get_compositionString();
        const bool composing = composition.Get() != nullptr && composition->get_Length() > 0;
        Ref<System::String> shown = text.Get() != nullptr ? text : System::String::Empty();
        int32_t first = Min(m_CursorIndex, m_SelectIndex), last = Max(m_CursorIndex, m_SelectIndex);
        if (composing)
        {
            const int32_t at = Min(m_CursorIndex, shown->get_Length());
            shown = System::String::Concat(shown->Substring(0, at), composition, shown->Substring(at));
            first = at;
            last = at + composition->get_Length();
        }
        Ref<GUIContent> content = New<GUIContent>(shown);
        style->DrawWithTextSelection(m_Position, content, controlId, first, last, composing);
    }
}

QUORAX_REGISTER(MorvaEngine::TouchScreenKeyboard_InternalConstructorHelperArguments, MorvaEngine::kImage)
{
    QUORAX_FIELD(keyboardType);
    QUORAX_FIELD(autocorrection);
    QUORAX_FIELD(multiline);
    QUORAX_FIELD(secure);
    QUORAX_FIELD(alert);
}

QUORAX_REGISTER(MorvaEngine::TouchScreenKeyboard, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR(quorax::Ref<System::String>, int32_t, bool, bool, bool, bool, quorax::Ref<System::String>);
    QUORAX_METHOD(get_isSupported);
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(set_text);
    QUORAX_METHOD(set_hideInput);
    QUORAX_METHOD(get_active);
    QUORAX_METHOD(set_active);
    QUORAX_METHOD(get_done);
    QUORAX_METHOD(get_wasCanceled);
    QUORAX_METHOD(get_canGetSelection);
}

QUORAX_REGISTER(MorvaEngine::TextEditState, MorvaEngine::kImage)
{
    QUORAX_FIELD(keyboard);
    QUORAX_FIELD(controlId);
    QUORAX_FIELD(style);
    QUORAX_FIELD(multiline);
    QUORAX_FIELD(hasFocus);
    QUORAX_FIELD(m_Content, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Position, QUORAX_PRIVATE);
    QUORAX_FIELD(m_CursorIndex, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SelectIndex, QUORAX_PRIVATE);
    QUORAX_FIELD(m_ScrollOffset, QUORAX_PRIVATE);
    QUORAX_FIELD(m_WholeWordDrag, QUORAX_PRIVATE);
    QUORAX_FIELD(m_SnapMode, QUORAX_PRIVATE);
    QUORAX_FIELD(m_UndoText, QUORAX_PRIVATE);
    QUORAX_FIELD(m_UndoCursorIndex, QUORAX_PRIVATE);
    QUORAX_FIELD(m_UndoSelectIndex, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_text);
    QUORAX_METHOD(set_text);
    QUORAX_METHOD(CheckFocusChange);
    QUORAX_METHOD(ApplyKeyAction);
    QUORAX_METHOD(InsertCharacter);
    QUORAX_METHOD(ReplaceSelectedText);
    QUORAX_METHOD(SelectWordAtCursor);
    QUORAX_METHOD(SelectLineAtCursor);
}

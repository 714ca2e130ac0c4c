#pragma once
// [SECTION] MorvaEngine.TouchScreenKeyboard (the platform's on-screen keyboard: its text,
// visibility, completion and selection, all native) and MorvaEngine.TextEditState (the
// editing state a text field keeps between events: its text, cursor and selection, focus
// and keyboard). The editing state here places the cursor, selects words and lines and
// inserts and replaces text; it knows no key actions yet (ApplyKeyAction answers false).

#include "Managed/Api/Math/Geometry.h"

namespace MorvaEngine
{
    class GUIContent;
    class GUIStyle;
    class Event;

    struct TouchScreenKeyboard_InternalConstructorHelperArguments
    {
        QUORAX_STRUCT(TouchScreenKeyboard_InternalConstructorHelperArguments, "MorvaEngine",
                      "TouchScreenKeyboard_InternalConstructorHelperArguments")
        uint32_t keyboardType;
        uint32_t autocorrection;
        uint32_t multiline;
        uint32_t secure;
        uint32_t alert;
    };

    class TouchScreenKeyboard final : public System::Object
    {
        QUORAX_CLASS(TouchScreenKeyboard, "MorvaEngine", "TouchScreenKeyboard", System::Object)

    public:
        TouchScreenKeyboard(Ref<System::String> text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                            Ref<System::String> textPlaceholder);
        // True on the platforms with an on-screen keyboard (this player among them).
        static bool get_isSupported();
        static Ref<TouchScreenKeyboard> Open(Ref<System::String> text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure,
                                             bool alert, Ref<System::String> textPlaceholder);
        static Ref<TouchScreenKeyboard> Open(Ref<System::String> text, int32_t keyboardType, bool autocorrection, bool multiline, bool secure);
        static Ref<TouchScreenKeyboard> Open(Ref<System::String> text, int32_t keyboardType, bool autocorrection, bool multiline);

        Ref<System::String> get_text();
        void set_text(Ref<System::String> value);
        static void set_hideInput(bool value);
        bool get_active();
        void set_active(bool value);
        bool get_done();
        bool get_wasCanceled();
        bool get_canGetSelection();
        // (start, length) of the selection.
        void GetSelection(int32_t* start, int32_t* length);
        void* GetNativePtr() const { return m_Ptr; }

    protected:
        void Finalize() override;  // Destroy, then the base finaliser (also when it raises)

    private:
        void Destroy();
        void* m_Ptr;  // 16: the native keyboard, zero when there is none
    };

    class TextEditState final : public System::Object
    {
        QUORAX_CLASS(TextEditState, "MorvaEngine", "TextEditState", System::Object)

    public:
        TextEditState();

        Ref<System::String> get_text();
        // Keeps cursor and selection within the new text.
        void set_text(Ref<System::String> value);
        void set_position(Rect value);
        Rect get_position() const { return m_Position; }
        int32_t get_cursorIndex() const { return m_CursorIndex; }
        int32_t get_selectIndex() const { return m_SelectIndex; }
        void SetCursorAndSelection(int32_t cursor, int32_t select);
        Vector2 get_scrollOffset() const { return m_ScrollOffset; }

        void SaveUndoPoint();
        // Takes or loses focus as the keyboard control moves to or away from controlId.
        void CheckFocusChange();
        // No key actions are known yet: always false.
        bool ApplyKeyAction(Ref<Event> evt);
        void InsertCharacter(char16_t c);
        void ReplaceSelectedText(Ref<System::String> replacement);
        // Cursor to the character under point; the selection follows unless shift is held.
        void PlaceCursorAt(Vector2 point);
        // Drag selection, snapped to words or lines while whole-word drag is on.
        void ExtendSelectionTo(Vector2 point);
        void SetWholeWordDrag(bool value) { m_WholeWordDrag = value; }
        void SetSnapMode(int32_t mode) { m_SnapMode = mode; }  // 0 words, 1 lines
        void SelectWordAtCursor();
        void SelectLineAtCursor();
        // Outside repaint and layout: keeps the cursor inside the field.
        void RefreshScrollOffset(Ref<Event> evt);
        // The field with cursor and selection (and the composition string at the cursor).
        void DrawWithCursor(Ref<System::String> text);

        Ref<TouchScreenKeyboard> keyboard;
        int32_t controlId;
        Ref<GUIStyle> style;
        bool multiline;
        bool hasFocus;

    private:
        int32_t IndexAt(Vector2 point);
        int32_t TextLength();

        Ref<GUIContent> m_Content;
        Rect m_Position;
        int32_t m_CursorIndex, m_SelectIndex;
        Vector2 m_ScrollOffset;
        bool m_WholeWordDrag;
        int32_t m_SnapMode;
        Ref<System::String> m_UndoText;
        int32_t m_UndoCursorIndex, m_UndoSelectIndex;
    };
}

#pragma once
// [SECTION] MorvaEngine.TextEditor: the editing state behind one immediate-mode text field
// (the text field fetches it as its control's state object and feeds it every GUI event).
//   - Text lives in `content`; cursorIndex is the caret, selectIndex the other end of the
//     selection. Every operation leaves both within [0, text length].
//   - Key events go through one key table shared by all editors, built on the first key
//     event (HandleKey); each bound key runs one Operation, each also a public method.
//   - Only the style's measuring and drawing, the keyboard-control query, the clipboard and
//     the input method's composition state reach the engine.
//
// Index: fields | focus and mouse | keys and operations | editing | scrolling and drawing.

#include "Managed/Api/Math/Geometry.h"

namespace MorvaEngine
{
    class Event;
    class GUIContent;
    class GUIStyle;
    class TouchScreenKeyboard;

    class TextEditor final : public System::Object
    {
        QUORAX_CLASS(TextEditor, "MorvaEngine", "TextEditor", System::Object)

    public:
        enum class Operation : int32_t
        {
            CursorLeft = 0, CursorRight = 1, CursorUp = 2, CursorDown = 3, CursorLineStart = 4, CursorLineEnd = 5,
            CursorTextStart = 6, CursorTextEnd = 7, CursorVisualLineStart = 10, CursorVisualLineEnd = 11, CursorWordLeft = 12,
            CursorWordRight = 13, CursorParagraphForward = 14, CursorParagraphBackward = 15, CursorNextWordStart = 16,
            CursorPreviousWordStart = 17, SelectLeft = 18, SelectRight = 19, SelectUp = 20, SelectDown = 21, SelectToTextStart = 22,
            SelectToTextEnd = 23, ExtendToVisualLineStart = 26, ExtendToVisualLineEnd = 27, SelectToVisualLineStart = 28,
            SelectToVisualLineEnd = 29, SelectWordLeft = 30, SelectWordRight = 31, SelectToPreviousWordStart = 32,
            SelectToNextWordStart = 33, SelectParagraphBackward = 34, SelectParagraphForward = 35, DeleteForward = 36,
            DeleteBackward = 37, DeleteWordBackward = 38, DeleteWordForward = 39, DeleteToLineStart = 40, Cut = 41, Copy = 42,
            Paste = 43, SelectAll = 44, SelectNone = 45,
        };
        friend QUORAX_ENUM(Operation, "MorvaEngine", "Operation")

        TextEditor();

        // [SECTION] Properties
        Ref<System::String> get_text();
        void set_text(Ref<System::String> value);  // clamps both indices
        Rect get_position() const { return m_Position; }
        void set_position(Rect value);  // a changed rectangle runs UpdateScroll
        int32_t get_cursorIndex() const { return m_CursorIndex; }
        void set_cursorIndex(int32_t value);  // clamped; a change sets revealCursor
        int32_t get_selectIndex() const { return m_SelectIndex; }
        void set_selectIndex(int32_t value);  // clamped
        bool get_hasSelection() const { return m_CursorIndex != m_SelectIndex; }
        bool get_revealCursor() const { return m_RevealCursor; }
        Vector2 get_graphicalCursorPos() const { return graphicalCursorPos; }

        // [SECTION] Focus and mouse
        void GainFocus();  // multi-line: caret and anchor to 0; single-line: SelectAll
        void LoseFocus();
        void CheckFocus();  // follows the GUI's keyboard control
        // Anchor to the character under point; the caret follows unless shift is held.
        void PlaceCursorAt(Vector2 point);
        void DragSelectTo(Vector2 point);  // by whole words or paragraphs while set so
        void SetDragSelectsWholeUnits(bool on);
        void SetDragSnapMode(uint8_t mode) { m_DragSnapMode = mode; }  // 0 words, 1 paragraphs
        void SelectWordAtCursor();
        void SelectParagraphAtCursor();

        // [SECTION] Keys and operations
        // Runs the key table's operation for the event (caps lock ignored); false for a key
        // without one.
        bool HandleKey(Ref<Event> evt);
        // The text-changing operations answer whether the text changed, the others false.
        bool Perform(Operation operation);
        static void BuildKeyTable();
        // Binds a key description to an operation; a later binding of one key replaces it.
        static void MapKey(Ref<System::String> key, Operation operation);
        static int32_t KeyTableCount();

        void CursorLeft();
        void CursorRight();
        void CursorUp();
        void CursorDown();
        void CursorLineStart();
        void CursorLineEnd();
        void CursorTextStart();
        void CursorTextEnd();
        void CursorVisualLineStart();
        void CursorVisualLineEnd();
        void CursorWordLeft();
        void CursorWordRight();
        void CursorParagraphForward();
        void CursorParagraphBackward();
        void CursorNextWordStart();
        void CursorPreviousWordStart();
        void SelectLeft();
        void SelectRight();
        void SelectUp();
        void SelectDown();
        void SelectToTextStart();
        void SelectToTextEnd();
        void ExtendToVisualLineStart();
        void ExtendToVisualLineEnd();
        void SelectToVisualLineStart();
        void SelectToVisualLineEnd();
        void SelectWordLeft();
        void SelectWordRight();
        void SelectToPreviousWordStart();
        void SelectToNextWordStart();
        void SelectParagraphBackward();
        void SelectParagraphForward();
        bool DeleteForward();
        bool DeleteBackward();
        bool DeleteWordBackward();
        bool DeleteWordForward();
        bool DeleteToLineStart();
        bool Cut();
        void Copy();
        bool Paste();
        void SelectAll();
        void SelectNone();

        // [SECTION] Editing
        void ReplaceSelection(Ref<System::String> replacement);  // ArgumentException for null
        void InsertChar(char16_t c);
        bool DeleteSelection();
        // Word boundaries of the present text (see the algorithms in TextEditor.cpp).
        int32_t NextWordBoundary(int32_t p);
        int32_t PreviousWordBoundary(int32_t p);
        int32_t NextWordStart(int32_t p);
        int32_t PreviousWordStart(int32_t p);

        // [SECTION] Scrolling and drawing
        void UpdateScroll();
        void UpdateScrollForEvent(Ref<Event> evt);  // not on repaint or layout
        void DrawWithCursor(Ref<System::String> text);
        void UpdateGraphicalPositions();

    private:
        int32_t Length();
        char16_t At(int32_t i);
        int32_t ClampIndex(int32_t index);
        int32_t IndexAtPixel(Vector2 pixel);  // inside position, no scrolling
        int32_t LineEndIndex(int32_t start);
        int32_t LastLineBreakAtOrBefore(int32_t index);
        int32_t ClassRunEnd(int32_t p, int32_t direction);
        int32_t VisualLineStart(int32_t p);
        int32_t VisualLineEnd(int32_t p);
        void SetBoth(int32_t index);
        void RemoveRange(int32_t start, int32_t end);
        float LineHeight();

    public:
        // [SECTION] Fields, in the managed layout's order
        Ref<TouchScreenKeyboard> keyboardOnScreen;  // the text field's touch path; never touched here
        int32_t controlID;
        Ref<GUIStyle> style;
        bool multiline;
        bool isPasswordField;  // copy and cut do nothing
        bool hasFocus;
        Vector2 scrollOffset;
        Ref<GUIContent> content;

    private:
        Rect m_Position;
        int32_t m_CursorIndex;
        int32_t m_SelectIndex;
        bool m_RevealCursor;  // the next scroll update brings the caret into view

    public:
        Vector2 graphicalCursorPos;
        Vector2 graphicalSelectCursorPos;

    private:
        bool m_DragSelectsWholeUnits;
        int32_t m_DragAnchorIndex;
        uint8_t m_DragSnapMode;
        bool m_WordJustSelected;

        static inline Ref<System::Object> s_KeyTable;  // Dictionary<Event, int32>, built once
    };
}

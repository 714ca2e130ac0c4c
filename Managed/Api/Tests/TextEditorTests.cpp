// The immediate-mode text editor over the fake GUI's metrics (each character 7 x 14 pixels,
// one line): movement, deletion, clipboard, the key table, scrolling and drawing.

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/GUI/TextEditor.h"
#include "Managed/Api/Tests/GuiTestSupport.h"

namespace text_editor_tests
{

using namespace gui_test;
using Op = MorvaEngine::TextEditor::Operation;

namespace
{
    // Gives the tests editors that share one style. A change to that style, such as the padding
    // set in the scrolling test, also affects editors already created in the same test.
    class TextEditorTest : public GuiTest
    {
    protected:
        void SetUp() override
        {
            GuiTest::SetUp();
            // A new style for each test keeps padding or offsets set by one test out of the next.
            style = New<GUIStyle>();
        }
        // Builds an editor with the given text, caret and selection end. Equal indices mean that
        // nothing is selected; either index may be the larger one.
        Ref<TextEditor> Editor(const char* text, int32_t cursor, int32_t select, bool multiline = false)
        {
            Ref<TextEditor> editor = New<TextEditor>();
            editor->style = style;
            editor->multiline = multiline;
            editor->controlID = 987654;  // never the keyboard control: CheckFocus leaves it alone
            // The text goes in before the indices because an index is clamped to the text present:
            // on an empty text, 3 becomes 0.
            editor->set_text(Str(text));
            editor->set_cursorIndex(cursor);
            editor->set_selectIndex(select);
            return editor;
        }
        Ref<GUIStyle> style;
    };

    // Operations that move or select without changing the text. The list is kept by hand, so a new
    // movement has to be added here to be covered by the empty-text test.
    constexpr Op kMovements[] = {
        Op::CursorLeft, Op::CursorRight, Op::CursorUp, Op::CursorDown, Op::CursorLineStart, Op::CursorLineEnd, Op::CursorTextStart,
        Op::CursorTextEnd, Op::CursorVisualLineStart, Op::CursorVisualLineEnd, Op::CursorWordLeft, Op::CursorWordRight,
        Op::CursorParagraphForward, Op::CursorParagraphBackward, Op::CursorNextWordStart, Op::CursorPreviousWordStart, Op::SelectLeft,
        Op::SelectRight, Op::SelectUp, Op::SelectDown, Op::SelectToTextStart, Op::SelectToTextEnd, Op::ExtendToVisualLineStart,
        Op::ExtendToVisualLineEnd, Op::SelectToVisualLineStart, Op::SelectToVisualLineEnd, Op::SelectWordLeft, Op::SelectWordRight,
        Op::SelectToPreviousWordStart, Op::SelectToNextWordStart, Op::SelectParagraphBackward, Op::SelectParagraphForward, Op::SelectAll,
        Op::SelectNone,
    };
}

// Empty text is the edge where any step left or right would leave the valid range, so all
// movements, the deletions and word selection are tried on it.
TEST_F(TextEditorTest, EmptyTextKeepsBothIndicesAtZeroAndDeletesNothing)
{
    for (const Op op : kMovements)
    {
        // A new editor per operation, so that one movement's result cannot hide a fault in the
        // next.
        Ref<TextEditor> editor = Editor("", 0, 0);
        EXPECT_FALSE(editor->Perform(op)) << (int)op;
        EXPECT_EQ(0, editor->get_cursorIndex()) << (int)op;
        EXPECT_EQ(0, editor->get_selectIndex()) << (int)op;
    }
    for (const Op op : { Op::DeleteBackward, Op::DeleteForward, Op::DeleteWordBackward, Op::DeleteWordForward, Op::DeleteToLineStart })
        EXPECT_FALSE(Editor("", 0, 0)->Perform(op)) << (int)op;

    Ref<TextEditor> editor = Editor("", 0, 0);
    editor->set_selectIndex(3);  // clamped to the empty text
    EXPECT_EQ(0, editor->get_selectIndex());
    editor->SelectWordAtCursor();
    EXPECT_EQ(0, editor->get_cursorIndex());
    EXPECT_EQ(0, editor->get_selectIndex());
}

// Word movement has two kinds of stop, and the cases keep them apart: in "hello world" the word
// ends at 5 and the next one starts at 6.
TEST_F(TextEditorTest, WordMovementStopsWhereTheBoundariesSay)
{
    struct Case
    {
        const char* text;
        int32_t caret;
        Op op;
        int32_t expected;
    };
    // From 0, CursorWordRight stops at 5, before the space, while CursorNextWordStart passes over
    // it to 6. Going back from 11 both land on 6. In "ab   cd" the walk back from 7 crosses "cd"
    // alone and stops at 5, leaving the three spaces alone.
    const Case cases[] = {
        { "hello world", 0, Op::CursorNextWordStart, 6 },
        { "hello world", 0, Op::CursorWordRight, 5 },
        { "hello world", 11, Op::CursorPreviousWordStart, 6 },
        { "hello world", 11, Op::CursorWordLeft, 6 },
        { "a\tb", 1, Op::CursorNextWordStart, 2 },  // just after the tab
        { "a+-b", 1, Op::CursorNextWordStart, 3 },  // a run of symbols is one unit
        { "ab   cd", 7, Op::CursorPreviousWordStart, 5 },
    };
    for (const Case& c : cases)
    {
        // Starts without a selection and expects none afterwards: these operations carry both
        // indices along.
        Ref<TextEditor> editor = Editor(c.text, c.caret, c.caret);
        editor->Perform(c.op);
        EXPECT_EQ(c.expected, editor->get_cursorIndex()) << c.text << " from " << c.caret << " by " << (int)c.op;
        EXPECT_EQ(c.expected, editor->get_selectIndex()) << c.text << " from " << c.caret << " by " << (int)c.op;
    }
    // Leading non-word characters: the walk never looks at the first one.
    EXPECT_EQ(1, Editor("  ab", 2, 2)->PreviousWordBoundary(2));
}

TEST_F(TextEditorTest, SelectingAWordTreatsTheApostropheAsALetter)
{
    // The caret sits on the "n" at index 2. With the apostrophe at 3 counted as a letter, the word
    // spans 0 to 5; if it were a boundary, the selection would end at 3.
    Ref<TextEditor> editor = Editor("don't stop", 2, 2);
    editor->SelectWordAtCursor();
    EXPECT_EQ(0, editor->get_selectIndex());
    EXPECT_EQ(5, editor->get_cursorIndex());
    // The next SelectLeft first turns the selection round.
    editor->SelectLeft();
    // The ends have traded places, so the same five characters stay selected. The caret is now at
    // 0 and cannot go further left.
    EXPECT_EQ(5, editor->get_selectIndex());
    EXPECT_EQ(0, editor->get_cursorIndex());
}

TEST_F(TextEditorTest, CollapsingASelectionGoesToItsEndWithoutMovingFurther)
{
    // Tries the caret at either end of the selection 2 to 7. Left must land on 2 and right on 7 in
    // both cases, not on 1 or 8, so the result depends on the smaller and larger index and not on
    // which one is the caret.
    for (const bool caretFirst : { true, false })
    {
        Ref<TextEditor> left = Editor("abcdefghij", caretFirst ? 2 : 7, caretFirst ? 7 : 2);
        left->CursorLeft();
        EXPECT_EQ(2, left->get_cursorIndex());
        EXPECT_EQ(2, left->get_selectIndex());
        Ref<TextEditor> right = Editor("abcdefghij", caretFirst ? 2 : 7, caretFirst ? 7 : 2);
        right->CursorRight();
        EXPECT_EQ(7, right->get_cursorIndex());
        EXPECT_EQ(7, right->get_selectIndex());
    }
}

TEST_F(TextEditorTest, ParagraphMovesKeepOrDropTheSelectionAsSpecified)
{
    // Moving back from 1 reaches the start of the text, and the selection end at 5 comes along to
    // 0: nothing is left selected.
    Ref<TextEditor> back = Editor("abcdef\ngh", 1, 5, true);
    back->SelectParagraphBackward();
    EXPECT_EQ(0, back->get_cursorIndex());
    EXPECT_EQ(0, back->get_selectIndex());

    // The caret is already at the end of the text, so there is nowhere to go, and the selection
    // from 2 to 5 stays as it was.
    Ref<TextEditor> forward = Editor("ab\ncd", 5, 2, true);
    forward->CursorParagraphForward();
    EXPECT_EQ(5, forward->get_cursorIndex());
    EXPECT_EQ(2, forward->get_selectIndex());

    // Each move stops on a line break, first at 2 and then at 5. Starting from the break at 2, the
    // search has to begin behind it, or the caret would stay where it is.
    Ref<TextEditor> next = Editor("ab\ncd\nef", 0, 0, true);
    next->CursorParagraphForward();
    EXPECT_EQ(2, next->get_cursorIndex());
    next->CursorParagraphForward();
    EXPECT_EQ(5, next->get_cursorIndex());
}

TEST_F(TextEditorTest, DeletingRemovesWhatEachOperationNames)
{
    // The caret stands before the last "o", and its line starts at 4. The characters at 4 and 5
    // go, and the line break at 3 stays.
    Ref<TextEditor> line = Editor("one\ntwo", 6, 6, true);
    EXPECT_TRUE(line->DeleteToLineStart());
    EXPECT_EQ("one\no", Utf8(line->get_text()));
    EXPECT_EQ(4, line->get_cursorIndex());
    EXPECT_FALSE(line->DeleteToLineStart());  // already at the line start

    // Deletes back to the word start at 6, so the space before the word stays. The forward case
    // below runs to the next word start and takes the space along.
    Ref<TextEditor> word = Editor("hello world", 11, 11);
    EXPECT_TRUE(word->DeleteWordBackward());
    EXPECT_EQ("hello ", Utf8(word->get_text()));
    Ref<TextEditor> forward = Editor("hello world", 0, 0);
    EXPECT_TRUE(forward->DeleteWordForward());
    EXPECT_EQ("world", Utf8(forward->get_text()));
    EXPECT_EQ(0, forward->get_cursorIndex());

    // The selection covers "bcd", indices 1 to 3, with the caret at its far end. Both indices must
    // end on 1, where the gap closed.
    Ref<TextEditor> selection = Editor("abcdef", 4, 1);
    EXPECT_TRUE(selection->DeleteForward());  // deletes the selection instead
    EXPECT_EQ("aef", Utf8(selection->get_text()));
    EXPECT_EQ(1, selection->get_cursorIndex());
    EXPECT_EQ(1, selection->get_selectIndex());
    // With the selection gone, the same editor deletes a single character, the "a" before the
    // caret.
    EXPECT_TRUE(selection->DeleteBackward());
    EXPECT_EQ("ef", Utf8(selection->get_text()));
    EXPECT_EQ(0, selection->get_cursorIndex());

    Ref<TextEditor> editor = Editor("abc", 1, 1);
    // Null is refused before anything is changed, so the text is still complete after the
    // exception.
    Raised<System::ArgumentNullException>([&] { editor->ReplaceSelection(nullptr); });
    EXPECT_EQ("abc", Utf8(editor->get_text()));
}

TEST_F(TextEditorTest, TheClipboardSkipsPasswordFieldsAndFlattensSingleLinePastes)
{
    // A known text in the clipboard shows whether copying or cutting a password wrote to it.
    Gui().copyBuffer = "keep";
    // The whole text is selected, so the password flag set next is the reason nothing is copied.
    Ref<TextEditor> secret = Editor("hunter", 0, 6);
    secret->isPasswordField = true;
    secret->Copy();
    EXPECT_EQ("keep", Gui().copyBuffer);
    EXPECT_FALSE(secret->Cut());
    EXPECT_EQ("hunter", Utf8(secret->get_text()));
    EXPECT_EQ("keep", Gui().copyBuffer);

    // The same operation on an open field: characters 1 to 3, "unt", move to the clipboard and
    // "her" remains.
    Ref<TextEditor> open = Editor("hunter", 1, 4);
    EXPECT_TRUE(open->Cut());
    EXPECT_EQ("unt", Gui().copyBuffer);
    EXPECT_EQ("her", Utf8(open->get_text()));

    struct Case
    {
        const char* pasted;
        bool multiline;
        const char* expected;
    };
    // A single-line field turns a line break of any form into one space, while a multi-line field
    // keeps it.
    const Case cases[] = {
        { "a\nb", false, "[a b]" },
        { "a\r\nb", false, "[a b]" },  // the pair first becomes one line break, then one space
        { "a\rb", false, "[a b]" },
        { "a\nb", true, "[a\nb]" },
    };
    for (const Case& c : cases)
    {
        Gui().copyBuffer = c.pasted;
        Ref<TextEditor> editor = Editor("[]", 1, 1, c.multiline);
        EXPECT_TRUE(editor->Paste());
        EXPECT_EQ(c.expected, Utf8(editor->get_text()));
        // The caret ends behind the pasted text and before the closing bracket: "[a b]" has five
        // characters, so it stands at 4.
        EXPECT_EQ((int32_t)strlen(c.expected) - 1, editor->get_cursorIndex());
    }
    // With nothing to paste, Paste answers false and leaves the text alone.
    Gui().copyBuffer = "";
    Ref<TextEditor> editor = Editor("[]", 1, 1);
    EXPECT_FALSE(editor->Paste());
    EXPECT_EQ("[]", Utf8(editor->get_text()));
}

TEST_F(TextEditorTest, AShiftClickMovesOnlyTheSelectionEnd)
{
    Ref<TextEditor> editor = Editor("abcdefgh", 2, 2);
    editor->set_position(Rect(0, 0, 100, 20));
    // The shift state is read from the current event and not passed in, so the event has to be set
    // before the click. Pixel 35 at 7 pixels a character is index 5.
    Gui().SetCurrentEvent(0, 35, 5, /*modifiers*/ 1);
    editor->PlaceCursorAt(Vector2(35, 5));
    // It is the selection index that follows a shift click; the caret stays at 2.
    EXPECT_EQ(5, editor->get_selectIndex());
    EXPECT_EQ(2, editor->get_cursorIndex());
    Gui().SetCurrentEvent(0, 35, 5, 0);
    // The event still says 35 but the argument says 14, and the result is 14 / 7 = 2: the position
    // comes from the argument. Without the modifier both indices move there.
    editor->PlaceCursorAt(Vector2(14, 5));
    EXPECT_EQ(2, editor->get_selectIndex());
    EXPECT_EQ(2, editor->get_cursorIndex());
}

TEST_F(TextEditorTest, WholeUnitDraggingSnapsToWordsAndParagraphs)
{
    // Index 5 lies inside "two", which spans 4 to 7. That word has to stay selected whichever way
    // the mouse goes, so the anchor snaps to its start for a drag to the right and to its end for
    // a drag to the left.
    Ref<TextEditor> words = Editor("one two three", 5, 5);
    words->set_position(Rect(0, 0, 200, 20));
    words->SetDragSelectsWholeUnits(true);
    words->DragSelectTo(Vector2(9 * 7, 5));  // into "three"
    EXPECT_EQ(13, words->get_cursorIndex());
    EXPECT_EQ(4, words->get_selectIndex());
    // Continues the same drag. The anchor changes from 4 to 7, so the snapped value of the first
    // step must not stand in for the original position.
    words->DragSelectTo(Vector2(1 * 7, 5));  // back into "one"
    EXPECT_EQ(0, words->get_cursorIndex());
    EXPECT_EQ(7, words->get_selectIndex());

    // Backward by paragraphs from an anchor after the last character: the search for the
    // anchor's line break starts at the last character.
    Ref<TextEditor> paragraphs = Editor("ab\ncd", 5, 5, true);
    paragraphs->set_position(Rect(0, 0, 200, 20));
    paragraphs->SetDragSelectsWholeUnits(true);
    paragraphs->SetDragSnapMode(1);
    paragraphs->DragSelectTo(Vector2(1 * 7, 5));
    // The text has five characters, so anchor 5 is one past the last. The search runs back from
    // index 4 to the line break at 2, where the anchor ends, while the caret snaps to the start of
    // its paragraph.
    EXPECT_EQ(0, paragraphs->get_cursorIndex());
    EXPECT_EQ(2, paragraphs->get_selectIndex());
}

TEST_F(TextEditorTest, EveryKeyDescriptionParsesAndTheTableBindsThem)
{
    Ref<Array<Ref<System::String>>> keys = ApiTexts::TextEditorKeyDescriptions();
    ASSERT_EQ(37, keys->get_Length());
    {
        // The capture sits in a block of its own, so it ends before the key table is tested.
        LogCapture log;
        for (int32_t i = 0; i < keys->get_Length(); ++i)
            EXPECT_NE(0, MorvaEngine::Event::KeyboardEvent(keys->at(i))->get_keyCode()) << Utf8(keys->at(i));
        EXPECT_TRUE(log.messages.empty());
    }
    TextEditor::BuildKeyTable();
    // As many bindings as descriptions: since binding a key again replaces the earlier entry, a
    // lower count would mean that two descriptions name the same key.
    EXPECT_EQ(37, TextEditor::KeyTableCount());

    // Caps lock (0x20) is ignored and the event's modifiers come back unchanged.
    Ref<TextEditor> editor = Editor("abc", 1, 1);
    Ref<MorvaEngine::Event> right = MorvaEngine::Event::KeyboardEvent(Str("right"));
    right->set_modifiers(right->get_modifiers() | 0x20);
    // Taken after the caps lock bit is added, so the check further down covers that bit too.
    const int32_t modifiers = right->get_modifiers();
    EXPECT_TRUE(editor->HandleKey(right));
    EXPECT_EQ(2, editor->get_cursorIndex());
    EXPECT_EQ(modifiers, right->get_modifiers());
    // A key that parses but has no binding is reported as not handled and leaves the caret in
    // place.
    EXPECT_FALSE(editor->HandleKey(MorvaEngine::Event::KeyboardEvent(Str("f7"))));
    EXPECT_EQ(2, editor->get_cursorIndex());

    // A later binding of the same key replaces the earlier one.
    TextEditor::MapKey(Str("right"), Op::CursorTextStart);
    // Still 37: the entry was replaced, not added. The key now jumps to the start of the text,
    // which shows the new binding in use.
    EXPECT_EQ(37, TextEditor::KeyTableCount());
    EXPECT_TRUE(editor->HandleKey(MorvaEngine::Event::KeyboardEvent(Str("right"))));
    EXPECT_EQ(0, editor->get_cursorIndex());
    TextEditor::BuildKeyTable();  // the shared table as every other test expects it
}

TEST_F(TextEditorTest, ScrollingKeepsTheCaretInViewAndNeverGoesNegative)
{
    Ref<TextEditor> editor = Editor("abcdefghijklmnopqrst", 20, 20);  // 140 pixels wide
    editor->set_position(Rect(0, 0, 50, 20));
    EXPECT_EQ(140.0f - 50.0f, editor->scrollOffset.x);  // caret x past inner width + offset
    // Scrolling to the caret uses up the request to reveal it, which is why a later change of
    // width leaves an offset set by hand alone.
    EXPECT_FALSE(editor->get_revealCursor());
    // Moving the caret asks for it to be revealed again, so the next update brings the offset back
    // from 90 to 0.
    editor->set_cursorIndex(0);
    editor->UpdateScroll();
    EXPECT_EQ(0.0f, editor->scrollOffset.x);

    // The same rectangle again does not scroll: the offset set by hand stays.
    editor->scrollOffset = Vector2(33, 0);
    editor->set_position(Rect(0, 0, 50, 20));
    EXPECT_EQ(33.0f, editor->scrollOffset.x);
    // One pixel wider, so this time the scroll position is worked out anew.
    editor->set_position(Rect(0, 0, 51, 20));
    EXPECT_EQ(33.0f, editor->scrollOffset.x);  // wide content, caret not to reveal: kept

    // Two characters are 14 pixels wide and fit into 51, so no offset is needed and the 33 is
    // dropped.
    editor->set_text(Str("ab"));  // narrower than the field
    editor->UpdateScroll();
    EXPECT_EQ(0.0f, editor->scrollOffset.x);

    // Content taller than the inner height but the correction formula below zero: clamped.
    style->get_padding()->set_top(5);
    style->get_padding()->set_bottom(5);
    // The inner height is 30 less the padding of 5 above and below. The content is 24 high and so
    // does not fit, which leads into the vertical correction instead of the plain reset to zero.
    Ref<TextEditor> tall = Editor("x", 0, 0, true);  // 14 + 10 high, inner height 20
    tall->set_position(Rect(0, 0, 50, 30));
    tall->scrollOffset = Vector2(0, 10);
    tall->UpdateScroll();
    EXPECT_EQ(0.0f, tall->scrollOffset.y);
}

TEST_F(TextEditorTest, DrawingShowsTheCompositionAtTheCaretAndRestoresTheText)
{
    Ref<TextEditor> editor = Editor("card", 2, 2);
    editor->set_position(Rect(10, 20, 100, 20));
    // Replaces the helper's control number for this test. The checks below depend on the drawing
    // that shows the caret and selection.
    editor->controlID = 42;
    Gui().SetCurrentEvent(7);
    Gui().EnterPass();
    GUI::set_skin(nullptr);
    // The composition lives in the engine fake, not in the editor. It is cleared after the first
    // drawing so that the second one runs without it.
    Engine().compositionString = "ka";
    editor->DrawWithCursor(Str("card"));
    Engine().compositionString.clear();
    ASSERT_FALSE(Gui().draws.empty());
    const fake_gui::DrawCall& draw = Gui().draws.back();
    EXPECT_EQ("DrawWithTextSelection", draw.call);
    // "ka" is inserted at the caret, index 2, for drawing alone. The drawn range 2 to 4 covers the
    // inserted part, and the editor's own text is "card" again afterwards.
    EXPECT_EQ("cakard", draw.text);
    EXPECT_EQ(2, draw.first);
    EXPECT_EQ(4, draw.last);
    EXPECT_EQ(1, draw.asComposition);
    EXPECT_EQ("card", Utf8(editor->get_text()));
    EXPECT_EQ(4 * 7.0f, editor->graphicalCursorPos.x);  // after the composition
    // The caret position kept in the editor is relative to the field; the one reported for the
    // composition adds the field's corner. That gives 28 + 10 = 38 across and, with one line
    // height of 14 added, 20 + 14 = 34 down.
    EXPECT_EQ(4 * 7.0f + 10, Engine().compositionCursor[0]);
    EXPECT_EQ(0 + 20 + 14.0f, Engine().compositionCursor[1]);
    // The style is shared, so a content offset left behind by drawing would shift whatever uses it
    // next.
    EXPECT_EQ(0.0f, style->get_contentOffset().x);

    // Now an ordinary selection is drawn. The caret comes first and the selection end second, 2
    // and 0, without being sorted.
    editor->set_selectIndex(0);
    editor->DrawWithCursor(Str("card"));
    EXPECT_EQ("card", Gui().draws.back().text);
    EXPECT_EQ(2, Gui().draws.back().first);
    EXPECT_EQ(0, Gui().draws.back().last);
    EXPECT_EQ(0, Gui().draws.back().asComposition);
    // Closes the pass opened by EnterPass above, after the last drawing that needs it.
    Gui().LeavePass();
}

}  // namespace text_editor_tests

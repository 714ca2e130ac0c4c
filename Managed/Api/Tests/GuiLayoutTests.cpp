/*
 * Checks the layout engine, first through containers measured and placed by hand, then through the
 * automatic layout that scripts use. A container works out widths, places them, then works out
 * heights and places those, since wrapped text needs its width first. Automatic layout takes two
 * passes over the same script code: a Layout event collects the entries and hands out placeholder
 * rectangles, and a later event such as Repaint gets the real ones in the same order. The two
 * passes are tied together by the layout set selected for an owner or window number.
 */
#include "Managed/Api/GUI/GUILayout.h"
#include "Managed/Api/Tests/GuiTestSupport.h"

namespace gui_layout_tests
{

using namespace gui_test;

namespace
{
    // The setters act on the object returned by get_margin and are never written back, so the
    // tests rely on it being a live view of the style's margin. Arguments run left, right, top,
    // bottom.
    Ref<GUIStyle> StyleWithMargin(int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        Ref<GUIStyle> style = New<GUIStyle>();
        Ref<RectOffset> margin = style->get_margin();
        margin->set_left(left);
        margin->set_right(right);
        margin->set_top(top);
        margin->set_bottom(bottom);
        return style;
    }

    // Without a style the item gets one with width stretching off, so its own minimum and maximum
    // decide its width. A style passed in keeps its stretch settings.
    Ref<GUILayoutItem> Item(float minW, float maxW, float minH, float maxH, Ref<GUIStyle> style = nullptr)
    {
        if (style.Get() == nullptr)
        {
            style = New<GUIStyle>();
            style->set_stretchWidth(false);
        }
        return New<GUILayoutItem>(minW, maxW, minH, maxH, style);
    }

    Ref<GUILayoutHints> Hints(Ref<GUILayoutHint> hint)
    {
        Ref<GUILayoutHints> hints = GUILayoutHints::New(1);
        hints->at(0) = hint;
        return hints;
    }

    class GuiLayoutTest : public GuiTest
    {
    protected:
        void SetUp() override
        {
            // The base setup runs first so that the screen size set here is the one that stands.
            // The tests that divide the screen by pixelsPerPoint depend on 320 by 200.
            GuiTest::SetUp();
            Engine().screenWidth = 320;
            Engine().screenHeight = 200;
        }
    };
}

// [SECTION] Containers
TEST_F(GuiLayoutTest, AnEmptyContainerMeasuresItsPadding)
{
    // With no entries only the padding counts: 4 + 6 = 10 across, and 1 down because the bottom
    // was not set.
    Ref<GUILayoutContainer> c = New<GUILayoutContainer>();
    Ref<GUIStyle> style = New<GUIStyle>();
    style->get_padding()->set_left(4);
    style->get_padding()->set_right(6);
    style->get_padding()->set_top(1);
    c->set_style(style);
    c->MeasureWidth();
    c->MeasureHeight();
    EXPECT_EQ(10.0f, c->minWidth);
    EXPECT_EQ(10.0f, c->maxWidth);
    EXPECT_EQ(1.0f, c->minHeight);
}

// The first entry's bottom margin of 4 meets the second's top margin of 6 and the larger wins: 20
// + 6 + 30 = 56. Adding both margins would give 60.
TEST_F(GuiLayoutTest, TheGapBetweenEntriesIsTheLargerMargin)
{
    Ref<GUILayoutContainer> c = New<GUILayoutContainer>();
    c->AddItem(Item(10, 10, 20, 20, StyleWithMargin(0, 0, 0, 4)));
    c->AddItem(Item(10, 10, 30, 30, StyleWithMargin(0, 0, 6, 0)));
    c->MeasureHeight();
    EXPECT_EQ(56.0f, c->childMinHeight);
    EXPECT_EQ(56.0f, c->childMaxHeight);
}

// The two minimum heights take 40 of the 100 available; the remaining 60 is split evenly, so each
// entry grows from 20 to 50 and the second starts at 50.
TEST_F(GuiLayoutTest, StretchingEntriesShareTheSurplus)
{
    Ref<GUILayoutContainer> c = New<GUILayoutContainer>();
    Ref<GUIStyle> stretching = New<GUIStyle>();
    stretching->set_stretchHeight(true);
    Ref<GUILayoutItem> a = Item(10, 10, 20, 20, stretching), b = Item(10, 10, 20, 20, stretching);
    EXPECT_EQ(1, a->stretchHeight);
    c->AddItem(a);
    c->AddItem(b);
    c->MeasureHeight();
    c->PlaceVertically(0, 100);
    EXPECT_EQ(0.0f, a->rect.get_y());
    EXPECT_EQ(50.0f, a->rect.get_height());
    EXPECT_EQ(50.0f, b->rect.get_y());
    EXPECT_EQ(50.0f, b->rect.get_height());
}

// Rounding halves away from zero would give 3 and -3 for 2.5 and -2.5. The 3.5 case rules out
// plain truncation, which would give 3.
TEST_F(GuiLayoutTest, PositionsRoundHalfToEven)
{
    for (const auto& [y, expected] : { std::pair{2.5f, 2.0f}, std::pair{3.5f, 4.0f}, std::pair{-2.5f, -2.0f} })
    {
        Ref<GUILayoutContainer> c = New<GUILayoutContainer>();
        Ref<GUILayoutItem> item = Item(10, 10, 10, 10);
        c->AddItem(item);
        c->MeasureHeight();
        c->PlaceVertically(y, 10);
        EXPECT_EQ(expected, item->rect.get_y()) << y;
    }
}

// Offered 100, the first entry stops at its maximum of 30; offered 5, it stays at its minimum of
// 10. The second has a minimum of 50 above its maximum of 40 and must come out at 50.
TEST_F(GuiLayoutTest, AFixedEntryIsClampedAndMinWinsOverMax)
{
    Ref<GUILayoutContainer> c = New<GUILayoutContainer>();
    Ref<GUILayoutItem> narrow = Item(10, 30, 5, 5), crossed = Item(50, 40, 5, 5);
    c->AddItem(narrow);
    c->AddItem(crossed);
    c->MeasureWidth();
    c->PlaceHorizontally(0, 100);
    EXPECT_EQ(30.0f, narrow->rect.get_width());
    EXPECT_EQ(50.0f, crossed->rect.get_width());
    c->PlaceHorizontally(0, 5);
    EXPECT_EQ(10.0f, narrow->rect.get_width());
}

// With the width hint, the outer margins 5 and 7 join the content height, 40 + 5 + 7 = 52, and the
// root's own margin is zero. Without it the height stays 40 and the margins move to ownMargin. A
// width hint therefore changes the height too.
TEST_F(GuiLayoutTest, AWindowRootKeepsMarginsAsPaddingOnlyWithAWidthHint)
{
    for (const bool hinted : { true, false })
    {
        Ref<GUILayoutContainer> root = New<GUILayoutContainer>();
        root->windowId = 3;
        if (hinted)
            root->ApplyHints(Hints(GUIAutoLayout::Width(80)));
        root->AddItem(Item(10, 10, 20, 20, StyleWithMargin(0, 0, 5, 0)));
        root->AddItem(Item(10, 10, 20, 20, StyleWithMargin(0, 0, 0, 7)));
        root->MeasureHeight();
        if (hinted)
        {
            EXPECT_EQ(40.0f + 5 + 7, root->minHeight);
            EXPECT_EQ(0, root->ownMargin->get_top());
        }
        else
        {
            EXPECT_EQ(40.0f, root->minHeight);
            EXPECT_EQ(5, root->ownMargin->get_top());
            EXPECT_EQ(7, root->ownMargin->get_bottom());
        }
    }
}

// The fake font gives 7 pixels a character and 14 a line. The minimum width is the longest word, 4
// * 7 = 28, and the maximum is the whole text on one line, 14 * 7 = 98.
TEST_F(GuiLayoutTest, WrappedTextIsMeasuredAtTheWidthPlacedInTheSamePass)
{
    Ref<GUIStyle> style = New<GUIStyle>();
    style->set_wordWrap(true);
    Ref<GUIWrappedTextItem> text = New<GUIWrappedTextItem>(style, New<GUIContent>(Str("aaaa bbbb cccc")), nullptr);
    Ref<GUILayoutContainer> c = New<GUILayoutContainer>();
    c->AddItem(text);
    c->MeasureWidth();
    EXPECT_EQ(4 * 7.0f, text->minWidth);
    EXPECT_EQ(14 * 7.0f, text->maxWidth);
    c->PlaceHorizontally(0, 70);  // two words a line: 9 characters fit 63 pixels
    c->MeasureHeight();
    EXPECT_EQ(70.0f, text->rect.get_width());
    EXPECT_EQ(2 * 14.0f, text->minHeight);
    // The height has to be measured again after each placement, since it follows the width just
    // placed: at 200 the 98-pixel text fits on one line.
    c->PlaceHorizontally(0, 200);
    c->MeasureHeight();
    EXPECT_EQ(14.0f, text->minHeight);
}

// A size hint replaces both the minimum and maximum passed to the constructor and turns stretching
// off, so 1 and 2 both become 33.
TEST_F(GuiLayoutTest, HintsFixAnItemsSizeAndMustHoldFloats)
{
    Ref<GUILayoutHints> hints = GUILayoutHints::New(2);
    hints->at(0) = GUIAutoLayout::Width(33);
    hints->at(1) = GUIAutoLayout::Height(11);
    Ref<GUILayoutItem> item = New<GUILayoutItem>(1, 2, 3, 4, New<GUIStyle>(), hints);
    EXPECT_EQ(33.0f, item->minWidth);
    EXPECT_EQ(33.0f, item->maxWidth);
    EXPECT_EQ(0, item->stretchWidth);
    EXPECT_EQ(11.0f, item->maxHeight);
    // A boxed int is not converted: unboxing demands the exact type, so the value 3 raises
    // although it is a number.
    Ref<GUILayoutHints> bad = Hints(New<GUILayoutHint>(0, Box((int32_t)3)));
    EXPECT_TRUE(Raised<System::InvalidCastException>([&] { New<GUILayoutItem>(1, 2, 3, 4, New<GUIStyle>(), bad); }).Get() != nullptr);
    EXPECT_TRUE(Raised<System::NullReferenceException>([&] { New<GUILayoutItem>(1, 2, 3, 4, Ref<GUIStyle>(), hints); }).Get() != nullptr);
}

TEST_F(GuiLayoutTest, TheDumpNamesTheItemsAndNests)
{
    Ref<GUILayoutContainer> c = New<GUILayoutContainer>();
    Ref<GUIStyle> style = New<GUIStyle>();
    style->set_name(Str("chip"));
    c->AddItem(Item(1, 2, 3, 4, style));
    const std::string text = Utf8(c->ToString());
    EXPECT_NE(std::string::npos, text.find("GUILayoutContainer"));
    // The four leading spaces are the nesting indent, and the style's name comes before the type
    // name.
    EXPECT_NE(std::string::npos, text.find("    chip-GUILayoutItem"));
}

// [SECTION] Automatic layout
TEST_F(GuiLayoutTest, ReservationsInLayoutOrWhileUsedArePlaceholders)
{
    Gui().EnterPass();
    // 8 is the Layout event and 12 the used one. Neither has a final position to give, so both get
    // the 1 by 1 rectangle at the origin.
    for (const int32_t type : { 8, 12 })
    {
        Gui().SetCurrentEvent(type);
        GUILayoutUtility::BeginLayout(1);
        const Rect r = GUILayoutUtility::ReserveRect(GUIContent::TempText(Str("x")), New<GUIStyle>(), nullptr);
        EXPECT_EQ(0.0f, r.get_x());
        EXPECT_EQ(0.0f, r.get_y());
        EXPECT_EQ(1.0f, r.get_width());
        EXPECT_EQ(1.0f, r.get_height());
    }
    Gui().LeavePass();
}

TEST_F(GuiLayoutTest, LabelsStackAndAnUnannouncedReservationRaises)
{
    Ref<GUIStyle> style = New<GUIStyle>();
    // Takes the number of reservations so that a pass can ask for the announced two or for one
    // more.
    auto body = [&](int reservations, std::vector<Rect>& out) {
        for (int i = 0; i < reservations; ++i)
            out.push_back(GUILayoutUtility::ReserveRect(GUIContent::TempText(Str("card")), style, nullptr));
    };
    std::vector<Rect> layout, repaint;
    // The Layout pass must come first and reserve the same two entries; the rectangles it returns
    // are placeholders and are not checked.
    Gui().SetCurrentEvent(8);
    Gui().RunPass([&] { body(2, layout); }, 5, 1);
    Gui().SetCurrentEvent(7);
    Gui().RunPass([&] { body(2, repaint); }, 5, 1);
    ASSERT_EQ(2u, repaint.size());
    EXPECT_EQ(0.0f, repaint[0].get_y());
    EXPECT_EQ(14.0f, repaint[0].get_height());
    EXPECT_EQ(repaint[0].get_yMax(), repaint[1].get_y());

    Gui().SetCurrentEvent(8);
    Gui().RunPass([&] { body(2, layout); }, 5, 1);
    Gui().SetCurrentEvent(7);
    // The pass is opened by hand here so that only the surplus reservation sits inside Raised. The
    // Layout pass announced two entries, body(2) uses them up, and the third has none left. EndGUI
    // and LeavePass still have to follow to close what was opened.
    Gui().EnterPass();
    GUIUtility::BeginGUI(0, 5, 1);
    body(2, repaint);
    EXPECT_TRUE(Raised<System::ArgumentException>([&] { body(1, repaint); }).Get() != nullptr);
    GUIUtility::EndGUI(1);
    Gui().LeavePass();
}

// At 2 pixels per point the 320 by 200 screen is 160 by 100 points. The 1000-wide entry makes sure
// that the screen, not the content, limits the root's width.
TEST_F(GuiLayoutTest, RunLayoutGivesTheRootTheScreenWidthInPoints)
{
    Gui().State(0).pixelsPerPoint = 2;
    Gui().SetCurrentEvent(8);
    Gui().EnterPass();
    GUILayoutUtility::BeginLayout(9);
    GUILayoutUtility::ReserveRect(GUIContent::TempText(Str("wide")), New<GUIStyle>(), Hints(GUIAutoLayout::Width(1000)));
    GUILayoutUtility::RunLayout();
    EXPECT_EQ(160.0f, GUILayoutUtility::get_activeSet()->root->rect.get_width());
    GUILayoutUtility::RunFullScreenLayout();
    EXPECT_EQ(100.0f, GUILayoutUtility::get_activeSet()->root->rect.get_height());
    Gui().LeavePass();
}

// Asking again with the same number and kind returns the same set. The last selection was the
// owner's, so the active set must share the owner's root.
TEST_F(GuiLayoutTest, OwnersAndWindowsOfOneNumberHaveTheirOwnSets)
{
    Ref<GUILayoutUtility::LayoutSet> owner = GUILayoutUtility::SelectLayoutSet(5, false);
    Ref<GUILayoutUtility::LayoutSet> window = GUILayoutUtility::SelectLayoutSet(5, true);
    EXPECT_FALSE(ReferenceEquals(owner, window));
    EXPECT_TRUE(ReferenceEquals(owner, GUILayoutUtility::SelectLayoutSet(5, false)));
    EXPECT_TRUE(ReferenceEquals(owner->root, GUILayoutUtility::get_activeSet()->root));
}

TEST_F(GuiLayoutTest, AWindowGetsItsSizeHintsInLayoutOnlyAndItsSkinAroundTheBody)
{
    // The callback is a lambda without captures, so it can report back only through statics. They
    // outlive the test, which is why the count is reset on entry and the handle on exit.
    static int s_Calls;
    static QuoraxGCHandle s_SkinInBody;
    s_Calls = 0;
    Ref<GUI::WindowBody> body = GUI::WindowBody::Create([](int32_t) {
        ++s_Calls;
        // Releases the previous call's handle before taking a new one, so only the last is left to
        // free at the end.
        QuoraxGCHandleFree(s_SkinInBody);
        s_SkinInBody = QuoraxGCHandleNew(GUI::get_skin().GetObject(), false);
    });
    Ref<GUIStyle> windowStyle = New<GUIStyle>();
    Ref<GUISkin> own = New<GUISkin>();
    Ref<GUISkin> destroyed = New<GUISkin>();
    Engine().Destroy(destroyed);

    Gui().EnterPass();
    GUI::set_skin(own);
    Gui().SetCurrentEvent(8);
    // The skin passed in is already destroyed, so the body must see the default skin instead, and
    // the caller's own skin must be back in force after the call.
    GUI::CallWindowDelegate(body, 4, 0, destroyed, 1, 120, 90, windowStyle);
    Ref<GUILayoutContainer> root = GUILayoutUtility::SelectLayoutSet(4, true)->root;
    EXPECT_EQ(120.0f, root->rect.get_width());
    EXPECT_EQ(90.0f, root->rect.get_height());
    EXPECT_TRUE(ReferenceEquals(root->get_style(), windowStyle));
    EXPECT_EQ(QuoraxGCHandleGetTarget(s_SkinInBody), Gui().DefaultSkin().GetObject());
    EXPECT_TRUE(ReferenceEquals(GUI::get_skin(), own));

    Gui().SetCurrentEvent(7);
    GUI::CallWindowDelegate(body, 4, 0, own, 1, 120, 90, windowStyle);
    EXPECT_TRUE(ReferenceEquals(GUILayoutUtility::SelectLayoutSet(4, true)->root, root));  // kept from the layout event
    EXPECT_EQ(2, s_Calls);
    Gui().LeavePass();
    QuoraxGCHandleFree(s_SkinInBody);
    s_SkinInBody = kQuoraxGCHandleNone;
}

TEST_F(GuiLayoutTest, AScriptsLabelAndButtonRunThroughLayoutAndRepaint)
{
    std::vector<bool> clicked;
    auto onGUI = [&] {
        GUIAutoLayout::Label(Str("Table 3"), nullptr);
        clicked.push_back(GUIAutoLayout::Button(Str("Sit"), nullptr));
    };
    // One frame is a Layout pass followed by the real event at the same mouse position. Only the
    // second pass's result is returned.
    auto frame = [&](int32_t type, float x, float y) {
        Gui().SetCurrentEvent(8, x, y);
        Gui().RunPass(onGUI, 11, 1);
        Gui().SetCurrentEvent(type, x, y);
        return Gui().RunPass(onGUI, 11, 1);
    };
    frame(7, 0, 0);
    ASSERT_EQ(2u, Gui().draws.size());
    // Copied by value, so they stay valid whatever later frames do to the draw list.
    const fake_gui::DrawCall label = Gui().draws[0], button = Gui().draws[1];
    EXPECT_EQ("Label", label.call);
    EXPECT_EQ("Button", button.call);
    EXPECT_EQ(0.0f, label.rect[1]);
    // The rectangle array holds x, y, width, height: the button starts where the label ends.
    EXPECT_EQ(label.rect[1] + label.rect[3], button.rect[1]);
    EXPECT_EQ(7 * 7.0f, label.rect[2]);   // the root is as wide as its widest entry
    EXPECT_EQ(7 * 7.0f, button.rect[2]);  // the button stretches to it

    // Two pixels in from the corner, so that the pointer is inside the button and not on its edge.
    const float inX = button.rect[0] + 2, inY = button.rect[1] + 2;
    EXPECT_TRUE(frame(0, inX, inY));
    EXPECT_TRUE(frame(1, inX, inY));
    // Three frames of two passes give six results. Pressing with type 0 uses the event but is not
    // a click; only the final pass, type 1 over the same button, reports true.
    EXPECT_EQ((std::vector<bool>{false, false, false, false, false, true}), clicked);
}

}  // namespace gui_layout_tests

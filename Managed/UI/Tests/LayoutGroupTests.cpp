// The horizontal, vertical and grid layout groups laid out by the frame's layout pass over
// rect transforms that follow their anchors and size delta: totals, insets and sizes, the
// children left out, the grid's counts and corners, and what a setter marks.
#include "Managed/UI/Tests/FoundationTestSupport.h"

#include "Managed/Api/Math/Geometry.h"
#include "Managed/UI/Layout/GridLayoutGroup.h"
#include "Managed/UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"

using namespace ui_test;
using MorvaEngine::RectOffset;
using MorvaEngine::TextAnchor;
using MorvaEngine::Vector2;
using namespace MorvaEngine::UI;

namespace ui_test
{
    // A layout element with set sizes on both axes (index 0 width, 1 height).
    class SizedChild final : public ManagedBehaviour
    {
        QUORAX_CLASS(SizedChild, "", "SizedChild", ManagedBehaviour, ILayoutElement)

    public:
        // The sizes are plain fields a test fills in, so neither input pass has anything to
        // calculate.
        void CalculateLayoutInputHorizontal() {}
        void CalculateLayoutInputVertical() {}
        float get_minWidth() { return min[0]; }
        float get_preferredWidth() { return preferred[0]; }
        float get_flexibleWidth() { return flexible[0]; }
        float get_minHeight() { return min[1]; }
        float get_preferredHeight() { return preferred[1]; }
        float get_flexibleHeight() { return flexible[1]; }
        int32_t get_layoutPriority() { return priority; }
        // The getters return these as they stand, negative values included, so a test can report a
        // size as not set with -1.
        float min[2], preferred[2], flexible[2];
        int32_t priority;
    };

    // A separate component rather than a flag on SizedChild, so that one object can carry several
    // ignorers with different answers.
    class IgnorerProbe final : public ManagedBehaviour
    {
        QUORAX_CLASS(IgnorerProbe, "", "IgnorerProbe", ManagedBehaviour, ILayoutIgnorer)

    public:
        bool get_ignoreLayout() { return ignore; }
        bool ignore;
    };

    // Counts its input passes.
    class CountingHorizontalGroup final : public HorizontalLayoutGroup
    {
        QUORAX_CLASS(CountingHorizontalGroup, "", "CountingHorizontalGroup", HorizontalLayoutGroup)

    public:
        // The count covers the horizontal input pass alone, which runs once per rebuild, so one
        // count is one rebuild. The base call still does the measuring.
        void CalculateLayoutInputHorizontal() override
        {
            ++passes;
            HorizontalLayoutGroup::CalculateLayoutInputHorizontal();
        }
        int32_t passes;
    };

    // Writes the constraint count as stored data would, past the setter.
    class StoredGrid final : public GridLayoutGroup
    {
        QUORAX_CLASS(StoredGrid, "", "StoredGrid", GridLayoutGroup)

    public:
        // The field is written directly, so the value is not raised to 1 and no rebuild is marked.
        // The test has to ask for the layout itself afterwards.
        void StoreCount(int32_t count) { m_ConstraintCount = count; }
    };
}

QUORAX_REGISTER_TYPE(ui_test::SizedChild, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(ui_test::IgnorerProbe, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(ui_test::CountingHorizontalGroup, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(ui_test::StoredGrid, "Assembly-CSharp.dll");

namespace
{
    class LayoutGroupTest : public RectTreeTest
    {
    protected:
        // Returns the common base, so that one test body can drive both directions.
        Ref<HorizontalOrVerticalLayoutGroup> StackedGroup(Ref<RectTransform> root, bool vertical)
        {
            if (vertical)
                return Add<VerticalLayoutGroup>(root);
            return Add<HorizontalLayoutGroup>(root);
        }
        // A root rect of that size.
        Ref<RectTransform> Root(const char* name, float width, float height)
        {
            Ref<RectTransform> rect = NewRect(name);
            Place(rect, Vector2(0, 0), Vector2(0, 0), Vector2(width, height));
            return rect;
        }
        // A child reporting those sizes along `axis` and 20 on the other axis.
        Ref<RectTransform> Child(Ref<RectTransform> parent, int32_t axis, float min, float preferred, float flexible = 0.0f)
        {
            Ref<RectTransform> rect = NewRect("Child", parent);
            Place(rect, Vector2(0, 0), Vector2(0, 0), Vector2(0, 0));
            // The index 1 - axis is the other axis. With axis 0 and sizes 100 and 150 the child
            // reports a width between 100 and 150 and a height of 20; with axis 1 the two change
            // places.
            Ref<SizedChild> sizes = Add<SizedChild>(rect);
            sizes->min[axis] = min;
            sizes->preferred[axis] = preferred;
            sizes->flexible[axis] = flexible;
            sizes->min[1 - axis] = sizes->preferred[1 - axis] = 20.0f;
            sizes->flexible[1 - axis] = 0.0f;
            return rect;
        }
        // Writes into the group's own padding object. A value of 5 takes 10 off the room on each
        // axis and adds 10 to each reported total.
        static void Pad(Ref<LayoutGroup> group, int32_t each)
        {
            Ref<RectOffset> padding = group->get_padding();
            padding->set_left(each);
            padding->set_right(each);
            padding->set_top(each);
            padding->set_bottom(each);
        }
        // The distance from the parent's left (axis 0) or top (axis 1) edge, as placed.
        static float Inset(Ref<RectTransform> rect, int32_t axis)
        {
            // The position is that of the pivot, measured from the parent's top left corner, where
            // the layout puts the anchors. For a size of 100 and a pivot of 0.5, 55 across gives
            // 55 - 50 = 5, and -55 down gives the same 5. It means something just after a layout
            // has set those anchors.
            const float size = rect->get_sizeDelta().get_Item(axis);
            const float pivot = rect->get_pivot().get_Item(axis);
            const float position = rect->get_anchoredPosition().get_Item(axis);
            return axis == 0 ? position - pivot * size : -position - (1.0f - pivot) * size;
        }
        // The size delta is the size itself as long as both anchors are at one point, as they are
        // for the rects placed here.
        static float Size(Ref<RectTransform> rect, int32_t axis) { return rect->get_sizeDelta().get_Item(axis); }
        void Layout(Ref<RectTransform> root)
        {
            // Marked explicitly, so that the pass runs whether or not the test's setup has marked
            // the root. Several marks of one root still make one rebuild.
            LayoutRebuilder::MarkLayoutForRebuild(root);
            Frame();
        }
    };

    // Thirds of the spare room have no exact float value, and the table gives some of them to four
    // decimals, so the stacked cases compare within this distance.
    constexpr float kTolerance = 1e-3f;
}

TEST_F(LayoutGroupTest, StackedGroupsSizeAndPlaceTheirChildren)
{
    struct Case
    {
        const char* what;
        float size;
        // Only the position along the row matters: 0 is the start and 1 the centre.
        int32_t alignment;  // of the horizontal group; the vertical one takes it as a row
        bool forceExpand, controlSize;
        float preferred;    // of each child; min is 100
        float keptSize;     // a child's own size when the group does not control it
        float insets[3], sizes[3];
        float totalMin, totalPreferred;
    };
    // The spare room of the expanded case for each child: the children, gaps and padding need 330
    // of 440, and 110 is shared by three.
    const float third = 110.0f / 3.0f;
    // Every case has three children, a gap of 10 and a padding of 5. The centred case moves the
    // block by half of 440 - 330, so it starts at 5 + 55 = 60. At 405 the group is halfway from
    // its minimum 330 to its preferred 480, so each child gets half of the way from 100 to 150,
    // which is 125. Below 330 the children keep 100 and run over the edge.
    const Case cases[] = {
        { "fits exactly", 330, 0, false, true, 100, 0, { 5, 115, 225 }, { 100, 100, 100 }, 330, 330 },
        { "centred surplus", 440, 1, false, true, 100, 0, { 60, 170, 280 }, { 100, 100, 100 }, 330, 330 },
        { "expanded", 440, 1, true, true, 100, 0, { 5, 115 + third, 225 + 2 * third }, { 100 + third, 100 + third, 100 + third }, 330, 330 },
        { "too narrow: minimum sizes, overflowing", 300, 0, false, true, 150, 0, { 5, 115, 225 }, { 100, 100, 100 }, 330, 480 },
        { "between minimum and preferred", 405, 0, false, true, 150, 0, { 5, 140, 275 }, { 125, 125, 125 }, 330, 480 },
        { "own size in an expanded slot", 440, 1, true, false, 100, 80, { 5 + 28.3333f, 151.6667f + 28.3333f, 298.3333f + 28.3333f }, { 80, 80, 80 },
          270, 270 },
    };
    for (const bool vertical : { false, true })
    {
        const int32_t axis = vertical ? 1 : 0;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (vertical ? " (vertical)" : " (horizontal)"));
            Ref<RectTransform> root = vertical ? Root("Group", 50, c.size) : Root("Group", c.size, 50);
            Ref<HorizontalOrVerticalLayoutGroup> group = StackedGroup(root, vertical);
            Pad(group, 5);
            group->set_spacing(10);
            // Alignments count three to a row, so the place along a row is the remainder by 3 and
            // the place down a column is the quotient. Centre along the row, 1, becomes 3, which
            // is centre down the column at the left.
            group->set_childAlignment((TextAnchor)(vertical ? (c.alignment % 3) * 3 : c.alignment));
            if (vertical)
            {
                // Just the stacking axis is changed. Across it, expansion and size control keep
                // their defaults, which is why the children fill the padded width or height there
                // in every case.
                group->set_childForceExpandHeight(c.forceExpand);
                group->set_childControlHeight(c.controlSize);
            }
            else
            {
                group->set_childForceExpandWidth(c.forceExpand);
                group->set_childControlWidth(c.controlSize);
            }
            Ref<RectTransform> children[3];
            for (Ref<RectTransform>& child : children)
            {
                child = Child(root, axis, 100, c.preferred);
                if (!c.controlSize)
                {
                    // The size must be there before the layout, because the group reads it instead
                    // of the reported 100. Total: 3 x 80 + 20 + 10 = 270. The other 170 widens
                    // each slot to about 136.67, and the child sits in its middle, (136.67 - 80) /
                    // 2 = 28.33 from the slot's start. The 20 across is replaced, as the group
                    // still controls that axis.
                    Vector2 own(20, 20);
                    own.set_Item(axis, c.keptSize);
                    child->set_sizeDelta(own);
                }
            }
            Layout(root);
            EXPECT_NEAR(vertical ? group->get_minHeight() : group->get_minWidth(), c.totalMin, kTolerance);
            EXPECT_NEAR(vertical ? group->get_preferredHeight() : group->get_preferredWidth(), c.totalPreferred, kTolerance);
            // Across: the largest child and the padding.
            EXPECT_NEAR(vertical ? group->get_minWidth() : group->get_minHeight(), 30, kTolerance);
            // The children report 0, but forced expansion counts each of them as at least 1.
            // Across the stack the largest is taken and not the sum, hence 1 and not 3.
            EXPECT_NEAR(vertical ? group->get_flexibleWidth() : group->get_flexibleHeight(), 1, kTolerance);
            for (int32_t i = 0; i < 3; ++i)
            {
                EXPECT_NEAR(Inset(children[i], axis), c.insets[i], kTolerance) << i;
                EXPECT_NEAR(Size(children[i], axis), c.sizes[i], kTolerance) << i;
                // Across: the padded 40 (expanded by default), from the padding edge.
                EXPECT_NEAR(Inset(children[i], 1 - axis), 5, kTolerance) << i;
                EXPECT_NEAR(Size(children[i], 1 - axis), 40, kTolerance) << i;
            }
        }
    }
}

TEST_F(LayoutGroupTest, InactiveAndIgnoredChildrenAreNeitherMeasuredNorPlaced)
{
    Ref<RectTransform> root = Root("Group", 400, 50);
    Ref<HorizontalLayoutGroup> group = Add<HorizontalLayoutGroup>(root);
    // With expansion on, the two children that count would share the spare 200 of the row, and the
    // second would not start at 100.
    group->set_childForceExpandWidth(false);
    Ref<RectTransform> first = Child(root, 0, 100, 100);
    Ref<RectTransform> inactive = Child(root, 0, 100, 100);
    inactive->get_gameObject()->SetActive(false);
    Ref<RectTransform> ignored = Child(root, 0, 100, 100);
    // Both ignorers answer true, so nothing speaks for keeping this child and it drops out of the
    // layout.
    Add<IgnorerProbe>(ignored)->ignore = true;
    Add<IgnorerProbe>(ignored)->ignore = true;
    Ref<RectTransform> kept = Child(root, 0, 100, 100);
    Add<IgnorerProbe>(kept)->ignore = true;
    Add<IgnorerProbe>(kept)->ignore = false;  // one false answer keeps it
    // Creating the children wrote their anchors already. Forgetting those writes leaves just the
    // ones the layout makes.
    ForgetWrittenAnchors();
    Layout(root);
    // Two children of 100. The kept one follows the first directly at 100, with no gap for the two
    // left out between them.
    EXPECT_FLOAT_EQ(group->get_preferredWidth(), 200);
    EXPECT_FLOAT_EQ(Inset(first, 0), 0);
    EXPECT_FLOAT_EQ(Inset(kept, 0), 100);
    EXPECT_FALSE(AnyAnchorWritten(inactive));
    EXPECT_FALSE(AnyAnchorWritten(ignored));
}

TEST_F(LayoutGroupTest, AGroupWithoutChildrenReportsItsPadding)
{
    for (const bool vertical : { false, true })
    {
        Ref<RectTransform> root = Root("Group", 100, 100);
        Ref<HorizontalOrVerticalLayoutGroup> group = StackedGroup(root, vertical);
        Pad(group, 5);
        // With children, one spacing too many is added up and then taken off again. Without
        // children none was added, and taking it off would turn the padding of 10 into 0.
        group->set_spacing(10);
        Layout(root);
        // Along the stacking axis the spacing is not taken off without children.
        EXPECT_FLOAT_EQ(group->get_minWidth(), 10) << vertical;
        EXPECT_FLOAT_EQ(group->get_preferredWidth(), 10) << vertical;
        EXPECT_FLOAT_EQ(group->get_minHeight(), 10) << vertical;
        EXPECT_FLOAT_EQ(group->get_preferredHeight(), 10) << vertical;
        // Forced expansion is on by default but works through the children, so a group without any
        // asks for no extra room.
        EXPECT_FLOAT_EQ(group->get_flexibleWidth(), 0) << vertical;
    }
}

TEST_F(LayoutGroupTest, TheGridFillsItsCellsByConstraintCornerAndAxis)
{
    struct Placed
    {
        int32_t child;
        float x, y;
    };
    struct Case
    {
        const char* what;
        GridLayoutGroup::Constraint constraint;
        int32_t count;
        GridLayoutGroup::Corner corner;
        GridLayoutGroup::Axis startAxis;
        int32_t alignment;
        int32_t children;
        float width, height;
        // The last one is the expected preferred height; the underscore keeps it apart from the
        // root's own height above.
        float minWidth, preferredWidth, height_;
        std::vector<Placed> placed;
    };
    using C = GridLayoutGroup::Constraint;
    using K = GridLayoutGroup::Corner;
    using A = GridLayoutGroup::Axis;
    // Cells keep their default of 100 by 100 without spacing. In the flexible case a width of 350
    // holds three columns, so ten children take four rows and the height is 400. The minimum width
    // is one column. The preferred width aims at a square: the root of 10 rounded up is 4 columns,
    // or 400, although the actual width lets just three stand side by side.
    const Case cases[] = {
        { "flexible", C::Flexible, 2, K::UpperLeft, A::Horizontal, 0, 10, 350, 400, 100, 400, 400,
          { { 0, 0, 0 }, { 1, 100, 0 }, { 2, 200, 0 }, { 3, 0, 100 }, { 9, 0, 300 } } },
        { "from the lower right", C::Flexible, 2, K::LowerRight, A::Horizontal, 0, 10, 350, 400, 100, 400, 400,
          { { 0, 200, 300 }, { 1, 100, 300 }, { 3, 200, 200 } } },
        { "two fixed rows", C::FixedRowCount, 2, K::UpperLeft, A::Horizontal, 0, 5, 350, 400, 300, 300, 200,
          { { 2, 200, 0 }, { 3, 0, 100 }, { 4, 100, 100 } } },
        { "three fixed columns", C::FixedColumnCount, 3, K::UpperLeft, A::Horizontal, 0, 6, 350, 400, 300, 300, 200,
          { { 2, 200, 0 }, { 5, 200, 100 } } },
        { "columns first", C::Flexible, 2, K::UpperLeft, A::Vertical, 0, 6, 350, 300, 100, 300, 200,
          { { 0, 0, 0 }, { 1, 0, 100 }, { 2, 0, 200 }, { 3, 100, 0 } } },
        { "centred block", C::FixedColumnCount, 2, K::UpperLeft, A::Horizontal, 1, 4, 350, 400, 200, 200, 200,
          { { 0, 75, 0 }, { 1, 175, 0 }, { 2, 75, 100 } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<RectTransform> root = Root("Grid", c.width, c.height);
        Ref<GridLayoutGroup> grid = Add<GridLayoutGroup>(root);
        // With two fixed rows the columns follow from the children: 5 / 2 rounded up is 3, so the
        // width is 300 and child 3 opens the second row.
        grid->set_constraint(c.constraint);
        // A flexible grid leaves the count unused: the first case has 2 here and still puts child
        // 2 in the third column.
        grid->set_constraintCount(c.count);
        // The corner mirrors the cell indices inside the block. From the lower right in 3 columns
        // and 4 rows, child 0 goes to column 2, row 3, which is 200 across and 300 down.
        grid->set_startCorner(c.corner);
        // Filling down first, a height of 300 holds three cells, so child 3 starts the second
        // column. The reported height is still 200, because it is worked out from the columns the
        // width holds: 6 / 3 = 2 rows.
        grid->set_startAxis(c.startAxis);
        // Alignment moves the whole block and not the single cells: two columns in 350 leave 150,
        // so the centred block starts at 75.
        grid->set_childAlignment((TextAnchor)c.alignment);
        std::vector<Ref<RectTransform>> children;
        for (int32_t i = 0; i < c.children; ++i)
            children.push_back(Child(root, 0, 1, 1));  // the grid ignores what children report
        Layout(root);
        EXPECT_FLOAT_EQ(grid->get_minWidth(), c.minWidth);
        EXPECT_FLOAT_EQ(grid->get_preferredWidth(), c.preferredWidth);
        EXPECT_FLOAT_EQ(grid->get_preferredHeight(), c.height_);
        // The grid reports its flexible size as not set, so a parent gives it extra room just when
        // forced to expand.
        EXPECT_FLOAT_EQ(grid->get_flexibleWidth(), -1);
        for (const Placed& p : c.placed)
        {
            EXPECT_FLOAT_EQ(Inset(children[(size_t)p.child], 0), p.x) << p.child;
            EXPECT_FLOAT_EQ(Inset(children[(size_t)p.child], 1), p.y) << p.child;
        }
        // The child reported 1 by 20, and the cell size replaces both. The anchor checked below is
        // the top left corner that Inset measures from.
        EXPECT_EQ(children[0]->get_sizeDelta(), Vector2(100, 100));
        EXPECT_EQ(children[0]->get_anchorMin(), Vector2(0, 1));
    }
}

TEST_F(LayoutGroupTest, GridCountsBelowOneAndEmptyCellsNeverDivideByZero)
{
    Ref<RectTransform> root = Root("Grid", 350, 400);
    Ref<StoredGrid> grid = Add<StoredGrid>(root);
    for (const int32_t count : { 0, -4 })
    {
        // Starting from 5 each time makes the 1 the result of the call below and not what the
        // previous round left behind.
        grid->set_constraintCount(5);
        grid->set_constraintCount(count);
        EXPECT_EQ(grid->get_constraintCount(), 1) << count;
    }
    std::vector<Ref<RectTransform>> children;
    for (int32_t i = 0; i < 3; ++i)
        children.push_back(Child(root, 0, 1, 1));

    // Stored data past the setter: read as one column, one row.
    for (const GridLayoutGroup::Constraint constraint : { GridLayoutGroup::Constraint::FixedColumnCount, GridLayoutGroup::Constraint::FixedRowCount })
    {
        grid->set_constraint(constraint);
        grid->StoreCount(0);
        Layout(root);
        const bool columns = constraint == GridLayoutGroup::Constraint::FixedColumnCount;
        // Three cells in one column are 100 by 300, and in one row 300 by 100. The third one is
        // two cells along, at 200.
        EXPECT_FLOAT_EQ(grid->get_preferredWidth(), columns ? 100 : 300);
        EXPECT_FLOAT_EQ(grid->get_preferredHeight(), columns ? 300 : 100);
        EXPECT_FLOAT_EQ(Inset(children[2], columns ? 1 : 0), 200);
    }

    // Cells and spacing that take no room: one row of cells on top of each other.
    grid->set_constraint(GridLayoutGroup::Constraint::Flexible);
    // Spacing is still 0, so a cell and its gap together measure 0. The count of cells that fit is
    // a division by that sum, so this case has to be handled before dividing.
    grid->set_cellSize(Vector2(0, 0));
    Layout(root);
    EXPECT_FLOAT_EQ(grid->get_preferredHeight(), 0);
    for (const Ref<RectTransform>& child : children)
        EXPECT_FLOAT_EQ(Inset(child, 0), 0);
    grid->set_cellSize(Vector2(10, 10));
    // The same sum of 0 from sizes that are not 0 themselves: a cell of 10 and a gap of -10 cancel
    // out.
    grid->set_spacing(Vector2(-10, -10));
    Layout(root);
    EXPECT_FLOAT_EQ(grid->get_preferredHeight(), 10);  // one row: (10 - 10) x 1 + 10

    // Far more fixed rows than children: the columns round to 0, placed as 1.
    grid->set_spacing(Vector2(0, 0));
    grid->set_cellSize(Vector2(100, 100));
    grid->set_constraint(GridLayoutGroup::Constraint::FixedRowCount);
    // Three children over 5000 rows is 0.0006 of a column. Placed with one cell to a row, the
    // third child is at 0 across and 2 x 100 = 200 down.
    grid->set_constraintCount(5000);
    Layout(root);
    EXPECT_FLOAT_EQ(Inset(children[2], 0), 0);
    EXPECT_FLOAT_EQ(Inset(children[2], 1), 200);
}

TEST_F(LayoutGroupTest, ASetterMarksOneRebuildAndANestedGroupFollowsItsParent)
{
    Ref<RectTransform> root = Root("Row", 400, 50);
    Ref<CountingHorizontalGroup> group = Add<CountingHorizontalGroup>(root);
    group->set_childForceExpandWidth(false);
    Ref<RectTransform> a = Child(root, 0, 100, 100), b = Child(root, 0, 100, 100);
    Layout(root);
    // Adding the group and the children and calling Layout make one rebuild together. The later
    // counts build on this 1, so the test stops here if it is wrong.
    ASSERT_EQ(group->passes, 1);
    EXPECT_FLOAT_EQ(Inset(b, 0), 100);

    // Just a frame follows, without Layout, so the setter's own mark has to bring the rebuild. The
    // second child moves from 100 to 100 + 20.
    group->set_spacing(20);
    Frame();
    EXPECT_EQ(group->passes, 2);
    EXPECT_FLOAT_EQ(Inset(b, 0), 120);
    group->set_spacing(20);  // the same value
    Frame();
    EXPECT_EQ(group->passes, 2);

    // The outer column sizes the inner row before the row centres its children in it, in the
    // pass the inner row's mark started.
    Ref<RectTransform> column = Root("Column", 300, 200);
    Ref<VerticalLayoutGroup> outer = Add<VerticalLayoutGroup>(column);
    Ref<RectTransform> rowRect = NewRect("Inner", column);
    Place(rowRect, Vector2(0, 0), Vector2(0, 0), Vector2(0, 0));
    Ref<HorizontalLayoutGroup> inner = Add<HorizontalLayoutGroup>(rowRect);
    inner->set_childForceExpandWidth(false);
    // The value 1 is centred along the row. The cell's place then depends on the row's width,
    // which makes the order of the two groups visible.
    inner->set_childAlignment((TextAnchor)1);
    Ref<RectTransform> cell = Child(rowRect, 0, 100, 100);
    Layout(column);
    EXPECT_FLOAT_EQ(Inset(cell, 0), 100);  // (300 - 100) / 2
    // The mark below goes to the inner row and climbs to the column, which widens the row to 500
    // first. The cell then lands at (500 - 100) / 2 = 200. If the row were laid out before its
    // parent, it would still use 300 and give 100.
    Place(column, Vector2(0, 0), Vector2(0, 0), Vector2(500, 200));
    LayoutRebuilder::MarkLayoutForRebuild(rowRect);
    Frame();
    EXPECT_FLOAT_EQ(Size(rowRect, 0), 500);
    EXPECT_FLOAT_EQ(Inset(cell, 0), 200);
    EXPECT_TRUE(outer->IsActive());
    EXPECT_FLOAT_EQ(Inset(a, 0), 0);
}

TEST_F(LayoutGroupTest, TheGroupsOneLookUpOfAChildsSizesAnswersAsTheThreeQueries)
{
    struct Case
    {
        const char* what;
        int32_t priorities[2];
        float min[2], preferred[2], flexible[2];
        bool secondEnabled;
    };
    // With equal priorities each size takes its own largest value, so minimum and preferred may
    // come from different elements: 30 and 40 in the first case. In the second, priority 2 answers
    // with 10 and 40, but its flexible -1 is not set, so the lower element's 3 is used. In the
    // third, the preferred 5 is raised to the minimum of 50.
    const Case cases[] = {
        { "largest of equals", { 1, 1 }, { 10, 30 }, { 40, 20 }, { 0, 2 }, true },
        { "higher priority wins", { 2, 1 }, { 10, 30 }, { 40, 70 }, { -1, 3 }, true },
        { "none reports: 0; preferred below min", { 0, 0 }, { 50, -1 }, { 5, -1 }, { -1, -1 }, true },
        { "a disabled element is not asked", { 0, 5 }, { 10, 90 }, { 20, 90 }, { 1, 9 }, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<RectTransform> rect = NewRect("Sized");
        for (int32_t e = 0; e < 2; ++e)
        {
            Ref<SizedChild> element = Add<SizedChild>(rect);
            for (int32_t axis = 0; axis < 2; ++axis)
            {
                // Heights are one more than widths, so a query that reads the wrong axis gives a
                // different number.
                element->min[axis] = c.min[e] + (float)axis;
                element->preferred[axis] = c.preferred[e] + (float)axis;
                element->flexible[axis] = c.flexible[e];
            }
            element->priority = c.priorities[e];
            if (e == 1 && !c.secondEnabled)
                element->set_enabled(false);
        }
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            // Left without values on purpose: GetSizes has to write all three.
            float min, preferred, flexible;
            LayoutUtility::GetSizes(rect, axis, min, preferred, flexible);
            EXPECT_EQ(min, LayoutUtility::GetMinSize(rect, axis)) << axis;
            EXPECT_EQ(preferred, LayoutUtility::GetPreferredSize(rect, axis)) << axis;
            EXPECT_EQ(flexible, LayoutUtility::GetFlexibleSize(rect, axis)) << axis;
            // Comparing the two ways of asking would not notice a mistake they share. This fixed
            // value does: the disabled element would give 90 in place of 10, or 91 in place of 11
            // for the height.
            if (!c.secondEnabled)
            {
                EXPECT_EQ(min, 10 + axis);
            }
        }
    }
    // Starting at 1 shows that a null rect still writes all three results, as 0, and does not
    // leave the caller's old values.
    float min = 1, preferred = 1, flexible = 1;
    LayoutUtility::GetSizes(nullptr, 0, min, preferred, flexible);
    EXPECT_TRUE(min == 0 && preferred == 0 && flexible == 0);
}

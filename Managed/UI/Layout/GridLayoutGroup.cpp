/*
 * Arranges children in a grid of equally sized cells. The input passes work out how much room the
 * grid asks for; SetCellsAlongAxis then sizes the children for axis 0 and places them for axis 1.
 * Order matters: the horizontal input pass is the one that calls the base class, and with a
 * flexible constraint the row count depends on the width the rect already has. Both sides must
 * count cells alike, or the requested size and the placed grid would disagree.
 */
#include "Managed/UI/Layout/GridLayoutGroup.h"

#include <math.h>
#include <stdint.h>

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Math/Geometry.h"

namespace MorvaEngine::UI
{
    namespace
    {
        // Anchored position, anchors and size delta on both axes.
        constexpr int32_t kDrivenCell = 16134;

        inline int32_t CeilToInt(float value) { return FloatToInt<int32_t>(ceilf(value)); }
        inline int32_t FloorToInt(float value) { return FloatToInt<int32_t>(floorf(value)); }
        // The lower bound first.
        inline int32_t Clamp(int32_t value, int32_t min, int32_t max) { return value < min ? min : (value > max ? max : value); }
    }

    // m_ConstraintCount matters only for the two fixed constraints; the flexible one ignores it.
    GridLayoutGroup::GridLayoutGroup()
        : m_StartCorner(Corner::UpperLeft),
          m_StartAxis(Axis::Horizontal),
          m_CellSize(100.0f, 100.0f),
          m_Spacing(0.0f, 0.0f),
          m_Constraint(Constraint::Flexible),
          m_ConstraintCount(2)
    {
    }

    int32_t GridLayoutGroup::CellsThatFit(float size, int32_t padding, float cell, float spacing)
    {
        // Cells that take up no room would mean dividing by 0 or less, so any number is said to
        // fit. Callers bring the huge count down again through the child count.
        if (cell + spacing <= 0.0f)
            return INT32_MAX;
        // n cells have only n - 1 gaps, so one spacing is added to the room to make each cell cost
        // cell + spacing. For 320 units, no padding, cells of 100 and gaps of 10, 330 / 110 gives
        // 3. The 0.001 keeps an exact fit from rounding down to 2.
        const int32_t fit = FloorToInt((size - (float)padding + spacing + 0.001f) / (cell + spacing));
        // At least one cell, however narrow the rect; callers divide by this result.
        return fit > 1 ? fit : 1;
    }

    void GridLayoutGroup::CalculateLayoutInputHorizontal()
    {
        // The base pass runs before the children are counted, so the count comes from the list as
        // that pass leaves it.
        LayoutGroup::CalculateLayoutInputHorizontal();
        const int32_t n = get_rectChildren()->get_Count();
        int32_t minColumns, preferredColumns;
        switch (m_Constraint)
        {
            case Constraint::FixedColumnCount:
                minColumns = preferredColumns = ConstraintCount();
                break;
            case Constraint::FixedRowCount:
                // Seven children in 3 rows need 3 columns (2.332 rounded up). The 0.001 keeps a
                // float error in an exact division from adding an empty column: 6 in 3 gives
                // 1.999, so 2.
                minColumns = preferredColumns = CeilToInt((float)n / (float)ConstraintCount() - 0.001f);
                break;
            default:
                // A flexible grid can shrink to one column but prefers a roughly square shape: 10
                // children have a root of about 3.16, so 4 columns.
                minColumns = 1;
                preferredColumns = CeilToInt(sqrtf((float)n));
                break;
        }
        const float padding = (float)m_Padding->get_horizontal();
        // Each column brings its spacing along, and the surplus one is taken off at the end:
        // padding 20 and 3 columns of 100 with gaps of 10 give 20 + 330 - 10 = 340.
        SetLayoutInputForAxis(padding + (m_CellSize.x + m_Spacing.x) * (float)minColumns - m_Spacing.x,
                              padding + (m_CellSize.x + m_Spacing.x) * (float)preferredColumns - m_Spacing.x, -1.0f, 0);
    }

    void GridLayoutGroup::CalculateLayoutInputVertical()
    {
        const int32_t n = get_rectChildren()->get_Count();
        int32_t rows;
        switch (m_Constraint)
        {
            case Constraint::FixedColumnCount:
                rows = CeilToInt((float)n / (float)ConstraintCount() - 0.001f);
                break;
            case Constraint::FixedRowCount:
                rows = ConstraintCount();
                break;
            default:
            {
                // Reads the width as it is now, so the horizontal layout has to be settled before
                // this pass; an older width would give the wrong number of rows.
                const float width = get_rectTransform()->get_rect().get_width();
                const int32_t columns = CellsThatFit(width, m_Padding->get_horizontal(), m_CellSize.x, m_Spacing.x);
                rows = CeilToInt((float)n / (float)columns);
                break;
            }
        }
        const float height = (float)m_Padding->get_vertical() + (m_CellSize.y + m_Spacing.y) * (float)rows - m_Spacing.y;
        // Minimum and preferred height are the same, since the row count is already decided here.
        SetLayoutInputForAxis(height, height, -1.0f, 1);
    }

    void GridLayoutGroup::SetCellsAlongAxis(int32_t axis)
    {
        Ref<RectList> children = get_rectChildren();
        const int32_t n = children->get_Count();
        if (axis == 0)
        {
            // Sizes only: the vertical pass places, once both axes have their sizes.
            for (int32_t i = 0; i < n; ++i)
            {
                Ref<RectTransform> rect = children->get_Item(i);
                m_Tracker.Add(Ref<Object>(this), rect, (DrivenTransformProperties)kDrivenCell);
                // Both anchors sit on the parent's top left corner. With the anchors together, the
                // size delta is the cell's actual size and doesn't change with the parent's.
                rect->set_anchorMin(Vector2(0.0f, 1.0f));
                rect->set_anchorMax(Vector2(0.0f, 1.0f));
                rect->set_sizeDelta(m_CellSize);
            }
            return;
        }

        const Vector2 size = get_rectTransform()->get_rect().get_size();
        int32_t cellCountX, cellCountY;
        switch (m_Constraint)
        {
            case Constraint::FixedColumnCount:
                cellCountX = ConstraintCount();
                cellCountY = CeilToInt((float)n / (float)cellCountX - 0.001f);
                break;
            case Constraint::FixedRowCount:
                cellCountY = ConstraintCount();
                cellCountX = CeilToInt((float)n / (float)cellCountY - 0.001f);
                break;
            default:
                cellCountX = CellsThatFit(size.x, m_Padding->get_horizontal(), m_CellSize.x, m_Spacing.x);
                cellCountY = CellsThatFit(size.y, m_Padding->get_vertical(), m_CellSize.y, m_Spacing.y);
                break;
        }
        // The corner's number holds two choices: an odd value mirrors the columns, and 2 or more
        // mirrors the rows. So 3 mirrors both.
        const int32_t cornerX = (int32_t)m_StartCorner % 2;
        const int32_t cornerY = (int32_t)m_StartCorner / 2;
        // A fixed count above 1000 with fewer children rounds the other count to 0: the cells
        // along the main axis stay at least 1, so the divisions below never meet 0.
        int32_t cellsPerMainAxis, actualCellCountX, actualCellCountY;
        if (m_StartAxis == Axis::Horizontal)
        {
            cellsPerMainAxis = cellCountX > 1 ? cellCountX : 1;
            // Narrows the grid to the cells in use, so that alignment works on the real extent:
            // with room for 5 columns and 3 children, only 3 count.
            actualCellCountX = Clamp(cellCountX, 1, n);
            // Seven children at 3 per row use 3 rows, even if more would fit.
            actualCellCountY = Clamp(cellCountY, 1, CeilToInt((float)n / (float)cellsPerMainAxis));
        }
        else
        {
            cellsPerMainAxis = cellCountY > 1 ? cellCountY : 1;
            actualCellCountY = Clamp(cellCountY, 1, n);
            actualCellCountX = Clamp(cellCountX, 1, CeilToInt((float)n / (float)cellsPerMainAxis));
        }
        // The gaps are one fewer than the cells: 3 cells of 100 with gaps of 10 span 320.
        const Vector2 requiredSpace((float)actualCellCountX * m_CellSize.x + (float)(actualCellCountX - 1) * m_Spacing.x,
                                    (float)actualCellCountY * m_CellSize.y + (float)(actualCellCountY - 1) * m_Spacing.y);
        const Vector2 startOffset(GetStartOffset(0, requiredSpace.x), GetStartOffset(1, requiredSpace.y));
        for (int32_t i = 0; i < n; ++i)
        {
            int32_t positionX, positionY;
            if (m_StartAxis == Axis::Horizontal)
            {
                // The remainder runs along the row and the quotient picks the row: with 3 per row,
                // child 4 lands in column 1, row 1. The vertical start axis swaps the two.
                positionX = i % cellsPerMainAxis;
                positionY = i / cellsPerMainAxis;
            }
            else
            {
                positionX = i / cellsPerMainAxis;
                positionY = i % cellsPerMainAxis;
            }
            // Mirrors within the used columns rather than those that would fit: of 3 columns, 0
            // becomes 2 and 2 becomes 0.
            if (cornerX == 1)
                positionX = actualCellCountX - 1 - positionX;
            if (cornerY == 1)
                positionY = actualCellCountY - 1 - positionY;
            Ref<RectTransform> rect = children->get_Item(i);
            // One step is a cell plus its spacing, so with 100 and 10 position 2 lies 220 from the
            // start offset.
            SetChildAlongAxis(rect, 0, startOffset.x + (m_CellSize.x + m_Spacing.x) * (float)positionX, m_CellSize.x);
            SetChildAlongAxis(rect, 1, startOffset.y + (m_CellSize.y + m_Spacing.y) * (float)positionY, m_CellSize.y);
        }
    }
}

QUORAX_REGISTER(MorvaEngine::UI::GridLayoutGroup, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "Layout/Grid Layout Group", 152);
    // Stored scenes refer to these fields by name; a rename would need the former name declared,
    // as TouchInputModule does.
    QUORAX_FIELD(m_StartCorner, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_StartAxis, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_CellSize, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Spacing, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Constraint, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_ConstraintCount, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_startCorner);
    QUORAX_METHOD(set_startCorner);
    QUORAX_METHOD(get_startAxis);
    QUORAX_METHOD(set_startAxis);
    QUORAX_METHOD(get_cellSize);
    QUORAX_METHOD(set_cellSize);
    QUORAX_METHOD(get_spacing);
    QUORAX_METHOD(set_spacing);
    QUORAX_METHOD(get_constraint);
    QUORAX_METHOD(set_constraint);
    QUORAX_METHOD(get_constraintCount);
    QUORAX_METHOD(set_constraintCount);
    QUORAX_METHOD(CalculateLayoutInputHorizontal);
    QUORAX_METHOD(CalculateLayoutInputVertical);
    QUORAX_METHOD(SetLayoutHorizontal);
    QUORAX_METHOD(SetLayoutVertical);
    QUORAX_METHOD(SetCellsAlongAxis, QUORAX_PRIVATE);
    // The three enums are registered as nested types of the class, unlike those of CanvasScaler,
    // which are registered on their own.
    QUORAX_NESTED(MorvaEngine::UI::GridLayoutGroup::Corner);
    QUORAX_NESTED(MorvaEngine::UI::GridLayoutGroup::Axis);
    QUORAX_NESTED(MorvaEngine::UI::GridLayoutGroup::Constraint);
}

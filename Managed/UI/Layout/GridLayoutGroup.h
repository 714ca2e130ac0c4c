#pragma once
// [SECTION] MorvaEngine.UI.GridLayoutGroup: the children in a grid of equal cells, separated by
// the spacing, filled row by row (start axis horizontal) or column by column from the start
// corner; the block is aligned inside the padded rect by the child alignment. The column
// count follows the available width (flexible) or the constraint: a fixed column or row
// count. A count below 1 from stored data is read as 1.
//   grid->set_constraint(GridLayoutGroup::Constraint::FixedColumnCount);  grid->set_constraintCount(3);

#include "Managed/UI/Layout/LayoutGroup.h"

namespace MorvaEngine::UI
{
    class GridLayoutGroup : public LayoutGroup
    {
        QUORAX_CLASS(GridLayoutGroup, "MorvaEngine.UI", "GridLayoutGroup", LayoutGroup)

    public:
        // Bit 0: the first cell is on the right; bit 1: at the bottom.
        enum class Corner : int32_t
        {
            UpperLeft = 0,
            UpperRight = 1,
            LowerLeft = 2,
            LowerRight = 3,
        };
        friend QUORAX_ENUM(Corner, "MorvaEngine.UI", "Corner")
        enum class Axis : int32_t
        {
            Horizontal = 0,
            Vertical = 1,
        };
        friend QUORAX_ENUM(Axis, "MorvaEngine.UI", "Axis")
        enum class Constraint : int32_t
        {
            Flexible = 0,
            FixedColumnCount = 1,
            FixedRowCount = 2,
        };
        friend QUORAX_ENUM(Constraint, "MorvaEngine.UI", "Constraint")

        GridLayoutGroup();

        Corner get_startCorner() { return m_StartCorner; }
        void set_startCorner(Corner value) { SetProperty(m_StartCorner, value); }
        Axis get_startAxis() { return m_StartAxis; }
        void set_startAxis(Axis value) { SetProperty(m_StartAxis, value); }
        Vector2 get_cellSize() { return m_CellSize; }
        void set_cellSize(Vector2 value) { SetProperty(m_CellSize, value); }
        Vector2 get_spacing() { return m_Spacing; }
        void set_spacing(Vector2 value) { SetProperty(m_Spacing, value); }
        Constraint get_constraint() { return m_Constraint; }
        void set_constraint(Constraint value) { SetProperty(m_Constraint, value); }
        int32_t get_constraintCount() { return m_ConstraintCount; }
        void set_constraintCount(int32_t value) { SetProperty(m_ConstraintCount, value < 1 ? 1 : value); }

        void CalculateLayoutInputHorizontal() override;
        void CalculateLayoutInputVertical() override;
        void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
        void SetLayoutVertical() override { SetCellsAlongAxis(1); }

    private:
        void SetCellsAlongAxis(int32_t axis);
        // The count the divisions use: never below 1.
        int32_t ConstraintCount() { return m_ConstraintCount < 1 ? 1 : m_ConstraintCount; }
        // Cells that fit along an axis of that size (at least 1); the largest count when a cell
        // and its spacing take no room.
        static int32_t CellsThatFit(float size, int32_t padding, float cell, float spacing);

    protected:
        Corner m_StartCorner;
        Axis m_StartAxis;
        Vector2 m_CellSize;
        Vector2 m_Spacing;
        Constraint m_Constraint;
        int32_t m_ConstraintCount;
    };
}

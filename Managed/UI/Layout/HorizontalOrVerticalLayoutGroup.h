#pragma once
// [SECTION] MorvaEngine.UI.HorizontalOrVerticalLayoutGroup and its two groups: children stacked
// along one axis with a spacing between them, each sized across the stacking axis to the
// padded rect (within its minimum and, unless flexible, preferred size) and along it between
// its minimum and preferred sizes as the room allows, any room beyond the preferred total
// shared by the flexible sizes. With a child-control flag off a child keeps its own size on
// that axis and sits in its slot by the child alignment; a force-expand flag makes every
// child's flexible size at least 1.
//   group->set_spacing(10);  group->set_childForceExpandWidth(false);  // laid out next frame
// HorizontalLayoutGroup stacks left to right, VerticalLayoutGroup top to bottom.

#include "Managed/UI/Layout/LayoutGroup.h"

namespace MorvaEngine::UI
{
    class HorizontalOrVerticalLayoutGroup : public LayoutGroup
    {
        QUORAX_CLASS(HorizontalOrVerticalLayoutGroup, "MorvaEngine.UI", "HorizontalOrVerticalLayoutGroup", LayoutGroup)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)

        HorizontalOrVerticalLayoutGroup();

        float get_spacing() { return m_Spacing; }
        void set_spacing(float value) { SetProperty(m_Spacing, value); }
        bool get_childForceExpandWidth() { return m_ChildForceExpandWidth; }
        void set_childForceExpandWidth(bool value) { SetProperty(m_ChildForceExpandWidth, value); }
        bool get_childForceExpandHeight() { return m_ChildForceExpandHeight; }
        void set_childForceExpandHeight(bool value) { SetProperty(m_ChildForceExpandHeight, value); }
        bool get_childControlWidth() { return m_ChildControlWidth; }
        void set_childControlWidth(bool value) { SetProperty(m_ChildControlWidth, value); }
        bool get_childControlHeight() { return m_ChildControlHeight; }
        void set_childControlHeight(bool value) { SetProperty(m_ChildControlHeight, value); }

    protected:
        // The totals of one axis, stored for the placing pass and the group's layout answers.
        void CalcAlongAxis(int32_t axis, bool isVertical);
        void SetChildrenAlongAxis(int32_t axis, bool isVertical);

    private:
        void GetChildSizes(Ref<RectTransform> child, int32_t axis, bool controlSize, bool childForceExpand, float& min, float& preferred,
                           float& flexible);

    protected:
        float m_Spacing;
        bool m_ChildForceExpandWidth;
        bool m_ChildForceExpandHeight;
        bool m_ChildControlWidth;
        bool m_ChildControlHeight;
    };

    class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup
    {
        QUORAX_CLASS(HorizontalLayoutGroup, "MorvaEngine.UI", "HorizontalLayoutGroup", HorizontalOrVerticalLayoutGroup)

    public:
        HorizontalLayoutGroup() {}

        void CalculateLayoutInputHorizontal() override;
        void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
        void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
        void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
    };

    // Stacks from the top: the four layout steps of the base with the vertical flag set.
    class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup
    {
        QUORAX_CLASS(VerticalLayoutGroup, "MorvaEngine.UI", "VerticalLayoutGroup", HorizontalOrVerticalLayoutGroup)

    public:
        VerticalLayoutGroup() {}

        void CalculateLayoutInputHorizontal() override;
        void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
        void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
        void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
    };
}

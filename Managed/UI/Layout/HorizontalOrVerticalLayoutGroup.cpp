/*
 * Measures and places the children of a group that stacks them along one axis. Each axis takes two
 * steps: CalcAlongAxis adds up the children's sizes and stores the totals, then
 * SetChildrenAlongAxis reads the totals back and positions each child, so measuring has to come
 * first. Both steps get the sizes from GetChildSizes under the same flags, which keeps the shares
 * in line with the totals. The horizontal and vertical groups differ only in the isVertical flag
 * they pass.
 */
#include "Managed/UI/Layout/HorizontalOrVerticalLayoutGroup.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"

namespace MorvaEngine::UI
{
    namespace
    {
        // The first when it is greater, else the second (so a NaN first gives the second).
        inline float Larger(float a, float b) { return a > b ? a : b; }
        // The lower bound first: it wins when it exceeds the upper one.
        inline float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }
        inline float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
        inline float OnAxis(Vector2 v, int32_t axis) { return axis == 0 ? v.x : v.y; }
    }

    HorizontalOrVerticalLayoutGroup::HorizontalOrVerticalLayoutGroup()
        : m_Spacing(0.0f), m_ChildForceExpandWidth(true), m_ChildForceExpandHeight(true), m_ChildControlWidth(true), m_ChildControlHeight(true)
    {
    }

    void HorizontalOrVerticalLayoutGroup::GetChildSizes(Ref<RectTransform> child, int32_t axis, bool controlSize, bool childForceExpand, float& min,
                                                         float& preferred, float& flexible)
    {
        // A child the group does not size gives its own size as both minimum and preferred, so its
        // slot can't shrink below it. sizeDelta equals that size only while the child's anchors
        // coincide on this axis.
        if (!controlSize)
        {
            min = OnAxis(child->get_sizeDelta(), axis);
            preferred = min;
            flexible = 0.0f;
        }
        else
            LayoutUtility::GetSizes(child, axis, min, preferred, flexible);
        // Applies after both branches, so a child that keeps its own size can still claim spare
        // room for its slot. A flexible size of 0 becomes 1, a 3 stays 3.
        if (childForceExpand)
            flexible = Larger(flexible, 1.0f);
    }

    void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int32_t axis, bool isVertical)
    {
        const float combinedPadding = (float)(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
        const bool controlSize = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
        const bool childForceExpand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
        // True when this axis runs across the stack: axis 1 of a horizontal group, axis 0 of a
        // vertical one.
        const bool alongOtherAxis = isVertical ^ (axis == 1);
        float totalMin = combinedPadding;
        float totalPreferred = combinedPadding;
        float totalFlexible = 0.0f;
        Ref<RectList> children = get_rectChildren();
        const int32_t count = children->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            float min, preferred, flexible;
            GetChildSizes(children->get_Item(i), axis, controlSize, childForceExpand, min, preferred, flexible);
            if (alongOtherAxis)
            {
                // Across the stack the largest child counts, not the sum. The total starts as the
                // bare padding, so each child is compared with it added: padding 20 with children
                // of 30 and 50 gives 70.
                totalMin = Larger(min + combinedPadding, totalMin);
                totalPreferred = Larger(preferred + combinedPadding, totalPreferred);
                totalFlexible = Larger(flexible, totalFlexible);
            }
            else
            {
                totalMin += min + m_Spacing;
                totalPreferred += preferred + m_Spacing;
                totalFlexible += flexible;
            }
        }
        // The loop added one spacing too many. Padding 20, spacing 5 and three children of 30 make
        // 125, less 5 is 120. An empty group added none and reports just its padding.
        if (!alongOtherAxis && count > 0)
        {
            totalMin -= m_Spacing;
            totalPreferred -= m_Spacing;
        }
        // Keeps the preferred total from falling below the minimum, which the placing step
        // subtracts from it and divides by. A lone child with minimum 80 and preferred 50 is
        // stored as 80 and 80.
        totalPreferred = Larger(totalMin, totalPreferred);
        SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
    }

    void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int32_t axis, bool isVertical)
    {
        const float size = OnAxis(get_rectTransform()->get_rect().get_size(), axis);
        const bool controlSize = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
        const bool childForceExpand = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
        const float alignmentOnAxis = GetAlignmentOnAxis(axis);
        const bool alongOtherAxis = isVertical ^ (axis == 1);
        const float paddingSum = (float)(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
        Ref<RectList> children = get_rectChildren();
        const int32_t count = children->get_Count();
        if (alongOtherAxis)
        {
            const float innerSize = size - paddingSum;
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<RectTransform> child = children->get_Item(i);
                float min, preferred, flexible;
                GetChildSizes(child, axis, controlSize, childForceExpand, min, preferred, flexible);
                // In a size of 200 with padding 20 the room is 180. A child with minimum 50 and
                // preferred 100 gets 100, or 180 if flexible; a minimum of 190 wins over the room
                // and gets 190.
                const float requiredSpace = Clamp(innerSize, min, flexible > 0.0f ? size : preferred);
                const float startOffset = GetStartOffset(axis, requiredSpace);
                if (controlSize)
                    SetChildAlongAxis(child, axis, startOffset, requiredSpace);
                else
                    SetChildAlongAxis(child, axis, startOffset + (requiredSpace - OnAxis(child->get_sizeDelta(), axis)) * alignmentOnAxis);
            }
            return;
        }

        float pos = (float)(axis == 0 ? m_Padding->get_left() : m_Padding->get_top());
        const float totalMin = GetTotalMinSize(axis);
        const float totalPreferred = GetTotalPreferredSize(axis);
        const float totalFlexible = GetTotalFlexibleSize(axis);
        // With no flexible size to take up the spare room, the whole block is moved by the
        // alignment. The offset is asked for the content alone, so the padding comes off the
        // total.
        if (totalFlexible == 0.0f && totalPreferred < size)
            pos = GetStartOffset(axis, totalPreferred - paddingSum);
        float minMaxLerp = 0.0f;
        // Totals of 80 and 200 in a size of 140 give 0.5, halfway from minimum to preferred. Equal
        // totals would divide by zero; the 0 kept then leaves each child at its minimum.
        if (totalMin != totalPreferred)
            minMaxLerp = Clamp01((size - totalMin) / (totalPreferred - totalMin));
        float itemFlexibleMultiplier = 0.0f;
        if (size > totalPreferred && totalFlexible > 0.0f)
            itemFlexibleMultiplier = (size - totalPreferred) / totalFlexible;
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<RectTransform> child = children->get_Item(i);
            float min, preferred, flexible;
            GetChildSizes(child, axis, controlSize, childForceExpand, min, preferred, flexible);
            // Flexible room is added only once the preferred total fits. With that total at 200 in
            // a size of 300, flexible sizes 1 and 3 turn two preferred 100s into 125 and 175.
            const float childSize = min + (preferred - min) * Clamp01(minMaxLerp) + flexible * itemFlexibleMultiplier;
            // An unsized child is only moved within its slot: 60 wide in a slot of 100 at
            // alignment 0.5, it starts 20 in. The position still advances by the whole slot.
            if (controlSize)
                SetChildAlongAxis(child, axis, pos, childSize);
            else
                SetChildAlongAxis(child, axis, pos + (childSize - OnAxis(child->get_sizeDelta(), axis)) * alignmentOnAxis);
            pos += childSize + m_Spacing;
        }
    }

    void HorizontalLayoutGroup::CalculateLayoutInputHorizontal()
    {
        // The base step runs here and not in the vertical input step, which calls CalcAlongAxis
        // alone, so the horizontal input step goes first.
        LayoutGroup::CalculateLayoutInputHorizontal();
        CalcAlongAxis(0, false);
    }

    void VerticalLayoutGroup::CalculateLayoutInputHorizontal()
    {
        LayoutGroup::CalculateLayoutInputHorizontal();
        CalcAlongAxis(0, true);
    }
}

// The abstract base registers no constructor; the two groups below do, and share the fields listed
// here.
QUORAX_REGISTER(MorvaEngine::UI::HorizontalOrVerticalLayoutGroup, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Spacing, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_ChildForceExpandWidth, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_ChildForceExpandHeight, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_ChildControlWidth, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_ChildControlHeight, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_METHOD(get_spacing);
    QUORAX_METHOD(set_spacing);
    QUORAX_METHOD(get_childForceExpandWidth);
    QUORAX_METHOD(set_childForceExpandWidth);
    QUORAX_METHOD(get_childForceExpandHeight);
    QUORAX_METHOD(set_childForceExpandHeight);
    QUORAX_METHOD(get_childControlWidth);
    QUORAX_METHOD(set_childControlWidth);
    QUORAX_METHOD(get_childControlHeight);
    QUORAX_METHOD(set_childControlHeight);
    QUORAX_METHOD(CalcAlongAxis, QUORAX_PROTECTED);
    QUORAX_METHOD(SetChildrenAlongAxis, QUORAX_PROTECTED);
    QUORAX_METHOD(GetChildSizes, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::UI::HorizontalLayoutGroup, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "Layout/Horizontal Layout Group", 150);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(CalculateLayoutInputHorizontal);
    QUORAX_METHOD(CalculateLayoutInputVertical);
    QUORAX_METHOD(SetLayoutHorizontal);
    QUORAX_METHOD(SetLayoutVertical);
}

QUORAX_REGISTER(MorvaEngine::UI::VerticalLayoutGroup, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "Layout/Vertical Layout Group", 151);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(CalculateLayoutInputHorizontal);
    QUORAX_METHOD(CalculateLayoutInputVertical);
    QUORAX_METHOD(SetLayoutHorizontal);
    QUORAX_METHOD(SetLayoutVertical);
}

#pragma once
// [SECTION] MorvaEngine.UI.LayoutGroup: the base of the components that lay out the child rect
// transforms of their object. The horizontal input pass collects the children to lay out
// (active ones whose layout ignorers do not all ask to be left out), each input pass stores
// the group's minimum, preferred and flexible totals on its axis (which the group then
// reports as a layout element), and the set passes place the children through
// SetChildAlongAxis: from the left edge on axis 0, from the top edge on axis 1, the content
// started by the padding and the child alignment (GetStartOffset).
// SetProperty stores a changed value and marks the group for a layout rebuild (SetDirty); an
// equal value changes nothing. SetDirty does nothing while the group is not active, otherwise
// marks the group's layout for rebuild, or, while the registry runs its layout pass, one frame
// later from a coroutine of the group. Main thread only.

#include "Managed/Api/Components/RectTransformDriverTracker.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/Api/Text/TextTypes.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"
#include "Managed/UI/Layout/LayoutInterfaces.h"
#include "Platform/ClassLibrary/Collections/Comparers.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine
{
    class RectOffset;
}

namespace System::Collections
{
    class IEnumerator;
}

namespace MorvaEngine::UI
{
    class LayoutGroup : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(LayoutGroup, "MorvaEngine.UI", "LayoutGroup", EventSystems::UIBehaviour, ILayoutElement, ILayoutGroup)

    public:
        QUORAX_CLASS_FLAGS(kQuoraxClassAbstract)
        using RectList = System::Collections::Generic::List<Ref<RectTransform>>;

        LayoutGroup();

        Ref<RectOffset> get_padding() { return m_Padding; }
        void set_padding(Ref<RectOffset> value) { SetProperty(m_Padding, value); }
        TextAnchor get_childAlignment() { return m_ChildAlignment; }
        void set_childAlignment(TextAnchor value) { SetProperty(m_ChildAlignment, value); }

        // The layout element's answers: the totals of the last input passes.
        virtual void CalculateLayoutInputHorizontal();
        virtual void CalculateLayoutInputVertical() = 0;
        virtual float get_minWidth() { return GetTotalMinSize(0); }
        virtual float get_preferredWidth() { return GetTotalPreferredSize(0); }
        virtual float get_flexibleWidth() { return GetTotalFlexibleSize(0); }
        virtual float get_minHeight() { return GetTotalMinSize(1); }
        virtual float get_preferredHeight() { return GetTotalPreferredSize(1); }
        virtual float get_flexibleHeight() { return GetTotalFlexibleSize(1); }
        virtual int32_t get_layoutPriority() { return 0; }
        virtual void SetLayoutHorizontal() = 0;
        virtual void SetLayoutVertical() = 0;

    protected:
        Ref<RectTransform> get_rectTransform();
        Ref<RectList> get_rectChildren() { return m_RectChildren; }

        float GetTotalMinSize(int32_t axis) { return m_TotalMinSize.get_Item(axis); }
        float GetTotalPreferredSize(int32_t axis) { return m_TotalPreferredSize.get_Item(axis); }
        float GetTotalFlexibleSize(int32_t axis) { return m_TotalFlexibleSize.get_Item(axis); }
        // 0, 0.5 or 1 by the child alignment's column (axis 0) or row (axis 1).
        float GetAlignmentOnAxis(int32_t axis);
        // Where content of that size starts: the leading padding plus the share of the surplus
        // the alignment gives before it (negative surplus moves it before the padding edge).
        float GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding);
        void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis);
        // From the left edge (axis 0) or the top edge (axis 1); nothing for a null child. The
        // form without a size keeps the child's size delta on the axis.
        void SetChildAlongAxis(Ref<RectTransform> rect, int32_t axis, float pos, float size);
        void SetChildAlongAxis(Ref<RectTransform> rect, int32_t axis, float pos);

        void OnEnable() override;
        void OnDisable() override;
        void OnDidApplyAnimationProperties() override { SetDirty(); }
        void OnRectTransformDimensionsChange() override;
        virtual void OnTransformChildrenChanged() { SetDirty(); }

        // References: both null, or current.Equals(value), is no change; values by their
        // equality (the type's Equals, else the bits; NaN equals NaN).
        template<class T>
        void SetProperty(T& currentValue, T newValue)
        {
            if constexpr (quorax::detail::IsRefType<T>::value)
            {
                if ((currentValue.Get() == nullptr && newValue.Get() == nullptr) ||
                    (currentValue.Get() != nullptr &&
                     currentValue.GetObject()->Equals(Ref<System::Object>::FromObject(newValue.GetObject()))))
                    return;
            }
            else if (quorax::collections::DefaultEquals(currentValue, newValue))
                return;
            currentValue = newValue;
            SetDirty();
        }

        virtual void SetDirty();

        Ref<RectOffset> m_Padding;
        TextAnchor m_ChildAlignment;

    private:
        bool get_isRootLayoutGroup();
        static Ref<System::Collections::IEnumerator> DelayedSetDirty(Ref<RectTransform> rectTransform);

        Ref<RectTransform> m_Rect;

    protected:
        RectTransformDriverTracker m_Tracker;

    private:
        Vector2 m_TotalMinSize;
        Vector2 m_TotalPreferredSize;
        Vector2 m_TotalFlexibleSize;
        Ref<RectList> m_RectChildren;
    };
}

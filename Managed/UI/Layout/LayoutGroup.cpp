/*
 * Turns the children of a group's object into a filtered list, measures and places content against
 * that list, and queues a new layout whenever something changes. The horizontal input pass must
 * run first, because it fills the child list and clears the tracker on which the later set passes
 * depend. Derived groups store their totals through SetLayoutInputForAxis, then position children
 * with GetStartOffset and SetChildAlongAxis. Changes arrive through SetDirty, which hands the
 * group's rect transform to LayoutRebuilder either at once or a frame later. The registration
 * block at the end lists the class's members for the runtime.
 */
#include "Managed/UI/Layout/LayoutGroup.h"

#include "Platform/ClassLibrary/Iterator.h"
#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/GUI/GUIStyle.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/Layout/GridLayoutGroup.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"
#include "Managed/UI/Utility/ObjectPool.h"

namespace MorvaEngine::UI
{
    namespace
    {
        // Anchored position, anchors and size delta on one axis; without the size delta.
        constexpr int32_t kDrivenWithSize[2] = { 7938, 12036 };
        // Each entry is its counterpart above less the size delta bit of that axis: 7938 - 3842 =
        // 4096 and 12036 - 3844 = 8192.
        constexpr int32_t kDrivenKeepingSize[2] = { 3842, 3844 };
        using ComponentList = System::Collections::Generic::List<Ref<Component>>;
    }

    LayoutGroup::LayoutGroup()
    {
        // GetStartOffset reads the padding and the horizontal input pass clears the child list,
        // both without a null test, so the two objects have to exist before the first pass.
        m_Padding = New<RectOffset>();
        m_ChildAlignment = TextAnchor::UpperLeft;
        m_RectChildren = New<RectList>();
    }

    Ref<RectTransform> LayoutGroup::get_rectTransform()
    {
        // The lookup is made on first use and repeated as long as the cached reference compares
        // equal to null.
        if (Object::CompareObjects(m_Rect, nullptr))
            m_Rect = GetComponent<RectTransform>();
        return m_Rect;
    }

    void LayoutGroup::CalculateLayoutInputHorizontal()
    {
        // The same list object is refilled on each pass, so a list obtained earlier from
        // get_rectChildren changes with it. The vertical passes do not collect again; an override
        // has to call this one to get current children.
        m_RectChildren->Clear();
        Ref<ComponentList> toIgnore = ListPool<Ref<Component>>::Get();
        Ref<RectTransform> self = get_rectTransform();
        const int32_t count = self->get_childCount();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<RectTransform> rect = As<RectTransform>(self->GetChild(i));
            if (rect.Get() == nullptr || !rect->get_gameObject()->get_activeInHierarchy())
                continue;
            // One pooled list serves all the children and is not cleared in this loop, so the
            // count below relies on GetComponents replacing the previous child's entries.
            rect->GetComponents(TypeOf<ILayoutIgnorer>(), toIgnore);
            const int32_t ignorers = toIgnore->get_Count();
            bool laidOut = ignorers == 0;
            // One ignorer answering false is enough to keep the child: answers true, false give
            // laidOut = true, while true, true leave it out. The enabled state of the ignorers is
            // not looked at here.
            for (int32_t j = 0; j < ignorers && !laidOut; ++j)
                laidOut = !Cast<ILayoutIgnorer>(toIgnore->get_Item(j))->get_ignoreLayout();
            if (laidOut)
                m_RectChildren->Add(rect);
        }
        ListPool<Ref<Component>>::Release(toIgnore);
        // Clearing belongs here, ahead of both set passes. If each set pass cleared the tracker,
        // the vertical one would drop what the horizontal one had just declared.
        m_Tracker.Clear();
    }

    float LayoutGroup::GetAlignmentOnAxis(int32_t axis)
    {
        // The anchor is read as a cell of a grid three wide, counted row by row. Value 5 is column
        // 2, row 1, which gives 1 on axis 0 and 0.5 on axis 1.
        const int32_t alignment = (int32_t)m_ChildAlignment;
        return axis == 0 ? (float)Rem(alignment, 3) * 0.5f : (float)Div(alignment, 3) * 0.5f;
    }

    float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding)
    {
        // With a width of 200, content of 100, left padding 10 and right padding 20, the surplus
        // is 70; alignment 0.5 starts the content at 10 + 35 = 45. At a width of 100 the surplus
        // is -30 and the start is 10 - 15 = -5.
        const float requiredSpace = requiredSpaceWithoutPadding + (float)(axis == 0 ? m_Padding->get_horizontal() : m_Padding->get_vertical());
        const float availableSpace = get_rectTransform()->get_rect().get_size().get_Item(axis);
        const float surplusSpace = availableSpace - requiredSpace;
        return (float)(axis == 0 ? m_Padding->get_left() : m_Padding->get_top()) + surplusSpace * GetAlignmentOnAxis(axis);
    }

    void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
    {
        m_TotalMinSize.set_Item(axis, totalMin);
        m_TotalPreferredSize.set_Item(axis, totalPreferred);
        m_TotalFlexibleSize.set_Item(axis, totalFlexible);
    }

    void LayoutGroup::SetChildAlongAxis(Ref<RectTransform> rect, int32_t axis, float pos, float size)
    {
        if (Object::CompareObjects(rect, nullptr))
            return;
        m_Tracker.Add(Ref<Object>(this), rect, (DrivenTransformProperties)kDrivenWithSize[axis == 0 ? 0 : 1]);
        rect->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos, size);
    }

    void LayoutGroup::SetChildAlongAxis(Ref<RectTransform> rect, int32_t axis, float pos)
    {
        if (Object::CompareObjects(rect, nullptr))
            return;
        m_Tracker.Add(Ref<Object>(this), rect, (DrivenTransformProperties)kDrivenKeepingSize[axis == 0 ? 0 : 1]);
        // Passing the present size delta as the size keeps it unchanged only while the anchors on
        // this axis coincide, the state in which size delta and size are the same number.
        rect->SetInsetAndSizeFromParentEdge(axis == 0 ? RectTransform::Edge::Left : RectTransform::Edge::Top, pos,
                                            rect->get_sizeDelta().get_Item(axis));
    }

    void LayoutGroup::OnEnable()
    {
        UIBehaviour::OnEnable();
        SetDirty();
    }

    void LayoutGroup::OnDisable()
    {
        m_Tracker.Clear();
        // Marks directly instead of through SetDirty, whose IsActive test could swallow the
        // request while the group is going inactive. Enclosing groups still need to close the gap
        // it leaves.
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
        UIBehaviour::OnDisable();
    }

    bool LayoutGroup::get_isRootLayoutGroup()
    {
        Ref<Transform> parent = get_transform()->get_parent();
        if (Object::CompareObjects(parent, nullptr))
            return true;
        // Looks at the direct parent alone and makes no enabled test, so a group further up, past
        // a plain parent, does not count.
        return Object::CompareObjects(parent->GetComponent(TypeOf<ILayoutGroup>()), nullptr);
    }

    void LayoutGroup::OnRectTransformDimensionsChange()
    {
        UIBehaviour::OnRectTransformDimensionsChange();
        // A nested group is usually resized by its parent's set pass, and that pass goes on into
        // the nested group by itself; marking again here would request the same work twice.
        if (get_isRootLayoutGroup())
            SetDirty();
    }

    void LayoutGroup::SetDirty()
    {
        if (!IsActive())
            return;
        if (!CanvasUpdateRegistry::IsRebuildingLayout())
            LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
        else
            StartCoroutine(DelayedSetDirty(get_rectTransform()));
    }

    Ref<System::Collections::IEnumerator> LayoutGroup::DelayedSetDirty(Ref<RectTransform> rectTransform)
    {
        // The wait carries the mark past the running layout pass. The rect transform comes as a
        // parameter, so the static coroutine needs no group, and one that compares null by then is
        // dropped by MarkLayoutForRebuild.
        co_yield nullptr;
        LayoutRebuilder::MarkLayoutForRebuild(rectTransform);
    }
}

QUORAX_REGISTER(MorvaEngine::UI::LayoutGroup, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RunInEditModeAttribute);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RequiredComponentsAttribute, QUORAX_TYPEOF(MorvaEngine::RectTransform));
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::SingleInstanceAttribute);
    QUORAX_FIELD(m_Padding, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_ChildAlignment, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "m_Alignment"));
    // This cache and the totals and child list below are rebuilt by get_rectTransform and the
    // input passes, so nothing is lost by not storing them.
    QUORAX_FIELD(m_Rect, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_Tracker, QUORAX_PROTECTED);
    QUORAX_FIELD(m_TotalMinSize, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_TotalPreferredSize, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_TotalFlexibleSize, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_RectChildren, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_METHOD(get_padding);
    QUORAX_METHOD(set_padding);
    QUORAX_METHOD(get_childAlignment);
    QUORAX_METHOD(set_childAlignment);
    QUORAX_METHOD(get_rectTransform, QUORAX_PROTECTED);
    QUORAX_METHOD(get_rectChildren, QUORAX_PROTECTED);
    QUORAX_METHOD(CalculateLayoutInputHorizontal);
    QUORAX_METHOD(CalculateLayoutInputVertical);
    QUORAX_METHOD(get_minWidth);
    QUORAX_METHOD(get_preferredWidth);
    QUORAX_METHOD(get_flexibleWidth);
    QUORAX_METHOD(get_minHeight);
    QUORAX_METHOD(get_preferredHeight);
    QUORAX_METHOD(get_flexibleHeight);
    QUORAX_METHOD(get_layoutPriority);
    QUORAX_METHOD(SetLayoutHorizontal);
    QUORAX_METHOD(SetLayoutVertical);
    QUORAX_METHOD(GetTotalMinSize, QUORAX_PROTECTED);
    QUORAX_METHOD(GetTotalPreferredSize, QUORAX_PROTECTED);
    QUORAX_METHOD(GetTotalFlexibleSize, QUORAX_PROTECTED);
    QUORAX_METHOD(GetAlignmentOnAxis, QUORAX_PROTECTED);
    QUORAX_METHOD(GetStartOffset, QUORAX_PROTECTED);
    QUORAX_METHOD(SetLayoutInputForAxis, QUORAX_PROTECTED);
    // The name alone is ambiguous between the two forms, so each is picked by its full signature.
    QUORAX_OVERLOAD(SetChildAlongAxis, void(quorax::Ref<MorvaEngine::RectTransform>, int32_t, float, float), QUORAX_PROTECTED);
    QUORAX_OVERLOAD(SetChildAlongAxis, void(quorax::Ref<MorvaEngine::RectTransform>, int32_t, float), QUORAX_PROTECTED);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDidApplyAnimationProperties, QUORAX_PROTECTED);
    QUORAX_METHOD(OnRectTransformDimensionsChange, QUORAX_PROTECTED);
    QUORAX_METHOD(OnTransformChildrenChanged, QUORAX_PROTECTED);
    QUORAX_METHOD(get_isRootLayoutGroup, QUORAX_PRIVATE);
    QUORAX_METHOD(DelayedSetDirty, QUORAX_PRIVATE);
    QUORAX_METHOD(SetDirty, QUORAX_PROTECTED);
    // A member template has to be named with concrete type arguments, hence one entry per property
    // type. The last three types are why the grid group's header is included.
    QUORAX_GENERIC_METHOD(SetProperty, (bool), QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(SetProperty, (int32_t), QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(SetProperty, (float), QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(SetProperty, (Ref<MorvaEngine::RectOffset>), QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(SetProperty, (MorvaEngine::TextAnchor), QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(SetProperty, (MorvaEngine::Vector2), QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(SetProperty, (MorvaEngine::UI::GridLayoutGroup::Corner), QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(SetProperty, (MorvaEngine::UI::GridLayoutGroup::Axis), QUORAX_PROTECTED);
    QUORAX_GENERIC_METHOD(SetProperty, (MorvaEngine::UI::GridLayoutGroup::Constraint), QUORAX_PROTECTED);
}

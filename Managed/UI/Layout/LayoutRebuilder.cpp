/*
 * Finds the topmost rect transform affected by a change, rebuilds the layout below it, and answers
 * size queries for it. A mark climbs through enclosing groups, takes a rebuilder from a shared
 * pool and registers it with CanvasUpdateRegistry; Rebuild then runs the four passes and
 * LayoutComplete gives the rebuilder back. A forced rebuild takes the same passes without the
 * registry. The size queries choose among the layout elements of one rect by priority and value,
 * and depend on the input passes having run.
 */
#include "Managed/UI/Layout/LayoutRebuilder.h"

#include "Managed/Api/Math/Mathf.h"
#include "Managed/UI/Layout/LayoutInterfaces.h"
#include "Managed/UI/Utility/MainThreadCheck.h"

namespace MorvaEngine::UI
{
    namespace
    {
        using ComponentList = System::Collections::Generic::List<Ref<Component>>;

        // Stripping right after the lookup means that a count above 0 stands for at least one
        // component that is not a disabled behaviour.
        void ComponentsOf(Ref<Component> on, Ref<System::Type> type, Ref<ComponentList> components)
        {
            on->GetComponents(type, components);
            LayoutRebuilder::StripDisabledBehavioursFromList(components);
        }
    }

    void LayoutRebuilder::StaticConstructor()
    {
        // ClearRebuilder is bound as a pool action so that pooled rebuilders hold no rect
        // transform; each one taken out needs Initialize before use. The entry points call
        // TypeInit before touching this pool.
        s_Rebuilders = New<ObjectPool<LayoutRebuilder>>(nullptr, ObjectPool<LayoutRebuilder>::Action::Bind<&LayoutRebuilder::ClearRebuilder>());
        RectTransform::add_reapplyDrivenProperties(RectTransform::ReapplyHandler::Bind<&LayoutRebuilder::ReapplyDrivenProperties>());
    }

    void LayoutRebuilder::Initialize(Ref<RectTransform> controller)
    {
        // The controller must not be null, since its hash is read here. Keeping the hash lets
        // Equals answer later without going through the rect transform.
        m_ToRebuild = controller;
        m_CachedHashFromTransform = controller->GetHashCode();
    }

    void LayoutRebuilder::Clear()
    {
        m_ToRebuild = nullptr;
        m_CachedHashFromTransform = 0;
    }

    Ref<Transform> LayoutRebuilder::get_transform() { return m_ToRebuild; }

    bool LayoutRebuilder::IsDestroyed() { return Object::CompareObjects(m_ToRebuild, nullptr); }

    bool LayoutRebuilder::Equals(Ref<QuoraxObject> obj)
    {
        // Equality is by hash alone, with no test of the other object's type: whatever returns the
        // cached hash is equal, and null is not.
        return obj.Get() != nullptr && obj->GetHashCode() == m_CachedHashFromTransform;
    }

    Ref<System::String> LayoutRebuilder::ToString()
    {
        return System::String::Concat(QUORAX_STR("(Layout rebuild of) "), m_ToRebuild.Get() != nullptr ? m_ToRebuild->ToString() : System::String::Empty());
    }

    void LayoutRebuilder::StripDisabledBehavioursFromList(Ref<ListOf<Ref<Component>>> components)
    {
        // Runs backwards so that a removal shifts only entries already visited. With entries 1 and
        // 2 of three disabled, a forward loop would remove 1, slide the other into its place and
        // step over it. Components that are not behaviours have no enabled state and stay.
        for (int32_t i = components->get_Count() - 1; i >= 0; --i)
        {
            Ref<Behaviour> behaviour = As<Behaviour>(components->get_Item(i));
            if (behaviour.Get() != nullptr && !behaviour->get_isActiveAndEnabled())
                components->RemoveAt(i);
        }
    }

    bool LayoutRebuilder::ValidLayoutGroup(Ref<RectTransform> parent, Ref<ListOf<Ref<Component>>> components)
    {
        if (Object::CompareObjects(parent, nullptr))
            return false;
        // The caller's list is working space and is left holding the groups found. A disabled
        // group does not count, so it ends the climb in MarkLayoutForRebuild.
        ComponentsOf(parent, TypeOf<ILayoutGroup>(), components);
        return components->get_Count() > 0;
    }

    bool LayoutRebuilder::ValidController(Ref<RectTransform> layoutRoot, Ref<ListOf<Ref<Component>>> components)
    {
        if (Object::CompareObjects(layoutRoot, nullptr))
            return false;
        ComponentsOf(layoutRoot, TypeOf<ILayoutController>(), components);
        return components->get_Count() > 0;
    }

    void LayoutRebuilder::MarkLayoutForRebuild(Ref<RectTransform> rect)
    {
        TypeInit<LayoutRebuilder>();
        if (Object::CompareObjects(rect, nullptr))
            return;
        Ref<ComponentList> components = ListPool<Ref<Component>>::Get();
        Ref<RectTransform> layoutRoot = rect;
        for (;;)
        {
            // The climb ends at the first parent without an enabled group, even if another group
            // sits higher up. For a rect C inside group B inside group A, the root moves from C to
            // B to A. A parent that is not a rect transform becomes null here and ends it too.
            Ref<RectTransform> parent = As<RectTransform>(layoutRoot->get_parent());
            if (!ValidLayoutGroup(parent, components))
                break;
            layoutRoot = parent;
        }
        // Without a climb nothing is known about the rect itself, so it needs a controller of its
        // own to be worth a rebuild. After a climb the root has already passed the group test.
        if (ReferenceEquals(layoutRoot, rect))
        {
            if (ValidController(layoutRoot, components))
                MarkLayoutRootForRebuild(layoutRoot);
        }
        else
            MarkLayoutRootForRebuild(layoutRoot);
        ListPool<Ref<Component>>::Release(components);
    }

    void LayoutRebuilder::MarkLayoutRootForRebuild(Ref<RectTransform> controller)
    {
        TypeInit<LayoutRebuilder>();
        if (Object::CompareObjects(controller, nullptr))
            return;
        MainThreadCheck::Assert("LayoutRebuilder");
        Ref<LayoutRebuilder> rebuilder = s_Rebuilders->Get();
        rebuilder->Initialize(controller);
        // On success the registry keeps the rebuilder until LayoutComplete returns it. On refusal
        // nobody else will, so it goes back to the pool at once.
        if (!CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement>(rebuilder)))
            s_Rebuilders->Release(rebuilder);
    }

    void LayoutRebuilder::ForceRebuildLayoutImmediate(Ref<RectTransform> layoutRoot)
    {
        TypeInit<LayoutRebuilder>();
        MainThreadCheck::Assert("LayoutRebuilder");
        Ref<LayoutRebuilder> rebuilder = s_Rebuilders->Get();
        // Starts at the given rect without climbing to enclosing groups, and needs a rect that is
        // not null because Initialize reads its hash.
        rebuilder->Initialize(layoutRoot);
        rebuilder->Rebuild(CanvasUpdate::Layout);
        s_Rebuilders->Release(rebuilder);
    }

    // The rebuilder may be cleared and handed out again after this, so it must not be used past
    // this call.
    void LayoutRebuilder::LayoutComplete() { s_Rebuilders->Release(Ref<LayoutRebuilder>(this)); }

    void LayoutRebuilder::Rebuild(CanvasUpdate executing)
    {
        if (executing != CanvasUpdate::Layout)
            return;
        // The order matters: widths are set before the vertical input is computed, so an element
        // whose height depends on its width, such as wrapped text, measures against the final
        // width. Running both input passes first would measure heights against old widths.
        PerformLayoutCalculation(m_ToRebuild, Pass::InputHorizontal);
        PerformLayoutControl(m_ToRebuild, Pass::SetHorizontal);
        PerformLayoutCalculation(m_ToRebuild, Pass::InputVertical);
        PerformLayoutControl(m_ToRebuild, Pass::SetVertical);
    }

    // Children first, so a group reads the sizes its children just computed. A group whose
    // own element is disabled still has its children calculated.
    void LayoutRebuilder::PerformLayoutCalculation(Ref<RectTransform> rect, Pass pass)
    {
        if (Object::CompareObjects(rect, nullptr))
            return;
        // Each level of the recursion takes its own list, because this one is still needed after
        // the children have used theirs.
        Ref<ComponentList> components = ListPool<Ref<Component>>::Get();
        ComponentsOf(rect, TypeOf<ILayoutElement>(), components);
        // A rect with neither an enabled element nor a group ends the descent, so elements below
        // it are not calculated in this pass.
        if (components->get_Count() > 0 || Object::op_Implicit(rect->GetComponent(TypeOf<ILayoutGroup>())))
        {
            const int32_t children = rect->get_childCount();
            // A child that is not a rect transform arrives as null and returns at the top of the
            // call.
            for (int32_t i = 0; i < children; ++i)
                PerformLayoutCalculation(As<RectTransform>(rect->GetChild(i)), pass);
            for (int32_t i = 0; i < components->get_Count(); ++i)
            {
                Ref<ILayoutElement> element = Cast<ILayoutElement>(components->get_Item(i));
                if (pass == Pass::InputHorizontal)
                    element->CalculateLayoutInputHorizontal();
                else
                    element->CalculateLayoutInputVertical();
            }
        }
        ListPool<Ref<Component>>::Release(components);
    }

    // Parents first: a self controller sizes its object before the object's groups place the
    // children inside it.
    void LayoutRebuilder::PerformLayoutControl(Ref<RectTransform> rect, Pass pass)
    {
        if (Object::CompareObjects(rect, nullptr))
            return;
        Ref<ComponentList> components = ListPool<Ref<Component>>::Get();
        ComponentsOf(rect, TypeOf<ILayoutController>(), components);
        // Here an enabled controller is required to go on. A rect without one ends the descent,
        // and controllers further below are left to a rebuild of their own root.
        if (components->get_Count() > 0)
        {
            auto run = [pass](Ref<Component> component) {
                Ref<ILayoutController> controller = Cast<ILayoutController>(component);
                if (pass == Pass::SetHorizontal)
                    controller->SetLayoutHorizontal();
                else
                    controller->SetLayoutVertical();
            };
            // Two loops over the same list, since component order on the object is arbitrary. If a
            // group ran before a size fitter on the same object, it would place children by the
            // size the fitter is about to replace.
            for (int32_t i = 0; i < components->get_Count(); ++i)
                if (As<ILayoutSelfController>(components->get_Item(i)).Get() != nullptr)
                    run(components->get_Item(i));
            for (int32_t i = 0; i < components->get_Count(); ++i)
                if (As<ILayoutSelfController>(components->get_Item(i)).Get() == nullptr)
                    run(components->get_Item(i));
            // Children come after this rect's own controllers so that they work inside the size
            // and position just given to them.
            const int32_t children = rect->get_childCount();
            for (int32_t i = 0; i < children; ++i)
                PerformLayoutControl(As<RectTransform>(rect->GetChild(i)), pass);
        }
        ListPool<Ref<Component>>::Release(components);
    }

    namespace
    {
        // Axis 0 is the width; every other value is taken as the height.
        float AxisSize(Ref<RectTransform> rect, int32_t axis, float (*width)(Ref<RectTransform>), float (*height)(Ref<RectTransform>))
        {
            return axis == 0 ? width(rect) : height(rect);
        }
    }

    float LayoutUtility::GetMinSize(Ref<RectTransform> rect, int32_t axis) { return AxisSize(rect, axis, &GetMinWidth, &GetMinHeight); }
    float LayoutUtility::GetPreferredSize(Ref<RectTransform> rect, int32_t axis)
    {
        return AxisSize(rect, axis, &GetPreferredWidth, &GetPreferredHeight);
    }
    float LayoutUtility::GetFlexibleSize(Ref<RectTransform> rect, int32_t axis)
    {
        return AxisSize(rect, axis, &GetFlexibleWidth, &GetFlexibleHeight);
    }

    float LayoutUtility::GetMinWidth(Ref<RectTransform> rect)
    {
        return GetLayoutProperty(rect, [](Ref<ILayoutElement> e) { return e->get_minWidth(); }, 0.0f);
    }
    float LayoutUtility::GetPreferredWidth(Ref<RectTransform> rect)
    {
        // The preferred width is never reported below the minimum: a minimum of 80 and a preferred
        // value of 50 give 80. The two may come from different elements, as each is chosen
        // separately.
        return Mathf::Max(GetMinWidth(rect), GetLayoutProperty(rect, [](Ref<ILayoutElement> e) { return e->get_preferredWidth(); }, 0.0f));
    }
    float LayoutUtility::GetFlexibleWidth(Ref<RectTransform> rect)
    {
        return GetLayoutProperty(rect, [](Ref<ILayoutElement> e) { return e->get_flexibleWidth(); }, 0.0f);
    }
    float LayoutUtility::GetMinHeight(Ref<RectTransform> rect)
    {
        return GetLayoutProperty(rect, [](Ref<ILayoutElement> e) { return e->get_minHeight(); }, 0.0f);
    }
    float LayoutUtility::GetPreferredHeight(Ref<RectTransform> rect)
    {
        return Mathf::Max(GetMinHeight(rect), GetLayoutProperty(rect, [](Ref<ILayoutElement> e) { return e->get_preferredHeight(); }, 0.0f));
    }
    float LayoutUtility::GetFlexibleHeight(Ref<RectTransform> rect)
    {
        return GetLayoutProperty(rect, [](Ref<ILayoutElement> e) { return e->get_flexibleHeight(); }, 0.0f);
    }

    namespace
    {
        // One property's choice over the elements: the highest priority that reports a value
        // (>= 0), the largest value among equal priorities (the earlier on a tie).
        struct PropertyChoice
        {
            float value;
            int32_t maxPriority;
            // Callers must leave out priorities below maxPriority, because the last comparison
            // looks at the value alone. Starting from 0 at INT32_MIN, the offers (0, 50), (1, 30),
            // (1, 40), (1, -1) leave 50, 30, 40 and 40. The result tells whether the offer was
            // taken.
            bool Offer(int32_t priority, float prop)
            {
                // Returns before the priority is raised, so an element that reports nothing does
                // not shut out those of lower priority.
                if (prop < 0.0f)
                    return false;
                // A higher priority wins even with a smaller value; size counts only among equals.
                if (priority > maxPriority)
                {
                    value = prop;
                    maxPriority = priority;
                    return true;
                }
                if (prop > value)
                {
                    value = prop;
                    return true;
                }
                return false;
            }
        };

        // Each active and enabled layout element of rect, with its priority.
        template<class F>
        void ForEachElement(Ref<RectTransform> rect, F offer)
        {
            Ref<ComponentList> components = ListPool<Ref<Component>>::Get();
            rect->GetComponents(TypeOf<ILayoutElement>(), components);
            for (int32_t i = 0; i < components->get_Count(); ++i)
            {
                Ref<Component> component = components->get_Item(i);
                Ref<Behaviour> behaviour = As<Behaviour>(component);
                // Filters while walking instead of removing from the list; components that are not
                // behaviours are offered as well.
                if (behaviour.Get() != nullptr && !behaviour->get_isActiveAndEnabled())
                    continue;
                Ref<ILayoutElement> element = Cast<ILayoutElement>(component);
                offer(element, element->get_layoutPriority());
            }
            ListPool<Ref<Component>>::Release(components);
        }
    }

    void LayoutUtility::GetSizes(Ref<RectTransform> rect, int32_t axis, float& min, float& preferred, float& flexible)
    {
        if (Object::CompareObjects(rect, nullptr))
        {
            min = preferred = flexible = 0.0f;
            return;
        }
        // One walk over the elements serves three separate choices, so the minimum can come from
        // one element and the flexible size from another.
        PropertyChoice minChoice{ 0.0f, INT32_MIN }, preferredChoice{ 0.0f, INT32_MIN }, flexibleChoice{ 0.0f, INT32_MIN };
        ForEachElement(rect, [&](Ref<ILayoutElement> element, int32_t priority) {
            // The priority is tested before the getter runs, which spares a call into an element
            // that cannot win. Equal priority has to pass, since the larger value decides there.
            if (priority >= minChoice.maxPriority)
                minChoice.Offer(priority, axis == 0 ? element->get_minWidth() : element->get_minHeight());
            if (priority >= preferredChoice.maxPriority)
                preferredChoice.Offer(priority, axis == 0 ? element->get_preferredWidth() : element->get_preferredHeight());
            if (priority >= flexibleChoice.maxPriority)
                flexibleChoice.Offer(priority, axis == 0 ? element->get_flexibleWidth() : element->get_flexibleHeight());
        });
        min = minChoice.value;
        // Raises the preferred size to the minimum, matching GetPreferredWidth and
        // GetPreferredHeight.
        preferred = minChoice.value > preferredChoice.value ? minChoice.value : preferredChoice.value;
        flexible = flexibleChoice.value;
    }

    float LayoutUtility::GetLayoutProperty(Ref<RectTransform> rect, Property property, float defaultValue)
    {
        Ref<ILayoutElement> source;
        return GetLayoutProperty(rect, property, defaultValue, source);
    }

    float LayoutUtility::GetLayoutProperty(Ref<RectTransform> rect, Property property, float defaultValue, Ref<ILayoutElement>& source)
    {
        // Reset first, so the caller sees null when no element supplied the value.
        source = nullptr;
        // A null rect gives 0 whatever defaultValue is; the default applies to a rect on which no
        // element reports a value.
        if (Object::CompareObjects(rect, nullptr))
            return 0.0f;
        PropertyChoice choice{ defaultValue, INT32_MIN };
        ForEachElement(rect, [&](Ref<ILayoutElement> element, int32_t priority) {
            // The source changes only when the offer is taken, so on a tie it stays with the
            // earlier element, the one whose value is returned.
            if (priority >= choice.maxPriority && choice.Offer(priority, property(element)))
                source = element;
        });
        return choice.value;
    }
}

QUORAX_REGISTER(MorvaEngine::UI::ILayoutElement, MorvaEngine::UI::kUiImage)
{
    QUORAX_METHOD(CalculateLayoutInputHorizontal);
    QUORAX_METHOD(CalculateLayoutInputVertical);
    QUORAX_METHOD(get_minWidth);
    QUORAX_METHOD(get_preferredWidth);
    QUORAX_METHOD(get_flexibleWidth);
    QUORAX_METHOD(get_minHeight);
    QUORAX_METHOD(get_preferredHeight);
    QUORAX_METHOD(get_flexibleHeight);
    QUORAX_METHOD(get_layoutPriority);
}
QUORAX_REGISTER(MorvaEngine::UI::ILayoutController, MorvaEngine::UI::kUiImage)
{
    QUORAX_METHOD(SetLayoutHorizontal);
    QUORAX_METHOD(SetLayoutVertical);
}
// These two declare no methods of their own, so the type alone is registered; their calls are
// those listed for ILayoutController.
QUORAX_REGISTER_TYPE(MorvaEngine::UI::ILayoutGroup, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER_TYPE(MorvaEngine::UI::ILayoutSelfController, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER(MorvaEngine::UI::ILayoutIgnorer, MorvaEngine::UI::kUiImage) { QUORAX_METHOD(get_ignoreLayout); }

QUORAX_REGISTER(MorvaEngine::UI::LayoutRebuilder, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_ToRebuild, QUORAX_PRIVATE);
    QUORAX_FIELD(m_CachedHashFromTransform, QUORAX_PRIVATE);
    QUORAX_FIELD(s_Rebuilders, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_transform);
    QUORAX_METHOD(IsDestroyed);
    QUORAX_METHOD(Rebuild);
    QUORAX_METHOD(LayoutComplete);
    QUORAX_METHOD(GraphicUpdateComplete);
    QUORAX_METHOD(Equals);
    QUORAX_METHOD(GetHashCode);
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(MarkLayoutForRebuild);
    QUORAX_METHOD(ForceRebuildLayoutImmediate);
    QUORAX_METHOD(ReapplyDrivenProperties, QUORAX_PRIVATE);
    QUORAX_METHOD(ValidLayoutGroup, QUORAX_PRIVATE);
    QUORAX_METHOD(ValidController, QUORAX_PRIVATE);
    QUORAX_METHOD(MarkLayoutRootForRebuild, QUORAX_PRIVATE);
    QUORAX_METHOD(StripDisabledBehavioursFromList, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::UI::LayoutUtility, MorvaEngine::UI::kUiImage)
{
    // These entries cover the size reads by axis and by named dimension; GetSizes and
    // GetLayoutProperty are not among them.
    QUORAX_METHOD(GetMinSize);
    QUORAX_METHOD(GetPreferredSize);
    QUORAX_METHOD(GetFlexibleSize);
    QUORAX_METHOD(GetMinWidth);
    QUORAX_METHOD(GetPreferredWidth);
    QUORAX_METHOD(GetFlexibleWidth);
    QUORAX_METHOD(GetMinHeight);
    QUORAX_METHOD(GetPreferredHeight);
    QUORAX_METHOD(GetFlexibleHeight);
}

/*
 * Turns pointer, selection and canvas-group events into one visible state for a UI control, and
 * picks the neighbour that a directional move goes to. The pointer and selection handlers first
 * update a flag, then call EvaluateAndTransitionToSelectionState, which recomputes the stored
 * state; InternalEvaluateAndTransitionToSelectionState then substitutes Disabled where needed and
 * passes the result to DoStateTransition. Property setters that react to a change show the stored
 * state again without recomputing it, except set_interactable when it turns the control on.
 * OnEnable and OnDisable maintain the shared list that FindSelectable scans. The block at the end
 * registers the class's attributes, fields and methods.
 */
#include "Managed/UI/Widgets/Selectable.h"

#include <math.h>

#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/FieldAttributes.h"
#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Utility/MainThreadCheck.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"
#include "Managed/UI/Widgets/AnimationTriggers.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/ObsoleteAttribute.h"

namespace MorvaEngine::UI
{
    namespace
    {
        // The navigation mode is tested as a set of bits, so a mode that carries both the
        // horizontal and the vertical bit searches automatically on both axes.
        constexpr int32_t kHorizontalBit = (int32_t)Navigation::Mode::Horizontal;
        constexpr int32_t kVerticalBit = (int32_t)Navigation::Mode::Vertical;
    }

    void Selectable::StaticConstructor() { s_List = New<SelectableList>(); }

    Selectable::Selectable()
        : m_Navigation(Navigation::get_defaultNavigation()),
          m_Transition(Transition::ColorTint),
          m_Colors(ColorBlock::get_defaultColorBlock()),
          m_Interactable(true),
          m_GroupsAllowInteraction(true),
          m_CurrentSelectionState(SelectionState::Normal)
    {
        // StaticConstructor creates the shared list, so type initialisation is requested here and
        // again in get_allSelectables, before s_List is read.
        TypeInit<Selectable>();
        // DoStateTransition and InstantClearState read trigger names through this object whatever
        // the transition is, so it must exist even on a control that only tints.
        m_AnimationTriggers = New<AnimationTriggers>();
        // One list is kept per control and handed to GetComponents at each step of the walk in
        // OnCanvasGroupChanged, which saves creating a list for each ancestor.
        m_CanvasGroupCache = New<CanvasGroupList>();
    }

    Ref<Selectable::SelectableList> Selectable::get_allSelectables()
    {
        TypeInit<Selectable>();
        return s_List;
    }

    void Selectable::ClearAllSelectablesForTests() { get_allSelectables()->Clear(); }

    // [SECTION] Properties
    void Selectable::set_navigation(Navigation value)
    {
        // The result of SetStruct tells whether the value changed, so assigning an equal value
        // starts no new transition. The other change-checking setters follow the same pattern.
        if (SetPropertyUtility::SetStruct(m_Navigation, value))
            InternalEvaluateAndTransitionToSelectionState(false);
    }

    void Selectable::set_transition(Transition value)
    {
        if (SetPropertyUtility::SetStruct(m_Transition, value))
            InternalEvaluateAndTransitionToSelectionState(false);
    }

    void Selectable::set_colors(ColorBlock value)
    {
        if (SetPropertyUtility::SetStruct(m_Colors, value))
            InternalEvaluateAndTransitionToSelectionState(false);
    }

    void Selectable::set_spriteState(SpriteState value)
    {
        if (SetPropertyUtility::SetStruct(m_SpriteState, value))
            InternalEvaluateAndTransitionToSelectionState(false);
    }

    void Selectable::set_animationTriggers(Ref<AnimationTriggers> value)
    {
        // The value must not be null: DoStateTransition dereferences it for each of the four named
        // states, even when the transition is a tint or a sprite swap.
        if (SetPropertyUtility::SetClass(m_AnimationTriggers, value))
            InternalEvaluateAndTransitionToSelectionState(false);
    }

    void Selectable::set_targetGraphic(Ref<Graphic> value)
    {
        if (SetPropertyUtility::SetClass(m_TargetGraphic, value))
            InternalEvaluateAndTransitionToSelectionState(false);
    }

    // The new value is stored before the event system is touched. If clearing the selection calls
    // back into OnDeselect, that handler already sees a control that is not interactable: it
    // clears hasSelection but leaves the stored state and the look to the final call here.
    void Selectable::set_interactable(bool value)
    {
        if (!SetPropertyUtility::SetStruct(m_Interactable, value))
            return;
        Ref<EventSystems::EventSystem> system = EventSystems::EventSystem::get_current();
        if (!m_Interactable && Object::op_Implicit(system) && Object::CompareObjects(system->get_currentSelectedGameObject(), get_gameObject()))
            system->SetSelectedGameObject(nullptr);
        // While the control was off, the handlers still changed the flags but
        // EvaluateAndTransitionToSelectionState returned early, so the stored state may be out of
        // date. It is recomputed from the flags before being shown.
        if (m_Interactable)
            UpdateSelectionState(nullptr);
        InternalEvaluateAndTransitionToSelectionState(false);
    }

    Ref<Image> Selectable::get_image() { return As<Image>(m_TargetGraphic); }

    void Selectable::set_image(Ref<Image> value) { m_TargetGraphic = value; }

    Ref<Animator> Selectable::get_animator() { return GetComponent<Animator>(); }

    // [SECTION] Lifecycle
    void Selectable::Awake()
    {
        // A graphic that is already assigned is kept; only an empty target falls back to a Graphic
        // on the same object.
        if (m_TargetGraphic.Get() == nullptr)
            m_TargetGraphic = GetComponent<Graphic>();
    }

    // Climbs from the control's own transform to the root and stops at the first object whose
    // groups settle the answer. Example: a group on the control is interactable and ignores its
    // parents, while a group on the parent is not interactable; the walk ends at the control and
    // interaction stays allowed.
    void Selectable::OnCanvasGroupChanged()
    {
        bool groupAllowInteraction = true;
        Ref<Transform> t = get_transform();
        while (t.Get() != nullptr)
        {
            t->GetComponents<CanvasGroup>(m_CanvasGroupCache);
            bool shouldBreak = false;
            // All groups on one object are examined before the walk stops, so a group that ignores
            // its parents does not hide a non-interactable group beside it.
            for (int32_t i = 0; i < m_CanvasGroupCache->get_Count(); ++i)
            {
                Ref<CanvasGroup> group = m_CanvasGroupCache->get_Item(i);
                if (!group->get_interactable())
                {
                    groupAllowInteraction = false;
                    shouldBreak = true;
                }
                if (group->get_ignoreParentGroups())
                    shouldBreak = true;
            }
            if (shouldBreak)
                break;
            t = t->get_parent();
        }
        // A transition runs only when the combined answer flips, so a group change that makes no
        // difference to this control does not restart its fade.
        if (groupAllowInteraction != m_GroupsAllowInteraction)
        {
            m_GroupsAllowInteraction = groupAllowInteraction;
            InternalEvaluateAndTransitionToSelectionState(false);
        }
    }

    void Selectable::OnEnable()
    {
        UIBehaviour::OnEnable();
        // The thread check comes before the shared list is changed, here and in OnDisable.
        MainThreadCheck::Assert("Selectable.allSelectables");
        get_allSelectables()->Add(Ref<Selectable>(this));
        // The state is set directly, not through UpdateSelectionState, so pointer flags play no
        // part. InstantClearState cleared hasSelection on the last disable, so a re-enabled
        // control starts Normal unless OnSelect has run since.
        m_CurrentSelectionState = hasSelection ? SelectionState::Highlighted : SelectionState::Normal;
        // Passing true makes the tint use a duration of zero, so the control appears in its state
        // and does not fade into it.
        InternalEvaluateAndTransitionToSelectionState(true);
    }

    void Selectable::OnDisable()
    {
        MainThreadCheck::Assert("Selectable.allSelectables");
        // Once it is off the list, the control can no longer be returned by another control's
        // FindSelectable, though an explicit navigation target may still refer to it.
        get_allSelectables()->Remove(Ref<Selectable>(this));
        InstantClearState();
        UIBehaviour::OnDisable();
    }

    // [SECTION] State
    bool Selectable::IsPressed(Ref<EventSystems::BaseEventData> eventData)
    {
        (void)eventData;
        return IsPressed();
    }

    // Combines selection with the pointer flags. The event matters because it tells where the
    // press began: with no button held on this control, a pointer inside it highlights only if the
    // press belongs to this object or to none. Dragging from control A onto this one gives
    // isPointerDown false, isPointerInside true and pressed equal to A, so the result is just
    // hasSelection.
    bool Selectable::IsHighlighted(Ref<EventSystems::BaseEventData> eventData)
    {
        // Pressed and Highlighted exclude each other: a pointer both down and inside is reported
        // by IsPressed, which leaves the pressed-then-moved-off case for the test below.
        if (!IsActive() || IsPressed())
            return false;
        bool selected = hasSelection;
        Ref<EventSystems::PointerEventData> pointer = As<EventSystems::PointerEventData>(eventData);
        if (pointer.Get() != nullptr)
        {
            Ref<GameObject> pressed = pointer->get_pointerPress();
            const bool pressedHere = Object::CompareObjects(pressed, get_gameObject());
            selected |= (isPointerDown && !isPointerInside && pressedHere)          // pressed here, then moved off
                        || (!isPointerDown && isPointerInside && pressedHere)       // released over it
                        || (!isPointerDown && isPointerInside && Object::CompareObjects(pressed, nullptr));  // hovering
        }
        else
            selected |= isPointerInside;
        // Without pointer data, as in the null call from set_interactable or a plain selection
        // event, the origin of the press is unknown and the pointer being inside is enough.
        return selected;
    }

    // Stores only Pressed, Highlighted or Normal. Disabled is never stored, which lets the control
    // return to its earlier state when interaction is allowed again.
    void Selectable::UpdateSelectionState(Ref<EventSystems::BaseEventData> eventData)
    {
        if (IsPressed())
            m_CurrentSelectionState = SelectionState::Pressed;
        else if (IsHighlighted(eventData))
            m_CurrentSelectionState = SelectionState::Highlighted;
        else
            m_CurrentSelectionState = SelectionState::Normal;
    }

    void Selectable::EvaluateAndTransitionToSelectionState(Ref<EventSystems::BaseEventData> eventData)
    {
        // Callers change their flag before this test, so events that arrive while the control
        // cannot interact are remembered even though the state and the look stay as they are.
        if (!IsActive() || !IsInteractable())
            return;
        UpdateSelectionState(eventData);
        InternalEvaluateAndTransitionToSelectionState(false);
    }

    void Selectable::InternalEvaluateAndTransitionToSelectionState(bool instant)
    {
        // Disabled replaces the state in a local copy only; m_CurrentSelectionState keeps its
        // value.
        SelectionState state = m_CurrentSelectionState;
        if (IsActive() && !IsInteractable())
            state = SelectionState::Disabled;
        DoStateTransition(state, instant);
    }

    // Collects the colour, sprite and trigger for the state first, then applies the one that the
    // current transition uses. A new state needs an entry in the first switch, and a new
    // transition needs one in the second and in InstantClearState.
    void Selectable::DoStateTransition(SelectionState state, bool instant)
    {
        Color tintColor;
        Ref<Sprite> transitionSprite;
        Ref<System::String> triggerName;
        switch (state)
        {
        // No sprite is chosen here, so transitionSprite stays null and a sprite swap removes the
        // override set by an earlier state.
        case SelectionState::Normal:
            tintColor = m_Colors.get_normalColor();
            triggerName = m_AnimationTriggers->get_normalTrigger();
            break;
        case SelectionState::Highlighted:
            tintColor = m_Colors.get_highlightedColor();
            transitionSprite = m_SpriteState.get_highlightedSprite();
            triggerName = m_AnimationTriggers->get_highlightedTrigger();
            break;
        case SelectionState::Pressed:
            tintColor = m_Colors.get_pressedColor();
            transitionSprite = m_SpriteState.get_pressedSprite();
            triggerName = m_AnimationTriggers->get_pressedTrigger();
            break;
        case SelectionState::Disabled:
            tintColor = m_Colors.get_disabledColor();
            transitionSprite = m_SpriteState.get_disabledSprite();
            triggerName = m_AnimationTriggers->get_disabledTrigger();
            break;
        default:
            tintColor = Color::get_black();
            triggerName = System::String::Empty();
            break;
        }
        // Nothing is shown on an object that is inactive in the hierarchy. OnEnable applies the
        // stored state again when the control comes back.
        if (!get_gameObject()->get_activeInHierarchy())
            return;
        switch (m_Transition)
        {
        case Transition::ColorTint:
            // The multiplier scales the block's colour before the fade: a channel of 0.5 with a
            // multiplier of 2 is sent as 1.0.
            StartColorTween(tintColor * m_Colors.get_colorMultiplier(), instant);
            break;
        case Transition::SpriteSwap:
            DoSpriteSwap(transitionSprite);
            break;
        case Transition::Animation:
            TriggerAnimation(triggerName);
            break;
        case Transition::None:
            break;
        }
    }

    void Selectable::StartColorTween(Color targetColor, bool instant)
    {
        if (m_TargetGraphic.Get() == nullptr)
            return;
        m_TargetGraphic->CrossFadeColor(targetColor, instant ? 0.0f : m_Colors.get_fadeDuration(), true, true);
    }

    void Selectable::DoSpriteSwap(Ref<Sprite> newSprite)
    {
        // get_image yields null when the target graphic is of another type, so a sprite swap on
        // such a control does nothing.
        Ref<Image> image = get_image();
        if (image.Get() == nullptr)
            return;
        image->set_overrideSprite(newSprite);
    }

    void Selectable::TriggerAnimation(Ref<System::String> triggername)
    {
        // Repeats the transition test of the callers, so a direct call cannot drive the animator
        // of a control that tints or swaps sprites.
        if (m_Transition != Transition::Animation)
            return;
        Ref<Animator> animator = get_animator();
        if (!Object::op_Implicit(animator) || !animator->get_isActiveAndEnabled() || !animator->get_hasBoundPlayables() ||
            System::String::IsNullOrEmpty(triggername))
            return;
        // A trigger stays set until the animator consumes it. Clearing all four keeps one left
        // over from a quick change, such as Highlighted then Pressed, from firing later. The
        // resets must come before SetTrigger, because the requested trigger is normally one of the
        // four.
        animator->ResetTrigger(m_AnimationTriggers->get_normalTrigger());
        animator->ResetTrigger(m_AnimationTriggers->get_pressedTrigger());
        animator->ResetTrigger(m_AnimationTriggers->get_highlightedTrigger());
        animator->ResetTrigger(m_AnimationTriggers->get_disabledTrigger());
        animator->SetTrigger(triggername);
    }

    // Applies the neutral look directly and not through DoStateTransition, whose activeInHierarchy
    // test would block it when the whole object is being deactivated. The stored state is left
    // alone, since OnEnable assigns it.
    void Selectable::InstantClearState()
    {
        Ref<System::String> triggerName = m_AnimationTriggers->get_normalTrigger();
        isPointerInside = false;
        isPointerDown = false;
        hasSelection = false;
        switch (m_Transition)
        {
        case Transition::ColorTint:
            // The neutral tint is plain white, without the colour block's normal colour or its
            // multiplier.
            StartColorTween(Color::get_white(), true);
            break;
        case Transition::SpriteSwap:
            DoSpriteSwap(nullptr);
            break;
        case Transition::Animation:
            TriggerAnimation(triggerName);
            break;
        case Transition::None:
            break;
        }
    }

    // [SECTION] Navigation
    Vector3 Selectable::GetPointOnRectEdge(Ref<RectTransform> rect, Vector2 dir)
    {
        if (rect.Get() == nullptr)
            return Vector3::get_zero();
        // Dividing by the larger component makes that component 1 or -1, which puts the point on
        // an edge. A zero direction would divide by zero, so it is left alone and gives the
        // centre.
        if (dir != Vector2::get_zero())
            dir = dir / fmaxf(fabsf(dir.x), fabsf(dir.y));
        const Rect r = rect->get_rect();
        const Vector2 point = r.get_center() + Vector2::Scale(r.get_size(), dir * 0.5f);
        return Vector3(point.x, point.y, 0.0f);
    }

    // Scores each candidate by dot / squared distance, which for a unit direction is the cosine of
    // the angle divided by the distance, so near and well-aligned controls win. Example: a centre
    // 2 units straight ahead scores 2 / 4 = 0.5; one 3 ahead and 4 to the side scores 3 / 25 =
    // 0.12; one 10 straight ahead scores 10 / 100 = 0.1 and loses to both.
    Ref<Selectable> Selectable::FindSelectable(Vector3 dir)
    {
        dir = dir.get_normalized();
        Ref<Transform> self = get_transform();
        // The rectangle is in local space, so the world direction is rotated back before the edge
        // point is found; TransformPoint then returns that point to world space, where candidates
        // are compared.
        const Vector3 localDir = Quaternion::Inverse(self->get_rotation()) * dir;
        const Vector3 pos = self->TransformPoint(GetPointOnRectEdge(As<RectTransform>(self), Vector2(localDir.x, localDir.y)));
        float maxScore = -INFINITY;
        Ref<Selectable> bestPick;
        Ref<SelectableList> list = get_allSelectables();
        const int32_t count = list->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<Selectable> sel = list->get_Item(i);
            if (ReferenceEquals(sel, Ref<Selectable>(this)) || !Object::op_Implicit(sel))
                continue;
            // A control whose navigation mode is None is left out as a target as well, not only as
            // a starting point.
            if (!sel->IsInteractable() || sel->m_Navigation.get_mode() == Navigation::Mode::None)
                continue;
            Ref<Transform> selTransform = sel->get_transform();
            Ref<RectTransform> selRect = As<RectTransform>(selTransform);
            // A candidate without a RectTransform is measured from its transform's origin.
            Vector3 selCenter = Vector3::get_zero();
            if (selRect.Get() != nullptr)
            {
                const Vector2 center = selRect->get_rect().get_center();
                selCenter = Vector3(center.x, center.y, 0.0f);
            }
            const Vector3 myVector = selTransform->TransformPoint(selCenter) - pos;
            const float dot = Vector3::Dot(dir, myVector);
            // Drops candidates beside or behind the edge point. One lying exactly on that point
            // has a dot of 0 and is dropped too, which keeps the division below from dividing by
            // zero.
            if (dot <= 0.0f)
                continue;
            const float score = dot / myVector.get_sqrMagnitude();
            // The strict comparison keeps the earlier list entry when two scores are equal.
            if (score > maxScore)
            {
                maxScore = score;
                bestPick = sel;
            }
        }
        return bestPick;
    }

    Ref<Selectable> Selectable::FindSelectableOnLeft()
    {
        // Explicit returns before the bit test, so its numeric value never decides whether a
        // search runs. The right, up and down versions are built the same way.
        if (m_Navigation.get_mode() == Navigation::Mode::Explicit)
            return m_Navigation.get_selectOnLeft();
        // The direction follows the control's own rotation: for a control turned by 90 degrees,
        // left means its own left side and not the left of the screen.
        if (((int32_t)m_Navigation.get_mode() & kHorizontalBit) != 0)
            return FindSelectable(get_transform()->get_rotation() * Vector3::get_left());
        return nullptr;
    }

    Ref<Selectable> Selectable::FindSelectableOnRight()
    {
        if (m_Navigation.get_mode() == Navigation::Mode::Explicit)
            return m_Navigation.get_selectOnRight();
        if (((int32_t)m_Navigation.get_mode() & kHorizontalBit) != 0)
            return FindSelectable(get_transform()->get_rotation() * Vector3::get_right());
        return nullptr;
    }

    Ref<Selectable> Selectable::FindSelectableOnUp()
    {
        if (m_Navigation.get_mode() == Navigation::Mode::Explicit)
            return m_Navigation.get_selectOnUp();
        // Up and down depend on the vertical bit, so a purely horizontal mode gives null here and
        // the selection stays where it is.
        if (((int32_t)m_Navigation.get_mode() & kVerticalBit) != 0)
            return FindSelectable(get_transform()->get_rotation() * Vector3::get_up());
        return nullptr;
    }

    Ref<Selectable> Selectable::FindSelectableOnDown()
    {
        if (m_Navigation.get_mode() == Navigation::Mode::Explicit)
            return m_Navigation.get_selectOnDown();
        if (((int32_t)m_Navigation.get_mode() & kVerticalBit) != 0)
            return FindSelectable(get_transform()->get_rotation() * Vector3::get_down());
        return nullptr;
    }

    void Selectable::Navigate(Ref<EventSystems::AxisEventData> eventData, Ref<Selectable> sel)
    {
        // With no target or an inactive one, the event is left untouched. This is the check that
        // stops an explicit target that is currently disabled; whether the target is interactable
        // is not asked here.
        if (sel.Get() != nullptr && sel->IsActive())
            eventData->set_selectedObject(sel->get_gameObject());
    }

    void Selectable::OnMove(Ref<EventSystems::AxisEventData> eventData)
    {
        switch (eventData->get_moveDir())
        {
        case EventSystems::MoveDirection::Left:
            Navigate(eventData, FindSelectableOnLeft());
            break;
        case EventSystems::MoveDirection::Up:
            Navigate(eventData, FindSelectableOnUp());
            break;
        case EventSystems::MoveDirection::Right:
            Navigate(eventData, FindSelectableOnRight());
            break;
        case EventSystems::MoveDirection::Down:
            Navigate(eventData, FindSelectableOnDown());
            break;
        // A move without one of the four directions changes nothing.
        default:
            break;
        }
    }

    // [SECTION] Events
    void Selectable::OnPointerDown(Ref<EventSystems::PointerEventData> eventData)
    {
        if (eventData->get_button() != EventSystems::PointerEventData::InputButton::Left)
            return;
        Ref<EventSystems::EventSystem> system = EventSystems::EventSystem::get_current();
        // The selection is made before isPointerDown is set, so an OnSelect that arrives during
        // the call does not yet count this press; the evaluation at the end takes in both.
        if (IsInteractable() && m_Navigation.get_mode() != Navigation::Mode::None && Object::op_Implicit(system))
            system->SetSelectedGameObject(get_gameObject(), eventData);
        // Set even when the control is not interactable, so that set_interactable(true) during a
        // held press finds it Pressed if the pointer is still inside.
        isPointerDown = true;
        EvaluateAndTransitionToSelectionState(eventData);
    }

    void Selectable::OnPointerUp(Ref<EventSystems::PointerEventData> eventData)
    {
        if (eventData->get_button() != EventSystems::PointerEventData::InputButton::Left)
            return;
        // Cleared wherever the pointer is at release. If it is still inside, the event can name
        // this object as the pressed one, and IsHighlighted then gives Highlighted.
        isPointerDown = false;
        EvaluateAndTransitionToSelectionState(eventData);
    }

    void Selectable::OnPointerEnter(Ref<EventSystems::PointerEventData> eventData)
    {
        isPointerInside = true;
        EvaluateAndTransitionToSelectionState(eventData);
    }

    void Selectable::OnPointerExit(Ref<EventSystems::PointerEventData> eventData)
    {
        // isPointerDown is kept, so leaving during a press shows Highlighted, and coming back with
        // the button still held shows Pressed again.
        isPointerInside = false;
        EvaluateAndTransitionToSelectionState(eventData);
    }

    void Selectable::Select()
    {
        Ref<EventSystems::EventSystem> system = EventSystems::EventSystem::get_current();
        // Returning while a selection change is in progress keeps handlers that call Select from
        // starting a second change inside the first.
        if (!Object::op_Implicit(system) || system->get_alreadySelecting())
            return;
        system->SetSelectedGameObject(get_gameObject());
    }

    void Selectable::OnSelect(Ref<EventSystems::BaseEventData> eventData)
    {
        // The flag is recorded even if the control is inactive or not interactable; OnEnable and
        // set_interactable read it later.
        hasSelection = true;
        EvaluateAndTransitionToSelectionState(eventData);
    }

    void Selectable::OnDeselect(Ref<EventSystems::BaseEventData> eventData)
    {
        hasSelection = false;
        EvaluateAndTransitionToSelectionState(eventData);
    }
}

// Describes the class to the runtime by member name, so renaming a member or changing its access
// in the header has to be matched here.
QUORAX_REGISTER(MorvaEngine::UI::Selectable, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "UI/Selectable", 70);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RunInEditModeAttribute);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::SingleInstanceAttribute);
    // The serialized settings also carry an alternative name under which stored data may hold
    // them. Removing such a name would cut the link to data saved with it.
    QUORAX_FIELD(m_Navigation, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "navigation"));
    QUORAX_FIELD(m_Transition, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "transition"));
    QUORAX_FIELD(m_Colors, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "colors"));
    QUORAX_FIELD(m_SpriteState, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "spriteState"));
    QUORAX_FIELD(m_AnimationTriggers, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "animationTriggers"));
    QUORAX_FIELD(m_Interactable, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::FieldHintAttribute, "Can the Selectable be interacted with?"));
    // This field carries two alternative names, and each one needs its own attribute.
    QUORAX_FIELD(m_TargetGraphic, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "highlightGraphic"),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "m_HighlightGraphic"));
    // The fields from here to m_CanvasGroupCache are run-time state, rebuilt by the constructor,
    // OnEnable, the canvas-group walk and the event handlers, so they are kept out of saved data.
    QUORAX_FIELD(m_GroupsAllowInteraction, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_CurrentSelectionState, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(isPointerInside, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(isPointerDown, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(hasSelection, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_CanvasGroupCache, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(s_List, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_allSelectables);
    QUORAX_METHOD(get_navigation);
    QUORAX_METHOD(set_navigation);
    QUORAX_METHOD(get_transition);
    QUORAX_METHOD(set_transition);
    QUORAX_METHOD(get_colors);
    QUORAX_METHOD(set_colors);
    QUORAX_METHOD(get_spriteState);
    QUORAX_METHOD(set_spriteState);
    QUORAX_METHOD(get_animationTriggers);
    QUORAX_METHOD(set_animationTriggers);
    QUORAX_METHOD(get_targetGraphic);
    QUORAX_METHOD(set_targetGraphic);
    QUORAX_METHOD(get_interactable);
    QUORAX_METHOD(set_interactable);
    QUORAX_METHOD(get_image);
    QUORAX_METHOD(set_image);
    QUORAX_METHOD(get_animator);
    QUORAX_METHOD(IsInteractable);
    QUORAX_METHOD(InstantClearState, QUORAX_PROTECTED);
    QUORAX_METHOD(DoStateTransition, QUORAX_PROTECTED);
    QUORAX_METHOD(FindSelectableOnLeft);
    QUORAX_METHOD(FindSelectableOnRight);
    QUORAX_METHOD(FindSelectableOnUp);
    QUORAX_METHOD(FindSelectableOnDown);
    QUORAX_METHOD(OnMove);
    QUORAX_METHOD(OnPointerDown);
    QUORAX_METHOD(OnPointerUp);
    QUORAX_METHOD(OnPointerEnter);
    QUORAX_METHOD(OnPointerExit);
    QUORAX_METHOD(OnSelect);
    QUORAX_METHOD(OnDeselect);
    QUORAX_METHOD(Select);
    QUORAX_METHOD(FindSelectable);
    QUORAX_METHOD(GetPointOnRectEdge, QUORAX_PRIVATE);
    QUORAX_METHOD(Navigate, QUORAX_PRIVATE);
    QUORAX_METHOD(Awake, QUORAX_PROTECTED);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDidApplyAnimationProperties, QUORAX_PROTECTED);
    QUORAX_METHOD(OnCanvasGroupChanged, QUORAX_PROTECTED);
    QUORAX_METHOD(get_currentSelectionState, QUORAX_PROTECTED);
    // IsPressed has two overloads, so its name alone is ambiguous and each registration states the
    // signature it means.
    QUORAX_OVERLOAD(IsPressed, bool(), QUORAX_PROTECTED);
    // The false argument of ObsoleteAttribute makes use of this overload a compiler warning and
    // not an error, so existing callers still build.
    QUORAX_OVERLOAD(IsPressed, bool(quorax::Ref<MorvaEngine::EventSystems::BaseEventData>), QUORAX_PROTECTED,
                    QUORAX_ATTRIBUTE(System::ObsoleteAttribute, "Is Pressed no longer requires eventData", false));
    QUORAX_METHOD(IsHighlighted, QUORAX_PROTECTED);
    QUORAX_METHOD(UpdateSelectionState, QUORAX_PROTECTED);
    QUORAX_METHOD(EvaluateAndTransitionToSelectionState, QUORAX_PRIVATE);
    QUORAX_METHOD(InternalEvaluateAndTransitionToSelectionState, QUORAX_PRIVATE);
    QUORAX_METHOD(StartColorTween, QUORAX_PRIVATE);
    QUORAX_METHOD(DoSpriteSwap, QUORAX_PRIVATE);
    QUORAX_METHOD(TriggerAnimation, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::UI::Selectable::Transition);
    QUORAX_NESTED(MorvaEngine::UI::Selectable::SelectionState);
}

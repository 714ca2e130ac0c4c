/*
 * Turns drags, held presses and directional moves into a value and shows that value through the
 * handle's anchors. Input and property writes reach m_Value through Set, which clamps, redraws and
 * then notifies. Drawing and dragging need the container found by UpdateCachedReferences, so that
 * must run after the handle changes and before UpdateVisuals. OnBeginDrag leaves the grab offset
 * for the later UpdateDrag calls, and isPointerDownAndNotDragging is the switch by which the
 * pointer handlers end the ClickRepeat coroutine. The closing blocks register the types, fields
 * and methods with the runtime.
 */
#include "Managed/UI/Widgets/Scrollbar.h"

#include "Managed/Api/Core/Coroutine.h"
#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/UI/RectTransformUtility.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"
#include "Managed/UI/Widgets/AxisControl.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace MorvaEngine::UI
{
    namespace
    {
        // Four single bits joined into one mask, 3840 in all, which UpdateVisuals hands to the
        // tracker when it claims the handle.
        constexpr int32_t kDrivenAnchors = 256 | 512 | 1024 | 2048;
    }

    // The defaults give a handle a fifth as long as its container, resting at the start. Zero
    // steps means a continuous value, as rounding needs more than one.
    Scrollbar::Scrollbar()
        : m_Direction(Direction::LeftToRight), m_Value(0.0f), m_Size(0.2f), m_NumberOfSteps(0), isPointerDownAndNotDragging(false)
    {
        // Created here because Set invokes the event without a null test.
        m_OnValueChanged = New<ScrollEvent>();
    }

    void Scrollbar::set_handleRect(Ref<RectTransform> value)
    {
        if (!SetPropertyUtility::SetClass(m_HandleRect, value))
            return;
        // The container must be refreshed first. UpdateVisuals tests only the container, so with a
        // stale one and a handle just set to null it would go on to use the null handle.
        UpdateCachedReferences();
        UpdateVisuals();
    }

    void Scrollbar::set_direction(Direction value)
    {
        // The value is untouched and no event fires; the same number is merely shown from another
        // end or along another axis.
        if (SetPropertyUtility::SetStruct(m_Direction, value))
            UpdateVisuals();
    }

    float Scrollbar::get_value()
    {
        // Rounds on reading and leaves m_Value as it is. With 5 steps, 0.3 becomes 1.2, rounds to
        // 1 and reads 0.25; 0.625 becomes 2.5, goes to the even 2 and reads 0.5. The test for more
        // than one step also keeps the divisor from being zero.
        float value = m_Value;
        if (m_NumberOfSteps > 1)
            value = Mathf::Round(value * (float)(m_NumberOfSteps - 1)) / (float)(m_NumberOfSteps - 1);
        return value;
    }

    void Scrollbar::set_size(float value)
    {
        // Clamped before the comparison, so setting 1.5 on a bar of size 1 counts as no change.
        if (SetPropertyUtility::SetStruct(m_Size, Mathf::Clamp01(value)))
            UpdateVisuals();
    }

    void Scrollbar::set_numberOfSteps(int32_t value)
    {
        if (!SetPropertyUtility::SetStruct(m_NumberOfSteps, value))
            return;
        // Passing the stored value back lets listeners hear of new rounding: 0.3 on a continuous
        // bar that gets 5 steps now reads 0.25, and that is sent. Going back to 0 steps, the
        // reading equals the stored 0.3 and Set returns early, so the explicit redraw below is
        // what moves the handle from 0.25 to 0.3.
        Set(m_Value, true);
        UpdateVisuals();
    }

    void Scrollbar::OnEnable()
    {
        Selectable::OnEnable();
        // The container is not serialised, so it is looked up on each enable, and before Set,
        // which may already draw.
        UpdateCachedReferences();
        // Brings a loaded value into range without telling listeners. Set skips drawing when
        // nothing changed, hence the separate UpdateVisuals after it.
        Set(m_Value, false);
        UpdateVisuals();
    }

    void Scrollbar::OnDisable()
    {
        // Gives up the claim on the handle's anchors; UpdateVisuals takes it again on the next
        // enable.
        m_Tracker.Clear();
        Selectable::OnDisable();
    }

    void Scrollbar::OnRectTransformDimensionsChange()
    {
        Selectable::OnRectTransformDimensionsChange();
        // Drawing while inactive would claim the handle again after OnDisable had released it.
        // OnEnable redraws in any case.
        if (IsActive())
            UpdateVisuals();
    }

    void Scrollbar::Set(float input, bool sendCallback)
    {
        // The old stored number is compared with the new rounded reading. With 5 steps and 0.25
        // stored, an input of 0.3 is stored as 0.3 but reads 0.25, so there is no redraw and no
        // event.
        const float currentValue = m_Value;
        m_Value = Mathf::Clamp01(input);
        if (currentValue == get_value())
            return;
        // The handle is placed before the event goes out, so listeners find the bar already up to
        // date.
        UpdateVisuals();
        if (sendCallback)
            m_OnValueChanged->Invoke(get_value());
    }

    // The parent's rect transform (in the engine the parent transform is that rect transform).
    void Scrollbar::UpdateCachedReferences()
    {
        // Cleared first, so a missing handle or parent leaves null, which drawing and dragging
        // take as the sign to do nothing.
        m_ContainerRect = nullptr;
        if (!Object::op_Implicit(m_HandleRect))
            return;
        Ref<Transform> parent = m_HandleRect->get_parent();
        if (Object::op_Implicit(parent))
            m_ContainerRect = parent->GetComponent<RectTransform>();
    }

    void Scrollbar::UpdateVisuals()
    {
        // Released before the early return, so a bar that has lost its container also drops its
        // old claim.
        m_Tracker.Clear();
        if (!Object::op_Implicit(m_ContainerRect))
            return;
        m_Tracker.Add(Ref<Object>(this), m_HandleRect, (DrivenTransformProperties)kDrivenAnchors);
        Vector2 anchorMin(0.0f, 0.0f);
        Vector2 anchorMax(1.0f, 1.0f);
        // The handle can travel over what its own length leaves free. Value 0.5 with size 0.2
        // gives 0.4, so the anchors run from 0.4 to 0.6; value 1 gives 0.8 to 1. At size 1 the
        // travel is zero and the handle fills the container whatever the value.
        const float movement = get_value() * (1.0f - m_Size);
        const int32_t axis = (int32_t)get_axis();
        // These references point into the two vectors, so both branches below write just the bar's
        // axis. The other axis keeps 0 to 1 and the handle spans the container's full breadth.
        float& minOnAxis = axis == 0 ? anchorMin.x : anchorMin.y;
        float& maxOnAxis = axis == 0 ? anchorMax.x : anchorMax.y;
        if (get_reverseValue())
        {
            // Mirrored: value 0.25 with size 0.2 moves 0.05 short of a quarter, 0.2, giving
            // anchors 0.6 to 0.8 counted from the far end.
            minOnAxis = 1.0f - movement - m_Size;
            maxOnAxis = 1.0f - movement;
        }
        else
        {
            minOnAxis = movement;
            maxOnAxis = movement + m_Size;
        }
        m_HandleRect->set_anchorMin(anchorMin);
        m_HandleRect->set_anchorMax(anchorMax);
    }

    // The pointer's place in the container, less the grab offset, gives the handle's corner; its
    // share of the free travel is the value.
    void Scrollbar::UpdateDrag(Ref<EventSystems::PointerEventData> eventData)
    {
        if (eventData->get_button() != EventSystems::PointerEventData::InputButton::Left || !Object::op_Implicit(m_ContainerRect))
            return;
        Vector2 localCursor;
        if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(m_ContainerRect, eventData->get_position(), eventData->get_pressEventCamera(),
                                                                    localCursor))
            return;
        const Rect containerRect = m_ContainerRect->get_rect();
        // The cursor is measured from the container's pivot, so subtracting the rect's position
        // makes it relative to the corner. In a container 100 wide with a central pivot, a cursor
        // at 10 lies 60 from the corner.
        const Vector2 handleCenterRelativeToContainerCorner = localCursor - m_Offset - containerRect.get_position();
        // Only the length spanned by the anchors counts, so sizeDelta is taken off: a handle 30
        // wide with a sizeDelta of 10 counts as 20. In the example above the corner is then 60 -
        // 10 = 50.
        const Vector2 handleCorner =
            handleCenterRelativeToContainerCorner - (m_HandleRect->get_rect().get_size() - m_HandleRect->get_sizeDelta()) * 0.5f;
        const float parentSize = get_axis() == Axis::Horizontal ? containerRect.get_width() : containerRect.get_height();
        const float remainingSize = parentSize * (1.0f - m_Size);
        // A full-size handle or a container without extent leaves no travel. Returning keeps the
        // value and avoids dividing by zero.
        if (remainingSize <= 0.0f)
            return;
        switch (m_Direction)
        {
        // Corner 50 over a free travel of 80 gives 0.625, or 0.375 when reversed. A pointer beyond
        // either end gives a result outside 0..1, which Set clamps.
        case Direction::LeftToRight: Set(handleCorner.x / remainingSize, true); break;
        case Direction::RightToLeft: Set(1.0f - handleCorner.x / remainingSize, true); break;
        case Direction::BottomToTop: Set(handleCorner.y / remainingSize, true); break;
        case Direction::TopToBottom: Set(1.0f - handleCorner.y / remainingSize, true); break;
        }
    }

    bool Scrollbar::MayDrag(Ref<EventSystems::PointerEventData> eventData)
    {
        // Asked again on press, drag start and every drag event, so a bar that is disabled in
        // mid-drag stops following the pointer.
        return IsActive() && IsInteractable() && eventData->get_button() == EventSystems::PointerEventData::InputButton::Left;
    }

    void Scrollbar::OnBeginDrag(Ref<EventSystems::PointerEventData> eventData)
    {
        // Done before the checks, so a drag that is then refused still ends the press-and-hold
        // stepping.
        isPointerDownAndNotDragging = false;
        if (!MayDrag(eventData) || !Object::op_Implicit(m_ContainerRect))
            return;
        // Zero makes UpdateDrag centre the handle under the pointer. It also remains if the
        // conversion below fails. A grab 6 units right of the centre stores 6, which is subtracted
        // later so that the handle does not jump.
        m_Offset = Vector2::get_zero();
        if (RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->get_position(), eventData->get_enterEventCamera()))
        {
            Vector2 localMousePos;
            if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->get_position(), eventData->get_pressEventCamera(),
                                                                        localMousePos))
                m_Offset = localMousePos - m_HandleRect->get_rect().get_center();
        }
    }

    void Scrollbar::OnDrag(Ref<EventSystems::PointerEventData> eventData)
    {
        if (!MayDrag(eventData) || !Object::op_Implicit(m_ContainerRect))
            return;
        UpdateDrag(eventData);
    }

    void Scrollbar::OnPointerDown(Ref<EventSystems::PointerEventData> eventData)
    {
        if (!MayDrag(eventData))
            return;
        Selectable::OnPointerDown(eventData);
        // Must be set before the coroutine starts, as its loop tests the flag before doing
        // anything else.
        isPointerDownAndNotDragging = true;
        m_PointerDownRepeat = StartCoroutine(ClickRepeat(eventData));
    }

    void Scrollbar::OnPointerUp(Ref<EventSystems::PointerEventData> eventData)
    {
        // Has no MayDrag test, so a release clears the flag even if the bar was disabled during
        // the press.
        Selectable::OnPointerUp(eventData);
        isPointerDownAndNotDragging = false;
    }

    // A bar without a handle has nothing to step towards.
    Ref<System::Collections::IEnumerator> Scrollbar::ClickRepeat(Ref<EventSystems::PointerEventData> eventData)
    {
        while (isPointerDownAndNotDragging)
        {
            // With the pointer over the handle the loop goes on without stepping, and steps again
            // if the pointer leaves the handle while still held.
            if (Object::op_Implicit(m_HandleRect) &&
                !RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->get_position(), eventData->get_enterEventCamera()))
            {
                Vector2 localMousePos;
                if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->get_position(), eventData->get_pressEventCamera(),
                                                                            localMousePos))
                {
                    // Measured from the handle's pivot, so the sign tells which side the pointer
                    // is on. On a LeftToRight bar of size 0.2 at 0.1, a press far to the right
                    // gives 0.3, then 0.5 and so on, until the handle is reached or the value is
                    // clamped.
                    const float axisCoordinate = get_axis() == Axis::Horizontal ? localMousePos.x : localMousePos.y;
                    set_value(axisCoordinate < 0.0f ? get_value() - m_Size : get_value() + m_Size);
                }
            }
            // Limits stepping to once a frame and returns control, without which OnPointerUp could
            // never run to end the loop.
            co_yield New<WaitForEndOfFrame>();
        }
        StopCoroutine(m_PointerDownRepeat);
    }

    void Scrollbar::OnMove(Ref<EventSystems::AxisEventData> eventData)
    {
        // A bar that cannot be used leaves the move to ordinary navigation.
        if (!IsActive() || !IsInteractable())
        {
            Selectable::OnMove(eventData);
            return;
        }
        float value = 0.0f;
        bool navigates = false;
        // A true result supplies a new value, one get_stepSize away: 0.25 with 5 steps, 0.1
        // without steps. Otherwise the second output says whether to navigate; if both are false,
        // the move has no effect.
        if (axis_control::MoveValue(this, eventData->get_moveDir(), get_axis() == Axis::Horizontal, get_reverseValue(), get_value(), get_stepSize(),
                                    value, navigates))
            Set(value, true);
        else if (navigates)
            Selectable::OnMove(eventData);
    }

    Ref<Selectable> Scrollbar::FindSelectableOnLeft()
    {
        // Returns no neighbour when the bar uses moves on this axis itself, so they step the value
        // instead of shifting the selection. The last argument is true for left and right, false
        // for up and down.
        return axis_control::OwnsMoves(this, get_axis() == Axis::Horizontal, true) ? nullptr : Selectable::FindSelectableOnLeft();
    }

    Ref<Selectable> Scrollbar::FindSelectableOnRight()
    {
        return axis_control::OwnsMoves(this, get_axis() == Axis::Horizontal, true) ? nullptr : Selectable::FindSelectableOnRight();
    }

    Ref<Selectable> Scrollbar::FindSelectableOnUp()
    {
        return axis_control::OwnsMoves(this, get_axis() == Axis::Horizontal, false) ? nullptr : Selectable::FindSelectableOnUp();
    }

    Ref<Selectable> Scrollbar::FindSelectableOnDown()
    {
        return axis_control::OwnsMoves(this, get_axis() == Axis::Horizontal, false) ? nullptr : Selectable::FindSelectableOnDown();
    }

    // Without the threshold a drag begins at the first movement, so the handle does not lag behind
    // the pointer at the start.
    void Scrollbar::OnInitializePotentialDrag(Ref<EventSystems::PointerEventData> eventData) { eventData->set_useDragThreshold(false); }

    void Scrollbar::SetDirection(Direction direction, bool includeRectLayouts)
    {
        // Both are read before set_direction, because they are worked out from m_Direction and
        // would otherwise be compared with themselves. LeftToRight to BottomToTop changes just the
        // axis, to RightToLeft just the reversal, to TopToBottom both.
        const Axis oldAxis = get_axis();
        const bool oldReverse = get_reverseValue();
        set_direction(direction);
        if (includeRectLayouts)
            axis_control::FlipLayout(Cast<RectTransform>(get_transform()), get_axis() != oldAxis, get_reverseValue() != oldReverse, (int32_t)get_axis());
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::UI::Scrollbar::Direction, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER_TYPE(MorvaEngine::UI::Scrollbar::Axis, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER(MorvaEngine::UI::Scrollbar::ScrollEvent, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(MorvaEngine::UI::Scrollbar, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "UI/Scrollbar");
    // SetDirection casts the bar's own transform to this type, so the component relies on it being
    // there.
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RequiredComponentsAttribute, QUORAX_TYPEOF(MorvaEngine::RectTransform));
    // The six settings from here to m_OnValueChanged are serialised.
    QUORAX_FIELD(m_HandleRect, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Direction, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Value, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Size, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_NumberOfSteps, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_OnValueChanged, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    // Run-time state from here on is not serialised: enabling finds the container again, a drag
    // start sets the offset and a press sets the coroutine and its flag.
    QUORAX_FIELD(m_ContainerRect, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_Offset, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_Tracker, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_PointerDownRepeat, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(isPointerDownAndNotDragging, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_handleRect);
    QUORAX_METHOD(set_handleRect);
    QUORAX_METHOD(get_direction);
    QUORAX_METHOD(set_direction);
    QUORAX_METHOD(get_value);
    QUORAX_METHOD(set_value);
    QUORAX_METHOD(get_size);
    QUORAX_METHOD(set_size);
    QUORAX_METHOD(get_numberOfSteps);
    QUORAX_METHOD(set_numberOfSteps);
    QUORAX_METHOD(get_onValueChanged);
    QUORAX_METHOD(set_onValueChanged);
    QUORAX_METHOD(get_stepSize);
    QUORAX_METHOD(SetDirection);
    QUORAX_METHOD(Rebuild);
    QUORAX_METHOD(LayoutComplete);
    QUORAX_METHOD(GraphicUpdateComplete);
    QUORAX_METHOD(OnBeginDrag);
    QUORAX_METHOD(OnDrag);
    QUORAX_METHOD(OnPointerDown);
    QUORAX_METHOD(OnPointerUp);
    QUORAX_METHOD(OnMove);
    QUORAX_METHOD(FindSelectableOnLeft);
    QUORAX_METHOD(FindSelectableOnRight);
    QUORAX_METHOD(FindSelectableOnUp);
    QUORAX_METHOD(FindSelectableOnDown);
    QUORAX_METHOD(OnInitializePotentialDrag);
    // The access flags from here on repeat the protected and private sections of the class, so
    // moving a method between sections means changing its entry too.
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnRectTransformDimensionsChange, QUORAX_PROTECTED);
    QUORAX_METHOD(ClickRepeat, QUORAX_PROTECTED);
    QUORAX_METHOD(get_axis, QUORAX_PRIVATE);
    QUORAX_METHOD(get_reverseValue, QUORAX_PRIVATE);
    QUORAX_METHOD(Set, QUORAX_PRIVATE);
    QUORAX_METHOD(UpdateCachedReferences, QUORAX_PRIVATE);
    QUORAX_METHOD(UpdateVisuals, QUORAX_PRIVATE);
    QUORAX_METHOD(UpdateDrag, QUORAX_PRIVATE);
    QUORAX_METHOD(MayDrag, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::UI::Scrollbar::Direction);
    QUORAX_NESTED(MorvaEngine::UI::Scrollbar::Axis);
    QUORAX_NESTED(MorvaEngine::UI::Scrollbar::ScrollEvent);
}

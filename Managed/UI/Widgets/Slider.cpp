/*
 * Turns pointer drags, navigation moves and script writes into one clamped number, and draws that
 * number by moving anchors. Set is the gate for those changes: it clamps through ClampValue,
 * stores, redraws through UpdateVisuals and then raises the event. Pointer input reaches it by
 * UpdateDrag and set_normalizedValue, while moves call it directly with what axis_control works
 * out. UpdateVisuals depends on the container rects that UpdateCachedReferences finds, so the
 * cache is refreshed first when a rect changes or the slider is enabled.
 */
#include "Managed/UI/Widgets/Slider.h"

#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/UI/RectTransformUtility.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"
#include "Managed/UI/Widgets/AxisControl.h"
#include "Managed/UI/Widgets/Image.h"

namespace MorvaEngine::UI
{
    namespace
    {
        constexpr int32_t kSliderDrivenAnchors = 256 | 512 | 1024 | 2048;
    }

    Slider::Slider() : m_Direction(Direction::LeftToRight), m_MinValue(0.0f), m_MaxValue(1.0f), m_WholeNumbers(false), m_Value(0.0f)
    {
        // Set and OnDidApplyAnimationProperties invoke the event without a null test, so it has to
        // exist from construction on.
        m_OnValueChanged = New<SliderEvent>();
    }

    void Slider::set_fillRect(Ref<RectTransform> value)
    {
        if (!SetPropertyUtility::SetClass(m_FillRect, value))
            return;
        // The container must be looked up before the redraw, because UpdateVisuals tests
        // m_FillContainerRect and not the rect just assigned.
        UpdateCachedReferences();
        UpdateVisuals();
    }

    void Slider::set_handleRect(Ref<RectTransform> value)
    {
        if (!SetPropertyUtility::SetClass(m_HandleRect, value))
            return;
        UpdateCachedReferences();
        UpdateVisuals();
    }

    void Slider::set_direction(Direction value)
    {
        if (SetPropertyUtility::SetStruct(m_Direction, value))
            UpdateVisuals();
    }

    void Slider::set_minValue(float value)
    {
        if (!SetPropertyUtility::SetStruct(m_MinValue, value))
            return;
        Set(m_Value);
        // Needed even when Set returns early, because the same value can sit elsewhere in the new
        // range: 5 in 0 to 10 is drawn at 0.5, but in 4 to 10 at (5 - 4) / 6, about 0.17.
        UpdateVisuals();
    }

    void Slider::set_maxValue(float value)
    {
        if (!SetPropertyUtility::SetStruct(m_MaxValue, value))
            return;
        Set(m_Value);
        UpdateVisuals();
    }

    void Slider::set_wholeNumbers(bool value)
    {
        if (!SetPropertyUtility::SetStruct(m_WholeNumbers, value))
            return;
        // Switching on rounds the stored value, so 2.6 becomes 3 and raises the event; switching
        // off leaves the rounded number as it is.
        Set(m_Value);
        UpdateVisuals();
    }

    // Rounds again on reading, because serialization or an animation can fill m_Value without
    // passing through ClampValue.
    float Slider::get_value() { return m_WholeNumbers ? Mathf::Round(m_Value) : m_Value; }

    float Slider::get_normalizedValue()
    {
        if (Mathf::Approximately(m_MinValue, m_MaxValue))
            return 0.0f;
        return Mathf::InverseLerp(m_MinValue, m_MaxValue, get_value());
    }

    // Goes through the virtual set_value, so an override there also sees drags; 0.75 in a range of
    // -10 to 10 becomes 5.
    void Slider::set_normalizedValue(float value) { set_value(Mathf::Lerp(m_MinValue, m_MaxValue, value)); }

    void Slider::OnEnable()
    {
        Selectable::OnEnable();
        // The cached rects are not serialized, so they are found anew here, ahead of Set and
        // UpdateVisuals, which draw with them.
        UpdateCachedReferences();
        Set(m_Value, false);
        // Set returns without drawing when the stored value was already valid, so the redraw is
        // made explicitly.
        UpdateVisuals();
    }

    void Slider::OnDisable()
    {
        m_Tracker.Clear();
        Selectable::OnDisable();
    }

    // An animation may have moved the fill or the handle: the event fires when the shown value
    // is no longer the one the animation left.
    void Slider::OnDidApplyAnimationProperties()
    {
        m_Value = ClampValue(m_Value);
        // This starting figure stays only when there is neither fill nor handle; it then equals
        // the later reading and no event is raised.
        float oldNormalizedValue = get_normalizedValue();
        const int32_t axis = (int32_t)get_axis();
        if (Object::op_Implicit(m_FillContainerRect))
        {
            // Undoes the mapping in UpdateVisuals: a reversed fill with its minimum anchor at 0.7
            // stands for 1 - 0.7, or 0.3. The handle is consulted only when there is no fill
            // container.
            if (Object::op_Implicit(m_FillImage) && m_FillImage->get_type() == Image::Type::Filled)
                oldNormalizedValue = m_FillImage->get_fillAmount();
            else
                oldNormalizedValue = get_reverseValue() ? 1.0f - m_FillRect->get_anchorMin().get_Item(axis) : m_FillRect->get_anchorMax().get_Item(axis);
        }
        else if (Object::op_Implicit(m_HandleContainerRect))
        {
            oldNormalizedValue = get_reverseValue() ? 1.0f - m_HandleRect->get_anchorMin().get_Item(axis) : m_HandleRect->get_anchorMin().get_Item(axis);
        }
        // Must follow the reads above, because it overwrites the anchors and the fill amount they
        // rely on.
        UpdateVisuals();
        if (oldNormalizedValue != get_normalizedValue())
            m_OnValueChanged->Invoke(m_Value);
    }

    void Slider::UpdateCachedReferences()
    {
        if (Object::op_Implicit(m_FillRect))
        {
            m_FillTransform = m_FillRect->get_transform();
            m_FillImage = m_FillTransform->GetComponent<Image>();
            if (Object::op_Implicit(m_FillTransform->get_parent()))
                m_FillContainerRect = m_FillTransform->get_parent()->GetComponent<RectTransform>();
        }
        else
        {
            // UpdateVisuals and UpdateDrag test the containers rather than the rects, so clearing
            // this is what switches the fill off.
            m_FillContainerRect = nullptr;
            m_FillImage = nullptr;
        }
        if (Object::op_Implicit(m_HandleRect))
        {
            m_HandleTransform = m_HandleRect->get_transform();
            if (Object::op_Implicit(m_HandleTransform->get_parent()))
                m_HandleContainerRect = m_HandleTransform->get_parent()->GetComponent<RectTransform>();
        }
        else
        {
            m_HandleContainerRect = nullptr;
        }
    }

    float Slider::ClampValue(float input)
    {
        // Limits first, rounds second: with whole numbers in 0 to 10, 12.4 becomes 10 and 3.6
        // becomes 4.
        float newValue = Mathf::Clamp(input, m_MinValue, m_MaxValue);
        if (m_WholeNumbers)
            newValue = Mathf::Round(newValue);
        return newValue;
    }

    void Slider::Set(float input, bool sendCallback)
    {
        const float newValue = ClampValue(input);
        // An unchanged result stops here, so a drag within one whole step stays silent: 5.2 and
        // 5.4 both end as 5.
        if (m_Value == newValue)
            return;
        // Stored and drawn before the event, so a listener that reads the slider sees the new
        // state, and one that sets the same value again ends at the test above.
        m_Value = newValue;
        UpdateVisuals();
        if (sendCallback)
            m_OnValueChanged->Invoke(newValue);
    }

    void Slider::OnRectTransformDimensionsChange()
    {
        Selectable::OnRectTransformDimensionsChange();
        // The size can change while the slider is off; drawing then would register the anchors
        // again with the tracker that OnDisable emptied.
        if (IsActive())
            UpdateVisuals();
    }

    void Slider::UpdateVisuals()
    {
        m_Tracker.Clear();
        const int32_t axis = (int32_t)get_axis();
        if (Object::op_Implicit(m_FillContainerRect))
        {
            m_Tracker.Add(Ref<Object>(this), m_FillRect, (DrivenTransformProperties)kSliderDrivenAnchors);
            // Starts from full stretch so the fill spans its parent across the axis; at most one
            // component is changed below. At 0.25 left to right the anchors are (0, 0) to (0.25,
            // 1), right to left (0.75, 0) to (1, 1).
            Vector2 anchorMin = Vector2::get_zero();
            Vector2 anchorMax = Vector2::get_one();
            if (Object::op_Implicit(m_FillImage) && m_FillImage->get_type() == Image::Type::Filled)
                m_FillImage->set_fillAmount(get_normalizedValue());
            else if (get_reverseValue())
                anchorMin.set_Item(axis, 1.0f - get_normalizedValue());
            else
                anchorMax.set_Item(axis, get_normalizedValue());
            m_FillRect->set_anchorMin(anchorMin);
            m_FillRect->set_anchorMax(anchorMax);
        }
        if (Object::op_Implicit(m_HandleContainerRect))
        {
            m_Tracker.Add(Ref<Object>(this), m_HandleRect, (DrivenTransformProperties)kSliderDrivenAnchors);
            Vector2 anchorMin = Vector2::get_zero();
            Vector2 anchorMax = Vector2::get_one();
            // Both anchors get the same number along the axis, which pins the handle to a point
            // there while it stretches across: bottom to top at 0.25 gives (0, 0.25) and (1,
            // 0.25).
            const float at = get_reverseValue() ? 1.0f - get_normalizedValue() : get_normalizedValue();
            anchorMin.set_Item(axis, at);
            anchorMax.set_Item(axis, at);
            m_HandleRect->set_anchorMin(anchorMin);
            m_HandleRect->set_anchorMax(anchorMax);
        }
    }

    void Slider::UpdateDrag(Ref<EventSystems::PointerEventData> eventData, Ref<Camera> cam)
    {
        // The handle's parent is the preferred track; a slider with only a fill is measured
        // against the fill's parent, and one with neither ignores the drag.
        Ref<RectTransform> clickRect = Object::op_Implicit(m_HandleContainerRect) ? m_HandleContainerRect : m_FillContainerRect;
        if (!Object::op_Implicit(clickRect))
            return;
        const int32_t axis = (int32_t)get_axis();
        const Rect rect = clickRect->get_rect();
        const float size = rect.get_size().get_Item(axis);
        if (size <= 0.0f)
            return;
        Vector2 localCursor;
        if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(clickRect, eventData->get_position(), cam, localCursor))
            return;
        // Moves the origin from the track's pivot to its rect's corner. For a track 200 wide with
        // a rect x of -100, a cursor at 50 becomes 150; less a grab offset of 10 it is 140, and
        // 140 / 200 gives 0.7, or 0.3 when reversed.
        localCursor = localCursor - rect.get_position();
        const float val = Mathf::Clamp01((localCursor - m_Offset).get_Item(axis) / size);
        set_normalizedValue(get_reverseValue() ? 1.0f - val : val);
    }

    bool Slider::MayDrag(Ref<EventSystems::PointerEventData> eventData)
    {
        // Asked on the press and on each drag step, so a slider switched off in mid drag stops
        // following the pointer.
        return IsActive() && IsInteractable() && eventData->get_button() == EventSystems::PointerEventData::InputButton::Left;
    }

    void Slider::OnPointerDown(Ref<EventSystems::PointerEventData> eventData)
    {
        if (!MayDrag(eventData))
            return;
        Selectable::OnPointerDown(eventData);
        // Drops the offset of an earlier grab, which would otherwise shift a press on the track.
        m_Offset = Vector2::get_zero();
        if (Object::op_Implicit(m_HandleContainerRect) &&
            RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->get_position(), eventData->get_enterEventCamera()))
        {
            // Measured from the handle's pivot and subtracted in UpdateDrag, so the handle does
            // not jump when the drag starts; the press itself leaves the value alone.
            Vector2 localMousePos;
            if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->get_position(), eventData->get_pressEventCamera(),
                                                                        localMousePos))
                m_Offset = localMousePos;
        }
        else
        {
            UpdateDrag(eventData, eventData->get_pressEventCamera());
        }
    }

    void Slider::OnDrag(Ref<EventSystems::PointerEventData> eventData)
    {
        if (!MayDrag(eventData))
            return;
        UpdateDrag(eventData, eventData->get_pressEventCamera());
    }

    void Slider::OnMove(Ref<EventSystems::AxisEventData> eventData)
    {
        if (!IsActive() || !IsInteractable())
        {
            Selectable::OnMove(eventData);
            return;
        }
        float value = 0.0f;
        bool navigates = false;
        // Three outcomes: a true return puts the new number in value, a false one with navigates
        // set goes on to the base class, and a false one without it drops the move. Set clamps, so
        // a step past the end raises no event once the value is there.
        if (axis_control::MoveValue(this, eventData->get_moveDir(), get_axis() == Axis::Horizontal, get_reverseValue(), get_value(), get_stepSize(),
                                    value, navigates))
            Set(value);
        else if (navigates)
            Selectable::OnMove(eventData);
    }

    Ref<Selectable> Slider::FindSelectableOnLeft()
    {
        // The last argument is true for left and right, false for up and down; when the slider
        // owns such moves, no neighbour is offered.
        return axis_control::OwnsMoves(this, get_axis() == Axis::Horizontal, true) ? nullptr : Selectable::FindSelectableOnLeft();
    }

    Ref<Selectable> Slider::FindSelectableOnRight()
    {
        return axis_control::OwnsMoves(this, get_axis() == Axis::Horizontal, true) ? nullptr : Selectable::FindSelectableOnRight();
    }

    Ref<Selectable> Slider::FindSelectableOnUp()
    {
        return axis_control::OwnsMoves(this, get_axis() == Axis::Horizontal, false) ? nullptr : Selectable::FindSelectableOnUp();
    }

    Ref<Selectable> Slider::FindSelectableOnDown()
    {
        return axis_control::OwnsMoves(this, get_axis() == Axis::Horizontal, false) ? nullptr : Selectable::FindSelectableOnDown();
    }

    void Slider::OnInitializePotentialDrag(Ref<EventSystems::PointerEventData> eventData) { eventData->set_useDragThreshold(false); }

    void Slider::SetDirection(Direction direction, bool includeRectLayouts)
    {
        // Both are derived from m_Direction, so they are read before it changes. Going from left
        // to right to top to bottom changes the axis and the reverse flag alike, so both flips are
        // requested.
        const Axis oldAxis = get_axis();
        const bool oldReverse = get_reverseValue();
        set_direction(direction);
        if (includeRectLayouts)
            axis_control::FlipLayout(Cast<RectTransform>(get_transform()), get_axis() != oldAxis, get_reverseValue() != oldReverse, (int32_t)get_axis());
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::UI::Slider::Direction, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER_TYPE(MorvaEngine::UI::Slider::Axis, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER(MorvaEngine::UI::Slider::SliderEvent, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(MorvaEngine::UI::Slider, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "UI/Slider", 33);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RequiredComponentsAttribute, QUORAX_TYPEOF(MorvaEngine::RectTransform));
    QUORAX_FIELD(m_FillRect, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_HandleRect, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Direction, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_MinValue, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_MaxValue, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_WholeNumbers, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_Value, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_OnValueChanged, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    // Working state that is not saved: the references and the tracker are refilled on enable, the
    // offset on each accepted press.
    QUORAX_FIELD(m_FillImage, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_FillTransform, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_FillContainerRect, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_HandleTransform, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_HandleContainerRect, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_Offset, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_Tracker, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_fillRect);
    QUORAX_METHOD(set_fillRect);
    QUORAX_METHOD(get_handleRect);
    QUORAX_METHOD(set_handleRect);
    QUORAX_METHOD(get_direction);
    QUORAX_METHOD(set_direction);
    QUORAX_METHOD(get_minValue);
    QUORAX_METHOD(set_minValue);
    QUORAX_METHOD(get_maxValue);
    QUORAX_METHOD(set_maxValue);
    QUORAX_METHOD(get_wholeNumbers);
    QUORAX_METHOD(set_wholeNumbers);
    QUORAX_METHOD(get_value);
    QUORAX_METHOD(set_value);
    QUORAX_METHOD(get_normalizedValue);
    QUORAX_METHOD(set_normalizedValue);
    QUORAX_METHOD(get_onValueChanged);
    QUORAX_METHOD(set_onValueChanged);
    QUORAX_METHOD(get_stepSize);
    QUORAX_METHOD(get_axis, QUORAX_PRIVATE);
    QUORAX_METHOD(get_reverseValue, QUORAX_PRIVATE);
    QUORAX_METHOD(SetDirection);
    QUORAX_METHOD(Rebuild);
    QUORAX_METHOD(LayoutComplete);
    QUORAX_METHOD(GraphicUpdateComplete);
    QUORAX_METHOD(OnPointerDown);
    QUORAX_METHOD(OnDrag);
    QUORAX_METHOD(OnMove);
    QUORAX_METHOD(FindSelectableOnLeft);
    QUORAX_METHOD(FindSelectableOnRight);
    QUORAX_METHOD(FindSelectableOnUp);
    QUORAX_METHOD(FindSelectableOnDown);
    QUORAX_METHOD(OnInitializePotentialDrag);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDidApplyAnimationProperties, QUORAX_PROTECTED);
    QUORAX_METHOD(OnRectTransformDimensionsChange, QUORAX_PROTECTED);
    QUORAX_OVERLOAD(Set, void(float), QUORAX_PROTECTED);
    QUORAX_OVERLOAD(Set, void(float, bool), QUORAX_PROTECTED);
    QUORAX_METHOD(ClampValue, QUORAX_PRIVATE);
    QUORAX_METHOD(UpdateCachedReferences, QUORAX_PRIVATE);
    QUORAX_METHOD(UpdateVisuals, QUORAX_PRIVATE);
    QUORAX_METHOD(UpdateDrag, QUORAX_PRIVATE);
    QUORAX_METHOD(MayDrag, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::UI::Slider::Direction);
    QUORAX_NESTED(MorvaEngine::UI::Slider::Axis);
    QUORAX_NESTED(MorvaEngine::UI::Slider::SliderEvent);
}

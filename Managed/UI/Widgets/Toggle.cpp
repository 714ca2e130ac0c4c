/*
 * Keeps an on/off value, the graphic that shows it and a group membership in step. Clicks and
 * submits pass through InternalToggle and set_isOn to Set, which stores the value, lets the group
 * react, starts the fade and then raises the event. Membership has two parts: m_Group remembers
 * the group, while the group's own list holds the toggle only between enabling and disabling. The
 * group reads toggles back through get_isOn, so the value must be stored before the group is told.
 */
#include "Managed/UI/Widgets/Toggle.h"

#include "Managed/Api/Core/FieldAttributes.h"
#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/Widgets/ToggleGroup.h"

namespace MorvaEngine::UI
{
    namespace
    {
        constexpr float kFadeDuration = 0.1f;
    }

    Toggle::Toggle() : toggleTransition(ToggleTransition::Fade) { onValueChanged = New<ToggleEvent>(); }

    void Toggle::set_group(Ref<ToggleGroup> value)
    {
        SetToggleGroup(value, true);
        PlayEffect(true);
    }

    void Toggle::OnEnable()
    {
        Selectable::OnEnable();
        // Old and new group are the same here, so the toggle is listed again but NotifyToggleOn is
        // skipped.
        SetToggleGroup(m_Group, false);
        PlayEffect(true);
    }

    void Toggle::OnDisable()
    {
        // Null without a member update only takes the toggle off the group's list; m_Group stays
        // set for OnEnable to rejoin.
        SetToggleGroup(nullptr, false);
        Selectable::OnDisable();
    }

    void Toggle::OnDidApplyAnimationProperties()
    {
        if (Object::op_Implicit(graphic))
        {
            // The rendered alpha stands for the state last shown: anything not approximately 0
            // counts as on.
            const bool oldValue = !Mathf::Approximately(graphic->get_canvasRenderer()->GetColor().a, 0.0f);
            if (m_IsOn != oldValue)
            {
                // Puts the shown state back so that Set sees a difference and does its group, fade
                // and event work. With m_IsOn true and alpha 0, the field becomes false, then
                // Set(true) turns it on again and the event hears true.
                m_IsOn = oldValue;
                Set(!oldValue, true);
            }
        }
        Selectable::OnDidApplyAnimationProperties();
    }

    void Toggle::SetToggleGroup(Ref<ToggleGroup> newGroup, bool setMemberValue)
    {
        // Kept because m_Group may be overwritten before the comparison below.
        Ref<ToggleGroup> oldGroup = m_Group;
        if (Object::op_Implicit(m_Group))
            m_Group->UnregisterToggle(Ref<Toggle>(this));
        if (setMemberValue)
            m_Group = newGroup;
        // An inactive toggle only remembers the group; OnEnable registers it later.
        if (Object::op_Implicit(newGroup) && IsActive())
            newGroup->RegisterToggle(Ref<Toggle>(this));
        // Must follow the registration, since NotifyToggleOn throws for a toggle that is not
        // listed.
        if (Object::op_Implicit(newGroup) && Object::op_Inequality(newGroup, oldGroup) && m_IsOn && IsActive())
            newGroup->NotifyToggleOn(Ref<Toggle>(this));
    }

    void Toggle::Set(bool value, bool sendCallback)
    {
        // Also ends the group's round trip: toggles already off return here without an event.
        if (m_IsOn == value)
            return;
        // When A goes on while B is on, A already counts as on by the time B is told to go off, so
        // even a strict group lets B change.
        m_IsOn = value;
        // A strict group keeps its last toggle on: the value stored above is put back.
        if (Object::op_Implicit(m_Group) && IsActive() && (m_IsOn || (!m_Group->AnyTogglesOn() && !m_Group->get_allowSwitchOff())))
        {
            m_IsOn = true;
            m_Group->NotifyToggleOn(Ref<Toggle>(this));
        }
        PlayEffect(toggleTransition == ToggleTransition::None);
        if (sendCallback && onValueChanged.Get() != nullptr)
            onValueChanged->Invoke(m_IsOn);
    }

    void Toggle::PlayEffect(bool instant)
    {
        if (!Object::op_Implicit(graphic))
            return;
        // The last argument makes the fade ignore the time scale, so it also runs while the game
        // is paused.
        graphic->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : kFadeDuration, true);
    }

    void Toggle::InternalToggle()
    {
        if (!IsActive() || !IsInteractable())
            return;
        set_isOn(!get_isOn());
    }

    void Toggle::OnPointerClick(Ref<EventSystems::PointerEventData> eventData)
    {
        if (eventData->get_button() != EventSystems::PointerEventData::InputButton::Left)
            return;
        InternalToggle();
    }

    void Toggle::OnSubmit(Ref<EventSystems::BaseEventData> eventData)
    {
        (void)eventData;
        InternalToggle();
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::UI::Toggle::ToggleTransition, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER(MorvaEngine::UI::Toggle::ToggleEvent, MorvaEngine::UI::kUiImage)
{
    QUORAX_SERIALIZABLE();
    QUORAX_CONSTRUCTOR();
}
QUORAX_REGISTER(MorvaEngine::UI::Toggle, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "UI/Toggle", 31);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RequiredComponentsAttribute, QUORAX_TYPEOF(MorvaEngine::RectTransform));
    QUORAX_FIELD(toggleTransition);
    QUORAX_FIELD(graphic);
    QUORAX_FIELD(m_Group, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(onValueChanged);
    QUORAX_FIELD(m_IsOn, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::FieldHintAttribute, "Is the toggle currently on or off?"),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "m_IsActive"));
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_group);
    QUORAX_METHOD(set_group);
    QUORAX_METHOD(get_isOn);
    QUORAX_METHOD(set_isOn);
    QUORAX_METHOD(OnPointerClick);
    QUORAX_METHOD(OnSubmit);
    QUORAX_METHOD(Rebuild);
    QUORAX_METHOD(LayoutComplete);
    QUORAX_METHOD(GraphicUpdateComplete);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(Start, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDidApplyAnimationProperties, QUORAX_PROTECTED);
    QUORAX_METHOD(SetToggleGroup, QUORAX_PRIVATE);
    QUORAX_METHOD(Set, QUORAX_PRIVATE);
    QUORAX_METHOD(PlayEffect, QUORAX_PRIVATE);
    QUORAX_METHOD(InternalToggle, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::UI::Toggle::ToggleTransition);
    QUORAX_NESTED(MorvaEngine::UI::Toggle::ToggleEvent);
}

#include "Managed/UI/Widgets/Selectable.h"

#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Core/Graphic.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Utility/SetPropertyUtility.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace MorvaEngine::UI
{
    void Selectable::StaticConstructor() { s_List = New<SelectableList>(); }

    Selectable::Selectable()
        : m_Transition(Transition::ColorTint),
          m_Colors(ColorBlock::get_defaultColorBlock()),
          m_Interactable(true),
          m_GroupsAllowInteraction(true),
          m_CurrentSelectionState(SelectionState::Normal)
    {
        TypeInit<Selectable>();
    }

    Ref<Selectable::SelectableList> Selectable::get_allSelectables()
    {
        TypeInit<Selectable>();
        return s_List;
    }

    void Selectable::set_transition(Transition value)
    {
        if (SetPropertyUtility::SetStruct(m_Transition, value))
            InternalEvaluateAndTransitionToSelectionState(false);
    }

    void Selectable::set_colors(ColorBlock value)
    {
        if (m_Colors.Equals(value))
            return;
        m_Colors = value;
        InternalEvaluateAndTransitionToSelectionState(false);
    }

    void Selectable::set_targetGraphic(Ref<Graphic> value)
    {
        if (SetPropertyUtility::SetClass(m_TargetGraphic, value))
            InternalEvaluateAndTransitionToSelectionState(false);
    }

    void Selectable::set_interactable(bool value)
    {
        if (!SetPropertyUtility::SetStruct(m_Interactable, value))
            return;
        Ref<EventSystems::EventSystem> system = EventSystems::EventSystem::get_current();
        if (!m_Interactable && Object::op_Implicit(system) && Object::CompareObjects(system->get_currentSelectedGameObject(), get_gameObject()))
            system->SetSelectedGameObject(nullptr);
        if (m_Interactable)
            UpdateSelectionState(nullptr);
        InternalEvaluateAndTransitionToSelectionState(false);
    }

    Ref<Image> Selectable::get_image() { return As<Image>(m_TargetGraphic); }

    void Selectable::set_image(Ref<Image> value) { m_TargetGraphic = value; }

    void Selectable::Awake()
    {
        if (m_TargetGraphic.Get() == nullptr)
            m_TargetGraphic = GetComponent<Graphic>();
    }

    void Selectable::OnEnable()
    {
        UIBehaviour::OnEnable();
        get_allSelectables()->Add(Ref<Selectable>(this));
        m_CurrentSelectionState = hasSelection ? SelectionState::Highlighted : SelectionState::Normal;
        InternalEvaluateAndTransitionToSelectionState(true);
    }

    void Selectable::OnDisable()
    {
        get_allSelectables()->Remove(Ref<Selectable>(this));
        InstantClearState();
        UIBehaviour::OnDisable();
    }

    bool Selectable::IsHighlighted(Ref<EventSystems::BaseEventData> eventData)
    {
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
        return selected;
    }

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
        if (!IsActive() || !IsInteractable())
            return;
        UpdateSelectionState(eventData);
        InternalEvaluateAndTransitionToSelectionState(false);
    }

    void Selectable::InternalEvaluateAndTransitionToSelectionState(bool instant)
    {
        SelectionState state = m_CurrentSelectionState;
        if (IsActive() && !IsInteractable())
            state = SelectionState::Disabled;
        DoStateTransition(state, instant);
    }

    void Selectable::DoStateTransition(SelectionState state, bool instant)
    {
        Color tintColor;
        Ref<Sprite> transitionSprite;
        switch (state)
        {
        case SelectionState::Normal:
            tintColor = m_Colors.get_normalColor();
            break;
        case SelectionState::Highlighted:
            tintColor = m_Colors.get_highlightedColor();
            break;
        case SelectionState::Pressed:
            tintColor = m_Colors.get_pressedColor();
            break;
        case SelectionState::Disabled:
            tintColor = m_Colors.get_disabledColor();
            break;
        default:
            tintColor = Color::get_black();
            break;
        }
        // The state sprites and the animator triggers come with the sprite state and animation
        // transition records; until then a swap shows the image's own sprite.
        if (!get_gameObject()->get_activeInHierarchy())
            return;
        switch (m_Transition)
        {
        case Transition::ColorTint:
            StartColorTween(tintColor * m_Colors.get_colorMultiplier(), instant);
            break;
        case Transition::SpriteSwap:
            DoSpriteSwap(transitionSprite);
            break;
        case Transition::Animation:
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
        Ref<Image> image = get_image();
        if (image.Get() == nullptr)
            return;
        image->set_overrideSprite(newSprite);
    }

    void Selectable::InstantClearState()
    {
        isPointerInside = false;
        isPointerDown = false;
        hasSelection = false;
        switch (m_Transition)
        {
        case Transition::ColorTint:
            StartColorTween(Color::get_white(), true);
            break;
        case Transition::SpriteSwap:
            DoSpriteSwap(nullptr);
            break;
        case Transition::Animation:
        case Transition::None:
            break;
        }
    }

    void Selectable::OnPointerDown(Ref<EventSystems::PointerEventData> eventData)
    {
        if (eventData->get_button() != EventSystems::PointerEventData::InputButton::Left)
            return;
        Ref<EventSystems::EventSystem> system = EventSystems::EventSystem::get_current();
        if (IsInteractable() && Object::op_Implicit(system))
            system->SetSelectedGameObject(get_gameObject(), eventData);
        isPointerDown = true;
        EvaluateAndTransitionToSelectionState(eventData);
    }

    void Selectable::OnPointerUp(Ref<EventSystems::PointerEventData> eventData)
    {
        if (eventData->get_button() != EventSystems::PointerEventData::InputButton::Left)
            return;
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
        isPointerInside = false;
        EvaluateAndTransitionToSelectionState(eventData);
    }

    void Selectable::Select()
    {
        Ref<EventSystems::EventSystem> system = EventSystems::EventSystem::get_current();
        if (!Object::op_Implicit(system) || system->get_alreadySelecting())
            return;
        system->SetSelectedGameObject(get_gameObject());
    }

    void Selectable::OnSelect(Ref<EventSystems::BaseEventData> eventData)
    {
        hasSelection = true;
        EvaluateAndTransitionToSelectionState(eventData);
    }

    void Selectable::OnDeselect(Ref<EventSystems::BaseEventData> eventData)
    {
        hasSelection = false;
        EvaluateAndTransitionToSelectionState(eventData);
    }
}

QUORAX_REGISTER(MorvaEngine::UI::Selectable, MorvaEngine::UI::kUiImage)
{
    QUORAX_FIELD(m_Transition, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "transition"));
    QUORAX_FIELD(m_Colors, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "colors"));
    QUORAX_FIELD(m_Interactable, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField));
    QUORAX_FIELD(m_TargetGraphic, QUORAX_PRIVATE, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "highlightGraphic"),
                 QUORAX_ATTRIBUTE(MorvaEngine::Serialization::FormerlySerializedAsAttribute, "m_HighlightGraphic"));
    QUORAX_FIELD(m_GroupsAllowInteraction, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_CurrentSelectionState, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(isPointerInside, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(isPointerDown, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(hasSelection, QUORAX_PROTECTED, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(s_List, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_allSelectables);
    QUORAX_METHOD(get_transition);
    QUORAX_METHOD(set_transition);
    QUORAX_METHOD(get_colors);
    QUORAX_METHOD(set_colors);
    QUORAX_METHOD(get_targetGraphic);
    QUORAX_METHOD(set_targetGraphic);
    QUORAX_METHOD(get_interactable);
    QUORAX_METHOD(set_interactable);
    QUORAX_METHOD(get_image);
    QUORAX_METHOD(set_image);
    QUORAX_METHOD(IsInteractable);
    QUORAX_METHOD(InstantClearState, QUORAX_PROTECTED);
    QUORAX_METHOD(DoStateTransition, QUORAX_PROTECTED);
    QUORAX_METHOD(OnPointerDown);
    QUORAX_METHOD(OnPointerUp);
    QUORAX_METHOD(OnPointerEnter);
    QUORAX_METHOD(OnPointerExit);
    QUORAX_METHOD(OnSelect);
    QUORAX_METHOD(OnDeselect);
    QUORAX_METHOD(Select);
    QUORAX_METHOD(Awake, QUORAX_PROTECTED);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDidApplyAnimationProperties, QUORAX_PROTECTED);
    QUORAX_METHOD(get_currentSelectionState, QUORAX_PROTECTED);
    QUORAX_METHOD(IsPressed, QUORAX_PROTECTED);
    QUORAX_METHOD(IsHighlighted, QUORAX_PROTECTED);
    QUORAX_METHOD(UpdateSelectionState, QUORAX_PROTECTED);
    QUORAX_METHOD(EvaluateAndTransitionToSelectionState, QUORAX_PRIVATE);
    QUORAX_METHOD(InternalEvaluateAndTransitionToSelectionState, QUORAX_PRIVATE);
    QUORAX_METHOD(StartColorTween, QUORAX_PRIVATE);
    QUORAX_METHOD(DoSpriteSwap, QUORAX_PRIVATE);
    QUORAX_NESTED(MorvaEngine::UI::Selectable::Transition);
    QUORAX_NESTED(MorvaEngine::UI::Selectable::SelectionState);
}

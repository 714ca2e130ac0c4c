#pragma once
// [SECTION] MorvaEngine.UI.Selectable (first cut): the base of every interactive UI control.
// It keeps the control's stored selection state from three flags (pointer inside, left button
// down on it, selected by the event system) and shows it through its transition: a colour
// tint of the target graphic (the block's colour times its multiplier, cross-faded over the
// fade duration, or at once when instant) or a sprite swap on a target image. A left-button
// press selects the control through the current event system; a selected control shows
// Highlighted. A control that is active but not interactable shows Disabled without changing
// the stored state. Disabling clears the flags and returns the look to normal at once. Every
// enabled selectable is in allSelectables, in enabling order.
//   selectable->set_targetGraphic(image);  selectable->set_interactable(false);  // tints disabled
// Not yet here: navigation (every control navigates automatically) and the animation
// transition. Main thread only.

#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventInterfaces.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"
#include "Managed/UI/Widgets/ColorBlock.h"

namespace MorvaEngine
{
    class Sprite;
}

namespace MorvaEngine::UI
{
    class Graphic;
    class Image;

    class Selectable : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(Selectable, "MorvaEngine.UI", "Selectable", EventSystems::UIBehaviour, EventSystems::IPointerDownHandler,
                     EventSystems::IPointerUpHandler, EventSystems::IPointerEnterHandler, EventSystems::IPointerExitHandler,
                     EventSystems::ISelectHandler, EventSystems::IDeselectHandler)
        QUORAX_CCTOR(Selectable)

    public:
        enum class Transition : int32_t
        {
            None = 0,
            ColorTint = 1,
            SpriteSwap = 2,
            Animation = 3,
        };
        friend QUORAX_ENUM(Transition, "MorvaEngine.UI", "Transition")
        enum class SelectionState : int32_t
        {
            Normal = 0,
            Highlighted = 1,
            Pressed = 2,
            Disabled = 3,
        };
        friend QUORAX_ENUM(SelectionState, "MorvaEngine.UI", "SelectionState")
        using SelectableList = System::Collections::Generic::List<Ref<Selectable>>;

        Selectable();

        static Ref<SelectableList> get_allSelectables();
        Transition get_transition() { return m_Transition; }
        void set_transition(Transition value);
        ColorBlock get_colors() { return m_Colors; }
        void set_colors(ColorBlock value);
        Ref<Graphic> get_targetGraphic() { return m_TargetGraphic; }
        void set_targetGraphic(Ref<Graphic> value);
        bool get_interactable() { return m_Interactable; }
        void set_interactable(bool value);
        Ref<Image> get_image();
        void set_image(Ref<Image> value);

        // The virtual operations Selectable adds, in slot order.
        virtual bool IsInteractable() { return m_GroupsAllowInteraction && m_Interactable; }

    protected:
        virtual void InstantClearState();
        virtual void DoStateTransition(SelectionState state, bool instant);

    public:
        // The left button only: the press selects the control (when interactable) and holds it
        // pressed until the button goes up.
        virtual void OnPointerDown(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnPointerUp(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnPointerEnter(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnPointerExit(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnSelect(Ref<EventSystems::BaseEventData> eventData);
        virtual void OnDeselect(Ref<EventSystems::BaseEventData> eventData);
        // Through the current event system; nothing without one or while it is changing the
        // selection.
        virtual void Select();

    protected:
        void Awake() override;
        void OnEnable() override;
        void OnDisable() override;
        void OnDidApplyAnimationProperties() override { InternalEvaluateAndTransitionToSelectionState(false); }

        SelectionState get_currentSelectionState() { return m_CurrentSelectionState; }
        bool IsPressed() { return IsActive() && isPointerInside && isPointerDown; }
        bool IsHighlighted(Ref<EventSystems::BaseEventData> eventData);
        void UpdateSelectionState(Ref<EventSystems::BaseEventData> eventData);

    private:
        void EvaluateAndTransitionToSelectionState(Ref<EventSystems::BaseEventData> eventData);
        void InternalEvaluateAndTransitionToSelectionState(bool instant);
        void StartColorTween(Color targetColor, bool instant);
        void DoSpriteSwap(Ref<Sprite> newSprite);

        Transition m_Transition;
        ColorBlock m_Colors;
        bool m_Interactable;
        Ref<Graphic> m_TargetGraphic;
        bool m_GroupsAllowInteraction;
        SelectionState m_CurrentSelectionState;

    protected:
        bool isPointerInside;
        bool isPointerDown;
        bool hasSelection;

    private:
        static inline Ref<SelectableList> s_List;
    };
}

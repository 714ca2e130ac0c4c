#pragma once
// [SECTION] MorvaEngine.UI.Selectable: the base of every interactive UI control.
// It keeps the control's stored selection state from three flags (pointer inside, left button
// down on it, selected by the event system) and shows it through its transition: a colour
// tint of the target graphic (the block's colour times its multiplier, cross-faded over the
// fade duration of unscaled time, or at once when instant), a sprite swap on a target image
// (the normal state shows the image's own sprite) or the animator's state triggers. A control
// that is active but not interactable, or under a canvas group that forbids interaction,
// shows Disabled without changing the stored state. Disabling clears the flags and returns the
// look to normal at once. Every enabled selectable is in allSelectables, in enabling order.
// Moves leave the control by its navigation record: explicit targets as stored, or the
// enabled interactable selectable best ahead of the control's edge in that direction (the
// closest along it, the earlier enabled on a tie).
//   selectable->set_targetGraphic(image);  selectable->set_interactable(false);  // tints disabled
// Main thread only: allSelectables is shared.

#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventInterfaces.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"
#include "Managed/UI/Widgets/ColorBlock.h"
#include "Managed/UI/Widgets/Navigation.h"
#include "Managed/UI/Widgets/SpriteState.h"

namespace MorvaEngine
{
    class Animator;
    class CanvasGroup;
    class Sprite;
}

namespace MorvaEngine::UI
{
    class AnimationTriggers;
    class Graphic;
    class Image;

    class Selectable : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(Selectable, "MorvaEngine.UI", "Selectable", EventSystems::UIBehaviour, EventSystems::IMoveHandler, EventSystems::IPointerDownHandler,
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
        using CanvasGroupList = System::Collections::Generic::List<Ref<CanvasGroup>>;

        Selectable();

        // The list itself, not a copy.
        static Ref<SelectableList> get_allSelectables();
        Navigation get_navigation() { return m_Navigation; }
        void set_navigation(Navigation value);
        Transition get_transition() { return m_Transition; }
        void set_transition(Transition value);
        ColorBlock get_colors() { return m_Colors; }
        void set_colors(ColorBlock value);
        SpriteState get_spriteState() { return m_SpriteState; }
        void set_spriteState(SpriteState value);
        Ref<AnimationTriggers> get_animationTriggers() { return m_AnimationTriggers; }
        void set_animationTriggers(Ref<AnimationTriggers> value);
        Ref<Graphic> get_targetGraphic() { return m_TargetGraphic; }
        void set_targetGraphic(Ref<Graphic> value);
        bool get_interactable() { return m_Interactable; }
        // Off: a selection by the event system is cleared; on: the state is found again without
        // event data (a pointer still inside shows Highlighted).
        void set_interactable(bool value);
        // The target graphic when it is an image; the setter stores without re-evaluating.
        Ref<Image> get_image();
        void set_image(Ref<Image> value);
        Ref<Animator> get_animator();

        // The virtual operations Selectable adds, in slot order.
        virtual bool IsInteractable() { return m_GroupsAllowInteraction && m_Interactable; }

    protected:
        virtual void InstantClearState();
        virtual void DoStateTransition(SelectionState state, bool instant);

    public:
        // Explicit: the stored target as it is (null, disabled or not); the mode's axis bit:
        // the automatic search; else null.
        virtual Ref<Selectable> FindSelectableOnLeft();
        virtual Ref<Selectable> FindSelectableOnRight();
        virtual Ref<Selectable> FindSelectableOnUp();
        virtual Ref<Selectable> FindSelectableOnDown();
        virtual void OnMove(Ref<EventSystems::AxisEventData> eventData);
        // The left button only: the press selects the control (when interactable and navigable)
        // and holds it pressed until the button goes up.
        virtual void OnPointerDown(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnPointerUp(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnPointerEnter(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnPointerExit(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnSelect(Ref<EventSystems::BaseEventData> eventData);
        virtual void OnDeselect(Ref<EventSystems::BaseEventData> eventData);
        // Through the current event system; nothing without one or while it is changing the
        // selection.
        virtual void Select();

        // The best enabled, interactable, navigable selectable ahead of this one's edge in the
        // world direction, or null.
        Ref<Selectable> FindSelectable(Vector3 dir);

        // Empties allSelectables, which outlives the scenes of one process (tests only).
        static void ClearAllSelectablesForTests();

    protected:
        void Awake() override;
        void OnEnable() override;
        void OnDisable() override;
        void OnDidApplyAnimationProperties() override { InternalEvaluateAndTransitionToSelectionState(false); }
        // The enclosing canvas groups, nearest first, up to one that ignores its parents.
        void OnCanvasGroupChanged() override;

        SelectionState get_currentSelectionState() { return m_CurrentSelectionState; }
        bool IsPressed() { return IsActive() && isPointerInside && isPointerDown; }
        // Obsolete: the event data is not needed.
        bool IsPressed(Ref<EventSystems::BaseEventData> eventData);
        bool IsHighlighted(Ref<EventSystems::BaseEventData> eventData);
        void UpdateSelectionState(Ref<EventSystems::BaseEventData> eventData);

    private:
        static Vector3 GetPointOnRectEdge(Ref<RectTransform> rect, Vector2 dir);
        void Navigate(Ref<EventSystems::AxisEventData> eventData, Ref<Selectable> sel);
        void EvaluateAndTransitionToSelectionState(Ref<EventSystems::BaseEventData> eventData);
        void InternalEvaluateAndTransitionToSelectionState(bool instant);
        void StartColorTween(Color targetColor, bool instant);
        void DoSpriteSwap(Ref<Sprite> newSprite);
        void TriggerAnimation(Ref<System::String> triggername);

        Navigation m_Navigation;
        Transition m_Transition;
        ColorBlock m_Colors;
        SpriteState m_SpriteState;
        Ref<AnimationTriggers> m_AnimationTriggers;
        bool m_Interactable;
        Ref<Graphic> m_TargetGraphic;
        bool m_GroupsAllowInteraction;
        SelectionState m_CurrentSelectionState;

    protected:
        bool isPointerInside;
        bool isPointerDown;
        bool hasSelection;

    private:
        Ref<CanvasGroupList> m_CanvasGroupCache;
        static inline Ref<SelectableList> s_List;
    };
}

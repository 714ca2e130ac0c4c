#pragma once
// [SECTION] MorvaEngine.UI.Toggle: a selectable with an on/off value ("m_IsOn") that a left
// click or a submit flips while the toggle is active and interactable. Its checkmark graphic
// fades to alpha 1 when on and 0 when off (0.1 s of unscaled time, or at once with transition
// None); onValueChanged hears each change with the final value. In a ToggleGroup, turning a
// toggle on turns the group's others off first (their events fire before its own), and a group
// that does not allow switching off keeps its last toggle on (its event still fires, with
// true). A toggle is in its group's list only while enabled; re-enabling rejoins the group
// without turning the others off.
//   toggle->get_onValueChanged()->AddListener(MorvaAction<bool>::Bind<&Panel::OnMusic>(panel));
//   toggle->set_group(tabs);  toggle->set_isOn(true);

#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/UI/Core/CanvasUpdateRegistry.h"
#include "Managed/UI/Widgets/Selectable.h"

namespace MorvaEngine::UI
{
    class ToggleGroup;

    class Toggle : public Selectable
    {
        QUORAX_CLASS(Toggle, "MorvaEngine.UI", "Toggle", Selectable, EventSystems::IPointerClickHandler, EventSystems::ISubmitHandler, ICanvasElement)

    public:
        enum class ToggleTransition : int32_t
        {
            None = 0,
            Fade = 1,
        };
        friend QUORAX_ENUM(ToggleTransition, "MorvaEngine.UI", "ToggleTransition")

        class ToggleEvent final : public Events::MorvaEvent<bool>
        {
            QUORAX_CLASS(ToggleEvent, "MorvaEngine.UI", "ToggleEvent", Events::MorvaEvent<bool>)

        public:
            ToggleEvent() { RefreshEventTypeName(); }
        };

        Toggle();

        Ref<ToggleGroup> get_group() { return m_Group; }
        // Leaves the old group, joins the new one (turning its others off when this one is on)
        // and shows the checkmark at once.
        void set_group(Ref<ToggleGroup> value);
        bool get_isOn() { return m_IsOn; }
        void set_isOn(bool value) { Set(value, true); }
        Ref<ToggleEvent> get_onValueChanged() { return onValueChanged; }

        virtual void OnPointerClick(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnSubmit(Ref<EventSystems::BaseEventData> eventData);
        // The canvas element's steps: nothing to rebuild.
        virtual void Rebuild(CanvasUpdate executing) { (void)executing; }
        virtual void LayoutComplete() {}
        virtual void GraphicUpdateComplete() {}

    protected:
        void OnEnable() override;
        void OnDisable() override;
        void Start() override { PlayEffect(true); }
        // An animation that moved the checkmark's alpha decides the value.
        void OnDidApplyAnimationProperties() override;

    private:
        void SetToggleGroup(Ref<ToggleGroup> newGroup, bool setMemberValue);
        void Set(bool value, bool sendCallback);
        void PlayEffect(bool instant);
        void InternalToggle();

    public:
        ToggleTransition toggleTransition;
        Ref<Graphic> graphic;

    private:
        Ref<ToggleGroup> m_Group;

    public:
        Ref<ToggleEvent> onValueChanged;

    private:
        bool m_IsOn;
    };
}

#pragma once
// [SECTION] MorvaEngine.UI.Button: a selectable with one click event ("m_OnClick"), fired by a
// left-button click or a submit while the button is active and interactable. A submit also
// shows the pressed look for one fade duration of unscaled frame time, then the state the
// selectable is in by then.
//   button->get_onClick()->AddListener(MorvaAction<>::Bind<&Panel::Close>(panel));

#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/UI/Widgets/Selectable.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace MorvaEngine::UI
{
    class Button : public Selectable
    {
        QUORAX_CLASS(Button, "MorvaEngine.UI", "Button", Selectable, EventSystems::IPointerClickHandler, EventSystems::ISubmitHandler)

    public:
        class ButtonClickedEvent final : public MorvaEngine::Events::MorvaEvent<>
        {
            QUORAX_CLASS(ButtonClickedEvent, "", "ButtonClickedEvent", MorvaEngine::Events::MorvaEvent<>)

        public:
            ButtonClickedEvent() {}
        };

        Button();
        Ref<ButtonClickedEvent> get_onClick() { return m_OnClick; }
        void set_onClick(Ref<ButtonClickedEvent> value) { m_OnClick = value; }

        virtual void OnPointerClick(Ref<EventSystems::PointerEventData> eventData);
        virtual void OnSubmit(Ref<EventSystems::BaseEventData> eventData);

    private:
        void Press();
        Ref<System::Collections::IEnumerator> OnFinishSubmit();

        Ref<ButtonClickedEvent> m_OnClick;
    };
}

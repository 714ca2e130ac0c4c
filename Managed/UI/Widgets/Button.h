#pragma once
// [SECTION] MorvaEngine.UI.Button (first cut): a selectable with its click event, saved as
// "m_OnClick". Not yet here: the pointer and submit handlers that invoke it.

#include "Managed/Api/Events/MorvaEvent.h"
#include "Managed/UI/Widgets/Selectable.h"

namespace MorvaEngine::UI
{
    class Button : public Selectable
    {
        QUORAX_CLASS(Button, "MorvaEngine.UI", "Button", Selectable)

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

    private:
        Ref<ButtonClickedEvent> m_OnClick;
    };
}

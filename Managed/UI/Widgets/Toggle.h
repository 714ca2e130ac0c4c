#pragma once
// [SECTION] MorvaEngine.UI.Toggle (first cut): a selectable with an on/off state, stored as
// the control saves it ("m_IsOn"). Not yet here: the group, the graphic it shows or hides,
// the value-changed event and the click that flips it.

#include "Managed/UI/Widgets/Selectable.h"

namespace MorvaEngine::UI
{
    class Toggle : public Selectable
    {
        QUORAX_CLASS(Toggle, "MorvaEngine.UI", "Toggle", Selectable)

    public:
        Toggle() {}
        bool get_isOn() { return m_IsOn; }
        void set_isOn(bool value) { m_IsOn = value; }

    private:
        bool m_IsOn;
    };
}

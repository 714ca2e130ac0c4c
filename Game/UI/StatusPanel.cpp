/*
 * Shows the player's state on the hall panel by disabling a control or changing a label, and
 * closes in one of two ways, depending on whether the panel holds a record.
 */
#include "Game/UI/StatusPanel.h"
#include "Game/Common/GameText.h"

#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Text.h"

namespace game
{
    using MorvaEngine::Object;

    void StatusPanel::ShowStatus()
    {
        const int32_t state = RequestApi::get_Instance()->get_MyPlayer()->Kind;
        if (state == kLockedState)
        {
            if (Object::op_Implicit(control))
                control->set_interactable(false);
        }
        else if ((state == kWaitingState || state == kFreeState) && Object::op_Implicit(label))
            label->set_text(Text(state == kWaitingState ? kWaitingText : kFreeText));
    }

    void StatusPanel::Close()
    {
        // With a record the base class does the closing; without one the panel is only hidden and
        // can be shown again.
        if (Record.Get() != nullptr)
            PanelBase::Close();
        else
            Hide();
    }
}

QUORAX_REGISTER(game::StatusPanel, game::kGameImage)
{
    QUORAX_METHOD(Close);
    QUORAX_FIELD(control);
    QUORAX_FIELD(label);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ShowStatus);
}

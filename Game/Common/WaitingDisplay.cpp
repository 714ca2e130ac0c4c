/*
 * Keeps the flag and the display object in static state and stores the flag first, so get_Shown
 * answers even without a display object.
 */
#include "Game/Common/WaitingDisplay.h"

#include "Managed/Api/Components/Components.h"

namespace game
{
    void WaitingDisplay::SetShown(bool shown)
    {
        s_Shown = shown;
        if (MorvaEngine::Object::op_Implicit(displayObject))
            displayObject->SetActive(shown);
    }
}

QUORAX_REGISTER(game::WaitingDisplay, game::kGameImage)
{
    QUORAX_FIELD(displayObject);
    QUORAX_FIELD(s_Shown, QUORAX_PRIVATE);
    QUORAX_METHOD(SetShown);
    QUORAX_METHOD(get_Shown);
}

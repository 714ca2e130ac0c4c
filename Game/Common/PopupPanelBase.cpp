/*
 * Registers the popup base's constructor and its two overridable hooks.
 */
#include "Game/Common/PopupPanelBase.h"

QUORAX_REGISTER(game::PopupPanelBase, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Init);
    QUORAX_METHOD(OnPointerClick);
}

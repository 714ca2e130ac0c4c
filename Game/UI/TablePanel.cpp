/*
 * Registers the panel class for reflection, with its constructor and three methods.
 */
#include "Game/UI/TablePanel.h"

#include "Game/Common/UiItem.h"

QUORAX_REGISTER(game::TablePanel, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnPanelClick);
    QUORAX_METHOD(AddChatLine);
}

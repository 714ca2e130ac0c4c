#include "Game/Games/Mahjong136/Ui/TableUiHub.h"

#include "Game/UI/TableChatPanel.h"

QUORAX_REGISTER(game::TableUiHub, game::kGameImage)
{
    QUORAX_FIELD(actionPanel);
    QUORAX_FIELD(seatViews);
    QUORAX_FIELD(newHandHidden);
    QUORAX_FIELD(resultPanel);
    QUORAX_FIELD(chatPanel);
    QUORAX_FIELD(bubbleFrames);
    QUORAX_CONSTRUCTOR();
}

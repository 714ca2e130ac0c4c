/*
 * Registers the tile board and the scene set that holds it. The header only forward-declares the
 * round state, Action and Text, so their headers are included here, where the fields of those
 * types are registered.
 */
#include "Game/Games/Mahjong136/Board/TileBoard.h"

#include "Game/UI/MahjongRoundState.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"

QUORAX_REGISTER(game::TileBoard, game::kGameImage)
{
    QUORAX_FIELD(roundData);
    QUORAX_FIELD(onClockWarning);
    QUORAX_FIELD(label);
    QUORAX_FIELD(labelText);
    QUORAX_FIELD(preloadKind);
    QUORAX_FIELD(dealerTile);
    QUORAX_FIELD(actorSeat);
    QUORAX_FIELD(counter);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(PreloadSlots);
    QUORAX_METHOD(set_ActorSeat);
    QUORAX_METHOD(SetCounter);
}

QUORAX_REGISTER(game::TableScene, game::kGameImage)
{
    QUORAX_FIELD(cameraRig);
    QUORAX_FIELD(board);
    QUORAX_CONSTRUCTOR();
}

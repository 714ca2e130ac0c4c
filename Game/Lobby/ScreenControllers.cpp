/*
 * Registers the lobby's controller, screen and behaviour classes with the runtime under the game
 * image, and gives the main screen's controller its one step: on waking it attaches
 * LobbyMainScreen.
 */
#include "Game/Lobby/ScreenControllers.h"

#include "Game/Lobby/LobbyMainScreen.h"

namespace game
{
    void LobbyMainScreenCtrl::Awake() { AttachView(TypeOf<LobbyMainScreen>()); }
}

QUORAX_REGISTER(game::LobbyMainScreenCtrl, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Awake, QUORAX_PRIVATE);
}

QUORAX_REGISTER(game::PlainScreenCtrl, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::PlainScreen, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::TileScreenBase, game::kGameImage) { QUORAX_CONSTRUCTOR(); }
QUORAX_REGISTER(game::PlainBehaviour, game::kGameImage) { QUORAX_CONSTRUCTOR(); }

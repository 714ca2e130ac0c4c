#include "Game/Lobby/LobbyState.h"

#include "Game/Common/CallRecord.h"

namespace game
{
    void LobbyMain::Quit() { CallRecord::Add(QUORAX_STR("LobbyMain.Quit()")); }
}

QUORAX_REGISTER(game::LobbyState, game::kGameImage)
{
    QUORAX_FIELD(PendingGame);
    QUORAX_FIELD(Mode);
    QUORAX_METHOD(GetMode);
}
QUORAX_REGISTER(game::LobbyMain, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(Instance);
    QUORAX_METHOD(Quit);
}

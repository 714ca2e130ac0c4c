/*
 * Creates the lobby's main instance on first request and passes a quit on to the hook set in
 * AppMain.
 */
#include "Game/UI/LobbyState.h"

#include "Game/Common/GameText.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/AppMain.h"

namespace game
{
    void LobbyMain::Quit()
    {
        LevelLog::Info(Text(kQuitLog));
        // The hook may be unset, and then the request ends with an error in the log.
        if (AppMain::hooks.quit == nullptr)
        {
            LevelLog::Error(QUORAX_STR("Nothing registered quits the application."));
            return;
        }
        AppMain::hooks.quit();
    }

    Ref<LobbyMain> LobbyMain::Register()
    {
        // Later calls return the same instance.
        if (Instance.Get() == nullptr)
            Instance = New<LobbyMain>();
        return Instance;
    }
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
    QUORAX_METHOD(Register);
}

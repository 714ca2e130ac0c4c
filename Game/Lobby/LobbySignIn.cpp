#include "Game/Lobby/LobbySignIn.h"

#include "Game/Lobby/Hall/HallScreen.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"

namespace game
{
    void LobbySignIn::OnTableJoined()
    {
        Ref<HallScreen> hall = HallScreen::Instance;
        if (!MorvaEngine::Object::op_Implicit(hall))
        {
            MorvaEngine::Debug::Log(Ref<System::String>(QuoraxStringNew(kNoHallLog)));
            return;
        }
        hall->ShowHallPage();
    }
}

QUORAX_REGISTER(game::LobbySignIn, game::kGameImage)
{
    QUORAX_METHOD(OnTableJoined);
}
